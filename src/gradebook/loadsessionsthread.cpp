/*
 * Moves the blocking session load of the lectures onto a worker thread, which ends when that one
 * call returns.
 */
#include "gradebook/loadsessionsthread.h"

#include "gradebook/gradebookwindow.h"
#include "sessions/clslectures.h"

LoadSessionsThread::LoadSessionsThread(GradebookWindow *window, clsLectures *lectures, QObject *parent)
    : QThread(parent), window(window), lectures(lectures)
{
}

void LoadSessionsThread::run()
{
    lectures->loadSessions(window);
}

void LoadSessionsThread::handleQuitLoadSessionsThread()
{
    quit();
    running = false;
}
