/*
 * Runs polls over a web service whose XML replies come through a facade. openSession looks the
 * course up and obtains a session id, startVotes sets up an intake for the question and starts a
 * collector thread, and that thread sorts fetched votes into the intakes by question number until
 * the vote status tells it to wind down. stopVotes and closeSession then end the poll and the
 * session at the server. Without a session id both startVotes and stopVotes refuse. The mutex
 * guards the intakes, and a collector holds it for its whole run, so other methods that lock it
 * wait.
 */
#include "webvoting/ballotixwebbase.h"

#include "cloud/registerinstrparameters.h"
#include "cloud/webvotes.h"
#include "core/ballotixvariables.h"
#include "core/logs.h"
#include "core/modalbox.h"
#include "engine/device/sleeperboost.h"
#include "engine/qt/basemanagementeventsqt.h"
#include "engine/qt/errresp.h"
#include "engine/vote/ivotesession.h"
#include "polling/controller/sessionsparameters.h"
#include "shell/startwindow/splash.h"
#include "webvoting/ballotixzumanager.h"
#include "webvoting/ballotixzusettings.h"
#include "webvoting/iwebclickerapi.h"
#include "webvoting/webbasemanagement.h"

#include <QMessageBox>
#include <QTimer>
#include <QXmlStreamReader>

#include <vector>

namespace {

// Compared with the whole reply, so it has to match the facade's text letter for letter.
const char networkErrorReply[] = "Network error";

// Calls read for every start element of the reply, in order, until it
// returns false or the reply ends or stops being well-formed XML.
template <typename Read> void readStartElements(const std::string &reply, Read read)
{
    QXmlStreamReader reader(QByteArray::fromStdString(reply));
    // With namespace processing off, an undeclared prefix in a reply is not a parse error that
    // would end the reading early.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Only the element's name is logged, as its attributes may hold personal details.
        BXDEBUG << QStringLiteral("<%1>").arg(reader.name());
        if (!read(reader))
            return;
    }
}

// A missing attribute gives an empty string, which toInt() in readVotes turns into 0.
QString attribute(const QXmlStreamReader &reader, const char *name)
{
    return reader.attributes().value(QLatin1String(name)).toString();
}

// Replies hold course, student and instructor details: the log gets their
// length only.
void logReply(const char *what, const std::string &reply)
{
    BXDEBUG << what << "length" << reply.size();
}

// The vote sessions a collector adds to are kept registered with their
// stack until it has finished, however it ends.
class UsageRegistration
{
public:
    void add(IVoteSessionMutators *session)
    {
        // A null session, or one that is not an IVoteSession, is skipped. A session found in two
        // intakes is registered twice and later unregistered twice, so the calls stay balanced.
        if (auto *voteSession = dynamic_cast<IVoteSession *>(session)) {
            voteSession->registerUsage();
            sessions.push_back(voteSession);
        }
    }
    size_t size() const { return sessions.size(); }
    ~UsageRegistration()
    {
        for (IVoteSession *session : sessions)
            session->unregisterUsage();
    }

private:
    std::vector<IVoteSession *> sessions;
};

} // namespace

// The facade is used unchecked throughout and must not be null; manager, variables and splash are
// tested before use. A pace passed in stays the caller's, otherwise an own sleeper is created.
// Since members are initialised in the order of their declaration, ownSleeper has to be declared
// ahead of sleeper in the class.
BallotixWebBase::BallotixWebBase(BaseManagementEventsQt *events, IWebClickerAPI *facade,
                                 BallotixZuManager *manager, BallotixVariables *variables, Splash *splash,
                                 QObject *parent, ISleeper *pace)
    : BallotixInterface(LegacyWebVoting, events, parent), facade(facade), manager(manager),
      variables(variables), splash(splash),
      webBaseManagement(std::make_unique<WebBaseManagement>(
          events ? static_cast<IBaseManagementEvents *>(events) : nullptr)),
      ownSleeper(pace ? nullptr : new SleeperBoost), sleeper(pace ? pace : ownSleeper.get())
{
}

BallotixWebBase::~BallotixWebBase()
{
    // A collector still fetching would use the facade and the sleeper.
    for (boost::thread &thread : collectors)
        thread.interrupt();
    // All threads were interrupted before the first join, so their endings overlap instead of
    // adding up. An interruption takes effect at the next Boost interruption point, so a request
    // in progress may have to return first.
    for (boost::thread &thread : collectors)
        thread.join();
    // The joined collectors have released the mutex by now, so this does not wait for them.
    boost::lock_guard<boost::mutex> lock(mutex);
    intakes.clear();
}

BaseManagementEventsQt *BallotixWebBase::getBaseManagementEventsQt()
{
    return baseManagementEventsQt;
}

// Waits while a collector runs, because the collector keeps the mutex until it ends.
int BallotixWebBase::intakeCount()
{
    boost::lock_guard<boost::mutex> lock(mutex);
    return int(intakes.size());
}

void BallotixWebBase::clearIntakes()
{
    boost::lock_guard<boost::mutex> lock(mutex);
    intakes.clear();
}

// Sends the course found by the last lookup, so askCourseList has to run first. A reply without a
// Session element leaves sessionId as it was.
void BallotixWebBase::startWebSession()
{
    const std::string reply = facade->startSession(course);
    logReply("Response from the server", reply);
    readStartElements(reply, [this](QXmlStreamReader &reader) {
        if (reader.name() == QLatin1String("Session"))
            sessionId = attribute(reader, "ID");
        // Reading goes on after a match, so with several Session elements the last id counts.
        return true;
    });
}

std::string BallotixWebBase::openSession(const QString &courseName, const QString &, const QUuid &, ErrResp &)
{
    if (!manager || !manager->isCourseEnabled()) {
        BXDEBUG << "Course Not Enabled for WebClicker";
    } else {
        BXDEBUG << "Course Enabled";
        QStringList unused;
        // Called for its side effect: it sets course to the entry with this name, or leaves it
        // empty when the server lists none. The returned list is not needed.
        askCourseList(courseName, unused, false);
        if (course.m_name.isEmpty()) {
            BXDEBUG << "Course" << course.m_name << "is not a web course (not found in server)";
        } else {
            BXDEBUG << "Course" << course.m_name << "is a web course";
            startWebSession();
        }
    }
    // Intakes from earlier polls are dropped even when the course is disabled or not found, so no
    // late vote can reach them.
    boost::lock_guard<boost::mutex> lock(mutex);
    intakes.clear();
    // -1 stands for no question; stopVotes accepts numbers from 1 up.
    currentQuestion = -1;
    return sessionId.toStdString();
}

// Opens one question for voting and starts the thread that gathers its votes. It needs the session
// id from openSession and returns false without one, before anything has been changed or sent.
bool BallotixWebBase::startVotes(IVoteSessionMutators *session, const int &id, SessionsParameters *parameters)
{
    if (sessionId.isEmpty()) {
        BXDEBUG << "Session ID is has not been set";
        return false;
    }
    // Set ahead of startPolling, which receives the same parameters object.
    if (parameters)
        parameters->serviceSessionText = sessionId;
    auto *voteSession = dynamic_cast<IVoteSession *>(session);
    // This number is the key of the intake and is compared with IdX in the replies. A session that
    // is not an IVoteSession gets -1.
    currentQuestion = voteSession ? voteSession->getBaseQuestionNumber(id) : -1;
    {
        Intake intake;
        intake.votes = std::make_unique<WebVotes>(session);
        intake.session = session;
        // Waits for a collector that is still running. Starting the same question again replaces
        // its intake, and with it the earlier WebVotes object; intakes of other questions stay and
        // keep receiving votes.
        boost::lock_guard<boost::mutex> lock(mutex);
        intakes[currentQuestion] = std::move(intake);
    }
    const std::string reply = facade->startPolling(session, id, parameters);
    logReply("Response from the server", reply);
    // Has to come before the collector starts: the thread takes Stopping or Finished as its sign
    // to wind down, so a status left from an earlier poll would end it after a few fetches.
    if (session)
        session->setVoteStatus(IVoteSessionMutators::Running);

    // Finished collectors are dropped; the others finish on their own.
    collectors.remove_if(
        [](boost::thread &thread) { return thread.try_join_for(boost::chrono::milliseconds(0)); });
    // The id is copied into the thread, so clearing sessionId in closeSession does not affect a
    // collector that is still fetching.
    collectors.emplace_back([this, id = sessionId.toStdString(), session] { collectVotes(id, session); });
    return true;
}

// Body of a collector thread. It fetches at least four times and goes on for as long as the
// session's status is neither Stopping nor Finished. An interruption leaves it by an exception,
// and the destructors of the two locals below then clean up.
void BallotixWebBase::collectVotes(std::string id, IVoteSessionMutators *voteSession)
{
    // Held until the thread ends, sleeps included, so the intakes and their WebVotes cannot be
    // replaced or destroyed while votes are being inserted.
    boost::unique_lock<boost::mutex> lock(mutex);
    // Declared after the lock and so destroyed before it: the sessions are unregistered while the
    // mutex is still held.
    UsageRegistration usage;
    for (const auto &entry : intakes)
        usage.add(entry.second.session);
    // Counts the fetches made after the stop was noticed, which pick up votes that arrive late. If
    // the first status read is already Finished, fetch 0 has been made, then fetches 1, 2 and 3
    // take remaining from 3 to 0, four in all.
    int remaining = 3;
    bool stopping = false;
    int fetch = 0;
    do {
        if (stopping) {
            BXDEBUG << "Number of remaining webclicker fetch votes attempts:" << remaining;
            --remaining;
        }
        fetchVotes(id, fetch++);
        sleeper->sleepMedium();
        // Read after the pause, so a stop is noticed at the end of a round at the latest. Without
        // a session the status counts as Finished, which limits the thread to the four fetches.
        const IVoteSessionMutators::VoteStatus status =
            voteSession ? voteSession->getVoteStatus() : IVoteSessionMutators::Finished;
        if (status == IVoteSessionMutators::Stopping || status == IVoteSessionMutators::Finished)
            stopping = true;
    } while (remaining > 0);
    BXDEBUG << "Unregistered" << usage.size() << "sessions. Now, " << intakes.size() << "are available.";
    BXDEBUG << "finished to fetch server votes";
}

// Makes a single fetch in the caller's thread, after waiting for any running collector to release
// the mutex.
void BallotixWebBase::collectOnce(const std::string &id)
{
    boost::lock_guard<boost::mutex> lock(mutex);
    fetchVotes(id, 0);
}

// The caller must hold the mutex, since readVotes goes through the intakes without locking;
// collectVotes and collectOnce both do.
void BallotixWebBase::fetchVotes(const std::string &id, int fetch)
{
    BXDEBUG << "Fetch server votes" << fetch << "for session" << QString::fromStdString(id);
    const std::string reply = facade->FetchVotes(id);
    logReply("Response from the server", reply);
    readVotes(reply);
}

void BallotixWebBase::readVotes(const std::string &reply)
{
    if (reply.empty())
        return;
    readStartElements(reply, [this](QXmlStreamReader &reader) {
        if (reader.name() != QLatin1String("Poll"))
            return true;
        // A missing or non-numeric IdX becomes 0. For example, a Poll with IdX 3 goes to the
        // intake stored under 3, and is skipped if there is none.
        const int question = attribute(reader, "IdX").toInt();
        const auto intake = intakes.find(question);
        if (intake != intakes.end())
            intake->second.votes->insertVote(attribute(reader, "Vote"), attribute(reader, "StudentID"));
        return true;
    });
}

// Ends the poll at the server only. The collector is not touched here; it winds down once the
// session's vote status changes. The arguments are ignored, and the question is the one startVotes
// remembered.
bool BallotixWebBase::stopVotes(IVoteSessionMutators *, const int &, SessionsParameters *)
{
    if (sessionId.isEmpty() || currentQuestion < 1) {
        currentQuestion = -1;
        BXDEBUG << "Session ID is has not been set";
        return false;
    }
    // Built afresh from the stored question and session id, because the caller's parameters are
    // not used.
    SessionsParameters parameters;
    parameters.questionType = 102;
    parameters.questionIndex = currentQuestion;
    parameters.serviceSessionText = sessionId;
    parameters.timerDirection.clear();
    parameters.optionValues = {{0, 0, 0, 0, 0}};
    parameters.lastOptionValue = 0;
    const std::string reply = facade->stopPolling(&parameters);
    logReply("Response from the server", reply);
    currentQuestion = -1;
    return true;
}

// Clears the id even if none was sent, so startVotes refuses until a new session is opened. The
// intakes stay until openSession, checkZuSession or clearIntakes removes them.
void BallotixWebBase::closeSession(ErrResp &)
{
    if (!sessionId.isEmpty()) {
        BXDEBUG << "ID Session" << sessionId;
        const std::string reply = facade->closeSession(course);
        logReply("Response from the server", reply);
    } else {
        BXDEBUG << "ID Session not present";
    }
    currentQuestion = -1;
    sessionId.clear();
}

// Tries the course out by opening a session and closing it again at once. True means that the
// server lists the course, even if no session id came back. It replaces course and clears the
// intakes, the current question and the session id, so it must not be called during a poll.
bool BallotixWebBase::checkZuSession(const QString &courseName)
{
    if (!manager || !manager->isCourseEnabled()) {
        BXDEBUG << "Course Not Enabled for WebClicker";
        return false;
    }
    BXDEBUG << "Course Enabled";
    QStringList unused;
    askCourseList(courseName, unused, false);
    bool result = false;
    if (course.m_name.isEmpty()) {
        BXDEBUG << "Course" << course.m_name << "is not a web course (not found in server)";
    } else {
        BXDEBUG << "Course" << course.m_name << "is a web course";
        startWebSession();
        result = true;
    }
    clearIntakes();
    if (result) {
        if (sessionId.isEmpty()) {
            BXDEBUG << "ID Session not present";
        } else {
            BXDEBUG << "ID Session" << sessionId;
            const std::string reply = facade->closeSession(course);
            logReply("Response from the server", reply);
        }
    }
    // The reset happens on both outcomes, once the course was found enabled.
    currentQuestion = -1;
    sessionId.clear();
    return result;
}

bool BallotixWebBase::checkNetworkConnectionWithServer(const QString &, bool pureCheck)
{
    // Without pureCheck a disabled course counts as connected and no request is made; with it the
    // server is pinged in either case.
    if (!pureCheck && (!manager || !manager->isCourseEnabled())) {
        BXDEBUG << "Course Not Enabled for WebClicker";
        return true;
    }
    BXDEBUG << "Pure Connection Check or Course Enabled for WebClicker";
    const bool answered = facade->pingWS();
    BXDEBUG << "pingWS() return " << answered;
    return answered;
}

void BallotixWebBase::soundFrequencies(unsigned int scanSeconds, unsigned char, unsigned char, bool,
                                       bool check)
{
    if (!check)
        return;
    // One second is added to any scan time but zero: 10 seconds give 11000 ms, while 0 gives 0 and
    // the signal fires as soon as the event loop runs again.
    const int delay = scanSeconds == 0 ? 0 : int(scanSeconds + 1) * 1000;
    // A coarse timer may fire up to 5 % early.
    QTimer::singleShot(delay, Qt::PreciseTimer, this, &BallotixWebBase::fireBaseFrequencyFreeSignal);
}

void BallotixWebBase::fireBaseFrequencyFreeSignal()
{
    webBaseManagement->frequenciesAreFree();
}

void BallotixWebBase::showNetworkError()
{
    // Without variables the product name is empty, and the text starts with the colon.
    const QString product = variables ? variables->webProductName : QString();
    QMessageBox box(QMessageBox::Warning, QString(), tr("%1: Network or server error").arg(product));
    box.setInformativeText(tr("A network or server error has occurred. The server cannot be reached.\n\n"
                              "Please check your internet connection and try again."));
    box.setObjectName(QStringLiteral("webNetworkErrorMessage"));
    if (splash)
        splash->finish(&box);
    ModalBox::exec(&box);
}

// Does the work for askCourseList and askOneCourseInfo. It returns the listed courses and, as a
// side effect, leaves the one named courseName in course for the session calls.
QList<WebServerCourse> BallotixWebBase::readCourses(const QString &courseName, QStringList &instructorNames,
                                                    bool readInstructor, bool oneCourse)
{
    // Emptied before the request, so that after any failure the empty name tells openSession and
    // checkZuSession that there is no such web course.
    course = WebServerCourse();
    const std::string reply = facade->fetchCourseList();
    logReply("Response from the server", reply);
    if (reply == networkErrorReply) {
        showNetworkError();
        return {};
    }
    QList<WebServerCourse> courses;
    // An empty reply gives an empty list without a message, unlike the network error above.
    if (reply.empty())
        return courses;
    readStartElements(reply, [&](QXmlStreamReader &reader) {
        if (reader.name() == QLatin1String("Cd")) {
            WebServerCourse listed;
            listed.m_name = attribute(reader, "CourseName");
            listed.m_startTime = attribute(reader, "StartTime");
            listed.m_endTime = attribute(reader, "EndTime");
            listed.m_universityName = attribute(reader, "UnivName");
            listed.m_postalCode = attribute(reader, "Zip");
            if (oneCourse) {
                // The comparison is case-sensitive. Returning true here only moves on to the next
                // element.
                if (listed.m_name != courseName)
                    return true;
                course = listed;
                courses << listed;
                // Ends the reading at the first match, so an InstHdr that follows it in the reply
                // is not read.
                return false;
            }
            // When the whole list is read, a repeated name leaves the last such entry in course,
            // while the list keeps them all.
            if (listed.m_name == courseName)
                course = listed;
            courses << listed;
        } else if (reader.name() == QLatin1String("InstHdr") && readInstructor) {
            // Adds three strings for each InstHdr, empty ones included, so the positions first,
            // middle, last hold. The caller's list is not cleared beforehand.
            instructorNames << attribute(reader, "FirstName") << attribute(reader, "MiddleName")
                            << attribute(reader, "LastName");
        }
        return true;
    });
    return courses;
}

QList<WebServerCourse> BallotixWebBase::askCourseList(const QString &courseName, QStringList &instructorNames,
                                                      bool readInstructor)
{
    return readCourses(courseName, instructorNames, readInstructor, false);
}

QList<WebServerCourse> BallotixWebBase::askOneCourseInfo(const QString &courseName,
                                                         QStringList &instructorNames, bool readInstructor,
                                                         ErrResp &)
{
    return readCourses(courseName, instructorNames, readInstructor, true);
}

// Reads the same reply as the course lookup but leaves course alone, so it does not disturb the
// course an open session uses.
QStringList BallotixWebBase::askInstrDetails()
{
    const std::string reply = facade->fetchCourseList();
    logReply("Response from the server", reply);
    QStringList names;
    if (reply == networkErrorReply) {
        showNetworkError();
        return names;
    }
    readStartElements(reply, [&](QXmlStreamReader &reader) {
        if (reader.name() == QLatin1String("InstHdr"))
            names << attribute(reader, "FirstName") << attribute(reader, "MiddleName")
                  << attribute(reader, "LastName");
        return true;
    });
    return names;
}

QStringList BallotixWebBase::askUnivList(const QString &postalCode, BallotixZuSettings *dialog)
{
    const std::string reply = facade->GetUnivZOR(postalCode.toStdString());
    logReply("Response from the server", reply);
    QStringList names;
    // Only an empty reply brings up the message; a reply without U elements gives an empty list
    // silently.
    if (reply.empty()) {
        // Over the asking settings dialog, when there is one.
        QMessageBox box(QMessageBox::Warning, QString(), tr("Invalid Institution Zip/Postal Code"),
                        QMessageBox::NoButton, dialog);
        box.setInformativeText(
            tr("Please check the Institution ZIP/Postal Code entered; or contact support if you "
               "feel the information is correct but does not exist in the database."));
        // On macOS this attaches the box to the dialog as a sheet.
        box.setWindowFlags(box.windowFlags() | Qt::Sheet);
        box.setObjectName(QStringLiteral("webInvalidPostalCodeMessage"));
        ModalBox::exec(&box);
        return names;
    }
    readStartElements(reply, [&](QXmlStreamReader &reader) {
        if (reader.name() == QLatin1String("U"))
            names << attribute(reader, "UnivName");
        return true;
    });
    return names;
}

bool BallotixWebBase::RegisterInstructor(const QString &courseName)
{
    RegisterInstrParameters record;
    // Without a manager the record carries the course name alone.
    if (manager) {
        manager->getInstructorName(record.firstName, record.middleInitial, record.lastName);
        manager->getSchoolInfo(record.postalCode, record.universityName);
    }
    record.courseName = courseName;
    const std::string reply = facade->registerInstructorZOR(&record);
    logReply("Response from the server for RegisterInstructor", reply);
    if (reply.empty())
        return false;
    bool success = false;
    // The flag is set anew for each element and reading stops at the first Success. With Success
    // nested in a root element, the root gives false and reading goes on, then Success gives true
    // and ends it.
    readStartElements(reply, [&](QXmlStreamReader &reader) {
        success = reader.name() == QLatin1String("Success");
        return !success;
    });
    return success;
}

// Calls match for each S element and reports whether any call returned true. An empty reply gives
// false without calling it.
template <typename Match> bool BallotixWebBase::readStudents(const QString &webClickerId, Match match)
{
    const std::string reply = facade->getRegisteredForWebClickerId(webClickerId);
    logReply("Response from the server", reply);
    if (reply.empty())
        return false;
    bool found = false;
    readStartElements(reply, [&](QXmlStreamReader &reader) {
        if (reader.name() != QLatin1String("S"))
            return true;
        // The student's details stay out of the log.
        BXDEBUG << "studentId="
                << "firstName="
                << "lastName="
                << "middleName="
                << "webClickerId=";
        // match stands on the left so that it runs for each student; with found first, the short
        // circuit would skip it after the first hit.
        found = match(attribute(reader, "StudentId"), attribute(reader, "LastName"),
                      attribute(reader, "FirstName"), attribute(reader, "MiddleName")) ||
                found;
        return true;
    });
    return found;
}

// Fills the four strings from the reply. With several students the last one's details remain, and
// with none the strings keep what the caller put in.
bool BallotixWebBase::getRegisteredForWebClickerId(const QString &webClickerId, QString &studentId,
                                                   QString &lastName, QString &firstName, QString &middleName,
                                                   BallotixZuSettings *)
{
    return readStudents(webClickerId, [&](const QString &id, const QString &last, const QString &first,
                                          const QString &middle) {
        studentId = id;
        lastName = last;
        firstName = first;
        middleName = middle;
        return true;
    });
}

// Only compares and changes nothing. The two overloads differ in constness: a call whose four
// strings are all non-const variables picks the one above and overwrites them.
bool BallotixWebBase::getRegisteredForWebClickerId(const QString &webClickerId, const QString &studentId,
                                                   const QString &lastName, const QString &firstName,
                                                   const QString &, BallotixZuSettings *)
{
    return readStudents(webClickerId,
                        [&](const QString &id, const QString &last, const QString &first, const QString &) {
                            // Either the id or both names have to agree; the middle name is not
                            // considered.
                            return id == studentId || (last == lastName && first == firstName);
                        });
}

bool BallotixWebBase::deleteWebCourse(const QString &courseName)
{
    std::string name = courseName.toStdString();
    bool done = false;
    const std::string reply = facade->deleteCourse(name, done);
    logReply("Server replied", reply);
    // Takes both signs: done set by the facade and no text in the reply.
    return done && reply.empty();
}

bool BallotixWebBase::renameWebCourse(const QString &oldName, const QString &newName)
{
    std::string from = oldName.toStdString();
    std::string to = newName.toStdString();
    const std::string reply = facade->renameCourse(from, to);
    logReply("Server replied", reply);
    // An empty reply means success; any text counts as failure.
    return reply.empty();
}

// Hands the reply text back unchanged and leaves its meaning to the caller, as the following
// QString methods do too.
QString BallotixWebBase::createWebCourse(WebServerCourse &webCourse, ErrResp &error)
{
    const std::string reply = facade->createCourse(webCourse, error);
    logReply("Server replied", reply);
    return QString::fromStdString(reply);
}

// Reports success as a bool, true for an empty reply; the reply text itself does not reach the
// caller, only its length is logged.
bool BallotixWebBase::searchInstitutions(QJsonObject &result, const QString &text, ErrResp &error)
{
    const std::string reply = facade->searchInstitutions(result, text, error);
    logReply("Server replied", reply);
    return reply.empty();
}

QString BallotixWebBase::getInstructorProfile(QJsonObject &profile, ErrResp &error)
{
    const std::string reply = facade->getInstructorProfile(profile, error);
    logReply("Server replied", reply);
    return QString::fromStdString(reply);
}

QString BallotixWebBase::setInstructorProfile(QJsonObject &profile, ErrResp &error)
{
    const std::string reply = facade->setInstructorProfile(profile, error);
    logReply("Server replied", reply);
    return QString::fromStdString(reply);
}

QString BallotixWebBase::passwordReset(QJsonObject &request, ErrResp &error)
{
    const std::string reply = facade->passwordReset(request, error);
    logReply("Server replied", reply);
    return QString::fromStdString(reply);
}

QString BallotixWebBase::updatePassword(QJsonObject &request, ErrResp &error)
{
    const std::string reply = facade->updatePassword(request, error);
    logReply("Server replied", reply);
    return QString::fromStdString(reply);
}

// The QUuid is not passed on; the facade gets the question object instead.
QString BallotixWebBase::sendCorrectAnswer(const QString &answer, const unsigned int &index, QUuid,
                                           NimbQuestion *question, bool flag)
{
    const std::string reply = facade->sendCorrectAnswer(answer, index, question, flag);
    logReply("Server replied", reply);
    return QString::fromStdString(reply);
}

QString BallotixWebBase::sendDeleteQuestion(NimbQuestion *question, ErrResp &error)
{
    const std::string reply = facade->sendDeleteQuestion(question, error);
    logReply("Server replied", reply);
    return QString::fromStdString(reply);
}

QString BallotixWebBase::sendDeleteSession(QUuid uuid, ErrResp &error)
{
    const std::string reply = facade->sendDeleteSession(uuid, error);
    logReply("Server replied", reply);
    return QString::fromStdString(reply);
}

// What the web service has no use for answers at once.

void BallotixWebBase::reInit() {}

bool BallotixWebBase::sendScreenshot(IVoteSessionMutators *, const int &, SessionsParameters *)
{
    return true;
}

bool BallotixWebBase::startCaptureBaseCode(IVoteSessionMutators *, const int &)
{
    return true;
}

bool BallotixWebBase::stopCaptureBaseCode()
{
    return true;
}

// Unlike its neighbours this answers false, as nothing is shown on any device.
bool BallotixWebBase::printToScreenDevice(const QString &, const int &)
{
    return false;
}

bool BallotixWebBase::setInstructorRemoteId(std::string)
{
    return true;
}

bool BallotixWebBase::setWelcomeMessage(std::string)
{
    return true;
}

bool BallotixWebBase::changeFrequencies(unsigned char, unsigned char, std::string)
{
    return true;
}

// Gives an empty string without contacting the server, and the error object stays as the caller
// passed it.
QString BallotixWebBase::login(const QString &, const QString &, ErrResp &)
{
    return QString();
}

void BallotixWebBase::run() {}

QString BallotixWebBase::keepConnectionAlive(const QString &, const QString &, ErrResp &)
{
    return QString();
}

QString BallotixWebBase::instructorAccountCreation(const QString &, const QString &, const QString &,
                                                   const QString &, const QString &, const QString &,
                                                   const QString &, ErrResp &)
{
    return QString();
}

QJsonArray BallotixWebBase::getCourseDisciplines()
{
    return QJsonArray();
}

QJsonArray BallotixWebBase::getPrimaryRoles()
{
    return QJsonArray();
}

void BallotixWebBase::stopRFActivity() {}

// The caller's string list stays as it was, so an empty result comes with no names added.
QString BallotixWebBase::askOneCourseRoster(const QString &, QStringList &, bool, ErrResp &)
{
    return QString();
}

QString BallotixWebBase::askOneInstitutionPrivacyInfo(const QString &, QStringList &, bool, ErrResp &)
{
    return QString();
}

// Null here and in the next method, so a caller has to test the result before using it.
QObject *BallotixWebBase::getNimbProtocolObject()
{
    return nullptr;
}

QObject *BallotixWebBase::getNimbProtocolAuxObject()
{
    return nullptr;
}

// A fixed answer that does not depend on sessionId.
bool BallotixWebBase::isNimbSessionReady()
{
    return true;
}

// No request is sent for archiving or deleting, so both report false.
bool BallotixWebBase::askRequestArchiveNimbCourse(const QString &, QStringList &, bool, ErrResp &)
{
    return false;
}

bool BallotixWebBase::askRequestDeleteNimbCourse(const QString &, QStringList &, bool, ErrResp &)
{
    return false;
}

// No base is asked; 0 is a fixed answer.
unsigned int BallotixWebBase::getBaseFirmwareVersion()
{
    return 0;
}

QString BallotixWebBase::createInstructorRegistrationRecord(const QJsonObject &, const QString &, bool,
                                                            ErrResp &, bool)
{
    return QString();
}

QString BallotixWebBase::updateInstructorRegistrationRecord(const QJsonObject &, const QString &, bool,
                                                            ErrResp &, bool)
{
    return QString();
}

QString BallotixWebBase::instructorRegistrationRecordUponLaunch(const QJsonObject &, const QString &, bool,
                                                                ErrResp &, bool)
{
    return QString();
}

// The JSON object is not filled in, so a caller finds it as it was.
QString BallotixWebBase::getInstructorRegistrationServerTime(QJsonObject &, bool, ErrResp &, bool)
{
    return QString();
}

QString BallotixWebBase::sendEventBeacon(const QJsonObject &, const QString &, bool, ErrResp &, bool)
{
    return QString();
}
