// The Canvas roster download against the Canvas peer: the exact
// "roster_canvas.csv" and what the roster reader makes of it, the options
// that shape its rows, failed, cancelled and refused pages, and the remote
// IDs of the registration search.
#include "canvastestsetup.h"
#include "core/lmsmanagement.h"
#include "gradebook/coursefixture.h"
#include "support/d2lpeer.h"
#include "support/logcapture.h"
#include "support/readonlyfolder.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

using canvastest::enrollment;
using canvastest::student;
using canvastest::user;

// Tests compare the whole file with this text in front, so the blanks at the line ends, the blank
// and tab before "Points Possible" and the quoted empty fields all count.
const QString fileStart = QStringLiteral("Student,ID,SIS User ID,SIS Login ID,Section \n"
                                         " \tPoints Possible,\"\",\"\",\"\",\"\",\"\" \n");
const unsigned canvasRosterType = 4;

} // namespace

// Each test has two servers on this machine: the Canvas peer that start() provides and a
// registration search peer. A download reads the enrollment pages from the first, asks the second
// for the remote IDs of the students found, and writes the roster into the course folder.
class TestCanvasRoster : public QObject, public canvastest::Suite
{
    Q_OBJECT

    std::unique_ptr<RegistrationSearchPeer> registrations;
    // The absolute path of the course's folder, not its Canvas id. The downloads take both: this
    // one says where the file goes, "12" what to ask Canvas for.
    QString course;

    // The registration search goes to its peer, never off this machine;
    // extra is more of the global file.
    void writeGlobalConfig(const QByteArray &extra = QByteArray())
    {
        // Tests call this again after init() with more text, so the settings' first-read state has
        // to be reset whenever the file changes. The peer's part goes in every time; without it
        // the search would lose its address.
        WorkingFolder::writeGlobalConfig(registrations->globalConfig() + extra);
        clsGlobalSettingsXml::resetFirstRead();
    }
    static QByteArray fillSisId(bool on)
    {
        return QByteArray("<CanvasID>\n<fillSISID>") + (on ? "true" : "false") +
               "</fillSISID>\n</CanvasID>\n";
    }

    // Built from the current course on each call, so it is valid only once init() has set the
    // folder.
    QString rosterFile() const { return course + QStringLiteral("/roster_canvas.csv"); }
    QString roster() const { return QString::fromUtf8(TestFiles::readAll(rosterFile())); }
    QString enrollmentsPath() const { return QStringLiteral("/api/v1/courses/12/enrollments"); }

private slots:
    void initTestCase() { createAuthority(); }
    // The order matters: the registration peer is started with the authority made in
    // initTestCase(), and the global file is written from that running peer. If a check here
    // fails, QtTest does not run the test itself.
    void init()
    {
        start();
        registrations = std::make_unique<RegistrationSearchPeer>();
        QVERIFY(registrations->start(ca));
        writeGlobalConfig();
        course = QDir::current().absoluteFilePath(QStringLiteral("Classes/Bio"));
        QVERIFY(QDir().mkpath(course));
    }
    void cleanup()
    {
        registrations.reset();
        env.reset();
    }

    // Pins the file byte for byte, together with the signals a complete download sends and the
    // number of requests it takes.
    void rosterFileIsExact()
    {
        // A teacher and two students.
        peer->courseEnrollments.insert("12", canvastest::fixture("canvas_enrollments.json"));
        auto client = env->makeClient();
        QSignalSpy started(client.get(), &LMSIntegrator::on_startedRosterDownload);
        QSignalSpy progress(client.get(), &LMSIntegrator::on_processedStudentRoster);
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        // The blanks around the id are dropped: the request counted below went to /courses/12/. In
        // the file 100 comes before 99, since the ids are compared as text and "1" sorts before
        // "9".
        QCOMPARE(client->downloadCourseRoster(course, " 12 ", true), QString());
        // Rows in the order of the ids' text.
        QCOMPARE(roster(), fileStart + "\"Abel, Bo\",100,100,100,My Course\n"
                                       "\"Zed, Ann\",99,99,99,My Course\n");
        QCOMPARE(started.size(), 1);
        QCOMPARE(completed.size(), 1);
        // The first two values are the pages held and the pages in all, as cancelBetweenPages()
        // reads them. The third matches the three enrollments, so the teacher counts here though
        // he gets no row.
        QCOMPARE(progress.last(), (QList<QVariant>{"1", "1", "3", "10"}));
        QCOMPARE(peer->requestsTo("GET", enrollmentsPath()).size(), 1);
        QCOMPARE(peer->targetsWithToken(), 0);
    }

    void sisAndLoginColumns_data()
    {
        // The column row holds the three fields after the name: the Canvas id, the SIS user id and
        // the login id.
        QTest::addColumn<bool>("fillSis");
        QTest::addColumn<bool>("saveUsername");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<QString>("row");
        // The first user has no login or SIS fields at all, the second has all of them, with
        // blanks around the SIS id and capitals in the login that the expected rows no longer
        // show.
        const QJsonObject bare = user(7, "Doe, Jane");
        const QJsonObject full = user(7, "Doe, Jane", "JDoe", " S-0007 ", "jdoe.sis");
        QJsonObject withMail = full;
        withMail.insert("email", "Jane.Doe@Example.edu");
        QTest::newRow("SIS ids missing: the Canvas id") << true << false << "" << bare << "7,7,7";
        // With both switches on, the SIS login goes into the last column and not the user name
        // "jdoe"; the user name has its turn only when the SIS ids are off.
        QTest::newRow("SIS ids") << true << true << "" << full << "7,S-0007,jdoe.sis";
        QTest::newRow("no SIS, no user name") << false << false << "" << full << "7,7,7";
        QTest::newRow("user name, lower case") << false << true << "" << full << "7,7,jdoe";
        // A missing user name falls back to the Canvas id, so the login column is not left empty.
        QTest::newRow("user name missing") << false << true << "" << bare << "7,7,7";
        QTest::newRow("another login property")
            << false << true << "email" << withMail << "7,7,jane.doe@example.edu";
    }
    void sisAndLoginColumns()
    {
        QFETCH(bool, fillSis);
        QFETCH(bool, saveUsername);
        QFETCH(QString, property);
        QFETCH(QJsonObject, user);
        QFETCH(QString, row);
        // The SIS switch comes from the global file, the other two settings from the wizard
        // config, so the test has to prepare both before it makes the client.
        writeGlobalConfig(fillSisId(fillSis));
        AdminWizardConfig config = env->setup();
        config.Canvas_SaveStudentUsername = saveUsername;
        // An empty column keeps the login property that setup() gave; setting it to an empty name
        // would be another case.
        if (!property.isEmpty())
            config.Canvas_LoginPropertyName = property;
        peer->courseEnrollments.insert("12", QJsonArray{enrollment("StudentEnrollment", user)});
        auto client = env->makeClient(config);
        QCOMPARE(client->downloadCourseRoster(course, "12", true), QString());
        QCOMPARE(roster(), fileStart + "\"Doe, Jane\"," + row + ",My Course\n");
    }

    void activeStudentsOnly_data()
    {
        QTest::addColumn<bool>("activeOnly");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QStringList>("ids");
        // The place in the list gives the student's id, counted from 1. "Active" is third and is
        // kept by the filter, so the state is compared without regard to case.
        const QStringList states{"active", "inactive", "Active", "invited", "completed"};
        QTest::newRow("off: everyone") << false << states << QStringList{"1", "2", "3", "4", "5"};
        QTest::newRow("on: active ones") << true << states << QStringList{"1", "3"};
        // Nobody left after the filter is treated like a download that failed, not as an empty
        // roster.
        QTest::newRow("on, nobody active") << true << QStringList{"inactive", "completed"} << QStringList();
    }
    void activeStudentsOnly()
    {
        QFETCH(bool, activeOnly);
        QFETCH(QStringList, states);
        QFETCH(QStringList, ids);
        // The old file serves both outcomes: it has to be replaced when there are students and
        // left alone when there are none.
        QVERIFY(TestFiles::makeFile(rosterFile(), "old roster"));
        QJsonArray enrollments;
        for (int i = 0; i < states.size(); ++i)
            enrollments.append(student(i + 1, QStringLiteral("S%1, A").arg(i + 1), states.at(i)));
        peer->courseEnrollments.insert("12", enrollments);
        AdminWizardConfig config = env->setup();
        config.Canvas_DownloadActiveStudentsOnly = activeOnly;
        auto client = env->makeClient(config);
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        const QString result = client->downloadCourseRoster(course, "12", true);
        // With no student left the call returns the error text, writes nothing and sends no
        // completion. The return keeps the checks for a written file from running.
        if (ids.isEmpty()) {
            QCOMPARE(result, LMSIntegrator::noStudentEnrollmentText);
            QCOMPARE(roster(), QStringLiteral("old roster"));
            QCOMPARE(completed.size(), 0);
            return;
        }
        QCOMPARE(result, QString());
        // One arg() call fills every %1, so id 3 gives "S3, A",3,3,3.
        QString rows;
        for (const QString &id : ids)
            rows += QStringLiteral("\"S%1, A\",%1,%1,%1,My Course\n").arg(id);
        QCOMPARE(roster(), fileStart + rows);
    }

    // What the roster reader gets back from the file: names with quotes,
    // commas, letters beyond ASCII and a line break, and a 64-bit id.
    void rowsReadBack_data()
    {
        QTest::addColumn<QString>("sortableName");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("first");
        // The comma parts last name from first name, and the quotes within the name have to
        // survive both the writing and the reading.
        QTest::newRow("quotes and a comma") << "Smith, \"Jr.\"" << qint64(7) << "Smith"
                                            << "\"Jr.\"";
        QTest::newRow("beyond ASCII") << "Ünal, Ayşe" << qint64(8) << "Ünal"
                                      << "Ayşe";
        // The line break is removed with nothing in its place, giving "LineBreak". Left in, it
        // would spread one student over two lines of the file.
        QTest::newRow("a line break") << "Line\r\nBreak, Ann" << qint64(9) << "LineBreak"
                                      << "Ann";
        QTest::newRow("an id beyond 32 bits") << "Big, Id" << qint64(3000000000LL) << "Big"
                                              << "Id";
    }
    void rowsReadBack()
    {
        QFETCH(QString, sortableName);
        QFETCH(qint64, id);
        peer->courseEnrollments.insert("12", QJsonArray{student(id, sortableName)});
        auto client = env->makeClient();
        QCOMPARE(client->downloadCourseRoster(course, "12", true), QString());
        // The reader takes the course folder and the roster type, and keeps its result in a list
        // that the next call returns.
        LMSManagement::updateLoanClickerStudentList(course, canvasRosterType);
        const QList<LMSEntry> entries = LMSManagement::getLoanClickerStudentList();
        // Exactly one entry also shows that the "Points Possible" line is not taken for a student.
        QCOMPARE(entries.size(), 1);
        QTEST(entries.at(0).lastName, "last");
        QTEST(entries.at(0).firstName, "first");
        // student() gives no SIS fields here, so both columns hold the Canvas id. A 64-bit id has
        // to come through as the same digits.
        QCOMPARE(entries.at(0).studentId, QString::number(id));
        QCOMPARE(entries.at(0).lmsUserId, QString::number(id));
    }

    void sectionRoster()
    {
        // One student a page makes two pages, so the test covers the paging of a section as well.
        peer->pageSize = 1;
        peer->sectionEnrollments.insert("34", QJsonArray{student(7, "Doe, Jane"), student(8, "Roe, Rick")});
        auto client = env->makeClient();
        QSignalSpy progress(client.get(), &LMSIntegrator::on_processedStudentRoster);
        QCOMPARE(client->downloadSectionRoster(course, "34", {}, true), QString());
        QCOMPARE(roster(), fileStart + "\"Doe, Jane\",7,7,7,My Course\n\"Roe, Rick\",8,8,8,My Course\n");
        QCOMPARE(peer->requestsTo("GET", "/api/v1/sections/34/enrollments").size(), 2);
        // Equal to the count for the section's path, so nothing else was asked of Canvas, not even
        // the course the section belongs to.
        QCOMPARE(peer->requests.size(), 2);
        // Only the rows' progress: none while the pages come in.
        QCOMPARE(progress.size(), 2);
        // Two signals for two students, one a row; a course download signals page by page instead.
        QCOMPARE(progress.last(), (QList<QVariant>{"2", "2", "2", "20"}));
    }

    // An id that is not a number is never put into a path.
    void idsOutsideDigitsAskNothing_data()
    {
        QTest::addColumn<bool>("section");
        QTest::addColumn<QString>("id");
        // Put into the path, this id would climb out of the course:
        // /api/v1/courses/12/../../users/self leads to /api/v1/users/self.
        QTest::newRow("course path") << false << "12/../../users/self";
        // The question mark would end the path at the course, and the rest, with "/enrollments"
        // behind it, would become a query value.
        QTest::newRow("course query") << false << "12?as_user_id=1";
        QTest::newRow("course empty") << false << "";
        QTest::newRow("course negative") << false << "-12";
        // This is the form in which the course list names a section. The download wants the
        // section's number alone, 34, and does not take the key apart.
        QTest::newRow("section key") << true << "12 - 34";
        QTest::newRow("section letters") << true << "3a";
    }
    void idsOutsideDigitsAskNothing()
    {
        QFETCH(bool, section);
        QFETCH(QString, id);
        auto client = env->makeClient();
        const QString result = section ? client->downloadSectionRoster(course, id, {}, true)
                                       : client->downloadCourseRoster(course, id, true);
        // The caller gets the same text as for a roster without students; that no request reached
        // the server is what tells the two apart.
        QCOMPARE(result, LMSIntegrator::noStudentEnrollmentText);
        QCOMPARE(peer->server.requests().size(), 0);
        QVERIFY(!QFile::exists(rosterFile()));
    }

    // A roster cut short is no roster: the old file stays and the download
    // does not report completion.
    void brokenPagingKeepsTheOldRoster_data()
    {
        // Five students at two a page make three pages. The column requests says how many are
        // asked for up to the break, the broken one included; none of these cases is tried a
        // second time.
        QTest::addColumn<QString>("broken");
        QTest::addColumn<int>("requests");
        QTest::newRow("page 2 fails") << "fail" << 2;
        QTest::newRow("page 2 cut off in its first entry") << "cut" << 2;
        QTest::newRow("page 2 a log-in page") << "html" << 2;
        QTest::newRow("bookmark page 3 fails") << "fail bookmark" << 3;
        // The limit is set to 2 and the roster needs 3 pages. The four students already read are
        // thrown away, because a list that stops at the limit is not complete.
        QTest::newRow("more pages than the limit") << "limit" << 2;
        // Page 1 comes from the right server but names a next page on another one. The client
        // stops there, so one request is all that is sent.
        QTest::newRow("next page at another server") << "elsewhere" << 1;
    }
    void brokenPagingKeepsTheOldRoster()
    {
        QFETCH(QString, broken);
        QFETCH(int, requests);
        // Something has to be there already, or a test could not tell an untouched file from one
        // that was never written.
        QVERIFY(TestFiles::makeFile(rosterFile(), "old roster"));
        QJsonArray enrollments;
        for (int i = 1; i <= 5; ++i)
            enrollments.append(student(i, QStringLiteral("S%1, A").arg(i)));
        peer->courseEnrollments.insert("12", enrollments);
        peer->pageSize = 2;
        // A second working peer with a certificate from the same authority and the same
        // enrollments. If the client followed the link, the request would arrive and be counted
        // here, not fail unnoticed.
        CanvasPeer elsewhere;
        QVERIFY(elsewhere.start(ca));
        elsewhere.courseEnrollments = peer->courseEnrollments;
        auto client = env->makeClient();
        if (broken == QLatin1String("fail")) {
            peer->failPage(enrollmentsPath(), 2);
        } else if (broken == QLatin1String("cut")) {
            peer->cutPage(enrollmentsPath(), 2);
        } else if (broken == QLatin1String("html")) {
            // Page 2 only: the session ran out between the pages.
            connect(peer, &CanvasPeer::requestHandled, this, [this] {
                // The replies are stored by path, which is the same for all pages. Set before the
                // download, the log-in page would already answer page 1, so it goes in once the
                // first request has been handled.
                if (peer->requests.size() == 1)
                    peer->htmlReplies.insert(enrollmentsPath(), "<html><body>Log in</body></html>");
            });
        } else if (broken == QLatin1String("fail bookmark")) {
            peer->pageTokens = CanvasPeer::PageTokens::Bookmarks;
            peer->failPage(enrollmentsPath(), 3);
        } else if (broken == QLatin1String("limit")) {
            client->setPageLimit(2);
        } else {
            // Same host, another port.
            peer->linkBase = elsewhere.server.baseUrl().toString();
        }
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        // All six cases end alike for the caller: the error text, the old file and no completion
        // signal. Only the number of requests differs.
        QCOMPARE(client->downloadCourseRoster(course, "12", true), LMSIntegrator::noStudentEnrollmentText);
        QCOMPARE(roster(), QStringLiteral("old roster"));
        QCOMPARE(completed.size(), 0);
        QCOMPARE(peer->requests.size(), requests);
        // The list is empty in the other cases too, where no link points to this peer; the check
        // counts for "elsewhere", where the links do.
        QCOMPARE(elsewhere.server.requests().size(), 0);
    }

    // A student's Canvas id from the enrollment's "user_id" or its user's
    // "id"; an enrollment with neither is a roster that does not read: the
    // old file stays, byte for byte, and no completion is reported.
    void userIdFromEitherField_data()
    {
        QTest::addColumn<int>("form");
        QTest::newRow("user.id") << int(CanvasPeer::UserIds::AsGiven);
        QTest::newRow("user_id beside a user without id") << int(CanvasPeer::UserIds::UserIdBesideUser);
        QTest::newRow("user_id, no user") << int(CanvasPeer::UserIds::UserIdOnly);
        QTest::newRow("neither") << int(CanvasPeer::UserIds::Neither);
    }
    void userIdFromEitherField()
    {
        QFETCH(int, form);
        // The old text ends its lines with CR LF, unlike the roster the download writes, so even a
        // rewrite with the same students would show in the comparison.
        const QByteArray old =
            "Student,ID,SIS User ID,SIS Login ID,Section \r\n\"Old, A\",9,9,9,My Course\r\n";
        QVERIFY(TestFiles::makeFile(rosterFile(), old));
        QJsonArray enrollments;
        for (int i = 1; i <= 5; ++i)
            enrollments.append(student(i, QStringLiteral("S%1, A").arg(i)));
        peer->courseEnrollments.insert("12", enrollments);
        // The pages hold students 1 and 2, 3 and 4, and 5. The two reshaped ones are thus on the
        // first and the last page, and the others keep their normal form beside them.
        peer->pageSize = 2;
        // Two of five, one of them on the last page.
        peer->enrollmentUserIds = CanvasPeer::UserIds(form);
        peer->reshapedUsers = {"2", "5"};
        auto client = env->makeClient();
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        const QString result = client->downloadCourseRoster(course, "12", true);
        // Three of the five students still read in this case, but a roster without the other two
        // must not replace the old one, so the whole download fails.
        if (CanvasPeer::UserIds(form) == CanvasPeer::UserIds::Neither) {
            QCOMPARE(result, LMSIntegrator::noStudentEnrollmentText);
            QCOMPARE(TestFiles::readAll(rosterFile()), old);
            QCOMPARE(completed.size(), 0);
            return;
        }
        QCOMPARE(result, QString());
        QCOMPARE(completed.size(), 1);
        // Reading the ids back from the file shows that the id taken from either field reached its
        // column. With single digits the order as text is also the order of the numbers.
        LMSManagement::updateLoanClickerStudentList(course, canvasRosterType);
        QStringList ids;
        for (const LMSEntry &entry : LMSManagement::getLoanClickerStudentList())
            ids << entry.lmsUserId;
        QCOMPARE(ids, (QStringList{"1", "2", "3", "4", "5"}));
    }

    // Success is the 2xx status, whatever phrase the server sends with it.
    void anyReasonPhrase()
    {
        peer->okReason = "Fine";
        peer->courseEnrollments.insert("12", canvastest::fixture("canvas_enrollments.json"));
        auto client = env->makeClient();
        QCOMPARE(client->downloadCourseRoster(course, "12", true), QString());
        QCOMPARE(roster(), fileStart + "\"Abel, Bo\",100,100,100,My Course\n"
                                       "\"Zed, Ann\",99,99,99,My Course\n");
    }

    // A throttled page goes again after Retry-After, else after 1, 2 and 4
    // units of the wait base, at most three times; then the roster fails.
    void throttledPages_data()
    {
        // The column times is the number of throttled answers before the peer serves the page
        // again. Three can be made up for by the three repeats; a fourth leaves none.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<int>("times");
        QTest::addColumn<bool>("written");
        QTest::newRow("429, Retry-After: 1, then the page") << 429 << QByteArray("1") << 1 << true;
        QTest::newRow("403 Rate Limit Exceeded three times, then the page")
            << 403 << QByteArray() << 3 << true;
        QTest::newRow("403 Rate Limit Exceeded four times") << 403 << QByteArray() << 4 << false;
    }
    void throttledPages()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, retryAfter);
        QFETCH(int, times);
        QFETCH(bool, written);
        QVERIFY(TestFiles::makeFile(rosterFile(), "old roster"));
        QJsonArray enrollments;
        for (int i = 1; i <= 3; ++i)
            enrollments.append(student(i, QStringLiteral("S%1, A").arg(i)));
        peer->courseEnrollments.insert("12", enrollments);
        peer->pageSize = 2;
        auto client = env->makeClient();
        // Short enough for a test, long enough to measure: the waits of 1, 2 and 4 units are 40,
        // 80 and 160 ms, 280 ms together.
        const int base = 40;
        client->setThrottleWaitBase(base);
        // Page 1 passes; page 2 is throttled.
        connect(peer, &CanvasPeer::requestHandled, this, [this, status, retryAfter, times] {
            // Throttling goes by path too, so it is switched on after the first request; otherwise
            // page 1 would be the one held back.
            if (peer->requests.size() == 1)
                peer->throttle(enrollmentsPath(), times, status, retryAfter);
        });
        QElapsedTimer clock;
        clock.start();
        const QString result = client->downloadCourseRoster(course, "12", true);
        const qint64 waited = clock.elapsed();
        QCOMPARE(result, written ? QString() : LMSIntegrator::noStudentEnrollmentText);
        // Student 3 is alone on page 2, so this row proves that the throttled page was read in the
        // end.
        if (written)
            QVERIFY(roster().contains("\"S3, A\",3,3,3"));
        else
            QCOMPARE(roster(), QStringLiteral("old roster"));
        // The same page each time, never more than three times again.
        const auto sent = peer->requestsTo("GET", enrollmentsPath());
        // Page 1, the first try for page 2 and up to three repeats: 3 requests for one throttled
        // answer, 5 for three, and again 5 for four, since there is no fourth repeat.
        QCOMPARE(sent.size(), 2 + qMin(times, 3));
        // Index 1 is the first try for page 2; each later request has to ask for the very same
        // target, query included.
        for (int i = 2; i < sent.size(); ++i)
            QCOMPARE(sent.at(i).target, sent.at(1).target);
        // Retry-After: 1 takes the place of the 40 ms unit, so at least a second passes. Without
        // it three waits add up to 7 units, 280 ms. Only lower bounds are checked, since a slow
        // machine can make the run longer.
        if (!retryAfter.isEmpty())
            QVERIFY2(waited >= 1000, qPrintable(QString::number(waited)));
        else
            QVERIFY2(waited >= (times >= 3 ? 7 : 1) * base, qPrintable(QString::number(waited)));
    }

    // The cancel ends a throttled page's wait at once: nothing written.
    void cancelWhileThrottled()
    {
        QVERIFY(TestFiles::makeFile(rosterFile(), "old roster"));
        peer->courseEnrollments.insert("12", QJsonArray{student(7, "Bo, B")});
        // The first page is throttled with a wait of 30 seconds, well over the 10 seconds allowed
        // below, so the test passes in time only if the cancel cuts the wait short.
        peer->throttle(enrollmentsPath(), 1, 429, "30");
        auto client = env->makeClient();
        QElapsedTimer clock;
        // The flag is set from a timer 100 ms after the request, on the same thread as the
        // download. It can go off only if the client keeps its event loop running while it waits.
        // The client is the context of both connections, so neither outlives it.
        connect(peer, &CanvasPeer::requestHandled, client.get(), [&client] {
            // While the client waits, as the dialog's cancel button would.
            QTimer::singleShot(100, client.get(), [&client] { client->setFlag(true); });
        });
        clock.start();
        // A cancelled download returns an empty string just as a successful one does; the
        // unchanged file and the missing completion signal show the difference.
        QCOMPARE(client->downloadCourseRoster(course, "12", true), QString());
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(roster(), QStringLiteral("old roster"));
        // After the cancel the throttled page is not asked for again.
        QCOMPARE(peer->requests.size(), 1);
    }

    void cancelBetweenPages_data()
    {
        QTest::addColumn<int>("cancelAtPage");
        QTest::newRow("after page 1") << 1;
        QTest::newRow("after page 2") << 2;
    }
    void cancelBetweenPages()
    {
        QFETCH(int, cancelAtPage);
        QJsonArray enrollments;
        for (int i = 1; i <= 5; ++i)
            enrollments.append(student(i, QStringLiteral("S%1, A").arg(i)));
        // Five students at two a page are three pages, so either cancel leaves at least one page
        // that must not be requested.
        peer->courseEnrollments.insert("12", enrollments);
        peer->pageSize = 2;
        auto client = env->makeClient();
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        // The sync dialog's cancel, while the pages come in.
        connect(client.get(), &LMSIntegrator::on_processedStudentRoster, client.get(),
                [&client, cancelAtPage](const QString &held, const QString &pages) {
                    // The total is known from the first page on. A failed check in here leaves
                    // only the lambda, but the test is still marked as failed.
                    QCOMPARE(pages, QStringLiteral("3"));
                    // The cancel comes from within the progress signal, before the next page is
                    // asked for. The number of requests therefore equals the page at which it was
                    // given.
                    if (held.toInt() == cancelAtPage)
                        client->setFlag(true);
                });
        QCOMPARE(client->downloadCourseRoster(course, "12", true), QString());
        QVERIFY(!QFile::exists(rosterFile()));
        QCOMPARE(completed.size(), 0);
        QCOMPARE(peer->requests.size(), cancelAtPage);
        // The cancel also holds for what follows the pages: no search goes out for the students
        // already read.
        QVERIFY(registrations->searches.isEmpty());
    }

    // One search a page, asking for that page's students; a disabled
    // registration adds nothing; the key is the user name when it is saved.
    void registrationSearch_data()
    {
        QTest::addColumn<bool>("saveUsername");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("Canvas ids") << false << QStringList{"100", "7"};
        // Student 100 has the login "Ann", stored as "ann"; student 7 has none and keeps the
        // Canvas id as key.
        QTest::newRow("user names") << true << QStringList{"ann", "7"};
    }
    void registrationSearch()
    {
        QFETCH(bool, saveUsername);
        QFETCH(QStringList, keys);
        // The pages are 100 with the teacher 5, then 7 with 8. The teacher is not searched for,
        // which is why the first search below names one id.
        peer->pageSize = 2;
        peer->courseEnrollments.insert("12",
                                       QJsonArray{enrollment("StudentEnrollment", user(100, "Ann, A", "Ann")),
                                                  enrollment("TeacherEnrollment", user(5, "Prof, P", "prof")),
                                                  student(7, "Bo, B"), student(8, "Cy, C")});
        // The peer looks registrations up by Canvas id in both rows, so the search asks with that
        // id even when the user name is saved. The flag marks a disabled registration: student 8
        // is searched for but gets no entry in the map.
        registrations->remotesByUserName.insert("100", {{"1A2B3C4D", false}});
        registrations->remotesByUserName.insert("7", {{"5E6F7A8B", false}});
        registrations->remotesByUserName.insert("8", {{"0C0D0E0F", true}});
        AdminWizardConfig config = env->setup();
        config.Canvas_SaveStudentUsername = saveUsername;
        auto client = env->makeClient(config);
        QCOMPARE(client->downloadCourseRoster(course, "12", true), QString());
        QCOMPARE(registrations->searches, (QList<QStringList>{{"100"}, {"7", "8"}}));
        // The map goes from remote ID to student, so the keys named in the data rows are its
        // values.
        const QMap<QString, QString> expected{{"1A2B3C4D", keys.at(0)}, {"5E6F7A8B", keys.at(1)}};
        QCOMPARE(client->getRemoteIDMap(), expected);
        const LoopbackRequest &search = registrations->server.requests().at(0);
        // The search names the Canvas address it asks for, in lower case, so the expected text is
        // lowered as well.
        QVERIFY(search.body.contains(peer->lmsUrl().toLower().toUtf8()));
    }

    void registrationsReachTheRemoteIdFile()
    {
        CourseFixture gradebookCourse;
        gradebookCourse.writeCourse();
        // Written once more after the course fixture has put its files in place, so the search
        // still goes to its peer when the gradebook loads.
        writeGlobalConfig();
        peer->courseEnrollments.insert("12", QJsonArray{student(101, "Smith, Mary"), student(9, "Solo, S")});
        registrations->remotesByUserName.insert("101", {{"1A2B3C4D", false}});
        registrations->remotesByUserName.insert("9", {{"0C0D0E0F", false}});
        auto gradebook = gradebookCourse.makeGradebook();
        QVERIFY(gradebook->load());
        // The client gets a loaded gradebook here, which the other roster tests do without, and
        // the roster goes into that gradebook's course folder. Only then do the remote IDs go on
        // into the course's own file.
        auto client = env->makeClient(env->setup(), gradebook.get());
        QCOMPARE(client->downloadCourseRoster(gradebookCourse.course, "12", true), QString());
        const QByteArray registered =
            TestFiles::readAll(gradebookCourse.course + "/SessionData/RemoteID.csv");
        QVERIFY2(registered.contains("1A2B3C4D") && registered.contains("0C0D0E0F"), registered.constData());
        // The version the search names is the gradebook's.
        const LoopbackRequest &search = registrations->server.requests().at(0);
        QCOMPARE(search.headers.value("user-agent"), "ballotix " + gradebook->getVersionText().toUtf8());
    }

    void failedSearchStillWritesTheRoster()
    {
        // The student does have a registration at the peer, so the empty map at the end comes from
        // the refusal and not from a lack of data.
        registrations->refuse = true;
        registrations->remotesByUserName.insert("7", {{"5E6F7A8B", false}});
        peer->courseEnrollments.insert("12", QJsonArray{student(7, "Bo, B")});
        auto client = env->makeClient();
        QCOMPARE(client->downloadCourseRoster(course, "12", true), QString());
        QCOMPARE(roster(), fileStart + "\"Bo, B\",7,7,7,My Course\n");
        // The search was sent and refused once; it is not repeated, and the download still returns
        // success.
        QCOMPARE(registrations->searches.size(), 1);
        QVERIFY(client->getRemoteIDMap().isEmpty());
    }

    // A roster that could not be written is not reported as downloaded.
    void unwritableFolderIsReported()
    {
        peer->courseEnrollments.insert("12", QJsonArray{student(7, "Bo, B")});
        registrations->remotesByUserName.insert("7", {{"5E6F7A8B", false}});
        auto client = env->makeClient();
        // Made after the client, so that only the download meets the locked folder, and kept to
        // the end of the test so that it stays locked for the checks.
        ReadOnlyFolder locked(course, {env->folder.path(), QFileInfo(course).path()});
        // The text differs from the one for missing students, so the user can tell a roster that
        // was read but not saved from one that was not read.
        QCOMPARE(client->downloadCourseRoster(course, "12", true), CanvasIntegrator::rosterNotWrittenText);
        QVERIFY(!QFile::exists(rosterFile()));
    }

    // The token, the course's and the users' ids and names reach no log.
    void logsHoldNoTokenNamesOrIds()
    {
        // One student a page takes the download over several pages, so what is logged between
        // pages is looked at too. The ids are unusual numbers that are unlikely to turn up in a
        // log line by chance.
        peer->pageSize = 1;
        peer->courses =
            QJsonArray{QJsonObject{{"id", 6606},
                                   {"name", "Marine Biology"},
                                   {"enrollments", QJsonArray{QJsonObject{{"role", "TeacherEnrollment"}}}}}};
        peer->courseEnrollments.insert(
            "6606",
            QJsonArray{enrollment("StudentEnrollment", user(48151, "Leeward, Annabel", "ann.leeward")),
                       student(48152, "Windward, Bo")});
        registrations->remotesByUserName.insert("48151", {{"1A2B3C4D", false}});
        // Section 77 fails on purpose: the error path writes its own entries, and they have to
        // keep the ids out as well.
        peer->failPage("/api/v1/sections/77/enrollments", 1);
        auto client = env->makeClient();
        // Capturing starts before the four calls, so the token check, the course list, a good
        // roster and a failed one are all covered.
        LogCapture log;
        QCOMPARE(client->verifyCredentials(), QString());
        QCOMPARE(client->downloadCourseList().size(), 1);
        QCOMPARE(client->downloadCourseRoster(course, "6606", true), QString());
        QCOMPARE(client->downloadSectionRoster(course, "77", {}, true),
                 LMSIntegrator::noStudentEnrollmentText);
        // These two checks give the search below its meaning: the student really was downloaded,
        // and there really are lines to look through.
        QVERIFY(roster().contains("48151"));
        QVERIFY(!log.lines().isEmpty());
        // The failed page's entry in the error log too.
        const QString errorLog = QString::fromUtf8(TestFiles::readAll(QStringLiteral("errorlog.txt")));
        // The error log is read from the working folder. An empty or missing file would pass the
        // search for names, so an entry has to be there first.
        QVERIFY(errorLog.contains(QLatin1String("errorCode=")));
        // The error log is searched as one long line after the captured ones. Section 77 is looked
        // for with its slashes, as part of a path, because the bare digits may occur in any time
        // or count.
        for (const QString &line : log.lines() + QStringList{errorLog})
            for (const QString &secret : {peer->accessToken, QStringLiteral("6606"), QStringLiteral("48151"),
                                          QStringLiteral("Leeward"), QStringLiteral("Marine"),
                                          QStringLiteral("1A2B3C4D"), QStringLiteral("/77/")})
                QVERIFY2(!line.contains(secret), qPrintable(line));
    }
};

// A separate test program with its own main(); the moc output of the class is included after it,
// as the class has no header.
QTEST_MAIN(TestCanvasRoster)
#include "tst_canvasroster.moc"
