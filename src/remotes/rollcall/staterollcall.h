#pragma once

#include <QState>

class BallotixLite;
class Controller;
class RollCallGUI;
class VoteSessionStack;

// Started when a roll call begins; the analytics beacons live above this
// library.
class IRollCallBeacon
{
public:
    virtual ~IRollCallBeacon();
    virtual void rollCallStarted() = 0;
};

// The state in which roll call runs: entry opens the roll-call session and
// the window; exit saves the registrations and puts the toolbar back.
class StateRollCall : public QState
{
    Q_OBJECT
public:
    StateRollCall(RollCallGUI *window, Controller *controller, VoteSessionStack *stack, BallotixLite *toolbar,
                  QState *parent = nullptr);

    void setBeacon(IRollCallBeacon *value) { beacon = value; }

protected:
    void onEntry(QEvent *event) override;
    void onExit(QEvent *event) override;

private:
    RollCallGUI *window;
    Controller *controller;
    VoteSessionStack *stack;
    BallotixLite *toolbar;
    IRollCallBeacon *beacon = nullptr;
};
