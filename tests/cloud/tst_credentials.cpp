// The account requests against the cloud peer, and what their logs hold.
#include "cloud/credentials.h"
#include "cloudrig.h"
#include "support/logcapture.h"

#include <QJsonDocument>
#include <QtTest>

// Every test builds its own Credentials on the rig's shared protocol, makes its requests against
// the emulated cloud peer, and then checks both sides: what the object returned or stored, and
// what the peer recorded. The rig is started once for the class, and init() empties the peer's
// request record, so the exact request counts below cover a single test or data row.
class TestCredentials : public QObject
{
    Q_OBJECT

    CloudRig rig;

private slots:
    void initTestCase() { rig.setUp(); }

    // Qt Test runs this before each test function and before each data row. Without it, requests
    // of an earlier test would break checks such as "exactly one", and a scripted answer could
    // carry over into a test that expects the peer's own reply.
    void init()
    {
        rig.peer.requests.clear();
        rig.peer.clearScripts();
    }

    void accountCreation_data()
    {
        QTest::addColumn<QString>("discipline");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("keys");
        // The keys that go out in every row. Rows with optional fields append theirs at the end,
        // so the combined list is no longer in alphabetical order and is sorted before the
        // comparison.
        const QStringList five{"email", "firstName", "institutionId", "lastName", "password"};
        // A null discipline and role must leave their keys out of the body altogether. Sending
        // them as empty strings would give seven keys instead of five and fail the row.
        QTest::newRow("neither") << QString() << QString() << five;
        QTest::newRow("discipline") << QStringLiteral("Physics") << QString()
                                    << (five + QStringList{"discipline"});
        QTest::newRow("both") << QStringLiteral("Physics") << QStringLiteral("r-lecturer")
                              << (five + QStringList{"discipline", "primaryRole"});
    }

    void accountCreation()
    {
        QFETCH(QString, discipline);
        QFETCH(QString, role);
        QFETCH(QStringList, keys);
        Credentials credentials(&rig.protocol);
        const QUuid institution = QUuid::createUuid();
        const QString email = QStringLiteral("new.%1@example.edu").arg(QTest::currentDataTag()).remove(' ');
        ErrResp err;
        const QString reply = credentials.requestAccountCreation(
            institution, discipline, role, QStringLiteral("Grace"), QStringLiteral("Hopper"), email,
            QStringLiteral("s3cret!"), err);
        // On failure the returned text is printed with the test result, which shows the service's
        // answer along with the failed flag.
        QVERIFY2(!err.bErr, qPrintable(reply));

        const QList<CloudPeerRequest> creations =
            rig.peer.requestsTo("PUT", QStringLiteral("/sarvon/v3/account/create/facilitator"));
        QCOMPARE(creations.size(), 1);
        // The request goes out unsigned because the id and key used for signing only come back in
        // its reply.
        QVERIFY(!creations.first().isSigned);
        QCOMPARE(creations.first().header("content-type"), QByteArray("application/json;charset=UTF-8"));
        const QJsonObject body = creations.first().json();
        // QJsonObject::keys() returns the keys sorted, so the expected list needs the same order.
        // For "both", sorting moves discipline to the front and leaves primaryRole at the end.
        QStringList sent = body.keys();
        std::sort(keys.begin(), keys.end());
        QCOMPARE(sent, keys);
        // QUuid::toString() puts braces around the text by default; the body must hold the id
        // without them.
        QCOMPARE(body.value("institutionId").toString(), institution.toString(QUuid::WithoutBraces));

        // The account just created is the last in the peer's list. Comparing with it proves that
        // the id and key were taken from the reply, since the test itself never sets them.
        const CloudPeer::Account &created = rig.peer.accounts.last();
        QCOMPARE(created.email, email);
        QCOMPARE(credentials.getUserId(), created.userId);
        QCOMPARE(credentials.getSecKey(), created.secKey);
        // The disciplines follow, signed with the new key.
        const QList<CloudPeerRequest> lists =
            rig.peer.requestsTo("GET", QStringLiteral("/sarvon/v1/course/disciplines"));
        // The test makes no call for the disciplines, so this one request was sent by the account
        // creation itself. A good signature means that the new id and key were already in place
        // when it went out.
        QCOMPARE(lists.size(), 1);
        QVERIFY(lists.first().signatureOk);
    }

    void loginAdoptsTheAccountAndCachesDisciplines()
    {
        const CloudPeer::Account &ada =
            rig.peer.addAccount(QStringLiteral("ada@example.edu"), QStringLiteral("pw-ada"));
        Credentials credentials(&rig.protocol);
        ErrResp err;
        const QString reply =
            credentials.requestLogin(QStringLiteral("ada@example.edu"), QStringLiteral("pw-ada"), err);
        QVERIFY(!err.bErr);
        // The reply is handed back as JSON text that can still be parsed, with the id written
        // without braces.
        QCOMPARE(QJsonDocument::fromJson(reply.toUtf8()).object().value("userid").toString(),
                 ada.userId.toString(QUuid::WithoutBraces));
        QCOMPARE(credentials.getUserId(), ada.userId);
        QCOMPARE(credentials.getSecKey(), ada.secKey);
        // A login that succeeds is sent once; only a failing one is repeated, as
        // failingLoginIsSentTwice() shows.
        QCOMPARE(rig.peer.requestsTo("PUT", QStringLiteral("/sarvon/v1/account/login")).size(), 1);

        ErrResp listErr;
        QCOMPARE(credentials.requestCourseDisciplines(listErr), rig.peer.disciplines);
        // The count is still one after the explicit call above. The login had fetched the list
        // already, and requestCourseDisciplines() answered from that copy.
        QCOMPARE(rig.peer.requestsTo("GET", QStringLiteral("/sarvon/v1/course/disciplines")).size(), 1);
    }

    // Only a 2xx reply whose "userid" and "seckey" are both ids of the
    // service's form replaces the account, both ids together.
    void loginRepliesOfAnotherShapeKeepTheAccount_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("adopted");
        const QByteArray id = "8d5e7c7a-2b1f-4c57-9e55-0e8a8f0d1c21";
        const QByteArray key = "0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0";
        QTest::newRow("account") << 200
                                 << QByteArray("{\"userid\":\"" + id + "\",\"seckey\":\"" + key + "\"}")
                                 << true;
        // The case of the hex digits does not matter: both ids are compared as QUuid values, so
        // the upper-case text equals the lower-case ids expected by the test.
        QTest::newRow("upper-case hex")
            << 200 << QByteArray("{\"userid\":\"" + id.toUpper() + "\",\"seckey\":\"" + key.toUpper() + "\"}")
            << true;
        // The body is a complete account, so only the status can be the reason for refusing it.
        QTest::newRow("redirect with an account")
            << 302 << QByteArray("{\"userid\":\"" + id + "\",\"seckey\":\"" + key + "\"}") << false;
        // Both keys are present but hold the wrong JSON types; a number or an array must not be
        // turned into an id.
        QTest::newRow("number and array") << 200 << QByteArray(R"({"userid":12345,"seckey":["x"]})") << false;
        QTest::newRow("no secret key") << 200 << QByteArray("{\"userid\":\"" + id + "\"}") << false;
        // QUuid itself reads braced text, so this row needs a stricter check of the text than
        // converting it and testing for null.
        QTest::newRow("braced") << 200
                                << QByteArray("{\"userid\":\"{" + id + "}\",\"seckey\":\"{" + key + "}\"}")
                                << false;
        // One extra character after a complete id, 37 instead of 36, is enough to refuse the whole
        // reply, although the key beside it is good.
        QTest::newRow("id and more") << 200
                                     << QByteArray("{\"userid\":\"" + id + "x\",\"seckey\":\"" + key + "\"}")
                                     << false;
        // This text has the right form but gives the null QUuid, the same value as having no
        // account, so it does not count as an id.
        QTest::newRow("all zeros")
            << 200
            << QByteArray("{\"userid\":\"00000000-0000-0000-0000-000000000000\",\"seckey\":\"" + key + "\"}")
            << false;
    }
    void loginRepliesOfAnotherShapeKeepTheAccount()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, adopted);
        CloudPeer::Script answer;
        answer.status = status;
        answer.body = body;
        if (status == 302)
            answer.headers << qMakePair(QByteArray("Location"), QByteArray("https://127.0.0.1:1/x"));
        rig.peer.script("PUT", QStringLiteral("/sarvon/v1/account/login"), answer);
        Credentials credentials(&rig.protocol);
        // The account is set to random ids first. Starting from null ids, a login that wrongly
        // cleared the account would look the same as one that kept it.
        const QUuid oldId = QUuid::createUuid(), oldKey = QUuid::createUuid();
        credentials.setUserId(oldId);
        credentials.setSecKey(oldKey);
        ErrResp err;
        credentials.requestLogin(QStringLiteral("ada@example.edu"), QStringLiteral("pw"), err);
        // The error flag follows the status alone. A 200 reply with an unusable body leaves bErr
        // false and the old account in place, so a caller cannot conclude from bErr that the
        // account was replaced.
        QCOMPARE(err.bErr, status != 200);
        QCOMPARE(credentials.getUserId(),
                 adopted ? QUuid(QStringLiteral("8d5e7c7a-2b1f-4c57-9e55-0e8a8f0d1c21")) : oldId);
        QCOMPARE(credentials.getSecKey(),
                 adopted ? QUuid(QStringLiteral("0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0")) : oldKey);
        // isAccountReply() sees only the body, not the status. In the 302 row it therefore returns
        // true while the login still keeps the old account.
        QCOMPARE(Credentials::isAccountReply(QJsonDocument::fromJson(body).object()),
                 adopted || status == 302);
    }

    void failingLoginIsSentTwice()
    {
        Credentials credentials(&rig.protocol);
        ErrResp err;
        const QString reply =
            credentials.requestLogin(QStringLiteral("ada@example.edu"), QStringLiteral("wrong"), err);
        QVERIFY(err.bErr);
        QCOMPARE(err.httpStatus, 401);
        // Both requests are the login itself, as the next line shows. The total of two also proves
        // that no request for the disciplines follows a failed login.
        QCOMPARE(rig.peer.requests.size(), 2);
        QCOMPARE(rig.peer.requestsTo("PUT", QStringLiteral("/sarvon/v1/account/login")).size(), 2);
        // A new Credentials has a null id, and the refused login must leave it that way.
        QVERIFY(credentials.getUserId().isNull());
        QVERIFY(QJsonDocument::fromJson(reply.toUtf8()).object().contains("error"));
    }

    void failedListIsAskedAgain()
    {
        const CloudPeer::Account &bob =
            rig.peer.addAccount(QStringLiteral("bob@example.edu"), QStringLiteral("pw-bob"));
        Credentials credentials(&rig.protocol);
        // Setting the id and key directly avoids a login, which would fetch the disciplines by
        // itself and upset the request count at the end.
        credentials.setUserId(bob.userId);
        credentials.setSecKey(bob.secKey);
        CloudPeer::Script refuse;
        refuse.status = 500;
        refuse.body = "{\"error\":{\"code\":500,\"desc\":\"down\"}}";
        // The refusal is used up by the first request, so the second one gets the peer's normal
        // list.
        refuse.times = 1;
        rig.peer.script("GET", QStringLiteral("/sarvon/v1/course/disciplines"), refuse);
        ErrResp err;
        QVERIFY(credentials.requestCourseDisciplines(err).isEmpty());
        QVERIFY(err.bErr);
        QCOMPARE(credentials.requestCourseDisciplines(err), rig.peer.disciplines);
        QCOMPARE(credentials.requestCourseDisciplines(err), rig.peer.disciplines);
        // Three calls make two requests: the first fails and nothing is kept, the second fetches
        // the list, and the third is answered from the stored copy. Caching the failure would
        // leave the count at one; caching nothing would make it three.
        QCOMPARE(rig.peer.requests.size(), 2);
    }

    void primaryRolesInReplyOrder()
    {
        const CloudPeer::Account &cy =
            rig.peer.addAccount(QStringLiteral("cy@example.edu"), QStringLiteral("pw-cy"));
        Credentials credentials(&rig.protocol);
        credentials.setUserId(cy.userId);
        credentials.setSecKey(cy.secKey);
        QStringList names, ids;
        // Names and ids are collected from the same objects in one pass, so equal positions belong
        // together. The results must keep that pairing, since the two arrays are returned
        // separately.
        for (const QJsonValue &role : rig.peer.primaryRoles) {
            names << role.toObject().value("name").toString();
            ids << role.toObject().value("id").toString();
        }
        // The second round starts with a new, empty roleIds, so an answer from the stored copy has
        // to fill in the ids as well as the names.
        for (int round = 0; round < 2; ++round) {
            QJsonArray roleIds;
            ErrResp err;
            const QJsonArray got = credentials.requestPrimaryRoles(roleIds, err);
            QCOMPARE(QJsonValue(got).toVariant().toStringList(), names);
            QCOMPARE(QJsonValue(roleIds).toVariant().toStringList(), ids);
        }
        // Two rounds but one request: the second was answered without asking the service.
        QCOMPARE(rig.peer.requestsTo("GET", QStringLiteral("/sarvon/v1/data/primaryRoles")).size(), 1);
        QVERIFY(rig.peer.requests.first().signatureOk);
    }

    void keepAliveSendsNothing()
    {
        Credentials credentials(&rig.protocol);
        ErrResp err;
        // The error object is filled with values beforehand, so that any write to it, even a reset
        // to "no error", would show in the checks below.
        err.bErr = true;
        err.errCode = 9;
        QVERIFY(credentials.requestKeepConnectionAlive(QStringLiteral("a@b"), QStringLiteral("pw"), err)
                    .isEmpty());
        QVERIFY(err.bErr);
        QCOMPARE(err.errCode, 9);
        QVERIFY(rig.peer.requests.isEmpty());
    }

    void logsHoldNoSecret()
    {
        const CloudPeer::Account &dee = rig.peer.addAccount(QStringLiteral("dee@example.edu"),
                                                            QStringLiteral("Pa55-word-dee"), "Dee", "Quinn");
        // The capture has to exist before the login runs, or the lines written during the login
        // would be missed.
        LogCapture log;
        Credentials credentials(&rig.protocol);
        ErrResp err;
        const QString reply = credentials.requestLogin(dee.email, dee.password, err);
        QVERIFY(!err.bErr);
        QJsonArray ids;
        credentials.requestPrimaryRoles(ids, err);
        // Without any captured line the loop below would check nothing and the test would pass for
        // the wrong reason.
        QVERIFY(!log.lines().isEmpty());
        const QString secKey = dee.secKey.toString(QUuid::WithoutBraces);
        // The last request is the one for the primary roles, sent after the login, so its header
        // belongs to the account's own key.
        const QByteArray authorization = rig.peer.requests.last().header("authorization");
        QVERIFY(!authorization.isEmpty());
        for (const QString &line : log.lines()) {
            QVERIFY2(!line.contains(dee.password), qPrintable(line));
            // The key is searched for regardless of case, since a UUID may be written with
            // upper-case digits too.
            QVERIFY2(!line.contains(secKey, Qt::CaseInsensitive), qPrintable(line));
            // The first five characters of the header are skipped, so a log line that holds only
            // the remainder of the value is also caught.
            QVERIFY2(!line.contains(QString::fromLatin1(authorization.mid(5))), qPrintable(line));
            QVERIFY2(!line.contains(dee.email), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("Teaching assistant")), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("Quinn")), qPrintable(line));
        }
        QVERIFY(!reply.isEmpty());
    }
};

// The guiless main creates a QCoreApplication, so these tests need no display. The .moc include
// after it is required because a Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCredentials)
#include "tst_credentials.moc"
