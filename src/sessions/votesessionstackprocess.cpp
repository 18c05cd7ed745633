/*
 * Keeps the meeting's stored questions in tables that share one key (question record, answer
 * distribution, remote records, answer counts), with a list that holds their order. A session
 * comes in through storeData, which has the stack count its answers, copies the outcome into the
 * tables and lets the exporter write it; a self-paced quiz branches off to storeDataSpp and is
 * keyed by question number instead. updateStack goes the other way, building live sessions from
 * the tables and moving the entries to the new session IDs. An exporter must be set before
 * anything is stored.
 */
#include "sessions/votesessionstackprocess.h"

#include "core/logs.h"
#include "engine/qt/voteconstantsqt.h"
#include "engine/vote/ivoteelement.h"
#include "engine/vote/ivotesession.h"
#include "engine/vote/totalanswers.h"
#include "engine/vote/voteelement.h"
#include "sessions/fewtexts.h"
#include "sessions/votesessionstack.h"

#include <QHash>

#include <algorithm>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Seconds from the start to t, in whole milliseconds.
float secondsSince(const boost::posix_time::ptime &start, const boost::posix_time::ptime &t)
{
    // A special time (not set, or infinite) has no usable difference, so it counts as zero
    // seconds.
    if (start.is_special() || t.is_special())
        return 0;
    const qint64 micro = (t - start).total_microseconds();
    // The integer division drops the part below a millisecond before the value turns into seconds:
    // 1234567 microseconds become 1234, then 1.234.
    return float(double(micro / 1000) / 1000.0);
}

// Undoes the join with '|' used for stored correct answers. Empty parts are skipped, so an empty
// text gives no answers rather than one empty answer.
QStringList splitAnswers(const QString &joined)
{
    return joined.split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// The report bytes of replayed votes, as the station would number them.
unsigned int replayCounter = 0;

} // namespace

VoteSessionStackProcess::VoteSessionStackProcess(VoteSessionStack *stack, QObject *parent)
    : QObject(parent), stack(stack)
{
    // A null stack is accepted here only; storing, updating and rebuilding use the pointer
    // unchecked.
    if (stack)
        stack->setProcess(this);
}

VoteSessionStackProcess::~VoteSessionStackProcess() = default;

void VoteSessionStackProcess::setExporter(IVoteSessionStackExporter *callback)
{
    exporter = callback;
}

bool VoteSessionStackProcess::hasQuestion(unsigned int key) const
{
    return questions.contains(key);
}

// The last step of storing a question. It passes on the exporter's result, the path of a file that
// could not be written or an empty text; a missing exporter is a wiring mistake and ends the
// program.
QString VoteSessionStackProcess::exportAll()
{
    if (!exporter) {
        writeErrorLog(QtFatalMsg, QStringLiteral("VoteSessionStackProcess::storeData(): callback failed"));
        std::exit(-1);
    }
    return exporter->exportData(xml, false, QString());
}

QuestionRecord VoteSessionStackProcess::questionRecord(IVoteSession *session) const
{
    VoteConstantsQt constants;
    QuestionRecord record;
    record.type = constants.getQuestionTypeCode(session->getVoteMode());
    record.correctAnswers = session->getCorrectAnswers().join(QLatin1Char('|'));
    record.startTime = session->getStartTimeString();
    record.stopTime = session->getStopTimeString();
    record.anonymous = session->isAnonymous();
    // A numeric question whose session reports zero for its number of results is stored with
    // precision 16 in place of the session's own. updateStack hands the stored value to the
    // session it builds later.
    const bool histogram = session->getVoteMode() == IVoteConstants::NU && !session->getResultsNum();
    record.precision = histogram ? 16u : unsigned(session->getPrecision());
    record.uuid = session->getUuid();
    record.questionNumber = session->getQuestionNumber();
    record.demographics = session->isDemographics();
    return record;
}

// Fills the remote records and answer counts of one key. The caller's withCounted receives a
// function and must call it with a lookup from remote to counted answer; this way the caller can
// keep its tally open for reading while the whole loop runs. quizQuestion is 0 for an ordinary
// question, and then no vote is filtered out.
template <typename WithCounted>
void VoteSessionStackProcess::storeRemotes(unsigned int key, IVoteSession *session, int quizQuestion,
                                           WithCounted withCounted)
{
    // A remote's newest and oldest vote and its count of votes; a quiz's of
    // its question only.
    struct Votes
    {
        // Points at the key inside the stack's remote map, so that map must not change until the
        // records are made.
        const QString *remote;
        IVoteElement *newest;
        IVoteElement *oldest;
        unsigned attempts;
    };
    std::vector<Votes> found;
    const QMap<QString, unsigned int> &meetingRemotes = stack->remoteAnswerCounts;
    // Read in place: the session is finished, and the stack's remote list
    // is in ID order, the order of the records.
    session->readVoteHistory([&](const QHash<QString, QList<IVoteElement *>> &history) {
        found.reserve(size_t(history.size()));
        // Walking the meeting's remotes rather than the history gives ID order, which the
        // appending below relies on. A remote found only in the history gets no record.
        for (auto remote = meetingRemotes.cbegin(); remote != meetingRemotes.cend(); ++remote) {
            const auto votes = history.constFind(remote.key());
            if (votes == history.cend())
                continue;
            Votes entry{&remote.key(), nullptr, nullptr, 0};
            for (IVoteElement *vote : *votes) {
                if (quizQuestion > 0 && vote->getQuizQuestionNum() != quizQuestion)
                    continue;
                // The list runs from newest to oldest: the first vote that fits is the final one,
                // and the last one that fits stays as the oldest.
                if (!entry.newest)
                    entry.newest = vote;
                entry.oldest = vote;
                ++entry.attempts;
            }
            // A remote that voted in the quiz but not on this question has no newest vote and is
            // left out.
            if (entry.newest)
                found.push_back(entry);
        }
    });
    const boost::posix_time::ptime start = session->getStartPTime();
    RemoteAnswerRecords records;
    records.reserve(int(found.size()));
    // Most remotes share a few answers: each is decoded once, and its
    // records share one text; the counts are kept by text until the end.
    FewTexts<std::string, QString> decoded;
    auto text = [&decoded](const std::string &answer) -> const QString & {
        QString &known = decoded[answer];
        if (known.isNull())
            known = QString::fromStdString(answer);
        return known;
    };
    FewTexts<QString, unsigned int> tallied;
    withCounted([&](auto counted) {
        for (const Votes &entry : found) {
            const QString &remote = *entry.remote;
            // A decoded text stays where it is as more are decoded.
            const QString &finalText = text(entry.newest->answerText());
            // Mostly the final answer itself: then it shares that text,
            // which the tally below finds by its memory.
            const QString countedText = counted(remote);
            const bool countedFinal = sameAnswerText(countedText, finalText);
            // Most remotes voted once: their first vote is their final one.
            const bool once = entry.oldest == entry.newest;
            const float finalTime = secondsSince(start, entry.newest->getTime());
            // The remotes come in key order: each goes at the end, made in
            // place.
            const RemoteAnswerRecord &record = records.append(
                remote,
                RemoteAnswerRecord{remote, finalText, countedFinal ? finalText : countedText, finalTime,
                                   entry.attempts, once ? finalText : text(entry.oldest->answerText()),
                                   once ? finalTime : secondsSince(start, entry.oldest->getTime())});
            // Counts the counted answer and, where it differs, the final answer too. A remote with
            // final answer "A" and counted answer "B" adds one to both, while one with "A" for
            // both adds a single "A"; the sum can therefore exceed the number of remotes.
            ++tallied[record.countedAnswer];
            if (!countedFinal)
                ++tallied[record.finalAnswer];
        }
    });
    QMap<QString, unsigned int> counts;
    tallied.forEach([&counts](const QString &answer, unsigned int times) { counts.insert(answer, times); });
    remoteAnswers.insert(key, records);
    answerCounts.insert(key, counts);
}

// Stores the stack's last session and exports. Without such a session nothing is stored or
// written, and the result is empty.
QString VoteSessionStackProcess::storeData(QString answerKey)
{
    const unsigned int id = stack->getLastVoteSessionID();
    IVoteSession *session = stack->voteSessions.value(id);
    if (!session)
        return QString();
    if (session->getVoteMode() == IVoteConstants::AN_QUIZ) {
        // Both fields are set before the call because storeDataSpp exports as its last step.
        selfPaced = true;
        answerKeyFileName = answerKey;
        return storeDataSpp();
    }
    if (selfPaced) {
        // A quiz's tables are keyed by quiz question, not by session.
        BXDEBUG << "VoteSessionStackProcess::storeData(): an ordinary question after a quiz, tables reset";
        reset();
    }
    selfPaced = false;
    answerKeyFileName.clear();
    if (questions.contains(id)) {
        // Tallying it again would count its remotes twice in the meeting.
        BXDEBUG << "VoteSessionStackProcess::storeData(): session" << id << "is stored already";
        return exportAll();
    }

    QMap<QString, unsigned int> distribution;
    std::vector<std::pair<QString, QString>> counted;
    // Must come before storeRemotes: it also fills the list of remotes with their counted answers,
    // which the lookup below reads from.
    stack->countSessionAnswers(distribution, &counted);
    questionOrder.append(id);
    questionCount = unsigned(questionOrder.size());
    currentQuestion = id;
    answerDistributions.insert(id, distribution);
    questions.insert(id, questionRecord(session));
    TotalAnswers *tally = session->getTotalAnswers();
    storeRemotes(id, session, 0, [tally, &counted](auto &&read) {
        tally->readAnswersOfRemotes([&read, &counted](auto countedAnswer) {
            // The records come in the order just counted: each remote is
            // mostly the next one there, the very same text. Any other (a
            // remote whose votes the counting did not take) is asked of
            // the tally, which gave those answers and has not changed since.
            size_t next = 0;
            // Walks both ordered lists side by side, with the position kept between calls. With
            // counted remotes 01 and 03 and records 01, 02 and 03, 01 matches and moves on, 02
            // stops at 03 and asks the tally, and 03 then matches. Equal IDs that do not share
            // memory also end up at the tally, so only speed depends on the sharing.
            read([&](const QString &remote) -> QString {
                while (next < counted.size()) {
                    const std::pair<QString, QString> &known = counted[next];
                    if (known.first.isSharedWith(remote)) {
                        ++next;
                        return known.second;
                    }
                    if (!(known.first < remote))
                        break;
                    ++next;
                }
                return countedAnswer(remote);
            });
        });
    });
    return exportAll();
}

// Stores a quiz as one entry per question, under keys 1 to the number of questions. The entries
// share the session's record; only the distribution, remote records and counts differ between
// them.
QString VoteSessionStackProcess::storeDataSpp()
{
    IVoteSession *session = stack->voteSessions.value(stack->getLastVoteSessionID());
    if (!session)
        return QString();
    // A quiz replaces whatever was stored before.
    forgetResumedFile();
    // The tables are cleared one by one instead of through reset, which would also drop the
    // selfPaced flag storeData has just set.
    answerCounts.clear();
    answerDistributions.clear();
    remoteAnswers.clear();
    questions.clear();
    questionOrder.clear();
    questionCount = 0;
    const QuestionRecord record = questionRecord(session);
    TotalAnswers *tally = session->getTotalAnswers();
    const int numOfQuestions = int(stack->getNumOfQuestions());
    for (int q = 1; q <= numOfQuestions; ++q) {
        QMap<QString, unsigned int> distribution;
        stack->countQuestionAnswers(distribution, q);
        const unsigned int key = unsigned(q);
        questionOrder.append(key);
        questionCount = unsigned(questionOrder.size());
        currentQuestion = key;
        answerDistributions.insert(key, distribution);
        questions.insert(key, record);
        storeRemotes(key, session, q, [tally, q](auto &&read) {
            read([tally, q](const QString &remote) { return tally->getSppAnswerOfRemote(remote, q); });
        });
    }
    return exportAll();
}

// Changes the stored record only: the live session is left alone and nothing is exported. Adding
// "B" to "A|C" gives "A|C|B", and adding "A" again changes nothing. An unknown key is ignored.
void VoteSessionStackProcess::addCorrectAnswer(unsigned int sessionId, QString answer)
{
    const auto it = questions.find(sessionId);
    if (it == questions.end())
        return;
    QStringList answers = splitAnswers(it->correctAnswers);
    if (!answers.contains(answer))
        answers.append(answer);
    it->correctAnswers = answers.join(QLatin1Char('|'));
}

// The counterpart of addCorrectAnswer. Removing the last answer leaves an empty text, which
// splitAnswers reads as no answers.
void VoteSessionStackProcess::removeCorrectAnswer(unsigned int sessionId, QString answer)
{
    const auto it = questions.find(sessionId);
    if (it == questions.end())
        return;
    QStringList answers = splitAnswers(it->correctAnswers);
    answers.removeOne(answer);
    it->correctAnswers = answers.join(QLatin1Char('|'));
}

// Brings a stored question in line with its session after a change of precision. It does not
// export, so the file keeps its old content until the next export.
void VoteSessionStackProcess::updateStoredData(int precision, VoteSessionID sessionID)
{
    IVoteSession *session = stack->voteSessions.value(sessionID);
    QMap<QString, unsigned int> distribution;
    stack->recountSessionAnswers(session, distribution);
    answerDistributions.insert(sessionID, distribution);
    questions[sessionID].precision = unsigned(precision);
    if (!session || !remoteAnswers.contains(sessionID) || !answerCounts.contains(sessionID))
        return;

    // Works on copies, which replace the stored tables only after the loop.
    RemoteAnswerRecords records = remoteAnswers.value(sessionID);
    QMap<QString, unsigned int> counts = answerCounts.value(sessionID);
    const QMultiMap<QString, IVoteElement *> history = session->getVoteHistory();
    TotalAnswers *tally = session->getTotalAnswers();
    const QList<QString> remotes = stack->remoteAnswerCounts.keys();
    for (const QString &remote : remotes) {
        const auto record = records.find(remote);
        if (!history.contains(remote) || record == records.end())
            continue;
        const QString oldCounted = record->countedAnswer;
        const QString newCounted = tally->getAnswerOfRemote(remote);
        const QString &finalAnswer = record->finalAnswer;
        if (oldCounted != newCounted && oldCounted != finalAnswer) {
            const auto old = counts.find(oldCounted);
            if (old != counts.end()) {
                // An answer given up by its last remote leaves the table instead of staying at
                // zero.
                if (old.value() == 1)
                    counts.erase(old);
                else
                    --old.value();
            }
        }
        if (newCounted != finalAnswer)
            ++counts[newCounted];
        record->countedAnswer = newCounted;
    }
    remoteAnswers.insert(sessionID, records);
    answerCounts.insert(sessionID, counts);
}

// Moves a question's entries to another key and keeps its place in the order. The old key must be
// in questionOrder, and the new one should be free, since inserting replaces what is there.
void VoteSessionStackProcess::rekey(unsigned int from, unsigned int to)
{
    if (from == to)
        return;
    auto move = [from, to](auto &map) {
        // The check keeps a table without the old key from gaining an empty entry under the new
        // one.
        if (map.contains(from))
            map.insert(to, map.take(from));
    };
    move(answerCounts);
    move(answerDistributions);
    move(remoteAnswers);
    move(questions);
    questionOrder.replace(questionOrder.indexOf(from), to);
}

// Creates a session in the stack for each stored question, in stored order, and feeds it the
// stored answers. The stack is marked as resumed at the end.
void VoteSessionStackProcess::updateStack()
{
    if (questionOrder.isEmpty())
        questionOrder = questions.keys();
    questionCount = unsigned(questions.size());
    currentQuestion = questionOrder.isEmpty() ? 0 : questionOrder.last();
    // A copy, because rekey rewrites questionOrder while the loop still needs the old keys.
    const QList<unsigned int> order = questionOrder;
    for (const unsigned int key : order) {
        if (!questions.contains(key))
            continue;
        const QuestionRecord record = questions.value(key);
        int mode = IVoteConstants::MC;
        const QString type = record.type.trimmed().toUpper();
        if (type == QLatin1String("NU")) {
            mode = IVoteConstants::NU;
        } else if (type == QLatin1String("AN")) {
            mode = IVoteConstants::AN;
        } else if (type == QLatin1String("LA")) {
            mode = IVoteConstants::LA;
        } else if (type != QLatin1String("MC")) {
            BXDEBUG << "VoteSessionStackProcess::updateStack(): type" << record.type << "default MC";
        }
        const unsigned int id =
            stack->newVoteSessionWithPrecision(IVoteConstants::VoteMode(mode), record.anonymous,
                                               record.precision, record.demographics, record.questionNumber);
        // The tables follow the session IDs the rebuilt stack hands out.
        rekey(key, id);
        // An anonymous question is rebuilt from its answer counts alone, so no vote is tied to a
        // remote.
        if (!record.anonymous)
            insertAnswers(id, stack->currentSession, mode);
        else
            insertOnlyChart(id, stack->currentSession);
        for (const QString &answer : splitAnswers(record.correctAnswers))
            stack->currentSession->setCorrectAnswer(answer);
    }
    // Set again because rekey may have given the last question a new key since the first
    // assignment.
    currentQuestion = questionOrder.isEmpty() ? 0 : questionOrder.last();
    BXDEBUG << "VoteSessionStackProcess::updateStack(): last vote session" << stack->getLastVoteSessionID();
    stack->setResumed(true);
}

// Replays each remote's final answer as a single vote. Earlier attempts are not replayed, and the
// vote carries the present time; the stored times and attempt count stay in the record.
void VoteSessionStackProcess::insertAnswers(unsigned int sessionId, IVoteSession *session, int mode)
{
    const auto found = remoteAnswers.find(sessionId);
    if (found == remoteAnswers.end() || !session)
        return;
    TotalAnswers *tally = session->getTotalAnswers();
    for (auto it = found->begin(); it != found->end(); ++it) {
        if (it->attempts == 0)
            continue;
        // The replay counter runs on across sessions and wraps to one byte, so 255 is followed by
        // 0.
        auto *vote =
            new VoteElement(boost::posix_time::microsec_clock::local_time(), it->remoteId.toStdString(),
                            it->finalAnswer.toStdString(), IVoteConstants::VoteMode(mode),
                            static_cast<unsigned char>(replayCounter++ & 0xff), false, false, -1, 0);
        session->setVoteStatus(IVoteSessionMutators::Running);
        session->addVote(vote);
        session->setVoteStatus(IVoteSessionMutators::Finished);
        // Taken from the tally once the vote is in, so the record holds what the rebuilt session
        // counts for this remote.
        it->countedAnswer = tally->getAnswerOfRemote(it->remoteId);
    }
}

// Puts the stored totals straight into the session's tally without creating votes. A key without
// counts yields an empty map and adds nothing.
void VoteSessionStackProcess::insertOnlyChart(unsigned int sessionId, IVoteSession *session)
{
    if (!session)
        return;
    const QMap<QString, unsigned int> counts = answerCounts.value(sessionId);
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        session->getTotalAnswers()->insertAnswerCount(it.key(), int(it.value()));
}

void VoteSessionStackProcess::inspect()
{
    int n = 0;
    // The const view keeps the loop from detaching the shared list.
    for (const unsigned int key : qAsConst(questionOrder))
        BXDEBUG << "stored question" << ++n << "key" << key << "type" << questions.value(key).type;
}

// Empties the tables and the resumed file's data but leaves the stack's sessions alone. The answer
// key's file name also stays; storeData sets or clears it with the next question.
void VoteSessionStackProcess::reset()
{
    answerCounts.clear();
    answerDistributions.clear();
    remoteAnswers.clear();
    questions.clear();
    questionOrder.clear();
    currentQuestion = 0;
    questionCount = 0;
    selfPaced = false;
    forgetResumedFile();
}

// The three fields describe one resumed file and are dropped together. Assigning a new document
// releases only this handle, as QDomDocument copies share their content.
void VoteSessionStackProcess::forgetResumedFile()
{
    resumedFile.clear();
    resumedDocument = QDomDocument();
    resumedQuestions = 0;
}
