#pragma once

#include <QObject>

class ActionList;
class BaseManagementEventsQt;
class VoteEventsQt;
class VoteTimer;

// Turns the requests that arrive as signals (the instructor remote's keys,
// the countdown running out, a frequency changed in the settings) into
// triggers of the numbered actions, so they take the same road as a click.
// The remote's start and results keys go only through an enabled action.
class SignalsTriggerActions : public QObject
{
    Q_OBJECT
public:
    // loanDialog and settingsDialog are the loaned-remote dialog and the
    // settings dialog (the latter emits scanNeededSignal()); either may be
    // null.
    SignalsTriggerActions(ActionList *actions, BaseManagementEventsQt *baseEvents, VoteEventsQt *voteEvents,
                          VoteTimer *timer, QObject *loanDialog, QObject *settingsDialog);

public slots:
    void triggerActionStartIfEnabled();
    void triggerActionChartIfEnabled();

private:
    void triggerIfEnabled(int id);

    ActionList *actions;
    BaseManagementEventsQt *baseEvents;
    VoteEventsQt *voteEvents;
    VoteTimer *timer;
    QObject *loanDialog;
    QObject *settingsDialog;
};
