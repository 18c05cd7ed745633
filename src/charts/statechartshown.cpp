#include "charts/statechartshown.h"

#include "charts/chartcontainer.h"
#include "core/logs.h"
#include "polling/actionlist.h"

#include <QAction>

StateChartShown::StateChartShown(IVoteSessionStack *stack, IVoteEvents *voteEvents,
                                 BallotixSettings *settings, IDemographicsSettings *demographics,
                                 IScreenshot *screenshot, ActionList *actions, Controller *controller,
                                 BallotixLite *toolbar, ISppProgressWindow *sppProgress, QState *parent)
    : QState(parent), stack(stack), voteEvents(voteEvents), settings(settings), demographics(demographics),
      screenshot(screenshot), actions(actions), controller(controller), toolbar(toolbar),
      sppProgress(sppProgress)
{
}

StateChartShown::~StateChartShown()
{
    delete container.data();
}

QWidget *StateChartShown::getChartContainer()
{
    return container.data();
}

void StateChartShown::createChartContainer()
{
    delete container.data();
    container = new ChartContainer(stack, voteEvents, settings, demographics, screenshot, showOnScreen, false,
                                   0, false, 0, 0, nullptr, this);
    container->setPollingState(polling);
}

void StateChartShown::clearCharts()
{
    if (container) {
        container->close();
        delete container.data();
    }
}

void StateChartShown::resetChartContainers()
{
    createChartContainer();
}

void StateChartShown::demographicsApplyRequest(int index)
{
    if (container)
        container->demographicsApplyRequest(index);
}

bool StateChartShown::isLastQuestion()
{
    return !container || container->isLastQuestion();
}

void StateChartShown::setPolling(const bool &value)
{
    polling = value;
    if (container)
        container->setPollingState(value);
}

void StateChartShown::selectNextAnswerSlot()
{
    BXDEBUG << "StateChartShown::selectNextAnswerSlot";
}

void StateChartShown::onEntry(QEvent *event)
{
    QState::onEntry(event);
    BXDEBUG << "StateChartShown::onEntry starting";
    if (QAction *next = actions ? actions->actions.value(10) : nullptr)
        selectNextAnswer = connect(next, &QAction::triggered, this, &StateChartShown::selectNextAnswerSlot);
    if (!container)
        createChartContainer();
    container->refreshCurrentQuestion();
    container->setShownOnScreen(true);
    BXDEBUG << "StateChartShown::onEntry finished";
}

void StateChartShown::onExit(QEvent *event)
{
    BXDEBUG << "StateChartShown::onExit starting";
    QState::onExit(event);
    disconnect(selectNextAnswer);
    if (container)
        container->hide();
    BXDEBUG << "StateChartShown::onExit finished";
}
