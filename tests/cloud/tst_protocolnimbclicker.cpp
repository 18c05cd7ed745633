// The cloud protocol against the cloud peer: questions by vote mode, the
// screenshot upload, the answer-fetch flag, course creation, the search and
// registration replies, the client tag, the operations that send nothing,
// and one lock across threads.
#include "cloud/attachment.h"
#include "cloud/protocolnimbclicker.h"
#include "cloudrig.h"
#include "core/iinstructorregistration.h"
#include "engine/qt/nimbquestion.h"
#include "polling/controller/sessionsparameters.h"
#include "polling/screenshot/iscreenshot.h"
#include "polling/states/pollingflags.h"

#include <QJsonDocument>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

const QString fixtureCourse = QStringLiteral("5e4d3c2b-1a09-4f8e-8d7c-6b5a4f3e2d1c");
// The question's id follows the slash. The peer's script() and requestsTo() are given such a
// beginning of a path and still match requests that end in an id the test can't know beforehand.
const QString questionPath = QStringLiteral("/sarvon/v7/question/");
const QString answersPath = QStringLiteral("/sarvon/v1/question/answer");
const QString attachmentPath = QStringLiteral("/sarvon/v1/attachment/");

// A screenshot taker whose last picture is a small drawing.
class PictureShot : public IScreenshot
{
public:
    // Draws the picture once. The capture methods below do nothing, so lastCapture still holds
    // this 64 by 48 image whenever the protocol asks for it.
    PictureShot() : IScreenshot(nullptr, nullptr)
    {
        QPixmap picture(64, 48);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.fillRect(8, 8, 20, 20, Qt::blue);
        lastCapture = picture;
    }
    bool takeScreenshotOnStart(QWidget *, bool, int &) override { return true; }
    void takeScreenshotOnStartFromStoredData(QWidget *) override {}
    void takeScreenshotChartWindow(QWidget *) override {}
    void takeScreenshotChartWindowAndCopyPredefinedSppScreenshot(QMap<int, QWidget *>) override {}
    void takeScreenshotChartWindowAfterApplyDemographics(QWidget *, VoteSessionID, int,
                                                         DemographicsQuestion) override
    {
    }
};

// Just the four fields at the end can be set. The other getters return fixed values, and the empty
// ones show up as empty parts of the client tag.
class Registration : public IInstructorRegistration
{
public:
    QString getId() const override { return QString(); }
    QString getApplicationId() const override { return QString(); }
    QString getInstitutionId() const override { return QString(); }
    QString getInstitutionName() const override { return QString(); }
    QString getProduct() const override { return product; }
    QString getType() const override { return QStringLiteral("INSTRUCTOR"); }
    QString getVersion() const override { return version; }
    QString getPlatform() const override { return platform; }
    QString getPlatformVersion() const override { return platformVersion; }
    QStringList getLms() const override { return {}; }
    void onCourseListChanged(QString) override {}
    void updateCourseAndLmsLists(bool) override {}
    bool sendAndSave(const QUuid &, const QString &) override { return false; }

    QString product;
    QString version;
    QString platform;
    QString platformVersion;
};

// Only the id is filled in, which is enough for startSession() to succeed at the peer.
WebServerCourse fixture()
{
    WebServerCourse course;
    course.m_id = QUuid(fixtureCourse);
    return course;
}

} // namespace

// All tests but clientTag() share one protocol that is logged in and has a session open. Its
// current question carries over from test to test, so a test that needs a question with an id
// calls startPolling() itself first.
class TestProtocolNimbClicker : public QObject
{
    Q_OBJECT

    CloudRig rig;
    // Created in initTestCase() and not as a plain member, because it must not exist before the
    // rig is set up.
    std::unique_ptr<ProtocolNimbClicker> protocol;

    // QVERIFY returns from this helper only, not from its caller, so a call belongs at the end of
    // a function or needs a check after it.
    void openSession()
    {
        ErrResp err;
        protocol->startSession(fixture(), QUuid::createUuid(), err);
        QVERIFY(!err.bErr);
    }

private slots:
    // The order matters: the peer has to know the account before login(), and a session is opened
    // on a protocol that is logged in. If a check fails here, Qt Test runs none of the tests.
    void initTestCase()
    {
        rig.setUp();
        rig.peer.addAccount(QStringLiteral("ada@example.edu"), QStringLiteral("pw-ada"));
        protocol = std::make_unique<ProtocolNimbClicker>(false);
        ErrResp err;
        protocol->login("ada@example.edu", "pw-ada", err);
        QVERIFY(!err.bErr);
        openSession();
    }

    // Scripts that a test didn't use up would answer the next test's requests, so they go too. The
    // flag starts as true, so a false seen in a test was set during that test.
    void init()
    {
        rig.peer.requests.clear();
        rig.peer.clearScripts();
        PollingFlags::lastVoteFetchSucceeded = true;
    }

    // Each row follows a short-answer question of 9 significant characters.
    void questionByVoteMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("figures");
        QTest::addColumn<int>("characters");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("significant");
        // Multiple choice brings no count of its own, so the 9 left by the previous question
        // stays.
        QTest::newRow("multiple choice") << 102 << 0 << 0 << 1 << 9;
        // Takes its count from the numeric field: 3 replaces the 9.
        QTest::newRow("numeric") << 103 << 3 << 0 << 2 << 3;
        QTest::newRow("short answer") << 104 << 0 << 12 << 3 << 12;
        // Both fields hold 5 and neither is taken: the type falls back to 1, as for multiple
        // choice, and the count stays 9.
        QTest::newRow("other mode keeps the count") << 107 << 5 << 5 << 1 << 9;
    }
    void questionByVoteMode()
    {
        QFETCH(int, mode);
        SessionsParameters before;
        before.questionType = 104;
        before.alphanumericSignificantFigures = 9;
        // Sets the state each row starts from: type 3 and a count of 9. Without it, the rows that
        // expect 9 would depend on which row ran before. The call writes the new question's id
        // into the struct it is given.
        protocol->startPolling(nullptr, 0, &before);
        const QUuid previous = before.questionUuid;

        SessionsParameters params;
        params.questionType = mode;
        QFETCH(int, figures);
        QFETCH(int, characters);
        params.numericSignificantFigures = figures;
        params.alphanumericSignificantFigures = characters;
        params.anonymous = true;
        // Drops the request for the preparing question, so the single request expected below
        // belongs to the question under test.
        rig.peer.requests.clear();
        protocol->startPolling(nullptr, 0, &params);
        const NimbQuestion *question = protocol->question();
        QTEST(question->getQuestionType(), "type");
        QTEST(question->getSignificant(), "significant");
        QVERIFY(question->isAnonymous());
        QVERIFY(!params.questionUuid.isNull());
        QVERIFY(params.questionUuid != previous);
        // The id handed back to the caller and the one in the protocol's question must agree,
        // since answers are later fetched for that question.
        QCOMPARE(question->getQuestionId(), params.questionUuid);
        QCOMPARE(rig.peer.requests.size(), 1);
        QCOMPARE(rig.peer.requests.first().path,
                 questionPath + params.questionUuid.toString(QUuid::WithoutBraces));
    }

    // The picture goes up as JPEG, and only after the question was created.
    void screenshotUpload_data()
    {
        // "withTaker" decides whether the parameters point to a screenshot taker, and
        // "createStatus" is the peer's HTTP status for the question itself.
        QTest::addColumn<bool>("withTaker");
        QTest::addColumn<int>("createStatus");
        QTest::addColumn<bool>("uploaded");
        QTest::newRow("created") << true << 200 << true;
        QTest::newRow("create failed") << true << 500 << false;
        QTest::newRow("no taker") << false << 200 << false;
    }
    void screenshotUpload()
    {
        QFETCH(bool, withTaker);
        QFETCH(int, createStatus);
        QFETCH(bool, uploaded);
        if (createStatus != 200)
            rig.peer.script("PUT", questionPath, {createStatus, "{}", 0, false, false, 1});
        // The parameters hold a bare pointer to this object and are used again further down, so it
        // has to live until the end of the test.
        PictureShot shot;
        SessionsParameters params;
        params.screenshot = withTaker ? &shot : nullptr;
        rig.peer.attachments.clear();
        protocol->startPolling(nullptr, 0, &params);
        // The upload may still be under way when startPolling() returns, so this polls while
        // events are processed. Where no upload is expected, pending events get one run before the
        // count is taken.
        if (uploaded)
            QTRY_COMPARE(rig.peer.attachments.size(), 1);
        else
            QCoreApplication::processEvents();
        QCOMPARE(rig.peer.requestsTo("PUT", attachmentPath).size(), uploaded ? 1 : 0);
        if (uploaded) {
            const QByteArray body = rig.peer.attachments.first().second;
            // The three bytes that open a JPEG stream.
            QVERIFY(body.startsWith("\xff\xd8\xff"));
            // The protocol keeps the bytes it sent, so they can be compared with what arrived at
            // the peer.
            QCOMPARE(protocol->attachment()->content(), body);
            QImage back;
            // Decoding shows that a whole picture arrived, not just a valid start. Its size is
            // compared and not its pixels, as JPEG is lossy.
            QVERIFY(back.loadFromData(body, "JPG"));
            QCOMPARE(back.size(), QSize(64, 48));
        }
        rig.peer.requests.clear();
        // A direct call doesn't depend on how the question's creation went: in the "create failed"
        // row, startPolling() uploads nothing but this call uploads once. Its return value is
        // empty in each row.
        QCOMPARE(protocol->sendScreenshot(nullptr, 0, &params).empty(), true);
        if (withTaker)
            QTRY_COMPARE(rig.peer.requestsTo("PUT", attachmentPath).size(), 1);
        else
            QVERIFY(rig.peer.requests.isEmpty());
    }

    void fetchFlag()
    {
        SessionsParameters params;
        protocol->startPolling(nullptr, 0, &params);
        QVERIFY(protocol->createVoteHttpRequest(std::string()));
        // Fails one fetch. The next fetch gets the peer's normal answers, which shows that the
        // flag recovers by itself after a success.
        rig.peer.script("GET", answersPath, {500, "{}", 0, false, false, 1});
        protocol->FetchVotes(std::string());
        QVERIFY(!PollingFlags::lastVoteFetchSucceeded);
        const std::string answers = protocol->FetchVotes(std::string());
        QVERIFY(PollingFlags::lastVoteFetchSucceeded);
        QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(answers)).array(), rig.peer.answers);

        // A question without id asks nothing.
        protocol->question()->setQuestionId(QUuid());
        // Set to false by hand, so the true expected below must come from the call: having nothing
        // to ask counts as a success, not as a failed fetch.
        PollingFlags::lastVoteFetchSucceeded = false;
        rig.peer.requests.clear();
        QVERIFY(protocol->FetchVotes(std::string()).empty());
        QVERIFY(PollingFlags::lastVoteFetchSucceeded);
        QVERIFY(rig.peer.requests.isEmpty());
    }

    void createCourse_data()
    {
        QTest::addColumn<bool>("nullId");
        QTest::newRow("new id from the service") << true;
        QTest::newRow("own id kept") << false;
    }
    void createCourse()
    {
        QFETCH(bool, nullId);
        WebServerCourse course;
        // The call may write to the course's id: a null id has to be filled in, an existing one
        // has to survive. The copy taken next is what the second case is compared with.
        course.m_id = nullId ? QUuid() : QUuid::createUuid();
        const QUuid own = course.m_id;
        course.m_name = QStringLiteral("Optics");
        course.m_institutionId = QUuid::createUuid();
        // Goes out as 1, not 4, in the settings checked below.
        course.m_baseDisplayMode = 4;
        // Fills one slot with a time in milliseconds. The array sent has a single entry, so slots
        // without a time are left out rather than sent as zeros. The value is far below 2^53, so
        // JSON's double holds it exactly.
        course.m_meetingTimes[6] = 1788336000000LL;
        ErrResp err;
        protocol->createCourse(course, err);
        QVERIFY(!err.bErr);
        const QList<CloudPeerRequest> sent = rig.peer.requestsTo("PUT", QStringLiteral("/sarvon/v10/"));
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = sent.first().json();
        QCOMPARE(body.value("settings").toObject().value("baseDisplayMode").toInt(), 1);
        QCOMPARE(body.value("meetingTimes").toArray(), QJsonArray{1788336000000.0});
        QVERIFY(!course.m_id.isNull());
        if (!nullId)
            QCOMPARE(course.m_id, own);
        // The peer must have filed the course under the id the caller now holds, in its form
        // without braces.
        QVERIFY(rig.peer.courses.contains(course.m_id.toString(QUuid::WithoutBraces)));
    }

    void searchReply()
    {
        // The HTTP status is 200 and the error is in the body. Code and text are copied into the
        // ErrResp, but bErr stays false and the whole reply is still handed to the caller.
        rig.peer.script("POST", QStringLiteral("/sarvon/v1/search"),
                        {200, R"({"code":404,"error":"nothing found"})", 0, false, false, 1});
        QJsonObject result;
        ErrResp err;
        protocol->searchInstitutions(result, QStringLiteral("North"), err);
        QCOMPARE(err.errCode, 404);
        QCOMPARE(err.errStr, QStringLiteral("nothing found"));
        QVERIFY(!err.bErr);
        QCOMPARE(result.value("code").toInt(), 404);

        rig.peer.script("POST", QStringLiteral("/sarvon/v1/search"), {200, "not json", 0, false, false, 1});
        // Filled beforehand to show that an unreadable reply empties the caller's object instead
        // of leaving old results in it.
        result = QJsonObject{{"stale", 1}};
        ErrResp plain;
        protocol->searchInstitutions(result, QStringLiteral("North"), plain);
        QVERIFY(result.isEmpty());
        QCOMPARE(plain.errCode, -1);
    }

    // It is the error text that decides failure; a code alone doesn't. An absent code gives -1,
    // while a code that isn't a number gives 0.
    void registrationReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("appErrCode");
        QTest::addColumn<QString>("appErrDesc");
        QTest::addColumn<bool>("failed");
        QTest::newRow("error text") << QByteArray(R"({"error":"refused"})") << -1 << "refused" << true;
        QTest::newRow("code alone") << QByteArray(R"({"code":5})") << 5 << "" << false;
        QTest::newRow("code not a number") << QByteArray(R"({"code":"x"})") << 0 << "" << false;
        QTest::newRow("nothing") << QByteArray("{}") << -1 << "" << false;
    }
    void registrationReplies()
    {
        QFETCH(QByteArray, reply);
        rig.peer.script("PUT", QStringLiteral("/v1/instructor/registration/"),
                        {200, reply, 0, false, false, -1});
        // The event address is scripted as well, so a request there would be answered and counted.
        // The single request expected at the end shows that creating a record sends just one.
        rig.peer.script("POST", QStringLiteral("/log-event/"), {200, reply, 0, false, false, -1});
        ErrResp create;
        protocol->createInstructorRegistrationRecord(QJsonObject{{"id", "r"}}, QString(), true, create,
                                                     false);
        QTEST(create.appErrCode, "appErrCode");
        QTEST(create.appErrDesc, "appErrDesc");
        QTEST(create.bErr, "failed");
        QCOMPARE(rig.peer.requests.size(), 1);
    }

    void clientTag()
    {
        // An object of its own, so that setting a registration doesn't change the client tag of
        // the protocol the other tests share.
        ProtocolNimbClicker bare(false);
        QCOMPARE(bare.getClientTag(), QString());
        Registration registration;
        registration.product = QStringLiteral("Ballotix");
        registration.version = QStringLiteral("7.28.0");
        registration.platform = QStringLiteral("Linux");
        registration.platformVersion = QStringLiteral("12");
        bare.setInstructorRegistration(&registration);
        // Product, type, version, platform and platform version are joined by slashes. The last
        // two parts are empty but keep their slashes, hence the "//" at the end.
        QCOMPARE(bare.getClientTag(), QStringLiteral("Ballotix/INSTRUCTOR/7.28.0/Linux/12//"));
    }

    void operationsThatSendNothing()
    {
        std::string name = "Physics";
        std::string other = "Optics";
        // Starts as true, so a call that reset it would be noticed.
        bool done = true;
        QVERIFY(protocol->pingWS());
        QVERIFY(protocol->getRegisteredForWebClickerId("ABC").empty());
        QVERIFY(protocol->GetUnivZOR("12345").empty());
        QVERIFY(protocol->registerInstructorZOR(nullptr).empty());
        QVERIFY(protocol->deleteCourse(name, done).empty());
        QVERIFY(protocol->renameCourse(name, other).empty());
        QCOMPARE(name, std::string("Physics"));
        QCOMPARE(other, std::string("Optics"));
        QVERIFY(done);
        // Gives a request that was merely queued the chance to go out before the count is checked.
        QCoreApplication::processEvents();
        QVERIFY(rig.peer.requests.isEmpty());
    }

    // An answer fetch from a worker thread waits for the GUI thread's
    // request, which the peer holds, and goes out only after it returned.
    void oneRequestAtATime()
    {
        SessionsParameters params;
        // Gives the protocol a question with an id. Without one, FetchVotes() sends nothing and
        // the worker would have no request to hold back.
        protocol->startPolling(nullptr, 0, &params);
        rig.peer.requests.clear();
        // The peer keeps this answer back until releaseHeld() is called, which leaves the GUI
        // thread's request open for as long as the test needs.
        rig.peer.script("GET", QStringLiteral("/sarvon/v6/course/info"),
                        {200, QByteArray(), 0, false, true, 1});
        std::atomic<bool> go{false};
        std::atomic<bool> fetched{false};
        std::string answers;
        // Spins until the GUI thread's request is in its wait. The answers are written before
        // "fetched" is set and read after join(), so the plain string needs no lock.
        std::thread worker([&] {
            while (!go)
                std::this_thread::yield();
            protocol->createVoteHttpRequest(std::string());
            answers = protocol->FetchVotes(std::string());
            fetched = true;
        });
        // Stays at -1 if the timer below doesn't run, so the comparison with 0 also proves that
        // the check took place during the held request.
        int answersWhileHeld = -1;
        // Inside the held request's wait: start the worker, give it the
        // chance to overtake, then release the answer.
        QTimer::singleShot(0, this, [&] { go = true; });
        // By now the worker has had about 300 ms to send its fetch. The count is taken before the
        // release, since afterwards the fetch is allowed to go out.
        QTimer::singleShot(300, this, [&] {
            answersWhileHeld = rig.peer.requestsTo("GET", answersPath).size();
            rig.peer.server.releaseHeld();
        });
        ErrResp err;
        // Returns after the answer is released. Its wait has to process events, as both timers run
        // inside this call.
        protocol->fetchOneCourse(fixtureCourse.toStdString(), err);
        QCOMPARE(answersWhileHeld, 0);
        // Keeps this thread's events running while the worker's request is under way, which a bare
        // join() would not do.
        QTRY_VERIFY_WITH_TIMEOUT(fetched, 15000);
        worker.join();
        QVERIFY(!err.bErr);
        QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(answers)).array(), rig.peer.answers);
        // The order of arrival at the peer confirms it: the course request came first and the
        // answer fetch last.
        QCOMPARE(rig.peer.requests.first().path, QStringLiteral("/sarvon/v6/course/info"));
        QCOMPARE(rig.peer.requests.last().path, answersPath);
    }
};

// PictureShot draws on a QPixmap, which needs a GUI application, so the guiless main wouldn't do
// here.
QTEST_MAIN(TestProtocolNimbClicker)
#include "tst_protocolnimbclicker.moc"
