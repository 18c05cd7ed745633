/*
 * Watches for the cloud service and reports its coming and going to the base management object.
 * connectLoop alternates between connectOnce, which tests until presence is found, and
 * baseIsPresent, which tests until it is lost; a stop ends either, and both pause in
 * waitForNextTest. A testNetworkPresence call can move the up and down counters, so an extra call
 * may change later answers.
 */
#include "cloud/connectnimbbase.h"

#include "cloud/networkinterfaces.h"
#include "core/clsglobalsettingsxml.h"
#include "core/logs.h"
#include "engine/device/isleeper.h"
#include "engine/reports/ibasemanagement.h"
#include "polling/states/pollingflags.h"

#include <QFile>

#include <chrono>

ConnectNimbBase::ConnectNimbBase(IProtocolNimbClicker *protocol, ISleeper *sleeper,
                                 IBaseManagement *baseManagement, INetworkInterfaces *interfaces)
    : IConnectBase(sleeper, baseManagement), m_sleeper(sleeper), m_baseManagement(baseManagement),
      m_protocol(protocol), m_interfaces(interfaces)
{
    // getHeartbeat answers false when the heartbeat is on.
    m_skipTest = clsGlobalSettingsXml::getHeartbeat();
    if (!m_interfaces) {
        m_ownInterfaces = std::make_unique<SystemNetworkInterfaces>();
        m_interfaces = m_ownInterfaces.get();
    }
}

ConnectNimbBase::~ConnectNimbBase() = default;

bool ConnectNimbBase::running() const
{
    return applicationRunning && !m_stop;
}

void ConnectNimbBase::requestStop()
{
    {
        // Set under the mutex so that the change cannot fall between the waiting thread's test of
        // running() and its sleep, where the notification would be lost.
        std::lock_guard<std::mutex> lock(shutdownMutex);
        m_stop = true;
    }
    shutdownCondition.notify_all();
}

void ConnectNimbBase::waitForNextTest()
{
    if (m_waiter) {
        m_waiter(m_waitMs);
        return;
    }
    std::unique_lock<std::mutex> lock(shutdownMutex);
    shutdownCondition.wait_for(lock, std::chrono::milliseconds(m_waitMs.load()),
                               [this] { return !running(); });
}

void ConnectNimbBase::connectLoop()
{
    if (m_sleeper)
        m_sleeper->sleepTwoSeconds();
    while (running()) {
        connectOnce();
        baseIsPresent();
        if (!running())
            return;
        waitForNextTest();
    }
}

void ConnectNimbBase::connectOnce()
{
    int attempts = 0;
    bool present = testNetworkPresence();
    while (!present) {
        ++attempts;
        // With the default wait of 2000 ms, failed tests at about 0, 2 and 4 seconds make attempts
        // 1, 2 and 3, so the ping failure is reported from about 4 seconds on.
        if (attempts >= 3)
            m_baseManagement->basePingFailed();
        m_baseManagement->resetBaseOpen();
        if (!running())
            break;
        waitForNextTest();
        if (!running())
            break;
        present = testNetworkPresence();
    }
    m_baseManagement->basePluggedIn();
}

void ConnectNimbBase::baseIsPresent()
{
    bool present = testNetworkPresence();
    while (present && running()) {
        m_missCount = 0;
        waitForNextTest();
        present = testNetworkPresence();
    }
    m_baseManagement->basePingFailed();
    ++m_missCount;
    // With a limit of 3, misses 1 and 2 are logged without a disconnect and the third reports it.
    // A passing test in the loop above sets the count back to 0.
    if (m_missCount < m_maxMisses) {
        BXDEBUG << "nimb base disconnected: Not forwarding event";
    } else {
        m_missCount = 0;
        BXDEBUG << "nimb base disconnected";
        m_baseManagement->baseDisconnected();
    }
}

bool ConnectNimbBase::testBaseIsPresent()
{
    return m_baseManagement->isBaseOpen();
}

bool ConnectNimbBase::testNetworkPresence()
{
    if (m_skipTest)
        return true;
    if (PollingFlags::pollingInProgress) {
        // The counters are set to match the fetch, so scans after polling carry on from it: after
        // a success the next scan that finds the network passes at once; after a failure six such
        // scans answer false and the seventh true.
        if (PollingFlags::lastVoteFetchSucceeded) {
            m_downCount = 0;
            m_upCount = 6;
            return true;
        }
        m_downCount = m_downLimit + 1;
        m_upCount = 0;
        return false;
    }
    return scanNetworkInterfaces();
}

bool ConnectNimbBase::scanNetworkInterfaces()
{
    bool found = false;
    QMap<QString, QString> current;
    const QList<NetworkInterfaceInfo> interfaces = m_interfaces->interfaces();
    for (const NetworkInterfaceInfo &interface : interfaces) {
        // A stop answers present and leaves the counters and the baseline flag untouched, so it is
        // not counted as a lost network.
        if (!running())
            return true;
        const QNetworkInterface::InterfaceFlags flags = interface.flags;
        const bool counted = flags.testFlag(QNetworkInterface::IsUp) &&
                             flags.testFlag(QNetworkInterface::IsRunning) && interface.valid &&
                             !flags.testFlag(QNetworkInterface::IsLoopBack) &&
                             !flags.testFlag(QNetworkInterface::IsPointToPoint);
        if (!counted)
            continue;
        const QList<QHostAddress> addresses = m_interfaces->addresses();
        for (const QHostAddress &address : addresses) {
            if (!running())
                return true;
            if (address == QHostAddress(QHostAddress::LocalHost))
                continue;
            found = true;
            if (!m_baselineTaken)
                m_baseline.insert(interface.name, QStringLiteral("active"));
            else
                current.insert(interface.name, QStringLiteral("active"));
            break;
        }
    }

    // The first full scan fixes the baseline, and later ones need each of its interfaces: with
    // eth0 and wlan0 recorded, wlan0 alone counts as down, while an added interface makes no
    // difference.
    if (m_baselineTaken) {
        for (auto it = m_baseline.constBegin(); it != m_baseline.constEnd(); ++it) {
            if (!current.contains(it.key())) {
                found = false;
                break;
            }
        }
    }

    appendDiagnostics(found, current);

    bool present;
    // After a passing scan the limit is 2, so three scans in a row without the network still
    // answer true and the fourth answers false; with the starting limit of 6, seven are tolerated.
    // A scan without the network also sets m_upCount to 0, so six good scans must follow before
    // one passes.
    if (found) {
        if (m_upCount > 5) {
            m_downCount = 0;
            m_downLimit = 2;
            present = true;
        } else {
            ++m_upCount;
            present = false;
        }
    } else {
        m_upCount = 0;
        if (m_downCount > m_downLimit) {
            present = false;
        } else {
            ++m_downCount;
            present = true;
        }
    }
    m_baselineTaken = true;
    return present;
}

void ConnectNimbBase::appendDiagnostics(bool found, const QMap<QString, QString> &current)
{
    QFile file(QStringLiteral("netstat.txt"));
    // Nothing is written unless netstat.txt already exists in the working directory, so creating
    // it turns the diagnostics on.
    if (!file.exists() || !file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QByteArray text = found ? "Network interface is up\n" : "Network interface is down\n";
    text += "Current active network link: \n";
    text += "Current active network interface: ";
    for (auto it = current.constBegin(); it != current.constEnd(); ++it)
        text += it.key().toUtf8() + ", ";
    text += '\n';
    file.write(text);
}
