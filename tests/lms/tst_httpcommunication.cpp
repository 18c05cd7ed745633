// The LMS HTTP layer against a loopback TLS server that trusts only a test
// certificate authority: outcomes, bodies and headers as the peer sees them,
// waits that belong to their own request, and the registration search.
#include "core/clsglobalsettingsxml.h"
#include "lms/httpcommunication.h"
#include "support/logcapture.h"
#include "support/loopbackhttpserver.h"
#include "support/testfiles.h"
#include "support/workingfolder.h"
#include "testintegrator.h"

#include <QDomDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A client that records what its two reply slots get, and may run a
// handler of the test's inside the first.
class Receiver : public TestIntegrator
{
public:
    // The body is recorded before the handler runs, so it is in the list even while the handler is
    // still busy with a request of its own, as in nestedWaits().
    void requestFinished(QString body) override
    {
        bodies << body;
        if (onBody)
            onBody();
    }
    void requestFinishedWithErr(QNetworkReply::NetworkError code, QString message) override
    {
        errors << code;
        messages << message;
    }
    QStringList bodies;
    QList<QNetworkReply::NetworkError> errors;
    QStringList messages;
    std::function<void()> onBody;
};

// Starts from an ok answer, so that just the status line and the body differ from a plain 200
// reply.
LoopbackAnswer answerWith(int status, const QByteArray &reason, const QByteArray &body = QByteArray())
{
    LoopbackAnswer a = LoopbackAnswer::ok(body);
    a.status = status;
    a.reason = reason;
    return a;
}

int countOf(const QByteArray &haystack, const QByteArray &needle)
{
    return haystack.count(needle);
}

} // namespace

// The tests talk to an HTTPS server on the loopback interface, made anew by init() together with a
// working folder. A test gives the server a handler, makes a request through makeHttp() or a
// Receiver, and compares the returned text, the client's fields and its signals with what the
// server recorded. Calls without a receiver wait for their reply; calls with one return at once
// and need the event loop to run.
class TestHttpCommunication : public QObject
{
    Q_OBJECT

    TestCertificateAuthority ca;
    // The error log and the global settings are opened by relative paths, so a folder of its own
    // keeps one test's files from the next.
    std::unique_ptr<WorkingFolder> folder;
    std::unique_ptr<LoopbackHttpServer> server;

    // The test authority replaces the system's list, so just certificates it has signed are
    // accepted. noReply() counts on this for its self-signed server.
    QSslConfiguration trustingTestCa() const
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({ca.caCertificate});
        return tls;
    }
    std::unique_ptr<HttpCommunication> makeHttp()
    {
        auto http = std::make_unique<HttpCommunication>();
        http->setSslConfiguration(trustingTestCa());
        return http;
    }
    QString url(const QString &path) const { return server->baseUrl().toString() + path; }
    QByteArray errorLog() const { return TestFiles::readAll(QStringLiteral("errorlog.txt")); }

    // The global file as the first read of a run writes it, then edited as
    // an administrator would: the registration host, its scheme and a token.
    static void editRegistrationSettings(const QString &host, bool secure, const QString &token = QString())
    {
        // Called for the file that this first read writes; the value it returns is not needed.
        clsGlobalSettingsXml::getRegistrationHost();
        const QString path = QStringLiteral("Resources/global_config.xml");
        QString text = QString::fromUtf8(TestFiles::readAll(path));
        // The token element goes right behind the host element, in the same replacement. A call
        // without a token leaves one from an earlier call in the file.
        QString hostElement = QStringLiteral("<registrationHost>%1</registrationHost>").arg(host);
        if (!token.isEmpty())
            hostElement += QStringLiteral("<registrationToken>%1</registrationToken>").arg(token);
        text.replace(QRegularExpression(QStringLiteral("<registrationHost>[^<]*</registrationHost>")),
                     hostElement);
        text.replace(QRegularExpression(QStringLiteral("<registrationSecure>[^<]*</registrationSecure>")),
                     QStringLiteral("<registrationSecure>%1</registrationSecure>")
                         .arg(secure ? QStringLiteral("true") : QStringLiteral("false")));
        QVERIFY(TestFiles::makeFile(path, text.toUtf8()));
        // Reading the host back shows that the edited file is in use without another
        // resetFirstRead(). A failed check here leaves just this helper; the test that called it
        // goes on, with the failure recorded.
        QCOMPARE(clsGlobalSettingsXml::getRegistrationHost(), host);
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(ca.create(&error), qPrintable(error));
    }

    void init()
    {
        // The folder comes first, since the settings read after the reset and the error log belong
        // in it.
        folder = std::make_unique<WorkingFolder>();
        clsGlobalSettingsXml::resetFirstRead();
        server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(server->startTls(ca.serverCertificate, ca.serverKey));
    }
    void cleanup()
    {
        server.reset();
        folder.reset();
    }

    // Synchronous outcomes of a reply that arrives.
    void httpOutcomes_data()
    {
        // The column "returned" is the text that get or post hands back: "OK" for a 2xx status
        // whatever phrase came with it, else the server's reason phrase. replyBody is expected to
        // be empty on failure.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("returned");
        QTest::addColumn<QString>("replyBody");
        QTest::newRow("200 empty") << QByteArray("POST") << 200 << QByteArray("OK") << QByteArray() << "OK"
                                   << "";
        QTest::newRow("200 body") << QByteArray("GET") << 200 << QByteArray("OK") << QByteArray("<ok/>")
                                  << "OK"
                                  << "<ok/>";
        // The status decides; HTTP lets a server send any phrase.
        QTest::newRow("200 Fine") << QByteArray("GET") << 200 << QByteArray("Fine") << QByteArray("[1]")
                                  << "OK"
                                  << "[1]";
        QTest::newRow("201 Created") << QByteArray("POST") << 201 << QByteArray("Created") << QByteArray("{}")
                                     << "OK"
                                     << "{}";
        QTest::newRow("401") << QByteArray("POST") << 401 << QByteArray("Unauthorized")
                             << QByteArray("denied") << "Unauthorized"
                             << "";
        QTest::newRow("500 get") << QByteArray("GET") << 500 << QByteArray("Internal Server Error")
                                 << QByteArray("oops") << "Internal Server Error"
                                 << "";
        QTest::newRow("302 not followed")
            << QByteArray("POST") << 302 << QByteArray("Found") << QByteArray("moved") << "Found"
            << "";
    }
    void httpOutcomes()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(QByteArray, body);
        QFETCH(QString, returned);
        QFETCH(QString, replyBody);
        server->setHandler([&](const LoopbackRequest &r) {
            LoopbackAnswer a = answerWith(status, reason, body);
            // The target lies on the same server, so a redirect that was followed would show as a
            // second request and as a result of "OK".
            if (status == 302)
                a.headers << qMakePair(QByteArray("Location"), url(QStringLiteral("/elsewhere")).toUtf8());
            return r.target.startsWith("/elsewhere") ? answerWith(200, "OK", "followed") : a;
        });
        auto http = makeHttp();
        QSignalSpy failed(http.get(), &HttpCommunication::onRequestFinishedWithErr);
        // The token in the query is there to be looked for in the error log at the end.
        const QString address = url(QStringLiteral("/api?access_token=SECRET-TOKEN"));
        const QString result = method == "GET" ? http->get(address, QString(), QString())
                                               : http->post(address, {}, QString(), nullptr, QString());
        QCOMPARE(result, returned);
        QCOMPARE(http->replyBody, replyBody);
        QCOMPARE(server->requests().size(), 1);
        const bool success = status / 100 == 2;
        QCOMPARE(failed.size(), success ? 0 : 1);
        if (method == "POST")
            QCOMPARE(http->httpStatus, status);
        QCOMPARE(http->replyStatus, status);
        // An error reply's body is kept for the client to read, apart from replyBody.
        QCOMPARE(http->errorBody, success ? QString() : QString::fromUtf8(body));
        if (!success) {
            // The signal carries a fixed text, while the reason phrase is the return value. The
            // error log gets one entry, with neither the query's token nor the body of the reply.
            QCOMPARE(failed.at(0).at(1).toString(), HttpCommunication::networkErrorMessage);
            QCOMPARE(countOf(errorLog(), "HttpCommunication::RequestFinished: errorCode="), 1);
            QVERIFY(errorLog().startsWith("Warning"));
            QVERIFY(!errorLog().contains("SECRET-TOKEN"));
            QVERIFY(!errorLog().contains(body));
        }
    }

    // No HTTP reply at all: a failure text, no body, the error signal.
    void noReply_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::newRow("refused") << "refused";
        QTest::newRow("self-signed") << "self-signed";
        QTest::newRow("silent") << "silent";
        QTest::newRow("plain http elsewhere") << "http elsewhere";
    }
    // The four rows fail at different stages: no listener, a certificate that is not trusted, a
    // reply that does not come, and an address that is refused for its scheme.
    void noReply()
    {
        QFETCH(QString, peer);
        LoopbackHttpServer other;
        QString address;
        if (peer == QLatin1String("refused")) {
            // The address is taken while the server still listens; then the port is closed, so
            // that the connection is refused.
            address = url(QStringLiteral("/x?key=SECRET-TOKEN"));
            server->close();
        } else if (peer == QLatin1String("self-signed")) {
            QVERIFY(other.startTls(ca.selfSignedCertificate, ca.selfSignedKey));
            address = other.baseUrl().toString() + QStringLiteral("/x?key=SECRET-TOKEN");
        } else if (peer == QLatin1String("silent")) {
            // The server takes the request and does not answer, so it is the wait limit that has
            // to end the call.
            server->setHandler([](const LoopbackRequest &) {
                LoopbackAnswer a;
                a.stall = true;
                return a;
            });
            address = url(QStringLiteral("/x?key=SECRET-TOKEN"));
        } else {
            address = QStringLiteral("http://lms.example.edu/x?key=SECRET-TOKEN");
        }
        auto http = makeHttp();
        // Has to be set before the request. It keeps the silent row to 200 ms, and that row is
        // expected to report a TimeoutError.
        http->setWaitLimit(200);
        QSignalSpy failed(http.get(), &HttpCommunication::onRequestFinishedWithErr);
        const QString result = http->post(address, {{"password", "pw"}}, QString(), nullptr, QString());
        // The exact text depends on the failure, so the check is that it is not blank and cannot
        // be taken for "OK", even in other case or with blanks around it.
        QVERIFY2(!result.trimmed().isEmpty() && result.trimmed().toUpper() != QLatin1String("OK"),
                 qPrintable(result));
        QVERIFY(!result.contains(QLatin1String("SECRET-TOKEN")));
        QCOMPARE(http->replyBody, QString());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(1).toString(), HttpCommunication::networkErrorMessage);
        if (peer == QLatin1String("silent"))
            QCOMPARE(failed.at(0).at(0).value<QNetworkReply::NetworkError>(), QNetworkReply::TimeoutError);
        if (peer == QLatin1String("http elsewhere"))
            QVERIFY(server->requests().isEmpty());
        QVERIFY(!errorLog().contains("SECRET-TOKEN"));
        QVERIFY(!errorLog().contains("pw"));
    }

    // Asynchronous calls answer "504" at once; the outcome reaches the
    // receiver's slots.
    void asynchronous()
    {
        server->setHandler([](const LoopbackRequest &r) {
            return r.method == "PUT" ? answerWith(401, "Unauthorized") : LoopbackAnswer::ok("posted");
        });
        Receiver receiver;
        receiver.communication.setSslConfiguration(trustingTestCa());
        // With a receiver the call returns before the event loop has run, so the server has seen
        // nothing yet. The "504" means that the outcome is still open; the server did not send it.
        QCOMPARE(receiver.communication.post(url(QStringLiteral("/p")), {}, QString(), &receiver, QString()),
                 QStringLiteral("504"));
        QVERIFY(server->requests().isEmpty());
        // QTRY_COMPARE runs the event loop until the slot has been called or its time limit
        // passes.
        QTRY_COMPARE(receiver.bodies, QStringList{QStringLiteral("posted")});
        QCOMPARE(receiver.communication.put(url(QStringLiteral("/u")), QString(), {}, QString(), &receiver,
                                            QStringLiteral("x=1")),
                 QStringLiteral("504"));
        QTRY_COMPARE(receiver.errors.size(), 1);
        QCOMPARE(receiver.errors.at(0), QNetworkReply::AuthenticationRequiredError);
        QCOMPARE(receiver.messages.at(0), HttpCommunication::networkErrorMessage);
        QCOMPARE(receiver.communication.httpStatus, 401);
        // The failed PUT reached just the error slot: the count of bodies is still the 1 from the
        // POST.
        QCOMPARE(receiver.bodies.size(), 1);
    }

    // Fields go out in key order, names and values percent-encoded: "a&b" becomes a%26b, "+"
    // becomes %2B, the space %20 and "é" the two bytes %C3%A9. A raw text that is not empty takes
    // the place of the fields.
    void formBodies_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("sorted") << QVariantMap{{"b", "2"}, {"a", "1"}} << "" << QByteArray("a=1&b=2");
        QTest::newRow("encoded") << QVariantMap{{"a&b", QString::fromUtf8("c+d é")}, {"k", "x=y"}} << ""
                                 << QByteArray("a%26b=c%2Bd%20%C3%A9&k=x%3Dy");
        QTest::newRow("empty") << QVariantMap() << "" << QByteArray();
        QTest::newRow("raw body wins")
            << QVariantMap{{"a", "1"}} << QString::fromUtf8("<x>é</x>") << QByteArray("<x>\xc3\xa9</x>");
    }
    void formBodies()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(QString, raw);
        QFETCH(QByteArray, sent);
        QMap<QString, QString> params;
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
            params.insert(it.key(), it.value().toString());
        auto http = makeHttp();
        QCOMPARE(http->post(url(QStringLiteral("/f")), params, QString(), nullptr, raw),
                 QStringLiteral("OK"));
        QCOMPARE(server->requests().size(), 1);
        const LoopbackRequest &r = server->requests().at(0);
        QCOMPARE(r.body, sent);
        // The length counts bytes, not characters: "<x>é</x>" has 8 characters and 9 bytes.
        QCOMPARE(r.headers.value("content-length"), QByteArray::number(sent.size()));
        QCOMPARE(r.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        // What the peer decodes is what was given.
        if (raw.isEmpty() && !params.isEmpty()) {
            // QUrlQuery splits at the "&" and "=" that are not encoded, so the key "a&b" is looked
            // up in its encoded form. FullyDecoded applies to the value that comes back.
            QUrlQuery decoded(QString::fromLatin1(r.body));
            for (auto it = params.constBegin(); it != params.constEnd(); ++it)
                QCOMPARE(decoded.queryItemValue(QString::fromLatin1(QUrl::toPercentEncoding(it.key())),
                                                QUrl::FullyDecoded),
                         it.value());
        }
    }

    // Blanks around the content type are trimmed, and an empty one gives the form type. A token of
    // just a blank counts as none.
    void putHeaders_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<QByteArray>("sentType");
        QTest::newRow("token") << "t0k"
                               << " application/json " << QByteArray("Bearer t0k")
                               << QByteArray("application/json");
        QTest::newRow("no token") << " "
                                  << "" << QByteArray() << QByteArray("application/x-www-form-urlencoded");
    }
    void putHeaders()
    {
        QFETCH(QString, token);
        QFETCH(QString, contentType);
        QFETCH(QByteArray, authorization);
        QFETCH(QByteArray, sentType);
        Receiver receiver;
        receiver.communication.setSslConfiguration(trustingTestCa());
        receiver.communication.put(url(QStringLiteral("/u")), token, {{"s", "1"}}, contentType, &receiver,
                                   QString());
        QTRY_COMPARE(receiver.bodies.size(), 1);
        const LoopbackRequest &r = server->requests().at(0);
        QCOMPARE(r.method, QByteArray("PUT"));
        QCOMPARE(r.body, QByteArray("s=1"));
        QCOMPARE(r.headers.value("authorization"), authorization);
        // value() is empty both for a missing header and for one without content, so contains() is
        // needed to show that no Authorization header was sent.
        QCOMPARE(r.headers.contains("authorization"), !authorization.isEmpty());
        QCOMPARE(r.headers.value("host"), server->hostAndPort().toUtf8());
        QCOMPARE(r.headers.value("content-type"), sentType);
    }

    // A bearer token goes in the header, never into the address.
    void bearerOnGetAndPost_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("authorization");
        // Three ways to call with two tokens give six rows. The query is in the address for "get"
        // and "post", and in a map for "get with query".
        for (const char *call : {"get", "get with query", "post"}) {
            QTest::addRow("%s, token", call) << call << "7~t0k" << QByteArray("Bearer 7~t0k");
            QTest::addRow("%s, blank token", call) << call << " " << QByteArray();
        }
    }
    void bearerOnGetAndPost()
    {
        QFETCH(QString, call);
        QFETCH(QString, token);
        QFETCH(QByteArray, authorization);
        auto http = makeHttp();
        QString result;
        if (call == QLatin1String("get"))
            result = http->get(url(QStringLiteral("/g?a=1")), QString(), QString(), token);
        else if (call == QLatin1String("get with query"))
            result = http->get(url(QStringLiteral("/g")), QString(), {{"a", "1"}}, QString(), token);
        else
            result =
                http->post(url(QStringLiteral("/g?a=1")), {{"s", "1"}}, QString(), nullptr, QString(), token);
        QCOMPARE(result, QStringLiteral("OK"));
        const LoopbackRequest &r = server->requests().at(0);
        QCOMPARE(r.headers.value("authorization"), authorization);
        QCOMPARE(r.headers.contains("authorization"), !authorization.isEmpty());
        // The three calls end in the same target: the map becomes "?a=1", and the token is nowhere
        // in it.
        QCOMPARE(r.target, QByteArray("/g?a=1"));
    }

    // Scheme and path are dropped, a port is kept, and a name without a scheme comes back as it
    // is.
    void hostFromUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::newRow("https path") << "https://lms.example.edu/api/v1"
                                    << "lms.example.edu";
        QTest::newRow("port") << "http://127.0.0.1:8080/x"
                              << "127.0.0.1:8080";
        QTest::newRow("bare") << "lms.example.edu"
                              << "lms.example.edu";
    }
    void hostFromUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QCOMPARE(HttpCommunication::hostFromUrl(url), host);
    }

    // The header "a, b" is split at the comma, and the blank stays with the second piece. A
    // missing header gives one empty string, as splitting an empty text does, while no name at all
    // gives an empty list.
    void getHeaderValues_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("two pieces") << "Link" << QStringList{"a", " b"};
        QTest::newRow("case ignored") << "link" << QStringList{"a", " b"};
        QTest::newRow("missing") << "X-None" << QStringList{""};
        QTest::newRow("no name") << "" << QStringList();
    }
    void getHeaderValues()
    {
        QFETCH(QString, wanted);
        QFETCH(QStringList, values);
        server->setHandler([](const LoopbackRequest &) {
            LoopbackAnswer a = LoopbackAnswer::ok("b");
            a.headers << qMakePair(QByteArray("Link"), QByteArray("a, b"));
            return a;
        });
        auto http = makeHttp();
        // The map replaces the query already in the address: "old=1" is gone, and the two fields
        // follow in key order with the blank as %20.
        QCOMPARE(http->get(url(QStringLiteral("/h?old=1")), QString(), {{"b", "2"}, {"a", "x y"}}, wanted),
                 QStringLiteral("OK"));
        QCOMPARE(http->headerValues, values);
        QCOMPARE(server->requests().at(0).target, QByteArray("/h?a=x%20y&b=2"));
    }

    // The literals are broken before the last "e" because a hex escape takes in as many hex digits
    // as follow: "\xa9e" would be read as a single escape.
    void charsets_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("utf-8 by default") << QByteArray("text/plain")
                                          << QByteArray("D\xc3\xa9sir\xc3\xa9"
                                                        "e");
        // The charset name stands in quotes here, which HTTP allows, and has to be understood
        // without them.
        QTest::newRow("latin-1") << QByteArray("text/plain; charset=\"ISO-8859-1\"")
                                 << QByteArray("D\xe9sir\xe9"
                                               "e");
        QTest::newRow("utf-8 named") << QByteArray("application/json; charset=utf-8")
                                     << QByteArray("D\xc3\xa9sir\xc3\xa9"
                                                   "e");
    }
    void charsets()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, bytes);
        server->setHandler([&](const LoopbackRequest &) { return LoopbackAnswer::ok(bytes, type); });
        auto http = makeHttp();
        QCOMPARE(http->get(url(QStringLiteral("/c")), QString(), QString()), QStringLiteral("OK"));
        QCOMPARE(http->replyBody, QString::fromUtf8("Désirée"));
    }

    // An XML reply is read as its declaration says, the header's charset
    // standing in where it names none; the parser gets bytes that agree.
    void xmlReplies_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("bytes");
        // 0xF6 and 0xFC are "ö" and "ü" in ISO-8859-1 and not valid in UTF-8, so a wrong choice of
        // encoding spoils the names and shows in the comparison.
        const QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r>J\xf6rg M\xfcller</r>";
        const QByteArray utf8 = "<r>J\xc3\xb6rg M\xc3\xbcller</r>";
        QTest::newRow("latin-1 declared, no charset") << QByteArray("text/xml") << latin1;
        QTest::newRow("latin-1 declared and charset") << QByteArray("text/xml; charset=ISO-8859-1") << latin1;
        QTest::newRow("declaration over a wrong charset") << QByteArray("text/xml; charset=utf-8") << latin1;
        QTest::newRow("single quotes") << QByteArray("application/xml")
                                       << QByteArray("<?xml version='1.0' encoding='iso-8859-1' ?>"
                                                     "<r>J\xf6rg M\xfcller</r>");
        // Nothing in the text names an encoding, so the header decides; reading by the UTF-8
        // default would spoil the names.
        QTest::newRow("no declaration, charset latin-1")
            << QByteArray("text/xml; charset=ISO-8859-1") << QByteArray("<r>J\xf6rg M\xfcller</r>");
        QTest::newRow("declaration without encoding, charset latin-1")
            << QByteArray("text/xml; charset=ISO-8859-1")
            << QByteArray("<?xml version=\"1.0\"?><r>J\xf6rg M\xfcller</r>");
        QTest::newRow("utf-8, nothing declared") << QByteArray("text/xml") << utf8;
        // The mark shows the bytes to be UTF-8 and outranks the header, which names ISO-8859-1
        // here.
        QTest::newRow("utf-8 with a byte-order mark")
            << QByteArray("text/xml; charset=ISO-8859-1") << QByteArray("\xef\xbb\xbf") + utf8;
    }
    void xmlReplies()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, bytes);
        server->setHandler([&](const LoopbackRequest &) { return LoopbackAnswer::ok(bytes, type); });
        auto http = makeHttp();
        QCOMPARE(http->post(url(QStringLiteral("/x")), {}, QString(), nullptr, QString()),
                 QStringLiteral("OK"));
        QVERIFY2(http->replyBody.contains(QString::fromUtf8("J\xc3\xb6rg M\xc3\xbcller")),
                 qPrintable(http->replyBody));
        QDomDocument document;
        // replyBody is already decoded text, yet its declaration may still name ISO-8859-1.
        // setContent() decodes bytes by that declaration, so passing the text on as plain UTF-8
        // would garble the names.
        QVERIFY(document.setContent(HttpCommunication::xmlForParser(http->replyBody)));
        QCOMPARE(document.documentElement().text(), QString::fromUtf8("J\xc3\xb6rg M\xc3\xbcller"));
    }

    // A reply over the size limit is refused, by its Content-Length before
    // it is read or by the bytes read, and none of it is kept.
    void sizeLimit_data()
    {
        // The limit itself is allowed: 4096 bytes pass and 4097 do not. Without a Content-Length
        // the client cannot know the size beforehand and has to count while it reads.
        QTest::addColumn<int>("bodySize");
        QTest::addColumn<bool>("withLength");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("at the limit") << 4096 << true << true;
        QTest::newRow("one byte over, by its length") << 4097 << true << false;
        QTest::newRow("far over, by its length") << 8 * 1024 * 1024 << true << false;
        QTest::newRow("at the limit, no length") << 4096 << false << true;
        QTest::newRow("over, by the bytes read") << 256 * 1024 << false << false;
    }
    void sizeLimit()
    {
        QFETCH(int, bodySize);
        QFETCH(bool, withLength);
        QFETCH(bool, accepted);
        server->setHandler([&](const LoopbackRequest &) {
            LoopbackAnswer a = LoopbackAnswer::ok(QByteArray(bodySize, 'x'));
            a.withoutLength = !withLength;
            return a;
        });
        auto http = makeHttp();
        http->setReplySizeLimit(4096);
        QSignalSpy failed(http.get(), &HttpCommunication::onRequestFinishedWithErr);
        const QString result = http->get(url(QStringLiteral("/big")), QString(), QString());
        QCOMPARE(result == QLatin1String("OK"), accepted);
        QCOMPARE(http->replyBody.size(), accepted ? bodySize : 0);
        QCOMPARE(failed.size(), accepted ? 0 : 1);
        if (!accepted)
            QVERIFY2(result.contains(QLatin1String("larger than 4096 bytes")), qPrintable(result));

        // The same for a reply that goes to a receiver.
        Receiver receiver;
        // Has to bring over the size limit and the TLS settings: this receiver gets no
        // setSslConfiguration() of its own and still has to reach the server.
        receiver.communication.copySettingsFrom(*http);
        receiver.communication.post(url(QStringLiteral("/big")), {}, QString(), &receiver, QString());
        // Waiting for the sum of both lists ends the wait whichever slot is called; the lines
        // below then tell which one it was.
        QTRY_COMPARE(receiver.bodies.size() + receiver.errors.size(), 1);
        QCOMPARE(receiver.bodies.size(), accepted ? 1 : 0);
        QCOMPARE(receiver.communication.replyBody.size(), accepted ? bodySize : 0);
    }

    // Logs name the method, the host and the status: paths hold course and
    // user ids, and reach neither the debug log nor the error log.
    void logsHoldNoPath()
    {
        server->setHandler([](const LoopbackRequest &r) {
            return r.target.startsWith("/missing") ? answerWith(404, "Not Found") : LoopbackAnswer::ok("ok");
        });
        LogCapture log;
        auto http = makeHttp();
        QCOMPARE(http->get(url(QStringLiteral("/api/C-4711/classlist/?x_b=u-0815")), QString(), QString()),
                 QStringLiteral("OK"));
        QCOMPARE(http->post(url(QStringLiteral("/missing/C-4711/u-0815")), {}, QString(), nullptr, QString()),
                 QStringLiteral("Not Found"));
        // This address is refused for its plain http. Its host appears in no other request here,
        // so the check for it in the error log rests on this call.
        http->post(QStringLiteral("http://lms.example.edu/course/C-4711/u-0815"), {}, QString(), nullptr,
                   QString());
        // "status 200", not "200": the port may hold those digits too.
        QCOMPARE(log.count({QStringLiteral("get"), server->hostAndPort(), QStringLiteral("status 200")}), 1);
        QCOMPARE(log.count({QStringLiteral("post"), server->hostAndPort(), QStringLiteral("status 404")}), 1);
        // An empty capture would let the loop below pass with nothing checked.
        QVERIFY(!log.lines().isEmpty());
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(QLatin1String("C-4711")) && !line.contains(QLatin1String("u-0815")),
                     qPrintable(line));
        QVERIFY(errorLog().contains("lms.example.edu"));
        QVERIFY(!errorLog().contains("C-4711"));
        QVERIFY(!errorLog().contains("u-0815"));
    }

    // An asynchronous reply arrives while another object waits; its handler
    // makes a synchronous request of its own. Each wait ends with its own
    // reply and each object keeps its own body.
    void nestedWaits()
    {
        // Held replies fix the order. /async is seen first and held, then /outer. That lets /async
        // go, whose handler fetches /inner, answered at once as the third request, and then
        // releases /outer. A client that ended a wait on another object's reply would return too
        // early or with the wrong body.
        server->setHandler([](const LoopbackRequest &r) {
            LoopbackAnswer a = LoopbackAnswer::ok(r.target.mid(1));
            a.held = r.target != "/inner";
            return a;
        });
        auto outer = makeHttp();
        auto inner = makeHttp();
        Receiver receiver;
        receiver.communication.setSslConfiguration(trustingTestCa());
        QString innerResult;
        receiver.onBody = [&] {
            // This wait runs inside the outer one, so the inner reply has to end it while the
            // outer request is still held.
            innerResult = inner->get(url(QStringLiteral("/inner")), QString(), QString());
            // Only now may the outer wait end.
            server->releaseHeld();
        };
        receiver.communication.post(url(QStringLiteral("/async")), {}, QString(), &receiver, QString());
        // Makes sure the server holds the POST before the outer GET is sent; otherwise the two
        // could arrive in either order.
        QTRY_COMPARE(server->requests().size(), 1);
        // Once the outer GET is seen, the POST's answer goes out first.
        connect(server.get(), &LoopbackHttpServer::requestSeen, server.get(), [this] {
            // Testing for exactly 2 keeps the third request, /inner, from releasing anything. The
            // argument 1 lets out one reply, the POST's, and leaves /outer to the handler above.
            if (server->requests().size() == 2)
                server->releaseHeld(1);
        });
        QCOMPARE(outer->get(url(QStringLiteral("/outer")), QString(), QString()), QStringLiteral("OK"));
        QCOMPARE(outer->replyBody, QStringLiteral("outer"));
        QCOMPARE(receiver.bodies, QStringList{QStringLiteral("async")});
        QCOMPARE(receiver.communication.replyBody, QStringLiteral("async"));
        QCOMPARE(innerResult, QStringLiteral("OK"));
        QCOMPARE(inner->replyBody, QStringLiteral("inner"));
        QCOMPARE(server->requests().size(), 3);
    }

    // The address passed to this form of post is not where the request goes: the search is sent to
    // the registration host from the settings, and the LMS address travels in the body as addURL.
    void registrationSearch()
    {
        editRegistrationSettings(server->hostAndPort(), true);
        server->setHandler(
            [](const LoopbackRequest &) { return LoopbackAnswer::ok("[]", "application/json"); });
        auto http = makeHttp();
        // Quotes in the address and in an id would break JSON put together without escaping. Ids
        // and version also lose their outer blanks: " 7.28.0 " arrives as "7.28.0".
        const QString address = QStringLiteral("https://lms.example.edu/\"x");
        QCOMPARE(http->post(address, QStringList{QStringLiteral(" a\"b "), QStringLiteral("c]d")},
                            QStringLiteral(" 7.28.0 "), nullptr),
                 QStringLiteral("OK"));
        QCOMPARE(http->replyBody, QStringLiteral("[]"));
        QCOMPARE(server->requests().size(), 1);
        const LoopbackRequest &r = server->requests().at(0);
        QCOMPARE(r.target, QByteArray("/v1/registration/info/clicker/search"));
        QCOMPARE(r.headers.value("user-agent"), QByteArray("ballotix 7.28.0"));
        QCOMPARE(r.headers.value("content-type"), QByteArray("application/json; charset=utf-8"));
        QJsonParseError error;
        const QJsonObject search = QJsonDocument::fromJson(r.body, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(search.value(QStringLiteral("studentIdList")).toArray(),
                 (QJsonArray{QStringLiteral("a\"b"), QStringLiteral("c]d")}));
        QCOMPARE(search.value(QStringLiteral("addURL")).toString(), address);
        // No token was written to the settings in this test, so the built-in one is expected; the
        // next test sets one.
        QCOMPARE(search.value(QStringLiteral("authentication")).toString(),
                 HttpCommunication::builtInRegistrationToken);
        // isNull() is true for a member that is present with the value null and false for a
        // missing one, which reads as undefined. With the three members checked above, these make
        // the six.
        for (const char *key : {"lastName", "studentId", "email"})
            QVERIFY(search.value(QLatin1String(key)).isNull());
        QCOMPARE(search.size(), 6);
        QVERIFY(!errorLog().contains("\"a"));
    }

    // A token set beside the registration host is used; plain http to a
    // host elsewhere is refused before anything is sent.
    void registrationSearchSettings()
    {
        editRegistrationSettings(server->hostAndPort(), true, QStringLiteral("Zz9Yy8Xx7Ww6Vv5U"));
        auto http = makeHttp();
        QCOMPARE(http->post(QStringLiteral("https://lms.example.edu/"), QStringList{QStringLiteral("1")},
                            QStringLiteral("7.28.0"), nullptr),
                 QStringLiteral("OK"));
        const QJsonObject search = QJsonDocument::fromJson(server->requests().at(0).body).object();
        QCOMPARE(search.value(QStringLiteral("authentication")).toString(),
                 QStringLiteral("Zz9Yy8Xx7Ww6Vv5U"));

        // The same client now has to refuse, so the settings must be read again for this search
        // and not kept from the first one.
        editRegistrationSettings(QStringLiteral("registration.example.com"), false);
        // Made after the first search, so the spy counts signals of the second alone.
        QSignalSpy failed(http.get(), &HttpCommunication::onRequestFinishedWithErr);
        const QString result =
            http->post(QStringLiteral("https://lms.example.edu/"), QStringList{QStringLiteral("1")},
                       QStringLiteral("7.28.0"), nullptr);
        QVERIFY(!result.isEmpty() && result != QLatin1String("OK"));
        QCOMPARE(failed.size(), 1);
        // Still the one request from the first search.
        QCOMPARE(server->requests().size(), 1);
        QVERIFY(errorLog().contains("Refused http://registration.example.com (HTTPS only"));
    }
};

// A QCoreApplication without a GUI is enough here; the network replies and the waits need its
// event loop.
QTEST_GUILESS_MAIN(TestHttpCommunication)
#include "tst_httpcommunication.moc"
