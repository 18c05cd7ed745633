#pragma once

#include "polling/statemachine/statemachine.h"
#include "polling/states/stateservices.h"

#include <QMap>
#include <QPointer>
#include <QState>
#include <QString>

class ActionList;
class IPollingToolbar;
class BallotixSettings;
class ChartContainer;
class Controller;
class IDemographicsSettings;
class IScreenshot;
class ISppProgressWindow;
class IVoteEvents;
class IVoteSessionStack;
class NimbQuestion;
class QScreen;
class QWidget;

using VoteSessionID = unsigned int;

// The chart region's state while the results are on show, and the owner of
// every chart window for the whole run: the main window (kept shown off the
// screen while the chart is hidden, so it can be photographed), the
// comparison window opened from the page's "Compare", and during a
// self-paced run one hidden window per question. It spreads correct-answer,
// precision and demographics-menu changes between the windows and keeps the
// last correct-answer change for the resend after the question. The main
// window is built on first need, not with the state: a web view costs
// start-up time. GUI thread only.
class StateChartShown : public QState, public IChartState, public IChartWindows
{
    Q_OBJECT
    Q_PROPERTY(bool polling READ isPolling WRITE setPolling)
public:
    StateChartShown(IVoteSessionStack *stack, IVoteEvents *voteEvents, BallotixSettings *settings,
                    IDemographicsSettings *demographics, IScreenshot *screenshot, ActionList *actions,
                    Controller *controller, IPollingToolbar *toolbar, ISppProgressWindow *sppProgress,
                    QState *parent = nullptr);
    ~StateChartShown() override;

    // IChartState
    QObject *chartStateObject() override { return this; }
    QWidget *getChartContainer() override;
    QMap<int, QWidget *> getSppChartContainers() override;
    void demographicsApplyRequest(int index) override;
    bool isLastQuestion() override;
    void resetChartContainers() override;
    void setPolling(const bool &value) override;
    void setCorrectAnswerReceived(const bool &received) override { correctAnswerReceived = received; }
    bool isCorrectAnswerReceived() override { return correctAnswerReceived; }
    // The polling-stopped state's call when a change arrived: the resend.
    void applyCorrectAnswer() override;

    // IChartWindows
    void clearCharts() override;
    void createChartContainer() override;

    bool isPolling() const { return polling; }
    // The windows as they are now, without building any.
    ChartContainer *mainWindow() const { return chartContainer; }
    ChartContainer *comparisonWindow() const { return compareContainer; }
    const QMap<int, ChartContainer *> &sppWindows() const { return sppChartContainers; }
    // How long a self-paced window waits for its page before it loads it
    // again (5000 ms unless set).
    void setSppLoadCheckInterval(int ms) { sppLoadCheckMs = ms; }

    // Where a window on another screen than the reference goes: the centre
    // of the reference screen (halves rounded toward zero).
    static QPoint centredOn(const QRect &screenGeometry, const QSize &windowSize);

signals:
    void on_receivedCorrectAnswer();
    void on_allSppChartsCreated();

public slots:
    void onEntry(QEvent *event) override;
    void onExit(QEvent *event) override;
    void createNextSppQuestionChartContainer();
    void compareBuild();
    void correctAnswerSpread(QString key, VoteSessionID voteSessionID, NimbQuestion *_question, bool set);
    void selectNextAnswerSlot();
    void precisionChanged(int precision, VoteSessionID voteSessionID);
    void demographicsQuestionChanged(QString questionMenuId, VoteSessionID voteSessionID);
    void sendCorrectAnswerToServer();

private:
    bool isSelfPaced() const;
    ChartContainer *ensureChartContainer();
    void connectChartContainer(ChartContainer *window, bool mainWindow);
    void deleteCompareContainer();
    void deleteSppChartContainers();
    ChartContainer *buildCompareContainer();
    void centreOnToolbarScreen(QWidget *window);
    static QScreen *screenOf(QWidget *window);

    bool polling = false;
    IVoteSessionStack *stack;
    IVoteEvents *voteEvents;
    BallotixSettings *settings;
    IDemographicsSettings *demographics;
    IScreenshot *screenshot;
    ActionList *actions;
    Controller *controller;
    IPollingToolbar *toolbar;
    ISppProgressWindow *sppProgress;
    ChartContainer *chartContainer = nullptr;
    ChartContainer *compareContainer = nullptr;
    QMap<int, ChartContainer *> sppChartContainers;
    qint32 sppChartsCreated = 0;
    bool correctAnswerReceived = false;
    QString lastCorrectKey;
    VoteSessionID lastCorrectSessionID = 0;
    NimbQuestion *lastCorrectQuestion = nullptr;
    bool lastCorrectSet = false;
    int sppLoadCheckMs = 5000;
    QMetaObject::Connection selectNextAnswer;
};
