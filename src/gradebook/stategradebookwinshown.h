#pragma once

#include <QState>

class GradebookWindow;
class QWidget;

// The machine's gradebook state: the start window makes way for the
// gradebook, which loads its table as it shows.
class StateGradebookWinShown : public QState
{
    Q_OBJECT
public:
    StateGradebookWinShown(QWidget *startWindow, GradebookWindow *window, QState *parent = nullptr);

protected:
    void onEntry(QEvent *event) override;
    void onExit(QEvent *event) override;

private:
    QWidget *startWindow;
    GradebookWindow *window;
};
