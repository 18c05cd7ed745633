#pragma once

#include "polling/idemographicssettings.h"

#include <QChar>
#include <QMap>
#include <QString>

class ISppProgress;
class QAction;
class QObject;
class QWidget;

// What the polling states need of windows and states built in later
// subsystems. Each is implemented there and handed over at start-up; the
// states accept null for any of them and then skip that step.

// The results chart region's state and its chart windows.
class IChartState
{
public:
    virtual ~IChartState();
    // The object that emits on_allSppChartsCreated().
    virtual QObject *chartStateObject() = 0;
    virtual QWidget *getChartContainer() = 0;
    virtual QMap<int, QWidget *> getSppChartContainers() = 0;
    // 0 removes the demographic filter of the current chart.
    virtual void demographicsApplyRequest(int index) = 0;
    virtual bool isLastQuestion() = 0;
    virtual void resetChartContainers() = 0;
    virtual void setPolling(const bool &polling) = 0;
    virtual void setCorrectAnswerReceived(const bool &received) = 0;
    virtual bool isCorrectAnswerReceived() = 0;
    virtual void applyCorrectAnswer() = 0;
};

// The start window.
class IStartWindow
{
public:
    virtual ~IStartWindow();
    virtual QWidget *window() = 0;
    virtual bool isZuCourseEnabled() = 0;
    virtual bool isNimbCourseEnabled() = 0;
    virtual void updateNimbEnabledIndicator(bool enabled) = 0;
    virtual void disableShowChartAction() = 0;
    // 0 Start Session, 1 Check for Update (null while the update switch is
    // off), 2 Open Gradebook, 3 Start Self-Paced Session; null otherwise.
    virtual QAction *getAction(int index) = 0;
};

// The settings dialog.
class ISettingsDialog
{
public:
    virtual ~ISettingsDialog();
    virtual QChar getSelectedFrequency(int n) = 0;
    virtual void displaySettingsWindow() = 0;
    virtual void updateLMSModel() = 0;
};

// The loaned-remote dialog.
class ILoanedRemotes
{
public:
    virtual ~ILoanedRemotes();
    virtual void resetTemporaryRemoteIDs() = 0;
    virtual void setSessionActive(bool active) = 0;
    // Puts the temporary loans of a resumed session (remote ID to student
    // ID) back in force; keep protects them from the next reset.
    virtual void restoreTemporaryRemoteIDs(bool keep, const QMap<QString, QString> &loans) = 0;
};

// The frequency alert shown before a question is polled.
class IFrequencyAlert
{
public:
    virtual ~IFrequencyAlert();
    // The object that emits messageReceived() when the alert is done with.
    virtual QObject *alertObject() = 0;
    virtual void startCountdown(unsigned int seconds) = 0;
    virtual void showWindow() = 0;
    virtual void hideWindow() = 0;
    virtual bool isAlertVisible() = 0;
    // "Show on the next question", as the user left it.
    virtual bool getShowOnNext() const = 0;
    virtual void clearShowOnNext() = 0;
    virtual bool getShownBeforeTakingScreenshot() const = 0;
    virtual void clearShownBeforeTakingScreenshot() = 0;
};

// Shows the text of a demographic question while it is polled.
class IQuestionViewer
{
public:
    virtual ~IQuestionViewer();
    virtual void showQuestion(const DemographicsQuestion &question) = 0;
    virtual void hideViewer() = 0;
    virtual bool isViewerVisible() = 0;
};

// The self-paced results window.
class ISppProgressWindow
{
public:
    virtual ~ISppProgressWindow();
    virtual ISppProgress *progress() = 0;
    virtual void resetProgress() = 0;
    virtual bool isWindowVisible() = 0;
    virtual void hideWindow() = 0;
    virtual void closeWarningBox() = 0;
    virtual bool isWarningEnabled() = 0;
    // Shows the window's own warning first; it then emits
    // on_closePriorToOpeningSppProgressWarning(), which start-up connects to
    // StatePollingVotes::emitStopSppSignal.
    virtual void displayProgressWindow() = 0;
    virtual void setMessageBoxOpen(bool open) = 0;
    // The window as an object: it emits windowClosed() when the user
    // closes it. Null where there is no such window.
    virtual QObject *windowObject() { return nullptr; }
};
