/*
 * Passes polling commands on to the registered sources and turns their connection events into
 * signals of its own. addBaseInterface() files a source in a common map and in one for its type,
 * and each command walks the map it needs. A question goes from startVoteSession() or
 * startSppVoteSession() to stopVoteSession(), which marks it Stopping; a timer then leads to
 * finishSession(), which marks it Finished. The sessions live in the stack, while `parameters` is
 * one shared record, refilled for each question. The state kept per base type and the two enabled
 * flags decide which events reach the general oneBase signals.
 */
#include "polling/controller/controller.h"

#include "core/ballotixsettings.h"
#include "core/clsglobalsettingsxml.h"
#include "core/coursefolder.h"
#include "core/logs.h"
#include "engine/device/sleeperboost.h"
#include "engine/qt/ballotixinterface.h"
#include "engine/qt/basemanagementeventsqt.h"
#include "engine/qt/errresp.h"
#include "engine/vote/ivotesession.h"
#include "engine/vote/webservercourse.h"
#include "polling/actionlist.h"
#include "polling/controller/sessionsparameters.h"
#include "polling/iservicemanager.h"
#include "sessions/votesessionstack.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <exception>

// The managers, the settings and the actions may be null here. The stack and the parameters are
// used later without a check, so they have to be valid.
Controller::Controller(BallotixSettings *settings, VoteSessionStack *stack, SessionsParameters *parameters,
                       IServiceManager *zuManager, IServiceManager *nimbManager, ActionList *actions,
                       QObject *parent)
    : QObject(parent), settings(settings), stack(stack), parameters(parameters), zuManager(zuManager),
      nimbManager(nimbManager), actions(actions), sleeper(new SleeperBoost), keepAliveTimer(new QTimer(this))
{
    if (zuManager)
        zuManager->setController(this);
    if (nimbManager)
        nimbManager->setController(this);
    if (settings)
        connect(settings, &BallotixSettings::settingsUpdatedSignal, this, &Controller::updateConfigBases);
    // No interval and never started: nothing in this build refreshes a log-in.
    connect(keepAliveTimer, &QTimer::timeout, this, &Controller::sendKeepConnectionAliveRequest);
}

Controller::~Controller()
{
    // The record is owned from construction on although it is passed in, so its creator must not
    // delete it as well.
    delete parameters;
}

void Controller::addBaseInterface(BallotixInterface *source)
{
    if (!source)
        return;
    // The maps use this number as their key. QMap walks its keys in ascending order, so sources
    // are served in the order they were added.
    source->setSourceId(++lastSourceId);
    const int id = source->getSourceId();
    sources.insert(id, source);
    // May be null: the source is then registered all the same, but its connection changes do not
    // reach this object.
    BaseManagementEventsQt *events = source->getBaseManagementEventsQt();
    switch (source->getBaseType()) {
    case StationBase:
        stationSources.insert(id, source);
        if (events) {
            connect(events, &BaseManagementEventsQt::baseOpeningSignal, this, &Controller::remoteBaseFound);
            connect(events, &BaseManagementEventsQt::baseIsOpenSignal, this,
                    &Controller::remoteBaseConnected);
            connect(events, &BaseManagementEventsQt::baseDisconnectedSignal, this,
                    &Controller::remoteBaseDisconnected);
            connect(events, &BaseManagementEventsQt::frequenciesAreFreeSignal, this,
                    &Controller::remoteBaseFrequenciesFree);
            connect(events, &BaseManagementEventsQt::frequenciesAreOccupiedSignal, this,
                    &Controller::remoteBaseFrequenciesOccupied);
        }
        break;
    case WebBase:
        webSources.insert(id, source);
        if (events) {
            connect(events, &BaseManagementEventsQt::baseOpeningSignal, this, &Controller::webBaseFound);
            connect(events, &BaseManagementEventsQt::baseIsOpenSignal, this, &Controller::webBaseConnected);
            connect(events, &BaseManagementEventsQt::baseDisconnectedSignal, this,
                    &Controller::webBaseDisconnected);
            // Failed pings are followed for web and cloud sources, occupied frequencies for
            // station bases.
            connect(events, &BaseManagementEventsQt::basePingFailedSignal, this,
                    &Controller::webBasePingFailed);
            connect(events, &BaseManagementEventsQt::frequenciesAreFreeSignal, this,
                    &Controller::webBaseFrequenciesFree);
        }
        break;
    case CloudBase:
        cloudSources.insert(id, source);
        if (events) {
            connect(events, &BaseManagementEventsQt::baseOpeningSignal, this, &Controller::nimbBaseFound);
            connect(events, &BaseManagementEventsQt::baseIsOpenSignal, this, &Controller::nimbBaseConnected);
            connect(events, &BaseManagementEventsQt::baseDisconnectedSignal, this,
                    &Controller::nimbBaseDisconnected);
            connect(events, &BaseManagementEventsQt::basePingFailedSignal, this,
                    &Controller::nimbBasePingFailed);
            connect(events, &BaseManagementEventsQt::frequenciesAreFreeSignal, this,
                    &Controller::nimbBaseFrequenciesFree);
        }
        break;
    case OtherBase:
        otherSources.insert(id, source);
        break;
    // Such a source stays in the common map and so still gets the general commands, but none of
    // its events is connected.
    default:
        BXDEBUG << "Unsupported BaseType:" << source->getBaseType();
        break;
    }
}

// ---- Sessions ----

void Controller::openSession(ErrResp &err)
{
    err.reset();
    // Has to be read before the reset in the next line. When nothing is resumed, the sources get a
    // null UUID.
    const QUuid resumeUuid = stack->isResumed() ? stack->getStackUuid() : QUuid();
    stack->resetStackUuid();
    // While a self-paced quiz is pending, station bases alone get a session. The loop runs over a
    // copy of the map, so it stays valid if a call changes the original.
    const QMap<int, BallotixInterface *> targets = sppPending ? stationSources : sources;
    const QString courseName = settings ? settings->getCourseName() : QString();
    const QString courseId = settings ? settings->getCourseId() : QString();
    for (auto it = targets.constBegin(); it != targets.constEnd(); ++it) {
        const std::string reply = it.value()->openSession(courseName, courseId, resumeUuid, err);
        // Filed under the source's ID, so that the start of a question can give each source back
        // the session ID it answered with here.
        stack->setSourceSession(QString::fromStdString(reply), it.key());
    }
    stack->setResumed(false);
    // Set whatever the sources replied. All of them write to the same err, which the caller has to
    // look at.
    classSessionOpen = true;
}

void Controller::updateSessionNumber()
{
    const QString course = settings ? settings->getCurrentCoursePath() : QString();
    // Deleted sessions ("x" in front) keep their number.
    const QStringList files =
        course.isEmpty() ? QStringList()
                         : QDir(CourseFolder::sessionDataPath(course))
                               .entryList({QStringLiteral("L*.xml"), QStringLiteral("xL*.xml")}, QDir::Files);
    // Counting the deleted files too keeps a number from being given out again: two L files and
    // one xL file make the next number 4. Without a course path the number is 1.
    sessionNumber = files.size() + 1;
}

bool Controller::hasUnfinishedSession() const
{
    // The first test guards the second, which reads through the session pointer.
    return stack->hasCurrentSession() && !stack->currentSession->isVoteFinished();
}

void Controller::fillParameters(const QString &label)
{
    // The current session must exist by now, since its ID is copied below. Without settings the
    // timer and both figure counts are 0.
    const unsigned timer = settings ? settings->getTimer() : 0;
    parameters->voteSessionId = int(stack->currentSession->getVoteSessionID());
    parameters->label = label;
    parameters->optionValues.fill(1);
    parameters->lastOptionValue = -1;
    // A timer of 30 gives "Down" with a duration of 30, a timer of 0 gives "Up" with a duration of
    // 0.
    parameters->timerDirection = timer != 0 ? QStringLiteral("Down") : QStringLiteral("Up");
    parameters->duration = int(timer);
    parameters->numericSignificantFigures = settings ? int(settings->getNumSig()) : 0;
    parameters->alphanumericSignificantFigures = settings ? int(settings->getAlphaSig()) : 0;
}

void Controller::startVoteSession(IScreenshot *screenshot)
{
    // The old question is only Stopping when the new one begins, as its finish comes later by
    // timer. That is why scheduleFinish() remembers the session itself and not just "the current
    // one".
    if (hasUnfinishedSession())
        stopVoteSession();
    // A cloud that is not ready is asked again at once and once more after two polling cycles.
    // These later answers are not used: the question starts either way.
    if (nimbEnabled && !isNimbSessionReady()) {
        isNimbSessionReady();
        sleeper->sleepPollingCycle();
        sleeper->sleepPollingCycle();
        isNimbSessionReady();
    }
    // May be negative. Each use below raises it to 0 first, because -1 cast to unsigned would
    // become a huge index.
    const int index = parameters->demographicsIndex;
    // A demographic question is always created as MC and not anonymous, whatever question type and
    // anonymity the parameters hold.
    if (parameters->demographics)
        stack->newVoteSession(IVoteConstants::MC, false, true, unsigned(qMax(0, index)));
    else
        stack->newVoteSession(IVoteConstants::VoteMode(parameters->questionType), parameters->anonymous,
                              false, unsigned(qMax(0, index)));
    IVoteSession *current = stack->currentSession;
    // Every ordinary question is labelled with its own number; a demographic
    // one with its index among the demographic questions.
    const unsigned number =
        parameters->demographics ? unsigned(qMax(0, index)) : current->getQuestionNumber();
    fillParameters(QStringLiteral("Question %1").arg(number));
    parameters->screenshot = screenshot;
    current->setVoteStatus(IVoteSessionMutators::NotStarted);
    const QMap<int, BallotixInterface *> targets = sources;
    // At most questionSourceLimit sources take part in a question, those with the lowest IDs
    // first.
    int visited = 0;
    for (auto it = targets.constBegin(); it != targets.constEnd() && visited < questionSourceLimit;
         ++it, ++visited) {
        // Session ID and question number go in before startVotes(), so the source finds both in
        // the session it is handed.
        current->insertQBaseSessionID(stack->getSourceSession(it.key()), it.key());
        current->setBaseQuestionNumber(int(stack->getLastVoteSessionID()), it.key());
        it.value()->startVotes(current, it.key(), parameters);
    }
    // Set after the last source has been started; until then the session reads NotStarted.
    current->setVoteStatus(IVoteSessionMutators::Running);
}

// First half of a quiz start: it creates the session and enters the station bases' IDs, but starts
// no votes. continueSetupSppVoteSession() has to follow for that.
void Controller::startSppVoteSession(IScreenshot *screenshot, ISppProgress *progress)
{
    sppProgress = progress;
    if (hasUnfinishedSession())
        stopVoteSession();
    const unsigned id =
        stack->newSppVoteSession(IVoteConstants::VoteMode(parameters->questionType), parameters->anonymous,
                                 sppQuestionCount, sppQuizId, progress);
    fillParameters(QStringLiteral("Question %1").arg(id));
    parameters->screenshot = screenshot;
    IVoteSession *current = stack->currentSession;
    current->setVoteStatus(IVoteSessionMutators::NotStarted);
    const QMap<int, BallotixInterface *> targets = sources;
    int visited = 0;
    for (auto it = targets.constBegin(); it != targets.constEnd() && visited < questionSourceLimit;
         ++it, ++visited) {
        // The loop header counts this source too, so a web or cloud source with a low ID uses up
        // one of the places although it is skipped.
        if (it.value()->getBaseType() != StationBase)
            continue;
        current->insertQBaseSessionID(stack->getSourceSession(it.key()), it.key());
        current->setBaseQuestionNumber(int(stack->getLastVoteSessionID()), it.key());
    }
    current->setVoteStatus(IVoteSessionMutators::Running);
}

// Second half of the quiz start, to be called after startSppVoteSession(). Both arguments go
// unused: the session comes from the stack and the screenshot is in the parameters already.
void Controller::continueSetupSppVoteSession(IScreenshot *, ISppProgress *)
{
    const QMap<int, BallotixInterface *> targets = sources;
    int visited = 0;
    for (auto it = targets.constBegin(); it != targets.constEnd() && visited < questionSourceLimit;
         ++it, ++visited) {
        if (it.value()->getBaseType() == StationBase)
            it.value()->startVotes(stack->currentSession, it.key(), parameters);
    }
}

void Controller::stopVoteSession()
{
    if (!stack->hasCurrentSession())
        return;
    IVoteSession *current = stack->currentSession;
    // A second stop (a queued request after the question was ended another
    // way) must not reopen a finished session or finish it twice.
    const int status = current->getVoteStatus();
    if (status == IVoteSessionMutators::Stopping || status == IVoteSessionMutators::Finished) {
        BXDEBUG << "Controller::stopVoteSession(): session" << current->getVoteSessionID()
                << "is stopped already";
        return;
    }
    // The wait for the final fetches counts from here, whatever the
    // sources' stopVotes take.
    QElapsedTimer sinceStop;
    sinceStop.start();
    // Set before the sources are told, so that a second stop arriving in the meantime is turned
    // away by the check above.
    current->setVoteStatus(IVoteSessionMutators::Stopping);
    const QMap<int, BallotixInterface *> targets = sources;
    // An exception from a source must not keep the question from finishing: it is logged, and the
    // finish below is scheduled all the same. Sources that come after the one that threw get no
    // stopVotes().
    try {
        for (auto it = targets.constBegin(); it != targets.constEnd(); ++it)
            it.value()->stopVotes(current, it.key(), parameters);
    } catch (...) {
        const QDateTime now = QDateTime::currentDateTime();
        writeErrorLog(QtCriticalMsg,
                      QStringLiteral("Controller::stopVoteSession(): caught an exception for %1 "
                                     "at %2 %3")
                          .arg(settings ? settings->getCourseName() : QString(),
                               now.date().toString(Qt::TextDate),
                               now.time().toString(QStringLiteral("hh:mm:ss.zzz"))));
    }
    // The time the sources took is taken off the delay. If the delay were 1000 ms and they needed
    // 300, the timer would wait 700; if they needed longer than the delay, it would wait 0.
    if (stack->hasCurrentSession())
        scheduleFinish(qMax(0, finishDelay - int(sinceStop.elapsed())), true, sinceStop);
}

// Compares addresses and does not read through the pointer, so it can be asked about a session
// that has been deleted since. A session counts as alive while it is current or in the stack's
// list.
bool Controller::isAlive(IVoteSession *session) const
{
    if (!session)
        return false;
    if (stack->currentSession == session)
        return true;
    for (IVoteSession *stored : qAsConst(stack->voteSessions)) {
        if (stored == session)
            return true;
    }
    return false;
}

void Controller::scheduleFinish(int delay, bool awaitCollections, QElapsedTimer sinceStop)
{
    // Remembered now, because a newer question may be current by the time the timer fires.
    IVoteSession *stopped = stack->currentSession;
    // A caller that passes no running timer, such as stopRollCall(), has its time counted from
    // here.
    if (!sinceStop.isValid())
        sinceStop.start();
    // With `this` as the context object, Qt drops the call if the controller is destroyed first.
    QTimer::singleShot(delay, Qt::PreciseTimer, this, [this, stopped, awaitCollections, sinceStop] {
        finishSession(stopped, awaitCollections, sinceStop);
    });
}

bool Controller::collectingVotes() const
{
    for (BallotixInterface *source : sources) {
        if (source->isCollectingVotes())
            return true;
    }
    return false;
}

void Controller::finishSession(IVoteSession *stopped, bool awaitCollections, const QElapsedTimer &sinceStop)
{
    // The order matters: isVoteFinished() reads the session, so isAlive() must have confirmed the
    // pointer before. This check also ends a timer whose session was finished another way.
    if (!isAlive(stopped) || stopped->isVoteFinished())
        return;
    // A finished session takes no vote: the answers of an online source's
    // final fetch go in first. A newer question joined them already.
    if (awaitCollections && stopped == stack->currentSession && collectingVotes() &&
        sinceStop.elapsed() < finalFetchBound) {
        // The next look comes after the check interval or after the time left, whichever is
        // shorter, so the waiting ends at the bound. With 40 ms left and an interval of 100 ms it
        // waits 40.
        const int left = int(finalFetchBound - sinceStop.elapsed());
        QTimer::singleShot(qMin(finalFetchCheck, left), Qt::PreciseTimer, this,
                           [this, stopped, sinceStop] { finishSession(stopped, true, sinceStop); });
        return;
    }
    if (awaitCollections && collectingVotes()) {
        // Past the bound. With a newer question current, the collection is
        // that question's and goes on.
        const bool own = stopped == stack->currentSession;
        if (own) {
            for (BallotixInterface *source : qAsConst(sources)) {
                if (source->isCollectingVotes())
                    source->cutCollectionShort();
            }
        }
        BXWARNING << "Controller::finishSession(): question finished" << sinceStop.elapsed()
                  << "ms after its stop," << (own ? "a fetch was cut short" : "an online source collecting");
    }
    stopped->setVoteStatus(IVoteSessionMutators::Finished);
    // The type is read from the shared parameters, so it is the one set last, which need not be
    // that of the stopped session once a newer question has begun.
    if (parameters->questionType == IVoteConstants::AN_QUIZ)
        triggerAction(17);
}

void Controller::asyncFinish()
{
    // Finishes the current session at once, without the delay and without waiting for sources that
    // are still collecting.
    if (stack->hasCurrentSession())
        stack->currentSession->setVoteStatus(IVoteSessionMutators::Finished);
    if (parameters->questionType == IVoteConstants::AN_QUIZ)
        triggerAction(17);
}

void Controller::closeSession()
{
    if (hasUnfinishedSession()) {
        stopVoteSession();
        // The timed finish would come only after the sources are closed, so the session is
        // finished here. The timer set by stopVoteSession() later finds it finished and does
        // nothing.
        stack->currentSession->setVoteStatus(IVoteSessionMutators::Finished);
    }
    const QMap<int, BallotixInterface *> targets = sources;
    for (BallotixInterface *source : targets) {
        // Each source gets its own error record, which is then dropped: an error at one source
        // does not keep the others from being closed.
        ErrResp err;
        source->closeSession(err);
    }
    classSessionOpen = false;
}

void Controller::sendScreenshot(IScreenshot *screenshot)
{
    parameters->screenshot = screenshot;
    const QMap<int, BallotixInterface *> targets = sources;
    int visited = 0;
    for (auto it = targets.constBegin(); it != targets.constEnd() && visited < questionSourceLimit;
         ++it, ++visited) {
        // Cloud sources alone get the picture, but a source of another type still counts towards
        // the limit.
        if (it.value()->getBaseType() == CloudBase)
            it.value()->sendScreenshot(stack->currentSession, it.key(), parameters);
    }
}

void Controller::startRollCall()
{
    if (hasUnfinishedSession())
        stopVoteSession();
    emit rollCallTimerOverrideSignal(true);
    IVoteSession *session = stack->newRollCallSession();
    const QMap<int, BallotixInterface *> targets = stationSources;
    // A roll call runs on station bases and passes null for the parameters, so startVotes() and
    // stopVotes() must accept null there.
    for (auto it = targets.constBegin(); it != targets.constEnd(); ++it)
        it.value()->startVotes(session, it.key(), nullptr);
    // Running until the finish after stopRollCall, as a question runs
    // between its start and its finish.
    session->setVoteStatus(IVoteSessionMutators::Running);
}

void Controller::stopRollCall()
{
    emit rollCallTimerOverrideSignal(false);
    // The stop goes to whatever session is current, so this has to be called while the roll call
    // still is.
    const QMap<int, BallotixInterface *> targets = stationSources;
    for (auto it = targets.constBegin(); it != targets.constEnd(); ++it)
        it.value()->stopVotes(stack->currentSession, it.key(), nullptr);
    scheduleFinish(rollCallFinish);
}

void Controller::startCaptureBaseCode()
{
    if (hasUnfinishedSession())
        stopVoteSession();
    // Has to come before the loop, which hands the stack's current session to each station.
    stack->newCaptureBaseCodeSession();
    const QMap<int, BallotixInterface *> targets = stationSources;
    for (auto it = targets.constBegin(); it != targets.constEnd(); ++it)
        it.value()->startCaptureBaseCode(stack->currentSession, it.key());
}

void Controller::stopCaptureBaseCode()
{
    const QMap<int, BallotixInterface *> targets = stationSources;
    // The stations stop first, so the session is marked Finished only after their capture has
    // ended. At the end all sources are reinitialised, not just the stations that took part.
    for (BallotixInterface *source : targets)
        source->stopCaptureBaseCode();
    if (stack->hasCurrentSession()) {
        stack->currentSession->setVoteStatus(IVoteSessionMutators::Finished);
        if (parameters->questionType == IVoteConstants::AN_QUIZ)
            triggerAction(17);
    }
    stack->closeRollCallSession();
    reInitBases();
}

void Controller::reInitBases()
{
    const QMap<int, BallotixInterface *> targets = sources;
    for (BallotixInterface *source : targets)
        source->reInit();
}

void Controller::stopRFActivity()
{
    const QMap<int, BallotixInterface *> targets = sources;
    for (BallotixInterface *source : targets)
        source->stopRFActivity();
}

bool Controller::printToScreenDevice(const QString &text, const int &line)
{
    const QMap<int, BallotixInterface *> targets = sources;
    bool shown = true;
    // The call stands to the left of &&, so each source prints even after another has failed. The
    // result is true when all succeeded, and also when there is no source.
    for (BallotixInterface *source : targets)
        shown = source->printToScreenDevice(text, line) && shown;
    return shown;
}

void Controller::changeFrequencies(char f1, char f2, std::string instructorRemoteId)
{
    const QMap<int, BallotixInterface *> targets = sources;
    for (BallotixInterface *source : targets)
        source->changeFrequencies(static_cast<unsigned char>(f1), static_cast<unsigned char>(f2),
                                  instructorRemoteId);
}

void Controller::soundFrequencies(char f1, char f2, bool scan)
{
    // This is 0 when there is no station base, and the sources then get true as their fourth
    // argument.
    const int firmware = getBaseFirmwareVersion();
    // The scan time is taken from the settings when a station base is present, and is 0 otherwise.
    scanTime = !stationSources.isEmpty() && settings ? int(settings->getScanTime()) : 0;
    const QMap<int, BallotixInterface *> targets = sources;
    for (BallotixInterface *source : targets)
        source->soundFrequencies(unsigned(scanTime), static_cast<unsigned char>(f1),
                                 static_cast<unsigned char>(f2), firmware == 0, scan);
}

void Controller::updateConfigBases()
{
    if (!settings)
        return;
    // Runs on each settings update and sends remote, frequencies and welcome message to all
    // sources, without comparing them with the values sent before.
    const std::string remote = settings->getInstructorRemote().toStdString();
    // toLatin1() gives 0 for a character outside Latin-1, so the frequencies have to be plain
    // letters.
    const char f1 = settings->getFrequency(1).toLatin1();
    const char f2 = settings->getFrequency(2).toLatin1();
    const std::string welcome = settings->getWelcomeMessage().toStdString();
    const QMap<int, BallotixInterface *> targets = sources;
    for (BallotixInterface *source : targets) {
        source->setInstructorRemoteId(remote);
        source->changeFrequencies(static_cast<unsigned char>(f1), static_cast<unsigned char>(f2), remote);
        source->setWelcomeMessage(welcome);
    }
}

int Controller::getBaseFirmwareVersion()
{
    int version = 0;
    const QMap<int, BallotixInterface *> targets = stationSources;
    // With several station bases the version of the last one is returned, with none it is 0.
    for (BallotixInterface *source : targets)
        version = int(source->getBaseFirmwareVersion());
    return version;
}

int Controller::lastVoteSessionId()
{
    return int(stack->getLastVoteSessionID());
}

// ---- Self-paced polling ----

void Controller::setSppParameters(int questionCount, int quizId, QString answerKey, int durationSeconds)
{
    sppQuestionCount = questionCount;
    // The quiz number in use is sppQuizId, which incrementSppCounter() moves on.
    Q_UNUSED(quizId)
    answerKeyPath = answerKey;
    sppDuration = durationSeconds;
    // From now until clearSppPending(), openSession() addresses station bases alone.
    sppPending = true;
}

void Controller::clearSppPending()
{
    sppPending = false;
}

void Controller::incrementSppCounter()
{
    // Keeps the number between 0 and 255: 254 is followed by 255, and 255 by 0.
    sppQuizId = sppQuizId >= 255 ? 0 : sppQuizId + 1;
}

void Controller::updateSppDuration(int seconds)
{
    emit sppDurationUpdatedSignal(seconds);
}

void Controller::startSppPolling()
{
    // Set before the trigger, because a start made from action 0 takes the question type from the
    // parameters.
    parameters->questionType = IVoteConstants::AN_QUIZ;
    triggerAction(0);
}

// ---- Base states ----

void Controller::triggerAction(int id)
{
    // value() looks the ID up without inserting an entry, so an unknown ID leaves the map alone
    // and does nothing.
    if (actions && actions->actions.value(id))
        actions->actions[id]->trigger();
}

void Controller::stopPollingIfRunning()
{
    // Action 0 both starts and stops polling. Triggered without a running question it would start
    // one, hence the strict test for Running.
    if (stack->hasCurrentSession() && stack->currentSession->getVoteStatus() == IVoteSessionMutators::Running)
        triggerAction(0);
}

void Controller::emitBaseState(int state, bool quietWhenStationConnected)
{
    // A state of Found is reported as disconnected here, since just Connected leads to the
    // positive pair. With quietWhenStationConnected set, a connected station holds the disconnect
    // signal back.
    if (state == Connected) {
        emit oneBaseFound();
        emit oneBaseConnected();
    } else if (!(quietWhenStationConnected && stationState == Connected)) {
        emit oneBaseDisconnected();
    }
}

void Controller::setZuEnabled(const bool &enabled)
{
    zuEnabled = enabled;
    // Reports the state of the base type that counts from now on; otherwise listeners would keep
    // the old picture until the next event.
    emitBaseState(zuEnabled ? webState : stationState, false);
}

void Controller::setNimbEnabled(const bool &enabled)
{
    nimbEnabled = enabled;
    // Switching off reports the station's state. Switching on reports the cloud's, but with the
    // cloud disconnected and a station connected nothing is emitted, because polling can go on
    // there.
    emitBaseState(nimbEnabled ? cloudState : stationState, nimbEnabled);
}

void Controller::refreshNimbConnected()
{
    if (nimbEnabled && cloudState == Connected)
        emit oneBaseConnected();
}

void Controller::openConnections()
{
    const QMap<int, BallotixInterface *> targets = sources;
    for (BallotixInterface *source : targets)
        source->run();
    // With the global switch off, the web or the station state is reported. With it on, the
    // station's state is reported while nimbEnabled is false, and the cloud's state, quiet beside
    // a connected station, once it is true.
    if (!clsGlobalSettingsXml::getNimbEnabled())
        emitBaseState(zuEnabled ? webState : stationState, false);
    else if (!nimbEnabled)
        emitBaseState(stationState, false);
    else
        emitBaseState(cloudState, true);
}

void Controller::remoteBaseFirmwareNotSupported()
{
    emit oneBaseFirmwareNotSupported();
    emit remoteBaseFirmwareNotSupportedSignal();
}

void Controller::webBaseConnectionErrorSessionCancelled()
{
    if (zuEnabled)
        emit zuServerConnectionErrorSessionCancelled();
}

void Controller::nimbBaseConnectionErrorSessionCancelled()
{
    // Cloud errors share the web server's signal. Unlike in the web method above, the enabled flag
    // is not asked.
    emit zuServerConnectionErrorSessionCancelled();
}

void Controller::nimbBaseErrorCreateCourseSession()
{
    emit createCourseSessionFailed();
}

void Controller::passBaseFirmwareAndNetworkChecking()
{
    emit checkBaseFirmwareAndNetworkPassed();
}

void Controller::remoteBaseFound()
{
    stationState = Found;
    // The general signal is held back while the web service is enabled, or while the cloud is both
    // enabled and connected. The station's own signal goes out in each case.
    if (!zuEnabled && !(nimbEnabled && cloudState == Connected))
        emit oneBaseFound();
    emit remoteBaseFoundSignal();
}

void Controller::remoteBaseConnected()
{
    stationState = Connected;
    if (!zuEnabled && !(nimbEnabled && cloudState == Connected)) {
        emit oneBaseFound();
        emit oneBaseConnected();
    }
    emit remoteBaseConnectedSignal();
}

void Controller::remoteBaseDisconnected()
{
    stationState = Disconnected;
    // Stricter than the tests in the two methods above: an enabled cloud keeps the question
    // running and the general signal silent even when it is not connected itself.
    if (!zuEnabled && !nimbEnabled) {
        stopPollingIfRunning();
        emit oneBaseDisconnected();
    }
    emit remoteBaseDisconnectedSignal();
}

void Controller::remoteBaseFrequenciesFree()
{
    emit oneBaseFrequenciesFree();
    emit remoteBaseFrequenciesFreeSignal();
}

void Controller::remoteBaseFrequenciesOccupied()
{
    emit oneBaseFrequenciesOccupied();
    emit remoteBaseFrequenciesOccupiedSignal();
}

void Controller::webBaseFound()
{
    // Recorded even while the service is off, so that setZuEnabled() can report the right state
    // when it is switched on.
    webState = Found;
    if (zuEnabled) {
        emit oneBaseFound();
        emit webBaseFoundSignal();
    }
}

void Controller::webBaseConnected()
{
    webState = Connected;
    if (zuEnabled) {
        emit oneBaseConnected();
        // A web connection is announced with the station's connected signal, so a listener to that
        // signal cannot tell the two apart.
        emit remoteBaseConnectedSignal();
    }
}

void Controller::webBaseDisconnected()
{
    webState = Disconnected;
    if (zuEnabled) {
        emit oneBaseDisconnected();
        emit webBaseDisconnectedSignal();
    }
}

void Controller::webBasePingFailed()
{
    // Stays set until clearPingFailures(); a later connection does not reset it.
    if (zuEnabled)
        webPingFailed = true;
}

void Controller::webBaseFrequenciesFree()
{
    if (zuEnabled) {
        emit oneBaseFrequenciesFree();
        emit remoteBaseFrequenciesFreeSignal();
    }
}

void Controller::nimbBaseFound()
{
    cloudState = Found;
    cloudPresent = true;
    if (nimbEnabled) {
        // With a station found or connected, the general signal is left out and the cloud's own
        // one alone goes out.
        if (stationState == Disconnected)
            emit oneBaseFound();
        emit nimbBaseFoundSignal();
    }
}

void Controller::nimbBaseConnected()
{
    cloudState = Connected;
    cloudPresent = true;
    emit nimbBaseConnectedSignal();
    if (nimbEnabled) {
        // Beside a connected station the general signal is left out, and the station's connected
        // signal is emitted again in its place.
        if (stationState == Connected)
            emit remoteBaseConnectedSignal();
        else
            emit oneBaseConnected();
    }
}

void Controller::nimbBaseDisconnected()
{
    cloudState = Disconnected;
    if (nimbEnabled) {
        // Polling ends when the station is Disconnected as well. A station that is merely Found is
        // enough to keep the question running.
        if (stationState == Disconnected) {
            stopPollingIfRunning();
            emit oneBaseDisconnected();
        }
        emit nimbBaseDisconnectedSignal();
    }
}

void Controller::nimbBasePingFailed()
{
    if (nimbEnabled)
        cloudPingFailed = true;
}

void Controller::nimbBaseFrequenciesFree()
{
    if (nimbEnabled) {
        emit oneBaseFrequenciesFree();
        emit remoteBaseFrequenciesFreeSignal();
    }
}

void Controller::clearPingFailures()
{
    webPingFailed = false;
    cloudPingFailed = false;
}

bool Controller::isWebPingFailed() const
{
    return webPingFailed;
}

// ---- Services ----

void Controller::sendKeepConnectionAliveRequest()
{
    // Only the e-mail is kept: a keep-alive never runs in this build, and a
    // password held for it would sit in memory for nothing.
    const QMap<int, BallotixInterface *> targets = cloudSources;
    for (BallotixInterface *source : targets) {
        ErrResp err;
        source->keepConnectionAlive(cloudEmail, QString(), err);
    }
}

QString Controller::login(const QString &email, const QString &password, ErrResp &err)
{
    cloudEmail = email;
    QString reply;
    const QMap<int, BallotixInterface *> targets = cloudSources;
    // All cloud sources get the log-in, and the last reply is the one returned. With no cloud
    // source the reply is a null string and err is left as it came.
    for (BallotixInterface *source : targets)
        reply = source->login(email, password, err);
    // The reply carries the session's keys: neither it nor the account is logged.
    BXDEBUG << "Controller::login: sources" << targets.size() << "error" << err.bErr;
    return reply;
}

QList<WebServerCourse> Controller::askOneNimbCourseInfo(QStringList &details, ErrResp &err)
{
    QList<WebServerCourse> courses;
    askOneNimbCourseInfo(courses, details, err, false);
    return courses;
}

bool Controller::isNimbSessionReady()
{
    bool ready = false;
    const QMap<int, BallotixInterface *> targets = cloudSources;
    // The last cloud source's answer counts; with none the result is false.
    for (BallotixInterface *source : targets)
        ready = source->isNimbSessionReady();
    return ready;
}

bool Controller::parseErrorResponse(QString reply, const ErrResp &err)
{
    lastErrorCode = 0;
    lastErrorDescription.clear();
    // Text that is not a JSON object gives an empty object here, and the result then depends on
    // err alone.
    const QJsonObject object = QJsonDocument::fromJson(reply.toUtf8()).object();
    const QJsonValue error = object.value(QStringLiteral("error"));
    // An "error" that is null counts as no error. The reply {"error":{"code":5}} sets the code to
    // 5, leaves the description empty and returns false, whatever err says.
    if (!error.isNull() && !error.isUndefined()) {
        const QJsonObject details = error.toObject();
        if (details.contains(QStringLiteral("code")))
            lastErrorCode = details.value(QStringLiteral("code")).toInt();
        if (details.contains(QStringLiteral("desc")))
            lastErrorDescription = details.value(QStringLiteral("desc")).toString();
        return false;
    }
    return !err.bErr;
}

// Returns the source with the lowest ID of that type, as the map is walked in key order, or null
// when there is none.
BallotixInterface *Controller::firstOfType(int type) const
{
    for (BallotixInterface *source : sources) {
        if (source->getBaseType() == type)
            return source;
    }
    return nullptr;
}

bool Controller::checkZuSession()
{
    BallotixInterface *source = firstOfType(WebBase);
    // Without a web source the answer is true, so a caller need not find out first whether there
    // is one.
    return source ? source->checkZuSession(settings ? settings->getCourseName() : QString()) : true;
}

bool Controller::checkNetwork(int type, bool onlyIfEnabled)
{
    BallotixInterface *source = firstOfType(type);
    if (!source)
        return true;
    const QString courseName = settings ? settings->getCourseName() : QString();
    // Tries again straight away, without a pause, and gives up after networkCheckAttempts
    // failures. The first success ends the loop.
    for (int attempt = 0; attempt < networkCheckAttempts; ++attempt) {
        if (source->checkNetworkConnectionWithServer(courseName, onlyIfEnabled))
            return true;
    }
    return false;
}

bool Controller::checkNetworkConnectionWithZuServer(bool onlyIfEnabled)
{
    return checkNetwork(WebBase, onlyIfEnabled);
}

bool Controller::checkNetworkConnectionWithNimbServer(bool onlyIfEnabled)
{
    return checkNetwork(CloudBase, onlyIfEnabled);
}

bool Controller::askCourseLists(const QMap<int, BallotixInterface *> &typeSources,
                                QList<WebServerCourse> &courses, QStringList &instructorDetails,
                                bool askInstructorDetails, bool dumpLog)
{
    // The settings must not be null here, as the course name is read without a check.
    const QString courseName = settings->getCourseName();
    bool found = false;
    const QMap<int, BallotixInterface *> copy = typeSources;
    for (BallotixInterface *source : copy) {
        // Shows the wait cursor while the source is asked. Qt stacks override cursors, so each set
        // needs its restore, or the wait cursor would stay.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const QList<WebServerCourse> list =
            source->askCourseList(courseName, instructorDetails, askInstructorDetails);
        QGuiApplication::restoreOverrideCursor();
        // Set anew for each source, so the result speaks of the last one asked, while `courses`
        // collects the lists of all. Names are compared exactly, upper and lower case included.
        found = std::any_of(list.cbegin(), list.cend(),
                            [&](const WebServerCourse &course) { return course.m_name == courseName; });
        courses += list;
        // Counts and flags only: the details are the instructor's own.
        if (dumpLog)
            writeLogDump(QtDebugMsg, QStringLiteral("courseList.size()=%1, courseFound=%2, instrDetails=%3, "
                                                    "askInstrDetails=%4")
                                         .arg(list.size())
                                         .arg(found ? 1 : 0)
                                         .arg(instructorDetails.size())
                                         .arg(askInstructorDetails ? 1 : 0));
    }
    return found;
}

bool Controller::askListCourses(QList<WebServerCourse> &courses, QStringList &instructorDetails,
                                bool askInstructorDetails)
{
    return askCourseLists(webSources, courses, instructorDetails, askInstructorDetails, false);
}

bool Controller::askListNimbCourses(QList<WebServerCourse> &courses, QStringList &instructorDetails,
                                    bool askInstructorDetails)
{
    return askCourseLists(cloudSources, courses, instructorDetails, askInstructorDetails, true);
}
