/*
 * Keeps one set of engine settings behind a single mutex. The values start from the defaults in
 * the class or from the settings model, the setters replace them, and the getters hand them out
 * one at a time. Copying, moving and assigning all go through copyValues, which locks both
 * objects.
 */
#include "engine/device/settingsapi.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"

SettingsAPI::SettingsAPI() = default;

SettingsAPI::SettingsAPI(const BallotixSettings *settings)
{
    // Without a model the object keeps the defaults of the class declaration, such as frequency
    // 'A' and a scan time of 3.
    if (!settings)
        return;
    // No lock is taken here: no other thread can know the object while it is being constructed.
    frequency1 = static_cast<unsigned char>(settings->getFrequency(1).toLatin1());
    frequency2 = static_cast<unsigned char>(settings->getFrequency(2).toLatin1());
    scanTime = settings->getScanTime();
    // The id is put in upper case on this path only; setInstructorRemoteIdInit stores its text as
    // given.
    instructorRemoteId = settings->getInstructorRemote().toUpper().toLatin1().toStdString();
    welcomeMessageRemote = settings->getWelcomeMessage().toLatin1().toStdString();
}

SettingsAPI::SettingsAPI(const SettingsAPI &other)
{
    copyValues(other);
}

// A move is a copy: the source keeps all its values, and each object keeps its own mutex, which
// cannot be moved.
SettingsAPI::SettingsAPI(SettingsAPI &&other)
{
    copyValues(other);
}

SettingsAPI &SettingsAPI::operator=(const SettingsAPI &other)
{
    // The test is needed: with the object itself as source, copyValues would lock the same
    // non-recursive mutex twice.
    if (this != &other)
        copyValues(other);
    return *this;
}

SettingsAPI &SettingsAPI::operator=(SettingsAPI &&other)
{
    if (this != &other)
        copyValues(other);
    return *this;
}

void SettingsAPI::copyValues(const SettingsAPI &other)
{
    // Both mutexes are taken by scoped_lock's deadlock avoidance, so a = b on one thread and b = a
    // on another cannot block each other. A new field must be added to this list, or copies will
    // hold its default.
    std::scoped_lock lock(settingsMutex, other.settingsMutex);
    voteMode = other.voteMode;
    frequency1 = other.frequency1;
    frequency2 = other.frequency2;
    scanTime = other.scanTime;
    doubleClickTime = other.doubleClickTime;
    welcomeMessageScreenLine1 = other.welcomeMessageScreenLine1;
    welcomeMessageScreenLine2 = other.welcomeMessageScreenLine2;
    instructorRemoteId = other.instructorRemoteId;
    welcomeMessageRemote = other.welcomeMessageRemote;
}

void SettingsAPI::setVoteMode(IVoteConstants::VoteMode mode)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    voteMode = mode;
}

void SettingsAPI::setFrequenciesInit(unsigned char first, unsigned char second)
{
    // Both values change under one lock, but getFrequencyInit returns one per call, so a pair read
    // by two calls can span an update.
    std::lock_guard<std::mutex> lock(settingsMutex);
    frequency1 = first;
    frequency2 = second;
}

void SettingsAPI::setWelcomeMessageScreenInit(std::string line1, std::string line2)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    welcomeMessageScreenLine1 = std::move(line1);
    welcomeMessageScreenLine2 = std::move(line2);
}

void SettingsAPI::setInstructorRemoteIdInit(std::string remoteId)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    instructorRemoteId = std::move(remoteId);
}

void SettingsAPI::setWelcomeMessageRemoteInit(std::string text)
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    welcomeMessageRemote = std::move(text);
}

IVoteConstants::VoteMode SettingsAPI::getVoteMode()
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    return voteMode;
}

unsigned char SettingsAPI::getFrequencyInit(unsigned char frequencyNumber) const
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    switch (frequencyNumber) {
    case 1:
        return frequency1;
    case 2:
        return frequency2;
    // Numbers other than 1 and 2 are logged and answered with 'A', the same value as the default
    // frequency.
    default:
        BXDEBUG << "SettingsAPI::getFrequency(): Invalid frequencyNumber";
        return 'A';
    }
}

std::string SettingsAPI::getWelcomeMessageScreenInit(unsigned char lineNumber) const
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    switch (lineNumber) {
    case 1:
        return welcomeMessageScreenLine1;
    case 2:
        return welcomeMessageScreenLine2;
    default:
        BXDEBUG << "SettingsAPI::getWelcomeMessageScreenInit(): Invalid lineNumber";
        return std::string();
    }
}

std::string SettingsAPI::getInstructorRemoteIdInit() const
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    return instructorRemoteId;
}

std::string SettingsAPI::getWelcomeMessageRemoteInit() const
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    return welcomeMessageRemote;
}

unsigned int SettingsAPI::getScanTime() const
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    return scanTime;
}

// There is no setter and the model constructor leaves it alone, so this stays at the declared 250.
unsigned int SettingsAPI::getDoubleClickTime() const
{
    std::lock_guard<std::mutex> lock(settingsMutex);
    return doubleClickTime;
}

// The caller owns the new object. It holds only defaults until the setters are called or another
// object is assigned to it.
ISettingsAPI *getConcreteISettingsAPI()
{
    return new SettingsAPI;
}
