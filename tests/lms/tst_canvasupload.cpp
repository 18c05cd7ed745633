// The Canvas grade upload against the Canvas peer: which scores go by the
// course's rules, the checks against the assignments and scores Canvas
// holds, assignment creation and update, one student at a time or in bulk
// with its job, ids as Canvas knows them. 3 students by 2 sessions.
#include "canvastestsetup.h"
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "gradebook/model/coursegradebook.h"
#include "gradebook/model/lmsstudentmaps.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Table = QMap<int, QStringList>;

// Plays the sync dialog: calls uploadGrades again on every completion
// without rows while students remain, and keeps what the client reported.
struct Driver : QObject
{
    // The three signals below are the ways an upload can end, and each one leads to done or to
    // another uploadGrades call. Using this as the context object ends the connections with the
    // Driver, so a client that outlives it can't call into a dead object.
    Driver(CanvasIntegrator *client, Table grades, Table points)
        : client(client), grades(grades), points(points)
    {
        // The parameter shadows the member, hence this->rows. The test looks at all rows gathered
        // so far, so one reported row ends the run even if later calls would bring none.
        connect(client, &LMSIntegrator::on_completedGradesUpload, this, [this](QList<QStringList> rows) {
            this->rows << rows;
            // Row 0 of grades is the header, so size() - 1 is the number of students and also the
            // key of the last one. With three students the table has 4 rows, and the client is
            // called again while progress is 1, 2 or 3.
            if (this->rows.isEmpty() && progress <= this->grades.size() - 1) {
                // Nothing in Driver advances progress; the client moves it on through this
                // argument. If it stayed put, this handler would ask for the same student without
                // end.
                this->client->uploadGrades(this->grades, this->points, course, progress, 1, false);
                return;
            }
            done = true;
        });
        // An upload with nothing to send has its own signal and never reaches the completion
        // handler, so it has to set done itself or run() would wait out its full time.
        connect(client, &LMSIntegrator::on_noScoresToUpload, this, [this] {
            noScores = true;
            done = true;
        });
        connect(client, &LMSIntegrator::on_errReturnedGradesUpload, this,
                [this](QNetworkReply::NetworkError, QString text) {
                    error = text;
                    done = true;
                });
    }
    // Starts at the first student and spins the event loop until a handler sets done. It returns
    // the answer of the first call only. A timeout is not reported here, so tests check done
    // themselves. done, rows and error are not reset, so each Driver is good for one run.
    QString run()
    {
        progress = 1;
        const QString result = client->uploadGrades(grades, points, course, progress, 1, false);
        // A non-empty answer is a refusal given at once, and no further signal is waited for. Rows
        // that belong to such a refusal must therefore arrive before uploadGrades returns.
        if (!result.isEmpty())
            done = true;
        QTest::qWaitFor([this] { return done; }, 20000);
        return result;
    }
    CanvasIntegrator *client;
    Table grades;
    Table points;
    // The same key under which the tests seed peer->assignments and which idOf() searches.
    QString course = QStringLiteral("12");
    int progress = 1;
    QList<QStringList> rows;
    bool noScores = false;
    bool done = false;
    QString error;
};

// Sessions 0 ("Week 1", 10 points) and 1 ("Week 2", 5 points).
Table pointsTable()
{
    // The keys 0 and 1 are the numbers in front of "_Total" in the grade table's headers; that is
    // how a score column finds its session.
    return {{0, {"10.00", "Week 1", "10.00", "0.00", "1/15/2024"}},
            {1, {"5.00", "Week 2", "5.00", "0.00", "1/22/2024"}}};
}

// Students 101, 102, 103 with their two scores.
Table gradeTable(const QList<QStringList> &scores)
{
    // Row 0 holds the headers and students start at key 1. In each row column 2 is the student id,
    // column 4 the Week 1 score and column 5 the Week 2 score; tests that edit cells rely on these
    // positions.
    Table table{{0, {"Last Name", "First Name", "Student ID", "Remote ID", "0_Total", "1_Total"}}};
    const QStringList ids{"101", "102", "103"};
    // Each entry of scores becomes one student, so {{"6.00", "2.00"}} gives a table of two rows:
    // the header and 101. Only three ids exist; a fourth student would get an empty one.
    for (int i = 0; i < scores.size(); ++i)
        table.insert(i + 1,
                     QStringList{"Doe", "Jo", ids.value(i), "1234567" + QString::number(i)} + scores.at(i));
    return table;
}

} // namespace

// Every test follows one path: init() builds a new course, the test seeds the peer, makes a
// client, runs a Driver, then compares what the client reported with the requests the peer
// recorded. Functions ending in _data feed the rows of the test they are named after. QObject has
// to stay the first base class for moc.
class TestCanvasUpload : public QObject, public canvastest::Suite
{
    Q_OBJECT

    BallotixVariables variables;
    // The gradebook is built on these settings, and the settings on variables, so they are created
    // in that order and torn down in reverse.
    std::unique_ptr<BallotixSettings> settings;
    std::unique_ptr<CourseGradebook> gradebook;
    // Both names are empty until makeClient() has run. A test that seeds an assignment called
    // week1 has to make its client first.
    QString week1;
    QString week2;

    // Asks the client itself for the session names, so the tests match assignments by whatever
    // naming the client uses instead of repeating the rule. The configuration is handed over here,
    // so a test changes its copy before the call.
    std::unique_ptr<CanvasIntegrator> makeClient(AdminWizardConfig config = canvastest::Setup::setup())
    {
        auto client = env->makeClient(config, gradebook.get());
        week1 = client->fetchSessionName(QStringLiteral("0_Total"), pointsTable());
        week2 = client->fetchSessionName(QStringLiteral("1_Total"), pointsTable());
        return client;
    }
    // Builds an assignment in the JSON form the peer serves, for seeding what Canvas already
    // holds.
    QJsonObject assignment(qint64 id, const QString &name, double points, bool published = true)
    {
        return QJsonObject{{"id", id}, {"name", name}, {"points_possible", points}, {"published", published}};
    }
    // "assignment|user|grade" of each score PUT, in order.
    QStringList scorePuts() const
    {
        // Path parts are counted from the end, so course and section paths read alike:
        // .../assignments/3000000000/submissions/101 gives 3000000000 at -3 and 101 at -1. PUTs
        // that update an assignment have no submissions part and are left out.
        QStringList puts;
        for (const CanvasPeerRequest &r : peer->requestsTo("PUT"))
            if (r.path.contains(QLatin1String("/submissions/")))
                puts << r.path.section('/', -3, -3) + '|' + r.path.section('/', -1) + '|' +
                            CanvasPeer::formFields(r.body).value("submission[posted_grade]");
        return puts;
    }
    // Looks up the id the peer gave an assignment, so for one the upload creates it only has an
    // answer after the run. With no match the result is empty.
    QString idOf(const QString &name) const
    {
        for (const QJsonValue &a : peer->assignments.value("12"))
            if (a.toObject().value("name").toString() == name)
                return a.toObject().value("id").toVariant().toString();
        return QString();
    }

private slots:
    void initTestCase() { createAuthority(); }
    void init()
    {
        start();
        // The course folder is made first, as the settings are pointed at it just below and must
        // accept it.
        QVERIFY(QDir().mkpath(QStringLiteral("Classes/Bio/SessionData")));
        settings = std::make_unique<BallotixSettings>(&variables);
        QVERIFY(
            settings->setCurrentCoursePath(QDir::current().absoluteFilePath(QStringLiteral("Classes/Bio"))));
        gradebook = std::make_unique<CourseGradebook>(settings.get(), &variables, nullptr);
        // This map is global and sisLogins() adds to it; without the clearing, its entry would
        // carry over into the next test.
        lmsStudentIdMap.clear();
    }
    void cleanup()
    {
        // QtTest calls cleanup() even when a check has failed and left the test early, so a German
        // default locale set by rules() can't leak into later tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        gradebook.reset();
        settings.reset();
        env.reset();
    }

    // The course's rules decide which cells go; what goes is the posted
    // grade per student and session.
    void rules_data()
    {
        QTest::addColumn<bool>("absent");
        QTest::addColumn<bool>("zero");
        QTest::addColumn<bool>("unavailable");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QList<QStringList>>("scores");
        QTest::addColumn<QStringList>("puts"); // "session|user|grade"; empty: nothing to upload
        using L = QList<QStringList>;
        // NV is a cell without a score. With no rule turning it into a zero, there is nothing to
        // upload at all.
        QTest::newRow("only NV, all off")
            << false << false << false << "" << L{{"NV", "NV"}} << QStringList();
        // The NV of Week 1 goes as 0 beside the real score, and "3.00" is posted as 3, without
        // trailing zeros.
        QTest::newRow("absent as zero")
            << true << false << false << "" << L{{"NV", "3.00"}} << QStringList{"1|101|0", "2|101|3"};
        // Zeros alone don't count as an upload under this rule; the next row shows that one
        // positive score is enough to change that.
        QTest::newRow("unavailable only, zeros")
            << false << false << true << "" << L{{"0.00", "0.00"}, {"0.00", "0.00"}} << QStringList();
        // The single 7.50 releases every other cell in the table, including those of student 102,
        // who has no positive score: 0.00 and NV both go as 0.
        QTest::newRow("unavailable only, one positive")
            << false << false << true << "" << L{{"7.50", "0.00"}, {"0.00", "NV"}}
            << QStringList{"1|101|7.5", "2|101|0", "1|102|0", "2|102|0"};
        // All three rules are on, yet nothing of 102 goes, not even the plain 2.00. The # written
        // on the score is only a marker for rules(), which moves it to the student id.
        QTest::newRow("# rows never go")
            << true << true << true << "" << L{{"4.00", "1.00"}, {"#5.00", "2.00"}}
            << QStringList{"1|101|4", "2|101|1"};
        // German writes the decimal as a comma; the posted grade must keep the point.
        QTest::newRow("85.5 under de_DE")
            << false << false << false << "de_DE" << L{{"85.50", "NV"}} << QStringList{"1|101|85.5"};
    }
    void rules()
    {
        QFETCH(bool, absent);
        QFETCH(bool, zero);
        QFETCH(bool, unavailable);
        QFETCH(QString, locale);
        QFETCH(QList<QStringList>, scores);
        QFETCH(QStringList, puts);
        if (!locale.isEmpty())
            QLocale::setDefault(QLocale(locale));
        settings->setUploadAbsentAsZero(absent);
        settings->setUploadZeroAsZero(zero);
        AdminWizardConfig config = canvastest::Setup::setup();
        config.UploadUnAvailableScoresAsZero = unavailable;
        auto client = makeClient(config);
        Table grades = gradeTable(scores);
        // gradeTable() always writes plain ids, so the mark is moved here from the score to the
        // id: "#5.00" for 102 becomes id "#102" with score "5.00". In a table with one student
        // value(2) is an empty row and the test is simply false.
        if (grades.value(2).value(4).startsWith('#')) {
            grades[2][2] = "#102";
            grades[2][4] = "5.00";
        }
        Driver driver(client.get(), grades, pointsTable());
        QCOMPARE(driver.run(), QString());
        QVERIFY(driver.done);
        // The rules are applied before Canvas is asked anything, so an upload without scores must
        // leave the peer with no request.
        if (puts.isEmpty()) {
            QVERIFY(driver.noScores);
            QCOMPARE(peer->requests.size(), 0);
            return;
        }
        QCOMPARE(driver.error, QString());
        QVERIFY(driver.rows.isEmpty());
        QStringList expected;
        // The data rows name sessions by number because the ids don't exist until the peer has
        // created the assignments. "2|101|3" becomes the id of Week 2's assignment followed by
        // |101|3.
        for (const QString &put : puts) {
            const QStringList f = put.split('|');
            expected << idOf(f.at(0) == "1" ? week1 : week2) + '|' + f.at(1) + '|' + f.at(2);
        }
        QCOMPARE(scorePuts(), expected);
        // Created with the session's points, in the C form.
        const auto created = peer->requestsTo("POST", "/api/v1/courses/12/assignments");
        // Both sessions get an assignment even when only one has a score to send, as in the de_DE
        // row, where Week 2 is NV.
        QCOMPARE(created.size(), 2);
        QCOMPARE(CanvasPeer::formFields(created.at(0).body).value("assignment[points_possible]"), "10.00");
        QCOMPARE(peer->targetsWithToken(), 0);
        for (const CanvasPeerRequest &r : peer->requests)
            QVERIFY(r.authorized);
    }

    // What Canvas already holds against the upload of Week 1 (10 points)
    // and Week 2 (5 points): 101 scores 6 and 2, 102 scores 0 and 4.
    void checks_data()
    {
        // The name W1 is a placeholder; checks() puts the real session name in its place, which
        // isn't known while these rows are built.
        QTest::addColumn<QJsonArray>("existing"); // Week 1's assignment, if any
        QTest::addColumn<double>("canvasScore");  // 101's score there
        QTest::addColumn<bool>("unavailable");
        QTest::addColumn<QStringList>("refusal");   // issue|detail of each row; empty: uploaded
        QTest::addColumn<QString>("assignmentPut"); // points|published of an update
        // More points in Canvas than in the upload is a refusal, while the reverse in the next row
        // is settled by updating the assignment.
        QTest::newRow("20 points against 10")
            << QJsonArray{assignment(41, "W1", 20)} << 0.0 << false
            << QStringList{"Uploaded points possible less than existing points possible in LMS|"
                           "Possible Points in LMS:20.00, Possible points uploaded: 10.00"}
            << QString();
        QTest::newRow("5 points updated to 10")
            << QJsonArray{assignment(41, "W1", 5)} << 0.0 << false << QStringList() << "10.00|true";
        // The points already agree, so being unpublished is by itself a reason to update.
        QTest::newRow("unpublished published")
            << QJsonArray{assignment(41, "W1", 10, false)} << 0.0 << false << QStringList() << "10.00|true";
        // Only 101 is refused. 102 holds 3 in Canvas against a 0 here, but that zero is not sent
        // and so is not compared.
        QTest::newRow("Canvas 8 against 6")
            << QJsonArray{assignment(41, "W1", 10)} << 8.0 << false
            << QStringList{"Uploaded score less than existing score in LMS|LMS Score: 8"} << QString();
        QTest::newRow("Canvas 3 against 0, zeros not sent")
            << QJsonArray{assignment(41, "W1", 10)} << 0.0 << false << QStringList() << QString();
        // Now the 0.00 of 102 does go, because the table has positive scores, and 0 against
        // Canvas's 3 is refused. 101 passes with 6 against 0.
        QTest::newRow("Canvas 3 against 0, unavailable as zero")
            << QJsonArray{assignment(41, "W1", 10)} << 0.0 << true
            << QStringList{"Uploaded score less than existing score in LMS|LMS Score: 3"} << QString();
        // With no assignment to match, both are created and no existing score is read.
        QTest::newRow("no such name") << QJsonArray() << 0.0 << false << QStringList() << QString();
    }
    void checks()
    {
        QFETCH(QJsonArray, existing);
        QFETCH(double, canvasScore);
        QFETCH(bool, unavailable);
        QFETCH(QStringList, refusal);
        QFETCH(QString, assignmentPut);
        AdminWizardConfig config = canvastest::Setup::setup();
        config.UploadUnAvailableScoresAsZero = unavailable;
        auto client = makeClient(config);
        QJsonArray list;
        // The name goes in as upper case, so these rows pass only if the client finds assignments
        // without regard to case.
        for (const QJsonValue &v : existing) {
            QJsonObject a = v.toObject();
            a.insert("name", week1.toUpper());
            list.append(a);
        }
        peer->assignments.insert("12", list);
        // 102 holds 3 in each of these rows; only the score of 101 varies.
        if (!existing.isEmpty()) {
            peer->scores["41"]["101"] = canvasScore;
            peer->scores["41"]["102"] = 3;
        }
        Driver driver(client.get(), gradeTable({{"6.00", "2.00"}, {"0.00", "4.00"}}), pointsTable());
        const QString result = driver.run();
        QVERIFY(driver.done);
        // The scores are read only once the points passed.
        const bool pointsRefused = refusal.value(0).startsWith(QLatin1String("Uploaded points"));
        // One read at most: none when there is no matching assignment or when the points were
        // already refused, for example 20 against 10.
        const auto submissions = peer->requestsTo("GET", "/api/v1/courses/12/students/submissions");
        QCOMPARE(submissions.size(), existing.isEmpty() || pointsRefused ? 0 : 1);
        // The array parameters in their bracket form.
        for (const CanvasPeerRequest &r : submissions) {
            QCOMPARE(r.queryValues("student_ids[]"), QStringList{"all"});
            QCOMPARE(r.queryValues("assignment_ids[]"), QStringList{"41"});
        }
        if (!refusal.isEmpty()) {
            // Here the refusal comes back from the call itself, while failures of the server in
            // later tests return an empty string and show up in the rows.
            QCOMPARE(result, QStringLiteral("Error: upload score with exist assignment"));
            QStringList seen;
            for (const QStringList &row : driver.rows)
                seen << row.value(1) + '|' + row.value(2);
            QCOMPARE(seen, refusal);
            // Nothing made or changed.
            QCOMPARE(peer->requestsTo("POST").size() + peer->requestsTo("PUT").size(), 0);
            return;
        }
        QCOMPARE(result, QString());
        QVERIFY(driver.rows.isEmpty());
        const auto updates = peer->requestsTo("PUT", "/api/v1/courses/12/assignments/41");
        // The peer also lists requests below the given path, so a score PUT to
        // .../assignments/41/submissions/101 turns up here and has to be sorted out before updates
        // are counted.
        const QList<CanvasPeerRequest> assignmentUpdates = [&] {
            QList<CanvasPeerRequest> found;
            for (const CanvasPeerRequest &r : updates)
                if (!r.path.contains("/submissions/"))
                    found << r;
            return found;
        }();
        if (assignmentPut.isEmpty()) {
            QCOMPARE(assignmentUpdates.size(), 0);
        } else {
            QCOMPARE(assignmentUpdates.size(), 1);
            const auto form = CanvasPeer::formFields(assignmentUpdates.first().body);
            QCOMPARE(form.value("assignment[points_possible]") + '|' + form.value("assignment[published]"),
                     assignmentPut);
        }
        // Week 2 is not among the seeded assignments in any row, so its assignment is new each
        // time and the 4 of student 102 must reach it.
        QVERIFY(scorePuts().contains(idOf(week2) + "|102|4"));
    }

    // A failed later page of the assignment search refuses the upload.
    // A submission names its student by "user_id" or by the included
    // "user"; a higher Canvas score found either way refuses the upload.
    // One naming neither is no score read: the upload stops, nothing sent.
    void submissionUserIds_data()
    {
        // The enum travels as an int and is cast back in the test.
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("user_id") << int(CanvasPeer::UserIds::AsGiven)
                                 << "Uploaded score less than existing score in LMS|LMS Score: 15";
        QTest::newRow("user.id") << int(CanvasPeer::UserIds::UserObjectOnly)
                                 << "Uploaded score less than existing score in LMS|LMS Score: 15";
        // The text ends in a bar because this row carries no detail, unlike a refused score.
        QTest::newRow("neither")
            << int(CanvasPeer::UserIds::Neither)
            << "The server returned the following error: the submissions could not be read|";
    }
    void submissionUserIds()
    {
        QFETCH(int, form);
        QFETCH(QString, refusal);
        auto client = makeClient();
        peer->assignments.insert("12", QJsonArray{assignment(41, week1, 10)});
        // 15 is higher than the uploaded 12, so the upload has to be refused whenever the client
        // can tell whose score it is.
        peer->scores["41"]["101"] = 15;
        peer->submissionUserIds = CanvasPeer::UserIds(form);
        Driver driver(client.get(), gradeTable({{"12.00", "2.00"}}), pointsTable());
        driver.run();
        QVERIFY(driver.done);
        QStringList seen;
        for (const QStringList &row : driver.rows)
            seen << row.value(1) + '|' + row.value(2);
        QCOMPARE(seen, QStringList{refusal});
        QCOMPARE(peer->requestsTo("POST").size() + peer->requestsTo("PUT").size(), 0);
    }

    void failedSearchPageRefuses()
    {
        auto client = makeClient();
        // One assignment per page puts the match, 41, on page 1 and the failure on page 2. The
        // upload must stop even though the name was already found.
        peer->pageSize = 1;
        peer->assignments.insert("12",
                                 QJsonArray{assignment(41, week1, 10), assignment(42, week1 + " old", 10)});
        peer->failPage("/api/v1/courses/12/assignments", 2);
        Driver driver(client.get(), gradeTable({{"6.00", "2.00"}}), pointsTable());
        QCOMPARE(driver.run(), QString());
        // One row for the whole failure; it also keeps the Driver from calling uploadGrades again.
        QCOMPARE(driver.rows.size(), 1);
        QVERIFY(driver.rows.first().value(1).startsWith("The server returned the following error: "));
        QCOMPARE(peer->requestsTo("PUT").size() + peer->requestsTo("POST").size(), 0);
    }

    // A page that came but does not read as a list refuses the upload as a
    // failed one does: Canvas's higher score would be overwritten.
    void unreadablePagesRefuse_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("page");
        QTest::newRow("search page 2 cut off") << "/api/v1/courses/12/assignments" << 2;
        QTest::newRow("submissions page cut off") << "/api/v1/courses/12/students/submissions" << 1;
    }
    void unreadablePagesRefuse()
    {
        QFETCH(QString, path);
        QFETCH(int, page);
        auto client = makeClient();
        peer->pageSize = 1;
        peer->assignments.insert("12",
                                 QJsonArray{assignment(41, week1, 10), assignment(42, week1 + " old", 10)});
        // Whichever submissions page comes first is cut inside a score.
        peer->scores["41"]["101"] = 8;
        // The second assignment has a score too, so that with one entry per page either page has
        // something to cut.
        peer->scores["42"]["101"] = 1;
        peer->cutPage(path, page);
        Driver driver(client.get(), gradeTable({{"6.00", "2.00"}}), pointsTable());
        QCOMPARE(driver.run(), QString());
        QVERIFY(driver.done);
        QCOMPARE(driver.rows.size(), 1);
        // Canvas's 8 against 6 would also be refused if it were read. The text tells the two
        // apart: it must be the read failure, not the score comparison.
        QVERIFY2(driver.rows.first().value(1).startsWith("The server returned the following error: "),
                 qPrintable(driver.rows.first().value(1)));
        QCOMPARE(peer->requestsTo("PUT").size() + peer->requestsTo("POST").size(), 0);
        QCOMPARE(peer->scores.value("41").value("101"), 8.0);
    }

    // Success is the 2xx status, whatever phrase comes with it.
    void anyReasonPhrase()
    {
        peer->okReason = "Fine";
        auto client = makeClient();
        Driver driver(client.get(), gradeTable({{"6.00", "2.00"}}), pointsTable());
        QCOMPARE(driver.run(), QString());
        QCOMPARE(driver.error, QString());
        QVERIFY(driver.rows.isEmpty());
        // The extra parentheses are needed: the comma inside the braces would otherwise split the
        // macro's arguments.
        QCOMPARE(scorePuts(), (QStringList{idOf(week1) + "|101|6", idOf(week2) + "|101|2"}));
    }

    // A throttled request goes again, after Retry-After or the growing
    // waits, at most three times; then the upload reports the failure. A
    // cancel ends the wait.
    void throttled_data()
    {
        QTest::addColumn<bool>("bulk");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<int>("times");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("score PUT: 429, Retry-After: 1") << false << 429 << QByteArray("1") << 1 << false;
        // Four refusals use up the first try and all three repeats, so no attempt gets through.
        QTest::newRow("score PUT: 403 four times") << false << 403 << QByteArray() << 4 << false;
        // The wait asked for is 30 seconds. The test allows 15, so it passes only if the cancel
        // cuts the wait short.
        QTest::newRow("score PUT: cancelled wait") << false << 429 << QByteArray("30") << 1 << true;
        QTest::newRow("bulk update: 403 four times") << true << 403 << QByteArray() << 4 << false;
    }
    void throttled()
    {
        QFETCH(bool, bulk);
        QFETCH(int, status);
        QFETCH(QByteArray, retryAfter);
        QFETCH(int, times);
        QFETCH(bool, cancel);
        AdminWizardConfig config = canvastest::Setup::setup();
        config.Canvas_UploadScoreInBulk = bulk;
        auto client = makeClient(config);
        // A small base keeps the growing waits short, so even the rows with three repeats stay
        // well inside the time limit.
        client->setThrottleWaitBase(20);
        // Week 1's assignment is the first one made.
        const QString scores = QStringLiteral("/api/v1/courses/12/assignments/3000000000/submissions");
        peer->throttle(scores, times, status, retryAfter);
        // The cancel comes 100 ms after the throttled reply, when the client is already waiting.
        // The client is the context of both the connection and the timer, so neither fires once it
        // is gone.
        if (cancel)
            connect(peer, &CanvasPeer::requestHandled, client.get(), [&] {
                if (peer->requests.last().throttled)
                    QTimer::singleShot(100, client.get(), [&] { client->setFlag(true); });
            });
        Driver driver(client.get(), gradeTable({{"6.00", "NV"}}), pointsTable());
        QElapsedTimer clock;
        clock.start();
        driver.run();
        QVERIFY(driver.done);
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        // Three throttled replies are the most the client can outlast, as the fourth request is
        // its last.
        const bool passes = times <= 3 && !cancel;
        if (passes)
            QCOMPARE(driver.error, QString());
        else if (bulk)
            QVERIFY2(driver.error.startsWith("The server returned the following error: "),
                     qPrintable(driver.error));
        else
            QCOMPARE(driver.error, HttpCommunication::networkErrorMessage);
        // One request when cancelled, the throttled ones plus the successful one when it passes (1
        // + 1 = 2), and 4 when it gives up. The path covers the single score PUT and the bulk
        // POST, both of which lie below it.
        QCOMPARE(peer->requestsTo(bulk ? "POST" : "PUT", scores).size(), cancel ? 1 : passes ? times + 1 : 4);
        // A score that never arrived reads as 0.0, the default of the lookup.
        QCOMPARE(peer->scores.value("3000000000").value("101"), passes ? 6.0 : 0.0);
        if (!retryAfter.isEmpty() && !cancel)
            QVERIFY2(clock.elapsed() >= 1000, qPrintable(QString::number(clock.elapsed())));
    }

    // Create replies of one object or of an array; ids above 2^31 reach
    // the submission paths whole.
    void createReplies_data()
    {
        QTest::addColumn<bool>("asArray");
        QTest::newRow("object") << false;
        QTest::newRow("array") << true;
    }
    void createReplies()
    {
        QFETCH(bool, asArray);
        peer->assignmentRepliesAsArray = asArray;
        auto client = makeClient();
        Driver driver(client.get(), gradeTable({{"6.00", "2.00"}}), pointsTable());
        QCOMPARE(driver.run(), QString());
        QVERIFY(driver.rows.isEmpty());
        // The peer numbers new assignments from 3000000000, so the ids also show that Week 1 was
        // created before Week 2. Both exceed 2147483647 and would be mangled in a 32-bit int.
        QCOMPARE(scorePuts(), (QStringList{"3000000000|101|6", "3000000001|101|2"}));
    }

    // With SIS ids the cell holds the login: the roster's Canvas id goes;
    // a login without one becomes a not-enrolled row.
    void sisLogins()
    {
        // The option is written and the first-read state reset before the client is made, so that
        // the new content is picked up.
        WorkingFolder::writeGlobalConfig("<CanvasID>\n<fillSISID>true</fillSISID>\n</CanvasID>\n");
        clsGlobalSettingsXml::resetFirstRead();
        lmsStudentIdMap.insert("jdoe", "3000000123");
        auto client = makeClient();
        Table grades = gradeTable({{"6.00", "NV"}, {"5.00", "NV"}});
        // The roster key is "jdoe"; the different case in the cell checks that the lookup ignores
        // it.
        grades[1][2] = "JDoe";
        grades[2][2] = "nobody";
        Driver driver(client.get(), grades, pointsTable());
        QCOMPARE(driver.run(), QString());
        // The unknown login doesn't hold back the other student: the score of JDoe is still sent,
        // under the roster's id.
        QCOMPARE(scorePuts(), QStringList{idOf(week1) + "|3000000123|6"});
        QCOMPARE(driver.rows.size(), 1);
        QCOMPARE(driver.rows.first().value(1), QStringLiteral("Student(s) not enrolled in LMS"));
        QCOMPARE(driver.rows.first().value(4), QStringLiteral("nobody"));
    }

    // One student at a time; to a section when asked.
    void perStudentAndSection_data()
    {
        QTest::addColumn<bool>("toSection");
        QTest::newRow("course") << false;
        QTest::newRow("section") << true;
    }
    void perStudentAndSection()
    {
        QFETCH(bool, toSection);
        auto client = makeClient();
        client->uploadToSection = toSection;
        // The blanks around 77 are deliberate; the paths and the form below expect the id without
        // them.
        client->uploadSectionId = toSection ? QStringLiteral(" 77 ") : QString();
        QList<int> progress;
        Driver driver(client.get(), gradeTable({{"1.00", "NV"}, {"2.00", "NV"}, {"3.00", "NV"}}),
                      pointsTable());
        // Connected after the Driver's own handler and so run after it, which means progress is
        // read once the Driver has reacted to the completion.
        connect(client.get(), &LMSIntegrator::on_completedGradesUpload, this,
                [&] { progress << driver.progress; });
        QCOMPARE(driver.run(), QString());
        QVERIFY(driver.rows.isEmpty());
        QCOMPARE(peer->requestsTo("PUT", toSection ? "/api/v1/sections/77/assignments/"
                                                   : "/api/v1/courses/12/assignments/")
                     .size(),
                 3);
        // The last student is row 3, so the run is complete only when progress has moved beyond
        // it.
        QCOMPARE(progress.last() > 3, true);
        // The assignment is created on the course in both rows. For a section the override names
        // it, while the scores go to the section's own path.
        const auto created = peer->requestsTo("POST", "/api/v1/courses/12/assignments");
        QCOMPARE(CanvasPeer::formFields(created.first().body)
                     .value("assignment[assignment_overrides][course_section_id]"),
                 toSection ? "77" : "");
    }

    // In bulk: one update_grades per change of assignment, the job saved;
    // a refused update is an error; a saved job decides whether it may run.
    void bulk_data()
    {
        QTest::addColumn<QString>("saved"); // the saved job: "", "running", "failed", "404", "foreign"
        QTest::addColumn<int>("status");    // update_grades' status
        QTest::addColumn<int>("posts");     // update_grades requests
        QTest::addColumn<QString>("error");
        // Rows go by student, then session: the assignment changes at each.
        QTest::newRow("two assignments") << "" << 200 << 4 << "";
        // The first refusal ends the upload; the other three requests are not sent.
        QTest::newRow("refused update") << "" << 422 << 1 << "The server returned the following error: ";
        QTest::newRow("saved job running") << "running" << 200 << 0
                                           << "Upload grades process aborted. Previously uploaded data is "
                                              "still being processed by the server. "
                                              "Please wait a few minutes and try again.";
        // A job that failed is over and doesn't block a new upload, and neither does one the
        // server no longer knows.
        QTest::newRow("saved job failed") << "failed" << 200 << 4 << "";
        QTest::newRow("saved job gone") << "404" << 200 << 4 << "";
        QTest::newRow("saved job elsewhere") << "foreign" << 200 << 4 << "";
    }
    void bulk()
    {
        QFETCH(QString, saved);
        QFETCH(int, status);
        QFETCH(int, posts);
        QFETCH(QString, error);
        // A second server under the same authority, standing in for a job saved from another
        // Canvas. The client must start its upload without asking it anything, which the request
        // count below checks.
        CanvasPeer other;
        QVERIFY(other.start(ca));
        if (saved == QLatin1String("foreign"))
            settings->setLmsProgressIdentifier(other.lmsUrl() + "api/v1/progress/9");
        else if (!saved.isEmpty())
            settings->setLmsProgressIdentifier(peer->lmsUrl() + "api/v1/progress/9");
        // The state also applies to the jobs this upload starts. Outside the saved-job rows it is
        // "queued", and the four requests must still follow one another.
        peer->progressState =
            saved.isEmpty() || saved == QLatin1String("foreign") ? QStringLiteral("queued") : saved;
        peer->updateGradesStatus = status;
        AdminWizardConfig config = canvastest::Setup::setup();
        config.Canvas_UploadScoreInBulk = true;
        auto client = makeClient(config);
        Driver driver(client.get(), gradeTable({{"1.00", "2.00"}, {"3.00", "4.00"}}), pointsTable());
        driver.run();
        QVERIFY(driver.done);
        // Each entry is the assignment id, taken from the path as in scorePuts(), with the form's
        // field names; the count is what gets compared.
        QStringList updates;
        for (const CanvasPeerRequest &r : peer->requestsTo("POST"))
            if (r.path.endsWith(QLatin1String("/update_grades")))
                updates << r.path.section('/', -3, -3) + ':' +
                               QStringList(CanvasPeer::formFields(r.body).keys()).join(',');
        QCOMPARE(updates.size(), posts);
        QVERIFY2(error.isEmpty() ? driver.error.isEmpty() : driver.error.startsWith(error),
                 qPrintable(driver.error));
        QCOMPARE(other.requests.size(), 0);
        if (status == 200 && posts == 4) {
            QCOMPARE(peer->scores.value(idOf(week1)).value("103"), 0.0);
            // The last cell of the table, 4.00 for 102 in Week 2, shows that the final request
            // went through too.
            QCOMPARE(peer->scores.value(idOf(week2)).value("102"), 4.0);
            // The identifier kept must belong to this peer, so in the "foreign" row the old one
            // has been replaced.
            QVERIFY(settings->getLmsProgressIdentifier().startsWith(peer->lmsUrl() + "api/v1/progress/"));
        }
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included here,
// after the class.
QTEST_MAIN(TestCanvasUpload)
#include "tst_canvasupload.moc"
