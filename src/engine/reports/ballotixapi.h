#pragma once

#include "engine/reports/iballotixapi.h"

#include <atomic>
#include <boost/thread/thread.hpp>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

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
// objects it uses. A thread that does not end within the stop time-out is
// logged as Critical and left behind, so that the program can still exit;
// the destructor then leaves the objects it may use in place.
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
    bool printToScreenDevice(const std::string &text, const int &line) override;
    bool setInstructorRemoteId(std::string remoteId) override;
    bool setWelcomeMessage(std::string text) override;
    bool changeFrequencies(unsigned char frequency1, unsigned char frequency2,
                           std::string instructorRemoteId) override;
    void soundFrequencies(unsigned int seconds, unsigned char frequency1, unsigned char frequency2) override;
    void startLogin(std::string instructorRemoteId) override;
    void stopRFActivity() override;
    unsigned int getBaseFirmwareVersion() override;

    bool isRunning() const;
    // The engine threads that have not yet left their body: 0 once stop()
    // has joined them all.
    int threadsRunning() const { return runningThreads.load(); }
    // How long stop() waits for each thread to end before it goes on without
    // it (a thread that never reaches an interruption point).
    void setStopTimeout(std::chrono::milliseconds timeout) { stopTimeout = timeout; }
    IInputReportsParser *getInputReportsParser() const { return inputReportsParser; }
    IBaseManagement *getBaseManagement() const { return baseManagement; }
    WriterBaseLoop *getWriter() const { return writer; }

private:
    void launchEventLoop();
    void launchConnect();
    void launchDeviceReader();
    void launchInputReportParser();
    void launchWriterLoop();
    void stopThread(std::unique_ptr<boost::thread> &thread, const char *name);
    template <typename Body> std::unique_ptr<boost::thread> startThread(Body body);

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
    // Threads stop() had to leave running; joined or left to the process's
    // end by the destructor.
    std::vector<std::unique_ptr<boost::thread>> abandonedThreads;
    std::atomic<int> runningThreads{0};
    std::chrono::milliseconds stopTimeout{10000};
};

// A new BallotixAPI on the two arguments and no settings model; the caller
// owns it.
IBallotixAPI *getConcreteIBallotixAPI(IBaseManagementEvents *events, ISettingsAPI *settingsAPI);
