#pragma once

#include <QState>

class ActionList;
class IPollingToolbar;
class BallotixSettings;
class Controller;

// A base is ready and no question runs. While the toolbar polls all queued
// demographic questions in a row, coming back here starts the next one.
class StateSomeFreq : public QState
{
    Q_OBJECT
public:
    StateSomeFreq(Controller *controller, BallotixSettings *settings, IPollingToolbar *toolbar,
                  ActionList *actions, QState *parent = nullptr);

protected:
    void onEntry(QEvent *event) override;

private:
    Controller *controller;
    BallotixSettings *settings;
    IPollingToolbar *toolbar;
    ActionList *actions;
};
