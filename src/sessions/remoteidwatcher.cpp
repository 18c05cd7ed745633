/*
 * Has a changed watched file reload the owner's registered remotes; the raw owner pointer must be
 * valid at each signal.
 */
#include "sessions/remoteidwatcher.h"

#include "sessions/votesessionstack.h"

RemoteIDWatcher::RemoteIDWatcher(VoteSessionStack *owner, QObject *parent) : QObject(parent), owner(owner)
{
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &RemoteIDWatcher::notifyFileChanged);
}

void RemoteIDWatcher::notifyFileChanged(QString path)
{
    Q_UNUSED(path)
    owner->loadRegisteredRemotes();
}
