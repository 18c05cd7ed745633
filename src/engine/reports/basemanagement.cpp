/*
 * Tracks whether the base is open, passes base events on to baseManagementEvents and turns the
 * instructor remote's keys into commands. The open flag is written under baseOpenMutex, which
 * blockUntilBaseConnected() waits with, while isBaseOpen() reads it without the lock. A key press
 * is passed on raw, then checked for repeats, then mapped by raiseCommand(). With null events the
 * notifications are dropped, but the state is still kept.
 */
#include "engine/reports/basemanagement.h"

#include "core/logs.h"
#include "engine/reports/ibasemanagementevents.h"

#include <boost/date_time/posix_time/posix_time.hpp>

BaseManagement::BaseManagement(IBaseManagementEvents *events) : IBaseManagement(events) {}

void BaseManagement::blockUntilBaseConnected()
{
    boost::unique_lock<boost::mutex> lock(baseOpenMutex);
    if (baseOpen.load()) {
        BXDEBUG << "baseOpen is true, not waiting";
    } else {
        BXDEBUG << "baseOpen is false, waiting";
        // The loop guards against spurious wake-ups. wait() releases the mutex while it sleeps, so
        // baseIsOpen() can get in, and it is a Boost interruption point, so a thread waiting for a
        // station can still be stopped.
        while (!baseOpen.load())
            baseOpenedCondition.wait(lock);
    }
    BXDEBUG << "@@@@@@@@@@@@blockUntilBaseConnected returning@@@@@@@";
}

void BaseManagement::resetBaseOpen()
{
    boost::lock_guard<boost::mutex> lock(baseOpenMutex);
    // Clears the flag silently; baseDisconnected() also notifies a waiter and raises the event.
    baseOpen.store(false);
}

void BaseManagement::basePluggedIn() {}

void BaseManagement::baseOpening()
{
    if (baseManagementEvents)
        baseManagementEvents->baseOpening();
}

void BaseManagement::baseIsOpen()
{
    // Flag and notification change under the mutex, so a waiter cannot miss them between its test
    // and its wait. The event below is raised with the mutex still held: its handler must not call
    // a method that locks baseOpenMutex on this thread, though isBaseOpen() is fine.
    boost::lock_guard<boost::mutex> lock(baseOpenMutex);
    baseOpen.store(true);
    baseOpenedCondition.notify_one();
    BXDEBUG << "###########Notification sent##########";
    if (baseManagementEvents)
        baseManagementEvents->baseIsOpen();
}

void BaseManagement::baseDisconnected()
{
    boost::lock_guard<boost::mutex> lock(baseOpenMutex);
    baseOpen.store(false);
    baseDisconnectedCondition.notify_one();
    BXDEBUG << "Base Disconnected Base Management";
    if (baseManagementEvents)
        baseManagementEvents->baseDisconnected();
}

void BaseManagement::basePingFailed()
{
    BXDEBUG << "Base Ping Failed Base Management";
    if (baseManagementEvents)
        baseManagementEvents->basePingFailed();
}

bool BaseManagement::isBaseOpen()
{
    return baseOpen.load();
}

boost::posix_time::ptime BaseManagement::currentTime() const
{
    return boost::posix_time::microsec_clock::local_time();
}

void BaseManagement::instructorRemoteCommandReceived(std::string remoteId, std::string answer)
{
    // Sent before the repeat check, so repeated presses reach this event too.
    if (baseManagementEvents)
        baseManagementEvents->instructorRemoteCommandReceived(remoteId, answer);

    const boost::posix_time::ptime now = currentTime();
    BXDEBUG << "local time" << QString::fromStdString(boost::posix_time::to_simple_string(now));
    // not_a_date_time marks that no key has been accepted yet, so the first press has nothing to
    // be compared with.
    if (lastInstructorKeyTime.is_not_a_date_time()) {
        BXDEBUG << "First time instructor remote has arrived";
        lastInstructorKeyTime = now;
    } else {
        const boost::posix_time::time_duration delta = now - lastInstructorKeyTime;
        const boost::posix_time::time_duration allowed = boost::posix_time::milliseconds(doubleClickWindowMs);
        BXDEBUG << "Not first time instructor remote has arrived: Delta is"
                << QString::fromStdString(boost::posix_time::to_simple_string(delta));
        BXDEBUG << "Allowed delta is" << QString::fromStdString(boost::posix_time::to_simple_string(allowed));
        BXDEBUG << "last answer" << QString::fromStdString(lastInstructorAnswer)
                << ", current answer:" << QString::fromStdString(answer);
        // Dropped presses do not move the stored time. With "A" accepted at 0 ms, "A" at 200 is
        // dropped and "A" at 300 passes, its delta being 300. A different key passes at once, and
        // so does a delta of exactly 250.
        if (delta < allowed && answer == lastInstructorAnswer) {
            BXDEBUG << "Double click remote";
            return;
        }
        BXDEBUG << "Not double click on remote";
        lastInstructorKeyTime = now;
    }
    lastInstructorAnswer = answer;
    raiseCommand(answer);
}

void BaseManagement::raiseCommand(const std::string &answer)
{
    IBaseManagementEvents *e = baseManagementEvents;
    if (!e)
        return;
    // Matches are exact, spaces included. "D" and "PREV" raise different commands, as do "C" and
    // "NEXT"; a string that matches nothing is reported as unrecognized.
    if (answer == "A")
        e->instructorRemoteCommandStartStopSelect();
    else if (answer == "B")
        e->instructorRemoteCommandShowResults();
    else if (answer == "C")
        e->instructorRemoteCommandNext();
    else if (answer == "D")
        e->instructorRemoteCommandPrev();
    else if (answer == "E")
        e->instructorRemoteCommandSelectAnswer();
    else if (answer == "--118811" || answer == "ARROW_LEFT")
        e->instructorRemoteCommandLeft();
    else if (answer == "--228822" || answer == "ARROW_RIGHT")
        e->instructorRemoteCommandRight();
    else if (answer == "--  88  " || answer == "ARROW_UP")
        e->instructorRemoteCommandUp();
    else if (answer == "--008800" || answer == "ARROW_DOWN")
        e->instructorRemoteCommandDown();
    else if (answer == "--338833" || answer == "PREV")
        e->instructorRemoteCommandPrevBis();
    else if (answer == "--448844" || answer == "NEXT")
        e->instructorRemoteCommandNextBis();
    else
        e->instructorRemoteCommandUnrecognized();
}

void BaseManagement::frequenciesAreFree()
{
    if (baseManagementEvents)
        baseManagementEvents->frequenciesAreFree();
}

// The reason is dropped, as the event takes no argument.
void BaseManagement::frequenciesAreOccupied(std::string)
{
    if (baseManagementEvents)
        baseManagementEvents->frequenciesAreOccupied();
}
