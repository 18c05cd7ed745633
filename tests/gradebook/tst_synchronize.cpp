// The registration sync over a real course, with the real downloader asking
// a loopback HTTPS lookup service (test CA), the web-voting manager's side
// for 12-character IDs and the cloud roster for 36-character ones.

#include "gradebook/synchronize.h"
#include "gradebookfixture.h"
#include "polling/actionlist.h"
#include "remotes/sync/clsregistrationdownload.h"
#include "remotes/sync/webregistration.h"
#include "support/logcapture.h"
#include "support/loopbackhttpserver.h"
#include "support/matcheranswers.h"
#include "support/messageboxanswerer.h"
#include "support/registrationdoubles.h"
#include "support/registrationlookuppeer.h"
#include "support/screenshots.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrlQuery>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Two students share the name Cy Smith, so that name alone can't settle a match. The IDs are in
// upper case here, while RemoteID.csv gains them in lower case, so AL01 comes back as al01.
const QByteArray rosterFile = "! Lastname, Firstname, StudentID\r\nLee, Ann, AL01\r\nNg, Bo, BN02\r\n"
                              "Smith, Cy, CS03\r\nSmith, Cy, CS04\r\nPark, Dee, DP05\r\n";
// Dee's remote, and one registered to a student no longer on the roster,
// which the gradebook lists as unregistered.
const QByteArray remoteIdFile = "\"#0000DD05\",\"dp05\"\r\n\"#0000000B\",\"xx99\"\r\n";

// The length of an ID picks the route of its lookup: this one has 36 characters with its dashes
// and goes to the cloud roster, and webId has 12 and goes to the web-voting side. The 8-digit IDs
// in the tests go to the loopback server.
const QString cloudId = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
const QString webId = QStringLiteral("ABCDEF123456");

// Gives one row in the exact form of remoteIdFile, with the "#", both quotes and CRLF, because the
// tests compare whole files. The student ID is taken as given, so callers pass the lower-case form
// they expect to be written.
QString line(const QString &remoteId, const QString &studentId)
{
    return QStringLiteral("\"#%1\",\"%2\"\r\n").arg(remoteId, studentId);
}

// RemoteID.csv as the course had it, with lines appended.
QString fileWith(const QString &appended)
{
    // The result is text, so the tests decode the file from UTF-8 before they compare it with
    // this.
    return QString::fromUtf8(remoteIdFile) + appended;
}

} // namespace

// A test first fills the replies of lookup, web or cloud, then calls makeCourse() to write the
// files and build the window and the dialog, and then runs the dialog through runSync() or
// runToEnd(). What it checks afterwards is mostly RemoteID.csv, the IDs asked for and the number
// of table reloads.
class TestSynchronize : public QObject
{
    Q_OBJECT

    TestCertificateAuthority ca;
    std::unique_ptr<GradebookFixture> course;
    std::unique_ptr<RegistrationLookupPeer> lookup;
    // The lookup peer's server.
    LoopbackHttpServer *server = nullptr;
    std::unique_ptr<GradebookWindow> window;
    // Holds pointers to web, cloud, the window and the course's settings and variables, so it has
    // to go before the window and the course do.
    std::unique_ptr<Synchronize> sync;
    WebClickers web;
    CloudRequest cloud;

    QString remoteIdPath() const { return course->course + QStringLiteral("/SessionData/RemoteID.csv"); }
    QStringList requestedIds() const { return lookup->requestedIds(); }

    // The course, its gradebook loaded, and the dialog over it. Each ID
    // comes from one session's votes.
    void makeCourse(const QStringList &sessionIds)
    {
        // One vote per ID puts every ID into the single session "Week 1". Whether an ID is then
        // looked up depends on its registration in RemoteID.csv.
        QList<Vote> votes;
        for (const QString &id : sessionIds)
            votes << Vote(id, QStringLiteral("A"));
        // The roster, registrations and session must be on disk before the window loads, since the
        // dialog works from the gradebook that this load fills.
        writeFile(course->course + QStringLiteral("/roster.txt"), rosterFile);
        writeFile(remoteIdPath(), remoteIdFile);
        writeSessionFile(course->course, QStringLiteral("L2401151000.xml"),
                         meetingXml(QStringLiteral("Week 1"), votes));
        window = course->makeWindow();
        QVERIFY(window->loadTableDataWork());
        sync = std::make_unique<Synchronize>(&web, &cloud, course->settings.get(), &course->variables,
                                             window->gradebook(), window.get());
        // The loopback server's certificate comes from the test's own authority, which the
        // system's default list doesn't hold. Without this the TLS handshake would fail and each
        // lookup over HTTPS with it.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({ca.caCertificate});
        sync->downloader()->setSslConfiguration(tls);
    }

    // The same button serves for both ways out: it is found as Cancel even after a finished run
    // has changed its text to "Close".
    QPushButton *closeButton() const { return sync->form().buttonBox->button(QDialogButtonBox::Cancel); }

    // Runs one sync; `close` is asked while the dialog is the modal window
    // and presses its button when true. Returns false when the run did not
    // end within the test's time.
    bool runSync(const std::function<bool()> &close)
    {
        // displaySynchronizeWindow() blocks until the dialog closes, so the test can act only from
        // this timer, which runs inside the dialog's event loop.
        QElapsedTimer clock;
        clock.start();
        bool timedOut = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, sync.get(), [&] {
            // While a message box or a prompt lies over the dialog, that one is the active modal
            // window. The tick is skipped then, so the button beneath isn't pressed and `close`
            // isn't asked.
            if (QApplication::activeModalWidget() != sync.get())
                return;
            // After 20 seconds the dialog is rejected, so a run that hangs fails its test through
            // the return value and doesn't block the whole suite.
            if (clock.elapsed() > 20000) {
                timedOut = true;
                sync->reject();
            } else if (close()) {
                closeButton()->click();
            }
        });
        poll.start(5);
        sync->displaySynchronizeWindow();
        return !timedOut;
    }
    bool runToEnd()
    {
        // A run with no IDs to look up is closed on its lookup count, without relying on
        // isFinished().
        return runSync([this] { return sync->isFinished() || sync->lookupCount() == 0; });
    }

    using Instructor = MatcherAnswers;

private slots:
    void initTestCase()
    {
        // The screenshots stay in the build folder, not the course's.
        if (!qEnvironmentVariableIsSet("BALLOTIX_SCREENSHOT_DIR"))
            qputenv("BALLOTIX_SCREENSHOT_DIR",
                    QDir::current().absoluteFilePath(QStringLiteral("screenshots")).toUtf8());
        // One authority serves all tests. Each test's server gets its certificate from it, and
        // makeCourse() makes the downloader trust it.
        QString error;
        QVERIFY2(ca.create(&error), qPrintable(error));
    }

    void init()
    {
        // The order matters: the lookup server must be listening before the global configuration
        // is written, because that file names its host and port. The first-read state is reset
        // after the new file is in place.
        course = std::make_unique<GradebookFixture>();
        lookup = std::make_unique<RegistrationLookupPeer>();
        QVERIFY(lookup->start(ca));
        server = &lookup->server;
        WorkingFolder::writeGlobalConfig(registrationGlobalConfig(server->hostAndPort(), true));
        clsGlobalSettingsXml::resetFirstRead();
        course->settings->setWebCode(QString());
        course->settings->setMobileTab(true);
        // The dialog is given the addresses of web and cloud, which live as long as the test
        // object, so they are put back to their defaults here and not created anew. "[]" is a
        // cloud reply without any registration.
        web = WebClickers();
        cloud.asks = 0;
        cloud.replyJson = QStringLiteral("[]");
        cloud.onAsk = nullptr;
    }
    void cleanup()
    {
        // Users go before what they use: the dialog points into the window and the course, and the
        // window into the course. `server` points into the lookup peer and is cleared before that
        // is destroyed.
        sync.reset();
        window.reset();
        server = nullptr;
        lookup.reset();
        course.reset();
    }

    // Each row: the course's unregistered remotes, the lookup service's
    // registrations for them, the instructor's answers to the prompts; what
    // was asked and what RemoteID.csv gained.
    void matching_data()
    {
        QTest::addColumn<QStringList>("ids");
        // A registration reads "student ID|first name|last name", and a remote may have several.
        // An ID without an entry here is still asked for but has no registration.
        QTest::addColumn<ReplyTable>("registrations");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QString>("added");

        using R = ReplyTable;
        // Al01 matches AL01 on the roster whatever the case. The names Zed Quill fit nobody, which
        // doesn't matter once the ID has matched.
        QTest::newRow("student ID in other case")
            << QStringList{"0000000A"} << R{{"0000000A", {"Al01|Zed|Quill"}}} << QStringList()
            << QStringList() << line("0000000A", "al01");
        // This remote already has a row in RemoteID.csv, for xx99, who isn't on the roster. It is
        // therefore looked up, but the match with Bo Ng adds no second row.
        QTest::newRow("registered remote kept by student ID")
            << QStringList{"0000000B"} << R{{"0000000B", {"BN02|Bo|Ng"}}} << QStringList() << QStringList()
            << QString();
        QTest::newRow("registered remote kept by full name")
            << QStringList{"0000000B"} << R{{"0000000B", {"|Bo|Ng"}}} << QStringList() << QStringList()
            << QString();
        // The first registration's name, Ann Lee, would be a unique match for al01. The result is
        // bn02, so a student ID in any of the registrations goes before a name.
        QTest::newRow("first unknown, second known")
            << QStringList{"0000000C"} << R{{"0000000C", {"zz00|Ann|Lee", "bn02|Xi|Yu"}}} << QStringList()
            << QStringList() << line("0000000C", "bn02");
        // Exactly one student is called Ann Lee, so the name is enough and no prompt appears,
        // although the ID is unknown and the case differs.
        QTest::newRow("unique full name, unasked")
            << QStringList{"0000000D"} << R{{"0000000D", {"nobody|ANN|lee"}}} << QStringList()
            << QStringList() << line("0000000D", "al01");
        // Cy Smith fits both cs03 and cs04, so the instructor is asked, and the student picked in
        // the prompt is the one written.
        QTest::newRow("namesakes asked, accepted")
            << QStringList{"0000000E"} << R{{"0000000E", {"|Cy|Smith"}}} << QStringList{"accept cs04"}
            << QStringList{"0000000E"} << line("0000000E", "cs04");
        QTest::newRow("namesakes asked, ignored")
            << QStringList{"0000000E"} << R{{"0000000E", {"|Cy|Smith"}}} << QStringList{"ignore"}
            << QStringList{"0000000E"} << QString();
        // Only the first name fits a student, Ann Lee. Such a partial match isn't certain, so it
        // is offered in a prompt and not written unasked.
        QTest::newRow("first name only, asked")
            << QStringList{"0000000F"} << R{{"0000000F", {"|Ann|Other"}}} << QStringList{"accept al01"}
            << QStringList{"0000000F"} << line("0000000F", "al01");
        // Names made of spaces count as missing. 00000010 is matched by its ID alone, while
        // 00000011 has an unknown ID and nothing else to go by, so it is neither written nor
        // prompted for.
        QTest::newRow("blank names, by ID only")
            << QStringList{"00000010", "00000011"} << R{{"00000010", {"CS03| | "}}, {"00000011", {"qq|  |"}}}
            << QStringList() << QStringList() << line("00000010", "cs03");
        // The answer to the prompt for 00000020 also silences 00000021 and 00000024, which would
        // have asked. 00000022 matches by student ID and 00000023 by unique full name, so these
        // two are still written.
        QTest::newRow("ignore all, certain matches still made")
            << QStringList{"00000020", "00000021", "00000022", "00000023", "00000024"}
            << R{{"00000020", {"|Cy|Smith"}},
                 {"00000021", {"|Cy|Smith"}},
                 {"00000022", {"dp05|No|Match"}},
                 {"00000023", {"|Bo|Ng"}},
                 {"00000024", {"|Ann|Other"}}}
            << QStringList{"ignore all"} << QStringList{"00000020"}
            << QString(line("00000022", "dp05") + line("00000023", "bn02"));
    }
    void matching()
    {
        QFETCH(QStringList, ids);
        QFETCH(ReplyTable, registrations);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, prompts);
        QFETCH(QString, added);
        lookup->replies = registrations;
        makeCourse(ids);
        // Must exist before the run starts, since the prompts come up while runToEnd() is still
        // blocking.
        Instructor instructor(sync->webRegistration(), answers);
        // Created after makeCourse(), so the course's first load isn't counted.
        QSignalSpy loads(window.get(), &GradebookWindow::tableLoaded);
        QVERIFY(runToEnd());
        QCOMPARE(requestedIds(), ids);
        QCOMPARE(instructor.shown, prompts);
        QCOMPARE(QString::fromUtf8(readFile(remoteIdPath())), fileWith(added));
        // Each added row ends in one line feed, so counting them gives the number of records: two
        // for the "ignore all" row, none for an empty string.
        QCOMPARE(sync->recordsUpdated(), added.count(QLatin1Char('\n')));
        // The table is reloaded once after a completed run, even in the rows where nothing was
        // added.
        QCOMPARE(loads.size(), 1);
    }

    void progressAndCompletion()
    {
        // Four remotes voted, but 0000DD05 is already registered to dp05, who is on the roster, so
        // three are looked up. 0000000D is matched by name to that same student, who gets a second
        // remote.
        lookup->replies = {{"0000000A", {"al01||"}}, {"0000000C", {"BN02||"}}, {"0000000D", {"|Dee|Park"}}};
        makeCourse({"0000000A", "0000000C", "0000000D", "0000DD05"});
        // The capture starts after the course is loaded, so the checks below see the log from the
        // sync onwards.
        LogCapture log;
        // Right after the first reply was handled.
        QStringList progress;
        // The signal comes once per lookup. Only the first one is recorded, while the progress
        // texts still show an unfinished run.
        connect(sync->downloader(), &ClsRegistrationDownload::downloadRegistrationDone, this, [&] {
            if (progress.isEmpty())
                progress << sync->form().studentDone->text()
                         << QStringLiteral("%1/%2")
                                .arg(sync->form().progressBar->value())
                                .arg(sync->form().progressBar->maximum());
        });
        QVERIFY(runToEnd());
        QCOMPARE(progress, (QStringList{"Student 1 of 3", "1/3"}));
        QCOMPARE(sync->form().studentDone->text(),
                 QStringLiteral("Synchronization complete. 3 records were updated."));
        QCOMPARE(closeButton()->text(), QStringLiteral("Close"));
        QVERIFY(sync->form().progressBar->isHidden());
        QVERIFY(sync->form().label->isHidden());
        QCOMPARE(sync->windowTitle(), QStringLiteral("Synchronize"));
        QCOMPARE(sync->size(), QSize(720, 215));
        // The log has counts, never the IDs or names it matched.
        QVERIFY(log.has(QStringLiteral("sync: IDs to look up: 3")));
        QVERIFY(log.has(QStringLiteral("3 records updated")));
        // The student IDs are given in lower case, the form in which they are written to the file.
        for (const char *secret : {"0000000A", "0000000C", "0000000D", "al01", "bn02", "dp05", "Park"})
            QVERIFY2(!log.has(QLatin1String(secret)), secret);
    }

    void screenshots()
    {
        lookup->replies = {{"0000000A", {"al01||"}}};
        makeCourse({"0000000A", "0000000C"});
        // The reply for the second ID is held back at the server, which keeps the dialog in
        // mid-run for as long as the first picture takes.
        server->setHandler([this](const LoopbackRequest &r) {
            LoopbackAnswer a = lookup->answer(r);
            a.held = queriedId(r) == QLatin1String("0000000C");
            return a;
        });
        bool shot = false;
        QVERIFY(runSync([&] {
            // Two requests mean that the first ID is done and the second is waiting. The flag
            // keeps later ticks from taking the picture again before the run has ended.
            if (!shot && server->requests().size() == 2) {
                shot = true;
                saveScreenshot(*sync, QStringLiteral("sync-running"));
                server->releaseHeld();
            }
            if (sync->isFinished())
                saveScreenshot(*sync, QStringLiteral("sync-finished"));
            return sync->isFinished();
        }));
        QVERIFY(shot);
    }

    void nothingToLookUp()
    {
        // Every session remote is registered to a roster student.
        makeCourse({"0000DD05"});
        QSignalSpy loads(window.get(), &GradebookWindow::tableLoaded);
        QVERIFY(runToEnd());
        QCOMPARE(sync->form().studentDone->text(),
                 QStringLiteral("Synchronization complete. 0 records were updated."));
        // With nothing to look up the run completes without a request and without a table reload,
        // unlike a run that asked and found no match.
        QCOMPARE(server->requests().size(), 0);
        QCOMPARE(loads.size(), 0);
    }

    void failedLookupStopsTheRun()
    {
        makeCourse({"00000001", "00000002"});
        server->setHandler([](const LoopbackRequest &) { return LoopbackAnswer::status500(); });
        MessageBoxAnswerer boxes;
        QSignalSpy loads(window.get(), &GradebookWindow::tableLoaded);
        // The dialog stays open after the warning, until Cancel.
        QVERIFY(runSync([&] { return !boxes.seen.isEmpty(); }));
        QCOMPARE(boxes.seen,
                 QStringList{"Synchronize|Failed to get student registration for Ballotix ID 00000001.|"
                             "Check the internet connection, then press Cancel and synchronize again."});
        // The failing ID is requested four times, the first try and three more, before the warning
        // appears. The second ID is not asked for at all.
        QCOMPARE(requestedIds(), (QStringList{"00000001", "00000001", "00000001", "00000001"}));
        QCOMPARE(readFile(remoteIdPath()), remoteIdFile);
        QCOMPARE(loads.size(), 0);
    }

    // The first lookup is started at once; a cloud ID after it waits the
    // timer's 10 ms, other IDs are started from a queued call.
    void cloudIdsWaitTheTimer()
    {
        // The field names tell first and last name apart here. BN02 is written as bn02, as with
        // the other sources.
        cloud.replyJson =
            QStringLiteral(R"([{"id":"%1","firstName":"Bo","lastName":"Ng","studentId":"BN02"}])")
                .arg(cloudId);
        // The web-voting entry is student ID, last name, first name; the lookup peer's replies
        // have the first name before the last.
        web.known.insert(webId, {QStringLiteral("CS03"), QStringLiteral("Smith"), QStringLiteral("Cy")});
        makeCourse({"0000000A", webId, cloudId});
        QSignalSpy timeouts(sync->timer(), &QTimer::timeout);
        QList<int> timeoutsAtWeb;
        // Notes how often the timer had fired when the web ID was looked up. The expected 0 shows
        // that this lookup didn't come from the timer.
        web.onCall = [&](const QString &) { timeoutsAtWeb << timeouts.size(); };
        // Once the web ID was handled the cloud ID waits for the timer.
        bool waited = false;
        connect(sync->downloader(), &ClsRegistrationDownload::downloadRegistrationDone, this, [&] {
            // Two lookups are done once the web ID is handled. At that moment the timer must be
            // running with the cloud delay, and the cloud not yet asked.
            if (sync->lookupsDone() == 2)
                waited = sync->timer()->isActive() &&
                         sync->timer()->interval() == Synchronize::cloudIdDelay && cloud.asks == 0;
        });
        QVERIFY(runToEnd());
        // Only the 8-digit ID reaches the HTTPS server. It has no registration there, so the file
        // gains just the web and the cloud row.
        QCOMPARE(requestedIds(), QStringList{"0000000A"});
        QCOMPARE(timeoutsAtWeb, QList<int>{0});
        QVERIFY(waited);
        QCOMPARE(timeouts.size(), 1);
        QCOMPARE(cloud.asks, 1);
        QCOMPARE(QString::fromUtf8(readFile(remoteIdPath())),
                 fileWith(line(webId, "cs03") + line(cloudId, "bn02")));
    }

    void cancelWhileALookupRuns()
    {
        lookup->replies = {{"00000001", {"al01||"}}, {"00000002", {"bn02||"}}};
        makeCourse({"00000001", "00000002"});
        // Every reply is held, so Cancel is pressed while the first request is still unanswered.
        // The replies are let go only after the dialog has closed.
        server->setHandler([this](const LoopbackRequest &r) {
            LoopbackAnswer a = lookup->answer(r);
            a.held = true;
            return a;
        });
        QSignalSpy loads(window.get(), &GradebookWindow::tableLoaded);
        QVERIFY(runSync([&] { return server->requests().size() == 1; }));
        server->releaseHeld();
        QCOMPARE(readFile(remoteIdPath()), remoteIdFile);
        QCOMPARE(loads.size(), 0);

        // A later run starts afresh; nothing of the cancelled one follows.
        server->setHandler([this](const LoopbackRequest &r) { return lookup->answer(r); });
        QVERIFY(runToEnd());
        // 00000001 appears twice, once for the cancelled run and once for the new one, which
        // starts again from the first ID.
        QCOMPARE(requestedIds(), (QStringList{"00000001", "00000001", "00000002"}));
        QCOMPARE(QString::fromUtf8(readFile(remoteIdPath())),
                 fileWith(line("00000001", "al01") + line("00000002", "bn02")));
        QCOMPARE(loads.size(), 1);
    }

    void cancelDuringTheTimer()
    {
        lookup->replies = {{"0000000A", {"al01||"}}};
        cloud.replyJson = QStringLiteral(R"([{"id":"%1","studentId":"bn02"}])").arg(cloudId);
        makeCourse({"0000000A", cloudId});
        QSignalSpy timeouts(sync->timer(), &QTimer::timeout);
        // Right after the dialog handled the first reply: the cloud ID waits.
        const QMetaObject::Connection cancel =
            connect(sync->downloader(), &ClsRegistrationDownload::downloadRegistrationDone, this, [&] {
                // Presses Cancel from within the signal, while the 10 ms wait is still on. A
                // polling tick every 5 ms could miss that short time.
                if (sync->lookupsDone() == 1 && sync->timer()->isActive())
                    closeButton()->click();
            });
        QSignalSpy loads(window.get(), &GradebookWindow::tableLoaded);
        // The callback gives no reason to close, so the run ends by the press above or, failing
        // that, at the time limit.
        QVERIFY(runSync([] { return false; }));
        QVERIFY(!sync->timer()->isActive());
        // A match is written as soon as its reply is handled, so the first registration outlives
        // the Cancel.
        const QByteArray written = remoteIdFile + line("0000000A", "al01").toUtf8();
        QCOMPARE(readFile(remoteIdPath()), written);

        // A reply heard after the run ended changes nothing.
        emit sync->downloader()->downloadRegistrationDone(0);
        QCOMPARE(readFile(remoteIdPath()), written);

        // The second run passes through the same state, one lookup done and the timer running, and
        // would be cancelled again if this stayed connected.
        disconnect(cancel);
        QVERIFY(runToEnd());
        // Both spies have counted since before the first run. The single timeout and the single
        // reload over two runs show that the cancelled one had neither.
        QCOMPARE(timeouts.size(), 1);
        QCOMPARE(cloud.asks, 1);
        QCOMPARE(loads.size(), 1);
    }

    void clearingLooksUpEverySessionRemote()
    {
        course->settings->setClearPreviousRegistrationsOnSync(true);
        // This flag is static and outlives windows and tests, so it is put back before a test that
        // expects an archive to be made.
        GradebookWindow::registrationsArchived = false;
        lookup->replies = {{"0000DD05", {"dp05||"}}, {"0000000B", {"bn02||"}}};
        makeCourse({"0000DD05", "0000000B", "0000000A"});
        QVERIFY(runToEnd());
        QStringList asked = requestedIds();
        // The test doesn't fix the order of the lookups, so the IDs are sorted before they are
        // compared.
        std::sort(asked.begin(), asked.end());
        QCOMPARE(asked, (QStringList{"0000000A", "0000000B", "0000DD05"}));
        // Written in the order looked up, the old registrations gone.
        QString expected;
        // Takes the part before the first "|" as the student ID. 0000000A is asked for but has no
        // registration, so it adds no row.
        for (const QString &id : requestedIds())
            if (lookup->replies.contains(id))
                expected += line(id, lookup->replies.value(id).first().section(QLatin1Char('|'), 0, 0));
        QCOMPARE(QString::fromUtf8(readFile(remoteIdPath())), expected);
        const QStringList archives = QDir(course->course + QStringLiteral("/SessionData"))
                                         .entryList({QStringLiteral("RemoteID_*.csv")}, QDir::Files);
        QCOMPARE(archives.size(), 1);
        QCOMPARE(readFile(course->course + QStringLiteral("/SessionData/") + archives.first()), remoteIdFile);
    }

    void noRosterClearsNothing()
    {
        course->settings->setClearPreviousRegistrationsOnSync(true);
        GradebookWindow::registrationsArchived = false;
        makeCourse({"0000DD05", "0000000A"});
        // Canvas, whose roster file the course lacks.
        course->settings->setCms(4);
        MessageBoxAnswerer boxes;
        QSignalSpy loads(window.get(), &GradebookWindow::tableLoaded);
        bool shown = false;
        // The callback is asked only when the dialog is the active modal window, so `shown`
        // staying false means that the dialog didn't open.
        QVERIFY(runSync([&] {
            shown = true;
            return true;
        }));
        QVERIFY(!shown);
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(boxes.seen.first().startsWith(QLatin1String("Roster File Not Found|")));
        QCOMPARE(readFile(remoteIdPath()), remoteIdFile);
        QCOMPARE(QDir(course->course + QStringLiteral("/SessionData"))
                     .entryList({QStringLiteral("RemoteID_*.csv")}, QDir::Files),
                 QStringList());
        QCOMPARE(server->requests().size(), 0);
        // The two registrations read from the file are still in memory too, so the clearing
        // stopped before it touched either.
        QCOMPARE(window->getRemoteIDStudentMap().size(), 2);
        QCOMPARE(loads.size(), 0);
    }

    // Web-voting IDs report before their lookup returns: 500 of them in a
    // row must not nest one handling in the other.
    void manyWebIdsAnsweredAtOnce()
    {
        QStringList ids;
        for (int i = 0; i < 500; ++i) {
            // "AB" and ten hexadecimal digits make the 12 characters of a web-voting ID; 255 gives
            // AB00000000FF.
            const QString id = QStringLiteral("AB%1").arg(i, 10, 16, QLatin1Char('0')).toUpper();
            ids << id;
            web.known.insert(id, {QStringLiteral("AL01"), QString(), QString()});
        }
        makeCourse(ids);
        quintptr lowest = ~quintptr(0);
        quintptr highest = 0;
        // The address of a local variable shows how deep the stack is at each call. Nested
        // handling would move it further with every ID.
        web.onCall = [&](const QString &) {
            int here = 0;
            lowest = qMin(lowest, quintptr(&here));
            highest = qMax(highest, quintptr(&here));
        };
        QVERIFY(runToEnd());
        QCOMPARE(web.asked, ids);
        QCOMPARE(sync->recordsUpdated(), 500);
        QCOMPARE(sync->form().studentDone->text(),
                 QStringLiteral("Synchronization complete. 500 records were updated."));
        // Handled one after another, the calls sit at nearly the same depth. Nested, 500 of them
        // would pass 64 KiB as soon as each took more than about 131 bytes.
        QVERIFY2(highest - lowest < 64 * 1024, qPrintable(QString::number(highest - lowest)));
    }

    void productionToolbarLacksSync()
    {
        ActionList list(&course->variables);
        // The action itself must exist, otherwise its absence from the toolbar would prove
        // nothing.
        QVERIFY(list.actions.value(25));
        QVERIFY(!list.gradebookToolbar->actions().contains(list.actions.value(25)));
        delete list.gradebookToolbar;
        delete list.sessionToolbar;
    }
};

QTEST_MAIN(TestSynchronize)
#include "tst_synchronize.moc"
