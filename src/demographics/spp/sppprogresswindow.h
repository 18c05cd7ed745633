#pragma once

#include "polling/states/stateservices.h"

#include <QDialog>

class Controller;
class QCloseEvent;
class QLabel;
class SppProgress;

// The self-paced results window, as far as the polling states and the chart
// state use it: shown while the results of a self-paced run are on show,
// hidden otherwise; closing it toggles the chart off (windowClosed()). When
// polling starts it loads the run's answer key from the controller's key
// file into the results model the tally reads. No warning box precedes it.
// GUI thread only.
class SppProgressWindow : public QDialog, public ISppProgressWindow
{
    Q_OBJECT
public:
    SppProgressWindow(SppProgress *progress, Controller *controller, QWidget *parent = nullptr);

    // ISppProgressWindow
    ISppProgress *progress() override;
    void resetProgress() override;
    bool isWindowVisible() override { return isVisible(); }
    void hideWindow() override { hide(); }
    void closeWarningBox() override {}
    bool isWarningEnabled() override { return false; }
    void displayProgressWindow() override;
    void setMessageBoxOpen(bool open) override { messageBoxOpen = open; }
    QObject *windowObject() override { return this; }

    bool isMessageBoxOpen() const { return messageBoxOpen; }

signals:
    void windowClosed();
    // The warning box closed before the window opened (never, without one).
    void on_closePriorToOpeningSppProgressWarning();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    SppProgress *model;
    Controller *controller;
    QLabel *summary = nullptr;
    bool messageBoxOpen = false;
};
