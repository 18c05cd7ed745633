// The Canvas client against the Canvas peer over TLS with the test CA: the
// token check, the course list over its pages, and which courses and
// sections it lists under which names.
#include "canvastestsetup.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

using canvastest::writeConfig;
using canvastest::writeWizard;

// Builds one course the way the peer serves it. The role goes into the enrollment's "role" while
// its "type" stays "teacher" whatever the role, so a row that expects a student's course to be
// left out rests on "role" alone. The course code follows the id, C11 for 11.
QJsonObject course(qint64 id, const QString &name, const QString &role = QStringLiteral("TeacherEnrollment"),
                   const QJsonArray &sections = QJsonArray())
{
    return QJsonObject{{"id", id},
                       {"name", name},
                       {"course_code", QStringLiteral("C%1").arg(id)},
                       {"enrollments", QJsonArray{QJsonObject{{"type", "teacher"}, {"role", role}}}},
                       {"sections", sections},
                       {"term", QJsonObject{{"id", 1}, {"name", "Fall 2023"}}}};
}

// A section carries a role of its own in "enrollment_role", apart from the role of the course
// around it, so a test can set the two against each other.
QJsonObject section(qint64 id, const QString &name, const QString &role = QStringLiteral("TeacherEnrollment"))
{
    return QJsonObject{{"id", id}, {"name", name}, {"enrollment_role", role}};
}

using Courses = QMap<QString, QString>;

} // namespace

// QtTest runs init() and cleanup() around every data row, so each row meets a newly started setup
// and the request counts below begin at zero; the certificate authority is made once for the whole
// run. The slots ending in _data fill the tables that the slots of the same name fetch.
class TestCanvasIntegrator : public QObject, public canvastest::Suite
{
    Q_OBJECT

    // The token travels in the header of every request, in no address.
    void verifyTokenUse()
    {
        // Without this check a test that sent nothing would pass, as the loop would have no
        // request to look at.
        QVERIFY(!peer->requests.isEmpty());
        for (const CanvasPeerRequest &r : qAsConst(peer->requests))
            QVERIFY2(r.authorized, r.target.constData());
        QCOMPARE(peer->targetsWithToken(), 0);
    }

private slots:
    void initTestCase() { createAuthority(); }
    void init() { start(); }
    void cleanup() { env.reset(); }

    void verifyCredentials_data()
    {
        // An empty token stands for the peer's own and an empty htmlReply for the peer's normal
        // answer, so each failing row changes one thing only.
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("htmlReply");
        QTest::addColumn<bool>("valid");
        QTest::newRow("good token") << QString() << QByteArray() << true;
        QTest::newRow("401") << "7~expired" << QByteArray() << false;
        // The token is the right one here; the body alone makes the check fail, so an answer that
        // is not JSON does not count as a valid log-in.
        QTest::newRow("not JSON") << QString() << QByteArray("<html><body>Log in</body></html>") << false;
    }
    void verifyCredentials()
    {
        QFETCH(QString, token);
        QFETCH(QByteArray, htmlReply);
        QFETCH(bool, valid);
        peer->courses = QJsonArray{course(11, "Biology")};
        if (!htmlReply.isEmpty())
            peer->htmlReplies.insert("/api/v1/courses", htmlReply);
        auto client = env->makeClient();
        if (!token.isEmpty())
            client->setToken(token);
        // The client reports success as an empty string. Both kinds of failure give the same text.
        QCOMPARE(client->verifyCredentials(), valid ? QString() : CanvasIntegrator::tokenErrorText);
        // One request settles it, for a refused token too: the check is not repeated.
        QCOMPARE(peer->requests.size(), 1);
        QCOMPARE(peer->requests.at(0).path, QStringLiteral("/api/v1/courses"));
        QCOMPARE(peer->requests.at(0).authorization,
                 "Bearer " + (token.isEmpty() ? peer->accessToken : token).toUtf8());
        QCOMPARE(peer->targetsWithToken(), 0);
    }

    // However the peer names its pages, every one is read; a page that
    // fails fails the list.
    void coursePages_data()
    {
        // A failingPage of 0 means that no page fails. The column requests counts the pages asked
        // for, a failing one included, and courses the entries in the finished list.
        QTest::addColumn<bool>("links");
        QTest::addColumn<int>("tokens");
        QTest::addColumn<int>("failingPage");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("courses");
        // The peer holds five courses at two a page. Without links the client has nothing to
        // follow, so it stops after one request with the first two.
        QTest::newRow("no Link header: one page")
            << false << int(CanvasPeer::PageTokens::Numbers) << 0 << 1 << 2;
        // Five courses at two a page make pages of 2, 2 and 1: three requests, five entries.
        QTest::newRow("3 numbered pages") << true << int(CanvasPeer::PageTokens::Numbers) << 0 << 3 << 5;
        QTest::newRow("3 bookmark pages") << true << int(CanvasPeer::PageTokens::Bookmarks) << 0 << 3 << 5;
        // Page 1 has already brought two courses by then, yet the list comes back empty: a partial
        // list is not handed on. The failing page is not followed by a request for page 3.
        QTest::newRow("page 2 fails") << true << int(CanvasPeer::PageTokens::Numbers) << 2 << 2 << 0;
        QTest::newRow("bookmark page 3 fails")
            << true << int(CanvasPeer::PageTokens::Bookmarks) << 3 << 3 << 0;
    }
    void coursePages()
    {
        QFETCH(bool, links);
        QFETCH(int, tokens);
        QFETCH(int, failingPage);
        QFETCH(int, requests);
        QFETCH(int, courses);
        // The ids run from 11 to 15, so "11" comes from the first page and "15" from the last.
        for (int i = 1; i <= 5; ++i)
            peer->courses.append(course(10 + i, QStringLiteral("Course %1").arg(i)));
        peer->pageSize = 2;
        peer->sendLinks = links;
        peer->pageTokens = CanvasPeer::PageTokens(tokens);
        if (failingPage > 0)
            peer->failPage("/api/v1/courses", failingPage);
        auto client = env->makeClient();
        const Courses list = client->downloadCourseList();
        QCOMPARE(list.size(), courses);
        if (courses > 0)
            QCOMPARE(list.value("11"), QStringLiteral("Course 1"));
        // Finding the last course by its id shows that page 3 was joined to the list, which the
        // size alone would not tell.
        if (courses == 5)
            QCOMPARE(list.value("15"), QStringLiteral("Course 5"));
        QCOMPARE(peer->requests.size(), requests);
        // Later pages keep what the first one asked for.
        for (const CanvasPeerRequest &r : qAsConst(peer->requests))
            QCOMPARE(r.queryValues("include[]"), (QStringList{"sections", "term"}));
        // Numbered and bookmark pages both travel in the query value "page"; the second request
        // has to carry one or it would fetch page 1 again.
        if (requests > 1)
            QCOMPARE(peer->requests.at(1).queryValue("page").isEmpty(), false);
        verifyTokenUse();
    }

    // A teacher's course with its default and a second section, a student's
    // course, a teaching assistant's and one with an id beyond 32 bits.
    void courseListFromFixture_data()
    {
        QTest::addColumn<QByteArray>("altRoles");
        QTest::addColumn<bool>("term");
        QTest::addColumn<Courses>("expected");
        // A course is listed under its id and a further section under "course id - section id",
        // with the names joined in the same way: section 7102 of course 4101 becomes "4101 -
        // 7102", "Biology - Biology Lab B".
        QTest::newRow("teachers only") << QByteArray() << false
                                       << Courses{{"4101", "Biology"},
                                                  {"4101 - 7102", "Biology - Biology Lab B"},
                                                  {"3000000004", "Statistics"}};
        // The alternative role brings in course 4103 with its section, and the term goes in braces
        // before each name, a section's included.
        QTest::newRow("TAs too, with terms")
            << QByteArray("TaEnrollment") << true
            << Courses{{"4101", "{Fall 2023} - Biology"},
                       {"4101 - 7102", "{Fall 2023} - Biology - Biology Lab B"},
                       {"4103", "{Spring 2024} - Physics"},
                       {"4103 - 7301", "{Spring 2024} - Physics - Physics Evening"},
                       {"3000000004", "{Spring 2024} - Statistics"}};
    }
    void courseListFromFixture()
    {
        QFETCH(QByteArray, altRoles);
        QFETCH(bool, term);
        QFETCH(Courses, expected);
        // The roles reach the client through the wizard text, which is written before env->setup()
        // returns the config. The term switch is set on that config directly, and makeClient() has
        // to be given the changed copy.
        writeWizard("Canvas_AltCourseRoles=\"" + altRoles + "\"");
        peer->courses = canvastest::fixture("canvas_courses.json");
        AdminWizardConfig config = env->setup();
        config.Canvas_DownloadTermForCourseInfo = term;
        auto client = env->makeClient(config);
        QCOMPARE(client->downloadCourseList(), expected);
        verifyTokenUse();
    }

    void rolesAndNames_data()
    {
        QTest::addColumn<QJsonObject>("course");
        QTest::addColumn<QByteArray>("altRoles");
        QTest::addColumn<QByteArray>("showCourseId");
        QTest::addColumn<bool>("term");
        QTest::addColumn<Courses>("expected");

        // The section's name differs from "Biology" in blanks and case only. It still counts as
        // the default section, so no "11 - 201" is listed.
        const QJsonArray defaultSection{section(201, " biology ")};
        QTest::newRow("teacher; default section left out")
            << course(11, "Biology", "TeacherEnrollment", defaultSection) << QByteArray() << QByteArray()
            << false << Courses{{"11", "Biology"}};
        QTest::newRow("student only") << course(11, "Biology", "StudentEnrollment") << QByteArray()
                                      << QByteArray() << false << Courses();
        QTest::newRow("TA without alternative roles")
            << course(11, "Biology", "TaEnrollment") << QByteArray() << QByteArray() << false << Courses();
        // The setting is a comma-separated list, and a match with any entry will do, here the
        // second.
        QTest::newRow("TA with TaEnrollment")
            << course(11, "Biology", "TaEnrollment") << QByteArray("DesignerEnrollment,TaEnrollment")
            << QByteArray() << false << Courses{{"11", "Biology"}};
        // The role Canvas sends is compared without its outer blanks and without regard to case,
        // so " TaEnrollment " meets "taenrollment".
        QTest::newRow("TA with taenrollment")
            << course(11, "Biology", " TaEnrollment ") << QByteArray("taenrollment") << QByteArray() << false
            << Courses{{"11", "Biology"}};
        // Blanks inside the setting are kept, unlike those around the role: the second entry is "
        // TaEnrollment" with its blank and matches nothing, so the list is empty.
        QTest::newRow("TA with a blank before it")
            << course(11, "Biology", "TaEnrollment") << QByteArray("DesignerEnrollment, TaEnrollment")
            << QByteArray() << false << Courses();
        QTest::newRow("another section")
            << course(11, "Biology", "TeacherEnrollment",
                      QJsonArray{section(201, "Biology"), section(202, " Lab B ")})
            << QByteArray() << QByteArray() << false
            << Courses{{"11", "Biology"}, {"11 - 202", "Biology - Lab B"}};
        // The course itself is taken as a student and gets no entry, but its section is judged by
        // its own role and is listed, still under the course's name.
        QTest::newRow("a section of a course taught as TA")
            << course(11, "Biology", "StudentEnrollment", QJsonArray{section(202, "Lab B", "TaEnrollment")})
            << QByteArray("TaEnrollment") << QByteArray() << false
            << Courses{{"11 - 202", "Biology - Lab B"}};
        // With the id shown, the course code goes before the name, joined by " - "; the blanks
        // around the name are gone from the result.
        QJsonObject padded = course(11, " Biology ");
        padded.insert("course_code", "BIO101");
        QTest::newRow("course id shown")
            << padded << QByteArray() << QByteArray("True|-") << false << Courses{{"11", "BIO101 - Biology"}};
        // insert() replaces the term that course() put in. The row above already holds its own
        // copy of the object, so the change reaches the next row only.
        padded.insert("term", QJsonObject{{"name", " Fall 2023 "}});
        QTest::newRow("with the term") << padded << QByteArray() << QByteArray("True|-") << true
                                       << Courses{{"11", "{Fall 2023} - BIO101 - Biology"}};
        // Both ids exceed 2147483647, the largest signed 32-bit number; read as an int they would
        // not come back as the same keys.
        QTest::newRow("an id beyond 32 bits")
            << course(3000000000LL, "Big", "TeacherEnrollment", QJsonArray{section(3000000001LL, "Evening")})
            << QByteArray() << QByteArray() << false
            << Courses{{"3000000000", "Big"}, {"3000000000 - 3000000001", "Big - Evening"}};
    }
    void rolesAndNames()
    {
        QFETCH(QJsonObject, course);
        QFETCH(QByteArray, altRoles);
        QFETCH(QByteArray, showCourseId);
        QFETCH(bool, term);
        QFETCH(Courses, expected);
        writeWizard("Canvas_AltCourseRoles=\"" + altRoles + "\"");
        // An empty column means the switch is written as "False", so the rows that do not care can
        // leave it blank.
        writeConfig("ShowCourseID=\"" + (showCourseId.isEmpty() ? QByteArray("False") : showCourseId) + "\"");
        peer->courses = QJsonArray{course};
        AdminWizardConfig config = env->setup();
        config.Canvas_DownloadTermForCourseInfo = term;
        auto client = env->makeClient(config);
        QCOMPARE(client->downloadCourseList(), expected);
    }

    // Retry-After as HTTP writes it: delay-seconds, leading zeros allowed;
    // an HTTP-date in each of its three forms. The wait without one is the
    // base of 7 ms; none is longer than the bound.
    void retryAfterValues_data()
    {
        // These rows call throttleDelay() directly and need no request. The expected 7 is the base
        // passed in below, the sign that the value was not understood.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("ms");
        QTest::newRow("2") << "2" << 2000;
        QTest::newRow("leading zeros") << "0000002" << 2000;
        QTest::newRow("zero") << "0" << 0;
        // Zero is a proper answer, meaning no wait at all, and must not be mistaken for a missing
        // value, which would give 7.
        QTest::newRow("zeros only") << "00000000" << 0;
        // The number does not fit into 64 bits. It counts as a very long wait and gets the bound,
        // not the fallback of 7 as unreadable text does.
        QTest::newRow("huge") << "99999999999999999999999" << int(CanvasIntegrator::maxRetryAfterMs);
        QTest::newRow("negative") << "-5" << 7;
        QTest::newRow("not a number") << "soon" << 7;
        // Dates far ahead: each form waits the bound.
        QTest::newRow("asctime, one-digit day")
            << "Sat Dec  4 00:44:00 2027" << int(CanvasIntegrator::maxRetryAfterMs);
        QTest::newRow("RFC 850, far")
            << "Saturday, 04-Dec-27 00:44:00 GMT" << int(CanvasIntegrator::maxRetryAfterMs);
    }
    void retryAfterValues()
    {
        QFETCH(QString, value);
        HttpCommunication reply;
        reply.replyStatus = 429;
        reply.retryAfter = value;
        QTEST(CanvasIntegrator::throttleDelay(reply, 1, 7), "ms");
    }
    void retryAfterDates_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("IMF-fixdate") << "ddd, dd MMM yyyy HH:mm:ss 'GMT'";
        // QTest passes the pattern on as text; the quotes around GMT keep QLocale from reading its
        // letters as parts of the format.
        QTest::newRow("RFC 850") << "dddd, dd-MMM-yy HH:mm:ss 'GMT'";
        // The day padded to two places with a blank.
        QTest::newRow("asctime") << "ddd MMM %1 HH:mm:ss yyyy";
    }
    void retryAfterDates()
    {
        QFETCH(QString, format);
        // The text holds whole seconds, so up to 999 ms of the five seconds are lost, and the call
        // itself takes a little more. That leaves roughly 4001 to 5000 ms, hence the range below
        // instead of one exact value.
        const QDateTime when = QDateTime::currentDateTimeUtc().addSecs(5);
        HttpCommunication reply;
        reply.replyStatus = 429;
        // The C locale gives the English day and month names HTTP asks for, whatever the machine's
        // language. Only the asctime pattern has a %1 to fill: the 4th becomes " 4".
        reply.retryAfter =
            QLocale::c().toString(when, format.arg(when.date().day(), 2, 10, QLatin1Char(' ')));
        const int ms = CanvasIntegrator::throttleDelay(reply, 1, 7);
        QVERIFY2(ms > 3000 && ms <= 5000, qPrintable(reply.retryAfter + " -> " + QString::number(ms)));
    }
    // The two-digit year of the RFC 850 form is this century's unless that
    // lies over 50 years ahead; asctime's one-digit day reads.
    void retryAfterFixedDates_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("ms");
        // Both moments are 00:43, one minute before most of the dates below, so a date that reads
        // gives 60000 ms.
        const QDateTime dec18(QDate(2026, 12, 18), QTime(0, 43), Qt::UTC);
        const QDateTime dec4(QDate(2026, 12, 4), QTime(0, 43), Qt::UTC);
        QTest::newRow("RFC 850") << "Friday, 18-Dec-26 00:44:00 GMT" << dec18 << qint64(60000);
        // As 2098 the year would lie 72 years ahead, over the 50, so it is taken as 1998. That is
        // past, and the wait is 0.
        QTest::newRow("RFC 850, 1998") << "Friday, 18-Dec-98 00:44:00 GMT" << dec18 << qint64(0);
        // 2076 is exactly 50 years on and still this century's, even though the moment lies a
        // minute beyond 50 years. The result is far above what an int holds, so the column is
        // qint64; the bound is not applied in retryAfterMs().
        QTest::newRow("RFC 850, 2076")
            << "Friday, 18-Dec-76 00:44:00 GMT" << dec18
            << dec18.msecsTo(QDateTime(QDate(2076, 12, 18), QTime(0, 44), Qt::UTC));
        // 18 December 2026 is a Friday. A day name that contradicts the date makes the value
        // unreadable, which is -1, as distinct from 0 for a date gone by.
        QTest::newRow("RFC 850, another day's name")
            << "Monday, 18-Dec-26 00:44:00 GMT" << dec18 << qint64(-1);
        QTest::newRow("asctime") << "Fri Dec  4 00:44:00 2026" << dec4 << qint64(60000);
        QTest::newRow("IMF-fixdate") << "Fri, 04 Dec 2026 00:44:00 GMT" << dec4 << qint64(60000);
        // One minute ago gives 0, not -60000, so a caller cannot take it for the -1 of an
        // unreadable value.
        QTest::newRow("past") << "Fri, 04 Dec 2026 00:42:00 GMT" << dec4 << qint64(0);
        QTest::newRow("no such day") << "Fri, 34 Dec 2026 00:44:00 GMT" << dec4 << qint64(-1);
    }
    void retryAfterFixedDates()
    {
        QFETCH(QString, value);
        QFETCH(QDateTime, now);
        // The current time is passed in, so these results are exact and do not depend on the day
        // the test runs.
        QTEST(CanvasIntegrator::retryAfterMs(value, now), "ms");
    }
};

// The class with Q_OBJECT stands in a .cpp file, so its moc output has to be included here at the
// end, after the class is complete.
QTEST_MAIN(TestCanvasIntegrator)
#include "tst_canvasintegrator.moc"
