#pragma once

#include "polling/idemographicssettings.h"

class DemographicsRun;
class QObject;
class QWidget;

// The polling toolbar as the states, the machine and the settings dialog
// reach it. The window implements it, and so does the start-up's host that
// stands for the window until a class session first needs it.
class IPollingToolbar
{
public:
    virtual ~IPollingToolbar() = default;

    // What the machine assigns the properties displayWin, polling and
    // minimized to; and the tool tips toolTipVoteTrigger and
    // toolTipShowHideCharts of the start/stop button.
    virtual QObject *toolbarObject() = 0;
    virtual QObject *voteControlObject() = 0;
    // The window itself: the parent of the states' boxes, the screen the
    // charts go to and the window screenshots are taken of.
    virtual QWidget *toolbarWindow() = 0;
    virtual bool isToolbarVisible() const = 0;
    virtual void showToolbar() = 0;

    virtual void setWidgetLayout(const int &mode) = 0;
    virtual void restorePosition() = 0;
    virtual void savePosition() = 0;
    virtual void switchNormalStyle() = 0;
    virtual void switchSmallStyle() = 0;
    virtual void switchNoneSppStyle() = 0;
    virtual void setLongAnswerPolling(bool on) = 0;
    virtual void resetQuestionType() = 0;

    virtual void loadDemographicsQuestions() = 0;
    virtual int getCurrentDemographicsQuestion(DemographicsQuestion &question, bool &runAll,
                                               int &count) const = 0;
    virtual void nextDemographicsQuestion() = 0;
    // The queue of demographic questions the toolbar offers, in order.
    virtual QList<DemographicsQuestion> getDemographicsQuestions() const = 0;
    virtual void restoreTimer() = 0;
    virtual void setDemographicsParameters(bool isDemographics, int index) = 0;
    // The meeting's demographic run, which the session exporter reads.
    virtual DemographicsRun *demographicsRun() const = 0;
};
