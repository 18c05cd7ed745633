// The Brightspace grade upload against the D2L peer, driven as the sync
// dialog drives it: the checks before any write, the grade objects, the
// grade values with their progress, failures, and texts and numbers that
// must arrive unchanged.
#include "d2ltestsetup.h"
#include "gradebook/coursefixture.h"
#include "support/logcapture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The paths expected below and the log check spell this id out as "12", so a new value here has to
// be carried into them.
const QString course = QStringLiteral("12");

// The upload tables of one session column "1_Total" worth 10 points.
struct Tables
{
    // Row 0 is the header and students follow from row 1: last name, first name, student key,
    // remote, score. The header counts in size(), which Dialog compares its counter with.
    QMap<int, QStringList> scores;
    QMap<int, QStringList> sessions;

    explicit Tables(const QString &sessionName = QStringLiteral("Quiz 1"), const QString &points = "10.00")
    {
        scores.insert(0, {"Last Name", "First Name", "Student ID", "Remote ID", "1_Total"});
        sessions.insert(1, {points, sessionName, points, "0.00", "01/15/2024"});
    }
    // The next key is the current size: with the header at 0, the first student gets row 1.
    // Returning the object lets a test chain calls on a temporary, which works because Dialog
    // copies the tables.
    Tables &student(const QString &key, const QString &score, const QString &remote = "1A2B3C4D")
    {
        scores.insert(scores.size(), {QString("Last " + key), "First", key, remote, score});
        return *this;
    }
};

// The sync dialog's part: start the upload, call again after each empty
// completion, stop at rows, an error or a counter past the table.
class Dialog : public QObject
{
public:
    // The client is held by a plain pointer and has to outlive the dialog, so the tests declare it
    // first. With the dialog as context, the connections end when it goes.
    Dialog(D2LIntegrator *client, const Tables &tables) : client(client), tables(tables)
    {
        // Rows and counter are recorded before done is looked at, so a completion after the end
        // still shows up. The second start() in refusals() relies on that.
        connect(client, &LMSIntegrator::on_completedGradesUpload, this, [this](QList<QStringList> rows) {
            completions << rows;
            counters << counter;
            if (done)
                return;
            // An empty completion asks for another call until the counter passes the table: with
            // 10 rows a counter of 10 still brings one more call, and 11 ends it.
            if (!rows.isEmpty() || counter > this->tables.scores.size()) {
                done = true;
                return;
            }
            // The next step starts from inside the completion signal of the last one. Dialog does
            // not change counter itself; uploadGrades moves it on through the argument.
            this->client->uploadGrades(this->tables.scores, this->tables.sessions, course, counter, 0, false);
        });
        connect(client, &LMSIntegrator::on_noScoresToUpload, this, [this] {
            ++noScores;
            done = true;
        });
        connect(client, &LMSIntegrator::on_errReturnedGradesUpload, this,
                [this](QNetworkReply::NetworkError, QString message) {
                    errors << message;
                    done = true;
                });
    }
    // The text is empty except where the checks refuse the upload, as in refusals(). A failed
    // request is reported by signal, with an empty text here.
    QString start()
    {
        return client->uploadGrades(tables.scores, tables.sessions, course, counter, 0, false);
    }
    // Done, and a moment more for anything the client should not send.
    bool finish()
    {
        // qWaitFor runs the event loop, which the replies need to come in. After 15 seconds
        // without an end the result is false, so the test fails rather than hangs.
        if (!QTest::qWaitFor([this] { return done; }, 15000))
            return false;
        QTest::qWait(50);
        return true;
    }

    D2LIntegrator *client;
    Tables tables;
    int counter = -1;
    QList<int> counters;
    QList<QList<QStringList>> completions;
    int noScores = 0;
    QStringList errors;
    bool done = false;
};

QJsonObject gradeObject(int id, const QString &name, double maxPoints)
{
    return QJsonObject{{"Id", id}, {"Name", name}, {"MaxPoints", maxPoints}, {"GradeType", "Numeric"}};
}

QJsonObject gradeValue(const QString &gradeObjectId, double points)
{
    return QJsonObject{{"GradeObjectIdentifier", gradeObjectId}, {"PointsNumerator", points}};
}

// A body that does not parse gives a warning with its text and an empty object, whose missing
// members read as 0 or an empty string.
QJsonObject bodyOf(const D2LPeerRequest &request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning() << "body is no JSON:" << request.body;
    return document.object();
}

} // namespace

// A test sets the fixture's settings and the peer's contents, makes a client, lets a Dialog run
// the upload to its end and then looks at the requests the peer recorded. Settings and failures
// have to be in place before start(). QtTest runs init() and cleanup() around each data row, so
// course and gradebook are new for each.
class TestD2LUpload : public QObject, public d2ltest::Suite
{
    Q_OBJECT

    std::unique_ptr<CourseFixture> gradebookCourse;
    std::unique_ptr<CourseGradebook> gradebook;

    // The client gets a plain pointer to the gradebook and may not outlive it: tests keep the
    // client in a local variable, gone before cleanup(). The token is the one gradeObjects()
    // expects with a grade value's PUT.
    std::unique_ptr<D2LIntegrator> makeClient(const AdminWizardConfig &config)
    {
        auto client = env->makeClient(config, QString(), gradebook.get());
        client->setToken(QStringLiteral("bearer-token"));
        return client;
    }
    std::unique_ptr<D2LIntegrator> makeClient() { return makeClient(env->setup()); }
    int writes() const { return peer->requestsTo("POST").size() + peer->requestsTo("PUT").size(); }

private slots:
    void initTestCase() { createAuthority(); }
    void init()
    {
        start();
        gradebookCourse = std::make_unique<CourseFixture>();
        // Session names go up as they are, without the date.
        WorkingFolder::writeGlobalConfig(
            "<LmsIntegration>\n<gradeUploadUseSessionNameOnly>true</gradeUploadUseSessionNameOnly>\n"
            "</LmsIntegration>\n");
        // The reset comes after the file is written and before the gradebook is made, so that
        // settings read in an earlier test do not stand in for this file.
        clsGlobalSettingsXml::resetFirstRead();
        gradebook = gradebookCourse->makeGradebook();
    }
    void cleanup()
    {
        gradebook.reset();
        gradebookCourse.reset();
        env.reset();
        // textsArriveUnchanged() changes the default locale. A failed QCOMPARE leaves the test
        // function at once, so the locale is put back here, where a failure cannot skip it.
        QLocale::setDefault(QLocale::c());
    }

    void nothingCounts_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<bool>("zeroAsZero");
        QTest::newRow("all NV") << QStringList{"NV", "NV"} << true;
        QTest::newRow("0 and blank") << QStringList{"0", "", "0.00"} << false;
    }
    void nothingCounts()
    {
        QFETCH(QStringList, cells);
        QFETCH(bool, zeroAsZero);
        gradebookCourse->settings->setUploadAbsentAsZero(false);
        gradebookCourse->settings->setUploadZeroAsZero(zeroAsZero);
        Tables tables;
        for (int i = 0; i < cells.size(); ++i)
            tables.student(QString::number(100 + i), cells.at(i));
        auto client = makeClient();
        Dialog dialog(client.get(), tables);
        QCOMPARE(dialog.start(), QString());
        QVERIFY(dialog.finish());
        QCOMPARE(dialog.noScores, 1);
        // Not even a GET goes out: the tables alone show that there is nothing to upload.
        QCOMPARE(peer->requests.size(), 0);
    }

    // An lmsPoints of -1 leaves the peer without grade objects, and the values then go to 900, the
    // id of the created one. Against the session's 10 points, an object worth 10 is used as it is,
    // and one worth 8 gets a PUT that raises it to 10.
    void gradeObjects_data()
    {
        QTest::addColumn<double>("lmsPoints");
        QTest::addColumn<int>("posts");
        QTest::addColumn<int>("objectPuts");
        QTest::addColumn<QString>("valueGradeObject");
        QTest::newRow("none: created") << -1.0 << 1 << 0 << "900";
        QTest::newRow("equal points: used") << 10.0 << 0 << 0 << "31";
        QTest::newRow("fewer points: raised") << 8.0 << 0 << 1 << "31";
    }
    void gradeObjects()
    {
        QFETCH(double, lmsPoints);
        QFETCH(int, posts);
        QFETCH(int, objectPuts);
        QFETCH(QString, valueGradeObject);
        // " quiz 1 " differs from "Quiz 1" in case and outer blanks and still has to be found.
        // "Other" is there so that a wrong match would show in the paths.
        if (lmsPoints >= 0)
            peer->gradeObjects[course] =
                QJsonArray{gradeObject(31, " quiz 1 ", lmsPoints), gradeObject(32, "Other", 50)};
        auto client = makeClient();
        Dialog dialog(client.get(), Tables().student("101", "7.50"));
        QCOMPARE(dialog.start(), QString());
        QVERIFY(dialog.finish());
        QVERIFY(dialog.errors.isEmpty());
        QCOMPARE(peer->badSignatures, 0);
        // Every body goes out labelled as the JSON it is.
        QCOMPARE(peer->wrongContentTypes, 0);
        for (const D2LPeerRequest &r : peer->requestsTo("POST") + peer->requestsTo("PUT"))
            QCOMPARE(r.contentType, QByteArray("application/json; charset=utf-8"));

        QCOMPARE(peer->requestsTo("POST").size(), posts);
        // Paths of grade values begin the same way, so the loop counts just those that end in
        // "/grades/31" and passes over "/grades/31/values/101".
        const auto objectPutRequests = peer->requestsTo("PUT", "/d2l/api/le/1.4/12/grades/31");
        int puts = 0;
        for (const D2LPeerRequest &r : objectPutRequests)
            puts += r.path.endsWith(QLatin1String("/grades/31")) ? 1 : 0;
        QCOMPARE(puts, objectPuts);
        if (posts + objectPuts > 0) {
            const D2LPeerRequest write = posts ? peer->requestsTo("POST").at(0) : objectPutRequests.at(0);
            const QJsonObject body = bodyOf(write);
            QCOMPARE(body.value("MaxPoints").toDouble(), 10.0);
            QCOMPARE(body.value("Name").toString(), QStringLiteral("Quiz 1"));
            QCOMPARE(body.value("GradeType").toString(), QStringLiteral("Numeric"));
            QCOMPARE(body.value("Description").toObject().value("Content").toString(),
                     QStringLiteral("ballotix polling scores"));
            QVERIFY(write.authorization.isEmpty());
        }
        const auto values =
            peer->requestsTo("PUT", "/d2l/api/le/1.4/12/grades/" + valueGradeObject + "/values/");
        QCOMPARE(values.size(), 1);
        QCOMPARE(values.at(0).path, QString("/d2l/api/le/1.4/12/grades/" + valueGradeObject + "/values/101"));
        QCOMPARE(values.at(0).authorization, QByteArray("Bearer bearer-token"));
        const QJsonObject value = bodyOf(values.at(0));
        QCOMPARE(value.value("GradeObjectType").toInt(), 1);
        QCOMPARE(value.value("PointsNumerator").toDouble(), 7.5);
    }

    // The expected row has six cells: "1", the reason, the detail, the session, the student and
    // the local score. The last two are empty when the points of the grade object are the cause.
    // An lmsScore of -1 means the LMS holds no score.
    void refusals_data()
    {
        QTest::addColumn<double>("lmsMaxPoints");
        QTest::addColumn<QString>("score");
        QTest::addColumn<double>("lmsScore");
        QTest::addColumn<QStringList>("row");
        QTest::newRow("more points in the LMS")
            << 12.0 << "7.50" << -1.0
            << QStringList{"1",
                           "Uploaded points possible less than existing points possible in LMS",
                           "Possible Points in LMS:12.00, Possible points uploaded: 10.00",
                           "Quiz 1",
                           "",
                           ""};
        QTest::newRow("a higher score in the LMS")
            << 10.0 << "7.50" << 9.0
            << QStringList{"1",
                           "Uploaded score less than existing score in LMS",
                           "LMS Score: 9",
                           "Quiz 1",
                           "101",
                           "Ballotix score: 7.50"};
        // refusals() turns absent-as-zero on, so NV counts as 0, which is less than 2; the row
        // still shows the text NV.
        QTest::newRow("NV against 2")
            << 10.0 << "NV" << 2.0 << QStringList{"1",
                                                  "Uploaded score less than existing score in LMS",
                                                  "LMS Score: 2",
                                                  "Quiz 1",
                                                  "101",
                                                  "Ballotix score: NV"};
    }
    void refusals()
    {
        QFETCH(double, lmsMaxPoints);
        QFETCH(QString, score);
        QFETCH(double, lmsScore);
        QFETCH(QStringList, row);
        gradebookCourse->settings->setUploadAbsentAsZero(true);
        peer->gradeObjects[course] = QJsonArray{gradeObject(31, "Quiz 1", lmsMaxPoints)};
        if (lmsScore >= 0)
            peer->gradeValues[course]["101"] = QJsonArray{gradeValue("31", lmsScore)};
        auto client = makeClient();
        // Nothing speaks against student 102, yet that score may not go up either: one refusal
        // stops the upload before its first write.
        Dialog dialog(client.get(), Tables().student("101", score).student("102", "9.00"));
        QCOMPARE(dialog.start(), QStringLiteral("Error: upload score with exist assignment"));
        QVERIFY(dialog.finish());
        QCOMPARE(dialog.completions, (QList<QList<QStringList>>{{row}}));
        QCOMPARE(writes(), 0);

        // A later call reports completion at once, with nothing.
        const int requests = peer->requests.size();
        // done is already set, so the dialog records this completion without calling again. The
        // counter ends at the table size, 3 for a header and two students.
        QCOMPARE(dialog.start(), QString());
        QCOMPARE(dialog.completions.size(), 2);
        QVERIFY(dialog.completions.last().isEmpty());
        QCOMPARE(dialog.counter, dialog.tables.scores.size());
        QCOMPARE(peer->requests.size(), requests);
    }

    // A score is refused when it is lower, not when it is equal: 7.50 against 7.5 passes, and the
    // value is still sent once.
    void equalScoreIsNoRefusal()
    {
        peer->gradeObjects[course] = QJsonArray{gradeObject(31, "Quiz 1", 10)};
        peer->gradeValues[course]["101"] = QJsonArray{gradeValue("31", 7.5)};
        auto client = makeClient();
        Dialog dialog(client.get(), Tables().student("101", "7.50"));
        QCOMPARE(dialog.start(), QString());
        QVERIFY(dialog.finish());
        QVERIFY(dialog.completions.first().isEmpty());
        QCOMPARE(peer->requestsTo("PUT", "/d2l/api/le/1.4/12/grades/31/values/").size(), 1);
    }

    // Student 101 has 7.50, 102 NV and 103 a plain 0. Absent-as-zero adds 102 alone; the config's
    // flag adds 102 and 103 while absent-as-zero is off. 104 and 105 are not expected in the three
    // lists.
    void zeroRules_data()
    {
        QTest::addColumn<bool>("absentAsZero");
        QTest::addColumn<bool>("unavailableAsZero");
        QTest::addColumn<QStringList>("sent"); // student=points
        QTest::newRow("as they are") << false << false << QStringList{"101=7.5"};
        QTest::newRow("NV as 0") << true << false << QStringList{"101=7.5", "102=0"};
        QTest::newRow("not counting as 0") << false << true << QStringList{"101=7.5", "102=0", "103=0"};
    }
    void zeroRules()
    {
        QFETCH(bool, absentAsZero);
        QFETCH(bool, unavailableAsZero);
        QFETCH(QStringList, sent);
        gradebookCourse->settings->setUploadAbsentAsZero(absentAsZero);
        gradebookCourse->settings->setUploadZeroAsZero(false);
        AdminWizardConfig config = env->setup();
        config.UploadUnAvailableScoresAsZero = unavailableAsZero;
        auto client = makeClient(config);
        // 104 is an unregistered remote's row; 105 has no remote.
        Tables tables;
        tables.student("101", "7.50")
            .student("102", "NV")
            .student("103", "0")
            .student("#104", "5.00", "#1")
            .student("105", "5.00", " ");
        Dialog dialog(client.get(), tables);
        QCOMPARE(dialog.start(), QString());
        QVERIFY(dialog.finish());
        QStringList got;
        // The last path segment is the student key, so a PUT becomes text such as "101=7.5". The
        // lists are compared in order, so the values have to go out in table order.
        for (const D2LPeerRequest &r : peer->requestsTo("PUT", "/d2l/api/le/1.4/12/grades/900/values/"))
            got << QString(r.path.section('/', -1) + '=' +
                           QString::number(bodyOf(r).value("PointsNumerator").toDouble()));
        QCOMPARE(got, sent);
    }

    void progress()
    {
        // Nine students, four of them with a score: 10 rows over 4 values.
        gradebookCourse->settings->setUploadAbsentAsZero(false);
        Tables tables;
        for (int i = 0; i < 9; ++i)
            tables.student(QString::number(200 + i), i % 2 == 0 && i < 8 ? "5.00" : "NV");
        auto client = makeClient();
        Dialog dialog(client.get(), tables);
        QCOMPARE(dialog.start(), QString());
        QVERIFY(dialog.finish());
        // After value k the counter stands at 10 * k / 4 cut to a whole number: 2, 5, 7, 10. The 0
        // comes before the first value, and 11, one past the table, ends the upload.
        QCOMPARE(dialog.counters, (QList<int>{0, 2, 5, 7, 10, 11}));
        QCOMPARE(peer->requestsTo("PUT").size(), 4);
    }

    // failingRequest counts the requests to the path from 1. The first two rows fail while the
    // client is still reading, so nothing is written. In the last, the failing PUT is itself the
    // one write, and the second student's does not follow.
    void failures_data()
    {
        QTest::addColumn<QString>("failingPath");
        QTest::addColumn<int>("failingRequest");
        QTest::addColumn<int>("expectedWrites");
        QTest::newRow("second student's values") << "/d2l/api/le/1.4/12/grades/values/" << 2 << 0;
        QTest::newRow("grade objects") << "/d2l/api/le/1.4/12/grades/" << 1 << 0;
        QTest::newRow("a grade value's PUT") << "/d2l/api/le/1.4/12/grades/31/values/" << 1 << 1;
    }
    void failures()
    {
        QFETCH(QString, failingPath);
        QFETCH(int, failingRequest);
        QFETCH(int, expectedWrites);
        peer->gradeObjects[course] = QJsonArray{gradeObject(31, "Quiz 1", 10)};
        peer->failRequest(failingPath, failingRequest);
        auto client = makeClient();
        Dialog dialog(client.get(), Tables().student("101", "7.50").student("102", "8.00"));
        QCOMPARE(dialog.start(), QString());
        QVERIFY(dialog.finish());
        QCOMPARE(dialog.errors.size(), 1);
        QVERIFY(dialog.errors.at(0).startsWith(QLatin1String("Your Ballotix grades could not be uploaded")));
        QCOMPARE(writes(), expectedWrites);
    }

    // The page answers the POST that should create the grade object. It is reported as a
    // completion with one row, and without an object there is nothing to send grade values to.
    void htmlReplyEndsTheUpload()
    {
        peer->htmlMethod = "POST";
        peer->htmlReplyTo = "<html><body>Maintenance</body></html>";
        auto client = makeClient();
        Dialog dialog(client.get(), Tables().student("101", "7.50"));
        QCOMPARE(dialog.start(), QString());
        QVERIFY(dialog.finish());
        QCOMPARE(dialog.completions,
                 (QList<QList<QStringList>>{
                     {{"1", "The server returned the following error: <html><body>Maintenance</body></html>",
                       "", "", "", ""}}}));
        QCOMPARE(peer->requestsTo("PUT").size(), 0);
    }

    // A user name as student key: capitals and an "@" in the paths, which
    // the service checks decoded and in lower case. No id reaches the log.
    void userNamePathsAreSignedAndNotLogged()
    {
        auto client = makeClient();
        Dialog dialog(client.get(), Tables().student("Ann.Leeward@Example.edu", "7.50"));
        LogCapture log;
        QCOMPARE(dialog.start(), QString());
        QVERIFY(dialog.finish());
        QVERIFY(dialog.errors.isEmpty());
        QCOMPARE(peer->badSignatures, 0);
        const auto values = peer->requestsTo("PUT", "/d2l/api/le/1.4/12/grades/900/values/");
        QCOMPARE(values.size(), 1);
        QCOMPARE(values.at(0).rawPath,
                 QByteArray("/d2l/api/le/1.4/12/grades/900/values/Ann.Leeward%40Example.edu"));
        QVERIFY(peer->gradeValues.value(course).contains(QStringLiteral("Ann.Leeward@Example.edu")));
        // Shows that the capture works; with an empty log the loop below would pass without having
        // checked anything.
        QVERIFY(log.has(QStringLiteral("put reply from")));
        for (const QString &line : log.lines())
            for (const char *id : {"Leeward", "Example.edu", "/12/", "900"})
                QVERIFY2(!line.contains(QLatin1String(id)), qPrintable(line));
    }

    void textsArriveUnchanged()
    {
        // Brazilian Portuguese writes a decimal comma. A number formatted by the default locale
        // would go out as 12,5, which is no JSON number.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Put into the JSON without escaping, this name would close its own string and bring in a
        // MaxPoints of 1.
        const QString name = QStringLiteral("Quiz \"A\" \\ 1\",\"MaxPoints\":1");
        auto client = makeClient();
        Dialog dialog(client.get(), Tables(name, "12.50").student("a/b?c", "7.50"));
        QSignalSpy messages(client.get(), &LMSIntegrator::on_CustomMessage);
        QCOMPARE(dialog.start(), QString());
        QVERIFY(dialog.finish());
        QVERIFY(dialog.errors.isEmpty());
        QCOMPARE(messages.value(0).value(0).toString(), QStringLiteral("Synchronising grade items"));
        QCOMPARE(messages.value(0).value(1).toString(), QStringLiteral("4 Of 0"));

        const QJsonObject created = bodyOf(peer->requestsTo("POST").value(0));
        QCOMPARE(created.value("Name").toString(), name);
        QCOMPARE(created.value("MaxPoints").toDouble(), 12.5);
        // The fixed count shows that no part of the name has become a member of its own.
        QCOMPARE(created.size(), 10);
        const auto values = peer->requestsTo("PUT", "/d2l/api/le/1.4/12/grades/900/values/");
        QCOMPARE(values.size(), 1);
        // Unencoded, the "/" in the student key would add a path segment and the "?" would begin a
        // query.
        QCOMPARE(values.at(0).rawPath, QByteArray("/d2l/api/le/1.4/12/grades/900/values/a%2Fb%3Fc"));
        QCOMPARE(bodyOf(values.at(0)).value("PointsNumerator").toDouble(), 7.5);
        QVERIFY(peer->gradeValues.value(course).contains(QStringLiteral("a/b?c")));
        QCOMPARE(peer->requestsTo("GET", "/d2l/api/le/1.4/12/grades/values/").value(0).rawPath,
                 QByteArray("/d2l/api/le/1.4/12/grades/values/a%2Fb%3Fc/"));
        QCOMPARE(peer->badSignatures, 0);
    }
};

QTEST_MAIN(TestD2LUpload)
#include "tst_d2lupload.moc"
