#pragma once

#include "engine/qt/errresp.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

class BallotixNimbManager;
class InstructorRegistration;

// One background send of the registration record: sends the request (an
// insert while the record has no id, else an update or the launch record),
// asks for the service's time when told to, and saves the outcome in the
// state file. Started once; deletes itself when finished.
class SendInstructorRegistrationInfoThread : public QThread
{
    Q_OBJECT
public:
    SendInstructorRegistrationInfoThread(bool remind, bool noServerTime, bool needCompare,
                                         BallotixNimbManager *manager, const QStringList &courses,
                                         const QStringList &lms, const QStringList &remotes,
                                         const QJsonObject &request, const QString &text, bool flag,
                                         const ErrResp &errResp, bool workerFlag,
                                         InstructorRegistration *registration, bool launch, QObject *parent);
    // Waits for a running send: a running QThread must not be destroyed.
    ~SendInstructorRegistrationInfoThread() override;

protected:
    void run() override;

private:
    void send();

    bool remind;
    bool noServerTime;
    bool m_bNeedCompare;
    BallotixNimbManager *manager;
    QStringList courses;
    QStringList lms;
    QStringList remotes;
    QJsonObject m_instructorRegistrationInfoJson;
    QString text;
    bool flag;
    ErrResp m_errResp;
    bool workerFlag;
    InstructorRegistration *m_instructorRegistration;
    bool launch;
    // Set last by run(): what the worker wrote is ordered before the
    // destruction that reads it back.
    std::atomic<bool> ran{false};
};
