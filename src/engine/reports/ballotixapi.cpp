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
    return letter >= 'A' && letter <= 'D';
}

} // namespace

BallotixAPI::BallotixAPI(IBaseManagementEvents *events, ISettingsAPI *settingsAPI, BallotixSettings *settings)
    : baseManagementEvents(events), settingsAPI(settingsAPI), settings(settings)
{
    baseManagement = new BaseManagement(baseManagementEvents);
    sleeper = new SleeperBoost;
    deviceID = new DeviceIDHID(0x1881, 0x0150);
    hid = new HIDHIDAPI(deviceID);
    writer = new WriterBaseLoop(hid, sleeper, 64);
    specifications = new SpecificationCollectionBallotix1479F03Rev7(hid, writer);
    protocol = new ProtocolBallotix(sleeper, specifications, settingsAPI);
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
    // The threads are gone: nothing reads the station any more. A station
    // left polling would keep collecting votes nobody receives.
    if (baseManagement->isBaseOpen())
        protocol->stopVotes(settingsAPI ? settingsAPI->getVoteMode() : IVoteConstants::MC, 0, 0);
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
    if (eventLoopThread)
        return;
    eventLoopThread = std::make_unique<boost::thread>([this] { launchEventLoop(); });
    connectThread = std::make_unique<boost::thread>([this] { launchConnect(); });
    deviceReaderThread = std::make_unique<boost::thread>([this] { launchDeviceReader(); });
    inputReportParserThread = std::make_unique<boost::thread>([this] { launchInputReportParser(); });
    writerThread = std::make_unique<boost::thread>([this] { launchWriterLoop(); });
}

bool BallotixAPI::isRunning() const
{
    std::lock_guard<std::mutex> lock(threadsMutex);
    return eventLoopThread != nullptr;
}

void BallotixAPI::stopThread(std::unique_ptr<boost::thread> &thread)
{
    if (!thread)
        return;
    // The station protocol catches every exception of an operation, the
    // interruption too: a thread inside one is interrupted again until it
    // reaches an interruption point outside.
    for (;;) {
        thread->interrupt();
        if (thread->try_join_for(boost::chrono::milliseconds(20)))
            break;
    }
    thread.reset();
}

void BallotixAPI::stop()
{
    std::lock_guard<std::mutex> lock(threadsMutex);
    if (eventLoopThread)
        eventLoop->getIoService().stop();
    stopThread(eventLoopThread);
    stopThread(connectThread);
    stopThread(deviceReaderThread);
    stopThread(inputReportParserThread);
    stopThread(writerThread);
}

void BallotixAPI::reInit()
{
    inputReportsParser->setVoteSessionMutators(nullptr);
}

bool BallotixAPI::startVotes(IVoteSessionMutators *session, const int &)
{
    if (!session) {
        BXDEBUG << noSessionLine;
        return false;
    }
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
        return protocol->stopVotes(IVoteConstants::MC, 0, 0);
    }
    inputReportsParser->setVoteSessionMutators(session);
    return protocol->stopVotes(session->getVoteMode(), session->getNumOfQuestions(), session->getQuizID());
}

bool BallotixAPI::startCaptureBaseCode(IVoteSessionMutators *session, const int &)
{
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

void BallotixAPI::printToScreenDevice(const std::string &text, const int &line)
{
    protocol->PrintToScreenDevice(text, static_cast<unsigned short>(line));
}

bool BallotixAPI::setInstructorRemoteId(std::string remoteId)
{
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
    if (!validFrequency(frequency1) || !validFrequency(frequency2))
        return false;
    settingsAPI->setFrequenciesInit(frequency1, frequency2);
    if (!protocol->setFrequencies(frequency1, frequency2, true))
        return false;
    return protocol->startLogin(instructorRemoteId);
}

void BallotixAPI::soundFrequencies(unsigned int seconds, unsigned char frequency1, unsigned char frequency2)
{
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
    protocol->PrintToScreenDevice("Ballotix System", 1);
    protocol->PrintToScreenDevice("    USB Base    ", 2);
}

unsigned int BallotixAPI::getBaseFirmwareVersion()
{
    unsigned int version = 0;
    if (protocol->getBaseFirmwareVersion(version))
        return version;
    return inputReportsParser->getBaseFirmwareVersion();
}

IBallotixAPI *getConcreteIBallotixAPI(IBaseManagementEvents *events, ISettingsAPI *settingsAPI)
{
    return new BallotixAPI(events, settingsAPI, nullptr);
}
