#pragma once

#include <QObject>

#include <atomic>

class QNetworkConfigurationManager;

// The operating system's last reported network state. The cloud source's
// presence watcher asks it in each check; the flag is written on the thread
// that made the monitor (the GUI thread) and read on the watcher's, hence
// atomic.
class OnlineMonitor : public QObject
{
    Q_OBJECT
public:
    explicit OnlineMonitor(QObject *parent = nullptr);

    // True until the system reports otherwise.
    bool isOnline() const { return online.load(); }

public slots:
    void onlineStateChanged(bool isOnline);

private:
    QNetworkConfigurationManager *manager; // a child
    std::atomic<bool> online{true};
};
