// The Brightspace roster download against the D2L peer: the exact
// "gradesexport.csv", paging, aborts and failed pages, section rosters, the
// display-name rule and the remote IDs of the registration search.
#include "core/lmsmanagement.h"
#include "d2ltestsetup.h"
#include "gradebook/coursefixture.h"
#include "support/logcapture.h"
#include "support/readonlyfolder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds one class list entry. A null user name leaves the "Username" member out altogether, while
// an empty but non-null one would be sent as an empty text.
QJsonObject user(const QString &identifier, const QString &userName, const QString &displayName)
{
    QJsonObject u{{"Identifier", identifier}, {"DisplayName", displayName}};
    if (!userName.isNull())
        u.insert("Username", userName);
    return u;
}

// Has no line end of its own. Expected files put "\n" before each row, so they also state that the
// last row has none after it.
const QString header = QStringLiteral("Username,Last Name,First Name,Identifier,End-of-Line Indicator");

} // namespace

// Uses two servers per test: the D2L peer for the class lists and a second peer for the
// registration search that a roster download sets off. Both are set up anew in init() for each
// test and data row.
class TestD2LRoster : public QObject, public d2ltest::Suite
{
    Q_OBJECT

    std::unique_ptr<RegistrationSearchPeer> registrations;
    // Absolute path of the folder that receives the roster file; its parent folders are made in
    // init().
    QString course;

    // The registration search goes to its peer, never off this machine.
    void useRegistrationPeer()
    {
        WorkingFolder::writeGlobalConfig(registrations->globalConfig());
        // Has to follow the write: it lets the next read of the global settings see the file with
        // the peer's address.
        clsGlobalSettingsXml::resetFirstRead();
    }

    QString rosterFile() const { return course + QStringLiteral("/gradesexport.csv"); }
    QString roster() const { return QString::fromUtf8(TestFiles::readAll(rosterFile())); }

private slots:
    void initTestCase() { createAuthority(); }
    void init()
    {
        start();
        registrations = std::make_unique<RegistrationSearchPeer>();
        // The peer needs the authority made in initTestCase(), and it must be running before its
        // address goes into the global settings.
        QVERIFY(registrations->start(ca));
        useRegistrationPeer();
        // Resolved after start() and kept absolute, so a later change of the current folder does
        // not move it.
        course = QDir::current().absoluteFilePath(QStringLiteral("Classes/Bio"));
        QVERIFY(QDir().mkpath(course));
        // Five users two a page; 101 again on the second page.
        peer->classLists.insert(
            "12", QJsonArray{user("305", "zed", "Zed Last"), user("101", "msmith", "Smith, Mary"),
                             user("202", "jdoe", "Jane\nDoe"), user("101", "msmith2", "Smith, Maria"),
                             user("9", "solo", "Solo")});
    }
    void cleanup()
    {
        registrations.reset();
        env.reset();
    }

    void courseRosterFileIsExact()
    {
        auto client = env->makeClient();
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        QSignalSpy received(client.get(), &LMSIntegrator::on_receivedRosterData);
        QCOMPARE(client->downloadCourseRoster(course, "12", true), QString());
        // Rows are ordered by identifier as text, so 9 comes after 305. User 101 appears once,
        // with the name from the later page. The line break in "Jane\nDoe" is removed, which
        // leaves one word, and a single word goes into the first-name column. The blank before
        // "Maria" stays from the split at the comma.
        QCOMPARE(roster(), QString(header + "\n101, Maria,Smith,101,#"
                                            "\n202,,JaneDoe,202,#"
                                            "\n305,Last,Zed,305,#"
                                            "\n9,,Solo,9,#"));
        QCOMPARE(completed.size(), 1);
        // One signal per page, against a single completion signal for the whole roster.
        QCOMPARE(received.size(), 3);
        QCOMPARE(peer->requestsTo("GET", "/d2l/api/le/1.4/12/classlist/").size(), 3);
        QCOMPARE(peer->badSignatures, 0);
    }

    void displayNames_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QByteArray>("firstIndex");
        QTest::addColumn<QByteArray>("lastIndex");
        QTest::addColumn<QString>("line");
        // The indexes choose which part of the split name is the first and which the last name;
        // the default is 0 and 1. "Smith, Mary" thus gives the first name "Smith" by default and
        // the last name "Smith" when swapped. A comma takes the place of the blank as separator,
        // and the blank after it stays.
        QTest::newRow("comma, default")
            << "Smith, Mary" << QByteArray() << QByteArray() << "7, Mary,Smith,7,#";
        QTest::newRow("comma, swapped")
            << "Smith, Mary" << QByteArray("1") << QByteArray("0") << "7,Smith, Mary,7,#";
        QTest::newRow("blank, default") << "Mary Smith" << QByteArray() << QByteArray() << "7,Smith,Mary,7,#";
        QTest::newRow("blank, swapped")
            << "Mary Smith" << QByteArray("1") << QByteArray("0") << "7,Mary,Smith,7,#";
        // Neither 2 nor 5 names a part of a two-part name, so the result equals the default row.
        QTest::newRow("index 2 falls back")
            << "Mary Smith" << QByteArray("2") << QByteArray("5") << "7,Smith,Mary,7,#";
    }
    void displayNames()
    {
        QFETCH(QString, displayName);
        QFETCH(QByteArray, firstIndex);
        QFETCH(QByteArray, lastIndex);
        QFETCH(QString, line);
        AdminWizardConfig config = env->setup();
        // An empty cell of the row leaves the value that the set-up came with.
        if (!firstIndex.isEmpty())
            config.D2LDisplayNameFirstIndex = QString::fromLatin1(firstIndex);
        if (!lastIndex.isEmpty())
            config.D2LDisplayNameLastIndex = QString::fromLatin1(lastIndex);
        // Replaces the five users from init() under the same course id.
        peer->classLists.insert("12", QJsonArray{user("7", "mary", displayName)});
        auto client = env->makeClient(config);
        QCOMPARE(client->downloadCourseRoster(course, "12", true), QString());
        QCOMPARE(roster(), QString(header + QLatin1Char('\n') + line));
    }

    void studentKeyFromUserName()
    {
        AdminWizardConfig config = env->setup();
        config.D2L_SaveStudentUsername = true;
        peer->classLists.insert("12",
                                QJsonArray{user("7", " mary ", "Mary Smith"), user("8", QString(), "Bo Ek")});
        auto client = env->makeClient(config);
        QCOMPARE(client->downloadCourseRoster(course, "12", true), QString());
        // The trimmed user name becomes the key of the row, and user 8, who has none, falls back
        // to the identifier. The order still follows the identifiers 7 and 8: by key, "8" would
        // come before "mary".
        QCOMPARE(roster(), QString(header + "\nmary,Smith,Mary,7,#\n8,Ek,Bo,8,#"));
    }

    void sectionRoster_data()
    {
        QTest::addColumn<QJsonArray>("enrolled");
        QTest::addColumn<bool>("fileWritten");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two of five") << QJsonArray{101, 9} << true
                                     << QString(header + "\n101, Maria,Smith,101,#\n9,,Solo,9,#");
        // An empty section still writes a file with the header, but ids that match nobody in the
        // class list write none. Both return an empty text.
        QTest::newRow("nobody: header only") << QJsonArray{} << true << header;
        QTest::newRow("no one matches") << QJsonArray{4711} << false << QString();
    }
    void sectionRoster()
    {
        QFETCH(QJsonArray, enrolled);
        QFETCH(bool, fileWritten);
        QFETCH(QString, expected);
        // The section lists its members as numbers and the class list has identifiers as text, so
        // the client must match 101 with "101".
        peer->sectionEnrollments.insert("7", enrolled);
        auto client = env->makeClient();
        // A section roster takes two calls on the same client, in this order: the ids of the
        // section first, then the class list filtered by them.
        const QList<QVariant> ids = client->downloadSectionEnrollment(course, "12", "7", true);
        QCOMPARE(ids.size(), enrolled.size());
        QCOMPARE(client->downloadSectionRoster(course, "12", ids, true), QString());
        QCOMPARE(QFile::exists(rosterFile()), fileWritten);
        if (fileWritten)
            QCOMPARE(roster(), expected);
        QCOMPARE(peer->requestsTo("GET", "/d2l/api/lp/1.4/12/sections/7").size(), 1);
    }

    void abortBetweenPages()
    {
        auto client = env->makeClient();
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        // The sync dialog's abort arrives while the second page is awaited.
        connect(client.get(), &LMSIntegrator::on_processedStudentRoster, client.get(),
                [&client] { client->setFlag(true); });
        // An abort returns the same empty text as a success, so the missing file and the missing
        // completion signal are what tell them apart.
        QCOMPARE(client->downloadCourseRoster(course, "12", true), QString());
        QVERIFY(!QFile::exists(rosterFile()));
        QCOMPARE(completed.size(), 0);
        // The flag is set while the second page is under way, so that request is still counted and
        // the third is not sent.
        QCOMPARE(peer->requestsTo("GET", "/d2l/api/le/").size(), 2);
    }

    void failedPageKeepsTheOldRoster()
    {
        QVERIFY(TestFiles::makeFile(rosterFile(), "old roster"));
        // The third request is the last page, with user 9. Four of the five entries have arrived
        // by then, and a roster made from them would silently lack a student.
        peer->failRequest("/d2l/api/le/1.4/12/classlist/", 3);
        auto client = env->makeClient();
        const QString result = client->downloadCourseRoster(course, "12", true);
        QVERIFY(!result.isEmpty());
        // A failed page must not be reported as a course without students.
        QVERIFY(result != D2LIntegrator::noStudentEnrollmentText);
        QCOMPARE(roster(), QStringLiteral("old roster"));
    }

    // A list that never ends, and a reply over the size limit, fail like a
    // failed page: nothing written, the old roster kept, the roster ended.
    void endlessListsFail_data()
    {
        QTest::addColumn<int>("peerDoes");
        QTest::addColumn<int>("requests");
        // The row expects as many requests as the page limit set below. A repeated bookmark is
        // noticed after the second page, and a reply that is too large ends the download at the
        // first.
        QTest::newRow("a new bookmark every page") << int(D2LPeer::EndlessPaging::NewBookmarks) << 5;
        QTest::newRow("the same bookmark again") << int(D2LPeer::EndlessPaging::Repeat) << 2;
        // The -1 is no paging mode of the peer; it makes the test set the reply size limit
        // instead.
        QTest::newRow("a reply over the size limit") << -1 << 1;
    }
    void endlessListsFail()
    {
        QFETCH(int, peerDoes);
        QFETCH(int, requests);
        QVERIFY(TestFiles::makeFile(rosterFile(), "old roster"));
        auto client = env->makeClient();
        // Above the three pages that the normal list of five users needs.
        client->setPageLimit(5);
        if (peerDoes < 0)
            client->communication.setReplySizeLimit(64);
        else
            peer->endlessPaging = D2LPeer::EndlessPaging(peerDoes);
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        QCOMPARE(client->downloadCourseRoster(course, "12", true), LMSIntegrator::rosterFailedText);
        QCOMPARE(roster(), QStringLiteral("old roster"));
        // A failure still sends the completion signal once, unlike an abort, which sends none.
        QCOMPARE(completed.size(), 1);
        QCOMPARE(peer->requestsTo("GET", "/d2l/api/le/1.4/12/classlist/").size(), requests);
    }

    // A section whose enrollment could not be read gives no section roster:
    // an empty list would write a roster of nobody.
    void failedSectionEnrollmentKeepsTheOldRoster()
    {
        QVERIFY(TestFiles::makeFile(rosterFile(), "old roster"));
        // The section does have a member, so the empty list below comes from the failed request
        // and not from the data.
        peer->sectionEnrollments.insert("7", QJsonArray{101});
        peer->failRequest("/d2l/api/lp/1.4/12/sections/7", 1);
        auto client = env->makeClient();
        const QList<QVariant> ids = client->downloadSectionEnrollment(course, "12", "7", true);
        QVERIFY(ids.isEmpty());
        // The same empty list gave a header-only file in sectionRoster(). The client therefore has
        // to remember between the two calls that the enrollment failed.
        QCOMPARE(client->downloadSectionRoster(course, "12", ids, true), LMSIntegrator::rosterFailedText);
        QCOMPARE(roster(), QStringLiteral("old roster"));
    }

    // Cells with a comma or a quote come back whole through the roster reader.
    void cellsReadBack_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("comma in the user name") << "smith,j"
                                                << "Jane Smith"
                                                << "Jane"
                                                << "Smith";
        // A cell that starts with a quote is the hard case in CSV: unless it is escaped, a reader
        // takes the quote as the opening of a quoted cell.
        QTest::newRow("user name starts with a quote") << "\"q\"uote"
                                                       << "Q Uote"
                                                       << "Q"
                                                       << "Uote";
        // The name is split at its comma, so the part with the quote becomes the first name.
        QTest::newRow("quote in a name") << "abee"
                                         << "O\"Neil,Amy"
                                         << "O\"Neil"
                                         << "Amy";
    }
    void cellsReadBack()
    {
        QFETCH(QString, userName);
        QFETCH(QString, displayName);
        AdminWizardConfig config = env->setup();
        // Puts the user name into the first column, which is the cell the first two rows are
        // about.
        config.D2L_SaveStudentUsername = true;
        peer->classLists.insert("12", QJsonArray{user("7", userName, displayName)});
        auto client = env->makeClient(config);
        QCOMPARE(client->downloadCourseRoster(course, "12", true), QString());
        // Reads the file just written into a shared list that the next call returns, so the order
        // of the two calls matters.
        LMSManagement::updateLoanClickerStudentList(course, 3u);
        const QList<LMSEntry> entries = LMSManagement::getLoanClickerStudentList();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.at(0).studentId, userName);
        QCOMPARE(entries.at(0).lmsUserId, QStringLiteral("7"));
        // QTEST compares with the column of that name in the current row, which is why "first" and
        // "last" are not fetched above.
        QTEST(entries.at(0).firstName, "first");
        QTEST(entries.at(0).lastName, "last");
    }

    // Request paths hold the course's and the users' ids: the log holds none.
    void logsHoldNoIds()
    {
        // Ids of several digits are used here in place of "12", which could also turn up in a log
        // line by chance, for instance in a time or a size.
        peer->classLists.insert("6606", QJsonArray{user("48151", "ann.leeward", "Annabel Leeward")});
        registrations->remotesByUserName.insert("ann.leeward", {{"1A2B3C4D", false}});
        auto client = env->makeClient();
        LogCapture log;
        QCOMPARE(client->downloadCourseRoster(course, "6606", true), QString());
        // This and the next check keep the loop below from passing for the wrong reason: the ids
        // really went through the client, and the log really caught its requests.
        QVERIFY(TestFiles::readAll(rosterFile()).contains("48151"));
        QVERIFY(log.has(QStringLiteral("status 200")));
        for (const QString &line : log.lines())
            for (const char *id : {"6606", "48151", "ann.leeward", "Leeward", "1A2B3C4D"})
                QVERIFY2(!line.contains(QLatin1String(id)), qPrintable(line));
    }

    void unwritableFolderIsReported()
    {
        auto client = env->makeClient();
        ReadOnlyFolder locked(course, {env->folder.path(), QFileInfo(course).path()});
        // The download itself works, so the text must name the writing as the problem and differ
        // from the one for a failed page.
        QCOMPARE(client->downloadCourseRoster(course, "12", true), D2LIntegrator::rosterNotWrittenText);
        QVERIFY(!QFile::exists(rosterFile()));
    }

    void emptyClassList()
    {
        peer->classLists.insert("12", QJsonArray{});
        auto client = env->makeClient();
        // A course without students is reported and writes no file, whereas an empty section
        // writes a file with the header.
        QCOMPARE(client->downloadCourseRoster(course, "12", true), D2LIntegrator::noStudentEnrollmentText);
        QVERIFY(!QFile::exists(rosterFile()));
    }

    void remoteIdsAreMergedByIdentifier()
    {
        // The gradebook's course lives in a working folder of its own.
        CourseFixture gradebookCourse;
        gradebookCourse.writeCourse();
        // Needed a second time: the fixture has moved to another working folder, where the global
        // settings written in init() are not found.
        useRegistrationPeer();
        // User 101 is "msmith" on the first page and "msmith2" on the second. The remote is known
        // under the second name only, so it is found only if the later name is searched too.
        registrations->remotesByUserName.insert("msmith2", {{"1A2B3C4D", false}});
        // The entry flagged true must not appear in the result, so "5E6F7A8B" is missing from the
        // expected map.
        registrations->remotesByUserName.insert("zed", {{"5E6F7A8B", true}});
        registrations->remotesByUserName.insert("solo", {{"0C0D0E0F", false}});
        auto gradebook = gradebookCourse.makeGradebook();
        QVERIFY(gradebook->load());
        // The client gets a plain pointer. The gradebook is declared before the client and so
        // outlives it.
        auto client = env->makeClient(env->setup(), QString(), gradebook.get());
        QCOMPARE(client->downloadCourseRoster(gradebookCourse.course, "12", true), QString());

        // Maps each remote ID to the user's identifier, not to the user name the search used.
        QMap<QString, QString> expected{{"1A2B3C4D", "101"}, {"0C0D0E0F", "9"}};
        QCOMPARE(client->getRemoteIDMap(), expected);
        // The search asks by user name, every page's users.
        QStringList asked;
        for (const QStringList &names : registrations->searches)
            asked += names;
        asked.sort();
        // Both names of user 101 are asked for, although the roster holds just one row for this
        // user.
        QCOMPARE(asked, (QStringList{"jdoe", "msmith", "msmith2", "solo", "zed"}));
        // The remotes found also reach the gradebook's own file, not just the client's map.
        const QByteArray registered =
            TestFiles::readAll(gradebookCourse.course + "/SessionData/RemoteID.csv");
        QVERIFY2(registered.contains("0C0D0E0F"), registered.constData());
    }
};

// The .moc file has to be included after the class, since its generated code needs the full
// definition from this source file.
QTEST_MAIN(TestD2LRoster)
#include "tst_d2lroster.moc"
