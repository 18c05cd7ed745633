// The Moodle and Sakai plug-in clients against the plug-in peer over TLS:
// log-in forms and digests, the reply tables, course lists, roster files
// and registrations, and score uploads.
#include "../gradebook/coursefixture.h"
#include "core/lmsmanagement.h"
#include "gradebook/model/lmsstudentmaps.h"
#include "lms/moodleintegrator.h"
#include "lms/sakaiintegrator.h"
#include "support/logcapture.h"
#include "support/messageboxanswerer.h"
#include "support/pluginpeer.h"
#include "support/screenshots.h"
#include "support/testfiles.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Runs the Moodle and Sakai clients against a TLS loopback peer and checks what they send, what
// they write to disk and how each call ends. A test starts the peer, sets the XML or status it
// answers with, then builds a client, because the client takes its URL and log-in from the running
// peer. Roster tests wait for the end signal and then compare the roster file, RemoteID.csv and
// the two global student maps. Upload tests fill those maps first and parse the documents the peer
// received. Course folder, peer and maps are renewed around each test row, so no row sees
// another's state.
Q_DECLARE_METATYPE(PluginPeer::Site)

namespace {

using Site = PluginPeer::Site;

// Starts from the ready-made OK answer and overwrites only status and reason, so the other
// settings stay as ok() leaves them. The content type is text/html whatever the status.
LoopbackAnswer answerOf(int status, const QByteArray &reason, const QByteArray &body)
{
    LoopbackAnswer a = LoopbackAnswer::ok(body, "text/html");
    a.status = status;
    a.reason = reason;
    return a;
}

// Writes the course options to a path relative to the working folder, so it has to run while the
// test's own folder is current and before the course list is asked for.
void writeConfig(const QByteArray &showCourseId, const QByteArray &publishedOnly)
{
    QDir().mkpath(QStringLiteral("Resources"));
    // On failure QVERIFY returns from this helper only. The calling test is marked as failed but
    // runs on with whatever options were there before.
    QVERIFY(TestFiles::makeFile(QStringLiteral("Resources/Config.xml"),
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Config ShowCourseID=\"" +
                                    showCourseId + "\" ShowPublishedCoursesOnly=\"" + publishedOnly +
                                    "\"/>\r\n"));
}

// The students of an upload document as "id: name=score/points, ...".
QStringList usersOf(const QString &document)
{
    // Elements are taken by position and not by tag name, so document order shows in the result
    // and a renamed tag goes unnoticed. A user "u-1" with one item "Quiz" of score 7.00 and 20
    // points possible gives "u-1: Quiz=7.00/20".
    QDomDocument dom;
    // Text that does not parse becomes one marker entry, so a comparison fails with a readable
    // reason and cannot be mistaken for a document without users.
    if (!dom.setContent(document))
        return {QStringLiteral("<not XML>")};
    QStringList out;
    for (QDomElement user = dom.documentElement().firstChildElement(); !user.isNull();
         user = user.nextSiblingElement()) {
        QStringList items;
        for (QDomElement item = user.firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
            items << item.attribute("name") + QLatin1Char('=') + item.attribute("score") + QLatin1Char('/') +
                         item.attribute("pointspossible");
        out << user.attribute("id") + QStringLiteral(": ") + items.join(QStringLiteral(", "));
    }
    return out;
}

// Closes each message box as it shows, noting its informative text and
// whether any of its labels would render markup.
class BoxWatcher : public QObject
{
public:
    // Saves a screenshot of the first box under that name, when given one.
    explicit BoxWatcher(QString name = QString()) : screenshot(std::move(name))
    {
        // A timer does the looking because a modal box runs its own event loop and holds up the
        // code that opened it, while timers still fire inside that loop. Passing this as context
        // ends the connection together with the watcher.
        connect(&timer, &QTimer::timeout, this, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                // The list of top-level widgets also holds other windows and hidden boxes, so both
                // the cast and the visibility are checked before a box counts as seen.
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (!box || !box->isVisible())
                    continue;
                seen << box->windowTitle() + QLatin1Char('|') + box->informativeText();
                // Anything but PlainText counts as markup, including AutoText, the QLabel default,
                // since that format renders text that looks like HTML. Labels without text are
                // passed over because they have nothing to render.
                for (QLabel *label : box->findChildren<QLabel *>())
                    if (!label->text().isEmpty() && label->textFormat() != Qt::PlainText)
                        markup = true;
                if (!screenshot.isEmpty())
                    saveScreenshot(*box, screenshot);
                // Clearing the name after the first box keeps a later box from being saved over
                // the same picture.
                screenshot.clear();
                // Closing hides the box, so the next tick skips it and each showing is noted once.
                // The text and the screenshot therefore have to be taken before this call.
                box->done(QMessageBox::Ok);
            }
        });
        timer.start(5);
    }
    QStringList seen;
    bool markup = false;

private:
    QString screenshot;
    QTimer timer;
};

} // namespace

// Qt Test runs each private slot as a test, apart from the init and cleanup hooks and the slots
// ending in _data, which supply the rows of the test they are named after. The helpers above the
// slots section are not run by themselves.
class TestPluginClients : public QObject
{
    Q_OBJECT

    TestCertificateAuthority ca;
    std::unique_ptr<CourseFixture> course;
    std::unique_ptr<PluginPeer> peer;

    // Both kinds of client come back through a MoodleIntegrator pointer, so one test body serves
    // both sites. Without a gradebook the client can still download a roster file, which the
    // read-back tests rely on.
    std::unique_ptr<MoodleIntegrator> makeClient(Site site, CourseGradebook *gradebook = nullptr)
    {
        std::unique_ptr<MoodleIntegrator> client;
        if (site == Site::Moodle)
            client = std::make_unique<MoodleIntegrator>(gradebook, AdminWizardConfig(), 0);
        else
            client = std::make_unique<SakaiIntegrator>(gradebook, AdminWizardConfig(), 0);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // The authority list is replaced and not extended, so the client accepts only certificates
        // issued by the test's own authority. It must be in place before the first request, or the
        // TLS handshake with the peer fails.
        tls.setCaCertificates({ca.caCertificate});
        client->communication.setSslConfiguration(tls);
        // Address and credentials are read from the peer, so startPeer has to come first: until
        // then the pointer is null. Tests that want wrong credentials or another URL change them
        // on the returned client.
        client->setLmsUrl(peer->lmsUrl());
        client->setUserName(peer->login);
        client->setPassword(peer->password);
        return client;
    }
    void startPeer(Site site)
    {
        peer = std::make_unique<PluginPeer>(site);
        // A failed start returns from this helper only, so the calling test goes on with a peer
        // that is not listening and fails again at its first request.
        QVERIFY(peer->start(ca));
    }
    // The two sites differ in file name as well as in format, so a test that places an old roster
    // or compares bytes has to ask for the name by site.
    QString rosterFile(Site site) const
    {
        return course->course + (site == Site::Moodle ? QStringLiteral("/MoodleRoster.txt")
                                                      : QStringLiteral("/sakaigradebook.csv"));
    }
    QString remoteIdFile() const { return course->course + QStringLiteral("/SessionData/RemoteID.csv"); }
    // The column name has to match the variable in QFETCH(Site, site), and the enum can be a
    // column only because it is declared as a metatype at the top.
    static void addSiteColumn() { QTest::addColumn<Site>("site"); }

    // Runs a roster download to its end signal.
    bool downloadRoster(MoodleIntegrator &client, QSignalSpy &completed)
    {
        // The spy must exist before this call, and the signal must come from the event loop:
        // wait() counts only emissions made while it waits. A signal sent inside
        // downloadCourseRoster itself would be missed and give false after ten seconds.
        client.downloadCourseRoster(course->course, QStringLiteral("C-7"), false);
        return completed.wait(10000);
    }

private slots:
    void initTestCase()
    {
        QString error;
        // The authority is made once and shared by all tests, since every peer certificate and
        // every client configuration depends on it. If this fails, Qt Test skips the remaining
        // tests.
        QVERIFY2(ca.create(&error), qPrintable(error));
        // The tests run in folders of their own; pictures stay beside the test.
        if (qEnvironmentVariableIsEmpty("BALLOTIX_SCREENSHOT_DIR"))
            qputenv("BALLOTIX_SCREENSHOT_DIR", QFile::encodeName(screenshotFolder()));
        // Signal arguments of these types can be recorded by QSignalSpy only when the types are
        // known to the meta-object system by name.
        qRegisterMetaType<QList<QStringList>>();
        qRegisterMetaType<QNetworkReply::NetworkError>();
    }
    void init()
    {
        course = std::make_unique<CourseFixture>();
        // Both maps are global and outlive a test. Since init() also runs before each data row,
        // students from one row cannot satisfy or upset the comparisons of the next.
        lmsStudentIdMap.clear();
        lmsStudentLoginMap.clear();
    }
    void cleanup()
    {
        // The peer goes before the course, the reverse of the order in which a test sets them up.
        peer.reset();
        course.reset();
    }

    void logIn_data()
    {
        addSiteColumn();
        QTest::addColumn<QString>("sharedKey");
        QTest::addColumn<bool>("trailingSlash");
        QTest::addColumn<QStringList>("courseFields");
        const QStringList keyed{"_key", "_login", "_method", "_password"};
        const QStringList plain{"_login", "_method", "_password"};
        for (Site site : {Site::Moodle, Site::Sakai}) {
            const char *name = site == Site::Moodle ? "Moodle" : "Sakai";
            // The rows vary the key and the trailing slash separately. A key of three spaces
            // counts as no key and yields the plain fields, while " shared key " still counts as a
            // key although it has spaces around it.
            QTest::addRow("%s, password", name) << site << "" << false << plain;
            QTest::addRow("%s, blank key, slash", name) << site << "   " << true << plain;
            QTest::addRow("%s, key", name) << site << " shared key " << false << keyed;
            QTest::addRow("%s, key, slash", name) << site << "s3cr3t" << true << keyed;
        }
    }
    void logIn()
    {
        QFETCH(Site, site);
        QFETCH(QString, sharedKey);
        startPeer(site);
        peer->sharedKey = sharedKey;
        peer->instructorKey = QStringLiteral("inst key");
        auto client = makeClient(site);
        // Client and peer get the same untrimmed key, so the rows with spaces pass only if both
        // sides treat the spaces alike when the digest is made and checked.
        client->setSsoKey(sharedKey);
        client->setInstSsoKey(peer->instructorKey);
        QFETCH(bool, trailingSlash);
        // A URL with a slash at the end has to reach the same service. If the slash were simply
        // joined to the path, the request could miss it and no accepted request would be recorded.
        if (trailingSlash)
            client->setLmsUrl(peer->lmsUrl() + QLatin1Char('/'));

        QCOMPARE(client->verifyCredentials(), QString());
        peer->coursesXml = "<courses><course id=\"12\" name=\"Biology\"/></courses>";
        QCOMPARE(QStringList(client->downloadCourseList().keys()), QStringList{"12"});
        QCOMPARE(peer->requests().size(), 2);
        const PluginRequest &logInRequest = peer->requests().at(0);
        const PluginRequest &coursesRequest = peer->requests().at(1);
        QCOMPARE(logInRequest.refusal, QString());
        QCOMPARE(coursesRequest.refusal, QString());
        QFETCH(QStringList, courseFields);
        QStringList logInFields = courseFields;
        // The log-in request carries no _method field, so its expected names are those of the
        // course request less that one.
        logInFields.removeAll(QStringLiteral("_method"));
        QCOMPARE(logInRequest.fieldNames(), logInFields);
        QCOMPARE(coursesRequest.fieldNames(), courseFields);
        if (!sharedKey.trimmed().isEmpty()) {
            // With a shared key in use, the instructor key travels in _password in place of the
            // user's own password. The other branch checks that the password itself is sent when
            // the key is blank.
            QCOMPARE(coursesRequest.field("_password"), QStringLiteral("inst key"));
            // The _key field is the digest, a bar and the time stamp. Everything after the first
            // bar is taken as the stamp, so "ab12|1550000000" gives 1550000000, and the digest is
            // made again from it. That way the check does not depend on the clock.
            const QString stamp = coursesRequest.field("_key").section(QLatin1Char('|'), 1);
            QCOMPARE(coursesRequest.field("_key"), MoodleIntegrator::keyDigest(sharedKey, stamp.toUInt()));
        } else {
            QCOMPARE(coursesRequest.field("_password"), peer->password);
        }

        // Refused credentials come back as the site's message.
        client->setUserName(QStringLiteral("intruder"));
        QCOMPARE(client->verifyCredentials(), MoodleIntegrator::notRecognizedText);
        QCOMPARE(peer->requests().last().refusal, QStringLiteral("login"));
    }

    void keyDigest()
    {
        // The key is trimmed before hashing, so " k " and stamp 1550000000 hash as "k:1550000000".
        // The stamp then follows the hex digest in clear, which lets the receiver compute the same
        // value.
        QCOMPARE(
            MoodleIntegrator::keyDigest(QStringLiteral(" k "), 1550000000),
            QString::fromLatin1(QCryptographicHash::hash("k:1550000000", QCryptographicHash::Sha1).toHex()) +
                QStringLiteral("|1550000000"));
    }

    void processResponse_data()
    {
        addSiteColumn();
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        const QString missing =
            QStringLiteral("The Ballotix integrate plug-in is not deployed on this LMS server.");
        const QString sso = QStringLiteral("This LMS server is configured to use single sign-on. Please "
                                           "check your SSO settings and try again.");
        const QString key = QStringLiteral("The key entered does not match the shared key on the LMS. Please "
                                           "check your entry and try again.");
        const QString invalid = QStringLiteral(
            "The login credentials entered are not valid. Please check your entries and try again.");
        const QString ssl =
            QStringLiteral("The server you have specified requires SSL encryption. Please update "
                           "the URL to use https or specify a different server.");
        const QString recognized = MoodleIntegrator::notRecognizedText;
        const QString timedOut = MoodleIntegrator::notRespondingText;
        const Site m = Site::Moodle;
        // The rows pin down both the matching and its order. Replies that fit no rule must come
        // back unchanged, which is why several rows expect their own input.
        QTest::newRow("M 404 title") << m << "<TITLE>404 - File or directory not found.</TITLE>" << missing;
        QTest::newRow("M object") << m << "Object NOT found!" << missing;
        QTest::newRow("M 791") << m << "err BALLOTIX_SERVICE.PHP:791" << sso;
        QTest::newRow("M 789") << m << "ballotix_service.php:789" << sso;
        QTest::newRow("M unavailable") << m << " title=\"Site Unavailable\" " << timedOut;
        QTest::newRow("M 822") << m << "x ballotix_service.php:822" << key;
        QTest::newRow("M 289") << m << "ballotix_service.php:289" << invalid;
        QTest::newRow("M SSL first") << m << "SSL_REQUIRED by site" << ssl;
        // In a Moodle reply the 820 line means unrecognized credentials only together with the 403
        // prefix. On its own, as in the "820 alone" row below, it is passed through.
        QTest::newRow("M 403") << m << "403 : ballotix_service.php:820" << recognized;
        QTest::newRow("M other") << m << "Teapot 418"
                                 << "Teapot 418";
        QTest::newRow("M 820 alone") << m << "ballotix_service.php:820"
                                     << "ballotix_service.php:820";
        // The 822 rule for Moodle respects case: the lower-case form above gives the key message,
        // the upper-case one comes back as it is. The 791 row shows that not every rule is so
        // strict.
        QTest::newRow("M 822 case") << m << "BALLOTIX_SERVICE.PHP:822"
                                    << "BALLOTIX_SERVICE.PHP:822";
        const Site s = Site::Sakai;
        // This reply also contains the 289 line, which alone would give the invalid log-in
        // message. The 401 prefix has to win, so the Sakai rule for it must be tried first.
        QTest::newRow("S 401") << s << " 401 : encoded shared key ballotix_service.php:289" << recognized;
        QTest::newRow("S object") << s << "object not found!" << missing;
        QTest::newRow("S 791") << s << "ballotix_service.php:791" << sso;
        QTest::newRow("S 789") << s << "Ballotix_Service.php:789" << sso;
        QTest::newRow("S unavailable") << s << "title=\"Site Unavailable\"" << timedOut;
        // For Sakai the 820 line alone already means a wrong key, where Moodle passes it through.
        // The two tables therefore cannot be merged into one.
        QTest::newRow("S 820 first") << s << "ballotix_service.php:820 here" << key;
        QTest::newRow("S 822") << s << "ballotix_service.php:822" << key;
        QTest::newRow("S 289") << s << "ballotix_service.php:289" << invalid;
        QTest::newRow("S SSL") << s << "SSL_REQUIRED" << ssl;
        QTest::newRow("S other") << s << "Forbidden"
                                 << "Forbidden";
        // The 404 title and the 403 prefix are rules of the Moodle table only. These last rows
        // guard against Sakai taking them over.
        QTest::newRow("S no 404 title") << s << "<title>404 - File or directory not found.</title>"
                                        << "<title>404 - File or directory not found.</title>";
        QTest::newRow("S no 403") << s << "403 : x"
                                  << "403 : x";
    }
    void processResponse()
    {
        QFETCH(Site, site);
        // The reply is handed straight to processResponse. The peer is started only because
        // makeClient reads its URL and credentials.
        startPeer(site);
        auto client = makeClient(site);
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        QCOMPARE(client->processResponse(reply), expected);
    }

    // What a refusing site's status gives at the log-in and course list.
    void refusals_data()
    {
        addSiteColumn();
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("logIn");
        const QString recognized = MoodleIntegrator::notRecognizedText;
        // The sites read the status codes the other way round: 403 means unrecognized credentials
        // for Moodle and 401 does for Sakai. The remaining status of each site comes back as its
        // plain reason phrase.
        QTest::newRow("Moodle 403") << Site::Moodle << 403 << recognized;
        QTest::newRow("Moodle 401") << Site::Moodle << 401 << "Unauthorized";
        QTest::newRow("Sakai 401") << Site::Sakai << 401 << recognized;
        QTest::newRow("Sakai 403") << Site::Sakai << 403 << "Forbidden";
    }
    void refusals()
    {
        QFETCH(Site, site);
        QFETCH(int, status);
        startPeer(site);
        // The reason phrase matters here, since the rows for Moodle 401 and Sakai 403 expect
        // exactly this text and not the body "refused".
        const QByteArray reason = status == 401 ? "Unauthorized" : "Forbidden";
        peer->script("authenticate", answerOf(status, reason, "refused"));
        peer->script("courses", answerOf(status, reason, "refused"));
        auto client = makeClient(site);
        QFETCH(QString, logIn);
        QCOMPARE(client->verifyCredentials(), logIn);
        // A refused course list is reported as an empty map, so a caller cannot tell it from a
        // user without courses by the result alone.
        QVERIFY(client->downloadCourseList().isEmpty());
    }

    void noReply_data()
    {
        addSiteColumn();
        QTest::newRow("Moodle") << Site::Moodle;
        QTest::newRow("Sakai") << Site::Sakai;
    }
    void noReply()
    {
        QFETCH(Site, site);
        startPeer(site);
        auto client = makeClient(site);
        // The client is built first because it takes the URL from the running peer. Closing the
        // server afterwards leaves it with a well-formed address where nobody listens.
        peer->server().close();
        QCOMPARE(client->verifyCredentials(), MoodleIntegrator::notRespondingText);
        QVERIFY(client->downloadCourseList().isEmpty());
    }

    void courses_data()
    {
        QTest::addColumn<QByteArray>("showCourseId");
        QTest::addColumn<QByteArray>("publishedOnly");
        QTest::addColumn<QStringList>("expected");
        // The part after the bar is the separator put between id and name, so "True|:" turns
        // course 12 into "12:Biology". Course 13 is missing because only published courses are
        // wanted.
        QTest::newRow("built-in options") << QByteArray("True|:") << QByteArray("True")
                                          << QStringList{"12=12:Biology", "14=14:Algebra II", "15=15:Chem"};
        // Without a bar there is no separator and id and name run together as "12Biology". The
        // spaces around "true" and its lower case must not matter.
        QTest::newRow("id without separator") << QByteArray(" true ") << QByteArray("True")
                                              << QStringList{"12=12Biology", "14=14Algebra II", "15=15Chem"};
        QTest::newRow("names, all courses")
            << QByteArray("False|:") << QByteArray("False")
            << QStringList{"12=Biology", "13=Draft", "14=Algebra II", "15=Chem"};
    }
    void courses()
    {
        QFETCH(QByteArray, showCourseId);
        QFETCH(QByteArray, publishedOnly);
        writeConfig(showCourseId, publishedOnly);
        startPeer(Site::Moodle);
        // The list covers the odd cases: " false " with spaces still hides a course, a course
        // without the attribute counts as published, and of two entries with id 14 the later one,
        // "Algebra II", is kept.
        peer->coursesXml = "<courses><course id=\"12\" name=\"Biology\" published=\"true\"/>"
                           "<course id=\"13\" name=\"Draft\" published=\" false \"/>"
                           "<course id=\"14\" name=\"Algebra I\"/>"
                           "<course id=\"14\" name=\"Algebra II\" published=\"TRUE\"/>"
                           "<course id=\"15\" name=\"Chem\"/></courses>";
        auto client = makeClient(Site::Moodle);
        const QMap<QString, QString> list = client->downloadCourseList();
        QStringList got;
        // QMap iterates in key order, so the expected lists are sorted by id and say nothing about
        // the order in the reply.
        for (auto it = list.cbegin(); it != list.cend(); ++it)
            got << it.key() + QLatin1Char('=') + it.value();
        QFETCH(QStringList, expected);
        QCOMPARE(got, expected);
    }

    void rosterFileBytes_data()
    {
        addSiteColumn();
        QTest::addColumn<QByteArray>("expected");
        // These are whole files compared byte for byte. The Moodle header has a space on both
        // sides of its tabs while the rows have one only after the first two. In the Sakai row the
        // name and the id are quoted and a plain login is not.
        QTest::newRow("Moodle") << Site::Moodle
                                << QByteArray("First name \t Surname \t Email address \t Internal ID\n"
                                              "John\t Doe\t jdoe\t12345\n");
        QTest::newRow("Sakai") << Site::Sakai
                               << QByteArray(
                                      "Student ID,Student Name,Internal ID\njdoe,\"Doe,John\",\"12345\"\n");
    }
    void rosterFileBytes()
    {
        QFETCH(Site, site);
        course->writeCourse();
        auto gradebook = course->makeGradebook();
        QVERIFY(gradebook->load());
        startPeer(site);
        peer->rosterXml =
            "<students><student firstname=\"John\" lastname=\"Doe\" emailid=\"jdoe\" id=\"12345\"/>"
            "</students>";
        auto client = makeClient(site, gradebook.get());
        QSignalSpy started(client.get(), &LMSIntegrator::on_startedRosterDownload);
        QSignalSpy total(client.get(), &LMSIntegrator::on_receivedRosterData);
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        QStringList waiting;
        // The spy serves for waiting; this second connection picks the id list out as its own
        // type, so it can be compared without unpacking a QVariant.
        connect(client.get(), &LMSIntegrator::on_processRosterCompleted,
                [&waiting](QList<QString> ids) { waiting = ids; });
        // Read before the download so that the later comparison means something: the roster names
        // no clicker, so the registrations must stay the same to the byte.
        const QByteArray registrations = TestFiles::readAll(remoteIdFile());
        QVERIFY(downloadRoster(*client, completed));
        QCOMPARE(started.size(), 1);
        // Using value() in place of at() gives an empty string when the signal never came, so the
        // comparison fails cleanly and does not run past the end of the list.
        QCOMPARE(total.value(0).value(0).toString(), QStringLiteral("1"));
        QFETCH(QByteArray, expected);
        QCOMPARE(TestFiles::readAll(rosterFile(site)), expected);
        QCOMPARE(TestFiles::readAll(remoteIdFile()), registrations);
        QCOMPARE(peer->requests().last().operation, QStringLiteral("students"));
        QCOMPARE(peer->requests().last().courseId, QStringLiteral("C-7"));
        QCOMPARE(peer->requests().last().refusal, QString());
        // The course's unregistered remotes, none of them claimed.
        QCOMPARE(waiting, gradebook->getUnregisteredRemoteIDs() + gradebook->getUnregisteredAppIDs());
    }

    // A student the plug-in gives no id keeps an empty id, which no upload
    // sends; no login goes under the empty id.
    void rosterStudentWithoutId_data()
    {
        addSiteColumn();
        QTest::newRow("Moodle") << Site::Moodle;
        QTest::newRow("Sakai") << Site::Sakai;
    }
    void rosterStudentWithoutId()
    {
        QFETCH(Site, site);
        course->writeCourse();
        auto gradebook = course->makeGradebook();
        QVERIFY(gradebook->load());
        startPeer(site);
        peer->rosterXml = "<students>"
                          "<student firstname=\"Ann\" lastname=\"A\" emailid=\"ann\" id=\"7\"/>"
                          "<student firstname=\"Bo\" lastname=\"B\" emailid=\"bo\" id=\"\"/>"
                          "</students>";
        auto client = makeClient(site, gradebook.get());
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        QVERIFY(downloadRoster(*client, completed));
        // The two maps run in opposite directions, login to LMS id and LMS id to login. That is
        // why "bo" can stand in the first with an empty value but has no place in the second.
        QCOMPARE(lmsStudentIdMap, (QMap<QString, QString>{{"ann", "7"}, {"bo", ""}}));
        QCOMPARE(lmsStudentLoginMap, (QMap<QString, QString>{{"7", "ann"}}));
    }

    void rosterMembers_data()
    {
        addSiteColumn();
        QTest::newRow("Moodle") << Site::Moodle;
        QTest::newRow("Sakai") << Site::Sakai;
    }
    void rosterMembers()
    {
        QFETCH(Site, site);
        course->writeCourse();
        auto gradebook = course->makeGradebook();
        QVERIFY(gradebook->load());
        startPeer(site);
        // Zed and Zoe share the login "zz", so the later entry has to replace the earlier one. " i
        // " marks an instructor and " s " a student in spite of case and spaces, and a member
        // without a userType is a student. The clicker list has a blank entry that must be
        // dropped.
        peer->rosterXml =
            "<students>"
            "<student userType=\"S\" firstname=\"Zed\" lastname=\"Old\" emailid=\"zz\" id=\"1\"/>"
            "<student userType=\" i \" firstname=\"Ina\" lastname=\"Teacher\" emailid=\"ina\" id=\"2\"/>"
            "<student userType=\" s \" firstname=\"Eva\" lastname=\"Early\" emailid=\"Ab02\" id=\"3\" "
            "clickerid=\" 0a1b2c3d , ,33333333\"/>"
            "<student firstname=\"Zoe\" lastname=\"New\" emailid=\"zz\" id=\"4\"/>"
            "</students>";
        auto client = makeClient(site, gradebook.get());
        QSignalSpy total(client.get(), &LMSIntegrator::on_receivedRosterData);
        QSignalSpy progress(client.get(), &LMSIntegrator::on_processedStudentRoster);
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        QStringList waiting;
        connect(client.get(), &LMSIntegrator::on_processRosterCompleted,
                [&waiting](QList<QString> ids) { waiting = ids; });
        const QByteArray registrations = TestFiles::readAll(remoteIdFile());
        QVERIFY(downloadRoster(*client, completed));

        // The total counts every member in the reply, including the instructor and the replaced
        // student, and one progress signal comes for each of the four.
        QCOMPARE(total.value(0).value(0).toString(), QStringLiteral("4"));
        QCOMPARE(progress.size(), 4);
        QCOMPARE(progress.at(3), QVariantList({"1", "1", "3", "4"}));
        const QString text = QString::fromUtf8(TestFiles::readAll(rosterFile(site)));
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4); // header, Ab02, zz, and the final line end
        // Ab02 stands first in the file although a "zz" entry opens the reply, and the one line
        // for "zz" shows Zoe New.
        QVERIFY(lines.at(1).contains(QStringLiteral("Ab02")));
        QVERIFY(lines.at(2).contains(QStringLiteral("New")));
        QVERIFY(!text.contains(QStringLiteral("Teacher")) && !text.contains(QStringLiteral("Old")));

        // Clicker ids are trimmed and put in upper case, so " 0a1b2c3d " becomes "0A1B2C3D", while
        // the login keeps the case the site gave it.
        QCOMPARE(client->getRemoteIDMap(),
                 (QMap<QString, QString>{{"0A1B2C3D", "Ab02"}, {"33333333", "Ab02"}}));
        // Unlike the file and the remote map, these maps hold logins in lower case, so lookups
        // must use "ab02". LMS id 1 still leads to "zz" although Zed's entry was replaced, so two
        // ids can share one login.
        QCOMPARE(lmsStudentIdMap, (QMap<QString, QString>{{"ab02", "3"}, {"zz", "4"}}));
        QCOMPARE(lmsStudentLoginMap, (QMap<QString, QString>{{"1", "zz"}, {"3", "ab02"}, {"4", "zz"}}));
        // Both remotes merged; the one the course had waiting is claimed.
        QCOMPARE(TestFiles::readAll(remoteIdFile()),
                 registrations + "\"#0A1B2C3D\",\"ab02\"\r\n\"#33333333\",\"ab02\"\r\n");
        QVERIFY(!waiting.contains(QStringLiteral("#33333333")));
        QVERIFY(waiting.contains(QStringLiteral("#77777777")));
    }

    // Names that would shift a column or break the quoting read back as the
    // site gave them, less their control characters.
    void rosterReadBack_data()
    {
        addSiteColumn();
        QTest::addColumn<unsigned>("type");
        QTest::addColumn<QString>("lastName");
        // Type 5 makes the roster reader take the Moodle file and 6 the Sakai one, so the number
        // has to agree with the site in every row.
        QTest::newRow("Moodle") << Site::Moodle << 5u << "O\"Neil, Jr";
        QTest::newRow("Sakai") << Site::Sakai << 6u << "O\"Neil, Jr";
    }
    void rosterReadBack()
    {
        QFETCH(Site, site);
        QFETCH(unsigned, type);
        startPeer(site);
        // The character references put a tab, a line feed and a CR LF inside the values. Left in,
        // the tab in "Jo&#9;hn" would start a new Moodle column and a line feed would split a row.
        // They are removed, not replaced by spaces, which gives "John" and "jdoe".
        peer->rosterXml =
            "<students><student firstname=\"Jo&#9;hn\" lastname=\"O&quot;Neil, Jr&#13;&#10;\" "
            "emailid=\"j&#10;doe\" id=\"12&#9;345\"/><student firstname=\"  Amy\" lastname=\"Bee \" "
            "emailid=\"abee\" id=\"9\"/></students>";
        auto client = makeClient(site);
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        QVERIFY(downloadRoster(*client, completed));
        LMSManagement::updateLoanClickerStudentList(course->course, type);
        const QList<LMSEntry> entries = LMSManagement::getLoanClickerStudentList();
        QCOMPARE(entries.size(), 2);
        QStringList got;
        // Cells are trimmed before comparing because the Moodle format puts a space after its tabs
        // and the second student has spaces of his or her own.
        for (const LMSEntry &entry : entries)
            got << entry.lastName.trimmed() + QLatin1Char('|') + entry.firstName.trimmed() +
                       QLatin1Char('|') + entry.studentId.trimmed();
        QFETCH(QString, lastName);
        QCOMPARE(got, QStringList({"Bee|Amy|abee", lastName + "|John|jdoe"}));
        // Spaces sent by the site are kept in the file: the two before Amy and the one after Bee
        // are still there. The leading line feed in the pattern proves that nothing else comes
        // before them in the row.
        if (site == Site::Moodle)
            QVERIFY(TestFiles::readAll(rosterFile(site)).contains("\n  Amy\t Bee \t abee\t9\n"));
    }

    void rosterWithoutStudents()
    {
        course->writeCourse();
        auto gradebook = course->makeGradebook();
        QVERIFY(gradebook->load());
        startPeer(Site::Sakai);
        // The only member is an instructor, so the reply is well formed yet holds no student. That
        // must count as no roster and must not replace the old file with a bare header.
        peer->rosterXml = "<students><student userType=\"I\" emailid=\"ina\" id=\"2\"/></students>";
        QVERIFY(TestFiles::makeFile(rosterFile(Site::Sakai), "old roster\n"));
        const QByteArray registrations = TestFiles::readAll(remoteIdFile());
        auto client = makeClient(Site::Sakai, gradebook.get());
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        MessageBoxAnswerer boxes;
        QVERIFY(downloadRoster(*client, completed));
        // The box can appear after the end signal, so the test keeps polling for it and does not
        // look just once.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen, QStringList{"Roster Download Error||No roster found"}, 10000);
        QCOMPARE(TestFiles::readAll(rosterFile(Site::Sakai)), QByteArray("old roster\n"));
        QCOMPARE(TestFiles::readAll(remoteIdFile()), registrations);
    }

    // A reply the site marks as no error shows as it is, markup and all.
    void rosterReplyShownAsText()
    {
        startPeer(Site::Moodle);
        // Status 202 is a success for the network layer, so the body and not the reason phrase
        // ends up in the message box. The body is not a roster, which makes the download fail all
        // the same.
        peer->script("students", answerOf(202, "Accepted", "<img src=\"x.png\"><b>queued</b>"));
        auto client = makeClient(Site::Moodle);
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        // The watcher has to exist before the download starts, since a modal box would otherwise
        // stay open with nothing to close it. It is used here because it looks at the text format
        // of the labels.
        BoxWatcher boxes(QStringLiteral("roster-error-plain-text"));
        QVERIFY(downloadRoster(*client, completed));
        QTRY_COMPARE_WITH_TIMEOUT(
            boxes.seen, QStringList{"Roster Download Error|<img src=\"x.png\"><b>queued</b>"}, 10000);
        QVERIFY(!boxes.markup);
        QVERIFY(!QFile::exists(rosterFile(Site::Moodle)));
    }

    // Every roster request ends as a failed roster when its reply never
    // comes, fails, or does not read whole: the end signal, the roster
    // error box, and the old roster, registrations and maps kept.
    void rosterFailures_data()
    {
        addSiteColumn();
        QTest::addColumn<QString>("peerDoes");
        QTest::addColumn<QString>("message");
        const QString failed = LMSIntegrator::rosterFailedText;
        for (Site site : {Site::Moodle, Site::Sakai}) {
            const char *name = site == Site::Moodle ? "Moodle" : "Sakai";
            QTest::addRow("%s, 500", name) << site << "500"
                                           << "Internal Server Error";
            QTest::addRow("%s, silent", name) << site << "silent" << MoodleIntegrator::notRespondingText;
            QTest::addRow("%s, refused", name) << site << "refused" << failed;
            QTest::addRow("%s, cut off", name) << site << "cut off" << failed;
            QTest::addRow("%s, empty", name) << site << "empty" << failed;
        }
        // Both 403 rows get the same body, the 289 line, which the reply table alone would turn
        // into the invalid log-in message. The status changes the outcome: Moodle reports
        // unrecognized credentials and Sakai a wrong key.
        QTest::newRow("Moodle, 403") << Site::Moodle << "403" << MoodleIntegrator::notRecognizedText;
        QTest::newRow("Sakai, 403") << Site::Sakai << "403"
                                    << "The key entered does not match the shared key on the LMS. Please "
                                       "check your entry and try again.";
    }
    void rosterFailures()
    {
        QFETCH(Site, site);
        QFETCH(QString, peerDoes);
        QFETCH(QString, message);
        course->writeCourse();
        auto gradebook = course->makeGradebook();
        QVERIFY(gradebook->load());
        startPeer(site);
        if (peerDoes == QLatin1String("500")) {
            peer->script("students", LoopbackAnswer::status500());
        } else if (peerDoes == QLatin1String("403")) {
            peer->script("students", answerOf(403, "Forbidden", "ballotix_service.php:289"));
        } else if (peerDoes == QLatin1String("silent")) {
            LoopbackAnswer silent;
            silent.stall = true;
            peer->script("students", silent);
        } else if (peerDoes == QLatin1String("cut off")) {
            // The first student is complete and even has a clicker; the reply breaks off inside
            // the second. Nothing of the first may be kept, which only holds if the whole reply is
            // read before any file or map is changed.
            peer->script("students",
                         LoopbackAnswer::ok("<students><student firstname=\"Ann\" lastname=\"Lee\" "
                                            "emailid=\"alee\" id=\"1\" clickerid=\"0A1B2C3D\"/><student "
                                            "firstname=\"Bo\" lastname=\"Ek\" emai",
                                            "text/xml"));
        } else if (peerDoes == QLatin1String("empty")) {
            peer->script("students", LoopbackAnswer::ok(QByteArray(), "text/xml"));
        }
        auto client = makeClient(site, gradebook.get());
        // This has to come after makeClient, which still needs the peer's address. The other
        // failures are scripted answers and can be set earlier.
        if (peerDoes == QLatin1String("refused"))
            peer->server().close();
        // Only the silent row waits out the limit; the others keep the
        // ordinary one, so a busy machine cannot turn them into time-outs.
        if (peerDoes == QLatin1String("silent"))
            client->communication.setWaitLimit(300);
        // The old file, the registrations and one map entry are put in place or noted before the
        // download, so that clearing or overwriting any of them shows up below.
        QVERIFY(TestFiles::makeFile(rosterFile(site), "old roster\n"));
        const QByteArray registrations = TestFiles::readAll(remoteIdFile());
        lmsStudentIdMap = {{"old", "1"}};
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        // Roster and upload share one client, so a failed roster might also be announced as a
        // failed upload. The count of zero below rules that out.
        QSignalSpy uploadFailed(client.get(), &LMSIntegrator::on_errReturnedGradesUpload);
        MessageBoxAnswerer boxes;
        QVERIFY(downloadRoster(*client, completed));
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen, QStringList{"Roster Download Error||" + message}, 10000);
        // Checked only after the box has appeared, so a second end signal sent on the way to the
        // box would be counted too.
        QCOMPARE(completed.size(), 1);
        QCOMPARE(uploadFailed.size(), 0);
        QCOMPARE(TestFiles::readAll(rosterFile(site)), QByteArray("old roster\n"));
        QCOMPARE(TestFiles::readAll(remoteIdFile()), registrations);
        QCOMPARE(lmsStudentIdMap, (QMap<QString, QString>{{"old", "1"}}));
    }

    // A roster in Latin-1 reads as the LMS wrote it, whether the header
    // names the charset or only the XML declaration does.
    void latin1Roster_data()
    {
        addSiteColumn();
        QTest::addColumn<unsigned>("type");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("Moodle, charset") << Site::Moodle << 5u << QByteArray("text/xml; charset=ISO-8859-1");
        QTest::newRow("Moodle, declaration only") << Site::Moodle << 5u << QByteArray("text/xml");
        QTest::newRow("Sakai, charset") << Site::Sakai << 6u << QByteArray("text/xml; charset=iso-8859-1");
        QTest::newRow("Sakai, declaration only") << Site::Sakai << 6u << QByteArray("text/xml");
    }
    void latin1Roster()
    {
        QFETCH(Site, site);
        QFETCH(unsigned, type);
        QFETCH(QByteArray, contentType);
        startPeer(site);
        // The names hold single Latin-1 bytes, such as F6 in the first name. They must come back
        // as the characters that are C3 B6 and C3 BC in UTF-8. Reading the reply as UTF-8 would
        // fail on them, as a lone F6 or FC is not valid there.
        peer->script("students", LoopbackAnswer::ok("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                                    "<students><student firstname=\"J\xf6rg\" "
                                                    "lastname=\"M\xfcller\" emailid=\"jm\xfc\" id=\"5\"/>"
                                                    "</students>",
                                                    contentType));
        auto client = makeClient(site);
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        QVERIFY(downloadRoster(*client, completed));
        LMSManagement::updateLoanClickerStudentList(course->course, type);
        const QList<LMSEntry> entries = LMSManagement::getLoanClickerStudentList();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.at(0).firstName + QLatin1Char(' ') + entries.at(0).lastName,
                 QString::fromUtf8("J\xc3\xb6rg M\xc3\xbc"
                                   "ller"));
        QCOMPARE(entries.at(0).studentId, QString::fromUtf8("jm\xc3\xbc"));
    }

    // Logins and ids with a comma or a quote are whole cells of the Sakai
    // roster: its reader gives back what the LMS sent.
    void sakaiCellsReadBack_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("id");
        QTest::newRow("comma in the login") << "lee,ann@example.edu"
                                            << "41";
        QTest::newRow("login starts with a quote") << "\"q\"uote"
                                                   << "42";
        QTest::newRow("quote and comma in the id") << "abee"
                                                   << "4\"3,1";
    }
    void sakaiCellsReadBack()
    {
        QFETCH(QString, login);
        QFETCH(QString, id);
        startPeer(Site::Sakai);
        // The document is built through the DOM so that quotes in the login or id are escaped for
        // XML. Pasted into a string literal, the login with quotes would end its attribute early
        // and the test would check broken XML instead of the cell quoting.
        QDomDocument roster;
        QDomElement root = roster.createElement(QStringLiteral("students"));
        roster.appendChild(root);
        QDomElement member = roster.createElement(QStringLiteral("student"));
        member.setAttribute(QStringLiteral("firstname"), QStringLiteral("Ann"));
        member.setAttribute(QStringLiteral("lastname"), QStringLiteral("Lee"));
        member.setAttribute(QStringLiteral("emailid"), login);
        member.setAttribute(QStringLiteral("id"), id);
        root.appendChild(member);
        peer->rosterXml = roster.toByteArray();
        auto client = makeClient(Site::Sakai);
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        QVERIFY(downloadRoster(*client, completed));
        LMSManagement::updateLoanClickerStudentList(course->course, 6u);
        const QList<LMSEntry> entries = LMSManagement::getLoanClickerStudentList();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.at(0).lastName, QStringLiteral("Lee"));
        QCOMPARE(entries.at(0).firstName, QStringLiteral("Ann"));
        // A comma left unquoted would push the rest of the login into the name column. Comparing
        // login, name and id together shows that no cell has moved.
        QCOMPARE(entries.at(0).studentId, login);
        QCOMPARE(entries.at(0).lmsUserId, id);
    }

    void rosterLogsNoPersonalData()
    {
        course->writeCourse();
        auto gradebook = course->makeGradebook();
        QVERIFY(gradebook->load());
        startPeer(Site::Moodle);
        peer->sharedKey = QStringLiteral("sharedsecret");
        peer->instructorKey = QStringLiteral("instsecret");
        peer->rosterXml = "<students><student firstname=\"Johanna\" lastname=\"Doemeier\" emailid=\"jdoe77\" "
                          "id=\"u987654\" clickerid=\"0A1B2C3D\"/></students>";
        auto client = makeClient(Site::Moodle, gradebook.get());
        client->setSsoKey(peer->sharedKey);
        client->setInstSsoKey(peer->instructorKey);
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        // The capture starts after the keys are set, so only what the download itself logs is
        // examined.
        LogCapture log;
        QVERIFY(downloadRoster(*client, completed));
        QVERIFY(QFile::exists(rosterFile(Site::Moodle)));
        // This shows that the capture works and that the reply was logged at all. Without it the
        // checks below would also pass on an empty log.
        QVERIFY(log.has(QStringLiteral("roster reply")));
        // The list covers names, login, ids, the clicker, both keys, field names and the course
        // id. The word found is passed as the message, so a failure tells which one was logged.
        for (const char *secret : {"Johanna", "Doemeier", "jdoe77", "u987654", "0A1B2C3D", "sharedsecret",
                                   "instsecret", "teacher", "_key", "_password", "C-7"})
            QVERIFY2(!log.has(QLatin1String(secret)), secret);
    }

    void upload_data()
    {
        addSiteColumn();
        QTest::newRow("Moodle") << Site::Moodle;
        QTest::newRow("Sakai") << Site::Sakai;
    }
    void upload()
    {
        QFETCH(Site, site);
        startPeer(site);
        // Only jdoe has a known LMS id. His scores must go out under "u-1", while aroe, who is in
        // neither map, goes out under her login.
        lmsStudentIdMap = {{"jdoe", "u-1"}};
        lmsStudentLoginMap = {{"u-1", "jdoe"}};
        // The session number 3 ties this entry to the columns "3_Total" and "3_Perf". Of its
        // values, 20 becomes the points possible for the total and 4 those for the "_PF" item, and
        // the date joins the title with dashes, as "Quiz 1 02-14-2019".
        const QMap<int, QStringList> sessions{{3, {"20", "Quiz 1", "4", "16", "02/14/2019"}}};
        // Row 0 holds the headings, so uploading starts at row 1. "NV" is no score and its item is
        // left out, and the last student, whose R cell is empty, must not be sent at all.
        const QMap<int, QStringList> scores{{0, {"L", "F", "ID", "R", "3_Total", "3_Perf"}},
                                            {1, {"Doe", "John", "jdoe", "1A2B3C4D", "12.5", "3"}},
                                            {2, {"Roe", "Ann", "aroe", "22222222", "NV", "2.25"}},
                                            {3, {"Poe", "Ed", "epoe", "", "5", "5"}}};
        // The peer gives this same reply to both requests, so its two users come back twice and
        // make four rejected rows in all.
        peer->uploadReply =
            "<result><Scoreupdateerrors>"
            "<user id=\"u-1\"><lineitem name=\"Quiz 1 02-14-2019\" score=\"15.00\"/></user>"
            "<user id=\"aroe\"><lineitem name=\"Quiz 1 02-14-2019_PF\" score=\"3.00\"/></user>"
            "</Scoreupdateerrors></result>";
        auto client = makeClient(site);
        QSignalSpy done(client.get(), &LMSIntegrator::on_completedGradesUpload);
        QList<QStringList> rejected;
        int row = 1;
        // uploadGrades takes row by reference and moves it past the rows it has dealt with, so
        // calling it until the end sends everything. Here two requests bring it from 1 to 4, the
        // student without an R cell being passed over.
        while (row < scores.size()) {
            // The return value only tells that the request has gone out; the result follows by
            // signal. Each call must be waited for before the next one is made, so that the
            // replies are matched in turn.
            QCOMPARE(client->uploadGrades(scores, sessions, QStringLiteral("C-7"), row, 1, false),
                     QStringLiteral("504"));
            QVERIFY(done.wait(10000));
            // Taking the entry out of the spy leaves it empty for the next round, so each pass
            // reads its own reply.
            rejected += done.takeFirst().value(0).value<QList<QStringList>>();
        }
        QCOMPARE(row, 4);
        QCOMPARE(peer->requests().size(), 2);
        QStringList sent;
        for (const PluginRequest &request : peer->requests()) {
            QCOMPARE(request.operation, QStringLiteral("gradebook"));
            QCOMPARE(request.courseId, QStringLiteral("C-7"));
            QCOMPARE(request.refusal, QString());
            QCOMPARE(request.fieldNames(), QStringList({"_login", "_method", "_password", "_xml"}));
            QVERIFY(!request.field("_xml").contains(QLatin1Char('\n')));
            sent += usersOf(request.field("_xml"));
        }
        // Scores are sent with two decimals, so "12.5" becomes 12.50 and "3" becomes 3.00. The
        // missing total of aroe leaves her with the "_PF" item alone.
        QCOMPARE(sent, QStringList({"u-1: Quiz 1 02-14-2019=12.50/20, Quiz 1 02-14-2019_PF=3.00/4",
                                    "aroe: Quiz 1 02-14-2019_PF=2.25/4"}));
        // Each reply's rows count from 1; logins come back for LMS ids.
        QCOMPARE(rejected.size(), 4);
        QCOMPARE(rejected.at(0).mid(0, 5),
                 QStringList({"1", LMSIntegrator::scoreLessText, "", "Quiz 1 02-14-2019", "jdoe"}));
        QCOMPARE(rejected.at(1).value(0), QStringLiteral("2"));
        QCOMPARE(rejected.at(1).value(4), QStringLiteral("aroe"));
    }

    void uploadNothing()
    {
        startPeer(Site::Moodle);
        auto client = makeClient(Site::Moodle);
        QSignalSpy nothing(client.get(), &LMSIntegrator::on_noScoresToUpload);
        // The only score is "NV", so there is nothing to send. The client must say so by return
        // text and by signal, without making a request.
        const QMap<int, QStringList> scores{{0, {"L", "F", "ID", "R", "3_Total"}},
                                            {1, {"Doe", "John", "jdoe", "1A2B3C4D", "NV"}}};
        int row = 1;
        QCOMPARE(client->uploadGrades(scores, {}, QStringLiteral("C-7"), row, 1, false),
                 QStringLiteral("No data found to upload."));
        QCOMPARE(nothing.size(), 1);
        QCOMPARE(client->requestMode, 1);
        QVERIFY(peer->requests().isEmpty());
    }

    void uploadFailures_data()
    {
        addSiteColumn();
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("transport");
        // The page comes with status 200 but is not well-formed XML, as its p and br tags are
        // never closed. It therefore passes the network layer and fails only when the result is
        // read.
        QTest::newRow("Moodle HTML page")
            << Site::Moodle << 200 << QByteArray("<html><p>Log in<br></html>") << false;
        QTest::newRow("Sakai HTML page")
            << Site::Sakai << 200 << QByteArray("<html><p>Log in<br></html>") << false;
        QTest::newRow("Moodle 500") << Site::Moodle << 500 << QByteArray("failed") << true;
        // A redirect counts as a transport failure, just like a 500: it is not followed and its
        // empty body is not read as a result.
        QTest::newRow("Sakai 302") << Site::Sakai << 302 << QByteArray() << true;
    }
    void uploadFailures()
    {
        QFETCH(Site, site);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        startPeer(site);
        peer->script("gradebook", answerOf(status, status == 200 ? "OK" : "Error", body));
        auto client = makeClient(site);
        QSignalSpy done(client.get(), &LMSIntegrator::on_completedGradesUpload);
        QSignalSpy failed(client.get(), &LMSIntegrator::on_errReturnedGradesUpload);
        const QMap<int, QStringList> scores{{0, {"L", "F", "ID", "R", "3_Total"}},
                                            {1, {"Doe", "John", "jdoe", "1A2B3C4D", "7"}}};
        int row = 1;
        // The sessions map is empty, yet the score of 7 is still sent, so a session without
        // details does not hold back its scores. The return value is left aside because both
        // outcomes come by signal.
        client->uploadGrades(scores, {}, QStringLiteral("C-7"), row, 1, false);
        QFETCH(bool, transport);
        if (transport) {
            // Transport failures go out through the error signal with one fixed message, whatever
            // the status was, and the completed signal must stay silent.
            QVERIFY(failed.wait(10000));
            QCOMPARE(failed.at(0).at(1).toString(), HttpCommunication::networkErrorMessage);
            QCOMPARE(done.size(), 0);
            return;
        }
        QVERIFY(done.wait(10000));
        const QList<QStringList> rows = done.at(0).at(0).value<QList<QStringList>>();
        // An unreadable reply ends as a completed upload with one row in the same form as a
        // rejected score: row number, message with the raw body, and empty cells for the rest.
        // Callers must therefore look at the rows before taking completion for success.
        QCOMPARE(rows, QList<QStringList>(
                           {{"1", "The server returned the following error: " + QString::fromUtf8(body), "",
                             "", "", ""}}));
        QCOMPARE(failed.size(), 0);
    }
};

// In a build with widgets this macro creates a QApplication, which the message boxes need. The moc
// file is included below because the class with Q_OBJECT is defined in this source file and not in
// a header.
QTEST_MAIN(TestPluginClients)
#include "tst_pluginclients.moc"
