#pragma once

#include "engine/device/isettingsapi.h"

#include <mutex>

class BallotixSettings;

// The engine's own copy of the settings it uses. Written on the GUI thread,
// read on the connect and parser threads: every access holds the mutex and
// texts are returned as copies, so no reader sees half a replaced text.
class SettingsAPI : public ISettingsAPI
{
public:
    SettingsAPI();
    // Takes the values from the settings model once; later changes arrive
    // through the setters.
    explicit SettingsAPI(const BallotixSettings *settings);
    SettingsAPI(const SettingsAPI &other);
    SettingsAPI(SettingsAPI &&other);
    SettingsAPI &operator=(const SettingsAPI &other);
    SettingsAPI &operator=(SettingsAPI &&other);

    void setVoteMode(IVoteConstants::VoteMode mode) override;
    void setFrequenciesInit(unsigned char frequency1, unsigned char frequency2) override;
    void setWelcomeMessageScreenInit(std::string line1, std::string line2) override;
    void setInstructorRemoteIdInit(std::string remoteId) override;
    void setWelcomeMessageRemoteInit(std::string text) override;
    IVoteConstants::VoteMode getVoteMode() override;
    unsigned char getFrequencyInit(unsigned char frequencyNumber) const override;
    std::string getWelcomeMessageScreenInit(unsigned char lineNumber) const override;
    std::string getInstructorRemoteIdInit() const override;
    std::string getWelcomeMessageRemoteInit() const override;
    unsigned int getScanTime() const override;
    unsigned int getDoubleClickTime() const override;

private:
    void copyValues(const SettingsAPI &other);

    // Multiple choice until the first vote is started: the parser reads the
    // mode for every vote, also for one that arrives before any start.
    IVoteConstants::VoteMode voteMode = IVoteConstants::MC;
    unsigned char frequency1 = 'A';
    unsigned char frequency2 = 'A';
    unsigned int scanTime = 3;
    unsigned int doubleClickTime = 250;
    std::string welcomeMessageScreenLine1 = "Ballotix System";
    std::string welcomeMessageScreenLine2;
    std::string instructorRemoteId;
    std::string welcomeMessageRemote = "WELCOME";
    mutable std::mutex settingsMutex;
};
