/*
 * Keeps the vote sessions of a running meeting in a map ordered by ID, with one of them, or a
 * roll-call or capture session held outside the map, as the current one. A new question takes the
 * last ID plus one and becomes current; counting its answers adds its votes and tally to
 * meeting-wide totals that last until reInit. Registered remotes are read from the course folder
 * and published as an immutable snapshot, which lookups take under a lock. A use counter with a
 * condition variable lets a caller wait until the users of the stack are done.
 */
#include "sessions/votesessionstack.h"

#include "core/ballotixsettings.h"
#include "core/coursefolder.h"
#include "core/logs.h"
#include "engine/vote/capturebasecodesession.h"
#include "engine/vote/ivoteelement.h"
#include "engine/vote/totalanswers.h"
#include "engine/vote/votesession.h"
#include "sessions/clssession.h"
#include "sessions/fewtexts.h"
#include "sessions/remoteidwatcher.h"
#include "sessions/votesessionstackprocess.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

void increment(QMap<QString, unsigned int> &map, const QString &key)
{
    ++map[key];
}

// Callers rely on this not returning: the insert that follows them would replace the session
// already stored under that ID.
[[noreturn]] void fatal(const QString &text)
{
    writeErrorLog(QtFatalMsg, text);
    std::exit(-1);
}

} // namespace

// The snapshot starts as an empty set and not as null, because isRegistered dereferences it
// without a check, even before the first load.
VoteSessionStack::VoteSessionStack(IVoteEvents *voteEvents, BallotixSettings *settings,
                                   RollCallModel *rollCallModel, CaptureBaseCodeModel *captureModel)
    : voteEvents(voteEvents), settings(settings), rollCallModel(rollCallModel), captureModel(captureModel),
      registeredSnapshot(std::make_shared<const RegisteredSet>()),
      remoteIdWatcher(std::make_unique<RemoteIDWatcher>(this))
{
}

VoteSessionStack::~VoteSessionStack()
{
    reInit();
}

// Map keys and lookups both go through here, so they must come out in the same form. "0012ABCD"
// gives "#0012ABCD" at once; "0012abcd" stops the scan at its first lower-case letter and takes
// the general path.
QString VoteSessionStack::registeredKey(const QString &clickerID)
{
    // The engine's own form, eight upper-case hexadecimal digits, is asked
    // for every vote: built in one step rather than through the general
    // normalisation's four copies.
    if (clickerID.size() == 8) {
        bool canonical = true;
        for (const QChar c : clickerID) {
            const ushort u = c.unicode();
            if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F'))) {
                canonical = false;
                break;
            }
        }
        if (canonical)
            return QLatin1Char('#') + clickerID;
    }
    return clsSession::formatClickerId(clickerID.trimmed()).toUpper();
}

void VoteSessionStack::setProcess(VoteSessionStackProcess *stackProcess)
{
    // The pointer is borrowed: nothing here deletes it, and its uses below test it for null first.
    process = stackProcess;
}

void VoteSessionStack::setRollCallSessionMaker(RollCallSessionMaker maker)
{
    rollCallMaker = std::move(maker);
}

// The special session has to be dealt with while voteSessions is still filled. isSpecial compares
// with that map, so after the clear an ordinary session would look special and be deleted a second
// time.
void VoteSessionStack::reInit()
{
    BXDEBUG << "Session stack going to be cleaned";
    // A roll-call or capture session still current belongs to no table.
    if (isSpecial(currentSession))
        delete currentSession;
    currentSession = nullptr;
    remoteAnswerCounts.clear();
    responseTotals.clear();
    answerTotals.clear();
    qDeleteAll(voteSessions);
    voteSessions.clear();
    registeredRemotes.clear();
    // Without this the snapshot would go on answering for the remotes of the emptied map.
    publishRegistered();
}

void VoteSessionStack::loadRegisteredRemotes()
{
    registeredRemotes.clear();
    // Without settings the path is empty and the open fails, which ends in an empty published set,
    // as for a file that cannot be read.
    QFile file(settings ? CourseFolder::sessionDataPath(settings->getCurrentCoursePath(),
                                                        QLatin1String(CourseFolder::remoteIdFile))
                        : QString());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        publishRegistered();
        return;
    }
    // Hexadecimal digits in either case: the key is normalised below.
    static const QRegularExpression line(QStringLiteral("\\A(?:\"#[-0-9A-Fa-f]{8,36}\",\".+\")\\z"));
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString text = stream.readLine();
        // A line without the # sign, with fewer than 8 or more than 36 digits and dashes, or with
        // an empty second field is passed over silently.
        if (!line.match(text).hasMatch())
            continue;
        QStringList parts = text.split(QLatin1Char(','));
        for (QString &part : parts)
            part.remove(QLatin1Char('"'));
        // The ID still has its # sign here, so it is at least nine characters long and takes the
        // general path of registeredKey, while an engine-form lookup takes the short one. Both
        // paths must agree for the remote to be found.
        registeredRemotes.insert(registeredKey(parts.at(0)), parts.value(1));
    }
    publishRegistered();
}

void VoteSessionStack::refreshRegisteredRemotes()
{
    loadRegisteredRemotes();
}

void VoteSessionStack::publishRegistered()
{
    auto snapshot = std::make_shared<RegisteredSet>();
    snapshot->reserve(registeredRemotes.size());
    for (auto it = registeredRemotes.constBegin(); it != registeredRemotes.constEnd(); ++it)
        snapshot->insert(it.key());
    // Declared before the guard and so destroyed after it: the old set, which the swap leaves
    // here, is let go outside the lock. A reader still holding that set keeps it alive.
    std::shared_ptr<const RegisteredSet> published = std::move(snapshot);
    std::lock_guard<std::mutex> guard(snapshotMutex);
    registeredSnapshot.swap(published);
}

// The lock covers just the copy of the shared pointer. The search runs on that copy, so a reload
// in the meantime neither blocks it nor changes the set under it.
bool VoteSessionStack::isRegistered(QString clickerID)
{
    std::shared_ptr<const RegisteredSet> snapshot;
    {
        std::lock_guard<std::mutex> guard(snapshotMutex);
        snapshot = registeredSnapshot;
    }
    return !snapshot->isEmpty() && snapshot->contains(registeredKey(clickerID));
}

unsigned int VoteSessionStack::newVoteSessionWithPrecision(IVoteConstants::VoteMode mode, bool anonymous,
                                                           unsigned int precision, bool demographics,
                                                           unsigned int demographicsQuestion)
{
    sppSession = false;
    // The precision is set through currentSession, which newVoteSession has just pointed at the
    // new session. A value of 4294967295 becomes 2147483647 there.
    const unsigned int id = newVoteSession(mode, anonymous, demographics, demographicsQuestion);
    // A stored precision past int's range is still a large one, not a
    // negative one.
    currentSession->setPrecision(int(qMin(precision, unsigned(std::numeric_limits<int>::max()))));
    return id;
}

unsigned int VoteSessionStack::newVoteSession(IVoteConstants::VoteMode mode, bool anonymous,
                                              bool demographics, unsigned int demographicsQuestion)
{
    sppSession = false;
    // The first session gets ID 1, which leaves 0 free to mean that there is no session.
    const unsigned int id = getLastVoteSessionID() + 1;
    unsigned int questionNumber = demographicsQuestion;
    // A demographic question keeps the caller's number and stays out of the question index, so it
    // uses up no ordinary number: after questions 1 and 2 and a demographic one, the next ordinary
    // question is 3.
    if (!demographics) {
        questionNumber = getLastQuestionNumber() + 1;
        questionSessionIds.insert(int(questionNumber), id);
    }
    if (voteSessions.contains(id))
        fatal(QStringLiteral("VoteSessionStack::newVoteSession(): Trying to create an IVoteSession with an "
                             "existing ID, getLastVoteSessionID()"));
    auto *session = new VoteSession(id, mode, anonymous, demographics, questionNumber, voteEvents, settings,
                                    this, 0, 0, nullptr);
    voteSessions.insert(id, session);
    // The five choices are in the totals before any vote arrives. Insert overwrites, so their
    // counts start from 0 again with each new multiple-choice question.
    if (mode == IVoteConstants::MC) {
        for (const char *letter : {"A", "B", "C", "D", "E"})
            responseTotals.insert(QLatin1String(letter), 0);
    }
    currentSession = session;
    return id;
}

unsigned int VoteSessionStack::newSppVoteSession(IVoteConstants::VoteMode mode, bool anonymous,
                                                 int numOfQuestions, int quizId, ISppProgress *progress)
{
    sppProgress = progress;
    sppSession = true;
    const unsigned int id = getLastVoteSessionID() + 1;
    if (voteSessions.contains(id))
        fatal(QStringLiteral("VoteSessionStack::newVoteSession(): Trying to create an IVoteSession with an "
                             "existing ID, getLastVoteSessionID()"));
    // The cast alone would turn -1 into 4294967295, so negative values are stored as 0. The
    // session below is given the numbers as they were passed.
    sppNumOfQuestions = unsigned(qMax(0, numOfQuestions));
    sppQuizId = unsigned(qMax(0, quizId));
    auto *session = new VoteSession(id, mode, anonymous, false, 0, voteEvents, settings, this, numOfQuestions,
                                    quizId, progress);
    voteSessions.insert(id, session);
    currentSession = session;
    return id;
}

unsigned int VoteSessionStack::getNumOfQuestions() const
{
    return sppNumOfQuestions;
}

unsigned int VoteSessionStack::getQuizId() const
{
    return sppQuizId;
}

bool VoteSessionStack::isSppSession()
{
    return sppSession;
}

// Compares the pointer and not just the ID. The special sessions made in this class have ID 0, for
// which the map gives null, and that differs from the session; a null session is not special.
bool VoteSessionStack::isSpecial(IVoteSession *session) const
{
    return session && voteSessions.value(session->getVoteSessionID()) != session;
}

IVoteSession *VoteSessionStack::newRollCallSession()
{
    sppSession = false;
    // An unset maker, or one that returns null, leads to a plain multiple-choice session. The
    // result enters no table, so currentSession is the pointer through which closeRollCallSession
    // or reInit deletes it.
    IVoteSession *session = rollCallMaker ? rollCallMaker(rollCallModel, voteEvents) : nullptr;
    if (!session)
        session = new VoteSession(0, IVoteConstants::MC, false, false, 0, voteEvents, settings, this);
    currentSession = session;
    return session;
}

IVoteSession *VoteSessionStack::newCaptureBaseCodeSession()
{
    sppSession = false;
    IVoteSession *session = new CaptureBaseCodeSession(0, voteEvents, settings, this, captureModel);
    currentSession = session;
    return session;
}

void VoteSessionStack::makeCurrentNewest()
{
    // The highest ID is the newest session. The test is needed because last() must not be called
    // on an empty map.
    currentSession = voteSessions.isEmpty() ? nullptr : voteSessions.last();
}

void VoteSessionStack::closeRollCallSession()
{
    // Only a special session is deleted here: an ordinary current session
    // belongs to voteSessions and is deleted with it.
    if (isSpecial(currentSession))
        delete currentSession;
    // Replaces the pointer that may just have been deleted before anything else can use it. The
    // file is then read again, so isRegistered follows its present content.
    makeCurrentNewest();
    loadRegisteredRemotes();
}

void VoteSessionStack::closeCaptureBaseCodeSession()
{
    closeRollCallSession();
}

// Adds one question's answers to the meeting totals. Nothing remembers that a question was
// counted, so a second call for the same one counts its voters twice.
void VoteSessionStack::countQuestionAnswers(QMap<QString, unsigned int> &out, int questionNumber)
{
    // Cleared before the session test, so the caller gets an empty map when there is no session.
    // countSessionAnswers differs: it adds to what the map already holds.
    out.clear();
    if (!currentSession)
        return;
    const QMap<QString, IVoteElement *> newest =
        currentSession->getAcceptedVotesByQuestion().value(questionNumber);
    TotalAnswers *tally = currentSession->getTotalAnswers();
    const bool anonymous = currentSession->isAnonymous();
    for (auto it = newest.constBegin(); it != newest.constEnd(); ++it) {
        // Two texts are totalled: the tally's answer for the remote always, the response in the
        // vote itself just when the question is not anonymous.
        const QString counted = tally->getSppAnswerOfRemote(it.key(), questionNumber);
        increment(remoteAnswerCounts, it.key());
        increment(answerTotals, counted);
        increment(out, counted);
        if (!anonymous)
            increment(responseTotals, QString::fromStdString(it.value()->getAnswer()));
    }
}

// Works in three steps: collect the newest votes while bringing the per-remote counts up to date,
// ask the tally for each voter's counted answer, then add the sums to the totals and to out.
void VoteSessionStack::countSessionAnswers(QMap<QString, unsigned int> &out,
                                           std::vector<std::pair<QString, QString>> *counted)
{
    // Comes before the list is cleared, so without a session both outputs keep what the caller had
    // in them.
    if (!currentSession)
        return;
    // The newest votes taken as they are (counting needs no order); the
    // tally is asked after the session's lock is let go.
    std::vector<std::pair<QString, IVoteElement *>> newest;
    currentSession->readAcceptedVotes([this, &newest](const QHash<QString, IVoteElement *> &votes) {
        newest.reserve(size_t(votes.size()));
        // Most voters are known to the meeting: its remotes are walked in
        // order and each found by hash, not each voter searched for in the
        // ordered map.
        for (auto remote = remoteAnswerCounts.begin(); remote != remoteAnswerCounts.end(); ++remote) {
            const auto vote = votes.constFind(remote.key());
            if (vote == votes.cend())
                continue;
            ++remote.value();
            newest.emplace_back(remote.key(), vote.value());
        }
        if (newest.size() == size_t(votes.size()))
            return;
        // The voters new to the meeting are the votes not found above: told
        // apart by the vote, not searched for by ID in the ordered map.
        std::vector<const IVoteElement *> found;
        // Votes are told apart by address, which requires that no two voters share one vote
        // object.
        found.reserve(newest.size());
        for (const auto &vote : newest)
            found.push_back(vote.second);
        // std::less gives a total order even for pointers to unrelated objects, which a plain
        // comparison does not promise. The binary search below must use the same order.
        std::sort(found.begin(), found.end(), std::less<const IVoteElement *>());
        struct Fresh
        {
            // Points at the key inside the votes hash, so an entry must not be used after this
            // callback.
            const QString *id;
            IVoteElement *vote;
            quint32 code;
            bool coded;
        };
        std::vector<Fresh> fresh;
        // Lets the scan stop early: with 40 votes of which 38 were found, it ends as soon as the
        // two new voters have been seen.
        size_t missing = size_t(votes.size()) - newest.size();
        fresh.reserve(missing);
        for (auto it = votes.cbegin(); it != votes.cend() && missing > 0; ++it) {
            if (std::binary_search(found.cbegin(), found.cend(), it.value(),
                                   std::less<const IVoteElement *>()))
                continue;
            --missing;
            Fresh entry{&it.key(), it.value(), 0, false};
            entry.coded =
                IVoteConstants::engineFormCode(it.key().utf16(), size_t(it.key().size()), &entry.code);
            fresh.push_back(entry);
        }
        // Few newcomers are cheaper to insert one by one. With 200 known remotes, 24 newcomers
        // (192) go this way and 25 (200) take the sorted way; an empty map always takes the sorted
        // way.
        if (fresh.size() * 8 < size_t(remoteAnswerCounts.size())) {
            for (const Fresh &entry : fresh) {
                remoteAnswerCounts.insert(*entry.id, 1);
                newest.emplace_back(*entry.id, entry.vote);
            }
            return;
        }
        // Many at once (the first question's voters): put in ID order, then
        // each inserted where it goes without a search of the map. Engine
        // form IDs are upper-case hexadecimal of one length, so their values
        // are in the order of their text.
        std::sort(fresh.begin(), fresh.end(), [](const Fresh &a, const Fresh &b) {
            // Text decides as soon as one of the two is not in engine form. The sort needs both
            // comparisons to agree, and they do: 0000000A comes after 00000009 by value and by
            // text.
            return a.coded && b.coded ? a.code < b.code : *a.id < *b.id;
        });
        // The position moves forward only, so one walk serves all newcomers. With 10 and 30 known
        // and 20 and 40 new, it stops at 30, inserts 20 before it, steps back onto 30, then passes
        // it and inserts 40 at the end.
        auto at = remoteAnswerCounts.begin();
        for (const Fresh &entry : fresh) {
            while (at != remoteAnswerCounts.end() && at.key() < *entry.id)
                ++at;
            at = remoteAnswerCounts.insert(at, *entry.id, 1);
            ++at;
            newest.emplace_back(*entry.id, entry.vote);
        }
    });
    TotalAnswers *tally = currentSession->getTotalAnswers();
    const bool anonymous = currentSession->isAnonymous();
    // Most remotes share a few answers: each is counted here and added to
    // the totals once.
    FewTexts<QString, unsigned int> countedTimes;
    FewTexts<std::string, unsigned int> givenTimes;
    if (counted) {
        counted->clear();
        // The list is not in ID order as a whole: the remotes known before come first, in ID
        // order, followed by the new ones.
        counted->reserve(newest.size());
    }
    tally->readAnswersOfRemotes([&](auto countedAnswer) {
        for (const auto &vote : newest) {
            const auto times = countedTimes.entry(countedAnswer(vote.first));
            // The pair is const, but its second member refers to the count kept in countedTimes,
            // so the stored count goes up.
            ++times.second;
            if (!anonymous)
                ++givenTimes[vote.second->answerText()];
            // One copy of each text for all its remotes, which a reader of
            // the list can tell apart by memory.
            if (counted)
                counted->emplace_back(vote.first, times.first);
        }
    });
    // The answers A, B, A reach the ordered maps as two additions, A by 2 and B by 1. A text not
    // yet in a map starts from 0.
    countedTimes.forEach([this, &out](const QString &answer, unsigned int times) {
        answerTotals[answer] += times;
        out[answer] += times;
    });
    // Empty for an anonymous question, which leaves responseTotals as it was.
    givenTimes.forEach([this](const std::string &answer, unsigned int times) {
        responseTotals[QString::fromStdString(answer)] += times;
    });
}

// Moves each voter's count in answerTotals from the answer the tally gives as showable to the one
// it now counts. The per-remote counts and the response totals stay, since no vote is added here.
void VoteSessionStack::recountSessionAnswers(IVoteSession *session, QMap<QString, unsigned int> &out)
{
    if (!session)
        return;
    const QMap<QString, IVoteElement *> newest = session->getAcceptedVotes();
    TotalAnswers *tally = session->getTotalAnswers();
    for (auto it = newest.constBegin(); it != newest.constEnd(); ++it) {
        const QString counted = tally->getAnswerOfRemote(it.key());
        const QString previous = tally->getShowableAnswerOfRemote(it.key());
        const auto old = answerTotals.find(previous);
        // A previous answer that is not in the totals is passed over, so the unsigned count cannot
        // wrap below 0.
        if (old != answerTotals.end()) {
            // The last count removes the entry instead of leaving a 0: with A at 1 and B at 2, a
            // remote moving from A to B leaves B at 3 and no A.
            if (old.value() < 2)
                answerTotals.erase(old);
            else
                --old.value();
        }
        increment(answerTotals, counted);
        increment(out, counted);
    }
}

void VoteSessionStack::correctAnswerSet(unsigned int sessionId, QString answer)
{
    // Without a process the call has no effect; the answer is not kept for later.
    if (process)
        process->addCorrectAnswer(sessionId, answer);
}

void VoteSessionStack::correctAnswerUnset(unsigned int sessionId, QString answer)
{
    if (process)
        process->removeCorrectAnswer(sessionId, answer);
}

void VoteSessionStack::setCorrectAnswer(unsigned int voteSessionID, QString answer)
{
    correctAnswerSet(voteSessionID, answer);
}

void VoteSessionStack::unsetCorrectAnswer(unsigned int voteSessionID, QString answer)
{
    correctAnswerUnset(voteSessionID, answer);
}

bool VoteSessionStack::hasCurrentSession()
{
    return currentSession != nullptr;
}

IVoteSession *VoteSessionStack::getCurrentVoteSession()
{
    return currentSession;
}

unsigned int VoteSessionStack::getLastVoteSessionID() const
{
    return voteSessions.isEmpty() ? 0 : voteSessions.lastKey();
}

unsigned int VoteSessionStack::getLastQuestionNumber() const
{
    // Walks back from the newest session and steps before reading, as the end is not an entry. An
    // empty map skips the loop and gives 0.
    for (auto it = voteSessions.constEnd(); it != voteSessions.constBegin();) {
        --it;
        if (!it.value()->isDemographics())
            return it.value()->getQuestionNumber();
    }
    return 0;
}

IVoteSession *VoteSessionStack::getVoteSessionById(const unsigned int &id) const
{
    return voteSessions.value(id);
}

IVoteSession *VoteSessionStack::getVoteSessionByQuestion(const int &questionNumber) const
{
    // An unknown question number gives ID 0, which no stored session has, so the result is null.
    return voteSessions.value(questionSessionIds.value(questionNumber, 0));
}

void VoteSessionStack::resetStackUuid()
{
    {
        std::lock_guard<std::mutex> guard(usageMutex);
        stackUuid = QUuid();
    }
    // The process has its own copy of the UUID, which has to be renewed whenever this one changes.
    if (process)
        process->stackUuid = stackUuid;
}

void VoteSessionStack::setSourceSession(QString reply, const int &sourceKey)
{
    // The reply is kept as it came, even when it is not JSON. The UUID changes just when the reply
    // is an object whose id is present and not null; an id of 7, not being a string, gives a null
    // UUID.
    sourceSessions.insert(sourceKey, reply);
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8());
    const QJsonValue id = document.object().value(QStringLiteral("id"));
    if (document.isObject() && !id.isNull() && !id.isUndefined()) {
        std::lock_guard<std::mutex> guard(usageMutex);
        stackUuid = QUuid::fromString(id.toString());
    }
    if (process)
        process->stackUuid = stackUuid;
}

QString VoteSessionStack::getSourceSession(const int &sourceKey) const
{
    return sourceSessions.value(sourceKey);
}

unsigned int VoteSessionStack::previousVoteSession()
{
    if (!currentSession)
        return 0;
    if (isSpecial(currentSession)) {
        // Tested before the current session is replaced: with no stored session, makeCurrentNewest
        // would set a null pointer, which the return below dereferences.
        if (voteSessions.isEmpty())
            return 0;
        makeCurrentNewest();
        return currentSession->getVoteSessionID();
    }
    // The find succeeds because isSpecial has just shown that the map holds this session under its
    // ID. From 3 the step goes to 2; from 1 it stays and returns 1.
    auto it = voteSessions.constFind(currentSession->getVoteSessionID());
    // The first session has no neighbour before it: it stays current.
    if (it != voteSessions.constBegin())
        --it;
    currentSession = it.value();
    return it.key();
}

unsigned int VoteSessionStack::nextVoteSession()
{
    // A special session has no neighbour; neither has the last session.
    if (!currentSession || isSpecial(currentSession))
        return 0;
    auto it = voteSessions.constFind(currentSession->getVoteSessionID());
    // On the last session nothing moves and its own ID is returned, so a result of 0 means there
    // was no ordinary session to step from.
    if (std::next(it) != voteSessions.constEnd())
        ++it;
    currentSession = it.value();
    return it.key();
}

void VoteSessionStack::changePrecision(int precision, unsigned int sessionId)
{
    IVoteSession *session = voteSessions.value(sessionId);
    if (!session) {
        BXDEBUG << "Change precision for question" << sessionId << ": NO SESSIONID";
        return;
    }
    session->changePrecision(precision, 0);
    // A question the process has not stored yet needs no update there; the session already has the
    // new precision.
    if (process && process->hasQuestion(sessionId))
        process->updateStoredData(precision, sessionId);
}

void VoteSessionStack::registerUsage()
{
    std::lock_guard<std::mutex> guard(usageMutex);
    ++usageCount;
    BXDEBUG << "++registerUsageCnt = " << usageCount;
}

void VoteSessionStack::unregisterUsage()
{
    int count;
    {
        std::lock_guard<std::mutex> guard(usageMutex);
        // A count below 0 would keep waitUnusage waiting until its limit, since it waits for
        // exactly 0.
        if (usageCount == 0) {
            BXDEBUG << "--registerUsageCnt: release without a user, the counter stays 0";
            return;
        }
        count = --usageCount;
    }
    BXDEBUG << "--registerUsageCnt = " << count;
    // Waiters care about 0 alone. They are woken after the lock is released, so that they can take
    // it at once.
    if (count == 0)
        usageCondition.notify_all();
}

int VoteSessionStack::getUsageCount()
{
    std::lock_guard<std::mutex> guard(usageMutex);
    return usageCount;
}

bool VoteSessionStack::waitUnusage()
{
    // One deadline on the steady clock covers all six passes, so the total wait stays within the
    // limit whatever happens to the system time.
    const auto deadline = std::chrono::steady_clock::now() + usageWaitLimit;
    // The lock is let go between passes, so a user who registers just after the count reached 0
    // may still be noticed and waited for.
    for (int pass = 0; pass < 6; ++pass) {
        std::unique_lock<std::mutex> guard(usageMutex);
        while (usageCount != 0) {
            BXDEBUG << "waiting condition in VoteSessionStack until usage release, registerUsageCnt ="
                    << usageCount;
            // The count is looked at again after a timeout, so a release right at the deadline
            // still succeeds. A wake-up without a release goes round the loop.
            if (usageCondition.wait_until(guard, deadline) == std::cv_status::timeout && usageCount != 0) {
                BXWARNING << "VoteSessionStack::waitUnusage(): gave up waiting after"
                          << qint64(usageWaitLimit.count()) << "ms, registerUsageCnt =" << usageCount;
                return false;
            }
            BXDEBUG << "waiting in VoteSessionStack is over, registerUsageCnt =" << usageCount;
        }
    }
    return true;
}

bool VoteSessionStack::isResumed() const
{
    return resumed;
}

void VoteSessionStack::setResumed(bool value)
{
    resumed = value;
}

QUuid VoteSessionStack::getStackUuid()
{
    // The copy is made under the lock that setSourceSession and resetStackUuid hold while writing.
    std::lock_guard<std::mutex> guard(usageMutex);
    return stackUuid;
}
