#pragma once

#include "charts/idemographicssettings.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class BallotixSettings;

// The course's demographics store as the results charts read it: the
// course's demographic questions in their order and the stored responses to
// each. Its records are given to it by whoever loads the course's data.
class DemographicsSettings : public QObject, public IDemographicsSettings
{
    Q_OBJECT
public:
    explicit DemographicsSettings(BallotixSettings *settings, QObject *parent = nullptr);

    QList<DemographicsQuestion> getAllQuestions() override;
    QList<DemographicsResponse> getResponses(const QString &seedId) override;

    // Replaces the course's questions (in order) and all responses.
    void setQuestions(const QList<DemographicsQuestion> &questions);
    // Replaces the responses to one question.
    void setResponses(const QString &seedId, const QList<DemographicsResponse> &responses);
    void clear();

private:
    BallotixSettings *settings;
    QList<DemographicsQuestion> questions;
    QMap<QString, QList<DemographicsResponse>> responses;
};
