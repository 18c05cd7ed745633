/*
 * Wires the station engine together, runs its loops on five threads and passes the vote source's
 * operations to the protocol. The device reader and the input-report parser are joined through the
 * shared rawData and baseDataEvents. Operations that carry a vote session hand it to the parser
 * before any command goes to the station. run() starts the threads, and stop() must have ended
 * them before the destructor may close the station and free the parts. threadsMutex guards the
 * thread pointers in run(), stop() and isRunning().
 */
#include "engine/reports/ballotixapi.h"

#include "core/logs.h"
#include "engine/device/deviceidhid.h"
#include "engine/device/hidhidapi.h"
#include "engine/device/isettingsapi.h"
#include "engine/device/protocolballotix.h"
#include "engine/device/sleeperboost.h"
#include "engine/device/specificationcollectionballotix1479f03rev7.h"
#include "engine/device/writerbaseloop.h"
#include "engine/reports/basedataevents.h"
#include "engine/reports/basemanagement.h"
#include "engine/reports/connectbase.h"
#include "engine/reports/devicereader.h"
#include "engine/reports/eventloop.h"
#include "engine/reports/inputreportsparser.h"
#include "engine/reports/irawdata.h"
#include "engine/vote/ivotesessionmutators.h"

#include <boost/chrono.hpp>

namespace {

const char *const noSessionLine = "Trying to poll votes while iVoteSessionMutators is not initialized.";

bool validFrequency(unsigned char letter)
{
    // Capital letters only: 'A' and 'D' pass, 'a' and 'E' do not.
    return letter >= 'A' && letter <= 'D';
}

} // namespace

BallotixAPI::BallotixAPI(IBaseManagementEvents *events, ISettingsAPI *settingsAPI, BallotixSettings *settings)
    : baseManagementEvents(events), settingsAPI(settingsAPI), settings(settings)
{
    // The order matters: each constructor below receives pointers made above it. The writer needs
    // hid and sleeper, the specifications need hid and writer, and the protocol needs the
    // specifications.
    baseManagement = new BaseManagement(baseManagementEvents);
    sleeper = new SleeperBoost;
    deviceID = new DeviceIDHID(0x1881, 0x0150);
    hid = new HIDHIDAPI(deviceID);
    writer = new WriterBaseLoop(hid, sleeper, 64);
    specifications = new SpecificationCollectionBallotix1479F03Rev7(hid, writer);
    protocol = new ProtocolBallotix(sleeper, specifications, settingsAPI);
    // The connect loop gets its own sleeper, apart from the one the writer and the protocol share.
    connectSleeper = new SleeperBoost;
    rawData = new IRawData;
    eventLoop = new EventLoop;
    baseDataEvents = new BaseDataEvents;
    deviceReader = new DeviceReader(protocol, baseDataEvents, baseManagement, rawData, settings);
    inputReportsParser =
        new InputReportsParser(eventLoop, rawData, baseDataEvents, baseManagement, settingsAPI);
    connectBase = new ConnectBase(connectSleeper, protocol, baseManagement, inputReportsParser);
}

BallotixAPI::~BallotixAPI()
{
    stop();
    // A thread stop() left behind may have ended since; one that has not may
    // still use every object below, so they stay as they are.
    bool stuck = false;
    for (std::unique_ptr<boost::thread> &thread : abandonedThreads) {
        thread->interrupt();
        // A wait of zero only asks whether the thread has ended; the long wait was already spent
        // in stopThread().
        if (thread->try_join_for(boost::chrono::milliseconds(0)))
            thread.reset();
        else
            stuck = true;
    }
    if (stuck) {
        writeErrorLog(QtCriticalMsg,
                      QStringLiteral("BallotixAPI::~BallotixAPI(): engine threads still running; "
                                     "the station and the engine are left to the process's end"));
        BXCRITICAL << "engine threads still running at the engine's end: station and engine left in place";
        // Entries reset above are null and skipped. Detaching gives up the handle while the thread
        // runs on, and the return below skips the deletes, so the engine objects it may be using
        // stay allocated.
        for (std::unique_ptr<boost::thread> &thread : abandonedThreads) {
            if (thread)
                thread->detach();
        }
        return;
    }
    // The threads are gone: nothing reads the station any more. A station
    // left polling would keep collecting votes nobody receives.
    if (baseManagement->isBaseOpen())
        protocol->stopVotes(settingsAPI ? settingsAPI->getVoteMode() : IVoteConstants::MC, 0, 0);
    // Closing comes after the stop command, which still needs the station, and before the deletes.
    // These run in exact reverse of construction, so an object goes before the ones it holds
    // pointers to.
    protocol->closeBase();
    delete connectBase;
    delete inputReportsParser;
    delete deviceReader;
    delete baseDataEvents;
    delete eventLoop;
    delete rawData;
    delete connectSleeper;
    delete protocol;
    delete specifications;
    delete writer;
    delete hid;
    delete deviceID;
    delete sleeper;
    delete baseManagement;
}

void BallotixAPI::launchEventLoop()
{
    eventLoop->run();
}

void BallotixAPI::launchConnect()
{
    BXDEBUG << "launchConnect()";
    connectBase->connectLoop();
}

void BallotixAPI::launchDeviceReader()
{
    // Made here, not on the GUI thread at start-up: the reader refills them.
    rawData->prefillSpares(IRawData::spareLimit);
    // The loop has no exit condition. It ends when an exception leaves readDevice(), which is how
    // an interruption from stopThread() gets out.
    for (;;)
        deviceReader->readDevice();
}

void BallotixAPI::launchInputReportParser()
{
    inputReportsParser->listenWait();
}

void BallotixAPI::launchWriterLoop()
{
    BXDEBUG << "Going to run writer thread";
    writer->writerLoop();
}

void BallotixAPI::run()
{
    std::lock_guard<std::mutex> lock(threadsMutex);
    // This one pointer stands for all five threads: it is set first here, and stop() leaves it
    // null again.
    if (eventLoopThread)
        return;
    eventLoopThread = startThread([this] { launchEventLoop(); });
    connectThread = startThread([this] { launchConnect(); });
    deviceReaderThread = startThread([this] { launchDeviceReader(); });
    inputReportParserThread = startThread([this] { launchInputReportParser(); });
    writerThread = startThread([this] { launchWriterLoop(); });
}

template <typename Body> std::unique_ptr<boost::thread> BallotixAPI::startThread(Body body)
{
    // Counted before the thread exists and until its body is left, however
    // it is left (an interruption leaves it by exception).
    struct Counted
    {
        std::atomic<int> &count;
        ~Counted() { --count; }
    };
    ++runningThreads;
    return std::make_unique<boost::thread>([this, body] {
        // Declared first in the thread's body, so its destructor lowers the count after body() has
        // returned or been unwound.
        Counted counted{runningThreads};
        body();
    });
}

bool BallotixAPI::isRunning() const
{
    std::lock_guard<std::mutex> lock(threadsMutex);
    return eventLoopThread != nullptr;
}

// The caller holds threadsMutex. A null pointer means not started or already stopped, which is
// what lets stop() be called twice. The pointer is null on return in either outcome: the thread
// was joined, or its handle went to abandonedThreads.
void BallotixAPI::stopThread(std::unique_ptr<boost::thread> &thread, const char *name)
{
    if (!thread)
        return;
    // The station protocol catches every exception of an operation, the
    // interruption too: a thread inside one is interrupted again until it
    // reaches an interruption point outside; within a bound, so that a thread
    // that never does cannot keep the program from exiting.
    const auto deadline = std::chrono::steady_clock::now() + stopTimeout;
    // Each turn interrupts, waits up to 20 ms and then looks at the clock, so the bound is overrun
    // by about one wait at most. The deadline is made anew for each thread: if all five hang,
    // stop() takes about five times stopTimeout.
    for (;;) {
        thread->interrupt();
        if (thread->try_join_for(boost::chrono::milliseconds(20)))
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            writeErrorLog(QtCriticalMsg,
                          QStringLiteral("BallotixAPI::stop(): the %1 thread did not end within %2 ms; the "
                                         "shut-down goes on without it")
                              .arg(QLatin1String(name))
                              .arg(qlonglong(stopTimeout.count())));
            BXCRITICAL << "the" << name << "thread did not end within" << qlonglong(stopTimeout.count())
                       << "ms";
            // Kept rather than dropped, so that the destructor can try the join once more before
            // it decides whether to free the engine.
            abandonedThreads.push_back(std::move(thread));
            return;
        }
    }
    thread.reset();
}

void BallotixAPI::stop()
{
    // Held through all the joins: run() and isRunning() on another thread block until the
    // shut-down is over.
    std::lock_guard<std::mutex> lock(threadsMutex);
    // Stopping the io_service makes its run() return. An interruption is noticed only at
    // Boost.Thread's interruption points, so it might not wake a thread waiting there.
    if (eventLoopThread)
        eventLoop->getIoService().stop();
    stopThread(eventLoopThread, "timer event loop");
    stopThread(connectThread, "connect");
    stopThread(deviceReaderThread, "device reader");
    stopThread(inputReportParserThread, "input-report parser");
    stopThread(writerThread, "writer");
}

void BallotixAPI::reInit()
{
    // Takes the vote session away from the parser; the next start, stop or capture with a session
    // sets one again.
    inputReportsParser->setVoteSessionMutators(nullptr);
}

bool BallotixAPI::startVotes(IVoteSessionMutators *session, const int &)
{
    if (!session) {
        BXDEBUG << noSessionLine;
        return false;
    }
    // Set before the station starts polling, so that the first votes already find their session.
    inputReportsParser->setVoteSessionMutators(session);
    return protocol->startVotes(session->getVoteMode(), session->getNumOfQuestions(), session->getQuizID());
}

bool BallotixAPI::sendScreenshot(IVoteSessionMutators *, const int &)
{
    return true;
}

bool BallotixAPI::stopVotes(IVoteSessionMutators *session, const int &)
{
    if (!session) {
        BXDEBUG << noSessionLine;
        // Unlike startVotes(), a missing session does not hold back the command: the station may
        // still be polling, so it gets a stop with multiple choice and zeros.
        return protocol->stopVotes(IVoteConstants::MC, 0, 0);
    }
    inputReportsParser->setVoteSessionMutators(session);
    return protocol->stopVotes(session->getVoteMode(), session->getNumOfQuestions(), session->getQuizID());
}

bool BallotixAPI::startCaptureBaseCode(IVoteSessionMutators *session, const int &)
{
    // No command goes to the station here. A null session leaves the parser with the one it had,
    // and the result is true either way.
    if (!session)
        BXDEBUG << noSessionLine;
    else
        inputReportsParser->setVoteSessionMutators(session);
    return true;
}

bool BallotixAPI::stopCaptureBaseCode()
{
    return true;
}

bool BallotixAPI::printToScreenDevice(const std::string &text, const int &line)
{
    return protocol->PrintToScreenDevice(text, static_cast<unsigned short>(line));
}

bool BallotixAPI::setInstructorRemoteId(std::string remoteId)
{
    // Settings and parser take the new ID before the station is asked. The result is the station's
    // answer alone, so false does not mean that the old ID is still in use there.
    settingsAPI->setInstructorRemoteIdInit(remoteId);
    inputReportsParser->setInstructorRemoteId(remoteId);
    return protocol->setSmartInstructorRemoteId(remoteId);
}

bool BallotixAPI::setWelcomeMessage(std::string text)
{
    settingsAPI->setWelcomeMessageRemoteInit(text);
    return protocol->setWelcomeMessage(text);
}

bool BallotixAPI::changeFrequencies(unsigned char frequency1, unsigned char frequency2,
                                    std::string instructorRemoteId)
{
    // Both letters are checked before anything is stored or sent: 'A' with 'E' returns false and
    // changes nothing.
    if (!validFrequency(frequency1) || !validFrequency(frequency2))
        return false;
    // The settings keep the new pair even if the station then refuses it. Login starts only after
    // the station has accepted the frequencies, and its answer becomes the result.
    settingsAPI->setFrequenciesInit(frequency1, frequency2);
    if (!protocol->setFrequencies(frequency1, frequency2, true))
        return false;
    return protocol->startLogin(instructorRemoteId);
}

void BallotixAPI::soundFrequencies(unsigned int seconds, unsigned char frequency1, unsigned char frequency2)
{
    // The protocol takes the duration last, while this method takes it first.
    if (protocol->soundFrequencies(frequency1, frequency2, seconds))
        BXDEBUG << "Test frequencies sent successfully";
    else
        BXDEBUG << "Test frequencies not sent";
}

void BallotixAPI::startLogin(std::string instructorRemoteId)
{
    if (protocol->startLogin(instructorRemoteId))
        BXDEBUG << "Login started successfully";
    else
        BXDEBUG << "Error on start login command";
}

void BallotixAPI::stopRFActivity()
{
    if (protocol->stopRFActivity())
        BXDEBUG << "Stopped any RF activity";
    else
        BXDEBUG << "Error stopping RF activities";
    // Both screen lines are written whether or not the stop succeeded.
    protocol->PrintToScreenDevice("Ballotix System", 1);
    protocol->PrintToScreenDevice("    USB Base    ", 2);
}

unsigned int BallotixAPI::getBaseFirmwareVersion()
{
    unsigned int version = 0;
    // The station is asked first; if that fails, the parser's value is returned instead.
    if (protocol->getBaseFirmwareVersion(version))
        return version;
    return inputReportsParser->getBaseFirmwareVersion();
}

IBallotixAPI *getConcreteIBallotixAPI(IBaseManagementEvents *events, ISettingsAPI *settingsAPI)
{
    return new BallotixAPI(events, settingsAPI, nullptr);
}
