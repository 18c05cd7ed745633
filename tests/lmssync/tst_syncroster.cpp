// The LMS sync dialog's roster sync: the roads to the Canvas, Blackboard and
// Moodle peers (saved credentials, or the log-in dialog twice when no
// course is stored), its progress, Cancel and refusals; then the lookup of
// the unregistered IDs at the registration lookup peer, matched to the
// roster and written to "RemoteID.csv". Screenshots of its states.

#include "../gradebook/coursefixture.h"
#include "core/buildswitches.h"
#include "lmssync/lmslogin.h"
#include "lmssync/synclms.h"
#include "lmssyncfixture.h"
#include "polling/actionlist.h"
#include "remotes/sync/clsregistrationdownload.h"
#include "remotes/sync/webregistration.h"
#include "support/canvaspeer.h"
#include "support/logcapture.h"
#include "support/matcheranswers.h"
#include "support/messageboxanswerer.h"
#include "support/pluginpeer.h"
#include "support/registrationdoubles.h"
#include "support/registrationlookuppeer.h"
#include "support/screenshots.h"

#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

using namespace lmssynctest;

namespace {

// Runs the roster sync dialog against peers on the local machine and checks its texts, the
// requests the peers received and the registration file it leaves. For each test init() opens a
// course, starts the lookup peer and points the global configuration at it. A test then writes its
// LMS set-up and calls makeCourse(), which loads the gradebook and builds the dialog on it. From
// there lookUp() feeds IDs straight into the lookup step, while runSync() goes through the whole
// sync and closes the dialog. The dialog works on plain pointers to the course's settings, the
// gradebook and the cloud double, so these have to outlive it.
const QByteArray generalRoster = "! Lastname, Firstname, StudentID\r\nLee, Ann, AL01\r\nNg, Bo, BN02\r\n"
                                 "Smith, Cy, CS03\r\nSmith, Cy, CS04\r\nPark, Dee, DP05\r\n";
// Dee's remote, and one registered to a student no longer on the roster.
const QByteArray remoteIdFile = "\"#0000DD05\",\"dp05\"\r\n\"#0000000B\",\"xx99\"\r\n";
// A 36-character ID. IDs of this kind are answered by the CloudRequest double, while the
// 8-character ones go to the lookup peer.
const QString cloudId = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");

// One row as the sync writes it, with the "#" put back and a CRLF end: line("0000000A", "al01")
// gives "#0000000A","al01", both parts in quotes. Expected student IDs are passed in lower case,
// although the roster spells them AL01.
QString line(const QString &remoteId, const QString &studentId)
{
    return QStringLiteral("\"#%1\",\"%2\"\r\n").arg(remoteId, studentId);
}

// One entry of a Canvas enrollment list. The numeric ID ends up as the student ID in the roster,
// which is why a lookup answer of "101" finds the student made with id 101.
QJsonObject canvasStudent(int id, const QString &name)
{
    return QJsonObject{{"role", "StudentEnrollment"},
                       {"type", "student"},
                       {"enrollment_state", "active"},
                       {"user", QJsonObject{{"id", id}, {"sortable_name", name}, {"name", name}}}};
}

} // namespace

class TestSyncRoster : public QObject
{
    Q_OBJECT

    TestCertificateAuthority ca;
    // Owns the settings and variables that the gradebook and the dialog use through plain
    // pointers.
    std::unique_ptr<Course> course;
    std::unique_ptr<RegistrationLookupPeer> lookup;
    std::unique_ptr<CourseGradebook> gradebook;
    // Built by makeCourse() and not by init(), so that a test can write its wizard file and
    // credentials first.
    std::unique_ptr<SyncLMS> sync;
    // A plain member that lives through all tests, so init() has to reset its counter and its
    // reply.
    CloudRequest cloud;

    QString sessionData() const { return course->path + QStringLiteral("/SessionData"); }
    QString remoteIdPath() const { return sessionData() + QStringLiteral("/RemoteID.csv"); }
    QString detail() const { return sync->form().lblDetailMsg->text(); }
    // The same button serves as Cancel during the sync and reads "Close" once it has ended, so one
    // helper covers both clicks.
    QPushButton *button() const { return sync->form().buttonBox->button(QDialogButtonBox::Cancel); }

    // The course: a roster of the type (General here), its registrations
    // and one session answered by these IDs; the gradebook loaded.
    void makeCourse(unsigned cms, const QStringList &sessionIds)
    {
        // The tests use 1 for the general roster, 2 for Blackboard, 4 for Canvas and 5 for Moodle.
        // The type is set before the gradebook loads.
        course->settings->setCms(cms);
        // Only the general type starts with a roster. The LMS types get theirs from the download,
        // under a file name of their own.
        if (cms == 1)
            writeFile(course->path + QStringLiteral("/roster.txt"), generalRoster);
        // Each test starts from these two registrations, so a comparison with the file shows
        // exactly what the sync added or removed.
        writeFile(remoteIdPath(), remoteIdFile);
        QList<Vote> votes;
        for (const QString &id : sessionIds)
            votes << Vote(id, QStringLiteral("A"));
        writeSessionFile(course->path, QStringLiteral("L2401151000.xml"),
                         meetingXml(QStringLiteral("Week 1"), votes));
        gradebook = std::make_unique<CourseGradebook>(course->settings.get(), &course->variables, nullptr);
        QVERIFY(gradebook->load());
        sync = std::make_unique<SyncLMS>(nullptr, &cloud, nullptr, nullptr, course->settings.get(),
                                         &course->variables, gradebook.get());
    }
    // Runs the lookup of these IDs as a roster download's end starts it.
    bool lookUp(const QStringList &ids)
    {
        // The dialog is shown without a modal loop, so the wait below has to run the event loop.
        // The result is false when the lookup has not ended after 20 seconds.
        sync->show();
        sync->processRosterCompleted(ids);
        return QTest::qWaitFor([this] { return sync->isLookupFinished(); }, 20000);
    }
    // Runs a roster sync; `close` is asked while the dialog is up (shown
    // or modal) and closes it when true.
    void runSync(const std::function<bool()> &close)
    {
        // Polls from a timer because the sync may sit in a modal loop of its own, where code after
        // the call does not run but timers still do.
        QTimer poll;
        QElapsedTimer clock;
        clock.start();
        connect(&poll, &QTimer::timeout, this, [&] {
            if (!sync->isVisible())
                return;
            // After 20 seconds the dialog is closed without asking `close`, so a sync that hangs
            // ends in failed checks and does not block the run.
            if (clock.elapsed() > 20000 || close())
                button()->click();
        });
        poll.start(5);
        // On a modal road this returns after the poll's click. On the other road the poll, still
        // in scope, clicks during the wait that follows.
        sync->displaySyncRosterWindow();
        // The Canvas road leaves the dialog shown while the lookup ends.
        QTRY_VERIFY_WITH_TIMEOUT(!sync->isVisible(), 20000);
    }
    // True only for the success text. A sync that ended with a failure shows other words here, so
    // callers waiting for a failure need another condition.
    bool finished() const { return detail() == QLatin1String("Student roster downloaded successfully."); }

    // Call it after the peer has started, since the peer's address goes into the wizard file. The
    // access token is saved apart from that file, through LMSConfig in the working folder.
    void writeCanvasSetup(const CanvasPeer &peer, bool autoLogin)
    {
        Course::writeWizard(QByteArray("AutoLogin=\"") + (autoLogin ? "True" : "False") + "\"",
                            "Type=\"CANVAS\" URL=\"" + peer.lmsUrl().toUtf8() + "\"");
        Course::writeConfig("ShowCourseID=\"False\"");
        LMSConfig config(QStringLiteral("./"));
        QVERIFY(config.setSsoKey(peer.accessToken, 0));
    }

private slots:
    // The certificate authority is made once and trusted by the whole process, so the HTTPS peers
    // started with it later are accepted like real servers.
    void initTestCase()
    {
        keepScreenshotsBesideTest();
        QString error;
        QVERIFY2(ca.create(&error), qPrintable(error));
        ca.trustByDefault();
    }
    void init()
    {
        course = std::make_unique<Course>();
        lookup = std::make_unique<RegistrationLookupPeer>();
        QVERIFY(lookup->start(ca));
        // The Canvas client's registration search goes to the same host:
        // it finds no remotes there.
        lookup->server.setHandler([this](const LoopbackRequest &r) {
            return r.method == "POST" ? LoopbackAnswer::ok("[]", "application/json") : lookup->answer(r);
        });
        // Written after the start because the host and port are taken from the running server.
        WorkingFolder::writeGlobalConfig(registrationGlobalConfig(lookup->server.hostAndPort(), true));
        clsGlobalSettingsXml::resetFirstRead();
        course->settings->setWebCode(QString());
        cloud.asks = 0;
        cloud.replyJson = QStringLiteral("[]");
        // A static flag shared by all gradebooks. Left set by one test, it would carry over into
        // the next.
        CourseGradebook::registrationsArchived = false;
    }
    void cleanup()
    {
        // Goes from user to used: the dialog holds pointers to the gradebook and the course, and
        // the gradebook holds pointers to the course, so the course goes last.
        sync.reset();
        gradebook.reset();
        lookup.reset();
        course.reset();
    }

    // ---- the lookup

    // The IDs the roster download left unregistered, the service's
    // registrations, the instructor's answers; the IDs asked, the matcher's
    // showings and what "RemoteID.csv" gained.
    void lookupMatching_data()
    {
        QTest::addColumn<QStringList>("ids");
        // Maps an ID without its "#" to the registrations the service knows for it, each written
        // as student ID, first name and last name with bars between.
        QTest::addColumn<ReplyTable>("registrations");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QString>("added");
        using R = ReplyTable;
        // "Al01" finds AL01 whatever the case, and the name Zed Quill, which fits nobody on the
        // roster, does not stand in the way.
        QTest::newRow("pass 1: student ID on the roster")
            << QStringList{"#0000000A"} << R{{"0000000A", {"Al01|Zed|Quill"}}} << QStringList()
            << QStringList{"0000000A"} << QStringList() << line("0000000A", "al01");
        // This remote already belongs to xx99 in the starting file. So neither the student ID BN02
        // nor the name Cy Smith, which would otherwise bring up the matcher, has any effect.
        QTest::newRow("pass 1: remote registered to anyone, no later pass")
            << QStringList{"#0000000B"} << R{{"0000000B", {"BN02|Cy|Smith"}}} << QStringList()
            << QStringList{"0000000B"} << QStringList() << QString();
        // "nobody" is no student ID on the roster, so the name decides. It is compared without
        // regard to case and fits only Ann Lee, so the instructor is not asked.
        QTest::newRow("pass 2: one student of that name")
            << QStringList{"#0000000D"} << R{{"0000000D", {"nobody|ANN|lee"}}} << QStringList()
            << QStringList{"0000000D"} << QStringList() << line("0000000D", "al01");
        // The roster has Cy Smith twice, as CS03 and CS04. The name alone cannot decide, so the
        // instructor picks one.
        QTest::newRow("pass 2: two students of that name, matcher")
            << QStringList{"#0000000E"} << R{{"0000000E", {"|Cy|Smith"}}} << QStringList{"accept cs04"}
            << QStringList{"0000000E"} << QStringList{"0000000E"} << line("0000000E", "cs04");
        // Only the first name fits a student, Ann Lee. Such a partial match is never taken
        // silently but offered in the matcher.
        QTest::newRow("pass 3: partial name, matcher")
            << QStringList{"#0000000F"} << R{{"0000000F", {"|Ann|Other"}}} << QStringList{"accept al01"}
            << QStringList{"0000000F"} << QStringList{"0000000F"} << line("0000000F", "al01");
        // The first ID brings up the matcher and gets "ignore all". The next two would need it as
        // well and are passed over, while the last one, with a name that fits one student, is
        // still registered. All four are asked at the service.
        QTest::newRow("Ignore All stops the matchers")
            << QStringList{"#00000020", "#00000021", "#00000022", "#00000023"}
            << R{{"00000020", {"|Cy|Smith"}},
                 {"00000021", {"|Cy|Smith"}},
                 {"00000022", {"|Ann|Other"}},
                 {"00000023", {"|Bo|Ng"}}}
            << QStringList{"ignore all"} << QStringList{"00000020", "00000021", "00000022", "00000023"}
            << QStringList{"00000020"} << line("00000023", "bn02");
        // Every "#" is dropped, not just the leading one, so "#12AB#34CD" is asked as "12AB34CD".
        // Student dp05 already has a remote and simply gains a second row.
        QTest::newRow("looked up without its #")
            << QStringList{"#12AB#34CD"} << R{{"12AB34CD", {"dp05||"}}} << QStringList()
            << QStringList{"12AB34CD"} << QStringList() << line("12AB34CD", "dp05");
    }
    void lookupMatching()
    {
        QFETCH(QStringList, ids);
        QFETCH(ReplyTable, registrations);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, prompts);
        QFETCH(QString, added);
        lookup->replies = registrations;
        makeCourse(1, {});
        // Needs the dialog's registration object, so it comes after makeCourse(), and it must be
        // in place before the lookup can show a matcher.
        MatcherAnswers instructor(sync->webRegistration(), answers, QStringLiteral("syncroster-matcher"));
        // Starts after the course has loaded, so the checks below cover what the lookup itself
        // logs.
        LogCapture log;
        QVERIFY(lookUp(ids));
        QCOMPARE(lookup->requestedIds(), asked);
        QCOMPARE(instructor.shown, prompts);
        // New rows go to the end, and the two older ones stay byte for byte, including the one for
        // a student who has left the roster.
        QCOMPARE(QString::fromUtf8(readFile(remoteIdPath())), QString::fromUtf8(remoteIdFile) + added);
        QVERIFY(finished());
        QCOMPARE(button()->text(), QStringLiteral("Close"));
        QVERIFY(sync->form().progressBar->isHidden());
        // Counts only in the log.
        for (const QString &id : asked)
            QVERIFY2(!log.has(id), qPrintable(id));
        for (const char *secret : {"al01", "Smith", "Ann", "cs04"})
            QVERIFY2(!log.has(QLatin1String(secret)), secret);
    }

    // SkipNationalSync leaves 8-character IDs out; a cloud ID waits the
    // 10 ms timer after the previous answer, an 8-character ID does not.
    void skipAndTimer()
    {
        // SkipNationalSync counts only with a wizard file, read as the course opens.
        Course::writeWizard("AutoLogin=\"False\"", "Type=\"XYZ\"");
        QVERIFY(course->settings->setCurrentCoursePath(course->path));
        lookup->replies = {{"0000000A", {"al01||"}}};
        cloud.replyJson =
            QStringLiteral(R"([{"id":"%1","firstName":"Bo","lastName":"Ng","studentId":"BN02"}])")
                .arg(cloudId);
        makeCourse(1, {});
        QSignalSpy timeouts(sync->lookupTimer(), &QTimer::timeout);
        QList<bool> timerAfterAnswer;
        // The check is put off by a zero timer, so it runs once the other receivers of the signal
        // have finished and the dialog has prepared its next ID.
        connect(sync->downloader(), &ClsRegistrationDownload::downloadRegistrationDone, this, [&] {
            QTimer::singleShot(0, sync.get(), [&] {
                timerAfterAnswer << (sync->lookupTimer()->isActive() &&
                                     sync->lookupTimer()->interval() == SyncLMS::cloudIdDelay &&
                                     cloud.asks == 0);
            });
        });
        // The cloud ID stands between two short ones. After the first answer the timer must be
        // running for it, and after the cloud answer the last ID follows without the timer, which
        // gives one timeout in all.
        QVERIFY(lookUp({"#0000000A", cloudId, "#0000000C"}));
        QCOMPARE(timerAfterAnswer.value(0), true);
        QCOMPARE(timerAfterAnswer.value(1), false);
        QCOMPARE(timeouts.size(), 1);
        // The cloud ID never reaches the lookup peer. 0000000C is asked but has no registration,
        // so it adds no row to the file.
        QCOMPARE(lookup->requestedIds(), (QStringList{"0000000A", "0000000C"}));
        QCOMPARE(QString::fromUtf8(readFile(remoteIdPath())),
                 QString::fromUtf8(remoteIdFile) + line("0000000A", "al01") + line(cloudId, "bn02"));

        // Now only the cloud ID is asked; the roster's end shows at once
        // when nothing is left.
        course->settings->setSkipNationalSync(true);
        QVERIFY(course->settings->getSkipNationalSync());
        // Both IDs have 8 characters and are left out, so the count of requests stays at the two
        // from the first run.
        QVERIFY(lookUp({"#0000000C", "#0000000D"}));
        QCOMPARE(lookup->requestedIds().size(), 2);
        QVERIFY(finished());
        QCOMPARE(sync->toLookUp(), 0);
        // One of the two IDs remains. The cloud double is asked a second time, although this ID
        // was registered in the first run.
        QVERIFY(lookUp({"#0000000C", cloudId}));
        QCOMPARE(sync->toLookUp(), 1);
        QCOMPARE(lookup->requestedIds().size(), 2);
        QCOMPARE(cloud.asks, 2);
    }

    // Presses the button in the gap between the first answer and the cloud ID's turn, when no
    // request is under way and only the timer would carry the lookup on.
    void cancelDuringTheTimer()
    {
        lookup->replies = {{"0000000A", {"al01||"}}};
        makeCourse(1, {});
        connect(sync->downloader(), &ClsRegistrationDownload::downloadRegistrationDone, this, [&] {
            QTimer::singleShot(0, sync.get(), [&] {
                if (sync->lookupTimer()->isActive())
                    button()->click();
            });
        });
        QSignalSpy timeouts(sync->lookupTimer(), &QTimer::timeout);
        sync->show();
        sync->processRosterCompleted({"#0000000A", cloudId, "#0000000C"});
        QTRY_VERIFY(!sync->isVisible());
        QVERIFY(!sync->lookupTimer()->isActive());
        // Waits ten times the timer's 10 ms, so a timer that Cancel had failed to stop would show
        // up here.
        QVERIFY(!timeouts.wait(100));
        QCOMPARE(cloud.asks, 0);
        // The third ID must stay unasked too: Cancel ends the whole list, not just the ID that was
        // waiting.
        QCOMPARE(lookup->requestedIds(), QStringList{"0000000A"});
        // A late answer writes nothing.
        const QByteArray written = readFile(remoteIdPath());
        // Emitting the signal by hand plays an answer that arrives after the dialog has closed.
        emit sync->downloader()->downloadRegistrationDone(0);
        QCOMPARE(readFile(remoteIdPath()), written);
    }

    // A failed lookup ends the sync: the failure's words and Close.
    void failedLookupStops()
    {
        makeCourse(1, {});
        // Replaces the handler from init(), so each request to the lookup host now gets a server
        // error.
        lookup->server.setHandler([](const LoopbackRequest &) { return LoopbackAnswer::status500(); });
        MessageBoxAnswerer boxes;
        sync->show();
        sync->processRosterCompleted({"#00000001", "#00000002"});
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.seen.isEmpty(), 20000);
        QCOMPARE(boxes.seen,
                 QStringList{"Synchronize|Failed to get student registration for Ballotix ID 00000001.|"
                             "Check the internet connection, then sync the roster again."});
        // The dialog itself is not modal here, so no active modal widget means that the message
        // box has gone and the dialog can be checked and pictured.
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(!lookup->requestedIds().contains(QStringLiteral("00000002")));
        // Finished means ended, not successful: the flag is set after a failure as well, and the
        // label tells the two apart.
        QVERIFY(sync->isLookupFinished());
        QCOMPARE(button()->text(), QStringLiteral("Close"));
        QCOMPARE(detail(), QStringLiteral("Failed to get student registration for Ballotix ID 00000001."));
        QCOMPARE(sync->form().lblHeaderMessage->text(), QString());
        QVERIFY(!sync->form().progressBar->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(sync.get()));
        saveScreenshot(*sync, QStringLiteral("syncroster-lookup-failed"));
        // The first ID failed and the second was dropped, so the registrations are those from
        // before the sync.
        QCOMPARE(readFile(remoteIdPath()), remoteIdFile);
        button()->click();
        QVERIFY(!sync->isVisible());
    }

    void progressTexts()
    {
        makeCourse(1, {});
        // The arguments are page, pages, student and students. The bar follows the student, 5, and
        // not the page, 2.
        sync->processedStudentRoster("2", "3", "5", "30");
        QCOMPARE(sync->form().lblHeaderMessage->text(),
                 QStringLiteral("Received roster information, processing... - page 2 of 3"));
        QCOMPARE(detail(), QStringLiteral("Student 5 Of 30"));
        QCOMPARE(sync->form().progressBar->value(), 5);
    }

    // ---- the roads

    // Saved token, stored course (or section): the roster file written
    // through the bearer only, the progress shown page by page, the lookup
    // run, and the registrations cleared only once the download started.
    void canvasAutomaticRoad_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("path");
        QTest::newRow("course") << QString() << "/api/v1/courses/12/enrollments";
        // The stored value is the ID, a bar and a name that may be empty. The leading space must
        // be trimmed for the path to hold plain 77, and a stored section is used in place of the
        // stored course.
        QTest::newRow("section") << " 77|"
                                 << "/api/v1/sections/77/enrollments";
    }
    void canvasAutomaticRoad()
    {
        QFETCH(QString, section);
        QFETCH(QString, path);
        CanvasPeer peer;
        QVERIFY(peer.start(ca));
        // Thirty students arrive in three requests of ten, so the second page ends at student 20,
        // the number expected in the dialog's text.
        QJsonArray students;
        for (int i = 1; i <= 30; ++i)
            students.append(canvasStudent(100 + i, QStringLiteral("Student%1, Some").arg(i)));
        peer.courseEnrollments.insert("12", students);
        peer.sectionEnrollments.insert("77", students);
        writeCanvasSetup(peer, true);
        course->settings->setClearPreviousRegistrationsOnSync(true);
        // 0000DD05 is registered in the old file and 0000000A is not. With clearing switched on
        // the old row must go, and the lookup peer has an answer for 0000000A alone.
        makeCourse(4, {"0000DD05", "0000000A"});
        course->settings->setSelectedCourseMapForLms(QStringLiteral("12|Biology"));
        course->settings->setSelectedSectionMapForLms(section);
        lookup->replies = {{"0000000A", {"101||"}}};
        // What the dialog shows as the second page's registration search arrives.
        QStringList shown;
        int searches = 0;
        // The peer runs in the test's own process, so its handler can read the dialog in the
        // middle of the download. The second search marks the moment when page two is being
        // processed.
        lookup->server.setHandler([&](const LoopbackRequest &r) {
            if (r.method != "POST")
                return lookup->answer(r);
            if (++searches == 2) {
                shown << sync->form().lblHeaderMessage->text() << detail();
                saveScreenshot(*sync, QStringLiteral("syncroster-downloading"));
            }
            return LoopbackAnswer::ok("[]", "application/json");
        });
        // Keeps the picture to a single one in case the timer fires again before the dialog has
        // closed.
        bool shot = false;
        runSync([&] {
            if (finished() && !shot) {
                shot = true;
                saveScreenshot(*sync, QStringLiteral("syncroster-finished"));
            }
            return finished();
        });
        QVERIFY(finished());
        QCOMPARE(peer.requestsTo("GET", path).size(), 3);
        QCOMPARE(peer.targetsWithToken(), 0);
        QCOMPARE(shown, (QStringList{"Received roster information, processing... - page 2 of 3",
                                     "Student 20 Of 30"}));
        const QString roster =
            QString::fromUtf8(readFile(course->path + QStringLiteral("/roster_canvas.csv")));
        // The name appears once in each student's row, so this counts the students written from
        // all three pages.
        QCOMPARE(roster.count(QStringLiteral("My Course")), 30);
        // The old registrations archived, the looked-up one written anew.
        QCOMPARE(QString::fromUtf8(readFile(remoteIdPath())), line("0000000A", "101"));
        QCOMPARE(QDir(sessionData()).entryList({QStringLiteral("RemoteID_*.csv")}, QDir::Files).size(), 1);
        // The client used for the download must be gone once the sync is over.
        QCOMPARE(sync->currentClient(), nullptr);
    }

    void canvasCancelAndRefusal()
    {
        CanvasPeer peer;
        QVERIFY(peer.start(ca));
        QJsonArray students;
        for (int i = 1; i <= 30; ++i)
            students.append(canvasStudent(100 + i, QStringLiteral("S%1, A").arg(i)));
        peer.courseEnrollments.insert("12", students);
        peer.courseEnrollments.insert("13", QJsonArray());
        writeCanvasSetup(peer, true);
        course->settings->setClearPreviousRegistrationsOnSync(true);
        makeCourse(4, {"0000000A"});
        course->settings->setSelectedCourseMapForLms(QStringLiteral("12|Biology"));
        // Cancel once the first page has come.
        connect(&peer, &CanvasPeer::requestHandled, this, [&] {
            // Waits for the first request and then clicks from a zero timer, so the peer has
            // finished handling the request before the dialog reacts.
            if (peer.requests.size() == 1)
                QTimer::singleShot(0, sync.get(), [&] { button()->click(); });
        });
        MessageBoxAnswerer boxes;
        // The callback never agrees to close, so within the time limit the click from the peer's
        // signal is what ends this run.
        runSync([] { return false; });
        // The full roster takes three requests. One may already be on its way when Cancel is
        // pressed, so the count is only required to stay below three.
        QVERIFY(peer.requests.size() < 3);
        // A cancelled download leaves no partial roster: the first page's students have arrived,
        // but no file is written.
        QVERIFY(!QFile::exists(course->path + QStringLiteral("/roster_canvas.csv")));
        QVERIFY(boxes.seen.isEmpty());
        QCOMPARE(lookup->requestedIds(), QStringList());

        // A course without students: the client's text in a box.
        disconnect(&peer, &CanvasPeer::requestHandled, this, nullptr);
        course->settings->setSelectedCourseMapForLms(QStringLiteral("13|Empty"));
        // Uses the same dialog object again, so a cancelled sync must leave it ready for another
        // one.
        runSync([&] { return !boxes.seen.isEmpty(); });
        QCOMPARE(boxes.seen, QStringList{"Validation Error||No student enrollment found in the roster."});
        QVERIFY(!QFile::exists(course->path + QStringLiteral("/roster_canvas.csv")));
    }

    // Blackboard with saved credentials: the roster arrives while the
    // dialog runs modally; its remote IDs are merged, the rest looked up.
    void blackboardAutomaticRoad()
    {
        PluginPeer peer(PluginPeer::Site::Blackboard);
        QVERIFY(peer.start(ca));
        // Ann brings her remote ID with the roster and Bo has none, so a single sync covers both
        // the merge and the lookup.
        peer.rosterXml = "<roster><member userType=\"S\" firstname=\"Ann\" lastname=\"Lee\" id=\"al01\" "
                         "clickerid=\"1234567A\"/><member userType=\"S\" firstname=\"Bo\" lastname=\"Ng\" "
                         "id=\"bn02\"/></roster>";
        Course::writeWizard("AutoLogin=\"True\"", "Type=\"BB\" URL=\"" + peer.lmsUrl().toUtf8() + "\"");
        Course::writeConfig("ShowCourseID=\"False\"");
        LMSConfig config(QStringLiteral("./"));
        QVERIFY(config.setUserName(peer.login, 0));
        QVERIFY(config.setPwd(peer.password, 0));
        makeCourse(2, {"0000000A"});
        course->settings->setSelectedCourseMapForLms(QStringLiteral("12|Biology"));
        lookup->replies = {{"0000000A", {"bn02||"}}};
        // Created after makeCourse() has loaded the gradebook, so it counts only the loads that
        // the sync causes.
        QSignalSpy loads(gradebook.get(), &CourseGradebook::loaded);
        runSync([this] { return finished(); });
        QVERIFY(finished());
        QStringList operations;
        for (const PluginRequest &r : peer.requests())
            operations << r.operation;
        QVERIFY(operations.contains(QStringLiteral("getRoster")));
        QVERIFY(QFile::exists(course->path + QStringLiteral("/gb_export.csv")));
        const QString file = QString::fromUtf8(readFile(remoteIdPath()));
        QVERIFY(file.contains(QStringLiteral("1234567A")));
        // The lookup runs after the roster's own remote IDs have been merged, so its row is the
        // last one in the file.
        QVERIFY(file.endsWith(line("0000000A", "bn02")));
        QVERIFY(loads.size() >= 1);
    }

    // AutoLogin on and a course stored, but nothing saved: the log-in
    // dialog asks, and nothing goes to the LMS with empty credentials.
    void missingCredentialsOpenTheLogIn()
    {
        PluginPeer peer(PluginPeer::Site::Blackboard);
        QVERIFY(peer.start(ca));
        Course::writeWizard("AutoLogin=\"True\"", "Type=\"BB\" URL=\"" + peer.lmsUrl().toUtf8() + "\"");
        Course::writeConfig("ShowCourseID=\"False\"");
        makeCourse(2, {"0000000A"});
        course->settings->setSelectedCourseMapForLms(QStringLiteral("12|Biology"));
        // Set up before the sync starts, since the log-in runs inside the call and has to be
        // cancelled from there.
        DialogDriver<LMSLogin> login([](LMSLogin *shown) {
            saveScreenshot(*shown, QStringLiteral("syncroster-login-for-missing-credentials"));
            shown->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        });
        MessageBoxAnswerer boxes;
        sync->displaySyncRosterWindow();
        QCOMPARE(login.count, 1);
        QVERIFY(sync->wasLoginCancelled());
        // No request at all, which rules out a silent first try with an empty name and password.
        QCOMPARE(peer.requests().size(), 0);
        QVERIFY(boxes.seen.isEmpty());
        QCOMPARE(lookup->requestedIds(), QStringList());
    }

    // Saved credentials the LMS refuses: its message alone ends the sync,
    // without the processing text and without a lookup.
    void refusedRosterEndsWithItsMessage()
    {
        PluginPeer peer(PluginPeer::Site::Blackboard);
        QVERIFY(peer.start(ca));
        Course::writeWizard("AutoLogin=\"True\"", "Type=\"BB\" URL=\"" + peer.lmsUrl().toUtf8() + "\"");
        Course::writeConfig("ShowCourseID=\"False\"");
        LMSConfig config(QStringLiteral("./"));
        QVERIFY(config.setUserName(peer.login, 0));
        // The saved name is right and only the password is wrong, so the sync has all it needs to
        // start and is turned away by the peer.
        QVERIFY(config.setPwd(QStringLiteral("wrong"), 0));
        makeCourse(2, {"0000000A"});
        course->settings->setSelectedCourseMapForLms(QStringLiteral("12|Biology"));
        MessageBoxAnswerer boxes;
        QStringList headers;
        // Samples the header every millisecond and keeps each change. A look at the final text
        // alone would miss a processing message that was shown and then replaced.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            const QString header = sync->form().lblHeaderMessage->text();
            if (headers.isEmpty() || headers.last() != header)
                headers << header;
        });
        watch.start(1);
        bool shot = false;
        // Closes the dialog only after the error box has appeared, so the checks below see the
        // state that the refusal left behind.
        runSync([&] {
            if (boxes.seen.isEmpty())
                return false;
            if (!shot) {
                saveScreenshot(*sync, QStringLiteral("syncroster-roster-refused"));
                shot = true;
            }
            return true;
        });
        QCOMPARE(boxes.seen.size(), 1);
        // Only the title is fixed, and the rest of the text is printed if the check fails.
        QVERIFY2(boxes.seen.at(0).startsWith(QStringLiteral("Roster Download Error|")),
                 qPrintable(boxes.seen.at(0)));
        QVERIFY2(!headers.contains(QStringLiteral("Received roster information, processing...")),
                 qPrintable(headers.join(QLatin1Char('/'))));
        QCOMPARE(button()->text(), QStringLiteral("Close"));
        QCOMPARE(detail(), QString());
        QCOMPARE(lookup->requestedIds(), QStringList());
        QCOMPARE(readFile(remoteIdPath()), remoteIdFile);
    }

    // No stored course: the log-in runs without the client and stores the
    // course chosen, then once more with it, and the roster downloads.
    // A cancelled log-in leaves the registrations as they were.
    void loginRoadTwice()
    {
        PluginPeer peer(PluginPeer::Site::Moodle);
        QVERIFY(peer.start(ca));
        peer.coursesXml = "<courses><course id=\"12\" name=\"Biology\"/></courses>";
        peer.rosterXml = "<students><student firstname=\"Ann\" lastname=\"Lee\" emailid=\"al01\" id=\"1\"/>"
                         "</students>";
        Course::writeWizard("AutoLogin=\"False\"", "Type=\"MOODLE\" URL=\"" + peer.lmsUrl().toUtf8() + "/\"");
        Course::writeConfig("ShowCourseID=\"False\"");
        course->settings->setClearPreviousRegistrationsOnSync(true);
        makeCourse(5, {"0000000A"});
        // Fills in the peer's own credentials and presses OK. Both log-ins of the second half use
        // it.
        const auto logIn = [&peer](LMSLogin *login) {
            login->findChild<QLineEdit *>(QStringLiteral("txtUsername"))->setText(peer.login);
            login->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(peer.password);
            login->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        };

        {
            // Lives only in this block, so it is gone before the real log-ins below and cannot
            // cancel them.
            DialogDriver<LMSLogin> cancel([](LMSLogin *login) {
                login->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
            });
            sync->displaySyncRosterWindow();
            QCOMPARE(cancel.count, 1);
            QVERIFY(sync->wasLoginCancelled());
            QCOMPARE(readFile(remoteIdPath()), remoteIdFile);
            // Clearing is switched on for this course, yet no archive appears: the old
            // registrations are not touched until a log-in has gone through.
            QVERIFY(QDir(sessionData()).entryList({QStringLiteral("RemoteID_*.csv")}, QDir::Files).isEmpty());
        }

        int logins = 0;
        // Declared outside the callback because it has to answer a dialog that opens after that
        // callback has returned.
        std::unique_ptr<DialogDriver<LMSLogin>> second;
        DialogDriver<LMSLogin> first([&](LMSLogin *login) {
            ++logins;
            // The next log-in is another dialog.
            second = std::make_unique<DialogDriver<LMSLogin>>(
                [&](LMSLogin *again) {
                    ++logins;
                    logIn(again);
                },
                login);
            // Comes last in the callback: pressing OK lets the sync go on to the second log-in,
            // whose driver must be waiting by then.
            logIn(login);
        });
        DialogDriver<LMSSelectCourse> list(chooseKey(QStringLiteral("12")));
        // Closes the dialog from inside its modal loop once the roster and the lookup have ended.
        // Without it the call below would not return.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [this] {
            if (sync->isVisible() && finished())
                button()->click();
        });
        closer.start(5);
        sync->displaySyncRosterWindow();
        QCOMPARE(logins, 2);
        // The course is chosen once. The second log-in finds it stored and does not show the list
        // again.
        QCOMPARE(list.count, 1);
        QCOMPARE(course->settings->getSelectedCourseMapForLms(), QStringLiteral("12|Biology"));
        QVERIFY(QFile::exists(course->path + QStringLiteral("/MoodleRoster.txt")));
        QVERIFY(finished());
        QCOMPARE(QDir(sessionData()).entryList({QStringLiteral("RemoteID_*.csv")}, QDir::Files).size(), 1);
    }

    // No wizard file, no set-up in it, or a type without a client: nothing
    // is shown and nothing asked.
    void nothingToSync_data()
    {
        QTest::addColumn<QByteArray>("cms");
        // A null array means that no wizard file is written at all, unlike an array with text that
        // lacks a type.
        QTest::newRow("no wizard file") << QByteArray();
        QTest::newRow("no set-up") << QByteArray("Desc=\"none\"");
        // The address is never used, because the sync gives up at the type before it connects to
        // anything.
        QTest::newRow("unknown type") << QByteArray("Type=\"ANGEL\" URL=\"https://127.0.0.1:1/\"");
    }
    void nothingToSync()
    {
        QFETCH(QByteArray, cms);
        // Automatic log-in is on and a course is stored below, so the set-up itself is the one
        // thing that can stop the sync.
        if (!cms.isNull())
            Course::writeWizard("AutoLogin=\"True\"", cms);
        makeCourse(1, {"0000000A"});
        course->settings->setSelectedCourseMapForLms(QStringLiteral("12|Biology"));
        MessageBoxAnswerer boxes;
        bool anyShown = false;
        QTimer watch;
        // The timer can fire during the call only if something runs an event loop there, as a
        // modal dialog does, and then the active window is noted.
        connect(&watch, &QTimer::timeout, this,
                [&] { anyShown = anyShown || QApplication::activeModalWidget(); });
        watch.start(1);
        sync->displaySyncRosterWindow();
        QVERIFY(!sync->isVisible());
        QVERIFY(!anyShown);
        QVERIFY(boxes.seen.isEmpty());
        QCOMPARE(lookup->requestedIds(), QStringList());
        QCOMPARE(readFile(remoteIdPath()), remoteIdFile);
    }

    // The production build keeps Sync Roster and Sync Scores off the
    // gradebook toolbar; the actions themselves exist for the machine.
    void productionToolbarLacksTheSyncActions()
    {
        ActionList list(&course->variables, nullptr, BuildSwitches::toolbarGradebookSync,
                        BuildSwitches::lmsSettingsExtras);
        for (int id : {26, 29}) {
            // value() gives null for an unknown ID, so this makes sure the action exists.
            // Otherwise the toolbar check after it would pass for a missing one.
            QVERIFY(list.actions.value(id));
            QVERIFY(!list.gradebookToolbar->actions().contains(list.actions.value(id)));
        }
        delete list.gradebookToolbar;
        delete list.sessionToolbar;
    }
};

QTEST_MAIN(TestSyncRoster)
#include "tst_syncroster.moc"
