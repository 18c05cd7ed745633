// The legacy web vote source as start-up builds it: always made, on a
// bridge of its own, and given to the Controller only with the web-and-cloud
// sources switch passed in as on; the production value keeps it out.

#include "engine/qt/basemanagementeventsqt.h"
#include "polling/controller/controller.h"
#include "programfixture.h"
#include "webvoting/ballotixwebbase.h"
#include "webvoting/ballotixzumanager.h"

#include <QtTest>

class TestWebSource : public QObject
{
    Q_OBJECT
    QTemporaryDir config;

private slots:
    void initTestCase() { QVERIFY(usePrivateConfig(config)); }

    void registration_data()
    {
        QTest::addColumn<bool>("switchOn");
        QTest::newRow("production value") << false;
        QTest::newRow("switch passed in as on") << true;
    }
    void registration()
    {
        QFETCH(bool, switchOn);
        CourseRig rig;
        QVERIFY(rig.open(QStringLiteral("Physics")));
        QVERIFY(storeCourse(rig.course));
        ProgramParts program;
        auto assembly = switchOn ? program.assemble(false, false, true) : program.assemble();
        StateMachine *machine = assembly->stateMachine.get();
        QTRY_VERIFY_WITH_TIMEOUT(inState(machine, machine->stateMainWinShown), 30000);

        QVERIFY(assembly->webSource);
        QCOMPARE(assembly->webSource->getBaseType(), int(BallotixInterface::LegacyWebVoting));
        QCOMPARE(assembly->webSource->getBaseManagementEventsQt(), assembly->webEvents.get());
        QVERIFY(assembly->webEvents.get() != assembly->baseEvents.get());
        QCOMPARE(assembly->controller->hasSourceOfType(Controller::WebBase), switchOn);
        QCOMPARE(assembly->webSource->getSourceId() >= 0, switchOn);
        // Asked through the Controller, a registered source answers for the
        // course, which is no web course; without one the check passes.
        QCOMPARE(assembly->controller->checkZuSession(), !switchOn);
        QVERIFY(!assembly->zuManager->isCourseEnabled());
        QVERIFY(assembly->zuManager->getWebCourseNames().isEmpty());
    }
};

QTEST_MAIN(TestWebSource)
#include "tst_websource.moc"
