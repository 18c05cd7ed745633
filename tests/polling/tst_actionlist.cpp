#include "core/ballotixvariables.h"
#include "polling/actionlist.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSignalSpy>
#include <QToolBar>
#include <QtTest>

class TestActionList : public QObject
{
    Q_OBJECT
private slots:
    void everyIdExists()
    {
        BallotixVariables variables;
        ActionList list(&variables);
        QCOMPARE(list.actions.size(), 37);
        for (int id = 0; id <= 36; ++id)
            QVERIFY2(list.actions.value(id), qPrintable(QString::number(id)));
        QVERIFY(list.actions[36]->isSeparator());
    }

    void table_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<bool>("checkable");
        QTest::newRow("0") << 0 << "&Start/ stop polling"
                           << "action Start & Stop" << QKeySequence("Ctrl+G") << true << false << false;
        QTest::newRow("2") << 2 << "Show/ hide &chart"
                           << "action Show & Hide" << QKeySequence("Ctrl+W") << true << false << false;
        QTest::newRow("3") << 3 << "&Anonymous polling"
                           << "anonymousPolling" << QKeySequence("Ctrl+P") << true << false << true;
        QTest::newRow("7") << 7 << "Increase timer"
                           << "action increase timer" << QKeySequence("Ctrl+Shift++") << true << true
                           << false;
        QTest::newRow("11") << 11 << "&Course settings"
                            << "showSettingsAction" << QKeySequence("Ctrl+E") << true << false << false;
        QTest::newRow("13") << 13 << "&Quit"
                            << "quitApplicationAction" << QKeySequence(QKeySequence::Quit) << true << false
                            << false;
        QTest::newRow("14") << 14 << "Stop&watch mode"
                            << "action toggle stopwatch mode" << QKeySequence("Ctrl+Shift+W") << false << true
                            << false;
        QTest::newRow("15") << 15 << "M&aximize Toolbar"
                            << "action maximize toolbar" << QKeySequence("Ctrl+Shift+F11") << false << false
                            << false;
        QTest::newRow("16") << 16 << "M&inimize Toolbar"
                            << "action minimize toolbar" << QKeySequence("Ctrl+Shift+F11") << false << false
                            << false;
        QTest::newRow("20") << 20 << "About Ballotix Vintaro"
                            << "aboutApplication" << QKeySequence() << true << false << false;
        QTest::newRow("22") << 22 << "&Run all demographics"
                            << "runAllDemographics" << QKeySequence("Ctrl+D") << false << false << false;
        QTest::newRow("30") << 30 << "Settings"
                            << "gradebookSettingscAction" << QKeySequence() << true << false << false;
    }

    void table()
    {
        QFETCH(int, id);
        QFETCH(QString, text);
        QFETCH(QString, objectName);
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, enabled);
        QFETCH(bool, autoRepeat);
        QFETCH(bool, checkable);
        BallotixVariables variables;
        ActionList list(&variables);
        QAction *action = list.actions[id];
        QCOMPARE(action->text(), text);
        QCOMPARE(action->objectName(), objectName);
        QCOMPARE(action->shortcut(), shortcut);
        QCOMPARE(action->isEnabled(), enabled);
        QCOMPARE(action->autoRepeat(), autoRepeat);
        QCOMPARE(action->isCheckable(), checkable);
        if (!shortcut.isEmpty())
            QCOMPARE(action->isShortcutVisibleInContextMenu(), id != 13);
    }

    void toolbarSizeGroupAndIcons()
    {
        BallotixVariables variables;
        ActionList list(&variables);
        QActionGroup *group = list.actionGroups.value(0);
        QVERIFY(group);
        QCOMPARE(group->actions(), (QList<QAction *>{list.actions[16], list.actions[15]}));
        for (int id : {25, 26, 27, 28, 29, 30, 31, 32, 34, 35})
            QVERIFY2(!list.actions[id]->icon().isNull(), qPrintable(QString::number(id)));
        QVERIFY(list.actions[33]->icon().isNull());
    }

    void menusAndToolbars()
    {
        BallotixVariables variables;
        ActionList list(&variables);
        const QList<QAction *> menu = list.toolbarMenu->actions();
        QCOMPARE(menu.size(), list.toolbarMenuIds.size());
        for (int i = 0; i < menu.size(); ++i) {
            const int id = list.toolbarMenuIds.at(i);
            if (id == 36)
                QVERIFY(menu.at(i)->isSeparator());
            else
                QCOMPARE(menu.at(i), list.actions[id]);
        }
        QCOMPARE(list.actions[23]->menu(), list.demographicsMenu);
        QCOMPARE(list.demographicsMenu->actions().size(), 3);
        QCOMPARE(list.demographicsMenu->actions().first()->text(), QStringLiteral("&1, Age"));

        // Build switches off: Settings, Reports, Export, Students, Import.
        QCOMPARE(list.gradebookToolbar->actions(),
                 (QList<QAction *>{list.actions[30], list.actions[31], list.actions[32], list.actions[28],
                                   list.actions[27]}));
        QCOMPARE(list.gradebookToolbar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(!list.gradebookToolbar->isMovable());
        QCOMPARE(list.sessionToolbar->actions(), (QList<QAction *>{list.actions[34], list.actions[35]}));
        delete list.gradebookToolbar;
        delete list.sessionToolbar;
    }

    void gradebookSettingsOpensCourseSettings()
    {
        BallotixVariables variables;
        ActionList list(&variables);
        QSignalSpy settings(list.actions[11], &QAction::triggered);
        list.actions[30]->trigger();
        QCOMPARE(settings.count(), 1);
    }

    void hideAndShowShortcuts()
    {
        BallotixVariables variables;
        ActionList list(&variables);
        list.showToolbarMenuShortcuts(); // nothing saved yet: no change
        QCOMPARE(list.actions[0]->shortcut(), QKeySequence("Ctrl+G"));
        list.hideToolbarMenuShortcuts();
        list.hideToolbarMenuShortcuts(); // the second finds nothing to save
        for (int id : {11, 4, 3, 21, 22, 0, 2, 12, 17})
            QVERIFY(list.actions[id]->shortcut().isEmpty());
        QCOMPARE(list.actions[10]->shortcut(), QKeySequence("Ctrl+Shift+A")); // not in the menu
        list.showToolbarMenuShortcuts();
        QCOMPARE(list.actions[0]->shortcut(), QKeySequence("Ctrl+G"));
        QCOMPARE(list.actions[21]->shortcut(), QKeySequence("Ctrl+Shift+R"));
        QVERIFY(list.actions[23]->shortcut().isEmpty());
    }
};

QTEST_MAIN(TestActionList)
#include "tst_actionlist.moc"
