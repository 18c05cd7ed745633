/*
 * Answers the calls of the BallotixInterface with values a test sets beforehand, and keeps the
 * arguments it was given for the test to check. The session and base station operations go through
 * note(), which writes to the shared log and throws if the test asked for it; only after that do
 * they store arguments or change state. Correct answers and deletions are kept in lists of their
 * own instead of the log, and the account, course and registration calls give fixed replies. Each
 * source owns its base-management bridge, while the log belongs to the test.
 */
#pragma once

#include "engine/qt/ballotixinterface.h"
#include "engine/qt/basemanagementeventsqt.h"
#include "engine/qt/errresp.h"
#include "engine/qt/nimbquestion.h"
#include "engine/vote/ivotesessionmutators.h"
#include "engine/vote/webservercourse.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <stdexcept>
#include <string>

// A vote source of the tests: a base station, web, cloud or other source
// without a device behind it. It logs every session operation as
// "<operation> <source ID>" into a log shared by all sources of a test, so
// the order of a fan-out can be read back, and its base-management bridge
// is real, so the base-state relay can be driven from it.
class TestVoteSource : public BallotixInterface
{
public:
    // The log may be null, in which case nothing is written but operations can still throw. It is
    // not owned, so it must outlive the last call made on the source.
    TestVoteSource(int baseType, QStringList *log)
        : BallotixInterface(baseType, nullptr), bridge(new BaseManagementEventsQt), log(log)
    {
        // The inherited pointer and getBaseManagementEventsQt() must lead to the same object, or
        // events raised on one would miss whoever is connected to the other.
        baseManagementEventsQt = bridge;
    }
    // Pointers handed out by getBaseManagementEventsQt() become invalid here.
    ~TestVoteSource() override { delete bridge; }

    // Operations throw this when their name is listed.
    QStringList throwing;
    // Called inside stopVotes, e.g. to run a nested fan-out.
    std::function<void()> onStop;
    // openSession returns this text unchanged and leaves the caller's error record as it was.
    std::string sessionReply = "0";
    unsigned int firmware = 0;
    bool sessionReady = true;
    // An online source's collection after a stop, until cut short.
    bool collecting = false;
    // How many checks fail, counted from the first one the source ever gets, before the checks
    // start to succeed.
    int networkFailures = 0;
    // Never set back here, so to make a source fail again later a test must raise networkFailures
    // above this count.
    int networkChecks = 0;
    // Set by startVotes and stopVotes, whichever ran last. It is only the caller's pointer,
    // neither copied nor owned.
    IVoteSessionMutators *lastSession = nullptr;
    // Lines given to printToScreenDevice, in call order, as "<line>:<text>".
    QStringList texts;
    // Written by both login and keepConnectionAlive, so the later of the two calls wins.
    QString lastEmail;
    QString lastPassword;
    QUuid lastResumeUuid;
    unsigned int lastScanTime = 0;
    bool lastFirmwareIsZero = false;
    bool lastScan = false;

    // A question record as it reached the source, with the call's other
    // arguments.
    struct SentQuestion
    {
        QString text;
        unsigned int number = 0;
        QUuid uuid;
        // The set argument of sendCorrectAnswer; deletions store false here.
        bool set = false;
        // From here down the values come from the question itself and keep their defaults when the
        // call passed a null question.
        int questionNumber = 0;
        int questionType = 0;
        QUuid sessionId;
        QUuid questionId;
        bool other = false;
        QStringList answers;

        // Copies the values out of the question at the time of the call, so a test can still
        // compare them after the caller has changed or deleted it.
        static SentQuestion of(const NimbQuestion *q, const QString &text, unsigned int number, QUuid uuid,
                               bool set)
        {
            // Fills the first four members in the order they are declared; moving a member of the
            // struct would put these values in the wrong place. The rest start from their default
            // initialisers.
            SentQuestion sent{text, number, uuid, set};
            if (q) {
                sent.questionNumber = q->getQuestionNumber();
                sent.questionType = q->getQuestionType();
                sent.sessionId = q->getSessionId();
                sent.questionId = q->getQuestionId();
                sent.other = q->isCorrectAnswerOther();
                sent.answers = q->getCorrectAnswers();
            }
            return sent;
        }
    };
    // Both lists grow by one record per call, in call order, and are not emptied here.
    QList<SentQuestion> correctAnswersSent;
    QList<SentQuestion> deletionsSent;
    // Copied into the caller's error record by sendDeleteQuestion when its
    // flag is set: a service not reached (status -1) or an HTTP error.
    ErrResp deleteOutcome;
    // The session deletions asked for, and the error record sendDeleteSession
    // copies into the caller's when its flag is set.
    QList<QUuid> sessionDeletionsSent;
    ErrResp deleteSessionOutcome;

    BaseManagementEventsQt *getBaseManagementEventsQt() override { return bridge; }
    void reInit() override { note("reInit"); }
    std::string openSession(const QString &, const QString &, const QUuid &uuid, ErrResp &) override
    {
        // Comes before the assignment, so when the operation is made to throw, lastResumeUuid
        // still holds the value of the previous call.
        note("openSession");
        lastResumeUuid = uuid;
        return sessionReply;
    }
    bool startVotes(IVoteSessionMutators *session, const int &, SessionsParameters *) override
    {
        note("startVotes");
        lastSession = session;
        return true;
    }
    bool sendScreenshot(IVoteSessionMutators *, const int &, SessionsParameters *) override
    {
        note("sendScreenshot");
        return true;
    }
    // Leaves no log entry, so a caller may ask as often as it likes without changing the order of
    // operations a test reads back.
    bool isCollectingVotes() override { return collecting; }
    void cutCollectionShort() override
    {
        note("cutCollectionShort");
        // Not reached when cutCollectionShort is listed in throwing: the source then goes on
        // reporting that it collects.
        collecting = false;
    }
    bool stopVotes(IVoteSessionMutators *session, const int &, SessionsParameters *) override
    {
        note("stopVotes");
        lastSession = session;
        // Runs after the log entry and lastSession are in place, so whatever a nested fan-out logs
        // comes after this source's own "stopVotes" entry. An empty std::function would throw when
        // called, hence the test.
        if (onStop)
            onStop();
        return true;
    }
    bool startCaptureBaseCode(IVoteSessionMutators *, const int &) override
    {
        note("startCaptureBaseCode");
        return true;
    }
    bool stopCaptureBaseCode() override
    {
        note("stopCaptureBaseCode");
        return true;
    }
    void closeSession(ErrResp &) override { note("closeSession"); }
    bool printToScreenDevice(const QString &text, const int &line) override
    {
        texts << QStringLiteral("%1:%2").arg(line).arg(text);
        return true;
    }
    bool setInstructorRemoteId(std::string id) override
    {
        // The ID is part of the operation name, both in the log and for throwing: to make this
        // call throw, a test must list "setInstructorRemoteId " followed by the same ID.
        note("setInstructorRemoteId " + QString::fromStdString(id));
        return true;
    }
    bool setWelcomeMessage(std::string text) override
    {
        note("setWelcomeMessage " + QString::fromStdString(text));
        return true;
    }
    bool changeFrequencies(unsigned char f1, unsigned char f2, std::string id) override
    {
        // The two frequency bytes are written as Latin-1 characters, not as numbers: 'A', 'B' and
        // the ID "12" are logged as "changeFrequencies AB 12" and then the source ID.
        note(QStringLiteral("changeFrequencies %1%2 %3")
                 .arg(QChar::fromLatin1(char(f1)))
                 .arg(QChar::fromLatin1(char(f2)))
                 .arg(QString::fromStdString(id)));
        return true;
    }
    void soundFrequencies(unsigned int scanTime, unsigned char, unsigned char, bool firmwareIsZero,
                          bool scan) override
    {
        // The two frequency arguments are neither logged nor kept.
        note("soundFrequencies");
        lastScanTime = scanTime;
        lastFirmwareIsZero = firmwareIsZero;
        lastScan = scan;
    }
    // Does not go through note(), so it leaves no log entry and naming it in throwing has no
    // effect. The reply is an empty JSON object.
    QString login(const QString &email, const QString &password, ErrResp &) override
    {
        lastEmail = email;
        lastPassword = password;
        return QStringLiteral("{}");
    }
    void run() override { note("run"); }
    QString keepConnectionAlive(const QString &email, const QString &password, ErrResp &) override
    {
        note("keepConnectionAlive");
        lastEmail = email;
        lastPassword = password;
        return QString();
    }
    QString instructorAccountCreation(const QString &, const QString &, const QString &, const QString &,
                                      const QString &, const QString &, const QString &, ErrResp &) override
    {
        return QString();
    }
    QJsonArray getCourseDisciplines() override { return QJsonArray(); }
    QJsonArray getPrimaryRoles() override { return QJsonArray(); }
    void stopRFActivity() override { note("stopRFActivity"); }
    bool getRegisteredForWebClickerId(const QString &, QString &, QString &, QString &, QString &,
                                      BallotixZuSettings *) override
    {
        return false;
    }
    bool getRegisteredForWebClickerId(const QString &, const QString &, const QString &, const QString &,
                                      const QString &, BallotixZuSettings *) override
    {
        return false;
    }
    QList<WebServerCourse> askCourseList(const QString &, QStringList &, bool) override { return {}; }
    QList<WebServerCourse> askOneCourseInfo(const QString &, QStringList &, bool, ErrResp &) override
    {
        return {};
    }
    QString askOneCourseRoster(const QString &, QStringList &, bool, ErrResp &) override { return QString(); }
    QString askOneInstitutionPrivacyInfo(const QString &, QStringList &, bool, ErrResp &) override
    {
        return QString();
    }
    QObject *getNimbProtocolObject() override { return nullptr; }
    QObject *getNimbProtocolAuxObject() override { return nullptr; }
    bool isNimbSessionReady() override
    {
        // Unlike isCollectingVotes, this query is logged, so it shows up among the operations and
        // can be made to throw.
        note("isNimbSessionReady");
        return sessionReady;
    }
    bool askRequestArchiveNimbCourse(const QString &, QStringList &, bool, ErrResp &) override
    {
        return false;
    }
    bool askRequestDeleteNimbCourse(const QString &, QStringList &, bool, ErrResp &) override
    {
        return false;
    }
    QStringList askInstrDetails() override { return {}; }
    QStringList askUnivList(const QString &, BallotixZuSettings *) override { return {}; }
    bool RegisterInstructor(const QString &) override { return false; }
    bool deleteWebCourse(const QString &) override { return false; }
    bool renameWebCourse(const QString &, const QString &) override { return false; }
    QString createWebCourse(WebServerCourse &, ErrResp &) override { return QString(); }
    bool searchInstitutions(QJsonObject &, const QString &, ErrResp &) override { return false; }
    QString getInstructorProfile(QJsonObject &, ErrResp &) override { return QString(); }
    QString setInstructorProfile(QJsonObject &, ErrResp &) override { return QString(); }
    QString passwordReset(QJsonObject &, ErrResp &) override { return QString(); }
    QString updatePassword(QJsonObject &, ErrResp &) override { return QString(); }
    QString sendCorrectAnswer(const QString &answer, const unsigned int &number, QUuid uuid,
                              NimbQuestion *question, bool set) override
    {
        correctAnswersSent << SentQuestion::of(question, answer, number, uuid, set);
        return QString();
    }
    QString sendDeleteQuestion(NimbQuestion *question, ErrResp &err) override
    {
        // A deletion carries only the question, so text, number, uuid and set are fillers here;
        // the fields to check are those read from the question.
        deletionsSent << SentQuestion::of(question, QString(), 0, QUuid(), false);
        // Without the flag the caller's record is not touched, so anything it held before the call
        // is still there afterwards.
        if (deleteOutcome.bErr)
            err = deleteOutcome;
        return QString();
    }
    QString sendDeleteSession(QUuid uuid, ErrResp &err) override
    {
        sessionDeletionsSent << uuid;
        if (deleteSessionOutcome.bErr)
            err = deleteSessionOutcome;
        return QString();
    }
    unsigned int getBaseFirmwareVersion() override { return firmware; }
    bool checkNetworkConnectionWithServer(const QString &, bool) override
    {
        // Counted before the comparison. With networkFailures = 2 the first and second checks give
        // 1 > 2 and 2 > 2, both false, and the third gives 3 > 2, true. With 0 the first check
        // already succeeds.
        ++networkChecks;
        return networkChecks > networkFailures;
    }
    bool checkZuSession(const QString &) override { return true; }
    QString createInstructorRegistrationRecord(const QJsonObject &, const QString &, bool, ErrResp &,
                                               bool) override
    {
        return QString();
    }
    QString updateInstructorRegistrationRecord(const QJsonObject &, const QString &, bool, ErrResp &,
                                               bool) override
    {
        return QString();
    }
    QString instructorRegistrationRecordUponLaunch(const QJsonObject &, const QString &, bool, ErrResp &,
                                                   bool) override
    {
        return QString();
    }
    QString getInstructorRegistrationServerTime(QJsonObject &, bool, ErrResp &, bool) override
    {
        return QString();
    }
    QString sendEventBeacon(const QJsonObject &, const QString &, bool, ErrResp &, bool) override
    {
        return QString();
    }

    BaseManagementEventsQt *bridge;

private:
    // Logs first and throws second, so an operation that fails still appears in the log and a test
    // can see that the source was reached.
    void note(const QString &operation)
    {
        if (log)
            log->append(QStringLiteral("%1 %2").arg(operation).arg(sourceId));
        // Compares the whole operation text, including arguments that were made part of it.
        if (throwing.contains(operation))
            throw std::runtime_error(operation.toStdString());
    }

    QStringList *log;
};
