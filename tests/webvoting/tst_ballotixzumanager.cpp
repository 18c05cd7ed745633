// The web-voting account manager through a real Controller: the course flag
// against the configuration file, the answers without a Controller or
// without a web source, what the course lists leave in the account fields,
// and the credentials, which never reach the log.
#include "core/base64.h"
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "sessions/meetingfixture.h"
#include "support/logcapture.h"
#include "support/testvotesource.h"
#include "webvoting/ballotixzumanager.h"
#include "webvoting/webconfigmanager.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

namespace {

// A web source that answers the course and account requests from the
// test's lists and records what it was asked.
class CourseListSource : public TestVoteSource
{
public:
    explicit CourseListSource(QStringList *log) : TestVoteSource(LegacyWebVoting, log) {}

    QList<WebServerCourse> courses;
    QStringList names;
    bool registerAnswer = true;
    bool deleteAnswer = true;
    QStringList asked;

    // Returns all records whatever course is asked for, so picking the current one from the list
    // is left to the manager. Names are appended, not assigned, so the caller's list is not
    // cleared.
    QList<WebServerCourse> askCourseList(const QString &courseName, QStringList &outNames,
                                         bool withNames) override
    {
        // A bool goes through arg() as a number: the entry reads "list Course 1" with names and
        // "list Course 0" without.
        asked << QStringLiteral("list %1 %2").arg(courseName).arg(withNames);
        if (withNames)
            outNames += names;
        return courses;
    }
    // Answers for the fixed name "Course", the rig's course folder, and ignores the name passed
    // in. The names are appended even when no record matches, and the result holds one record or
    // none.
    QList<WebServerCourse> askOneCourseInfo(const QString &, QStringList &outNames, bool withNames,
                                            ErrResp &) override
    {
        asked << QStringLiteral("one %1").arg(withNames);
        if (withNames)
            outNames += names;
        for (const WebServerCourse &course : qAsConst(courses)) {
            if (course.m_name == QLatin1String("Course"))
                return {course};
        }
        return {};
    }
    bool RegisterInstructor(const QString &courseName) override
    {
        asked << QStringLiteral("register %1").arg(courseName);
        return registerAnswer;
    }
    bool deleteWebCourse(const QString &courseName) override
    {
        asked << QStringLiteral("delete %1").arg(courseName);
        return deleteAnswer;
    }
    // Always finds a student and fills all four outputs, so a test that sees them unchanged knows
    // that no web source was asked.
    bool getRegisteredForWebClickerId(const QString &id, QString &studentId, QString &lastName,
                                      QString &firstName, QString &middleName, BallotixZuSettings *) override
    {
        asked << QStringLiteral("registered %1").arg(id);
        studentId = QStringLiteral("S-17");
        lastName = QStringLiteral("Noether");
        firstName = QStringLiteral("Emmy");
        middleName = QStringLiteral("A");
        return true;
    }
    QStringList askUnivList(const QString &code, BallotixZuSettings *) override
    {
        asked << QStringLiteral("univ %1").arg(code);
        return {QStringLiteral("North College")};
    }
};

WebServerCourse course(const QString &name, const QString &postalCode, const QString &university)
{
    WebServerCourse c;
    c.m_name = name;
    c.m_postalCode = postalCode;
    c.m_universityName = university;
    return c;
}

// The path is relative to the current directory. A root element without content is enough for the
// manager to count the feature as configured. A failed QVERIFY here returns only from this helper:
// the test is marked failed, but its function goes on.
void writeConfigFile()
{
    QDir().mkpath(QStringLiteral("Resources"));
    QFile file(WebConfigManager::filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<WebVoting/>\n");
}

// The course folder "Course", its settings and stack, a Controller that
// registers the manager, and the sources given.
struct Rig : MeetingFixture
{
    // Without a Controller the source types are ignored, sources stays empty and controller and
    // web stay null. With one, the sources are added in the order given.
    explicit Rig(bool withController, const QList<int> &sourceTypes = {})
        : actions(variables.get()), manager(settings.get())
    {
        if (!withController)
            return;
        controller = std::make_unique<Controller>(settings.get(), stack.get(), new SessionsParameters,
                                                  &manager, nullptr, &actions);
        for (int type : sourceTypes) {
            if (type == BallotixInterface::LegacyWebVoting) {
                // sources owns the object; web is a second, non-owning pointer for setting answers
                // and reading asked. It stays null unless LegacyWebVoting is among the types.
                web = new CourseListSource(&log);
                sources.emplace_back(web);
            } else {
                sources.emplace_back(new TestVoteSource(type, &log));
            }
            controller->addBaseInterface(sources.back().get());
        }
    }
    // Members are destroyed in reverse order of declaration, which would delete the sources before
    // the Controller that was given pointers to them. Resetting it first ends it while sources,
    // manager and actions are still alive.
    ~Rig() { controller.reset(); }

    QStringList log;
    ActionList actions;
    BallotixZuManager manager;
    std::unique_ptr<Controller> controller;
    std::vector<std::unique_ptr<TestVoteSource>> sources;
    CourseListSource *web = nullptr;
};

// Seven fields in one string, so that a single comparison covers the account. A leading "||" means
// that e-mail and password are both empty, as after a refresh.
QString account(const BallotixZuManager &manager)
{
    QString email, password, first, middle, last, code, school;
    manager.getUserInfo(email, password, first, middle, last);
    manager.getSchoolInfo(code, school);
    return QStringList{email, password, first, middle, last, code, school}.join('|');
}

} // namespace

// Each test builds its own Rig. courseEnabledFollowsTheFile() and refresh() need the configuration
// file to be absent at first and write it partway through, so the Rig must not create it.
class TestBallotixZuManager : public QObject
{
    Q_OBJECT

private slots:
    // The flag counts only while the file is there, read anew at each call.
    void courseEnabledFollowsTheFile()
    {
        Rig rig(true, {BallotixInterface::LegacyWebVoting});
        QVERIFY(rig.manager.registerInstructor("ada@example.edu", "pw", "Ada", "M", "Lovelace", "12345",
                                               "North College"));
        QCOMPARE(rig.web->asked, QStringList{"register Course"});
        // Registration has succeeded and set the flag, but the file is still missing, so the
        // answer is false.
        QVERIFY(!rig.manager.isCourseEnabled());
        writeConfigFile();
        QVERIFY(rig.manager.isCourseEnabled());
        QVERIFY(rig.manager.isNimbCourseEnabled());
        QVERIFY(QFile::remove(WebConfigManager::filePath()));
        QVERIFY(!rig.manager.isCourseEnabled());
        writeConfigFile();
        // The flag outlived the removal: putting the file back is enough, with no second
        // registration.
        QVERIFY(rig.manager.isCourseEnabled());

        // A refused registration clears it; so does a deleted course.
        rig.web->registerAnswer = false;
        QVERIFY(
            !rig.manager.registerInstructor("ada@example.edu", "pw", "Ada", "M", "Lovelace", "12345", "N"));
        QVERIFY(!rig.manager.isCourseEnabled());
        rig.web->registerAnswer = true;
        // Sets the flag again, as the deletion checks need an enabled course to start from: a
        // refused deletion leaves it set, an accepted one clears it.
        QVERIFY(
            rig.manager.registerInstructor("ada@example.edu", "pw", "Ada", "M", "Lovelace", "12345", "N"));
        rig.web->deleteAnswer = false;
        QVERIFY(!rig.manager.deleteWebCourse("Course"));
        QVERIFY(rig.manager.isCourseEnabled());
        rig.web->deleteAnswer = true;
        QVERIFY(rig.manager.deleteWebCourse("Course"));
        QVERIFY(!rig.manager.isCourseEnabled());
    }

    void withoutAWebSource_data()
    {
        QTest::addColumn<bool>("withController");
        QTest::newRow("no Controller") << false;
        QTest::newRow("a Controller with a base station only") << true;
    }
    void withoutAWebSource()
    {
        QFETCH(bool, withController);
        Rig rig(withController, {BallotixInterface::BaseStation});
        // The file is there, so a missing file is not why the course counts as disabled; the
        // registration that found no web source is.
        writeConfigFile();
        QVERIFY(!rig.manager.registerInstructor("ada@example.edu", "pw", "Ada", "M", "Lovelace", "12345",
                                                "North College"));
        QCOMPARE(account(rig.manager), QString("ada@example.edu|pw|Ada|M|Lovelace|12345|North College"));
        QVERIFY(!rig.manager.isCourseEnabled());
        QVERIFY(rig.manager.getWebCourseNames().isEmpty());
        QVERIFY(rig.manager.askUnivList("12345", nullptr).isEmpty());
        QVERIFY(!rig.manager.deleteWebCourse("Course"));
        // Preset so that a failed lookup can be seen to leave all four outputs untouched.
        QString id = "kept", last = "kept", first = "kept", middle = "kept";
        IWebClickerRegistrations *registrations = &rig.manager;
        QVERIFY(!registrations->getRegisteredForWebClickerId("W1", id, last, first, middle));
        QCOMPARE(QStringList({id, last, first, middle}), QStringList({"kept", "kept", "kept", "kept"}));

        // With a Controller the refresh runs and empties the kept e-mail and
        // password; without one it does nothing.
        rig.manager.loadData();
        rig.manager.loadDataForOneCourse();
        QCOMPARE(account(rig.manager),
                 withController ? QString("||Ada|M|Lovelace|12345|North College")
                                : QString("ada@example.edu|pw|Ada|M|Lovelace|12345|North College"));
        QVERIFY(!rig.manager.isCourseEnabled());
    }

    // The refreshes from the course list and from the current course's
    // record: the names when three or more came back, the current course's
    // postal code and institution when it is listed.
    void refresh_data()
    {
        QTest::addColumn<bool>("oneCourse");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("account");
        const QStringList three{"Grace", "B", "Hopper"};
        for (bool one : {false, true}) {
            const char *form = one ? "one course: " : "list: ";
            QTest::addRow("%sthree names, listed", form)
                << one << three << true << "||Grace|B|Hopper|54321|South Institute";
            // Six names are what two instructor records in one reply produce; the first three win.
            QTest::addRow("%ssix names take the first three", form)
                << one << (three + QStringList{"X", "Y", "Z"}) << true
                << "||Grace|B|Hopper|54321|South Institute";
            // The names are taken all together or not at all, so neither of the two replaces
            // anything; the postal code and institution are updated regardless.
            QTest::addRow("%stwo names keep the old ones", form)
                << one << QStringList{"Grace", "Hopper"} << true << "||Ada|M|Lovelace|54321|South Institute";
        }
        QTest::newRow("list: not listed keeps the school")
            << false << three << false << "||Grace|B|Hopper|12345|North College";
    }
    void refresh()
    {
        QFETCH(bool, oneCourse);
        QFETCH(QStringList, names);
        QFETCH(bool, listed);
        Rig rig(true, {BallotixInterface::LegacyWebVoting});
        // Sets the flag and the account fields that a refresh may replace, but writes no file yet.
        // clear() then drops the "register Course" entry, so asked holds only what the refreshes
        // add.
        rig.manager.registerInstructor("ada@example.edu", "pw", "Ada", "M", "Lovelace", "12345",
                                       "North College");
        rig.web->asked.clear();
        rig.web->names = names;
        // The current course is neither first nor last when it is listed, so taking a record by
        // position would give 11111 or 22222 instead of 54321.
        rig.web->courses = {course("Other", "11111", "East School")};
        if (listed)
            rig.web->courses << course("Course", "54321", "South Institute")
                             << course("Later", "22222", "West");

        // Nothing is asked while the feature is not configured.
        oneCourse ? rig.manager.loadDataForOneCourse() : rig.manager.loadData();
        QVERIFY(rig.web->asked.isEmpty());

        writeConfigFile();
        oneCourse ? rig.manager.loadDataForOneCourse() : rig.manager.loadData();
        QCOMPARE(rig.web->asked, QStringList{oneCourse ? "one 1" : "list Course 1"});
        // The file is there in both cases, so a course missing from the list must itself clear the
        // flag.
        QCOMPARE(rig.manager.isCourseEnabled(), listed);
        QTEST(account(rig.manager), "account");
    }

    void courseNamesAndLookups()
    {
        // The base station comes first, so the manager has to find the web source and not just
        // take the first one. Nothing is registered and no configuration file is written: these
        // lookups work without an enabled course.
        Rig rig(true, {BallotixInterface::BaseStation, BallotixInterface::LegacyWebVoting});
        rig.web->courses = {course("Physics", "1", "A"), course("Course", "2", "B"), course("Art", "3", "C")};
        QCOMPARE(rig.manager.getWebCourseNames(), QStringList({"Physics", "Course", "Art"}));
        QCOMPARE(rig.web->asked.last(), QString("list Course 0"));
        QCOMPARE(rig.manager.askUnivList("90210", nullptr), QStringList{"North College"});
        QString id, last, first, middle;
        IWebClickerRegistrations *registrations = &rig.manager;
        QVERIFY(registrations->getRegisteredForWebClickerId("W-42", id, last, first, middle));
        QCOMPARE(QStringList({id, last, first, middle}), QStringList({"S-17", "Noether", "Emmy", "A"}));
        QCOMPARE(rig.web->asked.mid(1), QStringList({"univ 90210", "registered W-42"}));
    }

    // The facade sends the Base64 forms; neither form, nor the account's
    // names, reaches the log, and nothing is written to disk.
    void credentials()
    {
        Rig rig(true, {BallotixInterface::LegacyWebVoting});
        writeConfigFile();
        LogCapture log;
        const QString email = QStringLiteral("grace.hopper@example.edu");
        // The "ä" takes two bytes in UTF-8, so encoding the password as Latin-1 before Base64
        // would give a different string and fail the comparison.
        const QString password = QString::fromUtf8("Pässw0rd!");
        rig.manager.storeUserInfo(email, password);
        std::string gotEmail, gotPassword;
        rig.manager.getCredentials(gotEmail, gotPassword);
        QCOMPARE(QByteArray::fromStdString(gotEmail), email.toUtf8().toBase64());
        QCOMPARE(QByteArray::fromStdString(gotPassword), password.toUtf8().toBase64());
        QCOMPARE(base64Decode(gotPassword), password.toStdString());

        rig.manager.storeUserInfo(QStringLiteral("other@example.edu"), QString());
        // gotPassword still holds the earlier value here, so an empty result proves that
        // getCredentials() overwrites it and does not leave it alone for an empty password.
        rig.manager.getCredentials(gotEmail, gotPassword);
        QCOMPARE(QByteArray::fromStdString(gotEmail), QByteArray("other@example.edu").toBase64());
        QVERIFY(gotPassword.empty());

        rig.web->names = QStringList{"Grace", "Brewster", "Hopper"};
        rig.web->courses = {course("Course", "54321", "South Institute")};
        // Registers with the file in place, so that both refreshes go on to ask the web source and
        // handle the names; the log check then covers all three calls.
        rig.manager.registerInstructor(email, password, "Grace", "Brewster", "Hopper", "54321",
                                       "South Institute");
        rig.manager.loadData();
        rig.manager.loadDataForOneCourse();
        // An empty log would make the check below pass without proving anything.
        QVERIFY(!log.lines().isEmpty());
        const QStringList secrets{email,
                                  password,
                                  QString::fromLatin1(email.toUtf8().toBase64()),
                                  QString::fromLatin1(password.toUtf8().toBase64()),
                                  QStringLiteral("other@example.edu"),
                                  QString::fromLatin1(QByteArray("other@example.edu").toBase64()),
                                  QStringLiteral("Brewster"),
                                  QStringLiteral("Hopper")};
        for (const QString &secret : secrets)
            QVERIFY2(!log.has(secret), qPrintable(secret));
        QStringList files = QDir(QStringLiteral("Resources")).entryList(QDir::Files);
        // Case-sensitive sorting puts the capital W before the small g, the order expected below.
        // A file left in Resources by the calls above would be a third entry and fail the
        // comparison.
        files.sort();
        QCOMPARE(files, QStringList({"Web_Voting_Config.xml", "global_config.xml"}));
    }
};

QTEST_MAIN(TestBallotixZuManager)
#include "tst_ballotixzumanager.moc"
