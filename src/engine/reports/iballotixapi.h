/*
 * Declares the calls that drive a vote source: its life cycle, the voting sessions handed to it,
 * and the station's texts, frequencies and login. Everything but construction and destruction is
 * pure virtual, so an implementation must supply each call. Only pointers to the engine types
 * appear, which is why forward declarations are enough.
 */
#pragma once

#include <string>

class IConnectBase;
class IProtocol;
class IVoteSessionMutators;

// The voting engine's single entry for the base-station vote source.
class IBallotixAPI
{
public:
    IBallotixAPI() = default;
    IBallotixAPI(const IBallotixAPI &) = delete;
    IBallotixAPI &operator=(const IBallotixAPI &) = delete;
    // Lets an implementation be deleted through a pointer to this interface.
    virtual ~IBallotixAPI() = default;

    virtual void reInit() = 0;
    virtual void run() = 0;
    virtual void stop() = 0;
    virtual bool startVotes(IVoteSessionMutators *session, const int &index) = 0;
    virtual bool sendScreenshot(IVoteSessionMutators *session, const int &index) = 0;
    virtual bool stopVotes(IVoteSessionMutators *session, const int &index) = 0;
    virtual bool startCaptureBaseCode(IVoteSessionMutators *session, const int &index) = 0;
    virtual bool stopCaptureBaseCode() = 0;
    virtual void printToScreenDevice(const std::string &text, const int &line) = 0;
    virtual bool setInstructorRemoteId(std::string remoteId) = 0;
    virtual bool setWelcomeMessage(std::string text) = 0;
    virtual bool changeFrequencies(unsigned char frequency1, unsigned char frequency2,
                                   std::string instructorRemoteId) = 0;
    virtual void soundFrequencies(unsigned int seconds, unsigned char frequency1,
                                  unsigned char frequency2) = 0;
    virtual void startLogin(std::string instructorRemoteId) = 0;
    virtual void stopRFActivity() = 0;
    virtual unsigned int getBaseFirmwareVersion() = 0;

    // Both pointers start as null and the destructor here deletes neither, so they need setting
    // before use.
    IProtocol *protocol = nullptr;
    IConnectBase *connectBase = nullptr;
};
