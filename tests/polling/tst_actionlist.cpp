/*
 * Checks the QActions that an ActionList creates from a BallotixVariables: their IDs, texts,
 * shortcuts and states, and how they are gathered into menus, toolbars and groups. Each test
 * builds a list of its own, so triggering, disabling or rebuilding in one test leaves no trace in
 * the next. The properties are compared with a table of one row per ID, while other tests cover
 * behaviour: rebuilding the demographics menu, passing a trigger on from one action to another,
 * and taking shortcuts away and giving them back.
 */
#include "core/ballotixvariables.h"
#include "polling/actionlist.h"
#include "polling/idemographicssettings.h"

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
    // The size of 37 together with a non-null action at each ID from 0 to 36 means that no ID is
    // missing and none lies outside the range. A new action therefore needs both numbers changed
    // here, and a row in table_data().
    void everyIdExists()
    {
        BallotixVariables variables;
        ActionList list(&variables);
        QCOMPARE(list.actions.size(), 37);
        for (int id = 0; id <= 36; ++id)
            QVERIFY2(list.actions.value(id), qPrintable(QString::number(id)));
        QVERIFY(list.actions[36]->isSeparator());
    }

    // Every action of the application, by ID. A tool tip of "-" is not
    // checked (Qt derives one from the text).
    void table_data()
    {
        // Each row streams its values in this column order, and table() fetches them by name. The
        // types must match exactly, which is why texts are wrapped in QString and keys in
        // QKeySequence: Qt Test stops on a value of another type.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("0") << 0 << QString("&Start/ stop polling") << QString("action Start & Stop")
                           << QKeySequence("Ctrl+G") << true << false << false
                           << QString("Start/ stop polling");
        // The empty tool tip is a real expectation, since table() skips the comparison just for
        // "-".
        QTest::newRow("1") << 1 << QString("") << QString("action Spp Start & Stop") << QKeySequence() << true
                           << false << false << QString("");
        QTest::newRow("2") << 2 << QString("Show/ hide &chart") << QString("action Show & Hide")
                           << QKeySequence("Ctrl+W") << true << false << false
                           << QString("Show/ hide results");
        // The one checkable action of the table; the other rows expect false in that column.
        QTest::newRow("3") << 3 << QString("&Anonymous polling") << QString("anonymousPolling")
                           << QKeySequence("Ctrl+P") << true << false << true << QString("-");
        QTest::newRow("4") << 4 << QString("&Loan clicker") << QString("loanClicker")
                           << QKeySequence("Ctrl+L") << true << false << false << QString("-");
        QTest::newRow("5") << 5 << QString("Right") << QString("action Right Arrow") << QKeySequence() << true
                           << false << false << QString("-");
        QTest::newRow("6") << 6 << QString("Left") << QString("action Left Arrow") << QKeySequence() << true
                           << false << false << QString("-");
        // Auto-repeat is on for this row, 8 and 14 alone: holding the shortcut down triggers the
        // action again and again.
        QTest::newRow("7") << 7 << QString("Increase timer") << QString("action increase timer")
                           << QKeySequence("Ctrl+Shift++") << true << true << false << QString("-");
        QTest::newRow("8") << 8 << QString("Decrease timer") << QString("action decrease timer")
                           << QKeySequence("Ctrl+Shift+-") << true << true << false << QString("-");
        QTest::newRow("9") << 9 << QString("&Horizontal bars") << QString("action horizontal bars")
                           << QKeySequence("Ctrl+Shift+H") << true << false << false << QString("-");
        QTest::newRow("10") << 10 << QString("Select next &answer") << QString("select next answer")
                            << QKeySequence("Ctrl+Shift+A") << true << false << false << QString("-");
        QTest::newRow("11") << 11 << QString("&Course settings") << QString("showSettingsAction")
                            << QKeySequence("Ctrl+E") << true << false << false
                            << QString("Change selected course settings.");
        QTest::newRow("12") << 12 << QString("&Minimize toolbar") << QString("minimizeApplicationAction")
                            << QKeySequence("Ctrl+M") << true << false << false << QString("-");
        // The expected key is resolved at run time from the platform's standard keys, so the row
        // holds no fixed key text, and the sequence may be empty.
        QTest::newRow("13") << 13 << QString("&Quit") << QString("quitApplicationAction")
                            << QKeySequence(QKeySequence::Quit) << true << false << false << QString("-");
        QTest::newRow("14") << 14 << QString("Stop&watch mode") << QString("action toggle stopwatch mode")
                            << QKeySequence("Ctrl+Shift+W") << false << true << false << QString("-");
        // 15 and 16 share one shortcut. Qt treats a key held by two enabled actions in the same
        // scope as ambiguous and triggers neither, so at most one of them can be enabled for the
        // key to work; both start disabled.
        QTest::newRow("15") << 15 << QString("M&aximize Toolbar") << QString("action maximize toolbar")
                            << QKeySequence("Ctrl+Shift+F11") << false << false << false << QString("-");
        QTest::newRow("16") << 16 << QString("M&inimize Toolbar") << QString("action minimize toolbar")
                            << QKeySequence("Ctrl+Shift+F11") << false << false << false << QString("-");
        QTest::newRow("17") << 17 << QString("&Close toolbar") << QString("showCourseWidget")
                            << QKeySequence("Ctrl+T") << true << false << false << QString("-");
        QTest::newRow("18") << 18 << QString("Scan selected frequency") << QString("scanFrequencyAction")
                            << QKeySequence("Ctrl+Shift+Y") << true << false << false << QString("-");
        QTest::newRow("19") << 19 << QString("Add a new course...") << QString("showCreateCourseWidget")
                            << QKeySequence("Ctrl+Shift+G") << true << false << false << QString("-");
        QTest::newRow("20") << 20 << QString("About Ballotix Vintaro") << QString("aboutApplication")
                            << QKeySequence() << true << false << false << QString("-");
        QTest::newRow("21") << 21 << QString("Roll call registration") << QString("RollCall")
                            << QKeySequence("Ctrl+Shift+R") << true << false << false << QString("-");
        // Disabled in a fresh list, unlike 23 below; updateDemographicsMenu() later sets both from
        // the number of questions.
        QTest::newRow("22") << 22 << QString("&Run all demographics") << QString("runAllDemographics")
                            << QKeySequence("Ctrl+D") << false << false << false << QString("-");
        QTest::newRow("23") << 23 << QString("&Select demographics question")
                            << QString("selectDemographicsQuestion") << QKeySequence() << true << false
                            << false << QString("-");
        QTest::newRow("24") << 24 << QString("Active session statistics")
                            << QString("ActiveSessionStatistics") << QKeySequence() << true << false << false
                            << QString("-");
        QTest::newRow("25") << 25 << QString("Sync") << QString("gradebookSyncAction") << QKeySequence()
                            << true << false << false << QString("Sync web registrations.");
        QTest::newRow("26") << 26 << QString("Sync Roster") << QString("gradebookSyncRosterAction")
                            << QKeySequence() << true << false << false << QString("Sync roster.");
        QTest::newRow("27") << 27 << QString("Import") << QString("gradebookImportRosterAction")
                            << QKeySequence() << true << false << false << QString("Import roster file.");
        QTest::newRow("28") << 28 << QString("Students") << QString("gradebookStudentsAction")
                            << QKeySequence() << true << false << false
                            << QString("View unregistered students.");
        QTest::newRow("29") << 29 << QString("Sync Scores") << QString("gradebookSyncScoresAction")
                            << QKeySequence() << true << false << false << QString("Sync scores.");
        // The object name is compared letter by letter, so it must stay spelled as it is in the
        // list.
        QTest::newRow("30") << 30 << QString("Settings") << QString("gradebookSettingscAction")
                            << QKeySequence() << true << false << false
                            << QString("Change selected course settings.");
        QTest::newRow("31")
            << 31 << QString("Reports") << QString("gradebookReportsAction") << QKeySequence() << true
            << false << false
            << QString("Generate spreadsheet reports, choosing from a list of available summaries.");
        QTest::newRow("32") << 32 << QString("Export") << QString("gradebookExportAction") << QKeySequence()
                            << true << false << false << QString("Export session data to a CSV file.");
        QTest::newRow("33") << 33 << QString("Upload Scores") << QString("gradebookUploadScoresAction")
                            << QKeySequence() << true << false << false << QString("Upload Scores.");
        QTest::newRow("34") << 34 << QString("Summary") << QString("gradebookSessionSummaryAction")
                            << QKeySequence() << true << false << false << QString("Session Summary.");
        QTest::newRow("35") << 35 << QString("Scoring") << QString("gradebookSessionScoringAction")
                            << QKeySequence() << true << false << false << QString("Session Scoring.");
        QTest::newRow("36") << 36 << QString("Separator") << QString("Separator") << QKeySequence() << true
                            << false << false << QString("-");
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
        QFETCH(QString, toolTip);
        BallotixVariables variables;
        ActionList list(&variables);
        QAction *action = list.actions[id];
        QCOMPARE(action->text(), text);
        QCOMPARE(action->objectName(), objectName);
        QCOMPARE(action->shortcut(), shortcut);
        QCOMPARE(action->isEnabled(), enabled);
        QCOMPARE(action->autoRepeat(), autoRepeat);
        QCOMPARE(action->isCheckable(), checkable);
        QCOMPARE(action->isChecked(), false);
        if (toolTip != QLatin1String("-"))
            QCOMPARE(action->toolTip(), toolTip);
        // Rows without a shortcut skip this check. For the others a context menu shows the key,
        // except for Quit: ID 0 expects true, ID 13 expects false.
        if (!shortcut.isEmpty())
            QCOMPARE(action->isShortcutVisibleInContextMenu(), id != 13);
    }

    void toolbarSizeGroupAndIcons()
    {
        BallotixVariables variables;
        ActionList list(&variables);
        QActionGroup *group = list.actionGroups.value(0);
        QVERIFY(group);
        // QActionGroup returns its actions in the order they were added, so 16 has to be added
        // before 15.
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
        // The menu is compared position by position with toolbarMenuIds. For ID 36 any separator
        // will do, so the menu need not hold the very action stored under 36.
        for (int i = 0; i < menu.size(); ++i) {
            const int id = list.toolbarMenuIds.at(i);
            if (id == 36)
                QVERIFY(menu.at(i)->isSeparator());
            else
                QCOMPARE(menu.at(i), list.actions[id]);
        }
        // Before any update the menu holds three entries, and the first is numbered with a comma,
        // "&1, Age"; entries built by updateDemographicsMenu() have a full stop instead.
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
        // The test deletes both toolbars itself once its comparisons are done; nothing after this
        // may use them, and the list is destroyed only afterwards.
        delete list.gradebookToolbar;
        delete list.sessionToolbar;
    }

    // The empty list matters as much as the filled one: it has to clear the three entries a new
    // list starts with and disable both demographics actions.
    void demographicsMenu_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("three") << QStringList{"Age", "Major", "Year"};
    }
    void demographicsMenu()
    {
        QFETCH(QStringList, titles);
        BallotixVariables variables;
        ActionList list(&variables);
        QList<DemographicsQuestion> questions;
        for (const QString &title : titles) {
            DemographicsQuestion question;
            question.title = title;
            questions << question;
        }
        list.updateDemographicsMenu(questions);
        list.updateDemographicsMenu(questions); // rebuilt, not appended to
        // Three titles must give three entries after the two calls; if the menu were appended to,
        // the three it starts with would make nine.
        const QList<QAction *> entries = list.demographicsMenu->actions();
        QCOMPARE(entries.size(), titles.size());
        QCOMPARE(list.demographicsQuestionGroup->actions(), entries);
        // With i = 0 and "Age" the text is "&1. Age", so the number is the mnemonic key.
        for (int i = 0; i < titles.size(); ++i)
            QCOMPARE(entries.at(i)->text(), QString("&%1. %2").arg(i + 1).arg(titles.at(i)));
        // Each row proves one change: 22 starts disabled and must be enabled for three titles, 23
        // starts enabled and must be disabled for none.
        QCOMPARE(list.actions[22]->isEnabled(), !titles.isEmpty());
        QCOMPARE(list.actions[23]->isEnabled(), !titles.isEmpty());
        QCOMPARE(list.actions[23]->menu(), list.demographicsMenu);
    }

    void gradebookSettingsOpensCourseSettings()
    {
        BallotixVariables variables;
        ActionList list(&variables);
        // The spy watches 11 while 30 is triggered, and the count is read at once, so the trigger
        // has to be passed on within the call and exactly once.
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
        // This call must not replace the saved shortcuts with the now empty ones, or the later
        // showToolbarMenuShortcuts() would bring back nothing.
        list.hideToolbarMenuShortcuts(); // the second finds nothing to save
        // The nine IDs each have a shortcut in the table above, so an empty one here shows that
        // hiding took it away.
        for (int id : {11, 4, 3, 21, 22, 0, 2, 12, 17})
            QVERIFY(list.actions[id]->shortcut().isEmpty());
        QCOMPARE(list.actions[10]->shortcut(), QKeySequence("Ctrl+Shift+A")); // not in the menu
        list.showToolbarMenuShortcuts();
        QCOMPARE(list.actions[0]->shortcut(), QKeySequence("Ctrl+G"));
        QCOMPARE(list.actions[21]->shortcut(), QKeySequence("Ctrl+Shift+R"));
        // 23 has no shortcut to begin with, so restoring must leave it empty.
        QVERIFY(list.actions[23]->shortcut().isEmpty());
    }
};

QTEST_MAIN(TestActionList)
#include "tst_actionlist.moc"
