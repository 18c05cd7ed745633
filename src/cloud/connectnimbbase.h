#pragma once

#include "engine/reports/iconnectbase.h"

#include <QMap>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class IBaseManagement;
class INetworkInterfaces;
class IProtocolNimbClicker;
class ISleeper;

// The cloud service's presence connector, run on the cloud facade's connect
// thread. Without the NIMB "heartbeat" setting the service counts as present
// from the start; with it, presence comes from the machine's network
// interfaces (and, while polling, from the last answer fetch), with
// hysteresis both ways so that a short drop does not end a question.
class ConnectNimbBase : public IConnectBase
{
public:
    static constexpr int defaultWaitMs = 2000;

    // interfaces null: the machine's own (QNetworkInterface). The sleeper,
    // the base management and the protocol stay the caller's.
    ConnectNimbBase(IProtocolNimbClicker *protocol, ISleeper *sleeper, IBaseManagement *baseManagement,
                    INetworkInterfaces *interfaces = nullptr);
    ~ConnectNimbBase() override;

    void connectLoop() override;
    void connectOnce() override;
    void baseIsPresent() override;
    bool testBaseIsPresent() override;

    // One presence verdict; each call is one test of the loop.
    bool testNetworkPresence();

    // The wait between two tests, on the shutdown condition.
    void setWaitMs(int ms) { m_waitMs = ms; }
    // Replaces that wait (tests step the loop with it); called with the
    // wait's length.
    void setWaiter(std::function<void(int)> waiter) { m_waiter = std::move(waiter); }
    // Ends the loop as a quit would, for an owner that goes first.
    void requestStop();

private:
    bool running() const;
    // Waits for the next test; a quit or a stop wakes it at once.
    void waitForNextTest();
    bool scanNetworkInterfaces();
    void appendDiagnostics(bool found, const QMap<QString, QString> &current);

    ISleeper *m_sleeper;
    IBaseManagement *m_baseManagement;
    IProtocolNimbClicker *m_protocol;
    int m_maxMisses = 3;
    int m_missCount = 0;
    int m_upCount = 6;
    int m_downCount = 0;
    int m_downLimit = 6;
    bool m_baselineTaken = false;
    bool m_skipTest = true;
    QMap<QString, QString> m_baseline;

    std::unique_ptr<INetworkInterfaces> m_ownInterfaces;
    INetworkInterfaces *m_interfaces;
    std::atomic<int> m_waitMs{defaultWaitMs};
    std::atomic<bool> m_stop{false};
    std::function<void(int)> m_waiter;
};
