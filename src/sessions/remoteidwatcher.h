#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

class VoteSessionStack;

// Relays a change of a watched file to the stack's registered remotes. The
// stack makes one and watches no path with it yet, so only a direct call of
// notifyFileChanged reloads them.
class RemoteIDWatcher : public QObject
{
    Q_OBJECT
public:
    explicit RemoteIDWatcher(VoteSessionStack *owner, QObject *parent = nullptr);

public slots:
    // Reloads the stack's registered remotes, whichever path changed.
    void notifyFileChanged(QString path);

private:
    VoteSessionStack *owner;
    QFileSystemWatcher watcher;
};
