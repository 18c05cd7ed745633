/*
 * Sends an instructor's registration record to the service from a worker thread and notes the
 * result in the shared InstructorRegistration. A record without an id is created and receives its
 * id from the reply; one with an id is updated, or reported through the launch call. If asked, the
 * server's time is fetched afterwards, and saveRegistrationState() closes the run.
 */
#include "cloudui/sendinstructorregistrationinfothread.h"

#include "cloud/ballotixnimbmanager.h"
#include "cloudui/instructorregistration.h"
#include "core/logs.h"

#include <QJsonDocument>

// The registration object must not be null and must outlive the thread, since send() uses it
// unchecked. The manager may be null; the requests are then skipped.
SendInstructorRegistrationInfoThread::SendInstructorRegistrationInfoThread(
    bool remind, bool noServerTime, bool needCompare, BallotixNimbManager *manager,
    const QStringList &courses, const QStringList &lms, const QStringList &remotes,
    const QJsonObject &request, const QString &text, bool flag, const ErrResp &errResp, bool workerFlag,
    InstructorRegistration *registration, bool launch, QObject *parent)
    : QThread(parent), remind(remind), noServerTime(noServerTime), m_bNeedCompare(needCompare),
      manager(manager), courses(courses), lms(lms), remotes(remotes),
      m_instructorRegistrationInfoJson(request), text(text), flag(flag), m_errResp(errResp),
      workerFlag(workerFlag), m_instructorRegistration(registration), launch(launch)
{
}

SendInstructorRegistrationInfoThread::~SendInstructorRegistrationInfoThread()
{
    // Deleting the object blocks until run() has returned. The acquire load then pairs with the
    // release store in run(), making the worker's writes visible before the members are destroyed.
    wait();
    ran.load(std::memory_order_acquire);
}

void SendInstructorRegistrationInfoThread::run()
{
    send();
    ran.store(true, std::memory_order_release);
}

void SendInstructorRegistrationInfoThread::send()
{
    BXDEBUG << "m_bNeedCompare=" << m_bNeedCompare;
    // A changed record goes whole, in launch mode too: the service learns
    // of a new system version or course list at once.
    const bool changed = m_instructorRegistration->isInstructorRegistrationInfoChanged(
        courses, lms, remotes, m_instructorRegistrationInfoJson);
    // An unchanged record ends the run here, before any request and without saving the state. With
    // m_bNeedCompare false it is sent anyway.
    if (!changed && m_bNeedCompare)
        return;

    QJsonObject &request = m_instructorRegistrationInfoJson;
    if (!m_instructorRegistration->getId().isEmpty()) {
        QString reply;
        if (launch) {
            reply = manager ? manager->instructorRegistrationRecordUponLaunch(request, text, flag, m_errResp,
                                                                              workerFlag)
                            : QString();
        } else {
            request.remove(QStringLiteral("authentication"));
            reply = manager ? manager->updateInstructorRegistrationRecord(request, text, flag, m_errResp,
                                                                          workerFlag)
                            : QString();
        }
        // The reply's id is not used: the record keeps its own.
        Q_UNUSED(reply)
    } else {
        // The service assigns the id, so a new record is sent without one. The id from the answer
        // makes the next run take the other branch.
        request.remove(QStringLiteral("id"));
        const QString reply =
            manager ? manager->createInstructorRegistrationRecord(request, text, flag, m_errResp, workerFlag)
                    : QString();
        if (!m_errResp.bErr) {
            const QJsonObject answer = QJsonDocument::fromJson(reply.toUtf8()).object();
            if (answer.contains(QStringLiteral("id")))
                m_instructorRegistration->setId(answer.value(QStringLiteral("id")).toString());
        }
    }
    // The service's error description may echo the record: its length only.
    BXDEBUG << "m_errResp.bErr=" << m_errResp.bErr;
    BXDEBUG << "m_errResp.errStr=" << m_errResp.errStr;
    BXDEBUG << "m_errResp.appErrDesc=" << m_errResp.appErrDesc.size() << "characters";

    // Taken before the time request, which reuses m_errResp; a failure there must not make a
    // successful send look failed.
    const bool sendSuccess = !m_errResp.bErr;
    QString serverTime;
    const bool askTime = remind || noServerTime;
    if (askTime) {
        QJsonObject serverTimeData;
        const QString reply = manager ? manager->getInstructorRegistrationServerTime(serverTimeData, flag,
                                                                                     m_errResp, workerFlag)
                                      : QString();
        BXDEBUG << "serverTimeData=" << serverTimeData;
        // The time stays empty if the request fails or the answer lacks the member, and is passed
        // on that way below.
        if (!m_errResp.bErr)
            serverTime = QJsonDocument::fromJson(reply.toUtf8())
                             .object()
                             .value(QStringLiteral("serverTime"))
                             .toString();
    }
    m_instructorRegistration->saveRegistrationState(false, true, askTime, sendSuccess, serverTime);
}
