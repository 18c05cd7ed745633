#pragma once

#include <QChar>
#include <QFinalState>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QState>

#include <functional>

class QAbstractTransition;
class QAction;
class IPollingToolbar;
class BallotixSettings;
class BaseManagementEventsQt;
class Controller;
class IEventBeaconStarter;
class IFrequencyAlert;
class IChartState;
class ILoanedRemotes;
class IScreenshot;
class ISettingsDialog;
class IStartWindow;
class IVoteSessionStackExporter;
class QuestionEnd;
class VoteSessionStack;
class VoteSessionStackProcess;

// While active, the instructor remote's E key triggers action 7 (Increase
// timer). Two switchable transitions lead to StateEKeySelectAnswer.
class StateEKeyAddSecondsToTimer : public QState
{
    Q_OBJECT
    Q_PROPERTY(bool transitionOnPollingVotesStoppedAdded READ isOnPollingVotesStoppedTransition WRITE
                   setOnPollingVotesStoppedTransition)
    Q_PROPERTY(bool transitionOnChartShownAdded READ isOnChartShownTransition WRITE setOnChartShownTransition)
public:
    StateEKeyAddSecondsToTimer(BaseManagementEventsQt *baseEvents, QAction *action, QState *parent = nullptr);

    void setTransitions(QAbstractTransition *onPollingStopped, QAbstractTransition *onChartShown);
    void setOnPollingVotesStoppedTransition(const bool add);
    void setOnChartShownTransition(const bool add);
    bool isOnPollingVotesStoppedTransition() const { return transitionOnPollingVotesStoppedAdded; }
    bool isOnChartShownTransition() const { return transitionOnChartShownAdded; }

public slots:
    void onEntry(QEvent *event) override;
    void onExit(QEvent *event) override;

private:
    BaseManagementEventsQt *baseEvents;
    QAction *action;
    QAbstractTransition *onPollingStopped = nullptr;
    QAbstractTransition *onChartShown = nullptr;
    bool transitionOnPollingVotesStoppedAdded = false;
    bool transitionOnChartShownAdded = false;
    QMetaObject::Connection connection;
};

// While active, the E key triggers action 10 (Select next answer).
class StateEKeySelectAnswer : public QState
{
    Q_OBJECT
public:
    StateEKeySelectAnswer(BaseManagementEventsQt *baseEvents, QAction *action, QState *parent = nullptr);

public slots:
    void onEntry(QEvent *event) override;
    void onExit(QEvent *event) override;

private:
    BaseManagementEventsQt *baseEvents;
    QAction *action;
    QMetaObject::Connection connection;
};

// The machine's last step at Quit: a running question is ended and stored,
// the sources stop their radio activity, the toolbar keeps its position.
class StateFinal : public QFinalState
{
    Q_OBJECT
public:
    // rollCallWindow is owned from entry on and deleted there.
    StateFinal(Controller *controller, IPollingToolbar *toolbar, QObject *rollCallWindow,
               QState *parent = nullptr);

    void setQuestionEnd(QuestionEnd *end) { questionEnd = end; }

public slots:
    void onEntry(QEvent *event) override;

private:
    Controller *controller;
    IPollingToolbar *toolbar;
    QObject *rollCallWindow;
    QuestionEnd *questionEnd = nullptr;
};

// Decides whether a reconnected base goes straight back to polling (a class
// session is open) or to idle.
class StateStandby : public QState
{
    Q_OBJECT
    Q_PROPERTY(uint mode READ getMode WRITE setMode)
public:
    explicit StateStandby(IPollingToolbar *toolbar, QState *parent = nullptr);

    uint getMode() const { return mode; }
    void setMode(uint value) { mode = value; }

signals:
    void autoTransition();
    void normalTransition();

public slots:
    void onEntry(QEvent *event) override;

private:
    IPollingToolbar *toolbar;
    uint mode = 0;
};

// Brackets one class session: entering opens it on every vote source and
// shows the toolbar; leaving ends a running question, closes the session,
// writes the session file once more and prepares the next session's name.
class StateToolBarShown : public QState
{
    Q_OBJECT
public:
    StateToolBarShown(BallotixSettings *settings, Controller *controller, VoteSessionStack *stack,
                      VoteSessionStackProcess *process, IVoteSessionStackExporter *exporter,
                      IScreenshot *screenshot, IChartState *chartState, ILoanedRemotes *loanDialog,
                      IStartWindow *startWindow, IPollingToolbar *toolbar, ISettingsDialog *settingsDialog,
                      QState *parent = nullptr);

    void setQuestionEnd(QuestionEnd *end) { questionEnd = end; }
    void setBeaconStarter(IEventBeaconStarter *starter) { beaconStarter = starter; }
    // The class-session error box; tests answer it through this hook.
    void setBoxHook(std::function<void(QMessageBox *)> hook) { boxHook = std::move(hook); }

signals:
    void closeChartRequest();

public slots:
    void updateDemographicsSubMenu();
    void callbackTakeScreenshotChartAfterResetDemographics();
    void onEntry(QEvent *event) override;
    void onExit(QEvent *event) override;

private:
    IEventBeaconStarter *beaconStarter = nullptr;
    BallotixSettings *settings;
    Controller *controller;
    VoteSessionStack *stack;
    VoteSessionStackProcess *process;
    IVoteSessionStackExporter *exporter;
    IScreenshot *screenshot;
    IChartState *chartState;
    ILoanedRemotes *loanDialog;
    IStartWindow *startWindow;
    IPollingToolbar *toolbar;
    ISettingsDialog *settingsDialog;
    QWidget *pendingChart = nullptr;
    QuestionEnd *questionEnd = nullptr;
    std::function<void(QMessageBox *)> boxHook;
};

// Shows the frequency alert before a question, with the countdown its
// setting asks for, or moves on at once.
class StateFrequencyAlert : public QState
{
    Q_OBJECT
public:
    StateFrequencyAlert(Controller *controller, BallotixSettings *settings, IFrequencyAlert *alert,
                        IPollingToolbar *toolbar, QState *parent = nullptr);

signals:
    void transition();

public slots:
    void manualTransition();
    void onEntry(QEvent *event) override;
    void onExit(QEvent *event) override;

private:
    Controller *controller;
    QPointer<BallotixSettings> settings;
    // The alert, while its object lives.
    IFrequencyAlert *liveAlert() const { return alertObject ? alert : nullptr; }
    IFrequencyAlert *alert;
    QPointer<QObject> alertObject;
    IPollingToolbar *toolbar;
    QChar frequency1;
    QChar frequency2;
    bool waitingAfterHide = false;
};
