// The clients' base on the course gradebook of a real course: the list of
// unregistered remote IDs, the merge of downloaded registrations, the roster
// file writer, and the grade upload document with its reply reader.
#include "../gradebook/coursefixture.h"
#include "core/clsglobalsettingsxml.h"
#include "gradebook/model/lmsstudentmaps.h"
#include "sessions/clslectures.h"
#include "support/readonlyfolder.h"
#include "support/testfiles.h"
#include "testintegrator.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QTextCodec>
#include <QtTest>

#include <memory>

namespace {

// The LmsIntegration switches of the global file, edited as an
// administrator would after its first read wrote it.
void setNaming(bool tails, bool nameOnly)
{
    // The returned value is dropped; the call matters because the replacements below can only edit
    // tags that already stand in the file.
    clsGlobalSettingsXml::getGradeUploadTails();
    const QString path = QStringLiteral("Resources/global_config.xml");
    QString text = QString::fromUtf8(TestFiles::readAll(path));
    // Swaps the text between the opening and closing tag of one key. A key missing from the file
    // changes nothing here, so the two comparisons at the end are what notice it when the wanted
    // value differs from the one in force.
    const auto set = [&text](const QString &key, bool on) {
        text.replace(
            QRegularExpression(QStringLiteral("<%1>[^<]*</%1>").arg(key)),
            QStringLiteral("<%1>%2</%1>").arg(key, on ? QStringLiteral("true") : QStringLiteral("false")));
    };
    set(QStringLiteral("gradeUploadTails"), tails);
    set(QStringLiteral("gradeUploadUseSessionNameOnly"), nameOnly);
    // The QtTest macros return from this helper alone. After a failure here the calling test slot
    // still runs on, though the failure is recorded.
    QVERIFY(TestFiles::makeFile(path, text.toUtf8()));
    // Reading both switches back through the getters shows that they follow the edited file and
    // not a value kept from the earlier read.
    QCOMPARE(clsGlobalSettingsXml::getGradeUploadTails(), tails);
    QCOMPARE(clsGlobalSettingsXml::getGradeUploadUseSessionNameOnly(), nameOnly);
}

// Keyed by session number. The fields are total points, name, performance points, participation
// points and date, so session 3 is worth 20 = 4 + 16. The expected names and points in the tests
// below are derived from these rows.
QMap<int, QStringList> quizSessions()
{
    return {{3, {"20", "Quiz 1", "4", "16", "02/14/2019"}}, {2, {"10", "Lab", "10", "0", "01/01/2019"}}};
}

// Each user of a document as "id: name=score/points, ...".
QStringList usersOf(const QString &document)
{
    QDomDocument dom;
    // A marker in place of a user list makes a malformed document fail the comparison with a
    // readable text, where an empty list could pass for a document without users.
    if (!dom.setContent(document))
        return {QStringLiteral("<not XML>")};
    QStringList out;
    // Walks direct children of the root only, in document order, so the comparisons with this list
    // also check the order in which users were written.
    for (QDomElement user = dom.documentElement().firstChildElement(QStringLiteral("user")); !user.isNull();
         user = user.nextSiblingElement(QStringLiteral("user"))) {
        QStringList items;
        for (QDomElement item = user.firstChildElement(QStringLiteral("lineitem")); !item.isNull();
             item = item.nextSiblingElement(QStringLiteral("lineitem")))
            items << item.attribute(QStringLiteral("name")) + QLatin1Char('=') +
                         item.attribute(QStringLiteral("score")) + QLatin1Char('/') +
                         item.attribute(QStringLiteral("pointspossible"));
        // A user element without line items still yields an entry, "id: " with nothing after it,
        // so an empty user in a document does not go unnoticed.
        out << user.attribute(QStringLiteral("id")) + QStringLiteral(": ") + items.join(QStringLiteral(", "));
    }
    return out;
}

// Students, an unregistered remote and a student without a remote.
QMap<int, QStringList> scoreTable()
{
    // Row 0 holds the headings: four identity columns, then one column per score, headed by
    // session number and kind. The students start at row 1. "NV" stands in place of a number, and
    // the '#' inside "ep#oe" is there to be dropped on upload.
    return {{0, {"Last", "First", "ID", "Remote", "3_Total", "3_Perf"}},
            {1, {"Doe", "John", "JDoe", "1A2B3C4D", "12.5", "NV"}},
            {2, {"#33333333", "#33333333", "#33333333", "#33333333", "5", "5"}},
            {3, {"Roe", "Ann", "aroe", " ", "7", "7"}},
            {4, {"Poe", "Ed", "ep#oe", "22222222", "0", "3"}},
            {5, {"Moe", "Al", "amoe", "11111115", "NV", "NV"}}};
}

} // namespace

// QtTest runs init() before and cleanup() after each test slot, and once per row for slots that
// have a matching _data table. Each row therefore starts with a fresh course and gradebook.
class TestLmsIntegrator : public QObject
{
    Q_OBJECT

    std::unique_ptr<CourseFixture> course;
    // Declared after the fixture that makes it, so it is also destroyed before it. cleanup() keeps
    // the same order.
    std::unique_ptr<CourseGradebook> gradebook;

    QString remoteIdFile() const { return course->course + QStringLiteral("/SessionData/RemoteID.csv"); }

private slots:
    void init()
    {
        // The default locale belongs to the whole process, and some tests switch it to pt_BR.
        // Setting it before the course is written and loaded keeps number formats the same for
        // each test.
        QLocale::setDefault(QLocale::c());
        course = std::make_unique<CourseFixture>();
        course->writeCourse();
        gradebook = course->makeGradebook();
        QVERIFY(gradebook->load());
        // The switches live in a file, so a fetchSessionName row that turned them on could
        // otherwise reach the next test. The upload tests expect the names given with both
        // switches off.
        setNaming(false, false);
        // A global map shared by the whole process; parseUploadResponse() fills it, and the other
        // tests should not find its entries.
        lmsStudentLoginMap.clear();
    }
    void cleanup()
    {
        // The gradebook goes first, while the fixture it was made from still exists.
        gradebook.reset();
        course.reset();
        QLocale::setDefault(QLocale::c());
    }

    void prepareUnregisteredRemoteIDs_data()
    {
        QTest::addColumn<bool>("clearOnSync");
        QTest::newRow("kept registrations") << false;
        QTest::newRow("cleared on sync") << true;
    }
    void prepareUnregisteredRemoteIDs()
    {
        QFETCH(bool, clearOnSync);
        course->settings->setClearPreviousRegistrationsOnSync(clearOnSync);
        TestIntegrator client(gradebook.get());
        // A leftover entry shows that the call replaces the list: both exact comparisons below
        // would fail if it merely appended.
        client.unregisteredRemoteIDs = QStringList{"#stale"};
        client.prepareUnregisteredRemoteIDs();
        if (!clearOnSync) {
            // List comparison is sensitive to order: the remote IDs come first and the app IDs
            // follow.
            QCOMPARE(client.unregisteredRemoteIDs,
                     gradebook->getUnregisteredRemoteIDs() + gradebook->getUnregisteredAppIDs());
            QVERIFY(client.unregisteredRemoteIDs.contains(QStringLiteral("#33333333")));
            QVERIFY(client.unregisteredRemoteIDs.contains(QLatin1Char('#') + ids::appUnknown));
            QVERIFY(!client.unregisteredRemoteIDs.contains(QStringLiteral("#1A2B3C4D")));
            return;
        }
        // Every remote of the sessions, registered or not, but one lent in
        // its only session counts for nobody.
        QStringList expected = gradebook->getAllSessionRemoteIDs();
        // These two checks guard the fixture itself. The ID must be among the sessions' remotes
        // and yet unknown to the loaded lectures, or the removal below would prove nothing.
        QVERIFY(expected.contains(QStringLiteral("#66666666")));
        QVERIFY(!gradebook->loadedLectures()->containsClicker(QStringLiteral("#66666666")));
        expected.removeAll(QStringLiteral("#66666666"));
        QCOMPARE(client.unregisteredRemoteIDs, expected);
        QVERIFY(client.unregisteredRemoteIDs.contains(QStringLiteral("#1A2B3C4D")));
    }

    void updateRemoteIDFilePrunes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << "0A1B2C3D";
        QTest::newRow("with #") << "#0A1B2C3D";
    }
    void updateRemoteIDFilePrunes()
    {
        QFETCH(QString, key);
        TestIntegrator client(gradebook.get());
        // The same remote twice with '#' and once without. Whichever way the key is spelled, both
        // '#' entries go and the bare one stays, so the match is made on the '#' form.
        client.unregisteredRemoteIDs = QStringList{"#33333333", "#0A1B2C3D", "#0A1B2C3D", "0A1B2C3D"};
        QVERIFY(client.updateRemoteIDFile(course->course, {{key, QStringLiteral("zeta")}}));
        QCOMPARE(client.unregisteredRemoteIDs, QStringList({"#33333333", "0A1B2C3D"}));
    }

    void updateRemoteIDFileWrites()
    {
        TestIntegrator client(gradebook.get());
        const QByteArray before = TestFiles::readAll(remoteIdFile());
        // An empty map is a success and leaves the file byte for byte as it was.
        QVERIFY(client.updateRemoteIDFile(course->course, {}));
        QCOMPARE(TestFiles::readAll(remoteIdFile()), before);

        client.unregisteredRemoteIDs = QStringList{"#0A1B2C3D", "#12345678", "#33333333"};
        // Three pairs are refused: a line break in the remote ID, a comma in the login and a quote
        // in the login, each of which has a meaning of its own in a CSV file. The call still
        // returns true. Accepted pairs get a '#' before the ID, a lower-case login (ZA01 becomes
        // za01), quotes and a CRLF ending.
        QVERIFY(client.updateRemoteIDFile(course->course, {{"0A1B2C3D", "ZA01"},
                                                           {"12345678\n", "ZA01"},
                                                           {"55555555", "a,b"},
                                                           {"66666666", "say\"hi"},
                                                           {"33333333", "MC03"}}));
        // The refused pairs stay out; the others are appended in one go.
        QCOMPARE(TestFiles::readAll(remoteIdFile()),
                 before + "\"#0A1B2C3D\",\"za01\"\r\n\"#33333333\",\"mc03\"\r\n");
        // An ID leaves the list only when its pair was accepted: "#12345678" stays because its key
        // carried the line break.
        QCOMPARE(client.unregisteredRemoteIDs, QStringList{"#12345678"});
    }

    void flag()
    {
        TestIntegrator client;
        QVERIFY(!client.getFlag());
        QVERIFY(client.setFlag(true));
        QVERIFY(client.getFlag());
        QVERIFY(client.setFlag(false));
        QVERIFY(!client.getFlag());
    }

    void writeTextFile()
    {
        TestIntegrator client;
        const QString path = course->course + QStringLiteral("/MoodleRoster.txt");
        // A C locale's codec cannot even spell the name; the file is UTF-8.
        QTextCodec *previous = QTextCodec::codecForLocale();
        // This codec is also process-wide. The result is held in a variable and checked after the
        // codec is restored, since a failing QVERIFY would return at once and leave US-ASCII set
        // for later tests.
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("US-ASCII"));
        const bool written = client.writeTextFile(path, QStringLiteral("Müller\tJörg\n"));
        QTextCodec::setCodecForLocale(previous);
        QVERIFY(written);
        QCOMPARE(QString::fromUtf8(TestFiles::readAll(path)), QStringLiteral("Müller\tJörg\n"));

        {
            // The folder is locked for the length of this block. The write must report failure,
            // and the check after the block shows that the earlier contents were neither truncated
            // nor replaced.
            ReadOnlyFolder locked(course->course,
                                  {course->folder.path(), course->folder.path() + "/Classes"});
            QVERIFY(!client.writeTextFile(path, QStringLiteral("new")));
        }
        QCOMPARE(QString::fromUtf8(TestFiles::readAll(path)), QStringLiteral("Müller\tJörg\n"));
    }

    void fetchSessionName_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("tails");
        QTest::addColumn<bool>("nameOnly");
        QTest::addColumn<QString>("expected");
        // The slashes of the date 02/14/2019 become dashes. Without tails a total gets no suffix,
        // while performance and participation get _PF and _PR; with tails the suffix is spelled
        // out, as in _Total and _Performance.
        QTest::newRow("total") << "3_Total" << false << false << "Quiz 1 02-14-2019";
        QTest::newRow("perf") << "3_Perf" << false << false << "Quiz 1 02-14-2019_PF";
        // The blank after the underscore is deliberate: the kind must still be recognised as
        // participation.
        QTest::newRow("part") << "3_ Part" << false << false << "Quiz 1 02-14-2019_PR";
        QTest::newRow("total, tails") << "3_Total" << true << false << "Quiz 1 02-14-2019_Total";
        QTest::newRow("perf, tails") << "3_Perf" << true << false << "Quiz 1 02-14-2019_Performance";
        QTest::newRow("aggregate perf") << "Aggregate_Perf" << false << false << "Total_PF";
        QTest::newRow("aggregate perf, tails")
            << "Aggregate_Perf" << true << false << "Aggregate_Performance";
        QTest::newRow("aggregate part") << "Aggregate_Part" << false << false << "Total_PR";
        // The aggregate total is the odd one: without tails it reads "Aggregate Total" with a
        // blank, whereas the other aggregates start with "Total" and a short suffix.
        QTest::newRow("aggregate total") << "Aggregate_Total" << false << false << "Aggregate Total";
        QTest::newRow("aggregate total, tails") << "Aggregate_Total" << true << false << "Aggregate_Total";
        // Drops the date but keeps the suffix, so the columns of one session stay distinct.
        QTest::newRow("name only") << "3_Perf" << false << true << "Quiz 1_PF";
        QTest::newRow("unknown session") << "9_Total" << false << false << "";
    }
    void fetchSessionName()
    {
        QFETCH(QString, key);
        QFETCH(bool, tails);
        QFETCH(bool, nameOnly);
        setNaming(tails, nameOnly);
        TestIntegrator client;
        QFETCH(QString, expected);
        QCOMPARE(client.fetchSessionName(key, quizSessions()), expected);
    }

    void fetchSessionPointsPossible_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // Aggregates are summed over the sessions and written with two decimals: 10 + 15.5 gives
        // 25.50. The pt_BR rows check that the decimal comma of that locale does not reach the
        // result.
        QTest::newRow("aggregate total") << "Aggregate_Total"
                                         << "C"
                                         << "25.50";
        QTest::newRow("aggregate total, pt_BR") << "Aggregate_Total"
                                                << "pt_BR"
                                                << "25.50";
        // Performance adds the third field of each session: 4 + 10.25 = 14.25.
        QTest::newRow("aggregate perf") << "Aggregate_Performance"
                                        << "pt_BR"
                                        << "14.25";
        // The points of a single session are passed on as stored, without reformatting.
        QTest::newRow("session, unchanged") << "2_Perf"
                                            << "pt_BR"
                                            << "10.25";
        // Participation points of 0 are reported as 100, the same value that a session missing
        // from the map gets.
        QTest::newRow("part at 0") << "2_Part"
                                   << "C"
                                   << "100";
        QTest::newRow("unknown session") << "9_Total"
                                         << "C"
                                         << "100";
    }
    void fetchSessionPointsPossible()
    {
        QFETCH(QString, key);
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        const QMap<int, QStringList> sessions{{1, {"10", "A", "4", "6", "01/01/2019"}},
                                              {2, {"15.5", "B", "10.25", "0", "01/02/2019"}}};
        TestIntegrator client;
        QFETCH(QString, expected);
        QCOMPARE(client.fetchSessionPointsPossible(key, sessions), expected);
    }

    // One student per document, as the sync dialog asks.
    void formatGradesOneByOne()
    {
        TestIntegrator client(gradebook.get());
        const QMap<int, QStringList> scores = scoreTable();
        // The row is passed in and moved on by each call, so the caller repeats the call with the
        // same variable. It starts at 1 to step over the headings; the argument after it limits
        // the users per document.
        int row = 1;
        // John's performance is "NV" and is left out, so one item remains; 12.5 is written as
        // 12.50, the points as stored.
        QCOMPARE(usersOf(client.formatGradesForUpload(scores, quizSessions(), "C7", row, 1, {})),
                 QStringList{"JDoe: Quiz 1 02-14-2019=12.50/20"});
        QCOMPARE(row, 2);
        // Rows 2 and 3 are never sent; Ed's zero is skipped, his 3 is not.
        const QString document = client.formatGradesForUpload(scores, quizSessions(), "C7", row, 1, {});
        QCOMPARE(usersOf(document), QStringList{"epoe: Quiz 1 02-14-2019_PF=3.00/4"});
        // Al has nothing to send: the caller is told to stop.
        QCOMPARE(row, 6);
        QDomDocument dom;
        QVERIFY(dom.setContent(document));
        QCOMPARE(dom.documentElement().tagName(), QStringLiteral("coursegradebook"));
        QCOMPARE(dom.documentElement().attribute("courseid"), QStringLiteral("C7"));
        const QDomElement item = dom.documentElement().firstChildElement().firstChildElement();
        QCOMPARE(dom.documentElement().firstChildElement().attribute("usertype"), QStringLiteral("S"));
        QCOMPARE(item.attribute("type"), QStringLiteral("ballotix polling scores"));
        QVERIFY(document.contains(QStringLiteral("\n <user ")));

        // Starting past the end gives an empty string and not a document without users.
        row = 6;
        QVERIFY(client.formatGradesForUpload(scores, quizSessions(), "C7", row, 1, {}).isEmpty());
    }

    void formatGradesFlags_data()
    {
        QTest::addColumn<bool>("absent");
        QTest::addColumn<bool>("zero");
        QTest::addColumn<bool>("unavailable");
        QTest::addColumn<QStringList>("expected");
        const QString total = QStringLiteral("Quiz 1 02-14-2019=");
        const QString perf = QStringLiteral("Quiz 1 02-14-2019_PF=");
        QTest::newRow("none") << false << false << false
                              << QStringList{"JDoe: " + total + "12.50/20", "epoe: " + perf + "3.00/4"};
        // This flag turns "NV" into 0.00 and so brings in Al, who has nothing else. Ed's real zero
        // is still skipped.
        QTest::newRow("absent") << true << false << false
                                << QStringList{"JDoe: " + total + "12.50/20, " + perf + "0.00/4",
                                               "epoe: " + perf + "3.00/4",
                                               "amoe: " + total + "0.00/20, " + perf + "0.00/4"};
        // The reverse case: a score of 0 is sent, while "NV" is still left out and Al with it.
        QTest::newRow("zero") << false << true << false
                              << QStringList{"JDoe: " + total + "12.50/20",
                                             "epoe: " + total + "0.00/20, " + perf + "3.00/4"};
        // This one flag has the effect of the two others together: both "NV" and 0 are sent as
        // 0.00.
        QTest::newRow("unavailable") << false << false << true
                                     << QStringList{"JDoe: " + total + "12.50/20, " + perf + "0.00/4",
                                                    "epoe: " + total + "0.00/20, " + perf + "3.00/4",
                                                    "amoe: " + total + "0.00/20, " + perf + "0.00/4"};
    }
    void formatGradesFlags()
    {
        QFETCH(bool, absent);
        QFETCH(bool, zero);
        AdminWizardConfig config;
        QFETCH(bool, unavailable);
        // This flag travels in the configuration given to the client, while the other two are read
        // from the settings of the course, so they are set in different places.
        config.UploadUnAvailableScoresAsZero = unavailable;
        course->settings->setUploadAbsentAsZero(absent);
        course->settings->setUploadZeroAsZero(zero);
        TestIntegrator client(gradebook.get(), config);
        QFETCH(QStringList, expected);
        // A limit of 100 is above the number of rows, so a single call must run through the table
        // and leave the row at 6.
        int row = 1;
        QCOMPARE(usersOf(client.formatGradesForUpload(scoreTable(), quizSessions(), "C7", row, 100, {})),
                 expected);
        QCOMPARE(row, 6);
    }

    // Ann has no remote: with the set-up's flag she gets zeros in every
    // document that carries data, under the names that document sent.
    void formatGradesUnregisteredStudents()
    {
        AdminWizardConfig config;
        config.UploadUnRegisteredStudentsAsZero = true;
        TestIntegrator client(gradebook.get(), config);
        int row = 1;
        // The keys are lower-case logins, so "JDoe" is found as "jdoe". Quotes around an LMS ID
        // are stripped, but a lone quote is kept as it is. No row of the score table has the login
        // za01: its zeros are added to the document on top of the limit of one user.
        const QMap<QString, QString> lmsIds{{"jdoe", "\"u-77\""}, {"za01", "u-12"}, {"epoe", "\""}};
        QCOMPARE(usersOf(client.formatGradesForUpload(scoreTable(), quizSessions(), "C7", row, 1, lmsIds)),
                 QStringList({"u-77: Quiz 1 02-14-2019=12.50/20", "u-12: Quiz 1 02-14-2019=0.00/20"}));
        QCOMPARE(usersOf(client.formatGradesForUpload(scoreTable(), quizSessions(), "C7", row, 1, lmsIds)),
                 QStringList({"\": Quiz 1 02-14-2019_PF=3.00/4", "u-12: Quiz 1 02-14-2019_PF=0.00/4"}));
    }

    void formatGradesEscapesAndLocale()
    {
        // In this locale 12.5 would print as 12,50 and 1234.5 with a grouping mark. The document
        // must carry neither.
        QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));
        TestIntegrator client(gradebook.get());
        const QMap<int, QStringList> sessions{{1, {"20.5", "A & <B> \"C\"", "0", "0", "03/01/2019"}}};
        const QMap<int, QStringList> scores{{0, {"L", "F", "ID", "R", "1_Total", "Aggregate_Total"}},
                                            {1, {"Doe", "John", "jdoe", "1A2B3C4D", "12.5", "1234.5"}}};
        int row = 1;
        const QString document = client.formatGradesForUpload(scores, sessions, "C&1", row, 1, {});
        // The session's 20.5 goes out as stored, while the aggregate, a sum over the same single
        // session, is formatted to 20.50.
        QCOMPARE(usersOf(document), QStringList{"jdoe: A & <B> \"C\" 03-01-2019=12.50/20.5, "
                                                "Aggregate Total=1234.50/20.50"});
        // usersOf() sees the text after parsing, so the raw document is searched as well to show
        // that the name was escaped.
        QVERIFY(!document.contains(QStringLiteral("<B>")));
        QDomDocument dom;
        QVERIFY(dom.setContent(document));
        QCOMPARE(dom.documentElement().attribute("courseid"), QStringLiteral("C&1"));
    }

    void parseUploadResponse()
    {
        // Maps LMS IDs to logins. The second key is stored with its quotes, yet the plain u2 of
        // the reply must still find it.
        lmsStudentLoginMap = {{"u1", "jdoe"}, {"\"u2\"", "aroe"}};
        TestIntegrator client;
        // The section tags come in mixed case on purpose, as their case must not matter. The
        // unknownerrors section adds no row and uses up no number.
        const QString reply = QStringLiteral(
            "<result>"
            "<Scoreupdateerrors>"
            "<user id=\"u1\"><lineitem name=\"Quiz 1\" score=\"5.00\"/></user>"
            "<user id=\"u2\"><lineitem name=\"Quiz 2\"/></user>"
            "</Scoreupdateerrors>"
            "<unknownerrors><user id=\"u1\"/></unknownerrors>"
            "<USERDOESNOTEXISTERRORS><user id=\"u9\"/></USERDOESNOTEXISTERRORS>"
            "<Genericerrors>Grade book locked<user id=\"u1\"/></Genericerrors>"
            "<pointspossibleupdateerrors><user id=\"u1\"><lineitem name=\"Lab\" pointspossible=\"8\"/></user>"
            "</pointspossibleupdateerrors>"
            "<pointsPossiblePostErrors><user id=\"\"><lineitem "
            "name=\"Lab\"/></user></pointsPossiblePostErrors>"
            "</result>");
        const QString points = LMSIntegrator::pointsPossibleLessText;
        // Each row holds a number, a message, an empty field, the item name, the login and the
        // value. A missing score or pointspossible becomes "0", and an ID without a login, u9, is
        // shown itself. In the generic section each child node makes a row: the text fills the
        // login field, and the user element leaves it empty.
        const QList<QStringList> expected{
            {"1", LMSIntegrator::scoreLessText, "", "Quiz 1", "jdoe", "5.00"},
            {"2", LMSIntegrator::scoreLessText, "", "Quiz 2", "aroe", "0"},
            {"3", "Student(s) not enrolled in LMS", "", "", "u9", ""},
            {"4", "Generic Error", "", "", "Grade book locked", ""},
            {"5", "Generic Error", "", "", "", ""},
            {"6", points, "", "Lab", "jdoe", "8"},
            {"7", points, "", "Lab", "", "0"},
        };
        QCOMPARE(client.parseUploadResponse(reply), expected);
    }

    void parseUploadResponseFailures_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("rows");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("no errors") << "<result/>" << 0;
        // The unclosed br tag keeps this page from being well-formed XML, so it is reported like
        // the bare "302": as one row that quotes the whole reply.
        QTest::newRow("HTML page") << "<html><body><p>Login<br></p></body></html>" << 1;
        QTest::newRow("302") << "302" << 1;
    }
    void parseUploadResponseFailures()
    {
        QFETCH(QString, reply);
        QFETCH(int, rows);
        TestIntegrator client;
        const QList<QStringList> got = client.parseUploadResponse(reply);
        QCOMPARE(got.size(), rows);
        // first() must not be called on an empty list, and two of the rows expect one.
        if (!got.isEmpty())
            QCOMPARE(got.first(),
                     QStringList({"1", "The server returned the following error: " + reply, "", "", "", ""}));
    }
};

// Supplies main() and runs the slots. The class is declared in a .cpp file, so the moc output has
// to be included after it.
QTEST_MAIN(TestLmsIntegrator)
#include "tst_lmsintegrator.moc"
