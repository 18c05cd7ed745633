/*
 * Runs registration lookups against a loopback server and doubles of the web-clicker and cloud
 * services, and checks results, entries and what was asked. The length of the ID picks the source:
 * up to eight characters go over HTTP, twelve to the web-clicker double, a UUID to the cloud
 * roster. init() starts the server and writes its address into the global configuration before the
 * settings are built; makeDownloader() then wires a downloader to them and lookUp() waits for its
 * signal. The result is 0 when a lookup completes, even with no entry found, and -1 when it fails.
 */
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "engine/qt/errresp.h"
#include "remotes/sync/clsregistrationdownload.h"
#include "support/logcapture.h"
#include "support/loopbackhttpserver.h"
#include "support/registrationdoubles.h"
#include "support/workingfolder.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// "id|first|last|student" per result entry.
QStringList entriesOf(const ClsRegistrationDownload &d)
{
    QStringList out;
    // The four lists are parallel, one index per registration. value() yields an empty string past
    // the end, so a list that is too short shows up as an empty field in the comparison and not as
    // a crash.
    for (int i = 0; i < d.getClickerIds().size(); ++i)
        out << QStringList{d.getClickerIds().value(i), d.getFirstNames().value(i), d.getLastNames().value(i),
                           d.getStudentIds().value(i)}
                   .join(QLatin1Char('|'));
    return out;
}

} // namespace

// Holds what the cases share. init() renews or resets it for each case and data row, while the
// certificates are made once for the whole run.
class TestRegistrationDownload : public QObject
{
    Q_OBJECT

    TestCertificateAuthority ca;
    std::unique_ptr<WorkingFolder> folder;
    std::unique_ptr<BallotixVariables> variables;
    std::unique_ptr<BallotixSettings> settings;
    std::unique_ptr<LoopbackHttpServer> server;
    // The two doubles are held by value because downloaders keep their addresses; init() resets
    // their contents and not the objects.
    WebClickers web;
    CloudRequest cloud;

    // The downloader keeps raw pointers to the doubles, settings and variables. Callers hold it in
    // a local variable, so it is gone before cleanup() frees them.
    std::unique_ptr<ClsRegistrationDownload> makeDownloader()
    {
        auto d = std::make_unique<ClsRegistrationDownload>(&web, &cloud, settings.get(), variables.get());
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Replaces the list of authorities instead of adding to it, so the test authority is the
        // one issuer accepted. The self-signed case depends on this.
        tls.setCaCertificates({ca.caCertificate});
        d->setSslConfiguration(tls);
        return d;
    }

    // Runs one lookup to its end; the result, or -2 when none came.
    int lookUp(ClsRegistrationDownload &d, const QString &id)
    {
        // Set up before the call, since some lookups finish before downloadRegistration() returns.
        QSignalSpy done(&d, &ClsRegistrationDownload::downloadRegistrationDone);
        d.downloadRegistration(id);
        // Waiting after the signal has already come would wait for a second one and time out,
        // hence the check for an empty spy first. The -2 keeps a lookup that never ended apart
        // from one that reported -1.
        if (done.isEmpty() && !done.wait(20000))
            return -2;
        return done.takeFirst().at(0).toInt();
    }

    QByteArray errorLog() const { return readFile(QStringLiteral("errorlog.txt")); }

private slots:
    void initTestCase()
    {
        // The server presents a certificate from this authority, and makeDownloader() makes the
        // client trust it.
        QString error;
        QVERIFY2(ca.create(&error), qPrintable(error));
    }

    // The order matters: the configuration needs the port of the running server, and the settings
    // are built after the configuration is in place.
    void init()
    {
        folder = std::make_unique<WorkingFolder>();
        clsGlobalSettingsXml::resetFirstRead();
        server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(server->startTls(ca.serverCertificate, ca.serverKey));
        // Names the test server as the registration service. Cases that need other options write
        // the file again, and later lookups follow the new content.
        WorkingFolder::writeGlobalConfig(registrationGlobalConfig(server->hostAndPort(), true));
        variables = std::make_unique<BallotixVariables>();
        settings = std::make_unique<BallotixSettings>(variables.get());
        // Without a web code the lookup goes to the registration service; cases for an
        // institution's own URL set one.
        settings->setWebCode(QString());
        // The cloud roster is asked just while this is on, as cloudRosterNotAsked() shows.
        settings->setMobileTab(true);
        web = WebClickers();
        // The counter of requests starts at zero for each row, so the cases can compare it with
        // absolute numbers.
        cloud.asks = 0;
        cloud.present = true;
        cloud.replyError = false;
        // The default is a reachable cloud service with an empty roster.
        cloud.replyJson = QStringLiteral("[]");
    }
    // Frees in reverse order of creation, with the folder last because the others work with files
    // in it. Were it left to the assignment in init(), a new WorkingFolder would be built before
    // the old one is destroyed.
    void cleanup()
    {
        server.reset();
        settings.reset();
        variables.reset();
        folder.reset();
    }

    // The IDs asked for are spelled in different ways but lead to the same request: "#12AB34"
    // loses its "#", and "12AB34" gets two leading zeros to become "0012AB34".
    void serviceReplies_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("entries");
        // The e-mail and the disableFlag have no effect on the result: the entry is listed
        // although the flag is true.
        const QByteArray ann =
            R"({"clickerId":"0012AB34","firstName":"Ann","lastName":"Lee","studentId":"s1",)"
            R"("email":"ann@example.org","disableFlag":true})";
        QTest::newRow("empty array") << "#12AB34" << QByteArray("[]") << QStringList();
        QTest::newRow("one") << "#12AB34"
                             << "[" + ann + "]" << QStringList{"0012AB34|Ann|Lee|s1"};
        // The second object has an ID of seven digits and no student ID. "012AB34" is padded to
        // "0012AB34" before it is compared and returned, and the absent field comes back empty.
        QTest::newRow("two in order")
            << "0012AB34"
            << "[" + ann + R"(,{"clickerId":"012AB34","firstName":"Bo","lastName":"Ng"}])"
            << QStringList{"0012AB34|Ann|Lee|s1", "0012AB34|Bo|Ng|"};
        // The reply is filtered by the ID asked for, so a server that returns too much cannot add
        // entries.
        QTest::newRow("another ID dropped")
            << "12AB34"
            << "[" + ann + R"(,{"clickerId":"99999999","firstName":"Cy","lastName":"Ox"}])"
            << QStringList{"0012AB34|Ann|Lee|s1"};
        // Valid JSON of the wrong shape counts as nothing found, with result 0, and not as an
        // error.
        QTest::newRow("no array") << "12AB34" << QByteArray(R"({"clickerId":"0012AB34"})") << QStringList();
    }
    void serviceReplies()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, entries);
        // The lambda refers to the local body, which lives until the lookup has ended.
        server->setHandler(
            [&](const LoopbackRequest &) { return LoopbackAnswer::ok(body, "application/json"); });
        auto d = makeDownloader();
        QCOMPARE(lookUp(*d, id), 0);
        QCOMPARE(entriesOf(*d), entries);
        QCOMPARE(server->requests().size(), 1);
        // A 7-digit ID is padded to 8 before it is sent.
        QCOMPARE(server->requests().at(0).target, QByteArray("/registration/lookup?remoteId=0012AB34"));
        // Header names are looked up in lower case. The expected text contains the program's
        // version and has to change with it.
        QCOMPARE(server->requests().at(0).headers.value("user-agent"), QByteArray("ballotix 7.28.0"));
    }

    // "A&B=" has four characters and is padded to "0000A&B=". Unencoded, the "&" would end the
    // item and start another; as %26 and %3D the two characters stay part of the value.
    void idIsEncodedAsOneQueryItem_data()
    {
        QTest::addColumn<QString>("webCode");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("service") << QString() << QByteArray("/registration/lookup?remoteId=0000A%26B%3D");
        // A URL whose query ends in an open item gets the ID appended, and the earlier items are
        // kept.
        QTest::newRow("own URL") << "%1/find?course=7&id=" << QByteArray("/find?course=7&id=0000A%26B%3D");
        // A URL without a query gets the same item name as the service.
        QTest::newRow("own URL without item") << "%1/find" << QByteArray("/find?remoteId=0000A%26B%3D");
    }
    void idIsEncodedAsOneQueryItem()
    {
        QFETCH(QString, webCode);
        QFETCH(QByteArray, target);
        // The server's port is not known when the rows are made, so the address is filled in here.
        // The empty row is passed on as it is, because arg() warns when there is no place marker.
        settings->setWebCode(webCode.isEmpty() ? webCode : webCode.arg(server->baseUrl().toString()));
        server->setHandler([](const LoopbackRequest &) { return LoopbackAnswer::ok("[]"); });
        auto d = makeDownloader();
        QCOMPARE(lookUp(*d, QStringLiteral("A&B=")), 0);
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(server->requests().at(0).target, target);
    }

    // Text replies have one registration per line with tabs between the fields: a first field that
    // is ignored, then the ID, first name, last name and an optional student ID.
    void textReplies_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("four fields, line end")
            << QString() << QByteArray("x\t0012AB34\tAnn\tLee\r\n") << QStringList{"0012AB34|Ann|Lee|"};
        // The number of fields is judged line by line, so one reply may mix both forms.
        QTest::newRow("five then four fields")
            << QString() << QByteArray("x\t0012AB34\tAnn\tLee\ts1\r\nx\t012AB34\tBo\tNg")
            << QStringList{"0012AB34|Ann|Lee|s1", "0012AB34|Bo|Ng|"};
        // The extra line feed makes an empty line, which must not yield an entry.
        QTest::newRow("CR LF LF lines")
            << QString() << QByteArray("x\t0012AB34\tAnn\tLee\ts1\r\n\nx\t0012AB34\tBo\tNg\ts2")
            << QStringList{"0012AB34|Ann|Lee|s1", "0012AB34|Bo|Ng|s2"};
        // Once data has been read, a page behind it is ignored. Its link must not be followed
        // either, which the count of one request confirms.
        QTest::newRow("page after the data")
            << QString() << QByteArray("x\t0012AB34\tAnn\tLee\ts1\r\n<!DOCTYPE html><html><a href=\"x\">")
            << QStringList{"0012AB34|Ann|Lee|s1"};
        QTest::newRow("another ID dropped")
            << QString() << QByteArray("x\t77777777\tCy\tOx\ts9\r\nx\t0012AB34\tAnn\tLee\ts1")
            << QStringList{"0012AB34|Ann|Lee|s1"};
        QTest::newRow("SQL prefix") << "SQL" << QByteArray("x\t0012AB34\tAnn\tLee")
                                    << QStringList{"0012AB34|Ann|Lee|"};
        QTest::newRow("sQl prefix") << "sQl" << QByteArray("x\t0012AB34\tAnn\tLee")
                                    << QStringList{"0012AB34|Ann|Lee|"};
    }
    void textReplies()
    {
        QFETCH(QString, prefix);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, entries);
        settings->setWebCode(prefix + server->baseUrl().toString() + QStringLiteral("/lookup.php?id="));
        server->setHandler([&](const LoopbackRequest &) { return LoopbackAnswer::ok(body); });
        auto d = makeDownloader();
        QCOMPARE(lookUp(*d, QStringLiteral("#12AB34")), 0);
        QCOMPARE(entriesOf(*d), entries);
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(server->requests().at(0).target, QByteArray("/lookup.php?id=0012AB34"));
    }

    // A web code of nothing but spaces counts as none.
    void blankWebCodeUsesTheService()
    {
        settings->setWebCode(QStringLiteral("   "));
        server->setHandler([](const LoopbackRequest &) { return LoopbackAnswer::ok("[]"); });
        auto d = makeDownloader();
        QCOMPARE(lookUp(*d, QStringLiteral("12345678")), 0);
        // value(0) gives an empty request if none arrived, so the comparison fails instead of
        // reading past the end.
        QCOMPARE(server->requests().value(0).target, QByteArray("/registration/lookup?remoteId=12345678"));
    }

    // A reply can be a page with a link in place of data. The address of the follow-up is then put
    // together from the Address and Location headers, and it has to stay on the same host and on
    // HTTPS.
    void hrefFollowUps_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("requests");
        // Six follow-ups, and the seventh such reply fails the lookup.
        QTest::newRow("same host") << "BASE" << 7;
        QTest::newRow("other host refused") << "https://localhost:PORT" << 1;
        QTest::newRow("plain HTTP refused") << "http://127.0.0.1:PORT" << 1;
    }
    void hrefFollowUps()
    {
        QFETCH(QString, address);
        QFETCH(int, requests);
        // Each row contains one of the two tokens or the other, so the second replacement has
        // nothing to do in the first row. The refused addresses use the real port, so the host or
        // the scheme is what rules them out.
        const QByteArray addressHeader =
            QString(address)
                .replace(QStringLiteral("BASE"), server->baseUrl().toString())
                .replace(QStringLiteral("PORT"), QString::number(server->serverPort()))
                .toUtf8();
        settings->setWebCode(server->baseUrl().toString() + QStringLiteral("/lookup.php?id="));
        // The answer is an ordinary success and not a redirect, so following it is up to the
        // downloader and not to the network stack. Every reply is such a page, so the chain ends
        // at the limit and not with data.
        server->setHandler([&](const LoopbackRequest &) {
            LoopbackAnswer a = LoopbackAnswer::ok("<html><a href=\"/next\">moved</a></html>");
            a.headers << qMakePair(QByteArray("Address"), addressHeader)
                      << qMakePair(QByteArray("Location"), QByteArray("/next.php?id=0012AB34"));
            return a;
        });
        auto d = makeDownloader();
        QCOMPARE(lookUp(*d, QStringLiteral("12AB34")), -1);
        QCOMPARE(server->requests().size(), requests);
        // The target comes from the Location header and not from the link "/next" in the page.
        if (requests > 1)
            QCOMPARE(server->requests().last().target, QByteArray("/next.php?id=0012AB34"));
    }

    // Four attempts at most: the first and three retries. With three failures the fourth attempt
    // succeeds, with four it is the last one, so both rows see four requests.
    void networkErrorsAreRetried_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("entries");
        QTest::newRow("three errors, then a reply") << 3 << 0 << 1;
        QTest::newRow("four errors") << 4 << -1 << 0;
    }
    void networkErrorsAreRetried()
    {
        QFETCH(int, failures);
        QFETCH(int, result);
        QFETCH(int, entries);
        server->setHandler([&](const LoopbackRequest &) {
            // The request being answered is already in the list: with failures at 3, requests 1 to
            // 3 get the error and number 4 the data.
            if (server->requests().size() <= failures)
                return LoopbackAnswer::status500();
            return LoopbackAnswer::ok(R"([{"clickerId":"12345678","firstName":"Ann","lastName":"Lee"}])");
        });
        auto d = makeDownloader();
        QCOMPARE(lookUp(*d, QStringLiteral("12345678")), result);
        QCOMPARE(d->getClickerIds().size(), entries);
        QCOMPARE(server->requests().size(), 4);
    }

    // One downloader goes through three lookups in turn, so a failed one must not spoil the next.
    void redirectsAreBoundedAndNeverDowngrade()
    {
        LoopbackHttpServer plain;
        QVERIFY(plain.start());
        auto d = makeDownloader();

        // A loop: followed at most five times per attempt. The network stack
        // may send a request again whose connection the server closed, so
        // the bound allows each request twice.
        server->setHandler([](const LoopbackRequest &r) { return LoopbackAnswer::redirect(r.target); });
        QCOMPARE(lookUp(*d, QStringLiteral("12345678")), -1);
        // With five redirects and three retries the bound is 2 * 6 * 4 = 48 requests.
        QVERIFY2(server->requests().size() <= 2 * (ClsRegistrationDownload::maximumRedirects + 1) *
                                                  (ClsRegistrationDownload::maximumErrorRetries + 1),
                 qPrintable(QString::number(server->requests().size())));

        // From HTTPS to plain HTTP: never followed.
        const QByteArray to = plain.baseUrl().toString().toUtf8() + "/registration/lookup?remoteId=12345678";
        server->setHandler([&](const LoopbackRequest &) { return LoopbackAnswer::redirect(to); });
        QCOMPARE(lookUp(*d, QStringLiteral("12345678")), -1);
        // The result -1 could have other causes; that the plain server saw no request is what
        // shows the redirect was not followed.
        QCOMPARE(plain.requests().size(), 0);

        // A redirect on the same host is followed.
        server->setHandler([](const LoopbackRequest &r) {
            // The redirect leads to "/moved/registration/lookup?...". Without this branch the
            // second request would be redirected again and the lookup would run into the limit.
            if (r.target.startsWith("/moved"))
                return LoopbackAnswer::ok(R"([{"clickerId":"12345678","firstName":"Ann"}])");
            return LoopbackAnswer::redirect("/moved" + r.target);
        });
        QCOMPARE(lookUp(*d, QStringLiteral("12345678")), 0);
        QCOMPARE(entriesOf(*d), QStringList{"12345678|Ann||"});
    }

    void onlyTrustedCertificatesAndSafeSchemes()
    {
        // A certificate the client's authorities did not sign.
        LoopbackHttpServer selfSigned;
        QVERIFY(selfSigned.startTls(ca.selfSignedCertificate, ca.selfSignedKey));
        // Takes the place of the address that init() wrote, so this lookup goes to the self-signed
        // server.
        WorkingFolder::writeGlobalConfig(registrationGlobalConfig(selfSigned.hostAndPort(), true));
        auto d = makeDownloader();
        QCOMPARE(lookUp(*d, QStringLiteral("12345678")), -1);
        // The handshake fails before any HTTP is sent, so the ID does not reach the server.
        QCOMPARE(selfSigned.requests().size(), 0);
        QVERIFY(errorLog().contains("ClsRegistrationDownload::ignoreSslErrors(): error="));

        // Plain HTTP to this machine is allowed (a local test service) ...
        LoopbackHttpServer plain;
        QVERIFY(plain.start());
        plain.setHandler([](const LoopbackRequest &) { return LoopbackAnswer::ok("[]"); });
        // The downloader already exists, so this also shows that the address is read at each
        // lookup and not kept from construction.
        WorkingFolder::writeGlobalConfig(registrationGlobalConfig(plain.hostAndPort(), false));
        QCOMPARE(lookUp(*d, QStringLiteral("12345678")), 0);
        QCOMPARE(plain.requests().size(), 1);

        // ... to anywhere else it is refused before any request.
        settings->setWebCode(QStringLiteral("http://registrations.invalid/lookup?id="));
        // Uses a spy of its own instead of lookUp(), because the signal has to be there as soon as
        // the call returns. The event loop does not run in between, so no request can have been
        // made.
        QSignalSpy done(d.get(), &ClsRegistrationDownload::downloadRegistrationDone);
        d->downloadRegistration(QStringLiteral("12345678"));
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.at(0).at(0).toInt(), -1);
    }

    // Callers wait for the signal, so a lookup has to report its end even when the ID is unusable
    // or the server stays silent.
    void everyLookupEnds()
    {
        auto d = makeDownloader();
        QSignalSpy done(d.get(), &ClsRegistrationDownload::downloadRegistrationDone);
        // No kind of ID has 10 characters: -1 at once, nothing asked.
        d->downloadRegistration(QStringLiteral("#0123456789"));
        QCOMPARE(done.size(), 1);
        // Taking the entry out leaves the spy empty again.
        QCOMPARE(done.takeFirst().at(0).toInt(), -1);
        QCOMPARE(server->requests().size(), 0);

        // A server that never answers: the transfer time-out ends it.
        server->setHandler([](const LoopbackRequest &) {
            LoopbackAnswer a;
            a.stall = true;
            return a;
        });
        d->setTransferTimeout(300);
        QCOMPARE(lookUp(*d, QStringLiteral("12345678")), -1);
        // A time-out ends the lookup at once, unlike the status errors in
        // networkErrorsAreRetried(), which are tried three more times.
        QCOMPARE(server->requests().size(), 1);
    }

    // Aborting must not emit the signal, and it must leave the downloader ready for the next
    // lookup.
    void abortedLookupEndsNothing()
    {
        server->setHandler([](const LoopbackRequest &r) {
            LoopbackAnswer a = LoopbackAnswer::ok("[]");
            // Just the first ID is left hanging; the second lookup gets a normal reply from the
            // same handler.
            a.stall = r.target.endsWith("11111111");
            return a;
        });
        auto d = makeDownloader();
        QSignalSpy done(d.get(), &ClsRegistrationDownload::downloadRegistrationDone);
        d->downloadRegistration(QStringLiteral("11111111"));
        // Waits until the request has arrived, so that the abort hits a transfer in progress and
        // not one still to be sent.
        QVERIFY(QTest::qWaitFor([&] { return server->requests().size() == 1; }, 10000));
        d->abortDownload();
        d->downloadRegistration(QStringLiteral("22222222"));
        QVERIFY(done.wait(10000));
        // A late signal from the aborted lookup would make this two.
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.at(0).at(0).toInt(), 0);
    }

    // Runs one lookup for each reply format, with an entry for another remote in both, and then
    // searches everything that was logged.
    void logsHoldNoBodiesNamesNorIds()
    {
        LogCapture capture;
        auto d = makeDownloader();
        server->setHandler([](const LoopbackRequest &) {
            return LoopbackAnswer::ok(
                R"([{"clickerId":"12345678","firstName":"Quintessa","lastName":"Vorhees",)"
                R"("studentId":"sid-4471","email":"quintessa@example.org"},)"
                R"({"clickerId":"87654321","firstName":"Other","lastName":"Person"}])");
        });
        QCOMPARE(lookUp(*d, QStringLiteral("12345678")), 0);
        settings->setWebCode(server->baseUrl().toString() + QStringLiteral("/q?user=x&id="));
        server->setHandler([](const LoopbackRequest &) {
            // Contains a line with too few fields and one for another remote. Both are passed
            // over, which is where a log message could be tempted to quote them.
            return LoopbackAnswer::ok("short\tline\r\nx\t77777777\tQuintessa\tVorhees\tsid-4471");
        });
        QCOMPARE(lookUp(*d, QStringLiteral("12345678")), 0);
        // Joins the captured messages and the error log file, as text may end up in either.
        const QByteArray all = capture.lines().join(QLatin1Char('\n')).toUtf8() + errorLog();
        // Shows that the replies were logged at all; without it the search below would also pass
        // on an empty log.
        QVERIFY(all.contains("registration reply"));
        // Nor IDs: neither the one asked for nor those of other remotes.
        for (const char *secret : {"Quintessa", "Vorhees", "sid-4471", "quintessa@", "short\tline", "user=x",
                                   "12345678", "87654321", "77777777"})
            QVERIFY2(!all.contains(secret), secret);
    }

    void webVotingIds()
    {
        auto d = makeDownloader();
        // The double stores student ID, last name, first name, while entriesOf() lists ID, first
        // name, last name, student ID.
        web.known.insert(QStringLiteral("ABCDEF123456"),
                         {QStringLiteral("s7"), QStringLiteral("Lee"), QStringLiteral("Ann")});
        QCOMPARE(lookUp(*d, QStringLiteral("#ABCDEF123456")), 0);
        QCOMPARE(entriesOf(*d), QStringList{"ABCDEF123456|Ann|Lee|s7"});

        web.calls = 0;
        // One call and three retries use up the four failures, the same limit as for HTTP.
        web.failures = 4;
        QCOMPARE(lookUp(*d, QStringLiteral("ABCDEF123456")), -1);
        QCOMPARE(web.calls, 4);

        // With the cloud service in use nothing is asked.
        WorkingFolder::writeGlobalConfig(registrationGlobalConfig(server->hostAndPort(), true, true));
        web.calls = 0;
        QCOMPARE(lookUp(*d, QStringLiteral("ABCDEF123456")), 0);
        QCOMPARE(web.calls, 0);
        // The ID is known to the double, so an empty result confirms that it was not consulted.
        QVERIFY(d->getClickerIds().isEmpty());
    }

    // Roster and query may spell the UUID in different case; the entry comes back in capitals
    // either way.
    void cloudRoster_data()
    {
        QTest::addColumn<bool>("showBlocked");
        QTest::addColumn<QString>("roster");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("entries");
        const QString lower = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        const QString upper = lower.toUpper();
        // %1 is the ID and %2 the blocked flag. The spaces around the first name must be gone in
        // the result.
        const QString ann =
            QStringLiteral(R"({"id":"%1","firstName":" Ann ","lastName":"Lee","studentId":"s1",)"
                           R"("email":"ann@example.org","blockedUser":%2})");
        // The student ID is a single space, which counts as empty and lets the e-mail address take
        // its place.
        const QString noSid =
            QStringLiteral(R"([{"id":"%1","firstName":"Bo","lastName":"Ng","studentId":" ",)"
                           R"("email":"bo@example.org"}])");
        QTest::newRow("roster lower, query upper")
            << true << "[" + ann.arg(lower, "false") + "]" << upper << QStringList{upper + "|Ann|Lee|s1"};
        QTest::newRow("roster upper, query lower")
            << true << "[" + ann.arg(upper, "false") + "]" << lower << QStringList{upper + "|Ann|Lee|s1"};
        QTest::newRow("e-mail for an empty student id")
            << true << noSid.arg(upper) << upper << QStringList{upper + "|Bo|Ng|bo@example.org"};
        // A blocked user is left out without a placeholder, although the roster contains the ID.
        QTest::newRow("blocked, hidden")
            << false << "[" + ann.arg(upper, "true") + "]" << upper << QStringList();
        QTest::newRow("blocked, shown")
            << true << "[" + ann.arg(upper, "true") + "]" << upper << QStringList{upper + "|Ann|Lee|s1"};
        // When the roster has no users, the lookup that fetched it returns an entry with the ID
        // and three empty fields.
        QTest::newRow("empty roster: placeholder") << true << "[]" << upper << QStringList{upper + "|||"};
    }
    void cloudRoster()
    {
        QFETCH(bool, showBlocked);
        QFETCH(QString, roster);
        QFETCH(QString, id);
        QFETCH(QStringList, entries);
        WorkingFolder::writeGlobalConfig(
            registrationGlobalConfig(server->hostAndPort(), true, false, showBlocked));
        cloud.replyJson = roster;
        auto d = makeDownloader();
        QCOMPARE(lookUp(*d, QLatin1Char('#') + id), 0);
        QCOMPARE(entriesOf(*d), entries);
        // The prefixed ID keeps the spelling of the query, unlike the entry itself, and it is
        // absent when nothing was found.
        QCOMPARE(d->getPrefixedIds(), entries.isEmpty() ? QStringList() : QStringList{QLatin1Char('#') + id});
        QCOMPARE(cloud.asks, 1);
    }

    // The roster is fetched by the first lookup of a run and serves the later ones;
    // clearRegistrations() starts a new run.
    void cloudRosterOncePerRun()
    {
        const QString a = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001");
        const QString b = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000002");
        cloud.replyJson =
            QStringLiteral(R"([{"id":"%1","firstName":"Ann"},{"id":"%2","firstName":"Bo"}])").arg(a, b);
        auto d = makeDownloader();
        QCOMPARE(lookUp(*d, a), 0);
        QCOMPARE(d->getFirstNames(), QStringList{"Ann"});
        QCOMPARE(lookUp(*d, b), 0);
        // The lists hold the latest lookup and are not added up over the run.
        QCOMPARE(d->getFirstNames(), QStringList{"Bo"});
        QCOMPARE(cloud.asks, 1);

        // An empty roster: the next ID of the run is not found and asks nothing.
        cloud.replyJson = QStringLiteral("[]");
        d->clearRegistrations();
        QCOMPARE(lookUp(*d, a), 0);
        // The placeholder belongs to the lookup that fetched the empty roster. This second ID
        // replaces it with nothing, and the result is still 0.
        QCOMPARE(lookUp(*d, b), 0);
        QVERIFY(d->getClickerIds().isEmpty());
        // Counted over both runs: one request for the first and one for the second.
        QCOMPARE(cloud.asks, 2);
    }

    void cloudRosterErrors()
    {
        const QString a = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001");
        auto d = makeDownloader();
        cloud.replyError = true;
        // A failed cloud request is not repeated within the lookup, as the count of one below
        // shows.
        QCOMPARE(lookUp(*d, a), -1);
        // Unavailable for the rest of the run: -1 at once.
        QCOMPARE(lookUp(*d, a), -1);
        QCOMPARE(cloud.asks, 1);
        // The next run asks again.
        cloud.replyError = false;
        cloud.replyJson = QStringLiteral(R"([{"id":"%1","firstName":"Ann"}])").arg(a);
        // Also ends the unavailable state; changing the reply alone would not bring on a new
        // request.
        d->clearRegistrations();
        QCOMPARE(lookUp(*d, a), 0);
        QCOMPARE(d->getFirstNames(), QStringList{"Ann"});
        QCOMPARE(cloud.asks, 2);
    }

    // A service that is switched off or absent is not an error: the lookup ends with 0 and nothing
    // is asked.
    void cloudRosterNotAsked()
    {
        const QString a = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001");
        auto d = makeDownloader();
        // Changed after the downloader was built, so the setting has to be read at lookup time.
        settings->setMobileTab(false);
        QCOMPARE(lookUp(*d, a), 0);
        QCOMPARE(cloud.asks, 0);
        settings->setMobileTab(true);
        cloud.present = false;
        auto without = makeDownloader();
        QCOMPARE(lookUp(*without, a), 0);
        QCOMPARE(cloud.asks, 0);
    }

    // Both kinds of synchronisation are tried, with the two downloaders set to the same kind.
    void onlyTheAskerCompletes_data()
    {
        QTest::addColumn<bool>("fromGradebook");
        QTest::newRow("gradebook") << true;
        QTest::newRow("LMS sync") << false;
    }
    // The downloaders share one CloudRequest, so a reply meant for one can be seen by the other.
    // The one that did not ask must stay silent.
    void onlyTheAskerCompletes()
    {
        QFETCH(bool, fromGradebook);
        const QString a = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001");
        cloud.replyJson = QStringLiteral(R"([{"id":"%1","firstName":"Ann"}])").arg(a);
        auto first = makeDownloader();
        auto second = makeDownloader();
        first->m_syncFromGradebook = fromGradebook;
        second->m_syncFromGradebook = fromGradebook;
        // The second downloader completes a lookup of its own first, so it has already used the
        // shared service when the first one asks.
        QCOMPARE(lookUp(*second, a), 0);
        // Attached after that lookup, so its own completion is not counted.
        QSignalSpy secondDone(second.get(), &ClsRegistrationDownload::downloadRegistrationDone);
        // Starts a new run without a roster, the state in which a stray reply could be taken for
        // its own.
        second->clearRegistrations();
        QCOMPARE(lookUp(*first, a), 0);
        QCOMPARE(first->getFirstNames(), QStringList{"Ann"});
        QCOMPARE(secondDone.size(), 0);
        // Each downloader asked once; a roster fetched by one is not reused by the other.
        QCOMPARE(cloud.asks, 2);
    }
};

// Creates a QCoreApplication, which provides the event loop for the network without needing a
// display.
QTEST_GUILESS_MAIN(TestRegistrationDownload)
#include "tst_registrationdownload.moc"
