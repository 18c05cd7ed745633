// The export dialog as start-up hands it over: over the course gradebook,
// with the gradebook's own duplicate-remote warning, shown by the machine
// when the gradebook's export action is triggered, the gradebook window
// still unbuilt.

#include "app/adapters.h"
#include "polling/warning/multipleclickerswarning.h"
#include "programfixture.h"
#include "reports/exportsessiondata.h"
#include "support/messageboxanswerer.h"

#include <QAction>
#include <QtTest>

class TestExportWiring : public QObject
{
    Q_OBJECT
    QTemporaryDir config;

private slots:
    void initTestCase() { QVERIFY(usePrivateConfig(config)); }

    void exportActionShowsTheExportDialog()
    {
        CourseRig rig;
        QVERIFY(rig.open(QStringLiteral("Biology")));
        QVERIFY(storeCourse(rig.course));
        ProgramParts program;
        auto assembly = program.assemble();
        StateMachine *machine = assembly->stateMachine.get();
        QTRY_VERIFY_WITH_TIMEOUT(inState(machine, machine->stateMainWinShown), 30000);

        QVERIFY(!assembly->gradebookWindow->isBuilt());
        MessageBoxAnswerer answerer;
        QAction *exportAction = program.actions.actions.value(32);
        QVERIFY(exportAction);
        // The gradebook's state enables it; the wiring is what is checked.
        exportAction->setEnabled(true);
        exportAction->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(
            answerer.seen, QStringList{QStringLiteral("Export Session Data|No session data to export|")},
            30000);
        QVERIFY(!assembly->gradebookWindow->isBuilt());
    }
};

QTEST_MAIN(TestExportWiring)
#include "tst_exportwiring.moc"
