/*
 * Asks a Controller for the course lists of its web and cloud vote sources and checks what comes
 * back. Each test makes a temporary folder with a current course named Chem, builds a Controller
 * on its settings, registers test sources with addBaseInterface and only then asks. The answer is
 * true when a listed course has exactly the current course's name, while the listed courses and
 * details are added to the caller's lists either way. The source records the question and the
 * cursor, so the tests can also see how it was asked.
 */
#include "polling/actionlist.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "polling/pollingfixture.h"
#include "support/testvotesource.h"

#include <QGuiApplication>
#include <QtTest>

#include <memory>
#include <vector>

Q_DECLARE_METATYPE(QList<int>)

namespace {

// A web or cloud source whose course list is given by the test; it notes the
// name it was asked for and whether the wait cursor was up meanwhile.
class CourseListSource : public TestVoteSource
{
public:
    CourseListSource(int type, QStringList *log, QStringList names) : TestVoteSource(type, log), names(names)
    {
    }

    QList<WebServerCourse> askCourseList(const QString &courseName, QStringList &details, bool) override
    {
        askedFor << courseName;
        // Sampled during the call, as the cursor is taken down again before the caller gets its
        // answer. overrideCursor() gives null when no override is set, hence the test before
        // shape().
        waitCursor =
            QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        details << QStringLiteral("Dr. Marwick");
        QList<WebServerCourse> list;
        for (const QString &name : names) {
            WebServerCourse course;
            course.m_name = name;
            list << course;
        }
        return list;
    }

    QStringList names;
    QStringList askedFor;
    bool waitCursor = false;
};

} // namespace

class TestCourseLists : public QObject
{
    Q_OBJECT
private slots:
    void noSourcesAnswerAtOnce()
    {
        PollingTestFolder folder;
        // This path is relative to the working directory, while the next statement reaches the
        // course through the fixture's folder. The two agree only while that folder is the working
        // directory.
        QVERIFY(QDir().mkpath(QStringLiteral("Classes/Chem/SessionData")));
        QVERIFY(
            folder.settings->setCurrentCoursePath(folder.folder.filePath(QStringLiteral("Classes/Chem"))));
        ActionList actions(folder.variables.get());
        TestVoteSource station(Controller::StationBase, nullptr);
        Controller controller(folder.settings.get(), nullptr, new SessionsParameters, nullptr, nullptr,
                              &actions);
        controller.addBaseInterface(&station);

        // One entry is there beforehand, so a call that cleared or replaced the list would be
        // noticed.
        QList<WebServerCourse> courses{WebServerCourse()};
        QStringList details{QStringLiteral("kept")};
        // A base station has no course list to give, so both questions return false, touch neither
        // list and leave no wait cursor behind.
        QVERIFY(!controller.askListCourses(courses, details, true));
        QVERIFY(!controller.askListNimbCourses(courses, details, true));
        QCOMPARE(courses.size(), 1);
        QCOMPARE(details, QStringList{"kept"});
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void match_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("found");
        QTest::newRow("web, exact name") << int(Controller::WebBase) << QStringList{"Bio", "Chem"} << true;
        // The comparison respects case: "chem" is listed but does not count as the course Chem.
        QTest::newRow("web, other case") << int(Controller::WebBase) << QStringList{"chem"} << false;
        QTest::newRow("cloud, exact name") << int(Controller::CloudBase) << QStringList{"Chem"} << true;
        QTest::newRow("cloud, none") << int(Controller::CloudBase) << QStringList{} << false;
    }

    void match()
    {
        QFETCH(int, type);
        QFETCH(QStringList, names);
        QFETCH(bool, found);
        PollingTestFolder folder;
        QVERIFY(QDir().mkpath(QStringLiteral("Classes/Chem/SessionData")));
        QVERIFY(
            folder.settings->setCurrentCoursePath(folder.folder.filePath(QStringLiteral("Classes/Chem"))));
        ActionList actions(folder.variables.get());
        // Declared before the controller, which is given its address, so that it outlives the
        // controller when the locals are destroyed in reverse order.
        CourseListSource source(type, nullptr, names);
        // A source of the other type is never asked.
        CourseListSource other(type == Controller::WebBase ? Controller::CloudBase : Controller::WebBase,
                               nullptr, {QStringLiteral("Chem")});
        Controller controller(folder.settings.get(), nullptr, new SessionsParameters, nullptr, nullptr,
                              &actions);
        controller.addBaseInterface(&source);
        controller.addBaseInterface(&other);

        QList<WebServerCourse> courses{WebServerCourse()};
        QStringList details;
        const bool result = type == Controller::WebBase
                                ? controller.askListCourses(courses, details, false)
                                : controller.askListNimbCourses(courses, details, false);
        QCOMPARE(result, found);
        QCOMPARE(source.askedFor, QStringList{"Chem"});
        QVERIFY(other.askedFor.isEmpty());
        // Listed courses are appended whether or not one matches: with Bio and Chem the size is 1
        // + 2 = 3, with no names it stays 1.
        QCOMPARE(courses.size(), 1 + names.size());
        QCOMPARE(details, QStringList{"Dr. Marwick"});
        QVERIFY(source.waitCursor);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }
};

QTEST_MAIN(TestCourseLists)
#include "tst_courselists.moc"
