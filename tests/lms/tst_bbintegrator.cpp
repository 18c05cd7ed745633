// The Blackboard client against the building block's side of the plug-in
// peer over TLS: page paths and Base64 fields, the error codes, the
// credential check, course lists, roster files and registrations, and score
// uploads.
#include "../gradebook/coursefixture.h"
#include "core/lmsmanagement.h"
#include "gradebook/model/lmsstudentmaps.h"
#include "lms/bbintegrator.h"
#include "support/logcapture.h"
#include "support/messageboxanswerer.h"
#include "support/pluginpeer.h"
#include "support/testfiles.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Starts from a good plain-text answer and replaces its status line, so an error status can still
// carry a readable body. The body goes out as given: callers apply Base64 themselves, or leave it
// off to send a reply that does not decode.
LoopbackAnswer answerOf(int status, const QByteArray &reason, const QByteArray &body)
{
    LoopbackAnswer a = LoopbackAnswer::ok(body, "text/plain");
    a.status = status;
    a.reason = reason;
    return a;
}

void writeConfig(const QByteArray &publishedOnly)
{
    // The path is relative, so the file lands under the directory that is current at the call.
    QDir().mkpath(QStringLiteral("Resources"));
    QVERIFY(
        TestFiles::makeFile(QStringLiteral("Resources/Config.xml"),
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Config ShowCourseID=\"False\" "
                            "ShowPublishedCoursesOnly=\"" +
                                publishedOnly + "\"/>\r\n"));
}

// Three students, each with one score of session 3.
const QMap<int, QStringList> sessions{{3, {"20", "Quiz 1", "4", "16", "02/14/2019"}}};
// Row 0 is the heading and students start at row 1. The "3" of "3_Total" ties the last column to
// key 3 of the sessions map, whose fields give the title, date and points. So 12.5 for the first
// student is sent as score 12.50 of 20 for "Quiz 1 02-14-2019".
const QMap<int, QStringList> threeStudents{{0, {"L", "F", "ID", "R", "3_Total"}},
                                           {1, {"Doe", "John", "jdoe", "1A2B3C4D", "12.5"}},
                                           {2, {"Roe", "Ann", "aroe", "22222222", "7"}},
                                           {3, {"Poe", "Ed", "epoe", "33333333", "5"}}};

// Each member holds an edge case. The id "zz" comes twice and the later name wins; " i " marks an
// instructor, who is left out together with the clicker 77777777; a missing userType counts as a
// student. "Smith, Jr." forces quoting in the file, and his clicker list has a blank entry and one
// in lower case. The tab is a character reference because XML parsing turns a bare tab in an
// attribute into a space.
const QByteArray rosterFixture =
    "<roster>"
    "<member userType=\"S\" firstname=\"Zed\" lastname=\"Old\" id=\"zz\"/>"
    "<member userType=\" i \" firstname=\"Ina\" lastname=\"Teacher\" id=\"ina\" clickerid=\"77777777\"/>"
    "<member firstname=\"John\" lastname=\"Smith, Jr.\" id=\"jsmith\" clickerid=\"12345670, ,abcdef89\"/>"
    "<member userType=\"s\" firstname=\"Ay&#9;&#351;e\" lastname=\"\xc3\x9cnal\" id=\"aunal\"/>"
    "<member firstname=\"Zoe\" lastname=\"New\" id=\"zz\"/>"
    "</roster>";

} // namespace

// Qt Test runs init() and cleanup() around each data row, so every row gets a new course and no
// peer. The usual order in a test is startPeer(), then settings on the peer, then makeClient(),
// then the operation, and last the checks on what the peer recorded. The certificate authority is
// made once and serves all peers.
class TestBBIntegrator : public QObject
{
    Q_OBJECT

    TestCertificateAuthority ca;
    // Supplies the directory on which rosterFile() and remoteIdFile() build their paths.
    std::unique_ptr<CourseFixture> course;
    // Null until startPeer() has run; makeClient() dereferences it, so it must not be called
    // before that.
    std::unique_ptr<PluginPeer> peer;

    // Address, login and password are taken from the peer at this moment. A test that wants
    // another login must change the peer before this call, as fields() does, or set it on the
    // client afterwards, as verify() does with the password.
    std::unique_ptr<BBIntegrator> makeClient(CourseGradebook *gradebook = nullptr,
                                             AdminWizardConfig config = AdminWizardConfig())
    {
        auto client = std::make_unique<BBIntegrator>(gradebook, config, 0);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Replaces the whole list of trusted authorities by the test's own, which the peer's
        // certificate comes from. With the default list the TLS handshake would fail, as no system
        // knows this authority.
        tls.setCaCertificates({ca.caCertificate});
        client->communication.setSslConfiguration(tls);
        client->setLmsUrl(peer->lmsUrl());
        client->setUserName(peer->login);
        client->setPassword(peer->password);
        return client;
    }
    void startPeer()
    {
        peer = std::make_unique<PluginPeer>(PluginPeer::Site::Blackboard);
        // A failed start is recorded as a test failure, but QVERIFY returns from this helper only
        // and the calling test goes on.
        QVERIFY(peer->start(ca));
    }
    QString rosterFile() const { return course->course + QStringLiteral("/gb_export.csv"); }
    QString remoteIdFile() const { return course->course + QStringLiteral("/SessionData/RemoteID.csv"); }

    // A roster download, waiting or through the reply slot, to its end.
    QString downloadRoster(BBIntegrator &client, bool wait)
    {
        // The spy has to exist before the download starts, or a signal sent during the call would
        // be missed.
        QSignalSpy completed(&client, &LMSIntegrator::on_processRosterCompleted);
        // The spaces around the course id are deliberate: fields() checks that the peer receives
        // plain "C-7".
        const QString result = client.downloadCourseRoster(course->course, QStringLiteral(" C-7 "), wait);
        // wait() runs the event loop and counts only signals that come after it starts, so an
        // asynchronous download has to end from the loop, not inside the call above. After ten
        // seconds the marker text is returned, which matches no expected result and so fails the
        // caller's comparison.
        if (!wait && !completed.wait(10000))
            return QStringLiteral("<no end>");
        return result;
    }

private slots:
    void initTestCase()
    {
        QString error;
        // Without a certificate authority no peer can start, so a failure here ends the run; Qt
        // Test skips the test functions when initTestCase() fails.
        QVERIFY2(ca.create(&error), qPrintable(error));
        // QSignalSpy can record only argument types known to the meta-type system. upload() reads
        // the rejected rows out of a recorded signal as this type.
        qRegisterMetaType<QList<QStringList>>();
        qRegisterMetaType<QNetworkReply::NetworkError>();
    }
    void init()
    {
        course = std::make_unique<CourseFixture>();
        // These maps do not belong to the test object and outlive a test, so entries left by one
        // roster would be seen by the next test.
        lmsStudentIdMap.clear();
        lmsStudentLoginMap.clear();
        // Unpublished courses are listed unless a test says otherwise; courses() writes the file
        // again with the value of its row.
        writeConfig("False");
    }
    // Runs after a failed row too, so neither a listening peer nor a course is carried over into
    // the next row.
    void cleanup()
    {
        peer.reset();
        course.reset();
    }

    // Every page under the default folder and under a custom one, reached
    // with one slash after the address.
    void pages_data()
    {
        QTest::addColumn<bool>("custom");
        QTest::addColumn<QString>("folderName");
        QTest::addColumn<QString>("peerFolder");
        QTest::addColumn<bool>("trailingSlash");
        // The folder name "elsewhere" is set although the custom folder is off, which proves that
        // the name alone has no effect.
        QTest::newRow("default") << false << "elsewhere"
                                 << "zor-ballotix-bb_bb60" << false;
        QTest::newRow("default, address with slash") << false << ""
                                                     << "zor-ballotix-bb_bb60" << true;
        // The name is trimmed: " my-block " has to reach the peer as "my-block".
        QTest::newRow("custom") << true << " my-block "
                                << "my-block" << false;
        // A custom folder with a blank name falls back to a folder of its own, not to the one used
        // when the option is off.
        QTest::newRow("custom without a name") << true << ""
                                               << "zor-ballotix-bblearn" << true;
    }
    // Calls each operation once against a peer that serves a single folder, then compares the
    // recorded operations in order. A wrong path shows up as a missing or refused request.
    void pages()
    {
        QFETCH(bool, custom);
        QFETCH(QString, folderName);
        QFETCH(QString, peerFolder);
        QFETCH(bool, trailingSlash);
        startPeer();
        peer->folder = peerFolder;
        peer->rosterXml = "<roster><member firstname=\"A\" lastname=\"B\" id=\"ab\"/></roster>";
        peer->uploadReply = "<result/>";
        AdminWizardConfig config;
        config.BB_UseCustomFolderName = custom;
        config.BB_CustomFolderName = folderName;
        auto client = makeClient(nullptr, config);
        // Joining the address and the path without care would give two slashes here.
        if (trailingSlash)
            client->setLmsUrl(peer->lmsUrl() + QLatin1Char('/'));

        QCOMPARE(client->verifyCredentials(), QString());
        client->downloadCourseList();
        QCOMPARE(downloadRoster(*client, true), QString());
        // uploadGrades() takes the row by reference and moves it on, so it needs a variable. It
        // starts at 1 to pass over the heading row.
        int row = 1;
        QCOMPARE(client->uploadGrades(threeStudents, sessions, QStringLiteral("C-7"), row, 1, true),
                 QStringLiteral("<result/>"));
        // With the same key on both sides the credential check moves from getVerifyUser to
        // getUser, which gives the fifth operation below. It comes last because the first check
        // has to run without a key.
        peer->sharedKey = QStringLiteral("k");
        client->setSsoKey(QStringLiteral("k"));
        QCOMPARE(client->verifyCredentials(), QString());

        QStringList operations;
        for (const PluginRequest &request : peer->requests()) {
            operations << request.operation;
            QCOMPARE(request.refusal, QString());
        }
        QCOMPARE(operations,
                 QStringList({"getVerifyUser", "getCourses", "getRoster", "putGrades", "getUser"}));
        // The first path is the one for the default folder, and the second has a placeholder for a
        // custom one. In the "custom" row the result is webapps/my-block/rest/getRoster.jsp.
        QCOMPARE(client->pagePath("webapps/zor-ballotix-bb_bb60/rest/getRoster.jsp",
                                  "webapps/:targetfolder:/rest/getRoster.jsp"),
                 QStringLiteral("webapps/") + peerFolder + QStringLiteral("/rest/getRoster.jsp"));
    }

    // The fields each request carries, in name order, Base64 where the
    // building block expects it, through the form's percent-encoding intact.
    void fields_data()
    {
        // The field lists are in alphabetical order to match fieldNames(), so they say nothing
        // about the order in which the client sends the fields.
        QTest::addColumn<QString>("ssoKey");
        QTest::addColumn<QStringList>("rosterFields");
        QTest::addColumn<QStringList>("uploadFields");
        QTest::newRow("password") << "" << QStringList({"courseId", "password", "username"})
                                  << QStringList({"password", "username", "xml"});
        // A security key adds the "key" field but does not remove "password", whose content
        // changes instead, as checked in the test.
        QTest::newRow("security key") << " key " << QStringList({"courseId", "key", "password", "username"})
                                      << QStringList({"key", "password", "username", "xml"});
    }
    void fields()
    {
        QFETCH(QString, ssoKey);
        startPeer();
        // The literal is split because a hex escape takes in every hex digit that follows: the "a"
        // of "acher" would become part of \xa9. The accent and the "+" test UTF-8 and form
        // encoding together.
        peer->login = QString::fromUtf8("t\xc3\xa9"
                                        "acher+1");
        // Plus, slash, equals sign and space each have a meaning in form data or Base64, so a
        // password encoded once too often or too seldom would not come back the same.
        peer->password = QString::fromUtf8("p+w/=d \xc3\xa9");
        peer->sharedKey = ssoKey;
        peer->instructorKey = QStringLiteral("inst+/key=");
        peer->uploadReply = "<result/>";
        auto client = makeClient();
        client->setSsoKey(ssoKey);
        client->setInstSsoKey(peer->instructorKey);
        // The result is ignored, as only the request that the peer recorded matters here.
        downloadRoster(*client, true);
        int row = 1;
        // The limit of 3 students per request puts all three into one upload, so the peer sees
        // exactly two requests in total.
        client->uploadGrades(threeStudents, sessions, QStringLiteral("C-7"), row, 3, true);

        QCOMPARE(peer->requests().size(), 2);
        const PluginRequest roster = peer->requests().at(0);
        const PluginRequest upload = peer->requests().at(1);
        QFETCH(QStringList, rosterFields);
        QFETCH(QStringList, uploadFields);
        QCOMPARE(roster.fieldNames(), rosterFields);
        QCOMPARE(upload.fieldNames(), uploadFields);
        QCOMPARE(roster.refusal, QString());
        QCOMPARE(upload.refusal, QString());
        QCOMPARE(roster.courseId, QStringLiteral("C-7"));
        QCOMPARE(roster.decoded("username"), peer->login);
        if (ssoKey.isEmpty()) {
            QCOMPARE(roster.decoded("password"), QString::fromUtf8("p+w/=d \xc3\xa9"));
        } else {
            // The key travels as the lower-case hex SHA-1 of its trimmed text: the client was
            // given " key ", and the hash expected is that of "key".
            QCOMPARE(roster.field("key"),
                     QString::fromLatin1(QCryptographicHash::hash("key", QCryptographicHash::Sha1).toHex()));
            // With a security key set, the instructor key takes the place of the user's password
            // in this field.
            QCOMPARE(roster.decoded("password"), QStringLiteral("inst+/key="));
        }
        // Base64 goes through the form encoded once: no "+" or "/" left bare.
        QVERIFY(!upload.body.contains('+') && !upload.body.contains('/'));
        QVERIFY(upload.decoded("xml").startsWith(QStringLiteral("<coursegradebook courseid=\"C-7\"><user")));
    }

    void codes_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("message");
        // Spaces around the code are ignored, and the rows below show that letter case and the
        // name of the root element do not matter either.
        QTest::newRow("SSO") << "<error><code> SSOINUSE </code></error>" << BBIntegrator::ssoInUseText;
        QTest::newRow("key") << "<error><code>UnrecognizedKey</code></error>"
                             << BBIntegrator::notRecognizedText;
        QTest::newRow("user name") << "<error><code>UnrecognizedUsername</code></error>"
                                   << BBIntegrator::notRecognizedText;
        QTest::newRow("password in lower case")
            << "<error><code>unrecognizedpassword</code></error>" << BBIntegrator::notRecognizedText;
        QTest::newRow("course") << "<x><code>UnrecognizedCourseId</code></x>"
                                << BBIntegrator::unknownCourseText;
        // From here on the reply holds no known code and the message is empty. That alone does not
        // mean success: verify() expects an unknown code to end in notVerifiedText.
        QTest::newRow("other code") << "<error><code>Busy</code></error>"
                                    << "";
        QTest::newRow("empty code") << "<error><code/></error>"
                                    << "";
        QTest::newRow("no code") << "<user><status>ok</status></user>"
                                 << "";
        // A known code in plain text counts for nothing, because codes are read only from a code
        // element in a document.
        QTest::newRow("not XML") << "UnrecognizedKey"
                                 << "";
    }
    void codes()
    {
        QFETCH(QString, reply);
        // Built directly and not by makeClient(), which needs a running peer; processResponse()
        // works on the text alone.
        BBIntegrator client(nullptr, AdminWizardConfig(), 0);
        QTEST(client.processResponse(reply), "message");
    }

    void verify_data()
    {
        QTest::addColumn<bool>("keyed");
        QTest::addColumn<QString>("password");
        // Zero leaves the answer to the peer's own check of the credentials, a positive value
        // scripts that HTTP status with the body of the row, and -1 closes the server so that the
        // connection fails.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // Contains a space and the form separators "+", "&" and "=", so the accepted rows pass
        // only if the password survives the encoding.
        const QString right = QStringLiteral("pass word+&=");
        QTest::newRow("accepted") << false << right << 0 << QByteArray() << "";
        QTest::newRow("accepted with a key") << true << right << 0 << QByteArray() << "";
        QTest::newRow("wrong password")
            << false << "nope" << 0 << QByteArray() << BBIntegrator::notRecognizedText;
        QTest::newRow("SSO") << false << right << 200 << QByteArray("<error><code>SSOINUSE</code></error>")
                             << BBIntegrator::ssoInUseText;
        QTest::newRow("unknown code") << false << right << 200 << QByteArray("<error><code>X</code></error>")
                                      << BBIntegrator::notVerifiedText;
        QTest::newRow("refused") << false << right << -1 << QByteArray() << BBIntegrator::notVerifiedText;
        // The body is a well-formed document without an error code, so only the status can make
        // this check fail.
        QTest::newRow("500") << false << right << 500 << QByteArray("<user/>")
                             << BBIntegrator::notVerifiedText;
        QTest::newRow("empty") << false << right << 200 << QByteArray() << BBIntegrator::notVerifiedText;
        // Percent signs lie outside the Base64 alphabet. verify() sends this body raw, while it
        // encodes the others first.
        QTest::newRow("not Base64") << false << right << 201 << QByteArray("%%%")
                                    << BBIntegrator::notVerifiedText;
        QTest::newRow("not XML") << false << right << 200 << QByteArray("no document")
                                 << BBIntegrator::notVerifiedText;
    }
    void verify()
    {
        QFETCH(bool, keyed);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        startPeer();
        if (keyed) {
            peer->sharedKey = QStringLiteral("shared-secret-9");
            peer->instructorKey = QStringLiteral("inst-secret-9");
        }
        // The client picks the page by whether a security key is set, and the peer's record is
        // compared with this name further down.
        const QString page = keyed ? QStringLiteral("getUser") : QStringLiteral("getVerifyUser");
        if (status > 0) {
            LoopbackAnswer answer = answerOf(status, status == 500 ? "Internal Server Error" : "OK",
                                             body == "%%%" ? body : body.toBase64());
            peer->script(page, answer);
        }
        auto client = makeClient();
        // Replaces the peer's own password, which makeClient() has just set, by the one of the
        // row; this is what makes the "wrong password" row fail.
        client->setPassword(password);
        if (keyed) {
            // The key is padded with spaces while the peer holds it without them, so the row
            // passes only if the client trims it.
            client->setSsoKey(QStringLiteral(" shared-secret-9 "));
            client->setInstSsoKey(QStringLiteral("inst-secret-9"));
        }
        // Closed only now, because makeClient() has to read the address from the running peer
        // first.
        if (status < 0)
            peer->server().close();
        LogCapture log;
        QTEST(client->verifyCredentials(), "message");
        // A closed server records no request, so the page can be checked only in the other rows.
        if (status >= 0)
            QCOMPARE(peer->requests().value(0).operation, page);
        // Neither the login nor a password or key may appear in the log, whether the check
        // succeeds or fails.
        for (const QString &secret :
             {password, QStringLiteral("inst-secret-9"), QStringLiteral("shared-secret-9"), peer->login})
            QVERIFY2(!log.has(secret), qPrintable(secret));
    }

    void courses_data()
    {
        QTest::addColumn<QByteArray>("publishedOnly");
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("listed");
        // Four elements make three courses: A-1 comes twice and the later name, "Algebra II",
        // replaces the first. A course without a published attribute counts as published, and "
        // false " is read without its spaces, so only B-2 drops out when published courses alone
        // are wanted.
        const QByteArray three = "<coursemembership>"
                                 "<course id=\"B-2\" name=\"Biology\" published=\" false \"/>"
                                 "<course id=\"A-1\" name=\"Algebra\"/>"
                                 "<course id=\"C-3\" name=\"Chemistry\" published=\"true\"/>"
                                 "<course id=\"A-1\" name=\"Algebra II\"/>"
                                 "</coursemembership>";
        QTest::newRow("published only")
            << QByteArray("True") << three << QStringList({"A-1=Algebra II", "C-3=Chemistry"});
        QTest::newRow("all") << QByteArray("False") << three
                             << QStringList({"A-1=Algebra II", "B-2=Biology", "C-3=Chemistry"});
        // Courses under another root element are not read: the result is an empty list, not an
        // error.
        QTest::newRow("no coursemembership")
            << QByteArray("False") << QByteArray("<courses><course id=\"A-1\" name=\"Algebra\"/></courses>")
            << QStringList();
    }
    void courses()
    {
        QFETCH(QByteArray, publishedOnly);
        QFETCH(QByteArray, xml);
        // Has to be written before the download, since the setting in it decides which courses are
        // kept.
        writeConfig(publishedOnly);
        startPeer();
        peer->coursesXml = xml;
        auto client = makeClient();
        const QMap<QString, QString> courses = client->downloadCourseList();
        // A QMap is walked in key order, so the list comes out as A-1, B-2, C-3 although B-2
        // stands first in the XML.
        QStringList listed;
        for (auto it = courses.cbegin(); it != courses.cend(); ++it)
            listed << it.key() + QLatin1Char('=') + it.value();
        QTEST(listed, "listed");
        QCOMPARE(peer->requests().value(0).operation, QStringLiteral("getCourses"));
        QCOMPARE(peer->requests().value(0).refusal, QString());
    }

    // The roster file, the registrations and the progress signals, for a
    // waiting download and for one through the reply slot.
    void roster_data()
    {
        QTest::addColumn<bool>("wait");
        QTest::newRow("waiting") << true;
        QTest::newRow("asynchronous") << false;
    }
    void roster()
    {
        QFETCH(bool, wait);
        // The course and its gradebook must be on disk and loaded first, so that the registrations
        // of the roster are added to a file that already has content.
        course->writeCourse();
        auto gradebook = course->makeGradebook();
        QVERIFY(gradebook->load());
        startPeer();
        peer->rosterXml = rosterFixture;
        auto client = makeClient(gradebook.get());
        QSignalSpy total(client.get(), &LMSIntegrator::on_receivedRosterData);
        QSignalSpy progress(client.get(), &LMSIntegrator::on_processedStudentRoster);
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        // Read before the download, so that the later comparison proves that existing
        // registrations stay byte for byte and new ones go after them.
        const QByteArray registrations = TestFiles::readAll(remoteIdFile());
        MessageBoxAnswerer boxes;
        LogCapture log;
        // A waiting download returns its message, empty on success. The asynchronous one returns
        // "504" at once, which here means only that the request is under way; its outcome comes by
        // signal.
        QCOMPARE(downloadRoster(*client, wait), wait ? QString() : QStringLiteral("504"));

        QCOMPARE(boxes.seen, QStringList());
        QCOMPARE(completed.size(), 1);
        // All five member elements count towards the total and the progress, including the
        // instructor and the repeated id, although only three rows reach the file.
        QCOMPARE(total.value(0).value(0).toString(), QStringLiteral("5"));
        QCOMPARE(progress.size(), 5);
        // The third value is the member being processed and the fourth the total, so the steps run
        // from 1 of 5 to 5 of 5.
        QCOMPARE(progress.at(0), QVariantList({"1", "1", "1", "5"}));
        QCOMPARE(progress.at(4), QVariantList({"1", "1", "5", "5"}));
        // The rows are in order of user name (aunal, jsmith, zz), not of last name. The tab inside
        // the first name is gone, and the cell with a comma is quoted.
        QCOMPARE(QString::fromUtf8(TestFiles::readAll(rosterFile())),
                 QString::fromUtf8("Last Name, First Name, Username\n"
                                   "\xc3\x9cnal, Ay\xc5\x9f"
                                   "e, aunal\n"
                                   "\"Smith, Jr.\", John, jsmith\n"
                                   "New, Zoe, zz\n"));
        // One student may hold several clickers, each as a key of its own. The blank entry is
        // dropped, "abcdef89" is raised to upper case, and the instructor's clicker is absent.
        QCOMPARE(client->getRemoteIDMap(),
                 (QMap<QString, QString>{{"12345670", "jsmith"}, {"ABCDEF89", "jsmith"}}));
        QCOMPARE(TestFiles::readAll(remoteIdFile()),
                 registrations + "\"#12345670\",\"jsmith\"\r\n\"#ABCDEF89\",\"jsmith\"\r\n");

        // The roster reader sees the cells as the site sent them.
        LMSManagement::updateLoanClickerStudentList(course->course, 2u);
        QStringList read;
        for (const LMSEntry &entry : LMSManagement::getLoanClickerStudentList())
            read << entry.lastName.trimmed() + QLatin1Char('|') + entry.firstName.trimmed() +
                        QLatin1Char('|') + entry.studentId.trimmed();
        // Sorted so that the check does not depend on the order in which the reader returns the
        // students.
        read.sort();
        QCOMPARE(read, QStringList({"New|Zoe|zz", "Smith, Jr.|John|jsmith",
                                    QString::fromUtf8("\xc3\x9cnal|Ay\xc5\x9f"
                                                      "e|aunal")}));
        // Names, user names, clicker ids, the course id and the login must stay out of the log.
        for (const char *secret : {"jsmith", "Smith", "12345670", "ABCDEF89", "C-7", "teacher"})
            QVERIFY2(!log.has(QLatin1String(secret)), secret);
    }

    // A roster that does not come, holds no students or is an error
    // document ends with the end signal, keeps the old roster file, and
    // gives its message: returned when waiting, else in the error box.
    void rosterFailures_data()
    {
        QTest::addColumn<bool>("wait");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        for (bool wait : {true, false}) {
            const QByteArray form = wait ? "waiting, " : "asynchronous, ";
            // The one fault whose message depends on the form of the download; the three below
            // expect the same text both ways.
            QTest::newRow(QByteArray(form + "no students").constData())
                << wait << "no students"
                << (wait ? LMSIntegrator::noStudentEnrollmentText : BBIntegrator::noRosterText);
            QTest::newRow(QByteArray(form + "error document").constData())
                << wait << "error" << BBIntegrator::unknownCourseText;
            QTest::newRow(QByteArray(form + "refused").constData())
                << wait << "refused" << LMSIntegrator::rosterFailedText;
            QTest::newRow(QByteArray(form + "not Base64").constData())
                << wait << "not base64" << LMSIntegrator::rosterFailedText;
        }
    }
    void rosterFailures()
    {
        QFETCH(bool, wait);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        startPeer();
        // Served unless a script below replaces it. It holds only an instructor, so it reads well
        // but yields no student, which is the "no students" case.
        peer->rosterXml =
            "<roster><member userType=\"I\" firstname=\"Ina\" lastname=\"T\" id=\"ina\"/></roster>";
        if (fault == QLatin1String("error"))
            peer->script("getRoster", PluginPeer::errorAnswer("UnrecognizedCourseId"));
        if (fault == QLatin1String("not base64"))
            peer->script("getRoster", answerOf(200, "OK", "not base64"));
        // An older roster is put in place so that the last check can tell a file left alone from
        // one emptied or rewritten.
        QVERIFY(TestFiles::makeFile(rosterFile(), "Last Name, First Name, Username\nOld, Kept, ok\n"));
        auto client = makeClient();
        if (fault == QLatin1String("refused"))
            peer->server().close();
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        MessageBoxAnswerer boxes;
        const QString result = downloadRoster(*client, wait);
        // The two forms report a failure differently. A waiting caller gets the message as the
        // result, with no box and no end signal, while the asynchronous form sends the end signal
        // once and shows the message in a box.
        if (wait) {
            QCOMPARE(result, message);
            QCOMPARE(boxes.seen, QStringList());
            QCOMPARE(completed.size(), 0);
        } else {
            QCOMPARE(completed.size(), 1);
            // Polled because the box may open only after the end signal that downloadRoster()
            // waited for. The expected text puts the title before the two bars and the message
            // after them.
            QTRY_COMPARE(boxes.seen, QStringList({"Roster Download Error||" + message}));
        }
        QCOMPARE(TestFiles::readAll(rosterFile()),
                 QByteArray("Last Name, First Name, Username\nOld, Kept, ok\n"));
    }

    // Only member elements are members, and a member without a user name
    // makes no row; the log gives how many were skipped.
    void onlyMembersAreMembers_data()
    {
        QTest::addColumn<bool>("wait");
        QTest::newRow("waiting") << true;
        QTest::newRow("asynchronous") << false;
    }
    void onlyMembersAreMembers()
    {
        QFETCH(bool, wait);
        startPeer();
        // The paging element has a clicker id but no id of its own, so it must add neither a
        // registration nor a member. The second member has an id of one space, which counts as no
        // user name.
        peer->rosterXml =
            "<roster>\n"
            " <paging total=\"2\" clickerid=\"99999999\"/>\n"
            " <member firstname=\"John\" lastname=\"Smith\" id=\"jsmith\" clickerid=\"1234567A\"/>\n"
            " <member userType=\"S\" firstname=\"No\" lastname=\"Name\" id=\" \" "
            "clickerid=\"7654321B\"/>\n"
            " <!-- 2 members -->\n"
            "</roster>";
        auto client = makeClient();
        QSignalSpy total(client.get(), &LMSIntegrator::on_receivedRosterData);
        QSignalSpy progress(client.get(), &LMSIntegrator::on_processedStudentRoster);
        MessageBoxAnswerer boxes;
        LogCapture log;
        QCOMPARE(downloadRoster(*client, wait), wait ? QString() : QStringLiteral("504"));
        QCOMPARE(boxes.seen, QStringList());
        QCOMPARE(TestFiles::readAll(rosterFile()), QByteArray("Last Name, First Name, Username\n"
                                                              "Smith, John, jsmith\n"));
        QCOMPARE(client->getRemoteIDMap(), (QMap<QString, QString>{{"1234567A", "jsmith"}}));
        // The member without a user name still counts in the total and in the progress, so both
        // reach 2 while the file gets one row.
        QCOMPARE(total.value(0).value(0).toString(), QStringLiteral("2"));
        QCOMPARE(progress.size(), 2);
        QCOMPARE(progress.last().at(3).toString(), QStringLiteral("2"));
        // Expects one log entry that holds all these fragments; the "1" is the number of members
        // skipped.
        QCOMPARE(log.count({"skipped", "1", "without a user name"}), 1);
    }

    // A roster entry is read by its attributes, whatever its element's name
    // or prefix; an element without an id is skipped and counted in the log.
    void entriesByTheirAttributes_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // Each document holds the same two students and one further element without an id, under
        // different element names, so all rows share the checks of the test.
        QTest::newRow("user elements")
            << QByteArray("<roster><user userType=\"S\" firstname=\"John\" lastname=\"Smith\" id=\"jsmith\" "
                          "clickerid=\"1234567A\"/><user userType=\"S\" firstname=\"Ann\" lastname=\"Roe\" "
                          "id=\"aroe\"/><count total=\"2\"/></roster>");
        QTest::newRow("prefixed members")
            << QByteArray("<bb:roster xmlns:bb=\"urn:bb\"><bb:member firstname=\"John\" lastname=\"Smith\" "
                          "id=\"jsmith\" clickerid=\"1234567A\"/><bb:member userType=\"S\" firstname=\"Ann\" "
                          "lastname=\"Roe\" id=\"aroe\"/><bb:paging total=\"2\"/></bb:roster>");
        QTest::newRow("mixed names") << QByteArray(
            "<roster><member firstname=\"John\" lastname=\"Smith\" id=\"jsmith\" "
            "clickerid=\"1234567A\"/><student firstname=\"Ann\" lastname=\"Roe\" id=\"aroe\"/>"
            "<note text=\"two\"/></roster>");
    }
    void entriesByTheirAttributes()
    {
        QFETCH(QByteArray, xml);
        startPeer();
        peer->rosterXml = xml;
        auto client = makeClient();
        QSignalSpy total(client.get(), &LMSIntegrator::on_receivedRosterData);
        MessageBoxAnswerer boxes;
        LogCapture log;
        QCOMPARE(downloadRoster(*client, true), QString());
        QCOMPARE(boxes.seen, QStringList());
        QCOMPARE(TestFiles::readAll(rosterFile()), QByteArray("Last Name, First Name, Username\n"
                                                              "Roe, Ann, aroe\n"
                                                              "Smith, John, jsmith\n"));
        QCOMPARE(client->getRemoteIDMap(), (QMap<QString, QString>{{"1234567A", "jsmith"}}));
        QCOMPARE(total.value(0).value(0).toString(), QStringLiteral("2"));
        // The wording differs from that for a blank id: here the attribute is missing altogether,
        // and such an element is left out of the total as well.
        QCOMPARE(log.count({"skipped", "1", "without an id"}), 1);
    }

    void uploadNothing()
    {
        startPeer();
        auto client = makeClient();
        QSignalSpy nothing(client.get(), &LMSIntegrator::on_noScoresToUpload);
        QSignalSpy done(client.get(), &LMSIntegrator::on_completedGradesUpload);
        QSignalSpy failed(client.get(), &LMSIntegrator::on_errReturnedGradesUpload);
        // "NV" in the score column is not a score, and the session map passed below is empty, so
        // nothing remains to send.
        const QMap<int, QStringList> scores{{0, {"L", "F", "ID", "R", "3_Total"}},
                                            {1, {"Doe", "John", "jdoe", "1A2B3C4D", "NV"}}};
        int row = 1;
        QCOMPARE(client->uploadGrades(scores, {}, QStringLiteral("C-7"), row, 1, false),
                 QStringLiteral("No data found to upload."));
        QCOMPARE(nothing.size(), 1);
        QCOMPARE(done.size() + failed.size(), 0);
        // The client has to notice the lack of scores by itself, before it contacts the site.
        QVERIFY(peer->requests().isEmpty());
    }

    // Three students as the sync dialog sends them, one per request until
    // nothing is left; each reply's rejected rows count from 1.
    void upload()
    {
        startPeer();
        // One reply with each kind of rejection, served for all three uploads. The rejections name
        // users of other requests too, since the client lists what the reply says and does not
        // match it against the students just sent.
        peer->uploadReply =
            "<result>"
            "<userdoesnotexisterrors><user id=\"jdoe\"/></userdoesnotexisterrors>"
            "<GenericErrors><error>grade book locked</error></GenericErrors>"
            "<ScoreUpdateErrors><user id=\"aroe\"><lineitem name=\"Quiz 1 02-14-2019\" "
            "score=\"9.00\"/></user></ScoreUpdateErrors>"
            "<PointsPossibleUpdateErrors><user id=\"epoe\"><lineitem name=\"Quiz 1 02-14-2019\" "
            "pointspossible=\"30\"/></user></PointsPossibleUpdateErrors>"
            "<PointsPossiblePostErrors><user id=\"epoe\"><lineitem name=\"Quiz 1 02-14-2019\" "
            "pointspossible=\"25\"/></user></PointsPossiblePostErrors>"
            "</result>";
        auto client = makeClient();
        QSignalSpy done(client.get(), &LMSIntegrator::on_completedGradesUpload);
        QSignalSpy failed(client.get(), &LMSIntegrator::on_errReturnedGradesUpload);
        QSignalSpy nothing(client.get(), &LMSIntegrator::on_noScoresToUpload);
        int row = 1;
        // Each call sends one student and moves the row on, so it goes 1, 2, 3 and the loop ends
        // at 4, the size of the map with its heading. The signal is awaited before the next call,
        // so that uploads do not overlap.
        while (row < threeStudents.size()) {
            QCOMPARE(client->uploadGrades(threeStudents, sessions, QStringLiteral("C-7"), row, 1, false),
                     QStringLiteral("504"));
            QVERIFY(done.wait(10000));
        }
        // With the row past the last student, the call sends no request and reports that nothing
        // is left, which the checks below confirm by three requests and one such signal.
        QCOMPARE(client->uploadGrades(threeStudents, sessions, QStringLiteral("C-7"), row, 1, false),
                 BBIntegrator::noDataToUploadText);
        QCOMPARE(nothing.size(), 1);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(done.size(), 3);
        QCOMPARE(peer->requests().size(), 3);
        // Each entry continues the user's opening tag after id=", so the pieces join to the whole
        // document below. The score gets two decimals, 12.5 becoming 12.50, and the slashes of the
        // date become hyphens in the item name.
        const QStringList students{
            "jdoe\" usertype=\"S\"><lineitem name=\"Quiz 1 02-14-2019\" pointspossible=\"20\" "
            "type=\"ballotix polling scores\" score=\"12.50\"/>",
            "aroe\" usertype=\"S\"><lineitem name=\"Quiz 1 02-14-2019\" pointspossible=\"20\" "
            "type=\"ballotix polling scores\" score=\"7.00\"/>",
            "epoe\" usertype=\"S\"><lineitem name=\"Quiz 1 02-14-2019\" pointspossible=\"20\" "
            "type=\"ballotix polling scores\" score=\"5.00\"/>"};
        for (int i = 0; i < 3; ++i) {
            const PluginRequest &request = peer->requests().at(i);
            QCOMPARE(request.operation, QStringLiteral("putGrades"));
            QCOMPARE(request.refusal, QString());
            QCOMPARE(request.decoded("xml"), QStringLiteral("<coursegradebook courseid=\"C-7\"><user id=\"") +
                                                 students.at(i) +
                                                 QStringLiteral("</user></coursegradebook>"));
        }
        // The first argument of the signal holds the rejected rows; the first reply is enough, as
        // the numbering starts again with each one.
        const QList<QStringList> rows = done.at(0).at(0).value<QList<QStringList>>();
        QCOMPARE(rows.size(), 5);
        QStringList numbers, messages;
        for (const QStringList &r : rows) {
            numbers << r.value(0);
            messages << r.value(1);
        }
        QCOMPARE(numbers, QStringList({"1", "2", "3", "4", "5"}));
        // The order follows the sections of the reply. Both points-possible sections, update and
        // post, give the same message.
        QCOMPARE(messages,
                 QStringList({LMSIntegrator::notEnrolledText, "Generic Error", LMSIntegrator::scoreLessText,
                              LMSIntegrator::pointsPossibleLessText, LMSIntegrator::pointsPossibleLessText}));
        // From the fourth cell on, a row gives the score item, the user and the value from the
        // reply.
        QCOMPARE(rows.at(2).mid(3), QStringList({"Quiz 1 02-14-2019", "aroe", "9.00"}));
    }

    // An upload the building block refused or whose reply does not read is
    // an error with its message, never an upload without rejections.
    void uploadFailures_data()
    {
        QTest::addColumn<bool>("wait");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        for (bool wait : {true, false}) {
            const QByteArray form = wait ? "waiting, " : "asynchronous, ";
            QTest::newRow(QByteArray(form + "unknown course").constData())
                << wait << 200 << QByteArray("<error><code>UnrecognizedCourseId</code></error>").toBase64()
                << BBIntegrator::unknownCourseText;
            // The body would read as a result without rejections, so this row shows that the
            // status is enough to make the upload fail.
            QTest::newRow(QByteArray(form + "500").constData())
                << wait << 500 << QByteArray("<result/>").toBase64()
                << HttpCommunication::networkErrorMessage;
            QTest::newRow(QByteArray(form + "not Base64").constData())
                << wait << 200 << QByteArray("not base64") << HttpCommunication::networkErrorMessage;
            QTest::newRow(QByteArray(form + "empty").constData())
                << wait << 200 << QByteArray() << HttpCommunication::networkErrorMessage;
        }
    }
    void uploadFailures()
    {
        QFETCH(bool, wait);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        startPeer();
        // The body is sent as it stands; the rows have already applied Base64 where the reply is
        // meant to be readable.
        peer->script("putGrades", answerOf(status, status == 200 ? "OK" : "Internal Server Error", body));
        auto client = makeClient();
        QSignalSpy done(client.get(), &LMSIntegrator::on_completedGradesUpload);
        QSignalSpy failed(client.get(), &LMSIntegrator::on_errReturnedGradesUpload);
        int row = 1;
        // The limit of 3 sends all students in one request, so one scripted answer is enough.
        const QString result =
            client->uploadGrades(threeStudents, sessions, QStringLiteral("C-7"), row, 3, wait);
        if (wait)
            QCOMPARE(result, message);
        else
            QVERIFY(failed.wait(10000));
        // The failure signal comes exactly once in both forms: a waiting caller gets the message
        // as the result and by signal too. Its second argument is the message.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(1).toString(), message);
        QCOMPARE(done.size(), 0);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// after it, or the link fails.
QTEST_MAIN(TestBBIntegrator)
#include "tst_bbintegrator.moc"
