// The Brightspace client against the D2L peer over TLS with the test CA:
// signatures, the browser log-in through a test browser and the call-back
// port, the course list with its sections.
#include "d2ltestsetup.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

using d2ltest::writeConfig;
using d2ltest::writeWizard;

// The path has no leading slash because it is joined to the LMS address; the signed text in the
// tests below does start with one. The ":apiversion:" part is a placeholder that buildSignedUrl()
// replaces, with 1.4 unless the set-up forces another version.
const QString courseListPath = QStringLiteral("d2l/api/lp/:apiversion:/enrollments/myenrollments/");

// Builds one entry of the enrollment list the peer serves. The defaults describe a course the list
// must show, so a test states only what makes an entry different: a false flag or another type
// code should drop it.
QJsonObject enrollment(int id, const QString &name, const QString &code,
                       const QString &type = "Course Offering", bool canAccess = true, bool active = true)
{
    return QJsonObject{
        {"Access", QJsonObject{{"CanAccess", canAccess}, {"IsActive", active}}},
        {"OrgUnit",
         QJsonObject{{"Id", id}, {"Name", name}, {"Code", code}, {"Type", QJsonObject{{"Code", type}}}}}};
}

// Stands in for the user's browser: follows the token page to the call-back
// and keeps what the call-back answered.
class TestBrowser : public QObject
{
    Q_OBJECT
public:
    // Registers this object under https, so a URL the client hands to QDesktopServices arrives in
    // openUrl(). The slot is found by its name at run time, so renaming it breaks the link without
    // a compile error.
    explicit TestBrowser(const QSslConfiguration &tls) : tls(tls)
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
    }
    // The registration is process-wide and kept per scheme. Without this the scheme would stay
    // taken after the test, and two browsers alive at once would displace each other.
    ~TestBrowser() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    // Holds each URL handed over, also when follow is false, so its size counts how often the
    // client opened a browser.
    QList<QUrl> opened;
    // When false the URL is recorded but not requested, so no call-back ever reaches the client.
    bool follow = true;
    // Asks the call-back port for an icon first, as browsers do.
    bool askIconFirst = false;
    // Stays 0 until an HTTP answer has come. A connection that fails without an answer leaves it
    // at 0 and shows in callbackError instead.
    int callbackStatus = 0;
    QByteArray callbackBody;
    QByteArray callbackType;
    QNetworkReply::NetworkError callbackError = QNetworkReply::NoError;

public slots:
    // Returns at once; the two requests run one after the other from their finished signals. They
    // need a running event loop on this thread, so they advance while the client waits for its
    // call-back or the test spins the loop.
    void openUrl(const QUrl &url)
    {
        opened << url;
        if (!follow)
            return;
        QNetworkRequest request(url);
        request.setSslConfiguration(tls);
        // The redirect has to stay unfollowed: the handler reads the call-back address from the
        // Location header, and a followed redirect would deliver the final answer without that
        // header.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *page = manager.get(request);
        // With this object as context the connection ends with the browser, so a late reply cannot
        // run the lambda on a destroyed one.
        connect(page, &QNetworkReply::finished, this, [this, page] {
            page->deleteLater();
            const QUrl callback(QString::fromUtf8(page->rawHeader("Location")));
            if (askIconFirst) {
                // Same host and port as the call-back, but another path and no query. The client's
                // listener therefore sees a request without log-in values and must not take it for
                // the call-back. The reply is not looked at; it belongs to the manager and goes
                // with it.
                QUrl icon = callback;
                icon.setPath(QStringLiteral("/favicon.ico"));
                icon.setQuery(QString());
                manager.get(QNetworkRequest(icon));
            }
            QNetworkReply *answer = manager.get(QNetworkRequest(callback));
            connect(answer, &QNetworkReply::finished, this, [this, answer] {
                answer->deleteLater();
                // All four results are set in one run of the handler, so a test that sees a status
                // or an error can read the others at once.
                callbackError = answer->error();
                callbackStatus = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                callbackType = answer->rawHeader("Content-Type");
                callbackBody = answer->readAll();
            });
        });
    }

private:
    // Carries the test CA for the token page. The call-back requests go out without it.
    QSslConfiguration tls;
    QNetworkAccessManager manager;
};

} // namespace

// Each test gets a fresh environment: init() runs before and cleanup() after every test function
// and every data row, so settings a test writes into env or peer do not carry over by way of these
// objects.
class TestD2LIntegrator : public QObject, public d2ltest::Suite
{
    Q_OBJECT

    QSslConfiguration trustingTestCa() const { return env->trustingTestCa(); }
    AdminWizardConfig setup() const { return env->setup(); }
    // The caller owns the client. The tests hold it as a local or a temporary, so it is gone
    // before cleanup() drops env.
    std::unique_ptr<D2LIntegrator> makeClient(const AdminWizardConfig &config, const QString &url = QString())
    {
        return env->makeClient(config, url);
    }
    std::unique_ptr<D2LIntegrator> makeClient() { return env->makeClient(); }

    // What LMS_Wizard.xml and the credential store give back for the set-up.
    static AdminWizardConfig savedSetup()
    {
        // A new LMSConfig is made on each call, so the result comes from what was stored and not
        // from the client's own members. An empty list gives a default-constructed set-up through
        // value(0), where at(0) would assert.
        LMSConfig config(QStringLiteral("./"));
        QList<AdminWizardConfig> list;
        config.getAdminWizardConfig(list);
        return list.value(0);
    }

private slots:
    void initTestCase() { createAuthority(); }
    void init() { start(); }
    // Qt Test calls this also after a failed check has left the test function early, so the
    // environment is dropped in either case.
    void cleanup() { env.reset(); }

    // ---- Signing ----

    void hmacRfc4231_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("digest");
        // The key of case 4 is the 25 bytes 0x01 to 0x19, counted up in the loop.
        QByteArray key4;
        for (char c = 1; c <= 25; ++c)
            key4 += c;
        // The keys, messages and digests are the published HMAC-SHA-256 cases 1 to 4 of RFC 4231,
        // with the digests in lower-case hex as toHex() gives them.
        QTest::newRow("1") << QByteArray(20, 0x0b) << QByteArray("Hi There")
                           << QByteArray("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
        QTest::newRow("2") << QByteArray("Jefe") << QByteArray("what do ya want for nothing?")
                           << QByteArray("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
        QTest::newRow("3") << QByteArray(20, char(0xaa)) << QByteArray(50, char(0xdd))
                           << QByteArray("773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe");
        QTest::newRow("4") << key4 << QByteArray(50, char(0xcd))
                           << QByteArray("82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b");
    }
    // Every row checks the byte form. The text form is checked just for rows 1 and 2: the messages
    // of rows 3 and 4 are 50 bytes above 0x7f, which become 100 bytes when read as Latin-1 and
    // written as UTF-8, so their digests would not apply.
    void hmacRfc4231()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, digest);
        QCOMPARE(D2LIntegrator::hmacSha256Bytes(message, key).toHex(), digest);
        // The text form: key bytes as Latin-1, the message as UTF-8, base64 out.
        if (QString::fromLatin1(message).toUtf8() == message)
            QCOMPARE(D2LIntegrator::hmacSha256(QString::fromLatin1(message), QString::fromLatin1(key)),
                     QString::fromLatin1(QByteArray::fromHex(digest).toBase64()));
    }

    void longKeySignsAsItsDigest()
    {
        // HMAC-SHA-256 replaces a key longer than its 64-byte block by the key's digest. The test
        // pins which bytes are digested: the 130 of UTF-8, not the 65 of Latin-1, which would give
        // another signature.
        const QString key = QString(65, QChar(0xe9)); // 65 characters, 130 bytes of UTF-8
        const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
        const QString message = QStringLiteral("GET&/d2l/api/lp/1.4/x&1700000000");
        // The expected value takes the 32-byte digest as its key. That is shorter than a block, so
        // Qt uses it as it is and does not hash it again.
        QCOMPARE(D2LIntegrator::hmacSha256(message, key),
                 QString::fromLatin1(
                     QMessageAuthenticationCode::hash(message.toUtf8(), digest, QCryptographicHash::Sha256)
                         .toBase64()));
        // A blank key still signs: the HMAC under an empty key.
        QCOMPARE(D2LIntegrator::hmacSha256(message, QString()),
                 QString::fromLatin1(QMessageAuthenticationCode::hash(message.toUtf8(), QByteArray(),
                                                                      QCryptographicHash::Sha256)
                                         .toBase64()));
    }

    void signedUrlIsExact_data()
    {
        // Both spellings of the address must lead to one and the same URL, with a single slash
        // between host and path.
        QTest::addColumn<QString>("lmsUrl");
        QTest::newRow("with /") << QStringLiteral("https://lms.example/");
        QTest::newRow("without /") << QStringLiteral("https://lms.example");
    }
    void signedUrlIsExact()
    {
        QFETCH(QString, lmsUrl);
        auto client = makeClient(setup(), lmsUrl);
        // The clock is fixed because the time goes into x_t and into both signatures; with the
        // real time no exact URL could be expected.
        client->setClock([] { return qint64(1700000000); });
        // An output of buildSignedUrl(). It starts at a value that is no version, so the check for
        // 1.4 below proves it was written.
        double version = -1;
        const QString url = client->buildSignedUrl("GET", courseListPath, "uid", "ukey", version);
        const QByteArray toSign = "GET&/d2l/api/lp/1.4/enrollments/myenrollments/&1700000000";
        // Both signatures cover the same text, made of method, path and time joined by "&",
        // without the host: x_c is signed with the application key and x_d with the user key. The
        // three values go into one arg() call, which fills all places in one pass, so a percent
        // sign in a value is not taken for a place.
        QCOMPARE(url, QStringLiteral("https://lms.example/d2l/api/lp/1.4/enrollments/myenrollments/"
                                     "?x_a=%1&x_b=uid&x_c=%2&x_d=%3&x_t=1700000000")
                          .arg(peer->appId, D2LPeer::signature(toSign, peer->appKey.toLatin1()),
                               D2LPeer::signature(toSign, "ukey")));
        QCOMPARE(version, 1.4);

        // Another second, another stamp: x_t is always the one signed.
        client->setClock([] { return qint64(1700000001); });
        const QUrlQuery later(QUrl(client->buildSignedUrl("GET", courseListPath, "uid", "ukey", version)));
        QCOMPARE(later.queryItemValue("x_t"), QStringLiteral("1700000001"));
        // One second later the signed text ends in 1700000001, so a signature kept from the first
        // call would fail here.
        QCOMPARE(later.queryItemValue("x_d"),
                 D2LPeer::signature("GET&/d2l/api/lp/1.4/enrollments/myenrollments/&1700000001", "ukey"));
    }

    // The service checks the signature over the path decoded and in lower
    // case; the URL keeps the path as written.
    void signatureCoversTheDecodedLowerCasePath()
    {
        auto client = makeClient();
        client->setClock([] { return qint64(1700000000); });
        double version = 0;
        const QString written =
            client->buildSignedUrl("put", "d2l/api/le/:apiversion:/ABC/grades/7/values/Ann.Lee%40Example.edu",
                                   "uid", "ukey", version);
        const QString plain = client->buildSignedUrl(
            "PUT", "d2l/api/le/:apiversion:/abc/grades/7/values/ann.lee@example.edu", "uid", "ukey", version);
        // The braces matter: with round brackets this line would declare a function named a that
        // takes a QUrl.
        const QUrlQuery a{QUrl(written)};
        const QUrlQuery b{QUrl(plain)};
        const QByteArray toSign = "PUT&/d2l/api/le/1.4/abc/grades/7/values/ann.lee@example.edu&1700000000";
        QCOMPARE(a.queryItemValue("x_c"), D2LPeer::signature(toSign, peer->appKey.toLatin1()));
        QCOMPARE(a.queryItemValue("x_d"), D2LPeer::signature(toSign, "ukey"));
        // The two spellings name the same resource, so they must carry equal signatures although
        // their URLs differ.
        QCOMPARE(b.queryItemValue("x_c"), a.queryItemValue("x_c"));
        QCOMPARE(b.queryItemValue("x_d"), a.queryItemValue("x_d"));
        QVERIFY2(written.startsWith(peer->lmsUrl() +
                                    "d2l/api/le/1.4/ABC/grades/7/values/Ann.Lee%40Example.edu?x_a="),
                 qPrintable(written));
    }

    void apiVersion_data()
    {
        QTest::addColumn<QString>("forced");
        QTest::addColumn<QString>("pathVersion");
        QTest::addColumn<double>("number");
        // The path gets the forced text with outer blanks removed, and blanks alone count as not
        // set. A text that is no number still goes into the path, as "abc" does, while the number
        // comes out as 0.0.
        QTest::newRow("blank") << QString() << "1.4" << 1.4;
        QTest::newRow("only blanks") << "   "
                                     << "1.4" << 1.4;
        QTest::newRow("1.2 between blanks") << " 1.2 "
                                            << "1.2" << 1.2;
        QTest::newRow("not a number") << "abc"
                                      << "abc" << 0.0;
    }
    void apiVersion()
    {
        QFETCH(QString, forced);
        QFETCH(QString, pathVersion);
        QFETCH(double, number);
        AdminWizardConfig config = setup();
        config.D2LForceAPIVersion = forced;
        auto client = makeClient(config, QStringLiteral("https://lms.example/"));
        // No row expects -1, so a version left unwritten fails in each row, also in the one that
        // expects 0.0.
        double version = -1;
        const QUrl url(client->buildSignedUrl("GET", courseListPath, "uid", "ukey", version));
        QCOMPARE(url.path(), QStringLiteral("/d2l/api/lp/%1/enrollments/myenrollments/").arg(pathVersion));
        QCOMPARE(version, number);
    }

    void blankUserIdTakesTheMembers()
    {
        auto client = makeClient(setup(), QStringLiteral("https://lms.example/"));
        client->setD2LUserId(QStringLiteral("member"));
        client->setD2LUserKey(QStringLiteral("memberKey"));
        client->setClock([] { return qint64(42); });
        double version = 0;
        // The user id and key are switched as a pair. A blank id, here two blanks, brings in both
        // members, and the key given in the call is dropped, since it would not belong to the
        // member's id.
        const QUrlQuery query(QUrl(client->buildSignedUrl("GET", courseListPath, "  ", "ignored", version)));
        QCOMPARE(query.queryItemValue("x_b"), QStringLiteral("member"));
        QCOMPARE(query.queryItemValue("x_d"),
                 D2LPeer::signature("GET&/d2l/api/lp/1.4/enrollments/myenrollments/&42", "memberKey"));
    }

    void identity()
    {
        // The built-in identity is two installation settings, empty until set.
        AdminWizardConfig config = setup();
        // With the custom keys switched off, the client takes the installation's identity even
        // though the set-up still holds the peer's keys.
        config.D2LUseCustomKeys = false;
        QCOMPARE(makeClient(config)->applicationId(), QString());
        QCOMPARE(makeClient(config)->applicationKey(), QString());
        WorkingFolder::writeGlobalConfig(
            "<LmsIntegration>\n<d2lApplicationId>InstallId</d2lApplicationId>\n"
            "<d2lApplicationKey>InstallKey</d2lApplicationKey>\n</LmsIntegration>\n");
        // The settings have been read before by the clients above; the reset lets the next client
        // see the file just written.
        clsGlobalSettingsXml::resetFirstRead();
        QCOMPARE(makeClient(config)->applicationId(), QStringLiteral("InstallId"));
        QCOMPARE(makeClient(config)->applicationKey(), QStringLiteral("InstallKey"));
        // The administrator's keys of the set-up win when it says so.
        QCOMPARE(makeClient(setup())->applicationId(), peer->appId);
        // The installation's values are still in force here, so this shows the set-up's keys
        // winning over filled settings and not just over empty ones.
        QCOMPARE(makeClient(setup())->applicationKey(), peer->appKey);
    }

    // ---- Browser log-in ----

    void loginKeepsTheCallbackValues_data()
    {
        QTest::addColumn<bool>("autoLogin");
        QTest::addColumn<QString>("lmsUrlEnd");
        QTest::addColumn<QString>("extra");
        // With no further parameter the user key ends the query, so in the request line the blank
        // and the "HTTP" of the protocol version follow it directly. The last row puts a parameter
        // after the key, which must not become part of it.
        QTest::newRow("saved, key last") << true << "/" << QString();
        QTest::newRow("not saved, URL without /") << false << "" << QString();
        QTest::newRow("a further parameter") << true << "/"
                                             << "more";
    }
    void loginKeepsTheCallbackValues()
    {
        QFETCH(bool, autoLogin);
        QFETCH(QString, lmsUrlEnd);
        QFETCH(QString, extra);
        writeWizard(autoLogin);
        peer->extraCallbackParameter = extra;
        // Values saved by an earlier log-in.
        {
            // The old values make the row without saving meaningful: it expects empty values
            // afterwards, so the log-in has to remove "oldId" and "oldKey" and not just leave the
            // store alone. The block ends this LMSConfig before the client starts.
            LMSConfig config(QStringLiteral("./"));
            QVERIFY(config.setD2LUserId(QStringLiteral("oldId"), 0));
            QVERIFY(config.setD2LUserKey(QStringLiteral("oldKey"), 0));
        }
        QString base = peer->lmsUrl();
        // The peer's address ends in a slash. It is cut off here so that the row decides whether
        // the client gets one.
        base.chop(1);
        auto client = makeClient(setup(), base + lmsUrlEnd);
        // The members are emptied so that the values compared below can come only from the
        // call-back.
        client->setD2LUserId(QString());
        client->setD2LUserKey(QString());
        // An upper limit of 20 seconds; a log-in that gets its call-back ends sooner.
        client->setLoginTimeout(20000);
        // Must exist before verifyCredentials(), or the token page would open in the real browser
        // of the machine.
        TestBrowser browser(trustingTestCa());
        browser.askIconFirst = true;

        // An empty result does not prove a log-in: the client returns the same for a taken port
        // and for a timeout, as the tests further down show. The user id and key below are the
        // proof.
        QCOMPARE(client->verifyCredentials(), QString());

        QCOMPARE(browser.opened.size(), 1);
        // Just the start of the address is compared, up to the application id; what follows it is
        // left open.
        const QString expectedStart =
            peer->lmsUrl() + QStringLiteral("d2l/auth/api/token?x_a=") + peer->appId;
        QVERIFY2(browser.opened.at(0).toString(QUrl::FullyEncoded).startsWith(expectedStart),
                 qPrintable(browser.opened.at(0).toString()));
        QCOMPARE(client->d2lUserId, peer->userId);
        QCOMPARE(client->d2lUserKey, peer->userKey);
        // Catches a key cut out of the request line too late, with " HTTP/1.1" still attached.
        QVERIFY(!client->d2lUserKey.contains(QLatin1String("HTTP")));
        QCOMPARE(peer->requestsTo("GET", "/d2l/auth/api/token").size(), 1);

        const AdminWizardConfig saved = savedSetup();
        // The client holds the new values in both cases, but the store keeps them only with
        // automatic log-in and is empty otherwise.
        QCOMPARE(saved.D2L_Userid, autoLogin ? peer->userId : QString());
        QCOMPARE(saved.D2L_Userkey, autoLogin ? peer->userKey : QString());

        // The browser got an HTTP answer it takes, with the closing page.
        QTRY_VERIFY(browser.callbackStatus != 0 || browser.callbackError != QNetworkReply::NoError);
        // An error ends the wait above as well. It is compared first, so a failed connection is
        // reported as such and not as a status of 0.
        QCOMPARE(browser.callbackError, QNetworkReply::NoError);
        QCOMPARE(browser.callbackStatus, 200);
        QVERIFY(browser.callbackType.startsWith("text/html"));
        QCOMPARE(browser.callbackBody,
                 QByteArray("<script>window.open('','_self',''); window.close()</script>"));

        // The listener is gone once the call-back is answered.
        QTcpServer again;
        // Listening succeeds only when the client has given up the port, which the next log-in
        // needs.
        QVERIFY(again.listen(QHostAddress::LocalHost, D2LIntegrator::callbackPort));
    }

    void savedCredentialsSkipTheBrowser_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("userKey");
        QTest::addColumn<bool>("browserOpens");
        // Both values are needed to skip the browser, and a key of one blank counts as missing.
        QTest::newRow("both saved") << "id"
                                    << "key" << false;
        QTest::newRow("only the id") << "id"
                                     << " " << true;
        QTest::newRow("only the key") << ""
                                      << "key" << true;
    }
    void savedCredentialsSkipTheBrowser()
    {
        QFETCH(QString, userId);
        QFETCH(QString, userKey);
        QFETCH(bool, browserOpens);
        writeWizard(true);
        AdminWizardConfig config = setup();
        config.D2L_Userid = userId;
        config.D2L_Userkey = userKey;
        auto client = makeClient(config);
        // Differs from the saved id, so the last check can tell whether verifyCredentials()
        // touched the member.
        client->setD2LUserId(QStringLiteral("fromDialog"));
        client->setLoginTimeout(20000);
        TestBrowser browser(trustingTestCa());
        QCOMPARE(client->verifyCredentials(), QString());
        QCOMPARE(browser.opened.size(), browserOpens ? 1 : 0);
        // Without the browser the member stays "fromDialog": the saved id does not replace it.
        // After a browser log-in it holds the id from the call-back.
        QCOMPARE(client->d2lUserId, browserOpens ? peer->userId : QStringLiteral("fromDialog"));
    }

    void takenPortEndsTheLogin()
    {
        writeWizard(true);
        QTcpServer taken;
        // The port number is fixed, so this check also fails when another program, or a second run
        // of these tests, holds the port.
        QVERIFY(taken.listen(QHostAddress::LocalHost, D2LIntegrator::callbackPort));
        auto client = makeClient();
        client->setD2LUserId(QStringLiteral("before"));
        client->setLoginTimeout(20000);
        TestBrowser browser(trustingTestCa());
        QCOMPARE(client->verifyCredentials(), QString());
        // The listener has to come before the browser: with the port taken the call-back could not
        // be received, so the user must not be sent to the log-in page.
        QCOMPARE(browser.opened.size(), 0);
        QCOMPARE(client->d2lUserId, QStringLiteral("before"));
    }

    void noCallbackEndsAtTheTimeout()
    {
        writeWizard(true);
        auto client = makeClient();
        client->setD2LUserId(QStringLiteral("before"));
        // Short, because this log-in is meant to run into its limit: the browser notes the URL and
        // does nothing more.
        client->setLoginTimeout(300);
        TestBrowser browser(trustingTestCa());
        browser.follow = false;
        QCOMPARE(client->verifyCredentials(), QString());
        QCOMPARE(browser.opened.size(), 1);
        // A log-in that timed out leaves the earlier user id in place.
        QCOMPARE(client->d2lUserId, QStringLiteral("before"));
        // A second log-in on the same client listens anew.
        browser.follow = true;
        // The second log-in has a real round trip to make, for which 300 ms could be too short. It
        // also needs the port again, so it fails if the first listener was left open.
        client->setLoginTimeout(20000);
        QCOMPARE(client->verifyCredentials(), QString());
        QCOMPARE(client->d2lUserId, peer->userId);
    }

    // ---- Course list ----

    void courseList_data()
    {
        QTest::addColumn<QString>("lmsUrlEnd");
        QTest::addColumn<QString>("forcedVersion");
        QTest::addColumn<QByteArray>("configAttributes");
        QTest::addColumn<QStringList>("expected");
        // Each expected entry is written as key=value of the returned map. A section has the key
        // "course - section" and the name built in the same way, so section 7 of course 12 is "12
        // - 7=Biology - Sec A".
        const QStringList plain = {"12=Biology", "13=History", "15=Chemistry"};
        const QStringList sections =
            plain + QStringList{"12 - 7=Biology - Sec A", "12 - 8=Biology - Sec B", "12 - 9=Biology - Sec C"};
        QTest::newRow("1.4 with sections") << "/" << QString() << QByteArray() << sections;
        QTest::newRow("URL without /") << "" << QString() << QByteArray() << sections;
        QTest::newRow("1.2: no sections") << "/"
                                          << "1.2" << QByteArray() << plain;
        // The attribute switches the codes on and gives ":" as the separator. History has a code
        // of blanks only, so its id 13 takes the place of the code.
        QTest::newRow("course ids shown")
            << "/"
            << "1.2" << QByteArray("ShowCourseID=\"True|:\"")
            << QStringList{"12=BIO-1 : Biology", "13=13 : History", "15=CH-2 : Chemistry"};
        // The caption is compared with the type code of the enrollment, so "Section" leaves just
        // entry 20 and drops the course offerings.
        QTest::newRow("another caption")
            << "/"
            << "1.2" << QByteArray("CourseOfferingCaption=\"Section\"") << QStringList{"20=Group work"};
    }
    void courseList()
    {
        QFETCH(QString, lmsUrlEnd);
        QFETCH(QString, forcedVersion);
        QFETCH(QByteArray, configAttributes);
        QFETCH(QStringList, expected);
        // Written before the client is made, so the settings are in place whenever the client
        // reads them.
        writeConfig(configAttributes);
        // Each entry tests one rule: the name of 12 is trimmed, 13 has a blank code, 14 is not
        // accessible, 16 is not active, 15 has its type in lower case and still counts, and 20 is
        // of another type.
        peer->enrollments = QJsonArray{enrollment(12, " Biology ", "BIO-1"),
                                       enrollment(13, "History", "  "),
                                       enrollment(14, "Locked", "L", "Course Offering", false, true),
                                       enrollment(16, "Old", "O", "Course Offering", true, false),
                                       enrollment(15, "Chemistry", "CH-2", "course offering"),
                                       enrollment(20, "Group work", "G", "Section")};
        // Three sections: two pages.
        peer->sections.insert("12", QJsonArray{QJsonObject{{"SectionId", 7}, {"Name", "Sec A"}},
                                               QJsonObject{{"SectionId", 8}, {"Name", "Sec B"}},
                                               QJsonObject{{"SectionId", 9}, {"Name", "Sec C"}}});
        AdminWizardConfig config = setup();
        config.D2LForceAPIVersion = forcedVersion;
        QString base = peer->lmsUrl();
        base.chop(1);
        auto client = makeClient(config, base + lmsUrlEnd);

        const QMap<QString, QString> courses = client->downloadCourseList();

        QStringList got;
        for (auto it = courses.constBegin(); it != courses.constEnd(); ++it)
            got << QString(it.key() + QLatin1Char('=') + it.value());
        // Both lists are sorted because the map orders by key and the rows are written for
        // reading. Sorting the joined texts also puts "12 - 7=" before "12=", since a blank sorts
        // before an equals sign.
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
        QCOMPARE(peer->badSignatures, 0);
        // Six enrollments two a page: three pages, the bookmark kept whole.
        const QString version = forcedVersion.isEmpty() ? QStringLiteral("1.4") : forcedVersion;
        const auto pages = peer->requestsTo("GET", "/d2l/api/lp/" + version + "/enrollments/myenrollments/");
        QCOMPARE(pages.size(), 3);
        // The bookmark holds "=" and "&" itself. Sent without encoding it would arrive as "at=2"
        // with a separate parameter "more", and the peer would be asked for the wrong place.
        QCOMPARE(pages.at(1).query.value("Bookmark"), QStringLiteral("at=2&more=1"));
        int sectionLists = 0;
        for (const D2LPeerRequest &r : peer->requests)
            sectionLists += r.path.endsWith(QLatin1String("/sections/")) ? 1 : 0;
        // Sections are asked for the three courses that pass the filter: two pages for 12, which
        // has three sections, and one each for 13 and 15, so 2 + 1 + 1 = 4. Version 1.2 asks for
        // none.
        QCOMPARE(sectionLists, version == QLatin1String("1.4") ? 4 : 0);
    }
};

// The .moc file is included below because the Q_OBJECT classes are defined in this source file;
// TestBrowser sits in an unnamed namespace, so its generated code can be compiled nowhere else.
QTEST_MAIN(TestD2LIntegrator)
#include "tst_d2lintegrator.moc"
