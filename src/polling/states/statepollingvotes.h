#pragma once

#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QState>

class ActionList;
class IPollingToolbar;
class Controller;
class IEventBeaconStarter;
class IFrequencyAlert;
class IChartState;
class ILCDScreenMessage;
class IQuestionViewer;
class IScreenshot;
class ISettingsAPI;
class ISppProgressWindow;
class QuestionEnd;
class VoteTimer;

// The state in which a question is polled: on entry the start-of-question
// screenshots, the question started on the sources, the timer started and
// the Start & Stop action armed as the way out; a self-paced session first
// waits for its charts and asks before it ends.
class StatePollingVotes : public QState
{
    Q_OBJECT
public:
    StatePollingVotes(Controller *controller, ILCDScreenMessage *lcd, IPollingToolbar *toolbar,
                      IScreenshot *screenshot, IChartState *chartState, VoteTimer *timer, ActionList *actions,
                      ISettingsAPI *engineSettings, ISppProgressWindow *sppProgress,
                      IFrequencyAlert *freqAlert, IQuestionViewer *questionViewer, QState *parent = nullptr);
    ~StatePollingVotes() override;

    // The question's end when polling is left by a road that skips the
    // polling-stopped state (base lost, toolbar closed, quit).
    void setQuestionEnd(QuestionEnd *end) { questionEnd = end; }
    void setBeaconStarter(IEventBeaconStarter *starter) { beaconStarter = starter; }
    QMessageBox *endSessionBox() { return msgBox; }
    QCheckBox *progressCheckBox() { return checkBox; }
    int getScreenshotIndex() const { return screenshotIndex; }

    static QString progressCheckText();
    static QString endSessionText();

signals:
    void on_receivedStopPolling();

public slots:
    void onEntry(QEvent *event) override;
    void onExit(QEvent *event) override;
    void timerCallback();
    void callbackFreqAlertUI();
    void callbackUI();
    void callbackTakeScreenshotChartAfterResetDemographics();
    void handleToggleStartStopTriggered();
    void stopSpp();
    void msgBoxResponded();
    void emitStopSppSignal();
    void handleContinueSetupSpp();

private:
    void doubleClickHandle();
    void startPolling();
    bool isSelfPaced() const;
    void startBeacon(bool demographic, bool runAll, int index);
    void emitStop();

    Controller *controller;
    ILCDScreenMessage *lcd;
    IPollingToolbar *toolbar;
    IScreenshot *screenshot;
    IChartState *chartState;
    VoteTimer *timer;
    ActionList *actions;
    ISettingsAPI *engineSettings;
    ISppProgressWindow *sppProgress;
    IFrequencyAlert *freqAlert;
    QPointer<QObject> freqAlertObject;
    IQuestionViewer *questionViewer;
    QWidget *resetChart = nullptr;
    int screenshotIndex = -1;
    // A child of the toolbar from its first show; the toolbar may go first.
    QPointer<QMessageBox> msgBox;
    QCheckBox *checkBox;
    bool stopRequested = false;

    QuestionEnd *questionEnd = nullptr;
    IEventBeaconStarter *beaconStarter = nullptr;
    // The stop has been signalled: the polling-stopped state ends the
    // question, not this state's exit.
    bool stopSignalled = false;
    bool waitingForSppCharts = false;
    bool startStopConnected = false;
    bool startStopLocked = false;
};
