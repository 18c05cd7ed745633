#pragma once

#include "engine/reports/iballotixapi.h"

#include <boost/thread/thread.hpp>
#include <memory>
#include <mutex>

class BallotixSettings;
class DeviceIDHID;
class HIDHIDAPI;
class IBaseDataEvents;
class IBaseManagement;
class IBaseManagementEvents;
class IDeviceReader;
class IEventLoop;
class IInputReportsParser;
class IRawData;
class ISettingsAPI;
class ISleeper;
class ISpecificationCollection;
class WriterBaseLoop;

// Builds and owns the whole engine, runs it on five threads (timer event
// loop, connect loop, device reader, input-report parser, output-report
// writer) and offers the vote source's operations on the GUI thread.
//
// stop() and the destructor interrupt the threads and join them in start
// order, then the destructor closes the station: no thread outlives the
// objects it uses.
class BallotixAPI : public IBallotixAPI
{
public:
    // Events and settings API are not owned; the settings model may be null.
    BallotixAPI(IBaseManagementEvents *events, ISettingsAPI *settingsAPI, BallotixSettings *settings);
    ~BallotixAPI() override;

    void reInit() override;
    // Starts the threads once; a second call does nothing.
    void run() override;
    // Ends and joins the threads that were started; idempotent.
    void stop() override;
    // The protocol's answer: a station may refuse a mode (a 2.4 GHz station
    // takes multiple choice only), and polling control must know.
    bool startVotes(IVoteSessionMutators *session, const int &index) override;
    bool sendScreenshot(IVoteSessionMutators *session, const int &index) override;
    bool stopVotes(IVoteSessionMutators *session, const int &index) override;
    bool startCaptureBaseCode(IVoteSessionMutators *session, const int &index) override;
    bool stopCaptureBaseCode() override;
    void printToScreenDevice(const std::string &text, const int &line) override;
    bool setInstructorRemoteId(std::string remoteId) override;
    bool setWelcomeMessage(std::string text) override;
    bool changeFrequencies(unsigned char frequency1, unsigned char frequency2,
                           std::string instructorRemoteId) override;
    void soundFrequencies(unsigned int seconds, unsigned char frequency1, unsigned char frequency2) override;
    void startLogin(std::string instructorRemoteId) override;
    void stopRFActivity() override;
    unsigned int getBaseFirmwareVersion() override;

    bool isRunning() const;
    IInputReportsParser *getInputReportsParser() const { return inputReportsParser; }
    IBaseManagement *getBaseManagement() const { return baseManagement; }
    WriterBaseLoop *getWriter() const { return writer; }

private:
    void launchEventLoop();
    void launchConnect();
    void launchDeviceReader();
    void launchInputReportParser();
    void launchWriterLoop();
    void stopThread(std::unique_ptr<boost::thread> &thread);

    IBaseManagementEvents *baseManagementEvents;
    ISettingsAPI *settingsAPI;
    BallotixSettings *settings;
    IBaseManagement *baseManagement = nullptr;
    IEventLoop *eventLoop = nullptr;
    IDeviceReader *deviceReader = nullptr;
    IRawData *rawData = nullptr;
    IBaseDataEvents *baseDataEvents = nullptr;
    IInputReportsParser *inputReportsParser = nullptr;
    ISleeper *connectSleeper = nullptr;
    WriterBaseLoop *writer = nullptr;

    // Built here and used through the protocol, the writer and the table.
    ISleeper *sleeper = nullptr;
    DeviceIDHID *deviceID = nullptr;
    HIDHIDAPI *hid = nullptr;
    ISpecificationCollection *specifications = nullptr;

    mutable std::mutex threadsMutex;
    std::unique_ptr<boost::thread> eventLoopThread, connectThread, deviceReaderThread,
        inputReportParserThread, writerThread;
};

// A new BallotixAPI on the two arguments and no settings model; the caller
// owns it.
IBallotixAPI *getConcreteIBallotixAPI(IBaseManagementEvents *events, ISettingsAPI *settingsAPI);
