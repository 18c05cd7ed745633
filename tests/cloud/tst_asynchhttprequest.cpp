// The signed transport against the cloud peer: what it signs and sends, a
// wrong key, time-outs and late replies, a busy transport, a wait cut short
// from another thread, asynchronous replies, redirects and oversized
// replies, and the client tag.
#include "cloud/asynchhttprequest.h"
#include "cloud/credentials.h"
#include "cloudrig.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

#include <thread>

namespace {

// Full carries the peer account's ids, NullIds is a Credentials object whose ids were never set,
// and None means that a null pointer is passed in place of the object.
enum class Account { Full, NullIds, None };

// Base64 of the 16 raw digest bytes, not of their hexadecimal text, which is the form the
// content-md5 header is compared with.
QByteArray md5(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toBase64();
}

} // namespace

// Tests that send build a transport of their own, so a lowered wait limit, a size limit or a
// lasting cut ends with the test. The rig, its peer and the account are shared by all of them. The
// peer handles requests on the test's own thread, so it answers only while that thread processes
// events, as it does inside a transport's wait.
class TestAsynchHttpRequest : public QObject
{
    Q_OBJECT

    CloudRig rig;
    // Address of the record that addAccount returned by reference; it is not owned here and is set
    // once, before the first test runs.
    CloudPeer::Account *account = nullptr;

    // An account as the client holds it after a log-in.
    void fill(Credentials &credentials, Account kind)
    {
        // For the other kinds the object stays as constructed; the signing test expects such an
        // account to sign with null UUIDs.
        if (kind == Account::Full) {
            credentials.setUserId(account->userId);
            credentials.setSecKey(account->secKey);
        }
    }

private slots:
    void initTestCase()
    {
        // Lets a signal spy record the reply pointer that QNetworkAccessManager::finished carries.
        qRegisterMetaType<QNetworkReply *>();
        rig.setUp();
        account = &rig.peer.addAccount(QStringLiteral("ada@example.edu"), QStringLiteral("pw"));
    }

    // QtTest runs this before every test and every data row. Clearing the request list is what
    // lets tests expect exactly one request and read it with first(). The count of bad signatures
    // is not reset here, so a test has to compare it with an earlier reading.
    void init()
    {
        rig.peer.requests.clear();
        rig.peer.clearScripts();
        rig.protocol.tag.clear();
    }

    void signsWhatItSends_data()
    {
        // 0 is GET, 1 POST, 2 PUT and 3 DELETE, the numbers that methodText takes too.
        QTest::addColumn<int>("method");
        QTest::addColumn<QByteArray>("bodyJson"); // empty: no body object
        QTest::addColumn<QByteArray>("raw");      // empty: no raw bytes
        QTest::addColumn<QByteArray>("callerType");
        QTest::addColumn<int>("accountKind");
        // What goes on the wire and into the signature.
        QTest::addColumn<bool>("isSigned");
        // Kept apart from sentBody because the two differ for GET and DELETE, where a body object
        // is signed but not sent.
        QTest::addColumn<QByteArray>("signedBody"); // the bytes the digest and length cover
        QTest::addColumn<QByteArray>("sentBody");
        QTest::addColumn<QByteArray>("signedType");
        QTest::addColumn<QByteArray>("typeHeader"); // empty: no header
        QTest::addColumn<QByteArray>("lengthText");

        // toJson() indents by default, so the expected bytes are the 15 of the indented form with
        // its line breaks, not the 7 of {"a":1}. Digest and length have to be taken over that same
        // form.
        const QByteArray a1 = QJsonDocument(QJsonObject{{"a", 1}}).toJson();
        // The count of 13 is four high bytes, the eight of " picture" and the literal's closing
        // zero. Such a body survives only if it is handled as bytes and never as text.
        const QByteArray jpeg = QByteArray("\xff\xd8\xff\xe0 picture", 13);
        const QByteArray def = AsynchHttpRequest::defaultContentType;
        const int full = int(Account::Full);
        QTest::newRow("GET, no body") << 0 << QByteArray() << QByteArray() << QByteArray() << full << true
                                      << QByteArray() << QByteArray() << def << def << QByteArray();
        // For a signed request an empty object counts as no body: the expected values are those of
        // the row above.
        QTest::newRow("GET, empty object")
            << 0 << QByteArray("{}") << QByteArray() << QByteArray() << full << true << QByteArray()
            << QByteArray() << def << def << QByteArray();
        // A PUT without a body signs the length "0" and an empty type, whereas a GET without one
        // signs an empty length and the default type.
        QTest::newRow("PUT, no body")
            << 2 << QByteArray() << QByteArray() << QByteArray() << full << true << QByteArray()
            << QByteArray() << QByteArray() << QByteArray() << QByteArray("0");
        QTest::newRow("POST {a:1}") << 1 << QByteArray("{\"a\":1}") << QByteArray() << QByteArray() << full
                                    << true << a1 << a1 << def << def << QByteArray::number(a1.size());
        QTest::newRow("PUT image") << 2 << QByteArray() << jpeg << QByteArray("image/jpeg") << full << true
                                   << jpeg << jpeg << QByteArray("image/jpeg") << QByteArray("image/jpeg")
                                   << QByteArray::number(jpeg.size());
        // Nothing is sent as a body, yet the digest and the length "15" in the signature come from
        // the indented object.
        QTest::newRow("GET signs an unsent body")
            << 0 << QByteArray("{\"a\":1}") << QByteArray() << QByteArray() << full << true << a1
            << QByteArray() << def << def << QByteArray::number(a1.size());
        QTest::newRow("DELETE signs an unsent body")
            << 3 << QByteArray("{\"a\":1}") << QByteArray() << QByteArray() << full << true << a1
            << QByteArray() << def << def << QByteArray::number(a1.size());
        // Null ids together with a body object switch signing off. The transport then sets no
        // type, and the form type expected here is the one Qt adds to a POST that has none.
        QTest::newRow("null ids, body object: unsigned")
            << 1 << QByteArray("{\"a\":1}") << QByteArray() << QByteArray() << int(Account::NullIds) << false
            << QByteArray() << a1 << QByteArray() << QByteArray("application/x-www-form-urlencoded")
            << QByteArray();
        // The same null ids without a body object are signed, with the null UUID as both user and
        // key.
        QTest::newRow("null ids, no body object: signed")
            << 0 << QByteArray() << QByteArray() << QByteArray() << int(Account::NullIds) << true
            << QByteArray() << QByteArray() << def << def << QByteArray();
        // Without an account the empty object does go out, as its indented text. No type header is
        // expected, since Qt adds its form type to a POST and not to a PUT.
        QTest::newRow("no account: unsigned, empty object sent")
            << 2 << QByteArray("{}") << QByteArray() << QByteArray() << int(Account::None) << false
            << QByteArray() << QJsonDocument(QJsonObject()).toJson() << QByteArray() << QByteArray()
            << QByteArray();
    }

    void signsWhatItSends()
    {
        QFETCH(int, method);
        QFETCH(QByteArray, bodyJson);
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, callerType);
        QFETCH(int, accountKind);
        QFETCH(bool, isSigned);
        QFETCH(QByteArray, signedBody);
        QFETCH(QByteArray, sentBody);
        QFETCH(QByteArray, signedType);
        QFETCH(QByteArray, typeHeader);
        QFETCH(QByteArray, lengthText);

        Credentials credentials(&rig.protocol);
        fill(credentials, Account(accountKind));
        // The Credentials object exists in every row, but for None the transport gets a null
        // pointer instead of it.
        Credentials *accountArg = Account(accountKind) == Account::None ? nullptr : &credentials;
        AsynchHttpRequest transport(&rig.protocol);
        QNetworkRequest request(rig.url(QStringLiteral("/sarvon/v1/echo")));
        if (!callerType.isEmpty())
            request.setRawHeader("Content-Type", callerType);
        QJsonObject object = QJsonDocument::fromJson(bodyJson).object();
        // Empty bodyJson gives a null pointer, while "{}" gives a pointer to an empty object; the
        // rows treat these as different cases.
        QJsonObject *body = bodyJson.isEmpty() ? nullptr : &object;
        QByteArray *rawArg = raw.isEmpty() ? nullptr : &raw;
        ErrResp err;
        switch (method) {
        case 0:
            transport.getRequest(request, accountArg, body, err, false, rawArg);
            break;
        case 1:
            transport.postRequest(request, accountArg, body, err, false, rawArg);
            break;
        case 2:
            transport.putRequest(request, accountArg, body, err, false, rawArg);
            break;
        default:
            // deleteRequest takes one more argument than the others, between the error and the
            // asynchronous flag, so the flag is not in the same position.
            transport.deleteRequest(request, accountArg, body, err, 10000, false, rawArg);
        }

        // One call must cause exactly one request, which also makes first() below the right one.
        QCOMPARE(rig.peer.requests.size(), 1);
        const CloudPeerRequest &seen = rig.peer.requests.first();
        QCOMPARE(seen.method, AsynchHttpRequest::methodText(method));
        QCOMPARE(seen.body, sentBody);
        QCOMPARE(seen.header("content-type"), typeHeader);
        QCOMPARE(seen.isSigned, isSigned);
        // The rest checks the signature and the headers that belong to it, which an unsigned
        // request does not have.
        if (!isSigned)
            return;
        // An empty body gives an empty digest, not the MD5 of zero bytes.
        const QByteArray digest = signedBody.isEmpty() ? QByteArray() : md5(signedBody);
        // Also where get and deleteResource send no body.
        QCOMPARE(seen.header("content-md5"), digest);
        // The date is read back from the request because the client chose it when sending; the
        // signature can then be recomputed without comparing clocks.
        const QByteArray date = seen.header("date");
        const QUuid key = Account(accountKind) == Account::Full ? account->secKey : QUuid();
        const QUuid user = Account(accountKind) == Account::Full ? account->userId : QUuid();
        // The signed text is method, digest, type, length and date joined by commas. Empty fields
        // keep their commas: a PUT without a body gives "PUT,,,0," and then the date.
        const QByteArray text = AsynchHttpRequest::methodText(method) + ',' + digest + ',' + signedType +
                                ',' + lengthText + ',' + date;
        // Four commas for five fields, so no field may contain one itself. A date written as "Thu,
        // 05 Mar" would make five and blur the borders between fields.
        QCOMPARE(text.count(','), 4);
        // The user id goes out as base64 of its 16 bytes in RFC 4122 order, followed by a colon
        // and the signature made with the account's key.
        QCOMPARE(seen.header("authorization"),
                 "SRVN " + user.toRfc4122().toBase64() + ':' + CloudPeer::signature(text, key));
        // With null ids the header is well formed and matches the text, but the peer still does
        // not accept it.
        QCOMPARE(seen.signatureOk, Account(accountKind) == Account::Full);
    }

    void dateIsEnglishInEveryLocale()
    {
        // A default-constructed QLocale is a copy of the current default, kept so that it can be
        // put back.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QDateTime moment(QDate(2026, 3, 5), QTime(7, 8, 9), Qt::UTC);
        const QString text = AsynchHttpRequest::dateText(moment);
        // Restored before the comparisons, because a failing QCOMPARE returns from the test at
        // once and would leave the German locale in force for the tests that follow.
        QLocale::setDefault(previous);
        // The day has no leading zero and the text has no comma, which the comma-separated text to
        // sign depends on.
        QCOMPARE(text, QStringLiteral("Thu Mar 5 07:08:09 2026 GMT"));
        QCOMPARE(text, moment.toString(Qt::TextDate));
    }

    void wrongKeyIsRefused()
    {
        Credentials credentials(&rig.protocol);
        credentials.setUserId(account->userId);
        credentials.setSecKey(QUuid::createUuid()); // not the account's
        AsynchHttpRequest transport(&rig.protocol);
        ErrResp err;
        // A marker value: it must still be 5 after the call, although the reply's body carries an
        // error code of its own.
        err.appErrCode = 5;
        // The counter runs on through the whole program, so only its increase by one is checked.
        const int before = rig.peer.badSignatures;
        const QString reply =
            transport.getRequest(QNetworkRequest(rig.url(QStringLiteral("/sarvon/v1/course/disciplines"))),
                                 &credentials, nullptr, err);
        QCOMPARE(rig.peer.badSignatures, before + 1);
        QVERIFY(err.bErr);
        QCOMPARE(err.errCode, int(QNetworkReply::AuthenticationRequiredError));
        QVERIFY(!err.errStr.isEmpty());
        QCOMPARE(err.httpStatus, 401);
        QCOMPARE(err.appErrCode, 5); // the service's error fields are not the transport's
        // The body of an error reply is still handed back, so the caller can read the service's
        // own error object from it.
        QCOMPARE(
            QJsonDocument::fromJson(reply.toUtf8()).object().value("error").toObject().value("code").toInt(),
            401);
    }

    // With neither an account nor a body object the call returns an empty text and no request
    // leaves the client. An empty object instead of the null pointer would be sent, as the signing
    // rows show.
    void unsignedWithoutBodyObjectSendsNothing()
    {
        AsynchHttpRequest transport(&rig.protocol);
        ErrResp err;
        QVERIFY(transport
                    .putRequest(QNetworkRequest(rig.url(QStringLiteral("/sarvon/v1/echo"))), nullptr, nullptr,
                                err)
                    .isEmpty());
        QVERIFY(rig.peer.requests.isEmpty());
    }

    void timeOutAndLateReply()
    {
        Credentials credentials(&rig.protocol);
        fill(credentials, Account::Full);
        AsynchHttpRequest transport(&rig.protocol);
        QSignalSpy asyncReplies(&transport, &AsynchHttpRequest::on_courseRosterReceived);

        // Silent peer.
        CloudPeer::Script silent;
        silent.silent = true;
        rig.peer.script("GET", QStringLiteral("/sarvon/v1/silent"), silent);
        // Applies to the silent and to the late request; it is raised again before the third one.
        transport.setWaitLimit(100);
        ErrResp err;
        QString reply = transport.getRequest(QNetworkRequest(rig.url(QStringLiteral("/sarvon/v1/silent"))),
                                             &credentials, nullptr, err);
        QVERIFY(reply.isEmpty());
        QVERIFY(err.bErr);
        QCOMPARE(err.errCode, 701);
        QCOMPARE(err.errStr, QStringLiteral("Network connection timed out"));
        // No status line ever arrived, so the status stays at -1 instead of 0 or an HTTP code.
        QCOMPARE(err.httpStatus, -1);

        // A reply that comes after the bound, while the next request waits
        // for its own.
        CloudPeer::Script late;
        late.body = "{\"late\":true}";
        // The request is given up after 100 ms and its reply comes at about 300 ms. The next
        // request starts at about 100 ms and is answered 600 ms later, near 700 ms, so the late
        // reply falls inside its wait.
        late.delayMs = 300;
        late.times = 1;
        rig.peer.script("GET", QStringLiteral("/sarvon/v1/late"), late);
        ErrResp lateErr;
        QVERIFY(transport
                    .getRequest(QNetworkRequest(rig.url(QStringLiteral("/sarvon/v1/late"))), &credentials,
                                nullptr, lateErr)
                    .isEmpty());
        QCOMPARE(lateErr.errCode, 701);
        CloudPeer::Script next;
        next.body = "{\"next\":true}";
        next.delayMs = 600;
        rig.peer.script("GET", QStringLiteral("/sarvon/v1/next"), next);
        // The next reply takes 600 ms, so the limit of 100 ms would end this wait too early.
        transport.setWaitLimit(10000);
        ErrResp nextErr;
        reply = transport.getRequest(QNetworkRequest(rig.url(QStringLiteral("/sarvon/v1/next"))),
                                     &credentials, nullptr, nextErr);
        // Had the wait ended on whichever reply came first, the text here would be the late one.
        QCOMPARE(reply, QStringLiteral("{\"next\":true}"));
        QVERIFY(!nextErr.bErr);
        QCOMPARE(nextErr.httpStatus, 200);
        // The late reply must not change the result its caller already has, nor come out through
        // the asynchronous signal.
        QCOMPARE(lateErr.errCode, 701);
        QCOMPARE(asyncReplies.count(), 0);
    }

    void busyTransportRefusesAtOnce()
    {
        Credentials credentials(&rig.protocol);
        fill(credentials, Account::Full);
        AsynchHttpRequest transport(&rig.protocol);
        CloudPeer::Script held;
        held.body = "{\"first\":true}";
        held.held = true;
        rig.peer.script("GET", QStringLiteral("/sarvon/v1/first"), held);

        ErrResp second;
        // Starts as a non-empty text so that the check for empty proves the refused call returned
        // an empty one.
        QString secondReply = QStringLiteral("untouched");
        bool asked = false;
        // The second request comes from the event processing of the first's wait.
        QMetaObject::Connection once = connect(&rig.peer, &CloudPeer::requestHandled, this, [&] {
            if (asked)
                return;
            // Set before the nested call, so that a further requestHandled signal cannot start the
            // sequence again.
            asked = true;
            QVERIFY(transport.isWaiting());
            secondReply = transport.getRequest(QNetworkRequest(rig.url(QStringLiteral("/sarvon/v1/second"))),
                                               &credentials, nullptr, second);
            // Queued, so the held reply is let go only after this handler has returned. The first
            // request is therefore still waiting for as long as the second call lasts.
            QMetaObject::invokeMethod(
                &rig.peer.server, [this] { rig.peer.server.releaseHeld(); }, Qt::QueuedConnection);
        });
        ErrResp first;
        const QString firstReply = transport.getRequest(
            QNetworkRequest(rig.url(QStringLiteral("/sarvon/v1/first"))), &credentials, nullptr, first);
        // The handler captures locals of this test by reference and the peer outlives them, so the
        // connection has to go.
        disconnect(once);
        // A failed check inside the handler leaves only the handler, and a handler that never ran
        // fails nothing; this line catches the second case.
        QVERIFY(asked);
        QVERIFY(second.bErr);
        QCOMPARE(second.errCode, 702);
        QCOMPARE(second.errStr, QStringLiteral("QEventLoop::exec: instance has already called exec()"));
        QVERIFY(secondReply.isEmpty());
        // The refusal comes before anything is sent, and the first request still gets its own
        // reply undisturbed.
        QCOMPARE(rig.peer.requestsTo("GET", QStringLiteral("/sarvon/v1/second")).size(), 0);
        QCOMPARE(firstReply, QStringLiteral("{\"first\":true}"));
        QVERIFY(!first.bErr);
        QCOMPARE(first.httpStatus, 200);
    }

    // Another thread cuts the wait under way short: the request fails at
    // once (703) and the next one is answered; cut for good, the transport
    // sends nothing more.
    void cutShortFromAnotherThread()
    {
        Credentials credentials(&rig.protocol);
        fill(credentials, Account::Full);
        AsynchHttpRequest transport(&rig.protocol);
        CloudPeer::Script held;
        held.held = true;
        held.times = 1;
        rig.peer.script("GET", QStringLiteral("/sarvon/v1/stalled"), held);
        const auto cutFromAThread = [&transport](bool refuseLater) {
            // The join blocks the thread that is waiting in getRequest, since the handler runs
            // inside that wait. cutShort therefore has to return without needing this thread's
            // event loop, or both would hang.
            std::thread cutter([&transport, refuseLater] { transport.cutShort(refuseLater); });
            cutter.join();
        };
        QMetaObject::Connection once =
            connect(&rig.peer, &CloudPeer::requestHandled, this, [&] { cutFromAThread(false); });
        QElapsedTimer clock;
        clock.start();
        ErrResp err;
        QVERIFY(transport
                    .getRequest(QNetworkRequest(rig.url(QStringLiteral("/sarvon/v1/stalled"))), &credentials,
                                nullptr, err)
                    .isEmpty());
        // Left connected, the handler would cut the next request short as well.
        disconnect(once);
        // Half the default limit is far from a time-out, so the wait can only have ended through
        // the cut.
        QVERIFY(clock.elapsed() < AsynchHttpRequest::defaultWaitLimit / 2);
        QVERIFY(err.bErr);
        QCOMPARE(err.errCode, AsynchHttpRequest::cutShortCode);
        QCOMPARE(err.httpStatus, -1);
        // The abandoned request's reply is released now, just before the next request, which must
        // still get its own text.
        rig.peer.server.releaseHeld();

        rig.peer.script("GET", QStringLiteral("/sarvon/v1/next"), {200, "{\"next\":true}"});
        ErrResp next;
        QCOMPARE(transport.getRequest(QNetworkRequest(rig.url(QStringLiteral("/sarvon/v1/next"))),
                                      &credentials, nullptr, next),
                 QStringLiteral("{\"next\":true}"));
        QVERIFY(!next.bErr);

        // No wait is under way this time; the argument true makes the refusal last for later
        // requests.
        cutFromAThread(true);
        ErrResp refused;
        QVERIFY(transport
                    .getRequest(QNetworkRequest(rig.url(QStringLiteral("/sarvon/v1/next"))), &credentials,
                                nullptr, refused)
                    .isEmpty());
        QCOMPARE(refused.errCode, AsynchHttpRequest::cutShortCode);
        // The one request counted is the answered one from before; the refused call added none.
        QCOMPARE(rig.peer.requestsTo("GET", QStringLiteral("/sarvon/v1/next")).size(), 1);
    }

    // Only a 2xx is an answer; a redirect fails with its status and gives
    // nothing of its body; a reply over the size limit fails unread, known
    // by its length or by the bytes read. Both routes alike.
    void replyStatusAndSize_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("withoutLength");
        QTest::addColumn<bool>("asynchronous");
        QTest::addColumn<bool>("failed");
        // The error code, with -1 standing for a reply without an error.
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("reply");
        const QByteArray login = R"({"userid":"8d5e7c7a-2b1f-4c57-9e55-0e8a8f0d1c21",)"
                                 R"("seckey":"0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0"})";
        // Against the test's limit of 150 bytes, 400 is clearly over and 150 exactly at it.
        const QByteArray big(400, 'x');
        const QByteArray atLimit(150, 'y');
        QTest::newRow("200") << 200 << login << false << false << false << -1 << login;
        QTest::newRow("302 with a log-in body")
            << 302 << login << false << false << true << 299 << QByteArray();
        QTest::newRow("302, asynchronous") << 302 << login << false << true << true << 299 << QByteArray();
        QTest::newRow("301 without length") << 301 << login << true << false << true << 299 << QByteArray();
        // An error status fails the request but, unlike a redirect, passes its body on, provided
        // the body is within the limit.
        QTest::newRow("error status keeps its body")
            << 404 << QByteArray(R"({"error":{"code":4}})") << false << false << true
            << int(QNetworkReply::ContentNotFoundError) << QByteArray(R"({"error":{"code":4}})");
        // The limit itself is still allowed; only a larger reply fails.
        QTest::newRow("at the limit") << 200 << atLimit << false << false << false << -1 << atLimit;
        QTest::newRow("over the limit by its length")
            << 200 << big << false << false << true << 299 << QByteArray();
        // Without a length header the size is not known beforehand, so the excess shows only while
        // reading. The result must be the same as when the length gives it away.
        QTest::newRow("over the limit by the bytes read")
            << 200 << big << true << false << true << 299 << QByteArray();
        QTest::newRow("over the limit, asynchronous")
            << 200 << big << true << true << true << 299 << QByteArray();
        // The size decides over the status: the code is that of an oversized reply and the body is
        // dropped, though the status reported is still 500.
        QTest::newRow("error body over the limit")
            << 500 << big << false << false << true << 299 << QByteArray();
    }

    void replyStatusAndSize()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, withoutLength);
        QFETCH(bool, asynchronous);
        QFETCH(bool, failed);
        QFETCH(int, code);
        QFETCH(QByteArray, reply);
        CloudPeer::Script answer;
        answer.status = status;
        answer.body = body;
        answer.withoutLength = withoutLength;
        // Gives redirects a real target on the same peer, so that following one would show up as a
        // second request.
        if (status / 100 == 3)
            answer.headers << qMakePair(
                QByteArray("Location"),
                rig.url(QStringLiteral("/sarvon/v1/elsewhere")).toString().toLatin1());
        // A roster path, because the asynchronous rows wait for on_courseRosterReceived, which
        // other paths do not emit.
        const QString path = QStringLiteral("/sarvon/v1/roster/course/7");
        rig.peer.script("GET", path, answer);
        Credentials credentials(&rig.protocol);
        fill(credentials, Account::Full);
        AsynchHttpRequest transport(&rig.protocol);
        // Checks the default before lowering it; at 150 bytes small bodies are enough to go over
        // the limit.
        QCOMPARE(transport.getReplySizeLimit(), httpReplySizeLimit);
        transport.setReplySizeLimit(150);

        ErrResp err;
        QString text;
        if (asynchronous) {
            QSignalSpy replies(&transport, &AsynchHttpRequest::on_courseRosterReceived);
            // The asynchronous call returns empty straight away. Its real outcome arrives with the
            // signal, text first and ErrResp second, and replaces err below.
            QVERIFY(transport.getRequest(QNetworkRequest(rig.url(path)), &credentials, nullptr, err, true)
                        .isEmpty());
            QVERIFY(replies.wait(10000));
            text = replies.first().at(0).toString();
            err = replies.first().at(1).value<ErrResp>();
        } else {
            text = transport.getRequest(QNetworkRequest(rig.url(path)), &credentials, nullptr, err);
        }
        QCOMPARE(err.bErr, failed);
        QCOMPARE(err.errCode, code);
        QCOMPARE(err.httpStatus, status);
        QCOMPARE(text.toUtf8(), reply);
        // The 301 row expects the same text as the 302 rows.
        if (status / 100 == 3)
            QCOMPARE(err.errStr, QStringLiteral("Found"));
        // Redirects and oversized replies share the code 299, so the message is what tells them
        // apart.
        if (code == 299 && status / 100 != 3)
            QCOMPARE(err.errStr, QStringLiteral("The reply is larger than 150 bytes; it was not read"));
        // Not followed.
        QVERIFY(rig.peer.requestsTo("GET", QStringLiteral("/sarvon/v1/elsewhere")).isEmpty());
    }

    void asynchronousReplies_data()
    {
        QTest::addColumn<QString>("path");
        // How many times the roster signal is expected: the replies to question and attachment
        // requests arrive without it.
        QTest::addColumn<int>("emitted");
        QTest::newRow("question") << QStringLiteral("/sarvon/v7/question/end/1") << 0;
        QTest::newRow("attachment") << QStringLiteral("/sarvon/v1/attachment/2") << 0;
        QTest::newRow("roster") << QStringLiteral("/sarvon/v1/roster/course/3") << 1;
    }

    void asynchronousReplies()
    {
        QFETCH(QString, path);
        QFETCH(int, emitted);
        CloudPeer::Script answer;
        answer.body = "[{\"id\":\"s1\"}]";
        rig.peer.script("GET", path, answer);
        Credentials credentials(&rig.protocol);
        fill(credentials, Account::Full);
        AsynchHttpRequest transport(&rig.protocol);
        QSignalSpy replies(&transport, &AsynchHttpRequest::on_courseRosterReceived);
        // Watches the transport's own network manager, found as its child object. This gives
        // something to wait for on the paths where no roster signal will come.
        QSignalSpy finished(transport.findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished);
        ErrResp err;
        // Set beforehand to show that starting an asynchronous request clears an old error.
        err.bErr = true;
        QVERIFY(
            transport.getRequest(QNetworkRequest(rig.url(path)), &credentials, nullptr, err, true).isEmpty());
        QVERIFY(!err.bErr);
        QVERIFY(finished.wait(10000));
        // Delivers whatever is still queued, so a signal that should not be emitted would be
        // counted too.
        QCoreApplication::processEvents();
        QCOMPARE(replies.count(), emitted);
        if (emitted) {
            QCOMPARE(replies.first().at(0).toString(), QStringLiteral("[{\"id\":\"s1\"}]"));
            const ErrResp result = replies.first().at(1).value<ErrResp>();
            QVERIFY(!result.bErr);
            QCOMPARE(result.httpStatus, 200);
        }
    }

    void clientTag_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("route"); // 0 signed, 1 unsigned, 2 registration
        QTest::addColumn<bool>("sent");
        const QString tag = QStringLiteral("Ballotix/INSTRUCTOR/7.28.0/linux/12//");
        QTest::newRow("none, signed") << QString() << 0 << false;
        QTest::newRow("tag, signed") << tag << 0 << true;
        QTest::newRow("none, unsigned") << QString() << 1 << false;
        QTest::newRow("tag, unsigned") << tag << 1 << true;
        // The registration route leaves the tag out even when the protocol has one.
        QTest::newRow("tag, registration service") << tag << 2 << false;
    }

    void clientTag()
    {
        QFETCH(QString, tag);
        QFETCH(int, route);
        QFETCH(bool, sent);
        rig.protocol.tag = tag;
        Credentials credentials(&rig.protocol);
        fill(credentials, Account::Full);
        AsynchHttpRequest transport(&rig.protocol);
        // The unsigned route needs a body object, because a call with neither account nor body
        // sends nothing.
        QJsonObject body{{"k", "v"}};
        ErrResp err;
        // All three routes use the same address, so a difference in the tag comes from the method
        // called and not from the path.
        const QNetworkRequest request(rig.url(QStringLiteral("/v1/instructor/registration/server/time")));
        if (route == 0)
            transport.getRequest(request, &credentials, nullptr, err);
        else if (route == 1)
            transport.putRequest(request, nullptr, &body, err);
        else
            transport.postRequestForInstructorRegistration(request, nullptr, &body, err);
        QCOMPARE(rig.peer.requests.size(), 1);
        const CloudPeerRequest &seen = rig.peer.requests.first();
        // Looks for the header itself, so that one sent with an empty value is not mistaken for
        // one left out.
        QCOMPARE(seen.headers.contains("client-tag"), sent);
        if (sent)
            QCOMPARE(seen.header("client-tag"), tag.toUtf8());
        // Registration requests are unsigned but do carry the default content type, unlike an
        // unsigned postRequest, which leaves the type to Qt.
        if (route == 2) {
            QVERIFY(!seen.isSigned);
            QCOMPARE(seen.header("content-type"), AsynchHttpRequest::defaultContentType);
        }
    }
};

// Runs the tests under a QCoreApplication, which gives the event loop that sockets and timers need
// without a display.
QTEST_GUILESS_MAIN(TestAsynchHttpRequest)
#include "tst_asynchhttprequest.moc"
