#pragma once

#include "engine/qt/errresp.h"
#include "polling/idemographicssettings.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QThread>

class BallotixNimbManager;
class Controller;

// Builds and sends one analytics event beacon on a thread of its own; the
// starter connects finished() to deleteLater() and nobody waits for it.
// Everything the body reports is taken on the creating (GUI) thread, so
// run() reads nothing the GUI thread owns; run() only builds and sends.
class SendEventBeaconThread : public QThread
{
    Q_OBJECT
public:
    // Callers pass -1 for every number their event does not use. The
    // seventh number is kept and read by nothing.
    SendEventBeaconThread(int eventType, int classSectionNumber, int identificationId, int questionType,
                          int numberOfQuestions, int demographicsQuestionNumber, int unused,
                          Controller *controller, QObject *parent = nullptr);

    // Before start(): the queue whose titles the demographics beacons name.
    void setDemographicsQuestionTypes(const QList<DemographicsQuestion> &questions);
    // Adds the members every body carries, from the values taken at creation.
    void prepareCommonRequestData(QJsonObject &data) const;
    static QString getQuestionTypeString(int code);

    int getEventType() const { return m_eventBeaconType; }

protected:
    void run() override;

private:
    QJsonObject buildBody() const;
    QJsonArray demographicsTitles() const;

    int m_eventBeaconType;
    int classSectionNumber;
    int identificationId;
    int questionType;
    int numberOfQuestions;
    int demographicsQuestionNumber;
    int unusedNumber;
    QList<DemographicsQuestion> demographicsQuestions;
    QJsonObject m_json;
    ErrResp m_errResp;
    Controller *m_controller;
    BallotixNimbManager *m_nimbManager = nullptr;

    // Taken on the creating thread.
    bool hasSettings = false;
    bool courseNimbEnabled = false;
    QString applicationId;
    QString userId;
    QString institutionId;
    QString os;
    QString osVersion;
    QString productVersion;
    QString courseName;
    QString lms;
    QString eventDate;
};
