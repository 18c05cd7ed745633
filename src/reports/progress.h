#pragma once

#include <QDialog>

class BallotixSettings;
class BallotixVariables;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The "Progress Window" of report generation. Reports run synchronously on
// the GUI thread: every change here processes pending events, which is the
// only time the show timer fires and a click on Stop arrives. The window
// shows only when a run outlasts the show delay.
class Progress : public QDialog
{
    Q_OBJECT
public:
    Progress(BallotixSettings *settings, BallotixVariables *variables, QWidget *parent = nullptr);

    void incrementProgress(int n);

    // 5000 ms unless changed; tests shorten it.
    void setShowDelay(int milliseconds) { showDelay = milliseconds; }

    QLabel *label = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *stopButton = nullptr;

    // Set by Stop, cleared only by displayProgressWindow, so a caller can
    // still see it after the stage that was stopped.
    bool stopped = false;
    bool hidden = false;

public slots:
    void displayProgressWindow(int maxProgress);
    void hideProgressWindow();
    void timerTimeOut();
    void downloadRegistrationDone(int status);
    void stopButtonClicked();

private:
    BallotixSettings *settings;
    BallotixVariables *variables;
    QWidget *parentWidget;
    QTimer *timer;
    int showDelay = 5000;
    int progressValue = 0;
    int maxProgress = 0;
    int downloadsDone = 0;
};
