// Sessions, questions, answers and attachments against the cloud peer; the
// question record and the attachment record.
#include "cloud/asynchhttprequest.h"
#include "cloud/attachment.h"
#include "cloud/credentials.h"
#include "cloud/jsonobjecttostring.h"
#include "cloud/session.h"
#include "cloudrig.h"
#include "engine/qt/nimbquestion.h"
#include "support/logcapture.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// setupNewSession succeeds at the peer with this course; serviceErrorKeepsTheSession sends a
// random one instead and is refused.
const QUuid fixtureCourse(QStringLiteral("5e4d3c2b-1a09-4f8e-8d7c-6b5a4f3e2d1c"));

// QUuid::toString() adds braces by default, while the paths and JSON bodies compared here carry
// the bare form.
QString text(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

// The keys come back sorted, so the expected lists in everyOperation_data have to be written in
// alphabetical order. A body that does not parse as a JSON object, such as an empty one or a
// picture, gives an empty list.
QStringList keysOf(const QByteArray &body)
{
    QStringList keys = QJsonDocument::fromJson(body).object().keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

// Runs Session against the peer of one shared CloudRig and checks both sides of each call: the
// request the peer recorded, and the ErrResp, reply or session state the caller is left with. The
// account is added once in initTestCase, and init() empties the peer's request log before each
// row. A test makes its own Session and question, mostly through open(), and then calls the
// operation it is about. Since open() empties the log again, requests.first() is that operation's
// request. The peer answers on the test's own thread, so waiting for it means running the event
// loop.
class TestSession : public QObject
{
    Q_OBJECT

    CloudRig rig;
    // A pointer, because the credentials are built after rig.setUp() has run. Declared after the
    // rig, they are destroyed before the protocol they were given.
    std::unique_ptr<Credentials> credentials;

    // A session opened at the peer and a question created in it.
    void open(Session &session, NimbQuestion &question)
    {
        ErrResp err;
        session.setupNewSession(credentials.get(), fixtureCourse, err);
        QVERIFY(!err.bErr);
        question.setQuestionId(QUuid::createUuid());
        session.createQuestion(credentials.get(), &question, err);
        QVERIFY(!err.bErr);
        // Drops the requests of the two calls above, so that the caller can count from zero and
        // read its own request with first().
        rig.peer.requests.clear();
    }

private slots:
    // Runs once, before the other tests. User id and key are copied from the account the peer
    // itself holds, so that the peer can check the signatures it reports in signatureOk.
    void initTestCase()
    {
        rig.setUp();
        const CloudPeer::Account &a =
            rig.peer.addAccount(QStringLiteral("ada@example.edu"), QStringLiteral("pw"));
        credentials = std::make_unique<Credentials>(&rig.protocol);
        credentials->setUserId(a.userId);
        credentials->setSecKey(a.secKey);
    }

    // Runs before each test function and each data row. Without it the silent DELETE of
    // deletesGiveUpAtTheirOwnBound would stay in force for later rows, and requests.first() could
    // be an older request.
    void init()
    {
        rig.peer.requests.clear();
        rig.peer.clearScripts();
    }

    // One row for each operation, in the order method, start of the path, query keys, body keys,
    // content type. pathStart ends where an id may follow; query keys are listed in the order they
    // are sent, body keys alphabetically.
    void everyOperation_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("pathStart");
        QTest::addColumn<QStringList>("queryKeys");
        QTest::addColumn<QStringList>("bodyKeys");
        QTest::addColumn<QByteArray>("contentType");
        const QByteArray json = "text/json;charset=UTF-8";
        const QStringList none;
        // The row's name is also its first column, so the label in the test output and the
        // operation that everyOperation() picks cannot drift apart. It returns the QTestData so
        // that the other columns can be streamed on, in the order of the addColumn calls.
        auto row = [](const char *op) -> QTestData & { return QTest::newRow(op) << QString::fromLatin1(op); };
        row("setupNewSession") << QByteArray("GET") << "/sarvon/v2/session/course/create/"
                               << QStringList{"courseId", "utcOffset"} << none << json;
        row("endSession") << QByteArray("PUT") << "/sarvon/v1/session/end/" << none << QStringList{"id"}
                          << json;
        row("deleteSession") << QByteArray("DELETE") << "/sarvon/v1/session/delete/" << none << none << json;
        row("createQuestion") << QByteArray("PUT") << "/sarvon/v7/question/" << none
                              << QStringList{"anonymous",         "answerScoring",      "attachments",
                                             "correctAnswerData", "correctAnswerOther", "dateAdded",
                                             "questionType",      "sessionId"}
                              << json;
        row("updateQuestion") << QByteArray("POST") << "/sarvon/v7/question/update/" << none
                              << QStringList{"answerScoring",  "correctAnswerData", "correctAnswerOther",
                                             "questionNumber", "questionType",      "sessionId"}
                              << json;
        row("endQuestion") << QByteArray("PUT") << "/sarvon/v7/question/end/" << none << QStringList{"id"}
                           << json;
        row("deleteQuestion") << QByteArray("DELETE") << "/sarvon/v7/question/delete/" << none << none
                              << json;
        // No slash at the end: the question's id travels in the query, so nothing may follow this
        // path except an empty rest.
        row("getQuestionResults") << QByteArray("GET") << "/sarvon/v1/question/answer"
                                  << QStringList{"questionId"} << none << json;
        // The body is the picture itself, not JSON, hence no body keys and a content type of its
        // own.
        row("uploadAttachment") << QByteArray("PUT") << "/sarvon/v1/attachment/" << QStringList{"questionId"}
                                << none << QByteArray("image/jpeg");
    }

    void everyOperation()
    {
        QFETCH(QString, op);
        QFETCH(QByteArray, method);
        QFETCH(QString, pathStart);
        QFETCH(QStringList, queryKeys);
        QFETCH(QStringList, bodyKeys);
        QFETCH(QByteArray, contentType);

        Session session(&rig.protocol);
        NimbQuestion question;
        // The other operations act on a session, and mostly on a question, that the peer must
        // already know. For setupNewSession the session is the result of the call under test.
        if (op != QLatin1String("setupNewSession"))
            open(session, question);
        Credentials *a = credentials.get();
        Attachment attachment;
        attachment.setContent(QByteArray("\xff\xd8\xff\xe0 frame", 11));
        ErrResp err;
        QString reply;
        if (op == "setupNewSession")
            reply = session.setupNewSession(a, fixtureCourse, err);
        else if (op == "endSession")
            reply = session.endSession(a, err);
        else if (op == "deleteSession")
            reply = session.deleteSession(a, session.getSessionId(), err);
        else if (op == "createQuestion") {
            // open() has already created the question under its first id, so creation is tried
            // with a new one.
            question.setQuestionId(QUuid::createUuid());
            reply = session.createQuestion(a, &question, err);
        } else if (op == "updateQuestion")
            reply = session.updateQuestion(a, QUuid(), &question, err);
        else if (op == "endQuestion")
            reply = session.endQuestion(a, &question, err);
        else if (op == "deleteQuestion")
            reply = session.deleteQuestion(a, &question, err);
        else if (op == "getQuestionResults") {
            // Results are fetched after this call in each test here. It is made on the thread that
            // does the fetching, because the request object belongs to the thread that creates it,
            // as answersOnAWorkerThread checks.
            session.createVoteHttpRequest();
            reply = session.getQuestionResults(a, &question, err);
        } else {
            // The upload returns an empty string without waiting for the peer. The QTRY macro
            // below runs the event loop until the picture has arrived; without it the request log
            // would still be empty at the checks that follow.
            QVERIFY(session.uploadAttachment(a, &question, &attachment, err).isEmpty());
            QTRY_COMPARE(rig.peer.attachments.size() > 0, true);
        }
        QVERIFY2(!err.bErr, qPrintable(err.errStr + ' ' + reply));
        // Exactly one request: a repeated call or an extra lookup by the operation would fail
        // here.
        QCOMPARE(rig.peer.requests.size(), 1);
        const CloudPeerRequest &seen = rig.peer.requests.first();
        QCOMPARE(seen.method, method);
        QVERIFY2(seen.path.startsWith(pathStart), qPrintable(seen.path));
        // Ids in the path are canonical UUID text.
        const QString rest = seen.path.mid(pathStart.size());
        // The round trip through QUuid catches other spellings of an id: braces would be dropped
        // and capitals lowered, so the text would no longer equal itself. An empty rest is allowed
        // for paths without an id.
        QVERIFY(rest.isEmpty() || QUuid(rest).toString(QUuid::WithoutBraces) == rest);
        QStringList query;
        for (const auto &item : seen.query.queryItems())
            query << item.first;
        // Compared unsorted, unlike the body keys: for setupNewSession courseId has to come before
        // utcOffset.
        QCOMPARE(query, queryKeys);
        QCOMPARE(keysOf(seen.body), bodyKeys);
        QCOMPARE(seen.header("content-type"), contentType);
        QVERIFY(seen.signatureOk);
    }

    // The expected text is the raw query: ':' has to be sent as %3A and '+' as %2B. A bare plus
    // sign in a query is often read as a space, which would lose the sign of an eastern offset.
    void utcOffsetIsPercentEncoded_data()
    {
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("west") << QStringLiteral("-05:00") << QByteArray("utcOffset=-05%3A00");
        QTest::newRow("east") << QStringLiteral("+05:30") << QByteArray("utcOffset=%2B05%3A30");
    }

    void utcOffsetIsPercentEncoded()
    {
        QFETCH(QString, offset);
        QFETCH(QByteArray, sent);
        Session session(&rig.protocol);
        // A fixed offset makes the result independent of the time zone of the machine running the
        // test.
        session.setUtcOffsetSource([offset] { return offset; });
        ErrResp err;
        const QString reply = session.setupNewSession(credentials.get(), fixtureCourse, err);
        const CloudPeerRequest &seen = rig.peer.requests.first();
        // Looks at the target as it was sent, since a decoded query would not show whether the
        // characters had been escaped. The check below then decodes it and must get the original
        // offset back.
        QVERIFY2(seen.target.endsWith("?courseId=" + text(fixtureCourse).toLatin1() + '&' + sent),
                 seen.target.constData());
        QCOMPARE(seen.query.queryItemValue("utcOffset", QUrl::FullyDecoded), offset);
        // The id has to agree in three places: in the session, at the end of the request's path,
        // and in the reply.
        QCOMPARE(session.getSessionId(),
                 QUuid(seen.path.mid(QStringLiteral("/sarvon/v2/session/course/create/").size())));
        QCOMPARE(QJsonDocument::fromJson(reply.toUtf8()).object().value("id").toString(),
                 text(session.getSessionId()));
    }

    // A refused set-up must leave the earlier session usable. Were the new id stored before the
    // reply is known to be good, the last check would find it in place of the first one.
    void serviceErrorKeepsTheSession()
    {
        Session session(&rig.protocol);
        ErrResp err;
        session.setupNewSession(credentials.get(), fixtureCourse, err);
        const QUuid opened = session.getSessionId();
        QVERIFY(!opened.isNull());
        // A course the service does not know.
        ErrResp refused;
        session.setupNewSession(credentials.get(), QUuid::createUuid(), refused);
        QVERIFY(refused.bErr);
        // The HTTP status and the service's own code are separate fields, and both have to be
        // filled from the one refusal.
        QCOMPARE(refused.httpStatus, 422);
        QCOMPARE(refused.appErrCode, 3001);
        QCOMPARE(refused.appErrDesc, QStringLiteral("No such course"));
        QCOMPARE(session.getSessionId(), opened);
    }

    // A refused DELETE has to deliver the service's code and text like other operations do, not
    // just the fact that it failed.
    void deleteQuestionReadsTheServiceError()
    {
        Session session(&rig.protocol);
        NimbQuestion question;
        question.setQuestionId(QUuid::createUuid()); // never created
        ErrResp err;
        session.deleteQuestion(credentials.get(), &question, err);
        QVERIFY(err.bErr);
        QCOMPARE(err.appErrCode, 3005);
        QCOMPARE(err.appErrDesc, QStringLiteral("No such question"));
    }

    void deletesGiveUpAtTheirOwnBound_data()
    {
        QTest::addColumn<bool>("question");
        QTest::newRow("session") << false;
        QTest::newRow("question") << true;
    }

    void deletesGiveUpAtTheirOwnBound()
    {
        QFETCH(bool, question);
        Session session(&rig.protocol);
        NimbQuestion record;
        open(session, record);
        // Limits in milliseconds, the second being the one for deletes. The 10000 checked below
        // lies between the two: a delete that keeps its own bound gives up after about 1000, one
        // that used the first would take 20000. Set after open(), whose calls are answered
        // normally.
        session.setWaitLimits(20000, 1000);
        CloudPeer::Script silent;
        silent.silent = true;
        // Both delete paths begin with /sarvon/, so one script serves both rows.
        rig.peer.script("DELETE", QStringLiteral("/sarvon/"), silent);
        ErrResp err;
        QElapsedTimer clock;
        clock.start();
        if (question)
            session.deleteQuestion(credentials.get(), &record, err);
        else
            session.deleteSession(credentials.get(), session.getSessionId(), err);
        // 701 is the code a call reports when its wait has run out. The request count below shows
        // that giving up does not lead to a second attempt.
        QCOMPARE(err.errCode, 701);
        QVERIFY(clock.elapsed() < 10000); // the delete bound, not the other
        QCOMPARE(rig.peer.requests.size(), 1);
    }

    // The test sets no limit on the question: 8 for the numeric and 16 for the short answer row
    // must come out of createQuestion itself. The multiple choice row sets a significant count
    // too, to show that it is left out of the body.
    void questionBodies_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("significant");
        QTest::addColumn<int>("limit"); // -1: no limit keys
        QTest::newRow("multiple choice") << 1 << 4 << -1;
        QTest::newRow("numeric") << 2 << 3 << 8;
        QTest::newRow("short answer") << 3 << 5 << 16;
    }

    void questionBodies()
    {
        QFETCH(int, type);
        QFETCH(int, significant);
        QFETCH(int, limit);
        Session session(&rig.protocol);
        ErrResp err;
        session.setupNewSession(credentials.get(), fixtureCourse, err);
        NimbQuestion question;
        question.setQuestionId(QUuid::createUuid());
        question.setQuestionType(type);
        question.setSignificant(significant);
        question.setAnonymous(true);
        // What the record holds of correct answers is not sent on creation.
        question.setCorrectAnswers({"A", "B"});
        question.setCorrectAnswerOther(true);
        rig.peer.requests.clear();
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        session.createQuestion(credentials.get(), &question, err);
        QVERIFY(!err.bErr);
        const QJsonObject body = rig.peer.requests.first().json();
        QCOMPARE(body.value("sessionId").toString(), text(session.getSessionId()));
        QCOMPARE(body.value("questionType").toInt(), type);
        // The default of true makes a missing or non-boolean value fail. The array checks that
        // follow have no such guard, as toArray() gives an empty array for a missing key; the
        // presence of those keys is covered by everyOperation.
        QCOMPARE(body.value("correctAnswerOther").toBool(true), false);
        QCOMPARE(body.value("correctAnswerData").toArray(), QJsonArray());
        QCOMPARE(body.value("answerScoring").toArray(), QJsonArray());
        QCOMPARE(body.value("attachments").toArray(), QJsonArray());
        QCOMPARE(body.value("anonymous").toBool(), true);
        QVERIFY(body.value("dateAdded").toDouble() >= before);
        // Both keys are sent or neither is: a type without a limit must not carry
        // answerSignificant either.
        QCOMPARE(body.contains("answerLengthLimit"), limit > 0);
        QCOMPARE(body.contains("answerSignificant"), limit > 0);
        if (limit > 0) {
            QCOMPARE(body.value("answerLengthLimit").toInt(), limit);
            QCOMPARE(body.value("answerSignificant").toInt(), significant);
        }
    }

    void nullQuestionIdMakesNoRequest()
    {
        Session session(&rig.protocol);
        NimbQuestion question;
        Attachment attachment;
        ErrResp err;
        // A marker to show that err is left alone. A call that reset the record or reported an
        // error in it would replace the 42, which is checked once after all of them.
        err.errCode = 42;
        QVERIFY(session.createQuestion(credentials.get(), &question, err).isEmpty());
        QVERIFY(session.updateQuestion(credentials.get(), QUuid(), &question, err).isEmpty());
        QVERIFY(session.endQuestion(credentials.get(), &question, err).isEmpty());
        QVERIFY(session.deleteQuestion(credentials.get(), &question, err).isEmpty());
        session.createVoteHttpRequest();
        QVERIFY(session.getQuestionResults(credentials.get(), &question, err).isEmpty());
        QVERIFY(session.uploadAttachment(credentials.get(), &question, &attachment, err).isEmpty());
        QVERIFY(session.endSession(credentials.get(), err).isEmpty());
        QVERIFY(session.deleteSession(credentials.get(), QUuid(), err).isEmpty());
        QCOMPARE(err.errCode, 42);
        // Nothing was opened in this test and init() emptied the log, so an entry here could only
        // come from one of the calls above.
        QVERIFY(rig.peer.requests.isEmpty());
    }

    // The session argument decides which session the update names: a null id stands for the one
    // the Session object opened last, another id is sent as given.
    void updateSendsTheCorrectAnswers_data()
    {
        QTest::addColumn<bool>("ownSession");
        QTest::newRow("the session opened last") << false;
        QTest::newRow("the question's own session") << true;
    }

    void updateSendsTheCorrectAnswers()
    {
        QFETCH(bool, ownSession);
        Session session(&rig.protocol);
        NimbQuestion question;
        open(session, question);
        const QUuid past = QUuid::createUuid();
        // The question carries the past session in both rows. In the row that passes a null id the
        // body must still name the open session, so the question's own field is not what is used.
        question.setSessionId(past);
        question.setQuestionNumber(4);
        // The caller has moved "Other" into the flag.
        question.setCorrectAnswers({"A"});
        question.setCorrectAnswerOther(true);
        ErrResp err;
        session.updateQuestion(credentials.get(), ownSession ? past : QUuid(), &question, err);
        QVERIFY(!err.bErr);
        const QJsonObject body = rig.peer.requests.first().json();
        // Unlike creation, where questionBodies expects false and an empty array, an update does
        // send what the record holds.
        QCOMPARE(body.value("correctAnswerOther").toBool(), true);
        QCOMPARE(body.value("correctAnswerData").toArray(), QJsonArray{"A"});
        QCOMPARE(body.value("questionNumber").toInt(), 4);
        QCOMPARE(body.value("sessionId").toString(), text(ownSession ? past : session.getSessionId()));
    }

    // An anonymous question is ended with its scrub delay in the query, the same 10 that
    // getScrubDelay() returns in copyFromCopiesEveryField. For a named one the target has to stop
    // right after the id.
    void endOfAnAnonymousQuestionScrubs_data()
    {
        QTest::addColumn<bool>("anonymous");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("anonymous") << true << QByteArray("?scrubDelay=10");
        QTest::newRow("named") << false << QByteArray();
    }

    void endOfAnAnonymousQuestionScrubs()
    {
        QFETCH(bool, anonymous);
        QFETCH(QByteArray, query);
        Session session(&rig.protocol);
        NimbQuestion question;
        open(session, question);
        // Set after open() has created the question, so it is the flag held at the time of ending
        // that decides about the query.
        question.setAnonymous(anonymous);
        ErrResp err;
        session.endQuestion(credentials.get(), &question, err);
        QVERIFY(!err.bErr);
        QCOMPARE(rig.peer.requests.first().target,
                 "/sarvon/v7/question/end/" + text(question.getQuestionId()).toLatin1() + query);
    }

    void copyFromCopiesEveryField()
    {
        NimbQuestion source;
        source.setQuestionId(QUuid::createUuid());
        source.setSessionId(QUuid::createUuid());
        source.setQuestionType(3);
        source.setQuestionNumber(7);
        source.setSignificant(12);
        source.setCorrectAnswerOther(true);
        source.setCorrectAnswers({"x", "y"});
        source.setAnonymous(true);
        NimbQuestion copy;
        // copyFrom() returns the object it was called on, not the source or a temporary, so calls
        // can be chained.
        QCOMPARE(&copy.copyFrom(source), &copy);
        QCOMPARE(copy.getQuestionId(), source.getQuestionId());
        QCOMPARE(copy.getSessionId(), source.getSessionId());
        QCOMPARE(copy.getQuestionType(), 3);
        QCOMPARE(copy.getQuestionNumber(), 7);
        QCOMPARE(copy.getSignificant(), 12);
        QCOMPARE(copy.isCorrectAnswerOther(), true);
        QCOMPARE(copy.getCorrectAnswers(), (QStringList{"x", "y"}));
        QCOMPARE(copy.isAnonymous(), true);
        // There is no setter call for the delay above; the copy simply has to report 10 for an
        // anonymous question.
        QCOMPARE(copy.getScrubDelay(), 10);
    }

    // getQuestionResults() blocks its caller until the reply is there, so it is run on a second
    // thread while this one keeps the peer alive.
    void answersOnAWorkerThread()
    {
        Session session(&rig.protocol);
        NimbQuestion question;
        open(session, question);
        QString reply;
        ErrResp err;
        bool ownThread = false;
        // Atomic because this thread polls it while the worker is still running. The plain
        // variables above are read after join(), which makes the worker's writes visible.
        std::atomic<bool> done{false};
        // A plain thread, as the vote source's worker is; joined before its
        // results are read.
        std::thread worker([&] {
            session.createVoteHttpRequest();
            ownThread = session.getVoteHttpRequest()->thread() == QThread::currentThread();
            reply = session.getQuestionResults(credentials.get(), &question, err);
            done = true;
        });
        // The peer answers on this thread meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
        worker.join();
        QVERIFY(ownThread);
        QVERIFY(!err.bErr);
        // The reply is handed on as the peer's indented JSON text, unchanged down to the white
        // space.
        QCOMPARE(reply.toUtf8(), QJsonDocument(rig.peer.answers).toJson());
        QCOMPARE(rig.peer.requests.first().query.queryItemValue("questionId"),
                 text(question.getQuestionId()));
    }

    void attachmentUpload()
    {
        Session session(&rig.protocol);
        NimbQuestion question;
        open(session, question);
        Attachment attachment;
        QByteArray picture(3000, '\0');
        // 7 and 256 have no common factor, so the pattern runs through all byte values, zero and
        // those above 127 included: i = 37 gives 259, stored as 3. A picture treated as text or
        // cut at a zero byte would not compare equal.
        for (int i = 0; i < picture.size(); ++i)
            picture[i] = char(i * 7);
        attachment.setContent(picture);
        // Watches the session's general request object, which must not announce the reply to an
        // upload as if it were one of its own.
        QSignalSpy replies(session.getHttpRequest(), &AsynchHttpRequest::on_courseRosterReceived);
        ErrResp err;
        QVERIFY(session.uploadAttachment(credentials.get(), &question, &attachment, err).isEmpty());
        QVERIFY(rig.peer.requests.isEmpty()); // not awaited
        // The request count is part of the condition because attachments may still hold a picture
        // sent by an earlier test, which alone would end the wait too soon.
        QTRY_COMPARE(rig.peer.attachments.size() > 0 && rig.peer.requests.size() == 1, true);
        const CloudPeerRequest &seen = rig.peer.requests.first();
        QVERIFY(seen.signatureOk);
        // The header is the Base64 form of the 16 raw digest bytes, not of their hexadecimal text.
        QCOMPARE(seen.header("content-md5"),
                 QCryptographicHash::hash(picture, QCryptographicHash::Md5).toBase64());
        // The test gives the attachment no id, so the one used for the upload is read from the
        // path and serves as key to what the peer stored.
        const QString id = seen.path.mid(QStringLiteral("/sarvon/v1/attachment/").size());
        QCOMPARE(rig.peer.attachments.value(id).first, QByteArray("image/jpeg"));
        QCOMPARE(rig.peer.attachments.value(id).second, picture);
        // Delivers what is still queued, so that a late signal would be counted before the check
        // for none.
        QCoreApplication::processEvents();
        QCOMPARE(replies.count(), 0);
    }

    void attachmentAndJsonText()
    {
        QCOMPARE(jsonObjectToString(QJsonObject()), QStringLiteral("{\n}\n"));
        QCOMPARE(jsonObjectToString(QJsonObject{{"k", "\u00e9"}}),
                 QStringLiteral("{\n    \"k\": \"\u00e9\"\n}\n"));
        Attachment attachment;
        QVERIFY(attachment.attachmentId().isNull());
        attachment.setContentType(QStringLiteral("image/png"));
        // Deliberately not the size of the content: the length is kept as set, and the five bytes
        // stored next must not change it.
        attachment.setContentLength(99);
        attachment.setContent(QByteArray("12345"));
        QCOMPARE(attachment.contentType(), QStringLiteral("image/png"));
        QCOMPARE(attachment.contentLength(), 99);
        QCOMPARE(attachment.property("content").toByteArray(), QByteArray("12345"));
        const QUuid id = QUuid::createUuid();
        // setProperty() returns true for a declared property. For an unknown name it would add a
        // dynamic one and return false.
        QVERIFY(attachment.setProperty("attachmentId", QVariant::fromValue(id)));
        QCOMPARE(attachment.attachmentId(), id);
        QCOMPARE(attachment.content(), QByteArray("12345"));
    }

    void logsHoldNoAnswers()
    {
        // Created before open(), so the lines logged while the session and question are set up are
        // searched as well.
        LogCapture log;
        Session session(&rig.protocol);
        NimbQuestion question;
        open(session, question);
        session.createVoteHttpRequest();
        ErrResp err;
        const QString reply = session.getQuestionResults(credentials.get(), &question, err);
        // Proves that the reply held answers and, with the next check, that something was logged;
        // otherwise the search below could pass with nothing to find.
        QVERIFY(reply.contains("rawAnswer"));
        QVERIFY(!log.lines().isEmpty());
        for (const QString &line : log.lines())
            for (const char *fragment : {"rawAnswer", "3c1e5f0a-8b2d-4c6e-9f1a-2b3c4d5e6f70", "PHONE"})
                QVERIFY2(!line.contains(QLatin1String(fragment)), qPrintable(line));
    }
};

// Creates a QCoreApplication, whose event loop the waits above rely on, and needs no display.
QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
