#pragma once

#include <QState>

class IPollingToolbar;
class Controller;
class ISppProgressWindow;
class QWidget;

// The start window is on screen. After a self-paced session it hands over
// to the self-paced results window when the instructor asked for it, and
// takes over again when that window is closed, unless the toolbar is up.
class StateMainWinShown : public QState
{
    Q_OBJECT
public:
    StateMainWinShown(QWidget *mainWindow, Controller *controller, IPollingToolbar *toolbar,
                      ISppProgressWindow *progressWindow, QState *parent = nullptr);

public slots:
    void showMainWindow();

protected:
    void onEntry(QEvent *event) override;

private:
    QWidget *mainWindow;
    Controller *controller;
    IPollingToolbar *toolbar;
    ISppProgressWindow *progressWindow;
};
