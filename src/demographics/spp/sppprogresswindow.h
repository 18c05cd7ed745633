#pragma once

#include "polling/states/stateservices.h"

#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>

class BallotixSettings;
class IPollingToolbar;
class Controller;
class QDialogButtonBox;
class QLabel;
class QTableView;
class SppProgress;
class VoteEventsQt;
class VoteSessionStack;

// "Self-Paced Polling Results": one row per remote that has answered in the
// running self-paced run, with the class averages, updated after every vote.
// Since it shows student data it can be preceded by a warning box. Closing
// it during polling toggles the chart off (windowClosed()). GUI thread only.
class SppProgressWindow : public QDialog, public ISppProgressWindow
{
    Q_OBJECT
public:
    // toolbar is the warning boxes' parent (null: the window).
    SppProgressWindow(SppProgress *progress, Controller *controller, VoteSessionStack *stack,
                      VoteEventsQt *voteEvents, BallotixSettings *settings,
                      IPollingToolbar *toolbar = nullptr);
    ~SppProgressWindow() override;

    // ISppProgressWindow
    ISppProgress *progress() override;
    void resetProgress() override;
    bool isWindowVisible() override { return isVisible(); }
    void hideWindow() override { hide(); }
    void closeWarningBox() override;
    bool isWarningEnabled() override;
    void setMessageBoxOpen(bool open) override { stopPromptOpen = open; }
    QObject *windowObject() override { return this; }

    // The polling state's stop prompt is open.
    bool stopPromptOpen = false;

    QMessageBox *studentDataWarning() const { return warningBox; }
    QMessageBox *keyWarning() const { return keyWarningBox; }

public slots:
    void displayProgressWindow() override;
    void closeButtonClicked();
    void updateGUI(const QString &clickerID, bool isSppPolling, int qIndex);
    void msgBoxResponded();

signals:
    void on_closePriorToOpeningSppProgressWarning();
    void windowClosed();

protected:
    void changeEvent(QEvent *event) override;

private:
    void initTable();
    void retranslate();
    void showBox(QMessageBox *box);

    SppProgress *model;
    Controller *controller;
    VoteSessionStack *stack;
    BallotixSettings *settings;
    IPollingToolbar *toolbar;

    QTableView *table = nullptr;
    QLabel *classAverageName = nullptr;
    QLabel *classAverageValue = nullptr;
    QLabel *averageCompleteName = nullptr;
    QLabel *averageCompleteValue = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    // Children of the toolbar from their first show; it may go first at exit.
    QPointer<QMessageBox> warningBox;
    QPointer<QCheckBox> dontShowCheckBox;
    QPointer<QMessageBox> keyWarningBox;
};
