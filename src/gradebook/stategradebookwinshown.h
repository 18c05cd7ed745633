#pragma once

#include <QState>

class QWidget;

// The machine's gradebook state: the start window makes way for the
// gradebook, which loads its table as it shows.
class StateGradebookWinShown : public QState
{
    Q_OBJECT
public:
    // window: the gradebook window, or what stands for it until it is built
    // (properties "displayWin" and "visible").
    StateGradebookWinShown(QWidget *startWindow, QObject *window, QState *parent = nullptr);

protected:
    void onEntry(QEvent *event) override;
    void onExit(QEvent *event) override;

private:
    QWidget *startWindow;
    QObject *window;
};
