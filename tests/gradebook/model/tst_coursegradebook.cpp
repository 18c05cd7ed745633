// The course gradebook on its own, over a small course of real session
// files: the scores by the gradebook's rules, a report run's hold on the
// course, and a cancelled load.

#include "gradebook/coursefixture.h"
#include "gradebook/model/coursegradebook.h"
#include "gradebook/model/lmsstudentmaps.h"
#include "sessions/clslectures.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

using Points = CourseGradebook::Points;

// Bob answers on his remote; Ann's remote stays silent in week 2, and in
// week 1 she answers on a lent one, which also answers unlent in week 2.
void writeSmallCourse(CourseFixture &course)
{
    writeFile(course.course + QStringLiteral("/roster.txt"),
              "! Lastname, Firstname, StudentID\r\nZeta, Ann, ZA01\r\nAlpha, Bob, AB02\r\n");
    writeFile(course.course + QStringLiteral("/SessionData/RemoteID.csv"),
              "\"#1A2B3C4D\",\"AB02\"\n\"#22222222\",\"ZA01\"\n");
    writeSessionFile(
        course.course, QStringLiteral("L2401151000.xml"),
        meetingXml(QStringLiteral("Week 1"),
                   {{"1A2B3C4D", "A"}, {"22222222", "B"}, {"33333333", "A"}, {"44444444", "A", "za01"}}));
    writeSessionFile(course.course, QStringLiteral("L2401221000.xml"),
                     meetingXml(QStringLiteral("Week 2"), {{"1A2B3C4D", "B"}, {"44444444", "A"}}, 2));
}

// Cancels the load the first time it reports progress.
class CancellingObserver : public CourseGradebook::LoadObserver
{
public:
    void loadStarted() override { ++started; }
    void loadProgress(int) override { cancel = true; }
    bool loadCancelled() override { return cancel; }
    void loadEnded() override { ++ended; }
    bool cancel = false;
    int started = 0;
    int ended = 0;
};

} // namespace

class TestCourseGradebook : public QObject
{
    Q_OBJECT

    std::unique_ptr<CourseFixture> course;
    std::unique_ptr<CourseGradebook> gradebook;

private slots:
    void init()
    {
        course = std::make_unique<CourseFixture>();
        writeSmallCourse(*course);
        course->settings->setUnregisteredShow(false);
        gradebook = course->makeGradebook();
    }
    void cleanup()
    {
        gradebook.reset();
        course.reset();
    }

    // The LMS id map takes the roster's fourth column, with SIS ids on as
    // off (the fifth is the SIS id); a student without one keeps an empty
    // id, and no login goes under the empty id.
    void lmsIdsFromTheFourthColumn_data()
    {
        QTest::addColumn<bool>("sisIds");
        QTest::newRow("SIS ids off") << false;
        QTest::newRow("SIS ids on") << true;
    }
    void lmsIdsFromTheFourthColumn()
    {
        QFETCH(bool, sisIds);
        WorkingFolder::writeGlobalConfig(QByteArray("<CanvasID>\n<fillSISID>") + (sisIds ? "true" : "false") +
                                         "</fillSISID>\n</CanvasID>\n");
        clsGlobalSettingsXml::resetFirstRead();
        writeFile(course->course + QStringLiteral("/roster.txt"),
                  "Zeta, Ann, ZA01, 7730501, S-1\r\nAlpha, Bob, AB02, , S-2\r\nMid, Cy, MC03\r\n");
        QVERIFY(gradebook->load());
        QCOMPARE(lmsStudentIdMap, (QMap<QString, QString>{{"za01", "7730501"}, {"ab02", ""}, {"mc03", ""}}));
        QCOMPARE(lmsStudentLoginMap, (QMap<QString, QString>{{"7730501", "za01"}}));
    }

    // Sessions newest first: week 2 (3 points possible), then week 1 (2).
    void scoresByTheGradebooksRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<double>>("sessions"); // -1: absent
        QTest::addColumn<double>("performance");
        QTest::addColumn<double>("participation");
        QTest::addColumn<double>("average");
        const int student = int(CourseGradebook::RowKind::Student);
        const int remote = int(CourseGradebook::RowKind::RemoteId);
        QTest::newRow("registered remote")
            << "Alpha, Bob" << student << QList<double>{2, 2} << 1.0 << 3.0 << 80.0;
        QTest::newRow("lent remote, own one silent")
            << "Zeta, Ann" << student << QList<double>{-1, 2} << 1.0 << 1.0 << 40.0;
        QTest::newRow("unregistered") << "33333333" << remote << QList<double>{-1, 2} << 1.0 << 1.0 << 40.0;
        QTest::newRow("unregistered, absent where lent")
            << "44444444" << remote << QList<double>{3, -1} << 1.0 << 2.0 << 60.0;
    }
    void scoresByTheGradebooksRules()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QList<double>, sessions);
        QFETCH(double, performance);
        QFETCH(double, participation);
        QFETCH(double, average);
        QSignalSpy loads(gradebook.get(), &CourseGradebook::loaded);
        QVERIFY(gradebook->load());
        QCOMPARE(loads.count(), 1);
        QCOMPARE(loads.at(0).at(0).toBool(), true);
        QCOMPARE(gradebook->scoreRows().size(), 4);
        const CourseGradebook::ScoreRow *row = nullptr;
        for (int r = CourseGradebook::headerRows; gradebook->scoreRowAt(r); ++r)
            if (CourseGradebook::rowName(*gradebook->scoreRowAt(r)) == name)
                row = gradebook->scoreRowAt(r);
        QVERIFY(row);
        QCOMPARE(int(row->kind), kind);
        QCOMPARE(row->sessions.size(), sessions.size());
        for (int i = 0; i < sessions.size(); ++i) {
            QCOMPARE(row->sessions.at(i).present, sessions.at(i) >= 0);
            if (sessions.at(i) >= 0)
                QCOMPARE(row->sessions.at(i).total, sessions.at(i));
        }
        QCOMPARE(row->performance, performance);
        QCOMPARE(row->participation, participation);
        QCOMPARE(row->total, performance + participation);
        QCOMPARE(row->courseAverage, average);
        QCOMPARE(gradebook->possiblePoints().total, 5.0);
        QCOMPARE(gradebook->possiblePoints().sessions, (QVector<double>{3, 2}));
    }

    // What the reports call: one student's points in one session, the same
    // numbers as the student's row; the used remotes are the counted ones.
    void studentSessionPointsForTheReports()
    {
        QVERIFY(gradebook->load());
        const Points lent = gradebook->studentSessionPoints(QStringLiteral("za01"), 1);
        QVERIFY(lent.present);
        QCOMPARE(lent.performance, 1.0);
        QCOMPARE(lent.participation, 1.0);
        QVERIFY(!gradebook->studentSessionPoints(QStringLiteral("za01"), 0).present);
        QVERIFY(!gradebook->studentSessionPoints(QStringLiteral("nobody"), 0).present);
        QVERIFY(!gradebook->studentSessionPoints(QStringLiteral("za01"), 7).present);
        QCOMPARE(gradebook->getUsedRemoteIDs().value(QStringLiteral("za01")), QStringList{"44444444"});
        QCOMPARE(gradebook->getUsedRemoteIDs().value(QStringLiteral("ab02")), QStringList{"1A2B3C4D"});
        QCOMPARE(gradebook->getUnregisteredRemoteIDs(), (QStringList{"#33333333", "#44444444"}));
    }

    // A held course keeps its sessions: a release or reload asked for
    // meanwhile waits, and the reload runs once the last hold is let go.
    void aHoldDefersReloadsAndReleases()
    {
        QVERIFY(gradebook->load());
        const clsLectures *first = gradebook->loadedLectures();
        QSignalSpy loads(gradebook.get(), &CourseGradebook::loaded);
        gradebook->hold();
        gradebook->hold();
        gradebook->clearLoadedData();
        QCOMPARE(gradebook->loadedLectures(), first);
        QVERIFY(!gradebook->load());
        QCOMPARE(loads.count(), 0);
        gradebook->release();
        QCOMPARE(loads.count(), 0);
        QVERIFY(gradebook->isHeld());
        gradebook->release();
        QVERIFY(!gradebook->isHeld());
        QCOMPARE(loads.count(), 1);
        QVERIFY(gradebook->loadedLectures());
        QCOMPARE(gradebook->scoreRows().size(), 4);

        // A release alone lets the sessions go once the hold ends.
        gradebook->hold();
        gradebook->clearLoadedData();
        QVERIFY(gradebook->loadedLectures());
        gradebook->release();
        QVERIFY(!gradebook->loadedLectures());
        QVERIFY(gradebook->scoreRows().isEmpty());
    }

    void cancelledLoadKeepsNothing()
    {
        CancellingObserver observer;
        gradebook->setLoadObserver(&observer);
        QSignalSpy loads(gradebook.get(), &CourseGradebook::loaded);
        QVERIFY(!gradebook->load());
        QCOMPARE(loads.count(), 1);
        QCOMPARE(loads.at(0).at(0).toBool(), false);
        QCOMPARE(observer.started, 1);
        QCOMPARE(observer.ended, 1);
        QVERIFY(!gradebook->loadedLectures());
        QVERIFY(gradebook->scoreRows().isEmpty());
        // The next load, not cancelled, completes.
        gradebook->setLoadObserver(nullptr);
        QVERIFY(gradebook->load());
        QCOMPARE(gradebook->scoreRows().size(), 4);
    }
};

QTEST_MAIN(TestCourseGradebook)
#include "tst_coursegradebook.moc"
