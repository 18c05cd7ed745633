// The cloud facade over a protocol that raises: the failure value and the
// base report of every operation, the stored-account lines, and the connect
// thread at the production switch.
#include "cloud/ballotixnimbmanager.h"
#include "cloud/connectnimbbase.h"
#include "cloud/iprotocolnimbclicker.h"
#include "cloud/nimbbasemanagement.h"
#include "cloud/nimbclickerapi.h"
#include "cloud/nimbclickerexception.h"
#include "core/buildswitches.h"
#include "core/logs.h"
#include "engine/device/isleeper.h"
#include "engine/qt/basemanagementeventsqt.h"
#include "support/logcapture.h"
#include "support/workingfolder.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>
#include <stdexcept>

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace {

// Raises NimbClickerException from every operation, or another exception
// when `other` is set; records the operations it was asked.
class RaisingProtocol : public IProtocolNimbClicker
{
public:
    // Read at every call, not at construction, so a test may set it at any point before the
    // operation that should fail differently.
    bool other = false;
    // Holds the names in call order. Tests compare the whole list, so a repeated or additional
    // request fails them just as a missing one does.
    QStringList asked;

    // Never returns normally, since both paths throw. The name passed in has to be spelled exactly
    // like the overriding method, because the tests compare it with the operation name they asked
    // for.
    void raise(const char *name)
    {
        // Recorded before the throw, as nothing after it would run. This is how a test can tell
        // that the request reached the protocol although no result came back.
        asked << QLatin1String(name);
        if (other)
            throw std::runtime_error("other");
        // The operation name becomes part of the message, so a call to login carries "raised by
        // login". The failureValues test looks for that text in the log to see that the
        // exception's own words were kept.
        throw NimbClickerException(std::string("raised by ") + name);
    }

    bool pingWS() override
    {
        raise("pingWS");
        // Not reached, because raise has thrown by then. The compiler cannot tell that from a void
        // function, so each non-void override ends with an empty value of its return type.
        return {};
    }
    std::string login(const std::string &email, const std::string &password, ErrResp &err) override
    {
        raise("login");
        return {};
    }
    std::string instructorAccountCreation(const std::string &institutionId, const std::string &discipline,
                                          const std::string &primaryRole, const std::string &firstName,
                                          const std::string &lastName, const std::string &email,
                                          const std::string &password, ErrResp &err) override
    {
        raise("instructorAccountCreation");
        return {};
    }
    std::string keepConnectionAlive(const std::string &email, const std::string &password,
                                    ErrResp &err) override
    {
        raise("keepConnectionAlive");
        return {};
    }
    QJsonArray getCourseDisciplines(ErrResp &err) override
    {
        raise("getCourseDisciplines");
        return {};
    }
    // The roleIds array is left as the caller passed it, since the throw comes before anything
    // could be filled in. The same goes for the other output parameters in this class, such as
    // err, done and result.
    QJsonArray getPrimaryRoles(QJsonArray &roleIds, ErrResp &err) override
    {
        raise("getPrimaryRoles");
        return {};
    }
    std::string getRegisteredForWebClickerId(const std::string &webClickerId) override
    {
        raise("getRegisteredForWebClickerId");
        return {};
    }
    std::string GetUnivZOR(const std::string &text) override
    {
        raise("GetUnivZOR");
        return {};
    }
    std::string fetchCourseList() override
    {
        raise("fetchCourseList");
        return {};
    }
    std::string fetchOneCourse(const std::string &courseId, ErrResp &err) override
    {
        raise("fetchOneCourse");
        return {};
    }
    std::string fetchOneCourseRoster(const std::string &courseId, bool asynchronous, ErrResp &err) override
    {
        raise("fetchOneCourseRoster");
        return {};
    }
    std::string fetchOneInstitutionPrivacyInfo(const std::string &institutionId, bool asynchronous,
                                               ErrResp &err) override
    {
        raise("fetchOneInstitutionPrivacyInfo");
        return {};
    }
    // For a pointer result the empty value would be null, but the caller never receives it; like
    // the rest, this override is left through the exception.
    AsynchHttpRequest *getCourseHttpRequest() override
    {
        raise("getCourseHttpRequest");
        return {};
    }
    AsynchHttpRequest *getSessionHttpRequest() override
    {
        raise("getSessionHttpRequest");
        return {};
    }
    std::string requestArchiveNimbCourse(const std::string &courseId, ErrResp &err) override
    {
        raise("requestArchiveNimbCourse");
        return {};
    }
    std::string requestDeleteNimbCourse(const std::string &courseId, ErrResp &err) override
    {
        raise("requestDeleteNimbCourse");
        return {};
    }
    std::string startSession(WebServerCourse course, const QUuid &session, ErrResp &err) override
    {
        raise("startSession");
        return {};
    }
    std::string closeSession(WebServerCourse course, ErrResp &err) override
    {
        raise("closeSession");
        return {};
    }
    std::string startPolling(IVoteSessionMutators *voteSession, const int &sourceId,
                             SessionsParameters *params) override
    {
        raise("startPolling");
        return {};
    }
    std::string sendScreenshot(IVoteSessionMutators *voteSession, const int &sourceId,
                               SessionsParameters *params) override
    {
        raise("sendScreenshot");
        return {};
    }
    std::string stopPolling(SessionsParameters *params) override
    {
        raise("stopPolling");
        return {};
    }
    std::string FetchVotes(const std::string &sessionId) override
    {
        raise("FetchVotes");
        return {};
    }
    std::string registerInstructorZOR(RegisterInstrParameters *params) override
    {
        raise("registerInstructorZOR");
        return {};
    }
    std::string deleteCourse(std::string &courseName, bool &done) override
    {
        raise("deleteCourse");
        return {};
    }
    std::string renameCourse(std::string &oldName, std::string &newName) override
    {
        raise("renameCourse");
        return {};
    }
    std::string createCourse(WebServerCourse &course, ErrResp &err) override
    {
        raise("createCourse");
        return {};
    }
    std::string searchInstitutions(QJsonObject &result, const QString &text, ErrResp &err) override
    {
        raise("searchInstitutions");
        return {};
    }
    std::string getInstructorProfile(QJsonObject &input, ErrResp &err) override
    {
        raise("getInstructorProfile");
        return {};
    }
    std::string setInstructorProfile(QJsonObject &input, ErrResp &err) override
    {
        raise("setInstructorProfile");
        return {};
    }
    std::string passwordReset(QJsonObject &input, ErrResp &err) override
    {
        raise("passwordReset");
        return {};
    }
    std::string updatePassword(QJsonObject &input, ErrResp &err) override
    {
        raise("updatePassword");
        return {};
    }
    std::string sendCorrectAnswer(const QString &text, const unsigned int &number, QUuid sessionChoice,
                                  NimbQuestion *question, bool flag) override
    {
        raise("sendCorrectAnswer");
        return {};
    }
    std::string sendDeleteQuestion(NimbQuestion *question, ErrResp &err) override
    {
        raise("sendDeleteQuestion");
        return {};
    }
    std::string sendDeleteSession(QUuid sessionId, ErrResp &err) override
    {
        raise("sendDeleteSession");
        return {};
    }
    bool createVoteHttpRequest(const std::string &sessionId) override
    {
        raise("createVoteHttpRequest");
        return {};
    }
    std::string createInstructorRegistrationRecord(const QJsonObject &record, const QString &text,
                                                   bool waitForReply, ErrResp &err,
                                                   bool freshTransport) override
    {
        raise("createInstructorRegistrationRecord");
        return {};
    }
    std::string updateInstructorRegistrationRecord(const QJsonObject &record, const QString &text,
                                                   bool waitForReply, ErrResp &err,
                                                   bool freshTransport) override
    {
        raise("updateInstructorRegistrationRecord");
        return {};
    }
    std::string instructorRegistrationRecordUponLaunch(const QJsonObject &record, const QString &text,
                                                       bool waitForReply, ErrResp &err,
                                                       bool freshTransport) override
    {
        raise("instructorRegistrationRecordUponLaunch");
        return {};
    }
    std::string getInstructorRegistrationServerTime(QJsonObject &input, bool waitForReply, ErrResp &err,
                                                    bool freshTransport) override
    {
        raise("getInstructorRegistrationServerTime");
        return {};
    }
    std::string sendEventBeacon(const QJsonObject &beacon, const QString &text, bool waitForReply,
                                ErrResp &err, bool freshTransport) override
    {
        raise("sendEventBeacon");
        return {};
    }
    // Neither throws nor adds to asked, unlike the operations above. A facade may therefore hand
    // over a registration object without upsetting the tests that expect an exact or empty list of
    // requests. The pointer goes into a member inherited from the interface.
    void setInstructorRegistration(IInstructorRegistration *registration) override
    {
        m_instructorRegistration = registration;
    }
    // Also silent: it answers with a null string and leaves no trace in asked, so reading the tag
    // does not count as an operation.
    QString getClientTag() override { return QString(); }
};

// Makes each pause taken through the sleeper return at once, so tests that switch the connector on
// do not spend real time in its delays.
class NoSleep : public ISleeper
{
public:
    void sleepShortest() override {}
    void sleepShort() override {}
    void sleepMedium() override {}
    void sleepOneSecond() override {}
    void sleepTwoSeconds() override {}
    // Both arguments are ignored, so even a long requested pause costs nothing.
    void sleep(unsigned int, char) override {}
};

} // namespace

// Qt Test runs the private slots in the order they are declared, after initTestCase. The tests
// share only the folder and the sleeper; each builds its own protocol and facade, so one test's
// requests and signals cannot be counted in another.
class TestNimbClickerAPI : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkingFolder> folder;
    // A member and not a local, because facades keep running threads while they exist and are
    // given its address. It outlives every facade made inside a test slot.
    NoSleep sleeper;

    // Each operation through the facade, its result as text.
    static QString call(NimbClickerAPI &api, const QString &op)
    {
        // The output arguments are created afresh for each call, so nothing an earlier operation
        // wrote can influence a later one.
        ErrResp err;
        QJsonArray ids;
        QJsonObject object;
        WebServerCourse course;
        // Plain variables and not literals, because the protocol's deleteCourse and renameCourse
        // take their names by non-const reference, which a temporary could not bind to.
        std::string a = "a", b = "b";
        bool done = false;
        const auto text = [](const std::string &s) { return QString::fromStdString(s); };
        // The compact form writes an empty array as exactly "[]", with no line break or
        // indentation. The rows for getCourseDisciplines and getPrimaryRoles compare against that
        // text.
        const auto array = [](const QJsonArray &arr) {
            return QString::fromUtf8(QJsonDocument(arr).toJson(QJsonDocument::Compact));
        };
        if (op == "login")
            return text(api.login(a, b, err));
        if (op == "instructorAccountCreation")
            return text(api.instructorAccountCreation(a, a, a, a, a, a, b, err));
        if (op == "keepConnectionAlive")
            return text(api.keepConnectionAlive(a, b, err));
        if (op == "getCourseDisciplines")
            return array(api.getCourseDisciplines(err));
        if (op == "getPrimaryRoles")
            return array(api.getPrimaryRoles(ids, err));
        if (op == "getRegisteredForWebClickerId")
            return text(api.getRegisteredForWebClickerId(QStringLiteral("x")));
        if (op == "GetUnivZOR")
            return text(api.GetUnivZOR(a));
        if (op == "fetchCourseList")
            return text(api.fetchCourseList());
        if (op == "fetchOneCourse")
            return text(api.fetchOneCourse(a, err));
        if (op == "fetchOneCourseRoster")
            return text(api.fetchOneCourseRoster(a, false, err));
        if (op == "fetchOneInstitutionPrivacyInfo")
            return text(api.fetchOneInstitutionPrivacyInfo(a, false, err));
        if (op == "requestArchiveNimbCourse")
            return text(api.requestArchiveNimbCourse(a, err));
        if (op == "requestDeleteNimbCourse")
            return text(api.requestDeleteNimbCourse(a, err));
        if (op == "startSession")
            return text(api.startSession(course, QUuid(), err));
        if (op == "closeSession")
            return text(api.closeSession(course, err));
        // Null and zero are enough as far as the protocol is concerned, since RaisingProtocol
        // throws without looking at its arguments.
        if (op == "startPolling")
            return text(api.startPolling(nullptr, 0, nullptr));
        if (op == "sendScreenshot")
            return text(api.sendScreenshot(nullptr, 0, nullptr));
        if (op == "stopPolling")
            return text(api.stopPolling(nullptr));
        if (op == "FetchVotes")
            return text(api.FetchVotes(a));
        if (op == "registerInstructorZOR")
            return text(api.registerInstructorZOR(nullptr));
        if (op == "deleteCourse")
            return text(api.deleteCourse(a, done));
        if (op == "renameCourse")
            return text(api.renameCourse(a, b));
        if (op == "createCourse")
            return text(api.createCourse(course, err));
        if (op == "searchInstitutions")
            return text(api.searchInstitutions(object, QStringLiteral("x"), err));
        if (op == "getInstructorProfile")
            return text(api.getInstructorProfile(object, err));
        if (op == "setInstructorProfile")
            return text(api.setInstructorProfile(object, err));
        if (op == "passwordReset")
            return text(api.passwordReset(object, err));
        if (op == "updatePassword")
            return text(api.updatePassword(object, err));
        if (op == "sendCorrectAnswer")
            return text(api.sendCorrectAnswer(QString(), 0, QUuid(), nullptr, false));
        if (op == "sendDeleteQuestion")
            return text(api.sendDeleteQuestion(nullptr, err));
        if (op == "sendDeleteSession")
            return text(api.sendDeleteSession(QUuid(), err));
        // The bool is spelled out so that it fits the same text column as the other results. The
        // expected answer when the protocol raises is "true".
        if (op == "createVoteHttpRequest")
            return api.createVoteHttpRequest(a) ? "true" : "false";
        if (op == "createInstructorRegistrationRecord")
            return text(api.createInstructorRegistrationRecord(object, QString(), true, err, false));
        if (op == "updateInstructorRegistrationRecord")
            return text(api.updateInstructorRegistrationRecord(object, QString(), true, err, false));
        if (op == "instructorRegistrationRecordUponLaunch")
            return text(api.instructorRegistrationRecordUponLaunch(object, QString(), true, err, false));
        if (op == "getInstructorRegistrationServerTime")
            return text(api.getInstructorRegistrationServerTime(object, true, err, false));
        if (op == "sendEventBeacon")
            return text(api.sendEventBeacon(object, QString(), true, err, false));
        // Ends the program, so a row whose name has no branch above stops the run with that name
        // instead of comparing an empty string. A new row in failureValues_data therefore needs a
        // branch here too.
        qFatal("unknown operation %s", qPrintable(op));
        return QString();
    }

private slots:
    void initTestCase()
    {
        folder = std::make_unique<WorkingFolder>();
        WorkingFolder::writeGlobalConfig("<NIMB/>\n");
    }

    // Qt Test calls this before failureValues and then runs that test once for each row. There are
    // 37 rows, one for each branch of call: 10 that answer with the network text, 2 with an empty
    // array, 19 with the thrown text, then createVoteHttpRequest and the 5 registration
    // operations.
    void failureValues_data()
    {
        // The values streamed into a row must follow the order and types of these four columns. A
        // C string streamed into a row is stored as a QString, which is why the operation names
        // can be written as plain literals.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("failure");
        // True where the facade must report the base as disconnected once the protocol has raised.
        QTest::addColumn<bool>("baseLost");
        QTest::addColumn<QString>("line");
        const QString network = QStringLiteral("Network error");
        const QString thrown = QStringLiteral("Exception thrown");
        const QString protocolLine = QStringLiteral("NIMB Clicker Protocol Exception catch");
        const QString registrationLine = QStringLiteral("Instructor Registration Protocol Exception catch");
        // The row is named after the operation, so a failure report shows which one broke and a
        // single operation can be run by name.
        for (const char *op :
             {"login", "instructorAccountCreation", "keepConnectionAlive", "getRegisteredForWebClickerId",
              "fetchCourseList", "fetchOneCourse", "fetchOneCourseRoster", "fetchOneInstitutionPrivacyInfo",
              "requestArchiveNimbCourse", "requestDeleteNimbCourse"})
            QTest::newRow(op) << op << network << true << protocolLine;
        // These two return an array and have no room for an error text, so the failure shows as an
        // empty one. The lost base is still reported.
        for (const char *op : {"getCourseDisciplines", "getPrimaryRoles"})
            QTest::newRow(op) << op << "[]" << true << protocolLine;
        for (const char *op :
             {"GetUnivZOR", "startSession", "closeSession", "startPolling", "sendScreenshot", "stopPolling",
              "FetchVotes", "registerInstructorZOR", "deleteCourse", "renameCourse", "createCourse",
              "searchInstitutions", "getInstructorProfile", "setInstructorProfile", "passwordReset",
              "updatePassword", "sendCorrectAnswer", "sendDeleteQuestion", "sendDeleteSession"})
            QTest::newRow(op) << op << thrown << true << protocolLine;
        // Stands apart from the other clicker operations: it logs the same protocol line but
        // answers true and does not report the base as lost.
        QTest::newRow("createVoteHttpRequest") << "createVoteHttpRequest"
                                               << "true" << false << protocolLine;
        // The registration calls and the event beacon leave the base alone when they fail: no
        // disconnect report, and a log line of their own in place of the clicker one.
        for (const char *op : {"createInstructorRegistrationRecord", "updateInstructorRegistrationRecord",
                               "instructorRegistrationRecordUponLaunch",
                               "getInstructorRegistrationServerTime", "sendEventBeacon"})
            QTest::newRow(op) << op << thrown << false << registrationLine;
    }
    void failureValues()
    {
        QFETCH(QString, op);
        QFETCH(bool, baseLost);
        QFETCH(QString, line);
        // Built anew for each row, so asked starts empty and the comparison below sees this row's
        // request alone.
        RaisingProtocol protocol;
        BaseManagementEventsQt events;
        // Attached before the facade exists, so a report sent as early as its construction would
        // be counted as well.
        QSignalSpy lost(&events, &BaseManagementQtSignals::baseDisconnectedSignal);
        // Declared after the protocol and the events so that it is destroyed before them. The
        // fourth argument is the connector switch, and the sleeper takes the waiting out of it.
        NimbClickerAPI api(&events, nullptr, &protocol, true, &sleeper);
        // Has to be in place before the call, since the lines checked at the end are written while
        // the exception is being handled.
        LogCapture log;
        // QTEST looks up the expected value in the current row under the column name, which is why
        // failure is not fetched with the others.
        QTEST(call(api, op), "failure");
        // Exactly one request under the same name. For the login row the list must be just
        // "login", so a retry or a detour through another operation would fail here.
        QCOMPARE(protocol.asked, QStringList{op});
        // Compares the count and not merely whether a report came, so a second report for the same
        // failure is an error too.
        QCOMPARE(lost.count(), baseLost ? 1 : 0);
        QVERIFY(log.has(line));
        QVERIFY(log.has(QStringLiteral("raised by ") + op));
    }

    // Only the stop catches what is not the protocol's own exception.
    void otherExceptions()
    {
        RaisingProtocol protocol;
        // Must be set before the first call; from here on the protocol raises std::runtime_error
        // in place of its own exception.
        protocol.other = true;
        BaseManagementEventsQt events;
        QSignalSpy lost(&events, &BaseManagementQtSignals::baseDisconnectedSignal);
        NimbClickerAPI api(&events, nullptr, &protocol, true, &sleeper);
        // The text differs from the "Exception thrown" that the same operation gives for a
        // protocol exception, so the two causes can be told apart by the result.
        QCOMPARE(call(api, QStringLiteral("stopPolling")), QStringLiteral("Unknown exception thrown"));
        // One operation from each of the two large groups, FetchVotes with the thrown text and
        // login with the network text. For both, the foreign exception has to pass through the
        // facade to the caller.
        QVERIFY_EXCEPTION_THROWN(call(api, QStringLiteral("FetchVotes")), std::runtime_error);
        QVERIFY_EXCEPTION_THROWN(call(api, QStringLiteral("login")), std::runtime_error);
        // Covers all three calls together. Even stopPolling, which reports a lost base for a
        // protocol exception, stays quiet for a foreign one.
        QCOMPARE(lost.count(), 0);
    }

    // Here the facade has a manager but no events object, so these operations must also cope with
    // having nobody to report a lost base to.
    void storedAccountLines()
    {
        RaisingProtocol protocol;
        BallotixNimbManager manager(nullptr);
        NimbClickerAPI api(nullptr, &manager, &protocol, true, &sleeper);
        LogCapture log;
        for (const char *op : {"fetchCourseList", "requestArchiveNimbCourse", "requestDeleteNimbCourse"}) {
            // The protocol is shared by the three rounds. Without the clearing, the second round
            // would find both fetchCourseList and requestArchiveNimbCourse in the list and fail.
            protocol.asked.clear();
            // The result is dropped on purpose, because failureValues already checks it; this test
            // is about the log and the request.
            call(api, QLatin1String(op));
            // The complaint about the empty email does not hold the request back: each operation
            // still reaches the protocol once.
            QCOMPARE(protocol.asked, QStringList{QLatin1String(op)});
        }
        // One line for each of the three operations, counted over the whole capture. A total of 2
        // would mean that one of them had skipped the account check, and 4 that one had logged it
        // twice.
        QCOMPARE(log.count({QStringLiteral("<WebClickerException>Empty email</WebClickerException>")}), 3);
    }

    // At the production switch the connect thread ends at once and the
    // destructor does not wait for a connector.
    void productionSwitch()
    {
        RaisingProtocol protocol;
        BaseManagementEventsQt events;
        QSignalSpy opened(&events, &BaseManagementQtSignals::baseIsOpenSignal);
        // Held by pointer so that the test can destroy the facade at a chosen moment and still
        // inspect the signals and the protocol afterwards. No sleeper is passed, so the
        // constructor's default applies.
        auto api =
            std::make_unique<NimbClickerAPI>(&events, nullptr, &protocol, BuildSwitches::webAndCloudSources);
        // Polls while processing events and goes on as soon as the thread has finished; the five
        // seconds are only the upper limit.
        QTRY_VERIFY_WITH_TIMEOUT(api->connectThreadFinished(), 5000);
        api.reset();
        // Delivers whatever is still queued for this thread before counting, so a late report that
        // the base is open could not slip past the check.
        QCoreApplication::processEvents();
        QCOMPARE(opened.count(), 0);
        // Being empty means that no operation was tried, not even pingWS. The two silent overrides
        // would not show up here.
        QVERIFY(protocol.asked.isEmpty());
    }

    // Switched on, the connector runs on its thread: the base opens (the
    // heartbeat is off, so at once after the start-up delay).
    void switchedOnOpensTheBase()
    {
        RaisingProtocol protocol;
        BaseManagementEventsQt events;
        // The connector emits on its own thread; a spy records on the thread
        // that emits, so the report is brought over to this one first.
        QObject relay;
        QSignalSpy opened(&relay, &QObject::objectNameChanged);
        // The relay lives in the test's thread, so the queued connection runs the lambda there.
        // Setting the name emits objectNameChanged only when the name changes, so the first
        // opening triggers the spy and a repeated one would not.
        connect(
            &events, &BaseManagementQtSignals::baseIsOpenSignal, &relay,
            [&relay] { relay.setObjectName(QStringLiteral("open")); }, Qt::QueuedConnection);
        auto api = std::make_unique<NimbClickerAPI>(&events, nullptr, &protocol, true, &sleeper);
        // The queued call can only be delivered while this wait runs the event loop, so an opening
        // that happens right after construction is not missed. It returns at the first signal, or
        // false after ten seconds.
        QVERIFY(opened.wait(10000));
        // The thread must stay alive after opening the base, in contrast to the production switch,
        // where it ends by itself.
        QVERIFY(!api->connectThreadFinished());
        // Destroys the facade while its thread is still running, which makes the destructor deal
        // with a live connector. The events, the protocol and the sleeper it was given still exist
        // at this point.
        api.reset();
    }
};

// Starts a QCoreApplication without any GUI, which gives the tests the event loop that the waiting
// and the queued delivery rely on. The moc file is included after it because the Q_OBJECT class is
// defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestNimbClickerAPI)
#include "tst_nimbclickerapi.moc"
