#pragma once

#include "polling/statemachine/statemachine.h"
#include "polling/states/stateservices.h"

#include <QMap>
#include <QPointer>
#include <QState>

class ActionList;
class BallotixLite;
class BallotixSettings;
class ChartContainer;
class Controller;
class IDemographicsSettings;
class IScreenshot;
class ISppProgressWindow;
class IVoteEvents;
class IVoteSessionStack;

// The chart region's state while the results chart is on screen: shows the
// chart window of the running meeting and lets action 10 pick the next
// answer. The chart window is built on first use and kept for the meeting.
class StateChartShown : public QState, public IChartState, public IChartWindows
{
    Q_OBJECT
public:
    StateChartShown(IVoteSessionStack *stack, IVoteEvents *voteEvents, BallotixSettings *settings,
                    IDemographicsSettings *demographics, IScreenshot *screenshot, ActionList *actions,
                    Controller *controller, BallotixLite *toolbar, ISppProgressWindow *sppProgress,
                    QState *parent = nullptr);
    ~StateChartShown() override;

    // IChartState
    QObject *chartStateObject() override { return this; }
    QWidget *getChartContainer() override;
    QMap<int, QWidget *> getSppChartContainers() override { return {}; }
    void demographicsApplyRequest(int index) override;
    bool isLastQuestion() override;
    void resetChartContainers() override;
    void setPolling(const bool &value) override;
    void setCorrectAnswerReceived(const bool &received) override { correctAnswerReceived = received; }
    bool isCorrectAnswerReceived() override { return correctAnswerReceived; }
    void applyCorrectAnswer() override {}

    // IChartWindows
    void clearCharts() override;
    void createChartContainer() override;

    bool isPolling() const { return polling; }

signals:
    void on_allSppChartsCreated();

public slots:
    void selectNextAnswerSlot();

protected:
    void onEntry(QEvent *event) override;
    void onExit(QEvent *event) override;

private:
    IVoteSessionStack *stack;
    IVoteEvents *voteEvents;
    BallotixSettings *settings;
    IDemographicsSettings *demographics;
    IScreenshot *screenshot;
    ActionList *actions;
    Controller *controller;
    BallotixLite *toolbar;
    ISppProgressWindow *sppProgress;
    QPointer<ChartContainer> container;
    bool showOnScreen = true;
    bool polling = false;
    bool correctAnswerReceived = false;
    QMetaObject::Connection selectNextAnswer;
};
