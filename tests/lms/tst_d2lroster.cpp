// The Brightspace roster download against the D2L peer: the exact
// "gradesexport.csv", paging, aborts and failed pages, section rosters, the
// display-name rule and the remote IDs of the registration search.
#include "d2ltestsetup.h"
#include "gradebook/coursefixture.h"
#include "support/readonlyfolder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

QJsonObject user(const QString &identifier, const QString &userName, const QString &displayName)
{
    QJsonObject u{{"Identifier", identifier}, {"DisplayName", displayName}};
    if (!userName.isNull())
        u.insert("Username", userName);
    return u;
}

const QString header = QStringLiteral("Username,Last Name,First Name,Identifier,End-of-Line Indicator");

} // namespace

class TestD2LRoster : public QObject, public d2ltest::Suite
{
    Q_OBJECT

    std::unique_ptr<RegistrationSearchPeer> registrations;
    QString course;

    // The registration search goes to its peer, never off this machine.
    void useRegistrationPeer()
    {
        WorkingFolder::writeGlobalConfig(registrations->globalConfig());
        clsGlobalSettingsXml::resetFirstRead();
    }

    QString rosterFile() const { return course + QStringLiteral("/gradesexport.csv"); }
    QString roster() const { return QString::fromUtf8(TestFiles::readAll(rosterFile())); }

private slots:
    void initTestCase() { createAuthority(); }
    void init()
    {
        start();
        registrations = std::make_unique<RegistrationSearchPeer>();
        QVERIFY(registrations->start(ca));
        useRegistrationPeer();
        course = QDir::current().absoluteFilePath(QStringLiteral("Classes/Bio"));
        QVERIFY(QDir().mkpath(course));
        // Five users two a page; 101 again on the second page.
        peer->classLists.insert(
            "12", QJsonArray{user("305", "zed", "Zed Last"), user("101", "msmith", "Smith, Mary"),
                             user("202", "jdoe", "Jane\nDoe"), user("101", "msmith2", "Smith, Maria"),
                             user("9", "solo", "Solo")});
    }
    void cleanup()
    {
        registrations.reset();
        env.reset();
    }

    void courseRosterFileIsExact()
    {
        auto client = env->makeClient();
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        QSignalSpy received(client.get(), &LMSIntegrator::on_receivedRosterData);
        QCOMPARE(client->downloadCourseRoster(course, "12", true), QString());
        QCOMPARE(roster(), QString(header + "\n101, Maria,Smith,101,#"
                                            "\n202,,JaneDoe,202,#"
                                            "\n305,Last,Zed,305,#"
                                            "\n9,,Solo,9,#"));
        QCOMPARE(completed.size(), 1);
        QCOMPARE(received.size(), 3);
        QCOMPARE(peer->requestsTo("GET", "/d2l/api/le/1.4/12/classlist/").size(), 3);
        QCOMPARE(peer->badSignatures, 0);
    }

    void displayNames_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QByteArray>("firstIndex");
        QTest::addColumn<QByteArray>("lastIndex");
        QTest::addColumn<QString>("line");
        QTest::newRow("comma, default")
            << "Smith, Mary" << QByteArray() << QByteArray() << "7, Mary,Smith,7,#";
        QTest::newRow("comma, swapped")
            << "Smith, Mary" << QByteArray("1") << QByteArray("0") << "7,Smith, Mary,7,#";
        QTest::newRow("blank, default") << "Mary Smith" << QByteArray() << QByteArray() << "7,Smith,Mary,7,#";
        QTest::newRow("blank, swapped")
            << "Mary Smith" << QByteArray("1") << QByteArray("0") << "7,Mary,Smith,7,#";
        QTest::newRow("index 2 falls back")
            << "Mary Smith" << QByteArray("2") << QByteArray("5") << "7,Smith,Mary,7,#";
    }
    void displayNames()
    {
        QFETCH(QString, displayName);
        QFETCH(QByteArray, firstIndex);
        QFETCH(QByteArray, lastIndex);
        QFETCH(QString, line);
        AdminWizardConfig config = env->setup();
        if (!firstIndex.isEmpty())
            config.D2LDisplayNameFirstIndex = QString::fromLatin1(firstIndex);
        if (!lastIndex.isEmpty())
            config.D2LDisplayNameLastIndex = QString::fromLatin1(lastIndex);
        peer->classLists.insert("12", QJsonArray{user("7", "mary", displayName)});
        auto client = env->makeClient(config);
        QCOMPARE(client->downloadCourseRoster(course, "12", true), QString());
        QCOMPARE(roster(), QString(header + QLatin1Char('\n') + line));
    }

    void studentKeyFromUserName()
    {
        AdminWizardConfig config = env->setup();
        config.D2L_SaveStudentUsername = true;
        peer->classLists.insert("12",
                                QJsonArray{user("7", " mary ", "Mary Smith"), user("8", QString(), "Bo Ek")});
        auto client = env->makeClient(config);
        QCOMPARE(client->downloadCourseRoster(course, "12", true), QString());
        QCOMPARE(roster(), QString(header + "\nmary,Smith,Mary,7,#\n8,Ek,Bo,8,#"));
    }

    void sectionRoster_data()
    {
        QTest::addColumn<QJsonArray>("enrolled");
        QTest::addColumn<bool>("fileWritten");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two of five") << QJsonArray{101, 9} << true
                                     << QString(header + "\n101, Maria,Smith,101,#\n9,,Solo,9,#");
        QTest::newRow("nobody: header only") << QJsonArray{} << true << header;
        QTest::newRow("no one matches") << QJsonArray{4711} << false << QString();
    }
    void sectionRoster()
    {
        QFETCH(QJsonArray, enrolled);
        QFETCH(bool, fileWritten);
        QFETCH(QString, expected);
        peer->sectionEnrollments.insert("7", enrolled);
        auto client = env->makeClient();
        const QList<QVariant> ids = client->downloadSectionEnrollment(course, "12", "7", true);
        QCOMPARE(ids.size(), enrolled.size());
        QCOMPARE(client->downloadSectionRoster(course, "12", ids, true), QString());
        QCOMPARE(QFile::exists(rosterFile()), fileWritten);
        if (fileWritten)
            QCOMPARE(roster(), expected);
        QCOMPARE(peer->requestsTo("GET", "/d2l/api/lp/1.4/12/sections/7").size(), 1);
    }

    void abortBetweenPages()
    {
        auto client = env->makeClient();
        QSignalSpy completed(client.get(), &LMSIntegrator::on_processRosterCompleted);
        // The sync dialog's abort arrives while the second page is awaited.
        connect(client.get(), &LMSIntegrator::on_processedStudentRoster, client.get(),
                [&client] { client->setFlag(true); });
        QCOMPARE(client->downloadCourseRoster(course, "12", true), QString());
        QVERIFY(!QFile::exists(rosterFile()));
        QCOMPARE(completed.size(), 0);
        QCOMPARE(peer->requestsTo("GET", "/d2l/api/le/").size(), 2);
    }

    void failedPageKeepsTheOldRoster()
    {
        QVERIFY(TestFiles::makeFile(rosterFile(), "old roster"));
        peer->failRequest("/d2l/api/le/1.4/12/classlist/", 3);
        auto client = env->makeClient();
        const QString result = client->downloadCourseRoster(course, "12", true);
        QVERIFY(!result.isEmpty());
        QVERIFY(result != D2LIntegrator::noStudentEnrollmentText);
        QCOMPARE(roster(), QStringLiteral("old roster"));
    }

    void unwritableFolderIsReported()
    {
        auto client = env->makeClient();
        ReadOnlyFolder locked(course, {env->folder.path(), QFileInfo(course).path()});
        QCOMPARE(client->downloadCourseRoster(course, "12", true), D2LIntegrator::rosterNotWrittenText);
        QVERIFY(!QFile::exists(rosterFile()));
    }

    void emptyClassList()
    {
        peer->classLists.insert("12", QJsonArray{});
        auto client = env->makeClient();
        QCOMPARE(client->downloadCourseRoster(course, "12", true), D2LIntegrator::noStudentEnrollmentText);
        QVERIFY(!QFile::exists(rosterFile()));
    }

    void remoteIdsAreMergedByIdentifier()
    {
        // The gradebook's course lives in a working folder of its own.
        CourseFixture gradebookCourse;
        gradebookCourse.writeCourse();
        useRegistrationPeer();
        registrations->remotesByUserName.insert("msmith2", {{"1A2B3C4D", false}});
        registrations->remotesByUserName.insert("zed", {{"5E6F7A8B", true}});
        registrations->remotesByUserName.insert("solo", {{"0C0D0E0F", false}});
        auto gradebook = gradebookCourse.makeGradebook();
        QVERIFY(gradebook->load());
        auto client = env->makeClient(env->setup(), QString(), gradebook.get());
        QCOMPARE(client->downloadCourseRoster(gradebookCourse.course, "12", true), QString());

        QMap<QString, QString> expected{{"1A2B3C4D", "101"}, {"0C0D0E0F", "9"}};
        QCOMPARE(client->getRemoteIDMap(), expected);
        // The search asks by user name, every page's users.
        QStringList asked;
        for (const QStringList &names : registrations->searches)
            asked += names;
        asked.sort();
        QCOMPARE(asked, (QStringList{"jdoe", "msmith", "msmith2", "solo", "zed"}));
        const QByteArray registered =
            TestFiles::readAll(gradebookCourse.course + "/SessionData/RemoteID.csv");
        QVERIFY2(registered.contains("0C0D0E0F"), registered.constData());
    }
};

QTEST_MAIN(TestD2LRoster)
#include "tst_d2lroster.moc"
