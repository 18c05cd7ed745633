#pragma once

#include <QState>

// Runs the first duplicate-remote warning on entry (its displayWin
// property); the machine moves on when the warning emits its initiator's
// signal.
class StateMultipleClickersWarningShown : public QState
{
    Q_OBJECT

public:
    StateMultipleClickersWarningShown(QObject *warning, QState *parent = nullptr);

signals:
    void closeChartRequest();

protected:
    void onEntry(QEvent *event) override;
    void onExit(QEvent *event) override;

private:
    QObject *warning;
};
