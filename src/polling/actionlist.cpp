/*
 * Creates the actions from two tables of specs and builds the toolbar menu, the demographics
 * submenu and two toolbars from them. The order in the constructor matters: the texts feed
 * buildActions(), and the menus and toolbars fetch actions with operator[], which would insert a
 * null entry for an ID not created yet. Later calls replace the demographics entries, or take the
 * menu's shortcuts away and put them back by way of savedShortcuts.
 */
#include "polling/actionlist.h"

#include "core/ballotixvariables.h"
#include "core/logs.h"
#include "polling/idemographicssettings.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QMenu>
#include <QToolBar>

// One row of the action tables. The members' order is the order of the values in a row, and the
// trailing ones have defaults, so a row spells out its values only as far as the last one that
// differs.
struct ActionList::ActionSpec
{
    int id;
    QString text;
    const char *objectName;
    QKeySequence shortcut;
    // A null string means that setToolTip() is not called, and Qt then derives the tip from the
    // text.
    QString toolTip;
    const char *icon = nullptr;
    bool autoRepeat = false;
    bool checkable = false;
    bool enabled = true;
};

ActionList::ActionList(BallotixVariables *variables, QObject *parent, bool gradebookSyncSwitch,
                       bool lmsSyncSwitch)
    : QObject(parent), actionParent(parent), variables(variables)
{
    // Set before buildActions(), which gives the start and show texts to actions 0 and 2. The stop
    // and hide texts have the same wording as their counterparts.
    startText = tr("&Start/ stop polling");
    startToolTip = tr("Start/ stop polling");
    stopText = tr("&Start/ stop polling");
    stopToolTip = tr("Start/ stop polling");
    showChartText = tr("Show/ hide &chart");
    showChartToolTip = tr("Show/ hide results");
    hideChartText = tr("Show/ hide &chart");
    hideChartToolTip = tr("Show/ hide results");

    buildActions();
    buildMenus();

    // The list's order is the order on the toolbar. With both switches on it is 30, 31, 32, 25,
    // 26, 29, 28, 27; with both off it is 30, 31, 32, 28, 27.
    gradebookToolbarIds << 30 << 31 << 32;
    if (gradebookSyncSwitch)
        gradebookToolbarIds << 25;
    if (lmsSyncSwitch)
        gradebookToolbarIds << 26 << 29;
    gradebookToolbarIds << 28 << 27;
    gradebookToolbar = buildToolbar(gradebookToolbarIds);
    // The gradebook's Settings button hands its click on to action 11.
    connect(actions[30], &QAction::triggered, this, &ActionList::triggerSettingsAction);

    sessionToolbarIds << 34 << 35;
    sessionToolbar = buildToolbar(sessionToolbarIds);
}

ActionList::~ActionList()
{
    qDeleteAll(actionGroups);
    // The actions are children of actionParent. Qt takes a deleted child off its parent's list, so
    // the parent does not delete them a second time; with a null parent this is what frees them.
    qDeleteAll(actions);
    // The question entries are not in the actions map. They are reached through their group, so
    // the group has to go after them.
    if (demographicsQuestionGroup)
        qDeleteAll(demographicsQuestionGroup->actions());
    delete demographicsQuestionGroup;
    delete toolbarMenu;
    delete demographicsMenu;
}

void ActionList::createAction(const ActionSpec &spec)
{
    auto *action = new QAction(spec.text, actionParent);
    action->setObjectName(QLatin1String(spec.objectName));
    action->setAutoRepeat(spec.autoRepeat);
    action->setCheckable(spec.checkable);
    action->setEnabled(spec.enabled);
    if (!spec.toolTip.isNull())
        action->setToolTip(spec.toolTip);
    if (spec.icon)
        action->setIcon(QIcon(QLatin1String(spec.icon)));
    if (!spec.shortcut.isEmpty()) {
        action->setShortcut(spec.shortcut);
        // Action 13 keeps its shortcut, but context menus do not print it beside the text.
        action->setShortcutVisibleInContextMenu(spec.id != 13);
    }
    // IDs must be unique: insert() replaces an entry with the same key, and the earlier action
    // could then be neither looked up nor deleted through the map.
    actions.insert(spec.id, action);
}

void ActionList::buildActions()
{
    const QKeySequence none;
    auto key = [](const char *text) { return QKeySequence(QLatin1String(text)); };

    // In the order of creation; the settings of each row apply to that action
    // alone.
    const QList<ActionSpec> first = {
        {0, startText, "action Start & Stop", key("Ctrl+G"), startToolTip},
        {1, QString(), "action Spp Start & Stop", none, QStringLiteral("")},
        {2, showChartText, "action Show & Hide", key("Ctrl+W"), showChartToolTip},
        {4, tr("&Loan clicker"), "loanClicker", key("Ctrl+L"), QString()},
        {3, tr("&Anonymous polling"), "anonymousPolling", key("Ctrl+P"), QString(), nullptr, false, true},
        {5, tr("Right"), "action Right Arrow", none, QString()},
        {6, tr("Left"), "action Left Arrow", none, QString()},
        {7, tr("Increase timer"), "action increase timer", key("Ctrl+Shift++"), QString(), nullptr, true},
        {8, tr("Decrease timer"), "action decrease timer", key("Ctrl+Shift+-"), QString(), nullptr, true},
        {9, tr("&Horizontal bars"), "action horizontal bars", key("Ctrl+Shift+H"), QString()},
        {10, tr("Select next &answer"), "select next answer", key("Ctrl+Shift+A"), QString()},
        {11, tr("&Course settings"), "showSettingsAction", key("Ctrl+E"),
         tr("Change selected course settings.")},
        {12, tr("&Minimize toolbar"), "minimizeApplicationAction", key("Ctrl+M"), QString()},
        {13, tr("&Quit"), "quitApplicationAction", QKeySequence(QKeySequence::Quit), QString()},
        {18, tr("Scan selected frequency"), "scanFrequencyAction", key("Ctrl+Shift+Y"), QString()},
        {15, tr("M&aximize Toolbar"), "action maximize toolbar", key("Ctrl+Shift+F11"), QString(), nullptr,
         false, false, false},
        {16, tr("M&inimize Toolbar"), "action minimize toolbar", key("Ctrl+Shift+F11"), QString(), nullptr,
         false, false, false},
        {14, tr("Stop&watch mode"), "action toggle stopwatch mode", key("Ctrl+Shift+W"), QString(), nullptr,
         true, false, false},
        {17, tr("&Close toolbar"), "showCourseWidget", key("Ctrl+T"), QString()},
        {19, tr("Add a new course..."), "showCreateCourseWidget", key("Ctrl+Shift+G"), QString()},
        {20, tr("About %1").arg(variables ? variables->productName : QString()), "aboutApplication", none,
         QString()},
        {21, tr("Roll call registration"), "RollCall", key("Ctrl+Shift+R"), QString()},
        {22, tr("&Run all demographics"), "runAllDemographics", key("Ctrl+D"), QString(), nullptr, false,
         false, false},
        {23, tr("&Select demographics question"), "selectDemographicsQuestion", none, QString()},
        {SeparatorId, tr("Separator"), "Separator", none, QString()},
    };
    for (const ActionSpec &spec : first)
        createAction(spec);
    // This makes ID 36 a real action for whoever looks it up. The menus and toolbars here call
    // addSeparator() instead, because adding the same action to a widget again only moves it.
    actions[SeparatorId]->setSeparator(true);

    // Both actions carry Ctrl+Shift+F11 and start disabled. Qt treats a shortcut held by two
    // enabled actions in the same context as ambiguous and triggers neither, so enable just one of
    // them at a time.
    auto *sizeGroup = new QActionGroup(actionParent);
    sizeGroup->addAction(actions[16]);
    sizeGroup->addAction(actions[15]);
    actionGroups.insert(0, sizeGroup);

    const QList<ActionSpec> gradebook = {
        {24, tr("Active session statistics"), "ActiveSessionStatistics", none, QString()},
        {25, tr("Sync"), "gradebookSyncAction", none, tr("Sync web registrations."),
         ":/Styles/gradebookScreen/sync.svg"},
        {26, tr("Sync Roster"), "gradebookSyncRosterAction", none, tr("Sync roster."),
         ":/Styles/gradebookScreen/sync.svg"},
        {27, tr("Import"), "gradebookImportRosterAction", none, tr("Import roster file."),
         ":/Styles/gradebookScreen/roster_import.svg"},
        {28, tr("Students"), "gradebookStudentsAction", none, tr("View unregistered students."),
         ":/Styles/gradebookScreen/students.svg"},
        {29, tr("Sync Scores"), "gradebookSyncScoresAction", none, tr("Sync scores."),
         ":/Styles/gradebookScreen/syncscores.svg"},
        {33, tr("Upload Scores"), "gradebookUploadScoresAction", none, tr("Upload Scores.")},
        {30, tr("Settings"), "gradebookSettingscAction", none, tr("Change selected course settings."),
         ":/Styles/gradebookScreen/settings.svg"},
        {31, tr("Reports"), "gradebookReportsAction", none,
         tr("Generate spreadsheet reports, choosing from a list of available summaries."),
         ":/Styles/gradebookScreen/reports.svg"},
        {32, tr("Export"), "gradebookExportAction", none, tr("Export session data to a CSV file."),
         ":/Styles/gradebookScreen/export.svg"},
        {34, tr("Summary"), "gradebookSessionSummaryAction", none, tr("Session Summary."),
         ":/Styles/gradebookScreen/summary.svg"},
        {35, tr("Scoring"), "gradebookSessionScoringAction", none, tr("Session Scoring."),
         ":/Styles/gradebookScreen/scoring.svg"},
    };
    for (const ActionSpec &spec : gradebook)
        createAction(spec);

    // Has to exist before buildMenus() runs, which adds the first entries to it.
    demographicsQuestionGroup = new QActionGroup(actionParent);
}

void ActionList::buildMenus()
{
    // Plain menus until the shell's no-focus menu exists.
    toolbarMenu = new QMenu;
    demographicsMenu = new QMenu;
    // Used twice: it lays out the menu here, and it tells the two shortcut methods which actions
    // to touch.
    toolbarMenuIds = {11, SeparatorId, 4, 3, SeparatorId, 21, SeparatorId, 22, 23, SeparatorId, 0, 2, 12, 17};
    for (int id : qAsConst(toolbarMenuIds)) {
        if (id == SeparatorId)
            toolbarMenu->addSeparator();
        else
            toolbarMenu->addAction(actions[id]);
    }

    // These entries stay until updateDemographicsMenu() first replaces them. The & makes the
    // number the mnemonic, as in "&1, Age".
    const QStringList placeholders = {tr("Age"), tr("Children"), tr("Sexual Orientation")};
    for (int i = 0; i < placeholders.size(); ++i) {
        auto *entry = new QAction(tr("&%1, %2").arg(i + 1).arg(placeholders.at(i)), actionParent);
        demographicsMenu->addAction(entry);
        demographicsQuestionGroup->addAction(entry);
    }
    actions[23]->setMenu(demographicsMenu);
}

// The toolbar is made without a parent and gets one when a window or layout takes it in. Each ID
// other than SeparatorId must be in the actions map already.
QToolBar *ActionList::buildToolbar(const QList<int> &ids)
{
    auto *toolbar = new QToolBar;
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (int id : ids) {
        if (id == SeparatorId)
            toolbar->addSeparator();
        else
            toolbar->addAction(actions[id]);
    }
    return toolbar;
}

void ActionList::updateDemographicsMenu(QList<DemographicsQuestion> questions)
{
    // This is a copy of the menu's list, so removing entries in the loop does not disturb the
    // walk.
    const QList<QAction *> old = demographicsMenu->actions();
    for (QAction *entry : old) {
        demographicsMenu->removeAction(entry);
        demographicsQuestionGroup->removeAction(entry);
        // actionParent would otherwise keep each replaced entry for as long as it lives itself.
        delete entry;
    }
    const bool any = !questions.isEmpty();
    actions[23]->setEnabled(any);
    actions[22]->setEnabled(any);
    for (int i = 0; i < questions.size(); ++i) {
        // Entries are added in question order, so an entry's index in the group is the question's
        // index in the list. The number shown is one higher: index 0 reads "&1. " and the title.
        auto *entry = new QAction(tr("&%1. %2").arg(i + 1).arg(questions.at(i).title), actionParent);
        demographicsMenu->addAction(entry);
        demographicsQuestionGroup->addAction(entry);
    }
    actions[23]->setMenu(demographicsMenu);
}

void ActionList::hideToolbarMenuShortcuts()
{
    BXDEBUG << "hideToolbarMenuShortcuts()";
    for (int id : qAsConst(toolbarMenuIds)) {
        QAction *action = actions.value(id);
        // Separators and actions without a shortcut drop out here. So does an action whose
        // shortcut was taken already, which keeps the saved key from being overwritten by an empty
        // one when this runs twice in a row.
        if (!action || action->shortcut().isEmpty())
            continue;
        savedShortcuts.insert(id, action->shortcut());
        action->setShortcut(QKeySequence());
    }
}

void ActionList::showToolbarMenuShortcuts()
{
    BXDEBUG << "showToolbarMenuShortcuts()";
    for (int id : qAsConst(toolbarMenuIds)) {
        // Saved keys are not removed after use, so a repeated call sets the same ones again.
        // Without an earlier hide nothing is found and the actions stay as they are.
        const auto saved = savedShortcuts.constFind(id);
        if (saved != savedShortcuts.constEnd() && actions.value(id))
            actions[id]->setShortcut(saved.value());
    }
}

void ActionList::triggerSettingsAction()
{
    // Going through action 11 gives both entries the same handlers, so a change to how the course
    // settings open is made in one place.
    actions[11]->activate(QAction::Trigger);
}
