#pragma once

#include <QMessageBox>
#include <QState>

#include <functional>

class IPollingToolbar;
class BallotixSettings;
class Controller;
class IChartState;
class ILCDScreenMessage;
class ILoanedRemotes;
class IQuestionViewer;
class IScreenshot;
class ISettingsDialog;
class IStartWindow;
class QuestionEnd;
class VoteSessionStackProcess;
class VoteTimer;

// The toolbar while no base is found.
class StateSearchingBase : public QState
{
    Q_OBJECT
public:
    explicit StateSearchingBase(IPollingToolbar *toolbar, QState *parent = nullptr);

public slots:
    void onEntry(QEvent *event) override;

private:
    IPollingToolbar *toolbar;
};

// The toolbar while a found base is being connected.
class StateConnectingBase : public QState
{
    Q_OBJECT
public:
    explicit StateConnectingBase(IPollingToolbar *toolbar, QState *parent = nullptr);

public slots:
    void onEntry(QEvent *event) override;

private:
    IPollingToolbar *toolbar;
};

// Checks that the two radio frequencies are free; on leaving hands the
// frequencies and the instructor remote to the sources.
class StateListenBase : public QState
{
    Q_OBJECT
    Q_PROPERTY(uint mode READ getMode WRITE setMode)
public:
    StateListenBase(Controller *controller, IPollingToolbar *toolbar, ISettingsDialog *settingsDialog,
                    BallotixSettings *settings, ILoanedRemotes *loanDialog, IStartWindow *startWindow,
                    QState *parent = nullptr);

    uint getMode() const { return mode; }
    void setMode(uint value) { mode = value; }

public slots:
    void onEntry(QEvent *event) override;
    void onExit(QEvent *event) override;

private:
    Controller *controller;
    IPollingToolbar *toolbar;
    ISettingsDialog *settingsDialog;
    BallotixSettings *settings;
    ILoanedRemotes *loanDialog;
    IStartWindow *startWindow;
    uint mode = 0;
};

// Checks the base firmware and, for a course that polls through a service,
// the network and the service session before a class meeting starts.
class StateCheckingBase : public QState
{
    Q_OBJECT
    Q_PROPERTY(uint mode READ getMode WRITE setMode)
public:
    // The lowest firmware version a meeting runs with.
    static constexpr unsigned int minimumFirmware = 1284;

    StateCheckingBase(Controller *controller, IPollingToolbar *toolbar, ISettingsDialog *settingsDialog,
                      BallotixSettings *settings, ILoanedRemotes *loanDialog, IStartWindow *startWindow,
                      QState *parent = nullptr);

    uint getMode() const { return mode; }
    void setMode(uint value) { mode = value; }

    // Runs every box of the check; tests answer them through this hook,
    // which gets each box before it is shown and may click one of its
    // buttons. Without a hook the box runs modally.
    using BoxHook = std::function<void(QMessageBox *)>;
    void setBoxHook(BoxHook hook) { boxHook = std::move(hook); }

    bool firmwareOk = false;
    bool firmwareVersionZero = false;
    bool networkOk = false;
    bool cancelled = false;
    bool disabledAndContinued = false;
    bool webSessionOk = false;
    bool cloudCourseOk = false;

public slots:
    void onEntry(QEvent *event) override;
    void onExit(QEvent *event) override;

private:
    void decide();
    QAbstractButton *runBox(QMessageBox &box);

    Controller *controller;
    IPollingToolbar *toolbar;
    ISettingsDialog *settingsDialog;
    BallotixSettings *settings;
    ILoanedRemotes *loanDialog;
    IStartWindow *startWindow;
    uint mode = 0;
    BoxHook boxHook;
};

// Ends a question: stops the sources and the timer on entry; on leaving,
// when the engine has finished the vote session, stores the question, which
// rewrites the session file.
class StatePollingStopped : public QState
{
    Q_OBJECT
public:
    StatePollingStopped(Controller *controller, ILCDScreenMessage *lcd, IPollingToolbar *toolbar,
                        BallotixSettings *settings, IScreenshot *screenshot, IChartState *chartState,
                        VoteSessionStackProcess *process, VoteTimer *timer, IQuestionViewer *questionViewer,
                        QState *parent = nullptr);

    void setQuestionEnd(QuestionEnd *end) { questionEnd = end; }
    // As StateCheckingBase::setBoxHook, for the lost-votes box.
    void setBoxHook(std::function<void(QMessageBox *)> hook) { boxHook = std::move(hook); }

signals:
    void stopVotes();

public slots:
    void onEntry(QEvent *event) override;
    void onExit(QEvent *event) override;

private:
    Controller *controller;
    ILCDScreenMessage *lcd;
    IPollingToolbar *toolbar;
    BallotixSettings *settings;
    IScreenshot *screenshot;
    IChartState *chartState;
    VoteSessionStackProcess *process;
    VoteTimer *timer;
    IQuestionViewer *questionViewer;
    QuestionEnd *questionEnd = nullptr;
    std::function<void(QMessageBox *)> boxHook;
};
