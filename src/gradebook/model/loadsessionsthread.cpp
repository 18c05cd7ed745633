/*
 * Runs the lectures' session loading on a thread of its own, passing them the control object;
 * run() starts no event loop, so the thread ends once loadSessions returns.
 */
#include "gradebook/model/loadsessionsthread.h"

#include "sessions/clslectures.h"
#include "sessions/isessionloadcontrol.h"

LoadSessionsThread::LoadSessionsThread(const ISessionLoadControl *control, clsLectures *lectures,
                                       QObject *parent)
    : QThread(parent), control(control), lectures(lectures)
{
}

void LoadSessionsThread::run()
{
    lectures->loadSessions(control);
}

void LoadSessionsThread::handleQuitLoadSessionsThread()
{
    quit();
    running = false;
}
