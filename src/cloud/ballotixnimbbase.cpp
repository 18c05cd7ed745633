/*
 * Makes the cloud service look like a polling base: calls are forwarded to the API object, and its
 * JSON or older XML replies are turned into courses, names and votes. openSession must have stored
 * a session id before startVotes accepts a question. startVotes then runs collectVotes on its own
 * thread, which fetches answers into the question's WebVotes until stopVotes, the session's status
 * or a cut ends it. The collector holds m_mutex for its whole run, so code that takes this mutex
 * waits for its end. The stop flags and m_stopGuard therefore work without it.
 */
#include "cloud/ballotixnimbbase.h"

#include "cloud/asynchhttprequest.h"
#include "cloud/ballotixnimbmanager.h"
#include "cloud/cloudid.h"
#include "cloud/inimbclickerapi.h"
#include "cloud/nimbbasemanagement.h"
#include "cloud/registerinstrparameters.h"
#include "cloud/webvotes.h"
#include "core/ballotixvariables.h"
#include "core/logs.h"
#include "engine/device/sleeperboost.h"
#include "engine/qt/basemanagementeventsqt.h"
#include "engine/qt/errresp.h"
#include "engine/vote/ivotesession.h"
#include "polling/controller/controller.h"
#include "polling/controller/sessionsparameters.h"
#include "shell/startwindow/splash.h"

#include <QJsonDocument>
#include <QMessageBox>
#include <QTimer>
#include <QXmlStreamReader>

#include <functional>
#include <vector>

namespace {

// Replies are compared with this exact text; any other wording counts as an ordinary reply.
const QString networkError = QStringLiteral("Network error");

QString qt(const std::string &text)
{
    return QString::fromStdString(text);
}

// Tells a key with a value from one that is missing or null. An empty text, 0 and false count as
// present.
bool present(const QJsonValue &value)
{
    return !value.isNull() && !value.isUndefined();
}

// A missing or null key reads as an empty text.
QString textOf(const QJsonObject &object, const QString &key)
{
    // Goes through QVariant so that a number also reads as text: 12 gives "12", where toString on
    // the JSON value would give an empty text.
    const QJsonValue value = object.value(key);
    return present(value) ? value.toVariant().toString() : QString();
}

// The service's course object as a course record; "dateArchived" counts
// only in the course list.
WebServerCourse courseFromObject(const QJsonObject &object, bool readArchived)
{
    WebServerCourse course;
    course.m_institutionId = QUuid(textOf(object, QStringLiteral("institutionId")));
    // The id is kept as text and as a UUID. Text that is no UUID leaves m_id null but stays
    // readable in m_idText.
    course.m_idText = textOf(object, QStringLiteral("id"));
    course.m_id = QUuid(course.m_idText);
    course.m_institutionName = textOf(object, QStringLiteral("institutionName"));
    course.m_name = textOf(object, QStringLiteral("name"));
    course.m_courseId = textOf(object, QStringLiteral("courseId"));
    course.m_term = textOf(object, QStringLiteral("term"));
    course.m_discipline = textOf(object, QStringLiteral("discipline"));
    // JSON numbers are doubles, so the value is read as one and then cut to an integer; a missing
    // or non-numeric date becomes 0.
    course.m_startDate = qint64(object.value(QStringLiteral("startDate")).toDouble(0));
    course.m_endDate = qint64(object.value(QStringLiteral("endDate")).toDouble(0));
    if (readArchived)
        course.m_archived = present(object.value(QStringLiteral("dateArchived")));
    const QJsonValue meetings = object.value(QStringLiteral("meetingTimes"));
    if (meetings.isArray()) {
        const QJsonArray times = meetings.toArray();
        // Stops at the shorter of the two lists: surplus times are ignored, and slots without a
        // time keep their initial value.
        for (int i = 0; i < times.size() && i < int(course.m_meetingTimes.size()); ++i)
            course.m_meetingTimes[size_t(i)] = qint64(times.at(i).toDouble(0));
    }
    // The default comes first, so a course without settings, or without this key in them, still
    // has a visibility.
    course.m_screenshotVisibility = QStringLiteral("SHOW_ON_QUESTION_END");
    const QJsonValue settingsValue = object.value(QStringLiteral("settings"));
    const QJsonObject settings = settingsValue.toObject();
    if (settingsValue.isObject() && !settings.isEmpty()) {
        // The guard keeps the record's own default when a key is missing. The fallbacks given to
        // toInt and toBool count only for a value that is there but of the wrong type.
        auto has = [&settings](const char *key) { return present(settings.value(QLatin1String(key))); };
        if (has("baseDisplayMode"))
            course.m_baseDisplayMode = settings.value(QStringLiteral("baseDisplayMode")).toInt(1);
        if (has("doScreenCapture"))
            course.m_doScreenCapture = settings.value(QStringLiteral("doScreenCapture")).toBool(true);
        if (has("sendScreenCapture"))
            course.m_sendScreenCapture = settings.value(QStringLiteral("sendScreenCapture")).toBool(true);
        if (has("screenshotVisibility"))
            course.m_screenshotVisibility = textOf(settings, QStringLiteral("screenshotVisibility"));
        if (has("baseFrequencyCode1"))
            course.m_baseFrequencyCode1 = textOf(settings, QStringLiteral("baseFrequencyCode1"));
        if (has("baseFrequencyCode2"))
            course.m_baseFrequencyCode2 = textOf(settings, QStringLiteral("baseFrequencyCode2"));
    }
    return course;
}

// Calls visit for every start element of the reply read as XML (namespace
// processing off); a JSON or empty reply has none.
void forEachElement(const QString &reply, const std::function<void(const QXmlStreamReader &)> &visit)
{
    // On malformed text the reader sets an error and atEnd turns true, which ends the loop.
    // Elements before the error have been visited by then.
    QXmlStreamReader xml(reply);
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            BXDEBUG << "<" + xml.name().toString() + ">";
            visit(xml);
        }
    }
}

QString attribute(const QXmlStreamReader &xml, const char *name)
{
    // A missing attribute and an empty one both come back as an empty text.
    return xml.attributes().value(QLatin1String(name)).toString();
}

// Writes the length only, since replies can hold names and answers.
void logReplySize(const char *what, const QString &reply)
{
    BXDEBUG << what << "reply of" << reply.size() << "characters";
}

} // namespace

// Takes ownership of the sleeper, a passed one as well as its own default; both are deleted in the
// destructor. The API, manager, variables and splash are only borrowed, and the API must outlive
// this object because the destructor may still call it.
BallotixNimbBase::BallotixNimbBase(BaseManagementEventsQt *events, INimbClickerAPI *api,
                                   BallotixNimbManager *manager, BallotixVariables *variables, Splash *splash,
                                   QObject *parent, SleeperBoost *sleeper)
    : BallotixInterface(CloudPolling, events, parent), m_baseManagementEventsQt(events),
      m_nimbClickerAPI(api), m_nimbManager(manager), m_variables(variables), m_splash(splash),
      m_baseManagement(
          new NimbBaseManagement(events ? static_cast<IBaseManagementEvents *>(events) : nullptr)),
      m_sleeper(sleeper ? sleeper : new SleeperBoost)
{
    BXDEBUG << "Constructor BallotixNimbBase";
}

BallotixNimbBase::~BallotixNimbBase()
{
    // A collection still running ends after the fetch it is in, without its
    // final one: it uses the members that go below.
    m_shuttingDown = true;
    if (m_collectThread) {
        // The interrupt below wakes the polling sleep but does not end a wait for the network, so
        // the request under way is cut as well.
        if (!m_collectDone)
            m_nimbClickerAPI->cutVoteRequestShort(true);
        m_collectThread->interrupt();
        m_collectThread->join();
    }
    {
        boost::lock_guard<boost::mutex> lock(m_mutex);
        clearWebVotes();
    }
    // Freed only after the join, as the collecting thread sleeps through this object.
    delete m_sleeper;
    delete m_baseManagement;
}

// Without a controller, or with the flag off, the object stays usable but the Controller does not
// know it.
void BallotixNimbBase::registerWith(Controller *controller, bool webAndCloudSources)
{
    if (webAndCloudSources && controller)
        controller->addBaseInterface(this);
    else
        BXDEBUG << "BallotixNimbBase: built, not registered";
}

BaseManagementEventsQt *BallotixNimbBase::getBaseManagementEventsQt()
{
    return m_baseManagementEventsQt;
}

void BallotixNimbBase::reInit() {}

// The map owns its WebVotes. Callers must hold m_mutex, because the collecting thread inserts
// votes through these pointers.
void BallotixNimbBase::clearWebVotes()
{
    qDeleteAll(m_webVotes);
    m_webVotes.clear();
}

// Waits without a time limit for the collection, final fetch included. It must not be called with
// m_mutex held: the collector needs that mutex from start to end, and the two would block each
// other.
void BallotixNimbBase::joinCollection()
{
    if (m_collectThread && m_collectThread->joinable())
        m_collectThread->join();
}

// ---- Sessions and questions ----

std::string BallotixNimbBase::openSession(const QString &courseName, const QString &courseId,
                                          const QUuid &sessionUuid, ErrResp &err)
{
    // Without a manager or an enabled course no request is made and err is left alone.
    if (m_nimbManager && m_nimbManager->isCourseEnabled()) {
        BXDEBUG << "Course Enabled";
        m_currentCourse.m_name = courseName;
        m_currentCourse.m_id = QUuid(courseId);
        // A course id that is no UUID marks a local course, for which the service is not asked.
        if (m_currentCourse.m_id.isNull()) {
            BXDEBUG << "Course is not a web course (not found in server)";
        } else {
            BXDEBUG << "Course Id" << cloudIdText(m_currentCourse.m_id) << "is a NIMB course Id"
                    << sessionUuid;
            // The service gets a copy of the course, so nothing done to it there changes
            // m_currentCourse.
            const QString reply =
                qt(m_nimbClickerAPI->startSession(WebServerCourse(m_currentCourse), sessionUuid, err));
            logReplySize("Response from the server:", reply);
            // Open only with the service's id: never an error text to poll on.
            const QJsonObject object = QJsonDocument::fromJson(reply.toUtf8()).object();
            // Text that is not JSON gives an empty object and so a null id, which takes the
            // failure branch below even when err reports no error.
            const QUuid id(textOf(object, QStringLiteral("id")));
            if (!err.bErr && !id.isNull()) {
                m_sessionId = cloudIdText(id);
            } else {
                // With the id cleared, startVotes turns questions down instead of polling for a
                // session that does not exist.
                m_sessionId.clear();
                err.bErr = true;
                const QJsonObject error = object.value(QStringLiteral("error")).toObject();
                // A refusal looks like {"error":{"code":12,"desc":"..."}}. Each of the two parts
                // is copied only when present, so a missing one leaves the caller's value as it
                // was.
                if (present(error.value(QStringLiteral("code"))))
                    err.appErrCode = error.value(QStringLiteral("code")).toInt(0);
                if (present(error.value(QStringLiteral("desc"))))
                    err.appErrDesc = textOf(error, QStringLiteral("desc"));
                BXDEBUG << "No cloud session: status" << err.httpStatus << "code" << err.appErrCode;
            }
        }
    } else {
        BXDEBUG << "Course Not Enabled for WebClicker";
    }
    // Waits here until a collection still running has ended; only then can the question intakes be
    // deleted.
    boost::lock_guard<boost::mutex> lock(m_mutex);
    clearWebVotes();
    m_questionNumber = -1;
    return m_sessionId.toStdString();
}

bool BallotixNimbBase::startVotes(IVoteSessionMutators *session, const int &sourceId,
                                  SessionsParameters *params)
{
    // Checked before anything changes, so a rejected start leaves a running collection as it is.
    if (m_sessionId.isEmpty() || !session) {
        BXDEBUG << "Session ID is has not been set";
        return false;
    }
    if (params)
        params->serviceSessionText = m_sessionId;
    // A session that is no IVoteSession gets the number -1. Its answers are still fetched, but the
    // collector sends no stop request, which needs a number of at least 1.
    auto *voteSession = dynamic_cast<IVoteSession *>(session);
    m_questionNumber = voteSession ? voteSession->getBaseQuestionNumber(sourceId) : -1;

    // The previous question's collection makes its final fetch first, so
    // none of its answers can reach this question.
    joinCollection();
    {
        // A question started again under the same number gets a fresh intake; the old one is
        // deleted, not added to.
        boost::lock_guard<boost::mutex> lock(m_mutex);
        delete m_webVotes.take(m_questionNumber);
        m_webVotes.insert(m_questionNumber, new WebVotes(session));
    }

    // The service is told of the question before the collecting thread exists, so the first fetch
    // cannot come ahead of it. The reply is logged but does not change the result.
    const QString reply = qt(m_nimbClickerAPI->startPolling(session, sourceId, params));
    logReplySize("Response from the server:", reply);
    // Starting already takes votes; the Controller's Running reports the start.
    session->setVoteStatus(IVoteSessionMutators::Starting);
    if (voteSession && params)
        voteSession->setUuid(params->questionUuid);

    // Reset only now, after the join: the previous collection reads these flags until its end, and
    // clearing them earlier could set it going again.
    m_stopAsked = false;
    m_cutShort = false;
    {
        boost::lock_guard<boost::mutex> guard(m_stopGuard);
        m_ending = false;
    }
    // Set before the thread starts, so that isCollectingVotes is true from here on and a stop in
    // the first moments is not skipped.
    m_collectDone = false;
    // The thread gets its own copies of the number and the id, since stopVotes and closeSession
    // reset the members while it may still run. The session is passed as a bare pointer and has to
    // stay alive until the collection ends.
    m_collectThread =
        std::make_unique<boost::thread>([this, number = m_questionNumber, id = m_sessionId.toStdString(),
                                         session] { collectVotes(number, id, session); });
    return true;
}

// Body of the collecting thread: fetch, sleep, look at the status, and repeat; then end the
// question in the service and fetch once more. m_collectDone turns true as the last step.
void BallotixNimbBase::collectVotes(int questionNumber, std::string sessionId, IVoteSessionMutators *session)
{
    // Held until the method returns, sleeps included, so the intakes cannot be replaced or deleted
    // under it.
    boost::unique_lock<boost::mutex> lock(m_mutex);
    // Every vote session of the cloud session stays in the stack while
    // answers may still be added to it.
    std::vector<IVoteSession *> used;
    // Covers the earlier questions of the session as well as the one startVotes has just inserted.
    // The collected pointers make sure that exactly these are released at the end.
    for (WebVotes *intake : qAsConst(m_webVotes)) {
        if (auto *voteSession = dynamic_cast<IVoteSession *>(intake->getSession())) {
            voteSession->registerUsage();
            used.push_back(voteSession);
        }
    }
    // Called on the collecting thread, ahead of the first fetch.
    m_nimbClickerAPI->createVoteHttpRequest(sessionId);

    int fetches = 0;
    // At least one fetch is made unless the object is going or the collection was cut before it
    // began.
    while (!m_shuttingDown && !m_cutShort) {
        fetchVotes(questionNumber, sessionId, ++fetches);
        // A stop asked during the fetch skips the sleep and goes straight to the closing steps.
        if (m_stopAsked)
            break;
        try {
            // An interrupted sleep does not decide anything by itself; the status and the flags
            // do. If a stop was asked, at most one more polling fetch runs before the check above
            // ends the loop.
            m_sleeper->sleepPollingCycle();
        } catch (const boost::thread_interrupted &) {
            // The question stopped, or the source is going.
        }
        // A status that cannot be read ends the polling just as a finished one does.
        try {
            const IVoteSessionMutators::VoteStatus status = session->getVoteStatus();
            if (status == IVoteSessionMutators::Stopping || status == IVoteSessionMutators::Finished)
                break;
        } catch (...) {
            break;
        }
    }
    {
        // From here on stopVotes no longer cuts the request under way, which would now be the stop
        // request or the final fetch. The guard makes its test and its cut one step against this
        // change.
        boost::lock_guard<boost::mutex> guard(m_stopGuard);
        m_ending = true;
    }

    // The question's end first, then the final fetch: the answers the
    // service took until the end come with it.
    if (!m_shuttingDown && !m_cutShort && questionNumber >= 1) {
        // Built from the thread's copies, because the members may already belong to a closed
        // session.
        SessionsParameters stop;
        stop.questionType = 102;
        stop.voteSessionId = questionNumber;
        stop.serviceSessionText = QString::fromStdString(sessionId);
        stop.optionValues.fill(0);
        stop.lastOptionValue = 0;
        stop.timerDirection.clear();
        const QString reply = qt(m_nimbClickerAPI->stopPolling(&stop));
        logReplySize("Response from the server:", reply);
    }
    // Tested again, since the cut may have come while the stop request was waiting.
    if (!m_shuttingDown && !m_cutShort) {
        BXDEBUG << "Number of remaining webclicker fetch votes attempts:" << 1;
        fetchVotes(questionNumber, sessionId, ++fetches);
    }
    if (m_cutShort)
        BXDEBUG << "The collection was cut short after" << fetches << "fetches";

    // Runs after a cut too; a registration left over would keep its session marked as in use.
    for (IVoteSession *voteSession : used)
        voteSession->unregisterUsage();
    BXDEBUG << "Unregistered" << int(used.size()) << "sessions. Now, " << m_webVotes.size()
            << "are available.";
    BXDEBUG << "finished to fetch server votes";
    // Set while m_mutex is still held, so a caller that sees the collection done may still wait a
    // moment for the mutex.
    m_collectDone = true;
}

// Runs on the collecting thread with m_mutex held by collectVotes, which makes the lookup of the
// intake below safe from replacement. The count serves the log only.
void BallotixNimbBase::fetchVotes(int questionNumber, const std::string &sessionId, int count)
{
    BXDEBUG << "Fetch server votes" << count << "for session" << QString::fromStdString(sessionId);
    const QString reply = qt(m_nimbClickerAPI->FetchVotes(sessionId));
    logReplySize("Response from the server:", reply);
    // After the cut the question is finished with what had arrived.
    if (!m_cutShort)
        analyseVotesResponse(questionNumber, reply);
}

// For example, [{"rawAnswer":"b","userId":"ab1"},{"rawAnswer":""}] stores the vote "B" for "AB1"
// and counts one skipped element.
void BallotixNimbBase::analyseVotesResponse(int questionNumber, const QString &reply)
{
    if (reply.isEmpty())
        return;
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8());
    // An error object or other text is not an array and adds no votes; the next fetch simply tries
    // again.
    if (!document.isArray()) {
        BXDEBUG << "Answers reply is no JSON array";
        return;
    }
    // May be null when the number has no intake; the answers are then counted as dropped.
    WebVotes *intake = m_webVotes.value(questionNumber, nullptr);
    const QJsonArray answers = document.array();
    int skipped = 0;
    int dropped = 0;
    for (const QJsonValue &element : answers) {
        const QJsonObject object = element.toObject();
        QString answer = textOf(object, QStringLiteral("rawAnswer"));
        const QJsonValue typeValue = object.value(QStringLiteral("questionType"));
        // A missing, null or non-numeric type counts as 1, so such answers are upper-cased.
        const int type = present(typeValue) ? typeValue.toInt(1) : 1;
        // A numeric answer keeps its form.
        if (type == 1 || type == 3)
            answer = answer.toUpper();
        // Upper-cased so that one student does not appear as two through a different spelling of
        // the id.
        const QString student = textOf(object, QStringLiteral("userId")).toUpper();
        if (answer.isEmpty()) {
            ++skipped;
            continue;
        }
        if (!intake) {
            ++dropped;
            continue;
        }
        intake->insertVote(answer, student);
    }
    BXDEBUG << "Answers fetched:" << answers.size() << "empty:" << skipped
            << "without a question:" << dropped;
}

bool BallotixNimbBase::sendScreenshot(IVoteSessionMutators *session, const int &sourceId,
                                      SessionsParameters *params)
{
    // The result is true whatever came back; a failed upload shows only in the log.
    const QString reply = qt(m_nimbClickerAPI->sendScreenshot(session, sourceId, params));
    logReplySize("Response from the server:", reply);
    return true;
}

bool BallotixNimbBase::stopVotes(IVoteSessionMutators *, const int &, SessionsParameters *)
{
    // Worked out before the number is reset in the next line, as the result depends on it.
    const bool polled = !m_sessionId.isEmpty() && m_questionNumber >= 1;
    m_questionNumber = -1;
    // The collection ends the question in the service and fetches once
    // more, on its own thread. Its polling fetch under way, superseded by
    // that final one, is cut short, and so is its sleep.
    if (!m_collectDone) {
        // This is not m_mutex, which the collector holds for its whole run: taking that one would
        // block the caller until the final fetch was over.
        boost::lock_guard<boost::mutex> guard(m_stopGuard);
        // Set before the cut and the interrupt, so the thread finds it as soon as either of them
        // wakes it.
        m_stopAsked = true;
        // The argument is false, unlike in cutCollectionShort, because the stop request and the
        // final fetch still have to go out.
        if (!m_ending)
            m_nimbClickerAPI->cutVoteRequestShort(false);
        if (m_collectThread)
            m_collectThread->interrupt();
    }
    // True means that the stop was taken on, not that the answers are complete; isCollectingVotes
    // tells when they are.
    if (polled)
        return true;
    BXDEBUG << "Session ID is has not been set";
    return false;
}

bool BallotixNimbBase::startCaptureBaseCode(IVoteSessionMutators *, const int &)
{
    return true;
}

bool BallotixNimbBase::stopCaptureBaseCode()
{
    return true;
}

// The id is dropped whether or not the service accepted the close, so the next question needs a
// new openSession. Without an id no request goes out and err is untouched.
void BallotixNimbBase::closeSession(ErrResp &err)
{
    if (!m_sessionId.isEmpty()) {
        BXDEBUG << "ID Session" << m_sessionId;
        const QString reply = qt(m_nimbClickerAPI->closeSession(WebServerCourse(m_currentCourse), err));
        logReplySize("Response from the server:", reply);
    } else {
        BXDEBUG << "ID Session not present";
    }
    m_questionNumber = -1;
    m_sessionId.clear();
}

// Stays true for a while after stopVotes has returned, until the final fetch has been handled.
bool BallotixNimbBase::isCollectingVotes()
{
    return !m_collectDone;
}

// Gives up on the answers still to come, where stopVotes waits for them: the stop request and the
// final fetch are skipped if they have not begun, and are cut if they have.
void BallotixNimbBase::cutCollectionShort()
{
    if (m_collectDone)
        return;
    // Raised before the request is cut, so that fetchVotes sees it when the request returns and
    // drops the reply.
    m_cutShort = true;
    m_nimbClickerAPI->cutVoteRequestShort(true);
    if (m_collectThread)
        m_collectThread->interrupt();
    BXWARNING << "BallotixNimbBase: an answers request was cut short; the question keeps what has arrived";
}

bool BallotixNimbBase::isNimbSessionReady()
{
    return m_collectDone;
}

// ---- What a base station does and the service does not ----

bool BallotixNimbBase::printToScreenDevice(const QString &, const int &)
{
    return true;
}

bool BallotixNimbBase::setInstructorRemoteId(std::string)
{
    return true;
}

bool BallotixNimbBase::setWelcomeMessage(std::string)
{
    return true;
}

bool BallotixNimbBase::changeFrequencies(unsigned char, unsigned char, std::string)
{
    return true;
}

// Sounds nothing and only plays the timing of a base: with reportFree the free signal comes at
// once for 0 seconds, otherwise after one extra second, so 4 seconds take 5 times m_secondMs.
void BallotixNimbBase::soundFrequencies(unsigned int seconds, unsigned char, unsigned char, bool reportFree,
                                        bool)
{
    if (!reportFree)
        return;
    if (seconds == 0) {
        fireBaseFrequencyFreeSignal();
        return;
    }
    // With this object as context, the timer does not fire once it has been destroyed.
    QTimer::singleShot(int(seconds + 1) * m_secondMs, Qt::PreciseTimer, this,
                       &BallotixNimbBase::fireBaseFrequencyFreeSignal);
}

// Reaches the listeners through the management object, which was built on the constructor's
// events.
void BallotixNimbBase::fireBaseFrequencyFreeSignal()
{
    m_baseManagement->frequenciesAreFree();
}

void BallotixNimbBase::run() {}

void BallotixNimbBase::stopRFActivity() {}

// A fixed 0, as there is no firmware behind this interface.
unsigned int BallotixNimbBase::getBaseFirmwareVersion()
{
    return 0;
}

// ---- Account, course and registration requests ----

QString BallotixNimbBase::login(const QString &email, const QString &password, ErrResp &err)
{
    return qt(m_nimbClickerAPI->login(email.toStdString(), password.toStdString(), err));
}

QString BallotixNimbBase::keepConnectionAlive(const QString &email, const QString &password, ErrResp &err)
{
    return qt(m_nimbClickerAPI->keepConnectionAlive(email.toStdString(), password.toStdString(), err));
}

QString BallotixNimbBase::instructorAccountCreation(const QString &firstName, const QString &lastName,
                                                    const QString &email, const QString &password,
                                                    const QString &institution, const QString &discipline,
                                                    const QString &role, ErrResp &err)
{
    // The API wants institution, discipline and role before the names. All are strings, so the
    // compiler would not notice a swap. Institution text that is no UUID is sent as the null id.
    return qt(m_nimbClickerAPI->instructorAccountCreation(
        cloudIdText(QUuid(institution)).toStdString(), discipline.toStdString(), role.toStdString(),
        firstName.toStdString(), lastName.toStdString(), email.toStdString(), password.toStdString(), err));
}

QJsonArray BallotixNimbBase::getCourseDisciplines()
{
    // The error record is thrown away here; a caller that must tell a failure from an empty list
    // needs the overload with err.
    ErrResp err;
    return getCourseDisciplines(err);
}

QJsonArray BallotixNimbBase::getPrimaryRoles()
{
    // The role ids are discarded together with the error record; only the returned array reaches
    // the caller.
    QJsonArray roleIds;
    ErrResp err;
    return getPrimaryRoles(roleIds, err);
}

QJsonArray BallotixNimbBase::getCourseDisciplines(ErrResp &err)
{
    return m_nimbClickerAPI->getCourseDisciplines(err);
}

QJsonArray BallotixNimbBase::getPrimaryRoles(QJsonArray &roleIds, ErrResp &err)
{
    return m_nimbClickerAPI->getPrimaryRoles(roleIds, err);
}

bool BallotixNimbBase::getRegisteredForWebClickerId(const QString &webClickerId, QString &studentId,
                                                    QString &lastName, QString &firstName,
                                                    QString &middleName, BallotixZuSettings *)
{
    const QString reply = qt(m_nimbClickerAPI->getRegisteredForWebClickerId(webClickerId));
    logReplySize("Server replied:", reply);
    bool found = false;
    // If the reply holds several S elements, the last one wins. Without any, the four output texts
    // keep their old values and the result is false.
    forEachElement(reply, [&](const QXmlStreamReader &xml) {
        if (xml.name() != QLatin1String("S"))
            return;
        studentId = attribute(xml, "StudentId");
        lastName = attribute(xml, "LastName");
        firstName = attribute(xml, "FirstName");
        middleName = attribute(xml, "MiddleName");
        found = true;
    });
    return found;
}

bool BallotixNimbBase::getRegisteredForWebClickerId(const QString &webClickerId, const QString &studentId,
                                                    const QString &lastName, const QString &firstName,
                                                    const QString &, BallotixZuSettings *)
{
    const QString reply = qt(m_nimbClickerAPI->getRegisteredForWebClickerId(webClickerId));
    logReplySize("Server replied:", reply);
    bool found = false;
    forEachElement(reply, [&](const QXmlStreamReader &xml) {
        if (xml.name() != QLatin1String("S"))
            return;
        // The id alone is enough, and so are last and first name together. A reply with another id
        // but the same two names therefore counts as registered. Case matters, and the middle name
        // is not compared.
        if (attribute(xml, "StudentId") == studentId ||
            (attribute(xml, "LastName") == lastName && attribute(xml, "FirstName") == firstName))
            found = true;
    });
    return found;
}

QList<WebServerCourse> BallotixNimbBase::askCourseList(const QString &courseName,
                                                       QStringList &instructorNames, bool withInstructor)
{
    // Forgotten before the request, so after a failure no course of an earlier list remains
    // selected.
    m_currentCourse = WebServerCourse();
    const QString reply = qt(m_nimbClickerAPI->fetchCourseList());
    logReplySize("Response from the server:", reply);
    QList<WebServerCourse> courses;
    if (reply == networkError) {
        BXDEBUG << "m_nimbClickerAPI->fetchCourseList()Error = " << reply;
        return courses;
    }
    if (reply.isEmpty())
        return courses;

    // Both forms are tried on the same reply: XML text gives an empty JSON object here, and JSON
    // text has no elements below, so only the matching one adds courses.
    const QJsonValue list = QJsonDocument::fromJson(reply.toUtf8()).object().value(QStringLiteral("courses"));
    if (present(list)) {
        BXDEBUG << "Courses in the reply:" << list.toArray().size();
        for (const QJsonValue &course : list.toArray())
            courses << courseFromObject(course.toObject(), true);
    }

    // The older service's list.
    forEachElement(reply, [&](const QXmlStreamReader &xml) {
        if (xml.name() == QLatin1String("Cd")) {
            WebServerCourse course;
            course.m_name = attribute(xml, "CourseName");
            course.m_startTime = attribute(xml, "StartTime");
            course.m_endTime = attribute(xml, "EndTime");
            course.m_universityName = attribute(xml, "UnivName");
            course.m_postalCode = attribute(xml, "Zip");
            courses << course;
            // Only the XML list selects a current course, by an exact match of the name;
            // checkZuSession relies on this.
            if (course.m_name == courseName)
                m_currentCourse = course;
        } else if (withInstructor && xml.name() == QLatin1String("InstHdr")) {
            // Adds three texts per header in a fixed order, empty ones included, so that readers
            // can count on the positions.
            instructorNames << attribute(xml, "FirstName") << attribute(xml, "MiddleName")
                            << attribute(xml, "LastName");
        }
    });
    return courses;
}

QList<WebServerCourse> BallotixNimbBase::askOneCourseInfo(const QString &courseId, QStringList &, bool,
                                                          ErrResp &err)
{
    m_currentCourse = WebServerCourse();
    const QString reply = qt(m_nimbClickerAPI->fetchOneCourse(courseId.toStdString(), err));
    logReplySize("Server replied:", reply);
    if (reply == networkError || reply.isEmpty())
        return {};
    // Any other reply gives a list with one entry. If it was not a JSON object, that entry has a
    // null id and empty names.
    return {courseFromObject(QJsonDocument::fromJson(reply.toUtf8()).object(), false)};
}

QString BallotixNimbBase::askOneCourseRoster(const QString &courseId, QStringList &, bool asynchronous,
                                             ErrResp &err)
{
    // The roster is handed back as it came; reading it is the caller's task.
    const QString reply =
        qt(m_nimbClickerAPI->fetchOneCourseRoster(courseId.toStdString(), asynchronous, err));
    logReplySize("Server replied:", reply);
    return reply;
}

QString BallotixNimbBase::askOneInstitutionPrivacyInfo(const QString &institutionId, QStringList &,
                                                       bool asynchronous, ErrResp &err)
{
    const QString reply =
        qt(m_nimbClickerAPI->fetchOneInstitutionPrivacyInfo(institutionId.toStdString(), asynchronous, err));
    logReplySize("Server replied:", reply);
    // A missing key, or a reply that is not JSON, gives an empty text, just like an institution
    // without a policy.
    return textOf(QJsonDocument::fromJson(reply.toUtf8()).object(), QStringLiteral("privacyPolicyText"));
}

QObject *BallotixNimbBase::getNimbProtocolObject()
{
    return m_nimbClickerAPI->getCourseHttpRequest();
}

QObject *BallotixNimbBase::getNimbProtocolAuxObject()
{
    return m_nimbClickerAPI->getSessionHttpRequest();
}

// Both the test and the message: true means the user has already been told, so callers need not
// report again. It blocks in the box until that is closed.
bool BallotixNimbBase::networkErrorShown(const QString &reply)
{
    if (reply != networkError)
        return false;
    // Closes the start window first, which could otherwise cover the box.
    if (m_splash)
        m_splash->finish(nullptr);
    const QString product = m_variables ? m_variables->webProductName : QString();
    QMessageBox box(QMessageBox::Warning, product, tr("%1: Network or server error").arg(product),
                    QMessageBox::Ok);
    box.setInformativeText(tr("A network or server error has occurred. The server cannot be reached.\n\n"
                              "Please check your internet connection and try again."));
    box.exec();
    return true;
}

bool BallotixNimbBase::askRequestArchiveNimbCourse(const QString &courseId, QStringList &, bool, ErrResp &err)
{
    // The current course is forgotten even if the service then refuses the request.
    m_currentCourse = WebServerCourse();
    const QString reply = qt(m_nimbClickerAPI->requestArchiveNimbCourse(courseId.toStdString(), err));
    logReplySize("Response from the server:", reply);
    if (networkErrorShown(reply))
        return false;
    // Here any text other than the network error counts as success and an empty reply as failure,
    // the reverse of renameWebCourse.
    return !reply.isEmpty();
}

bool BallotixNimbBase::askRequestDeleteNimbCourse(const QString &courseId, QStringList &, bool, ErrResp &err)
{
    m_currentCourse = WebServerCourse();
    const QString reply = qt(m_nimbClickerAPI->requestDeleteNimbCourse(courseId.toStdString(), err));
    logReplySize("Response from the server:", reply);
    if (networkErrorShown(reply))
        return false;
    return !reply.isEmpty();
}

// Differs from askRequestDeleteNimbCourse in that it leaves the current course alone and returns
// the reply itself, so the caller decides what it means. The network error is shown to the user in
// both.
QString BallotixNimbBase::requestDeleteNimbCourse(const QString &courseId, QStringList &, bool, ErrResp &err)
{
    const QString reply = qt(m_nimbClickerAPI->requestDeleteNimbCourse(courseId.toStdString(), err));
    logReplySize("Response from the server:", reply);
    networkErrorShown(reply);
    return reply;
}

QStringList BallotixNimbBase::askInstrDetails()
{
    // The instructor's name comes with the course list, so the whole list is fetched for it. The
    // current course stays as it is.
    const QString reply = qt(m_nimbClickerAPI->fetchCourseList());
    logReplySize("Response from the server:", reply);
    QStringList names;
    if (networkErrorShown(reply))
        return names;
    forEachElement(reply, [&](const QXmlStreamReader &xml) {
        if (xml.name() == QLatin1String("InstHdr"))
            names << attribute(xml, "FirstName") << attribute(xml, "MiddleName")
                  << attribute(xml, "LastName");
    });
    return names;
}

QStringList BallotixNimbBase::askUnivList(const QString &postalCode, BallotixZuSettings *)
{
    const QString reply = qt(m_nimbClickerAPI->GetUnivZOR(postalCode.toStdString()));
    logReplySize("Response from the server:", reply);
    QStringList names;
    // Only an empty reply brings up the box. Other text without U elements gives an empty list and
    // no message.
    if (reply.isEmpty()) {
        // The asking web-voting dialog is built above this library (and
        // the Controller asks web sources only): the box has no parent.
        QMessageBox box(QMessageBox::Warning, QString(), tr("Invalid Institution Zip/Postal Code"),
                        QMessageBox::Ok);
        box.setInformativeText(
            tr("Please check the Institution ZIP/Postal Code entered; or contact support "
               "if you feel the information is correct but does not exist in the database."));
        box.setWindowFlags(box.windowFlags() | Qt::Sheet);
        box.exec();
        return names;
    }
    forEachElement(reply, [&](const QXmlStreamReader &xml) {
        if (xml.name() == QLatin1String("U"))
            names << attribute(xml, "UnivName");
    });
    return names;
}

// Without a manager the three names go out empty and only the course name is filled.
bool BallotixNimbBase::RegisterInstructor(const QString &courseName)
{
    RegisterInstrParameters record;
    QString firstName;
    QString middleName;
    QString lastName;
    if (m_nimbManager)
        m_nimbManager->getClickerNimbInfo(firstName, middleName, lastName);
    // The manager keeps no texts of an older registration: its two account
    // texts stay empty.
    record.firstName = firstName;
    record.middleInitial = middleName;
    record.lastName = lastName;
    record.courseName = courseName;
    const QString reply = qt(m_nimbClickerAPI->registerInstructorZOR(&record));
    logReplySize("Response from the server for RegisterInstructor:", reply);
    bool success = false;
    // Success needs the element in the reply; an empty or unreadable reply leaves the result
    // false.
    forEachElement(reply, [&](const QXmlStreamReader &xml) {
        if (xml.name() == QLatin1String("Success"))
            success = true;
    });
    return success;
}

bool BallotixNimbBase::deleteWebCourse(const QString &courseName)
{
    std::string name = courseName.toStdString();
    bool done = false;
    const std::string reply = m_nimbClickerAPI->deleteCourse(name, done);
    logReplySize("Server replied:", qt(reply));
    // Both signs are needed: the API's flag and an empty reply.
    return done && reply.empty();
}

bool BallotixNimbBase::renameWebCourse(const QString &oldName, const QString &newName)
{
    std::string from = oldName.toStdString();
    std::string to = newName.toStdString();
    const std::string reply = m_nimbClickerAPI->renameCourse(from, to);
    logReplySize("Server replied:", qt(reply));
    // An empty reply is the sign of success; there is no separate flag as there is for a deletion.
    return reply.empty();
}

QString BallotixNimbBase::createWebCourse(WebServerCourse &course, ErrResp &err)
{
    const QString reply = qt(m_nimbClickerAPI->createCourse(course, err));
    logReplySize("Server replied:", reply);
    return reply;
}

bool BallotixNimbBase::searchInstitutions(QJsonObject &result, const QString &text, ErrResp &err)
{
    const QString reply = qt(m_nimbClickerAPI->searchInstitutions(result, text, err));
    logReplySize("Server replied:", reply);
    // True for an empty reply, so any text at all counts as a failure. What was found is to be
    // read from result.
    return reply.isEmpty();
}

QString BallotixNimbBase::getInstructorProfile(QJsonObject &profile, ErrResp &err)
{
    // The text is returned unjudged, unlike in searchInstitutions, so the caller has to weigh it
    // together with err.
    const QString reply = qt(m_nimbClickerAPI->getInstructorProfile(profile, err));
    logReplySize("Server replied:", reply);
    return reply;
}

QString BallotixNimbBase::setInstructorProfile(QJsonObject &profile, ErrResp &err)
{
    const QString reply = qt(m_nimbClickerAPI->setInstructorProfile(profile, err));
    logReplySize("Server replied:", reply);
    return reply;
}

QString BallotixNimbBase::passwordReset(QJsonObject &request, ErrResp &err)
{
    const QString reply = qt(m_nimbClickerAPI->passwordReset(request, err));
    logReplySize("Server replied:", reply);
    return reply;
}

QString BallotixNimbBase::updatePassword(QJsonObject &request, ErrResp &err)
{
    const QString reply = qt(m_nimbClickerAPI->updatePassword(request, err));
    logReplySize("Server replied:", reply);
    return reply;
}

QString BallotixNimbBase::sendCorrectAnswer(const QString &answer, const unsigned int &index, QUuid uuid,
                                            NimbQuestion *question, bool flag)
{
    const QString reply = qt(m_nimbClickerAPI->sendCorrectAnswer(answer, index, uuid, question, flag));
    logReplySize("Response from the server:", reply);
    return reply;
}

QString BallotixNimbBase::sendDeleteQuestion(NimbQuestion *question, ErrResp &err)
{
    const QString reply = qt(m_nimbClickerAPI->sendDeleteQuestion(question, err));
    logReplySize("Response from the server:", reply);
    return reply;
}

QString BallotixNimbBase::sendDeleteSession(QUuid uuid, ErrResp &err)
{
    const QString reply = qt(m_nimbClickerAPI->sendDeleteSession(uuid, err));
    logReplySize("Response from the server:", reply);
    return reply;
}

// A course not enabled for the cloud answers true without a ping, as it does not need the service.
// With pureCheck the ping is made whatever the course.
bool BallotixNimbBase::checkNetworkConnectionWithServer(const QString &, bool pureCheck)
{
    if (!pureCheck && !(m_nimbManager && m_nimbManager->isCourseEnabled())) {
        BXDEBUG << "Course Not Enabled for WebClicker";
        return true;
    }
    BXDEBUG << "Pure Connection Check or Course Enabled for WebClicker";
    const bool reachable = m_nimbClickerAPI->pingWS();
    BXDEBUG << "pingWS() return " << reachable;
    return reachable;
}

// Tests a course by opening a trial session and closing it again. As a side effect the current
// course, the question intakes and any stored session id are replaced or cleared, so a real
// session needs openSession afterwards.
bool BallotixNimbBase::checkZuSession(const QString &courseName)
{
    if (!(m_nimbManager && m_nimbManager->isCourseEnabled())) {
        BXDEBUG << "Course Not Enabled for WebClicker";
        return false;
    }
    BXDEBUG << "Course Enabled";
    QStringList scratch;
    // Called for its effect on m_currentCourse; the returned list and the names are not used.
    askCourseList(courseName, scratch, false);
    bool result = false;
    if (m_currentCourse.m_name.isEmpty()) {
        BXDEBUG << "Course is not a web course (not found in server)";
    } else {
        BXDEBUG << "Course is a web course";
        ErrResp scratchErr;
        const QString reply =
            qt(m_nimbClickerAPI->startSession(WebServerCourse(m_currentCourse), QUuid(), scratchErr));
        logReplySize("Response from the server:", reply);
        forEachElement(reply, [&](const QXmlStreamReader &xml) {
            if (xml.name() == QLatin1String("Session"))
                m_sessionId = attribute(xml, "ID");
        });
        // True as soon as the course was found in the list, whatever the service said to the trial
        // session.
        result = true;
    }
    // Waits for a running collection, as in openSession, before its intakes are deleted.
    boost::lock_guard<boost::mutex> lock(m_mutex);
    clearWebVotes();
    // Only a session with an id can be closed. The outcome goes to the log and does not change the
    // result.
    if (result && !m_sessionId.isEmpty()) {
        BXDEBUG << "ID Session" << m_sessionId;
        ErrResp closeErr;
        const QString reply = qt(m_nimbClickerAPI->closeSession(WebServerCourse(m_currentCourse), closeErr));
        logReplySize("Response from the server:", reply);
    }
    m_questionNumber = -1;
    m_sessionId.clear();
    return result;
}

// Passes everything through unchanged and returns the reply text undecoded; the outcome is for the
// caller to read from it and from err.
QString BallotixNimbBase::createInstructorRegistrationRecord(const QJsonObject &record, const QString &text,
                                                             bool flag, ErrResp &err, bool secure)
{
    const QString reply =
        qt(m_nimbClickerAPI->createInstructorRegistrationRecord(record, text, flag, err, secure));
    logReplySize("Server replied:", reply);
    return reply;
}

QString BallotixNimbBase::updateInstructorRegistrationRecord(const QJsonObject &record, const QString &text,
                                                             bool flag, ErrResp &err, bool secure)
{
    const QString reply =
        qt(m_nimbClickerAPI->updateInstructorRegistrationRecord(record, text, flag, err, secure));
    logReplySize("Server replied:", reply);
    return reply;
}

QString BallotixNimbBase::instructorRegistrationRecordUponLaunch(const QJsonObject &record,
                                                                 const QString &text, bool flag, ErrResp &err,
                                                                 bool secure)
{
    const QString reply =
        qt(m_nimbClickerAPI->instructorRegistrationRecordUponLaunch(record, text, flag, err, secure));
    logReplySize("Server replied:", reply);
    return reply;
}

// The reply text is returned beside result, and neither is checked here.
QString BallotixNimbBase::getInstructorRegistrationServerTime(QJsonObject &result, bool flag, ErrResp &err,
                                                              bool secure)
{
    const QString reply =
        qt(m_nimbClickerAPI->getInstructorRegistrationServerTime(result, flag, err, secure));
    logReplySize("Server replied:", reply);
    return reply;
}

QString BallotixNimbBase::sendEventBeacon(const QJsonObject &beacon, const QString &text, bool flag,
                                          ErrResp &err, bool secure)
{
    // A failed beacon is treated like any other reply: its size is logged, nothing is shown to the
    // user and nothing is sent again from here.
    const QString reply = qt(m_nimbClickerAPI->sendEventBeacon(beacon, text, flag, err, secure));
    logReplySize("sendEventBeacon. Server replied", reply);
    return reply;
}
