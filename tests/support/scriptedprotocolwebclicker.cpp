/*
 * Answers web-voting requests from tables a test fills beforehand, keyed by operation name. Each
 * request that returns text locks the mutex and hands the lock to answer, which records the call,
 * may hold it at the gate, and then looks for a queued failure, a scripted reply and the standing
 * reply, in that order. The two ping methods do their own recording and answering and do not pass
 * the gate. The test's thread and the calling thread share all of this state under one mutex. The
 * static reply builders at the end touch none of it and only turn values into XML text.
 */
#include "support/scriptedprotocolwebclicker.h"

#include "cloud/registerinstrparameters.h"
#include "polling/controller/sessionsparameters.h"
#include "webvoting/webclickerexception.h"

#include <QXmlStreamWriter>

#include <stdexcept>

using Lock = std::lock_guard<std::mutex>;

void ScriptedProtocolWebClicker::script(const std::string &operation, const std::vector<std::string> &replies)
{
    Lock lock(mutex);
    // Replaces the operation's queue, so replies left from an earlier script are dropped;
    // failNext, by contrast, adds to what is already queued.
    scripts[operation] = replies;
}

void ScriptedProtocolWebClicker::setReply(const std::string &operation, const std::string &reply)
{
    Lock lock(mutex);
    standing[operation] = reply;
}

void ScriptedProtocolWebClicker::failNext(const std::string &operation, Failure failure, int times)
{
    Lock lock(mutex);
    // Queued failures are used one per call, in order. A queued None uses up its turn and lets
    // that call through, so None followed by WebClicker makes the second call fail. Zero times
    // queues nothing.
    for (int i = 0; i < times; ++i)
        failures[operation].push_back(failure);
}

void ScriptedProtocolWebClicker::scriptPings(const std::string &answers, bool whenDone)
{
    Lock lock(mutex);
    pingAnswers = answers;
    // Restarts the count that pings reports as well as the position in the new answers.
    pingsUsed = 0;
    pingDefault = whenDone;
}

void ScriptedProtocolWebClicker::setDeleteDone(bool done)
{
    Lock lock(mutex);
    deleteDone = done;
}

std::vector<ScriptedProtocolWebClicker::Call> ScriptedProtocolWebClicker::calls() const
{
    Lock lock(mutex);
    // Copied while the mutex is held, so the caller can go through the list while other threads go
    // on recording.
    return recorded;
}

int ScriptedProtocolWebClicker::count(const std::string &operation) const
{
    Lock lock(mutex);
    return count(operation, false);
}

// The unnamed bool only selects this overload, which does not lock. answer already holds the
// mutex, and std::mutex cannot be locked twice by one thread, so calling the public overload from
// there would deadlock.
int ScriptedProtocolWebClicker::count(const std::string &operation, bool) const
{
    int n = 0;
    for (const Call &call : recorded)
        n += call.operation == operation ? 1 : 0;
    return n;
}

// Counts the pingWS calls that got an answer since the last scriptPings or clear. Calls that threw
// are not included, nor are those to pingWSAlive.
int ScriptedProtocolWebClicker::pings() const
{
    Lock lock(mutex);
    return int(pingsUsed);
}

void ScriptedProtocolWebClicker::clear()
{
    Lock lock(mutex);
    scripts.clear();
    standing.clear();
    failures.clear();
    recorded.clear();
    pingAnswers.clear();
    pingsUsed = 0;
    pingDefault = false;
    deleteDone = false;
    // Opening the gate here lets go of a call still held there; once it wakes it looks up its
    // reply in the tables as they then are, emptied by the lines above.
    gateOpen = true;
    atGate = false;
    gate.notify_all();
}

// There is one gate, so a second closeGate replaces the operation and number of the first. The
// number counts from the last clear, not from this call: with one FetchVotes already recorded,
// number 2 holds the next one, while number 1 would hold none.
void ScriptedProtocolWebClicker::closeGate(const std::string &operation, int call)
{
    Lock lock(mutex);
    gateOperation = operation;
    gateCall = call;
    gateOpen = false;
    atGate = false;
}

bool ScriptedProtocolWebClicker::waitAtGate(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    // Returns at once if the call is already waiting, and false if none has arrived when the time
    // runs out. The mutex is released during the wait, which the arriving call needs to get in.
    return gate.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return atGate; });
}

void ScriptedProtocolWebClicker::openGate()
{
    {
        Lock lock(mutex);
        // Changed under the mutex so that a held call cannot miss it between testing the flag and
        // going to sleep. The block ends before the notification, so the woken thread does not
        // find the mutex still taken here.
        gateOpen = true;
    }
    gate.notify_all();
}

std::string ScriptedProtocolWebClicker::answer(std::unique_lock<std::mutex> &lock,
                                               const std::string &operation,
                                               std::vector<std::string> arguments, bool withCredentials,
                                               const std::string &email, const std::string &password)
{
    // Recording comes first, so calls that are held or that throw are listed too, and the count
    // below includes the present call: the first call of an operation counts as 1.
    recorded.push_back({operation, std::move(arguments), withCredentials, email, password});
    if (!gateOpen && operation == gateOperation && count(operation, false) == gateCall) {
        atGate = true;
        // waitAtGate and held calls sleep on the same condition variable, so all are woken and
        // each tests its own flag.
        gate.notify_all();
        // Gives up the mutex while held, so the test can read calls, change replies or open the
        // gate meanwhile. The tables are searched only afterwards, so a reply set during the hold
        // is the one this call gets.
        gate.wait(lock, [this] { return gateOpen; });
        atGate = false;
    }
    auto failure = failures.find(operation);
    if (failure != failures.end() && !failure->second.empty()) {
        const Failure kind = failure->second.front();
        // Taken off before throwing, so the next call moves on to the next entry. A call that
        // throws leaves the scripted replies untouched for later calls.
        failure->second.erase(failure->second.begin());
        if (kind == Failure::WebClicker)
            throw WebClickerException("scripted failure of " + operation);
        if (kind == Failure::Other)
            throw std::runtime_error("scripted fault of " + operation);
    }
    auto queued = scripts.find(operation);
    if (queued != scripts.end() && !queued->second.empty()) {
        const std::string reply = queued->second.front();
        // The reply was copied first because erasing destroys the queue's own string. With script
        // a, b and standing reply c, four calls give a, b, c, c.
        queued->second.erase(queued->second.begin());
        return reply;
    }
    auto reply = standing.find(operation);
    return reply == standing.end() ? std::string() : reply->second;
}

bool ScriptedProtocolWebClicker::pingWS()
{
    Lock lock(mutex);
    recorded.push_back({"pingWS", {}, false, {}, {}});
    auto failure = failures.find("pingWS");
    if (failure != failures.end() && !failure->second.empty()) {
        const Failure kind = failure->second.front();
        failure->second.erase(failure->second.begin());
        if (kind == Failure::WebClicker)
            throw WebClickerException("scripted failure of pingWS");
        if (kind == Failure::Other)
            throw std::runtime_error("scripted fault of pingWS");
    }
    // Reached only when nothing was thrown, so a failing ping uses up no answer. With answers TF
    // and a default of true, successive calls give true, false, true, true; a character other than
    // T counts as false.
    const size_t index = pingsUsed++;
    return index < pingAnswers.size() ? pingAnswers[index] == 'T' : pingDefault;
}

// Gives the default directly: it uses up no scripted ping answer and ignores failures queued under
// its name.
bool ScriptedProtocolWebClicker::pingWSAlive()
{
    Lock lock(mutex);
    recorded.push_back({"pingWSAlive", {}, false, {}, {}});
    return pingDefault;
}

std::string ScriptedProtocolWebClicker::getRegisteredForWebClickerId(const std::string &webClickerId)
{
    std::unique_lock<std::mutex> lock(mutex);
    return answer(lock, "getRegisteredForWebClickerId", {webClickerId}, false);
}

std::string ScriptedProtocolWebClicker::GetUnivZOR(const std::string &postalCode)
{
    std::unique_lock<std::mutex> lock(mutex);
    return answer(lock, "GetUnivZOR", {postalCode}, false);
}

std::string ScriptedProtocolWebClicker::fetchCourseList(const std::string &email, const std::string &password)
{
    std::unique_lock<std::mutex> lock(mutex);
    return answer(lock, "fetchCourseList", {}, true, email, password);
}

std::string ScriptedProtocolWebClicker::startSession(WebServerCourse course, const std::string &email,
                                                     const std::string &password)
{
    std::unique_lock<std::mutex> lock(mutex);
    return answer(lock, "startSession", {course.m_name.toStdString()}, true, email, password);
}

std::string ScriptedProtocolWebClicker::closeSession(WebServerCourse course, const std::string &email,
                                                     const std::string &password)
{
    std::unique_lock<std::mutex> lock(mutex);
    return answer(lock, "closeSession", {course.m_name.toStdString()}, true, email, password);
}

std::string ScriptedProtocolWebClicker::startPolling(IVoteSessionMutators *, const int &sourceId,
                                                     SessionsParameters *parameters)
{
    std::unique_lock<std::mutex> lock(mutex);
    // A null parameters pointer is recorded as a dash, which keeps the number of arguments the
    // same. The vote session is neither used nor recorded.
    return answer(lock, "startPolling",
                  {std::to_string(sourceId), parameters ? parameters->serviceSessionText.toStdString() : "-"},
                  false);
}

std::string ScriptedProtocolWebClicker::stopPolling(SessionsParameters *parameters)
{
    std::unique_lock<std::mutex> lock(mutex);
    return answer(lock, "stopPolling",
                  {parameters ? std::to_string(parameters->questionIndex) : "-",
                   parameters ? parameters->serviceSessionText.toStdString() : "-"},
                  false);
}

std::string ScriptedProtocolWebClicker::FetchVotes(const std::string &sessionId, const std::string &email,
                                                   const std::string &password)
{
    std::unique_lock<std::mutex> lock(mutex);
    return answer(lock, "FetchVotes", {sessionId}, true, email, password);
}

std::string ScriptedProtocolWebClicker::registerInstructorZOR(RegisterInstrParameters *parameters,
                                                              const std::string &email,
                                                              const std::string &password)
{
    std::unique_lock<std::mutex> lock(mutex);
    std::vector<std::string> fields;
    // Null parameters give an empty argument list; otherwise there are ten entries in the order
    // below, which tests reading them by position depend on.
    if (parameters) {
        for (const QString *field :
             {&parameters->firstName, &parameters->middleInitial, &parameters->lastName,
              &parameters->courseName, &parameters->firstCode, &parameters->secondCode,
              &parameters->universityName, &parameters->postalCode, &parameters->firstFlag,
              &parameters->secondFlag})
            fields.push_back(field->toStdString());
    }
    return answer(lock, "registerInstructorZOR", fields, true, email, password);
}

std::string ScriptedProtocolWebClicker::deleteCourse(std::string &courseName, const std::string &email,
                                                     const std::string &password, bool &done)
{
    std::unique_lock<std::mutex> lock(mutex);
    const std::string reply = answer(lock, "deleteCourse", {courseName}, true, email, password);
    // Set after answer returns, so a call that throws leaves the caller's flag as it was, and a
    // value set while the call was held at the gate still applies.
    done = deleteDone;
    return reply;
}

std::string ScriptedProtocolWebClicker::renameCourse(std::string &oldName, std::string &newName,
                                                     const std::string &email, const std::string &password)
{
    std::unique_lock<std::mutex> lock(mutex);
    return answer(lock, "renameCourse", {oldName, newName}, true, email, password);
}

std::string ScriptedProtocolWebClicker::sendCorrectAnswer(const QString &text, const unsigned int &number,
                                                          NimbQuestion *, bool flag)
{
    std::unique_lock<std::mutex> lock(mutex);
    return answer(lock, "sendCorrectAnswer",
                  {text.toStdString(), std::to_string(number), flag ? "true" : "false"}, false);
}

std::string ScriptedProtocolWebClicker::sendDeleteQuestion(NimbQuestion *, ErrResp &)
{
    std::unique_lock<std::mutex> lock(mutex);
    return answer(lock, "sendDeleteQuestion", {}, false);
}

std::string ScriptedProtocolWebClicker::sendDeleteSession(QUuid sessionId, ErrResp &)
{
    std::unique_lock<std::mutex> lock(mutex);
    // Recorded without braces, so a test must compare with the same form of the id.
    return answer(lock, "sendDeleteSession", {sessionId.toString(QUuid::WithoutBraces).toStdString()}, false);
}

namespace {

// One element per record under a root, attributes in the given order.
std::string writeReply(const char *root, const char *element,
                       const std::vector<std::vector<std::pair<const char *, QString>>> &records)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    writer.writeStartElement(QLatin1String(root));
    // With no records the root element is written alone, which gives an empty but well-formed
    // reply. The writer escapes special characters in the attribute values.
    for (const auto &attributes : records) {
        writer.writeStartElement(QLatin1String(element));
        for (const auto &attribute : attributes)
            writer.writeAttribute(QLatin1String(attribute.first), attribute.second);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return out.toStdString();
}

} // namespace

std::string ScriptedProtocolWebClicker::courseListReply(const std::vector<Course> &courses,
                                                        const QStringList &instructorNames)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("CourseList"));
    // Takes names in threes and ignores an incomplete group: seven names give two headers and the
    // seventh is dropped. The headers are written ahead of the courses.
    for (int i = 0; i + 2 < instructorNames.size(); i += 3) {
        writer.writeStartElement(QStringLiteral("InstHdr"));
        writer.writeAttribute(QStringLiteral("FirstName"), instructorNames.at(i));
        writer.writeAttribute(QStringLiteral("MiddleName"), instructorNames.at(i + 1));
        writer.writeAttribute(QStringLiteral("LastName"), instructorNames.at(i + 2));
        writer.writeEndElement();
    }
    for (const Course &course : courses) {
        writer.writeStartElement(QStringLiteral("Cd"));
        writer.writeAttribute(QStringLiteral("CourseName"), course.name);
        writer.writeAttribute(QStringLiteral("StartTime"), course.startTime);
        writer.writeAttribute(QStringLiteral("EndTime"), course.endTime);
        writer.writeAttribute(QStringLiteral("UnivName"), course.university);
        writer.writeAttribute(QStringLiteral("Zip"), course.postalCode);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return out.toStdString();
}

std::string ScriptedProtocolWebClicker::sessionReply(const QString &sessionId)
{
    return writeReply("Sessions", "Session", {{{"ID", sessionId}}});
}

std::string ScriptedProtocolWebClicker::votesReply(const std::vector<Poll> &polls)
{
    std::vector<std::vector<std::pair<const char *, QString>>> records;
    for (const Poll &poll : polls)
        records.push_back({{"IdX", poll.questionNumber}, {"Vote", poll.vote}, {"StudentID", poll.studentId}});
    return writeReply("Polls", "Poll", records);
}

std::string ScriptedProtocolWebClicker::universitiesReply(const QStringList &names)
{
    std::vector<std::vector<std::pair<const char *, QString>>> records;
    for (const QString &name : names)
        records.push_back({{"UnivName", name}});
    return writeReply("Universities", "U", records);
}

std::string ScriptedProtocolWebClicker::studentsReply(const std::vector<Student> &students)
{
    std::vector<std::vector<std::pair<const char *, QString>>> records;
    for (const Student &s : students)
        records.push_back({{"StudentId", s.studentId},
                           {"FirstName", s.firstName},
                           {"LastName", s.lastName},
                           {"MiddleName", s.middleName},
                           {"WebClickerId", s.webClickerId}});
    return writeReply("Students", "S", records);
}

std::string ScriptedProtocolWebClicker::successReply()
{
    // The inner braces are one record without attributes, so the root holds a single bare Success
    // element; an empty list would leave it out.
    return writeReply("Result", "Success", {{}});
}
