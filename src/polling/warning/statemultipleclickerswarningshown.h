#pragma once

#include <QState>

class MultipleClickersWarning;

// Runs the first duplicate-remote warning on entry; the machine moves on
// when the dialog emits its initiator's signal.
class StateMultipleClickersWarningShown : public QState
{
    Q_OBJECT

public:
    StateMultipleClickersWarningShown(MultipleClickersWarning *warning, QState *parent = nullptr);

signals:
    void closeChartRequest();

protected:
    void onEntry(QEvent *event) override;
    void onExit(QEvent *event) override;

private:
    MultipleClickersWarning *warning;
};
