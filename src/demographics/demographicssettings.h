#pragma once

#include "polling/idemographicssettings.h"
#include "sessions/isessiondemographics.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class BallotixSettings;

// The course's demographics store as the results charts read it: the
// course's demographic questions in their order and the stored responses to
// each. Its records are given to it by whoever loads the course's data.
class DemographicsSettings : public QObject, public IDemographicsSettings, public ISessionDemographics
{
    Q_OBJECT
public:
    explicit DemographicsSettings(BallotixSettings *settings, QObject *parent = nullptr);

    QList<DemographicsQuestion> getAllQuestions() override;
    QList<DemographicsResponse> getResponses(const QString &seedId) override;
    // The questions named by the "Selected" setting (seed ids separated by
    // ","), in the store's order; fills the given keys from the stored settings.
    QList<DemographicsQuestion> getSelectedQuestions(QMap<QString, QString> &values) override;

    // Replaces the course's questions (in order) and all responses.
    void setQuestions(const QList<DemographicsQuestion> &questions);
    // Replaces the responses to one question.
    void setResponses(const QString &seedId, const QList<DemographicsResponse> &responses);
    // Replaces the course's stored demographics settings ("Selected", ...).
    void setSettings(const QMap<QString, QString> &stored);
    void clear();

    // The session exporter's votes of a demographic question: each answering
    // remote's stored answer to it is replaced.
    bool saveDemographicVotes(const QString &seedId, const QList<QStringList> &remoteRows) override;
    // The rows of an answer-key file (dbConnection); false when it cannot be
    // read.
    bool loadAnswerKey(const QString &path, QList<QPair<QString, QString>> &rows) override;

private:
    BallotixSettings *settings;
    QList<DemographicsQuestion> questions;
    QMap<QString, QList<DemographicsResponse>> responses;
    QMap<QString, QString> storedSettings;
};
