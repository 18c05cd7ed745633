#pragma once

#include <QThread>

class GradebookWindow;
class clsLectures;

// Reads a course's session files off the GUI thread; the window polls the
// lectures' counter and done flag meanwhile.
class LoadSessionsThread : public QThread
{
    Q_OBJECT
public:
    LoadSessionsThread(GradebookWindow *window, clsLectures *lectures, QObject *parent = nullptr);

    bool running = true;

signals:
    void quitLoadSessionsThread();

public slots:
    void handleQuitLoadSessionsThread();

protected:
    void run() override;

private:
    GradebookWindow *window;
    clsLectures *lectures;
};
