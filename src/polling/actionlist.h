#pragma once

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class BallotixVariables;
struct DemographicsQuestion;
class QAction;
class QActionGroup;
class QMenu;
class QToolBar;

// Every QAction of the application, keyed by action ID 0 to 36. Windows,
// toolbars and states look actions up here instead of making their own; the
// object also builds the menus and toolbars made only of these actions.
class ActionList : public QObject
{
    Q_OBJECT
public:
    // The two switches come from start-up (the build's values there): the
    // gradebook toolbar carries Synchronize (25) with the gradebook-sync
    // switch, Sync Roster and Sync Scores (26, 29) with the LMS-sync switch.
    explicit ActionList(BallotixVariables *variables, QObject *parent = nullptr,
                        bool gradebookSyncSwitch = false, bool lmsSyncSwitch = false);
    ~ActionList() override;

    enum { SeparatorId = 36 };

    QMap<int, QAction *> actions;
    QActionGroup *demographicsQuestionGroup = nullptr;
    QList<int> toolbarMenuIds;
    QMap<int, QActionGroup *> actionGroups;
    QMenu *toolbarMenu = nullptr;
    QMenu *demographicsMenu = nullptr;
    QToolBar *gradebookToolbar = nullptr;
    QList<int> gradebookToolbarIds;
    QToolBar *sessionToolbar = nullptr;
    QList<int> sessionToolbarIds;

    QString startText;
    QString startToolTip;
    QString stopText;
    QString stopToolTip;
    QString showChartText;
    QString showChartToolTip;
    QString hideChartText;
    QString hideChartToolTip;

    // Rebuilds the demographics submenu, one entry per question, and enables
    // the two demographics actions only when there is a question.
    void updateDemographicsMenu(QList<DemographicsQuestion> questions);

public slots:
    void hideToolbarMenuShortcuts();
    void showToolbarMenuShortcuts();
    void triggerSettingsAction();

private:
    struct ActionSpec;
    void createAction(const ActionSpec &spec);
    void buildActions();
    void buildMenus();
    QToolBar *buildToolbar(const QList<int> &ids);

    QObject *actionParent;
    BallotixVariables *variables;
    QMap<int, QKeySequence> savedShortcuts;
};
