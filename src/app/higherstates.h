/*
 * Declares the factory for the machine states that need the application's windows and services.
 * The caller fills one Parts bundle and hands it to the constructor; each create method,
 * overriding IHigherStates, then returns a state for the parent it is given. The pointers are
 * borrowed: nothing here deletes them.
 */
#pragma once

#include "polling/statemachine/statemachine.h"

class ActionList;
class IPollingToolbar;
class BallotixSettings;
class Controller;
class IDemographicsSettings;
class IScreenshot;
class ISppProgressWindow;
class IVoteEvents;
class IVoteSessionStack;
class IRollCallBeacon;
class IRollCallWindow;
class VoteSessionStack;
class BallotixVariables;
class MainWindow;
class UpdaterGUI;

// The machine's states that live with the charts and the start window.
class HigherStates : public IHigherStates
{
public:
    // Every pointer starts as null and the switch as false, so a part left unset is a plain null.
    struct Parts
    {
        IVoteSessionStack *stack = nullptr;
        IVoteEvents *voteEvents = nullptr;
        BallotixSettings *settings = nullptr;
        IDemographicsSettings *demographics = nullptr;
        IScreenshot *screenshot = nullptr;
        ActionList *actions = nullptr;
        Controller *controller = nullptr;
        IPollingToolbar *toolbar = nullptr;
        ISppProgressWindow *sppProgress = nullptr;
        QWidget *mainWindow = nullptr;
        VoteSessionStack *sessionStack = nullptr;
        IRollCallWindow *rollCallWindow = nullptr;
        IRollCallBeacon *rollCallBeacon = nullptr;
        QObject *gradebookWindow = nullptr;
        UpdaterGUI *updaterGUI = nullptr;
        MainWindow *startWindow = nullptr;
        BallotixVariables *variables = nullptr;
        bool updatesSwitch = false;
    };
    // The bundle is copied, so the caller's may go; the objects it points to must stay.
    explicit HigherStates(const Parts &parts) : parts(parts) {}

    QState *createChartShown(QState *parent) override;
    QState *createSomeFreq(QState *parent) override;
    QState *createRollCall(QState *parent) override;
    QState *createMainWinShown(QState *parent) override;
    QState *createUpdater(QState *parent) override;
    QState *createGradebookWinShown(QState *parent) override;

private:
    Parts parts;
};
