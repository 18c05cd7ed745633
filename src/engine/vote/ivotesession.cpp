/*
 * Keeps the votes of one question from their arrival until the session is deleted. A vote enters
 * through admitVote or admitVotes, which put it in the owning list and, once voting has started,
 * count it as in flight. After judging, its verdict is filed as accepted or rejected and voteDone
 * takes it off the count. setVoteStatus(Finished) blocks until that count is back at zero, so
 * every admission must be paired with a voteDone. The getters for votes and times work on copies
 * taken under votesMutex.
 */
#include "engine/vote/ivotesession.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "engine/vote/ivoteelement.h"
#include "engine/vote/ivoteevents.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <iostream>

IVoteSession::IVoteSession(unsigned int id, IVoteConstants::VoteMode voteMode, bool anonymous,
                           bool demographics, unsigned int questionNumber, IVoteEvents *events,
                           BallotixSettings *settings, IVoteSessionStack *stack, int numOfQuestions,
                           int quizID, ISppProgress *sppProgress)
    : IVoteSessionMutators(id, voteMode, numOfQuestions, quizID, sppProgress), stack(stack), events(events),
      settings(settings), anonymous(anonymous), demographics(demographics), questionNumber(questionNumber)
{
    // Only numeric questions take this from the settings; other modes, or a session without
    // settings, start with true.
    resultsNum.store(voteMode == IVoteConstants::NU && settings ? settings->getResultsNum() : true);
}

IVoteSession::~IVoteSession()
{
    BXDEBUG << "called IVoteSession destructor";
    std::lock_guard<std::mutex> guard(votesMutex);
    // The maps hold pointers to elements that the vote list owns. They are emptied first and only
    // the list is deleted, so no element is freed twice.
    acceptedVotes.clear();
    acceptedVotesByQuestion.clear();
    rejectedVotes.clear();
    rejectedVotesByQuestion.clear();
    voteHistory.clear();
    qDeleteAll(votes);
    votes.clear();
}

IVoteSession::Admission IVoteSession::admitVote(IVoteElement *vote)
{
    // The status is read under the same lock that guards the count. A vote is therefore either
    // counted before Finished is set, and waited for, or it sees Finished and is deleted; it
    // cannot slip in between.
    std::unique_lock<std::mutex> guard(votesMutex);
    const VoteStatus status = voteStatus.load();
    if (status == Finished) {
        guard.unlock();
        BXDEBUG << "Received votes while voteStatus == Finished !";
        delete vote;
        return Admission::Dropped;
    }
    votes.append(vote);
    // The vote stays in the list, so the destructor frees it, but it is not in flight: the caller
    // must not call voteDone for it.
    if (status == NotStarted) {
        guard.unlock();
        BXDEBUG << "Received vote while voteStatus == NotStarted !";
        return Admission::KeptOnly;
    }
    ++votesInFlight;
    return Admission::Admitted;
}

// The status is read once for the whole run, so a run is never split between dropped and kept
// votes. Admitted votes are appended to what the vector already holds; if it did not grow, there
// is nothing to judge and nothing to report as done.
void IVoteSession::admitVotes(IVoteElement *const *run, size_t count, std::vector<IVoteElement *> &admitted)
{
    std::vector<IVoteElement *> dropped;
    {
        std::lock_guard<std::mutex> guard(votesMutex);
        const VoteStatus status = voteStatus.load();
        if (status == Finished) {
            dropped.assign(run, run + count);
        } else {
            votes.reserve(votes.size() + int(count));
            for (size_t i = 0; i < count; ++i)
                votes.append(run[i]);
            if (status != NotStarted) {
                admitted.insert(admitted.end(), run, run + count);
                votesInFlight += int(count);
            }
        }
    }
    // Logging and deleting wait until the lock is released, so other threads delivering votes are
    // not held up.
    if (!dropped.empty())
        BXDEBUG << "Received votes while voteStatus == Finished !";
    for (IVoteElement *vote : dropped)
        delete vote;
}

void IVoteSession::voteDone(size_t count)
{
    if (count == 0)
        return;
    {
        std::lock_guard<std::mutex> guard(votesMutex);
        votesInFlight -= int(count);
    }
    votesDoneCondition.notify_all();
}

// The clicker IDs are passed as pointers, so the strings behind them must outlive this call.
void IVoteSession::addVerdicts(const std::vector<Verdict> &verdicts)
{
    for (const Verdict &verdict : verdicts) {
        if (verdict.accepted)
            addAcceptedVote(verdict.vote, *verdict.clickerID);
        else
            addRejectedVote(verdict.vote, *verdict.clickerID);
    }
}

// To be called once per admitted vote: the wait in setVoteStatus tests for exactly zero, so a
// missing call would leave it blocked.
void IVoteSession::voteDone()
{
    {
        std::lock_guard<std::mutex> guard(votesMutex);
        --votesInFlight;
    }
    votesDoneCondition.notify_all();
}

void IVoteSession::setVoteStatus(VoteStatus status)
{
    {
        std::unique_lock<std::mutex> guard(votesMutex);
        // Stored before the wait below, so once Finished is set no new vote is counted and the
        // number in flight can only fall. The wait releases votesMutex meanwhile, which lets
        // voteDone lock it.
        voteStatus.store(status);
        const boost::posix_time::ptime now = boost::posix_time::microsec_clock::local_time();
        // Only Stopping stamps the stop time. Finished leaves it as it was, so the elapsed time
        // excludes the wait for the last votes.
        if (status == Running)
            startTime = now;
        else if (status == Stopping)
            stopTime = now;
        else if (status == Finished)
            votesDoneCondition.wait(guard, [this] { return votesInFlight == 0; });
    }
    // Raised after the lock is released, because a receiver may ask for the times or votes, and
    // those getters lock the same non-recursive mutex. NotStarted raises no event.
    if (status == Running)
        events->voteStarted();
    else if (status == Stopping)
        events->voteStopping();
    else if (status == Finished)
        events->voteStopped();
}

void IVoteSession::aVoteIsLostSlot()
{
    voteLost = true;
    BXDEBUG << "Vote loss!!!";
    std::cout << "Vote loss!!!" << std::flush;
    std::cerr << "Vote loss!!!" << std::flush;
}

// Unlike a lost vote, a lost report also goes to the error log, with the local time.
void IVoteSession::aReportIsLostSlot()
{
    reportLost = true;
    BXDEBUG << "Report loss!!!";
    std::cout << "Report loss!!!" << std::flush;
    std::cerr << "Report loss!!!" << std::flush;
    writeErrorLog(QtFatalMsg, QStringLiteral("IVoteSession::aReportIsLostSlot(): Report loss at %1 !!!")
                                  .arg(QDateTime::currentDateTime().toString(Qt::TextDate)));
}

void IVoteSession::setQBaseSessionID(const std::string &id, const int &baseIdx)
{
    baseSessionIDs.insert(baseIdx, QString::fromStdString(id));
}

void IVoteSession::insertQBaseSessionID(QString id, const int &baseIdx)
{
    baseSessionIDs.insert(baseIdx, id);
}

std::string IVoteSession::getQBaseSessionID(const int &baseIdx) const
{
    // Looked up with constFind so that an unknown index is reported and gives an empty string,
    // without adding an entry.
    const auto it = baseSessionIDs.constFind(baseIdx);
    if (it == baseSessionIDs.constEnd()) {
        BXDEBUG << "IVoteSession::getQBaseSessionID no such baseIdx" << baseIdx;
        return std::string();
    }
    return it.value().toStdString();
}

void IVoteSession::setBaseQuestionNumber(const int &number, const int &baseIdx)
{
    baseQuestionNumbers.insert(baseIdx, number);
}

int IVoteSession::getBaseQuestionNumber(const int &baseIdx) const
{
    const auto it = baseQuestionNumbers.constFind(baseIdx);
    if (it == baseQuestionNumbers.constEnd()) {
        BXDEBUG << "IVoteSession::getBaseQuestionNumber no such baseIdx" << baseIdx;
        // -1 stands for an unknown index.
        return -1;
    }
    return it.value();
}

void IVoteSession::setUuid(QUuid value)
{
    uuid = value;
}

QUuid IVoteSession::getUuid()
{
    return uuid;
}

// Until Running has been set this is not_a_date_time, which the Qt conversions below turn into a
// null value and the time strings into an empty text.
boost::posix_time::ptime IVoteSession::getStartPTime()
{
    std::lock_guard<std::mutex> guard(votesMutex);
    return startTime;
}

boost::posix_time::ptime IVoteSession::getStopPTime()
{
    std::lock_guard<std::mutex> guard(votesMutex);
    return stopTime;
}

QString IVoteSession::getStartTimeString()
{
    return getStartQTime().toString(QStringLiteral("hh:mm:ss"));
}

QString IVoteSession::getStopTimeString()
{
    return getStopQTime().toString(QStringLiteral("hh:mm:ss"));
}

QDateTime IVoteSession::getStartDateTime()
{
    return ptimeToQDateTime(getStartPTime());
}

QDateTime IVoteSession::getStopDateTime()
{
    return ptimeToQDateTime(getStopPTime());
}

QTime IVoteSession::getStartQTime()
{
    return ptimeToQTime(getStartPTime());
}

QTime IVoteSession::getStopQTime()
{
    return ptimeToQTime(getStopPTime());
}

QDateTime IVoteSession::ptimeToQDateTime(const boost::posix_time::ptime &t)
{
    // Special values such as not_a_date_time have no calendar fields to read.
    if (t.is_special())
        return QDateTime();
    const boost::gregorian::date d = t.date();
    const boost::posix_time::time_duration tod = t.time_of_day();
    // Fractions of a second are dropped. The fields are taken as local time because setVoteStatus
    // stamps them from the local clock.
    return QDateTime(QDate(int(d.year()), int(d.month()), int(d.day())),
                     QTime(int(tod.hours()), int(tod.minutes()), int(tod.seconds()), 0), Qt::LocalTime);
}

QTime IVoteSession::ptimeToQTime(const boost::posix_time::ptime &t)
{
    if (t.is_special())
        return QTime();
    const boost::posix_time::time_duration tod = t.time_of_day();
    return QTime(int(tod.hours()), int(tod.minutes()), int(tod.seconds()), 0);
}

int IVoteSession::getElapsedSeconds()
{
    switch (getVoteStatus()) {
    case Running:
        return int(getStartDateTime().msecsTo(QDateTime::currentDateTime()) / 1000);
    case Stopping:
    case Finished:
        return int(getStartDateTime().msecsTo(getStopDateTime()) / 1000);
    default:
        return 0;
    }
}

// A negative span, possible when the system clock is set back during the vote, shows as 00:00.
// Both parts are padded to two digits: 65 seconds give 01:05.
QString IVoteSession::getElapsedTimeString()
{
    // Whole minutes, also past the hour: 65 minutes show as 65:00.
    const int seconds = qMax(0, getElapsedSeconds());
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool IVoteSession::isAnonymous()
{
    return anonymous;
}

bool IVoteSession::isDemographics()
{
    return demographics;
}

unsigned int IVoteSession::getQuestionNumber()
{
    return questionNumber;
}

// The default answer for any ID; session kinds that know registered remotes override it.
bool IVoteSession::isRegisteredRemote(QString) const
{
    return false;
}

void IVoteSession::setName(const QString &value)
{
    name = value;
}

QString IVoteSession::getName()
{
    return name;
}

// The list is copied under the lock because votes may still be arriving; its pointers stay valid
// only while the session lives.
QList<IVoteElement *> IVoteSession::getVotes() const
{
    std::lock_guard<std::mutex> guard(votesMutex);
    return votes;
}

namespace {

// A hash has no defined order; inserting into a QMap sorts the votes by remote ID. It walks the
// live hash, so the caller holds votesMutex.
QMap<QString, IVoteElement *> ordered(const QHash<QString, IVoteElement *> &votes)
{
    QMap<QString, IVoteElement *> map;
    for (auto it = votes.constBegin(); it != votes.constEnd(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// The questions are already in order; only the hash inside each one needs converting.
QMap<int, QMap<QString, IVoteElement *>> ordered(const QMap<int, QHash<QString, IVoteElement *>> &votes)
{
    QMap<int, QMap<QString, IVoteElement *>> map;
    for (auto it = votes.constBegin(); it != votes.constEnd(); ++it)
        map.insert(it.key(), ordered(it.value()));
    return map;
}

} // namespace

QMap<QString, IVoteElement *> IVoteSession::getAcceptedVotes() const
{
    std::lock_guard<std::mutex> guard(votesMutex);
    return ordered(acceptedVotes);
}

QMap<QString, IVoteElement *> IVoteSession::getRejectedVotes() const
{
    std::lock_guard<std::mutex> guard(votesMutex);
    return ordered(rejectedVotes);
}

QMap<int, QMap<QString, IVoteElement *>> IVoteSession::getAcceptedVotesByQuestion() const
{
    std::lock_guard<std::mutex> guard(votesMutex);
    return ordered(acceptedVotesByQuestion);
}

QMap<int, QMap<QString, IVoteElement *>> IVoteSession::getRejectedVotesByQuestion() const
{
    std::lock_guard<std::mutex> guard(votesMutex);
    return ordered(rejectedVotesByQuestion);
}

// A QMultiMap lists the latest insertion of a key first. A stored list v3, v2, v1 is thus walked
// backwards, inserting v1, v2, v3, and reads as v3, v2, v1 again.
QMultiMap<QString, IVoteElement *> IVoteSession::getVoteHistory() const
{
    std::lock_guard<std::mutex> guard(votesMutex);
    QMultiMap<QString, IVoteElement *> history;
    for (auto it = voteHistory.constBegin(); it != voteHistory.constEnd(); ++it) {
        // Inserted oldest first, so that each key lists its newest first.
        for (auto vote = it.value().crbegin(); vote != it.value().crend(); ++vote)
            history.insert(it.key(), *vote);
    }
    return history;
}
