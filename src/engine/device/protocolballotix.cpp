/*
 * Carries the voting engine's requests to the base station by two routes. Most operations call the
 * device object's ballotixBase functions; reset, the instructor remote commands, stopping RF and
 * the subcommands are looked up in the command table and queued as raw reports. Each operation
 * runs its body inside guarded, so an exception becomes a logged false. openBase chains the single
 * operations into the start-up sequence and records how each step went. It shares protocolMutex
 * with the two event readers, so no event is read through this class while an opening is running.
 */
#include "engine/device/protocolballotix.h"

#include "core/logs.h"
#include "engine/device/ihid.h"
#include "engine/device/isettingsapi.h"
#include "engine/device/isleeper.h"
#include "engine/device/ispecificationcollection.h"
#include "engine/device/iusbspecifications.h"
#include "engine/device/usbclickerexception.h"

#include <QDate>
#include <QTime>

#include <stdexcept>

namespace {

// The type under which sendCommand looks up its commands; it becomes byte 1 of the report, and the
// code from the list below becomes byte 2.
constexpr int tableCommandType = 1;

enum : int {
    commandStopRF = 18,
    commandSubCommand = 23,
    commandReset = 24,
    commandSetInstructor = 30,
    commandClearInstructor = 31,
    commandQueryInstructor = 32,
};

// Upper-case A to D only: 'D' passes, 'E' and 'a' do not. Both frequency operations test their two
// letters with it before the device is called.
bool frequencyLetter(unsigned char c)
{
    return c >= 'A' && c <= 'D';
}

void writeFailure(const char *operation, const QString &error)
{
    writeErrorLog(QtWarningMsg, QStringLiteral("ProtocolBallotix::%1(): error=%2 at %3 %4")
                                    .arg(QLatin1String(operation), error, QDate::currentDate().toString(),
                                         QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"))));
}

void logStepFailed(const char *step)
{
    BXWARNING << "ProtocolBallotix::openBase():" << step << "failed";
}

} // namespace

ProtocolBallotix::ProtocolBallotix(ISleeper *sleeper, ISpecificationCollection *specifications,
                                   ISettingsAPI *settings)
    : IProtocol(sleeper, specifications, settings)
{
}

// Runs the body and returns its answer; any exception is logged under the operation's name and
// answered with false. Guards nest: when a step called by openBase throws, the step's own guard
// catches it and openBase just sees false and goes on. An exception thrown in openBase's own body,
// for instance by engineSettings, ends the whole opening.
template <typename Body> bool ProtocolBallotix::guarded(const char *operation, Body body)
{
    try {
        return body();
    } catch (const UsbClickerException &e) {
        BXDEBUG << "Usb Clicker Protocol Exception catch";
        BXDEBUG << e.what();
        writeFailure(operation, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        writeFailure(operation, QStringLiteral("catch(...)"));
    }
    return false;
}

// Never returns null. A missing collection or device object throws instead, which the caller's
// guard turns into false, so the bodies can use the result unchecked.
IHID *ProtocolBallotix::device() const
{
    IHID *hid = specifications ? specifications->hid : nullptr;
    if (!hid)
        throw std::logic_error("no HID access object");
    return hid;
}

ISettingsAPI *ProtocolBallotix::engineSettings() const
{
    if (!settings)
        throw std::logic_error("no engine settings");
    return settings;
}

bool ProtocolBallotix::serialStation() const
{
    // Goes by the type recorded for the station found last and sends nothing to the station. Most
    // table operations ask this first and leave a serial station alone.
    return device()->getStationType() == BALLOTIX_DEVICE_24GHZ_SER;
}

bool ProtocolBallotix::sendCommand(int code, const unsigned char *payload, uint8_t length)
{
    // The collection is not tested for null here: every caller has first passed serialStation or
    // pingBasePlug, which fail without one. A code the table lacks gives false.
    IUSBSpecifications *command = specifications->Command(tableCommandType, code);
    return command && command->send(payload, length);
}

bool ProtocolBallotix::sendCommand(int code)
{
    IUSBSpecifications *command = specifications->Command(tableCommandType, code);
    return command && command->sendWithoutPayload();
}

bool ProtocolBallotix::pingBasePlug()
{
    return guarded("pingBasePlug", [&] {
        bool found = false;
        // The call's own success and the finding of a station are separate answers, and both are
        // needed. The call comes first because it is what sets found.
        return device()->isDeviceConnected(found) && found;
    });
}

bool ProtocolBallotix::openBase()
{
    return guarded("openBase", [&] {
        // Held for the whole sequence, so an opening waits for a read in progress and later reads
        // wait for the opening. The mutex is not recursive: the steps called below must not take
        // it, which is why only openBase and the two readers do.
        std::lock_guard<std::mutex> lock(protocolMutex);
        IHID *hid = device();
        BXDEBUG << "Prot::openBase ready? aa: " << hid->isDeviceOpen()
                << "spec doc #: " << specifications->specDocNumber;
        OpenBaseResult result;
        // Kept whatever way the opening ends.
        struct Keep
        {
            ProtocolBallotix *self;
            OpenBaseResult &result;
            // Runs on the early returns and on an exception too, so the steps reached so far are
            // stored and the rest stay false. keep is declared after result and so is destroyed
            // before it, while the reference is still valid. The separate resultMutex lets
            // getOpenBaseResult answer without waiting for an opening to finish.
            ~Keep()
            {
                std::lock_guard<std::mutex> lock(self->resultMutex);
                self->lastOpenBaseResult = result;
            }
        } keep{this, result};

        sleeper->sleepMedium();
        // Closes whatever is still open before opening again; the answer is ignored, so a failed
        // close does not stop the opening.
        hid->ballotixBaseClose();
        result.opened = hid->ballotixBaseOpen();
        if (!result.opened) {
            logStepFailed("opening the station");
            return false;
        }
        // The last step that can cut the sequence short by answering false. From here on a failed
        // step is only noted, and the remaining ones are still tried.
        result.connected = waitForDeviceConnectedAndReady();
        if (!result.connected) {
            logStepFailed("the connection test");
            return false;
        }
        const unsigned char frequency2 = engineSettings()->getFrequencyInit(2);
        const unsigned char frequency1 = engineSettings()->getFrequencyInit(1);
        result.frequencies = setFrequencies(frequency1, frequency2, true);
        // On a freshly opened station no vote runs, and this one answers false.
        result.votesStopped = stopVotes(IVoteConstants::MC, 0, 0);
        // The same remote ID goes out twice: here through the command table, then with the login
        // through the device object.
        result.instructorRemote = setSmartInstructorRemoteId(engineSettings()->getInstructorRemoteIdInit());
        result.login = startLogin(engineSettings()->getInstructorRemoteIdInit());
        result.line1 = PrintToScreenDevice(engineSettings()->getWelcomeMessageScreenInit(1), 1);
        result.line2 = PrintToScreenDevice(engineSettings()->getWelcomeMessageScreenInit(2), 2);

        if (!result.frequencies)
            logStepFailed("setting the room code");
        // False is the normal answer of a serial station here, so only the first-generation
        // station gets a warning.
        if (!result.instructorRemote && hid->getStationType() == BALLOTIX_DEVICE_FIRSTGEN_HID)
            logStepFailed("setting the instructor remote");
        if (!result.login)
            logStepFailed("entering login");
        if (!result.line1)
            logStepFailed("LCD line 1");
        if (!result.line2)
            logStepFailed("LCD line 2");
        return result.isOpen();
    });
}

OpenBaseResult ProtocolBallotix::getOpenBaseResult() const
{
    std::lock_guard<std::mutex> lock(resultMutex);
    return lastOpenBaseResult;
}

bool ProtocolBallotix::closeBase()
{
    return guarded("closeBase", [&] { return device()->ballotixBaseClose(); });
}

bool ProtocolBallotix::resetBase()
{
    return guarded("resetBase", [&] {
        if (serialStation()) {
            sleeper->sleepShort();
            return true;
        }
        // The pause follows whether or not the command was queued. For a serial station the pause
        // is all that happens, and the answer is true.
        const bool sent = sendCommand(commandReset);
        sleeper->sleepShort();
        return sent;
    });
}

bool ProtocolBallotix::isDeviceConnectedAndReady()
{
    return guarded("isDeviceConnectedAndReady", [&] {
        bool found = false;
        return device()->isDeviceConnected(found) && found;
    });
}

bool ProtocolBallotix::waitForDeviceConnectedAndReady()
{
    return guarded("waitForDeviceConnectedAndReady", [&] {
        BXDEBUG << "waitForDeviceConnectedAndReady()";
        // Tests once, with no retry or loop. Unlike isDeviceConnectedAndReady, which looks for
        // attached stations, this asks about the station that was opened.
        return device()->ballotixBaseIsConnected();
    });
}

bool ProtocolBallotix::readDeviceTimeOut(unsigned char *buffer, int size, BallotixEventData *event,
                                         bool *gotData, int timeoutMs)
{
    return guarded("readDeviceTimeOut", [&] {
        std::lock_guard<std::mutex> lock(protocolMutex);
        return device()->readDeviceTimeOut(buffer, size, event, gotData, timeoutMs);
    });
}

int ProtocolBallotix::readDeviceEvents(BallotixEventData *events, int capacity, int timeoutMs)
{
    // Stays -1 if the body throws, so the caller gets the same answer as when no station can
    // deliver events. The guard's own result is not needed: 0 events taken is a valid answer, and
    // the count says it all.
    int taken = -1;
    guarded("readDeviceEvents", [&] {
        std::lock_guard<std::mutex> lock(protocolMutex);
        taken = device()->readDeviceEvents(events, capacity, timeoutMs);
        return taken >= 0;
    });
    return taken;
}

bool ProtocolBallotix::setFrequencies(unsigned char frequency1, unsigned char frequency2, bool flag)
{
    return guarded("setFrequencies", [&] {
        BXDEBUG.nospace() << "Frequencies: " << frequency1 - 32 << "\t" << int(frequency2);
        if (!frequencyLetter(frequency1) || !frequencyLetter(frequency2)) {
            BXDEBUG << "Invalid frequency values: ASCII received:" << int(frequency1) << int(frequency2);
            return false;
        }
        if (!device()->ballotixBaseSetFrequencies(frequency1, frequency2, flag)) {
            BXDEBUG << "Error sending frequencies";
            return false;
        }
        return true;
    });
}

bool ProtocolBallotix::soundFrequencies(unsigned char frequency1, unsigned char frequency2,
                                        unsigned int seconds)
{
    return guarded("soundFrequencies", [&] {
        BXDEBUG.nospace() << "Sounding frequencies: " << frequency1 - 32 << "&" << int(frequency2) << " for "
                          << (seconds & 0xFF) << " seconds";
        // 1 and 30 seconds are accepted, 0 and 31 are refused before the device is called.
        if (!frequencyLetter(frequency1) || !frequencyLetter(frequency2) || seconds < 1 || seconds > 30) {
            BXDEBUG << "Invalid frequency values or time value: ASCII received:" << int(frequency1)
                    << int(frequency2) << "time:" << seconds;
            return false;
        }
        if (!device()->ballotixBaseSoundFrequencies(frequency1, frequency2, seconds)) {
            BXDEBUG << "Error entering in STOP POLL mode";
            return false;
        }
        return true;
    });
}

bool ProtocolBallotix::startVotes(IVoteConstants::VoteMode mode, int numOfQuestions, int quizId)
{
    return guarded("startVotes", [&] {
        // The mode is stored before the station is asked and stays stored if the station then
        // refuses the vote.
        engineSettings()->setVoteMode(mode);
        return device()->ballotixBaseStartVotes(mode, numOfQuestions, quizId);
    });
}

bool ProtocolBallotix::prepareStopVotes()
{
    return guarded("prepareStopVotes", [&] {
        if (serialStation())
            return false;
        // Sent after type 1 and code 23, so the report begins 00 01 17 01 03 07. True means only
        // that it was queued.
        const unsigned char payload[] = {0x01, 0x03, 0x07};
        return sendCommand(commandSubCommand, payload, sizeof payload);
    });
}

bool ProtocolBallotix::stopVotes(IVoteConstants::VoteMode mode, int numOfQuestions, int quizId)
{
    return guarded("stopVotes",
                   [&] { return device()->ballotixBaseStopVotes(mode, numOfQuestions, quizId); });
}

bool ProtocolBallotix::startLogin(std::string instructorRemoteId)
{
    return guarded("startLogin", [&] {
        BXDEBUG << instructorRemoteId.c_str();
        BXDEBUG << "Going to set Instructor Remote Id" << instructorRemoteId.c_str();
        // An ID that fails validation does not fail the login: it falls through to a login without
        // an instructor remote, so a true answer does not prove that the remote was set.
        if (IVoteConstants::validateClickerID(instructorRemoteId)) {
            unsigned char id[IVoteConstants::clickerIDLengthChar];
            IVoteConstants::convertStringyToCharClickerID(instructorRemoteId, id,
                                                          IVoteConstants::clickerIDLengthChar);
            BXDEBUG << int(id[0]) << int(id[1]) << int(id[2]) << int(id[3]);
            return device()->ballotixBaseEnterLogin(id);
        }
        // Login without an instructor remote.
        return device()->ballotixBaseEnterLogin(nullptr);
    });
}

bool ProtocolBallotix::stopLogin()
{
    return guarded("stopLogin", [&] { return device()->ballotixBaseExitLogin(); });
}

bool ProtocolBallotix::getBaseFirmwareVersion(unsigned int &version)
{
    return guarded("getBaseFirmwareVersion", [&] { return device()->ballotixBaseFirmwareVersion(version); });
}

bool ProtocolBallotix::PrintToScreenDevice(std::string text, unsigned short lineNumber)
{
    return guarded("PrintToScreenDevice",
                   [&] { return device()->ballotixBaseSetFrontDisplayLine(text.c_str(), lineNumber); });
}

bool ProtocolBallotix::setSmartInstructorRemoteId(std::string instructorRemoteId)
{
    return guarded("setSmartInstructorRemoteId", [&] {
        if (serialStation())
            return false;
        // An empty ID or "0" asks for no instructor remote and clears it. Any other ID must pass
        // validation; otherwise the answer is false and nothing is sent.
        if (instructorRemoteId.empty() || instructorRemoteId == "0")
            return clearInstructorRemoteId();
        if (IVoteConstants::validateClickerID(instructorRemoteId))
            return setInstructorRemoteId(instructorRemoteId);
        return false;
    });
}

bool ProtocolBallotix::setWelcomeMessage(std::string text)
{
    return guarded("setWelcomeMessage", [&] {
        BXDEBUG << "Welcome message to be sent:" << text.c_str();
        // Looks for an attached station first, so without one the text never reaches the device
        // object.
        if (!pingBasePlug())
            return false;
        return device()->ballotixBaseSetWelcomeMessageForRemote(text.c_str());
    });
}

bool ProtocolBallotix::setInstructorRemoteId(std::string instructorRemoteId)
{
    return guarded("setInstructorRemoteId", [&] {
        if (!pingBasePlug())
            return false;
        BXDEBUG << "Going to set Instructor Remote Id" << instructorRemoteId.c_str();
        if (!IVoteConstants::validateClickerID(instructorRemoteId)) {
            BXDEBUG << "Invalid InstructorID";
            return false;
        }
        unsigned char id[IVoteConstants::clickerIDLengthChar];
        IVoteConstants::convertStringyToCharClickerID(instructorRemoteId, id,
                                                      IVoteConstants::clickerIDLengthChar);
        BXDEBUG << int(id[0]) << int(id[1]) << int(id[2]) << int(id[3]);
        // The station takes the three ID bytes; it works out the check byte.
        return sendCommand(commandSetInstructor, id, 3);
    });
}

bool ProtocolBallotix::getInstructorRemoteId()
{
    return guarded("getInstructorRemoteId", [&] {
        if (serialStation())
            return false;
        // Only queues the query: true does not mean that an ID came back, and none is returned
        // here.
        return sendCommand(commandQueryInstructor);
    });
}

bool ProtocolBallotix::clearInstructorRemoteId()
{
    return guarded("clearInstructorRemoteId", [&] {
        BXDEBUG << "Going to clear Instructor Remote Id";
        if (serialStation())
            return false;
        return sendCommand(commandClearInstructor);
    });
}

bool ProtocolBallotix::stopRFActivity()
{
    return guarded("stopRFActivity", [&] {
        BXDEBUG << "Stopping RF activities";
        if (serialStation())
            return false;
        // The pause comes before the command here, whereas resetBase pauses after it.
        sleeper->sleepShort();
        return sendCommand(commandStopRF);
    });
}

bool ProtocolBallotix::queryBaseFirmwareVersion()
{
    return guarded("queryBaseFirmwareVersion", [&] {
        if (serialStation())
            return false;
        // Shares code 23 with prepareStopVotes and clearBaseStatusInfo; the first payload byte
        // tells them apart. Only the request is queued, while getBaseFirmwareVersion returns the
        // number itself.
        const unsigned char payload[] = {0x04};
        return sendCommand(commandSubCommand, payload, sizeof payload);
    });
}

bool ProtocolBallotix::clearBaseStatusInfo()
{
    return guarded("clearBaseStatusInfo", [&] {
        if (serialStation())
            return false;
        // The report begins 00 01 17 05, with zeros after it.
        const unsigned char payload[] = {0x05};
        return sendCommand(commandSubCommand, payload, sizeof payload);
    });
}
