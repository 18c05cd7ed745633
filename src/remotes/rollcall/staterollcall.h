#pragma once

#include <QState>

class IPollingToolbar;
class QWidget;
class Controller;
class VoteSessionStack;

// Started when a roll call begins; the analytics beacons live above this
// library.
class IRollCallBeacon
{
public:
    virtual ~IRollCallBeacon();
    virtual void rollCallStarted() = 0;
};

// The roll-call window as its state drives it.
class IRollCallWindow
{
public:
    virtual ~IRollCallWindow();
    // Fills the window for a new roll call; false when there is no roster.
    virtual bool loadData() = 0;
    // Shown with its title bar clear of the toolbar that stays on top.
    virtual void showWindow(const QWidget *toolbar) = 0;
    virtual void closeClicked() = 0;
    // Writes the registrations and empties the window.
    virtual void saveAndReset() = 0;
    virtual void acceptWindow() = 0;
};

// The state in which roll call runs: entry opens the roll-call session and
// the window; exit saves the registrations and puts the toolbar back.
class StateRollCall : public QState
{
    Q_OBJECT
public:
    StateRollCall(IRollCallWindow *window, Controller *controller, VoteSessionStack *stack,
                  IPollingToolbar *toolbar, QState *parent = nullptr);

    void setBeacon(IRollCallBeacon *value) { beacon = value; }

protected:
    void onEntry(QEvent *event) override;
    void onExit(QEvent *event) override;

private:
    IRollCallWindow *window;
    Controller *controller;
    VoteSessionStack *stack;
    IPollingToolbar *toolbar;
    IRollCallBeacon *beacon = nullptr;
};
