/*
 * Takes received votes through admission, judgement, tally and announcement, and keeps each
 * remote's latest verdict and accepted history. A vote must be admitted first; its texts are then
 * converted once, isAcceptable and isCounted decide whether the tally sees it, and voteDone
 * follows before the listeners are told. The tally reports back through the verdict methods, which
 * change the vote maps under votesMutex. Correct-answer marks are kept here, in the tally and,
 * when there is one, in the stack, so changes to them go to all three.
 */
#include "engine/vote/votesession.h"

#include "core/clsglobalsettingsxml.h"
#include "core/logs.h"
#include "engine/vote/ivoteelement.h"
#include "engine/vote/ivoteevents.h"
#include "engine/vote/ivotesessionstack.h"
#include "engine/vote/totalanswers.h"

#include <QHash>

namespace {

// Remote IDs and most answers are ASCII, which reads the same as Latin-1 as
// it does as UTF-8, and the Latin-1 reading is the cheaper one.
QString toQString(const std::string &text)
{
    // A single byte of 0x80 or more sends the whole text through UTF-8. The cast matters where
    // char is signed: such a byte would be negative and never reach 0x80.
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return QString::fromStdString(text);
    }
    return QString::fromLatin1(text.data(), int(text.size()));
}

// A remote's ID and a key's letter arrive again with every vote. The texts
// already made on this thread are handed out again (shared, no allocation):
// a text made here and freed on the GUI thread after the announcement costs
// both threads the allocator's lock. Only the engine's own form of an ID
// (eight upper-case hexadecimal digits, one number each) and single
// printable characters are kept; the table is bounded.
QString sharedText(const std::string &text)
{
    if (text.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(text[0]);
        if (c < 0x20 || c >= 0x7F)
            return toQString(text);
        // One slot per character from 0x20 on, so "A" (0x41) sits in slot 0x21. A null slot has
        // not been filled on this thread yet.
        thread_local QString letters[0x60];
        QString &letter = letters[c - 0x20];
        if (letter.isNull())
            letter = QString(QLatin1Char(char(c)));
        return letter;
    }
    quint32 code;
    if (!IVoteConstants::engineFormCode(text.data(), text.size(), &code))
        return toQString(text);
    constexpr int kept = 1 << 16;
    thread_local QHash<quint32, QString> ids;
    auto it = ids.constFind(code);
    if (it != ids.constEnd())
        return it.value();
    // At 65,536 IDs the whole table is emptied before the next new one goes in. Texts handed out
    // earlier stay valid, as each QString shares ownership of its data.
    if (ids.size() >= kept)
        ids.clear();
    return ids.insert(code, toQString(text)).value();
}

} // namespace

VoteSession::VoteSession(unsigned int id, IVoteConstants::VoteMode voteMode, bool anonymous,
                         bool demographics, unsigned int questionNumber, IVoteEvents *events,
                         BallotixSettings *settings, IVoteSessionStack *stack, int numOfQuestions, int quizID,
                         ISppProgress *sppProgress)
    : IVoteSession(id, voteMode, anonymous, demographics, questionNumber, events, settings, stack,
                   numOfQuestions, quizID, sppProgress),
      totalAnswers(new TotalAnswers(this, settings))
{
    if (voteMode == IVoteConstants::MC)
        totalAnswers->prepareMultipleChoice();
}

VoteSession::~VoteSession()
{
    BXDEBUG << "Called VoteSession destructor";
    delete totalAnswers;
    totalAnswers = nullptr;
}

// Judges a vote by the rules of its own type, not the session's; isCounted compares the two. A
// vote can therefore be acceptable and announced without being counted.
bool VoteSession::isAcceptable(const IVoteElement *vote, const QString &answer) const
{
    const IVoteConstants::VoteMode type = vote->getVoteMode();
    const bool blank = answer.trimmed().isEmpty();
    const int voteQuiz = vote->getQuizId();
    const int question = vote->getQuizQuestionNum();

    if (type == IVoteConstants::MC) {
        // One of "A" to "E" in either case; no longer text is a letter in upper case.
        const QChar letter = answer.size() == 1 ? answer.at(0).toUpper() : QChar();
        // Text that is empty or longer than one character became a null QChar, which lies below
        // 'A' and fails here: "c" passes as 'C', "ab" does not.
        if (letter < QLatin1Char('A') || letter > QLatin1Char('E') || vote->isSpecialKey())
            return false;
    }
    if (vote->isVirtualKey() && type == IVoteConstants::NU)
        return false;
    if ((type == IVoteConstants::AN || type == IVoteConstants::LA) && (blank || vote->isVirtualKey()))
        return false;
    // Under the one-question setting the quiz number need not match and virtual keys pass. With
    // quizID 7, a vote "B" for quiz 3, question 1 is accepted there but refused by the stricter
    // test below.
    if (type == IVoteConstants::AN_QUIZ) {
        // Only self-paced votes depend on the global one-question setting, so
        // the other question types never reach the configuration file.
        if (numOfQuestions == 1 && clsGlobalSettingsXml::getSppOneMcQuestion())
            return !(blank || voteQuiz < 0 || question < 1);
        return !blank && !vote->isVirtualKey() && voteQuiz >= 0 && question >= 1 && voteQuiz == quizID;
    }
    // Reached by multiple choice votes that passed the letter test and by types with no further
    // rule; a numeric vote from a real key gets here even with a blank answer.
    return true;
}

bool VoteSession::isCounted(const IVoteElement *vote) const
{
    // Works one way only: an AN vote counts in an LA session, but an LA vote does not count in an
    // AN session.
    const IVoteConstants::VoteMode type = vote->getVoteMode();
    return type == voteMode || (type == IVoteConstants::AN && voteMode == IVoteConstants::LA);
}

// Does for a run what addVote does for one vote, but with one call each to the tally, voteDone and
// the listeners. Null entries are skipped.
void VoteSession::addVotes(IVoteElement *const *run, size_t count)
{
    if (count == 1) {
        addVote(run[0]);
        return;
    }
    struct Judged
    {
        IVoteElement *vote;
        QString clickerID;
        QString answer;
        bool acceptable;
    };
    // Local, not kept per thread: an announcement on the GUI thread runs its
    // receivers at once, and one of them may add votes again.
    std::vector<IVoteElement *> present;
    std::vector<IVoteElement *> admitted;
    std::vector<Judged> judged;
    std::vector<TotalAnswers::VoteAnswer> counted;
    present.reserve(count);
    admitted.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (run[i])
            present.push_back(run[i]);
    }
    admitVotes(present.data(), present.size(), admitted);
    if (admitted.empty())
        return;

    judged.reserve(admitted.size());
    for (IVoteElement *vote : admitted) {
        QString answer = sharedText(vote->getAnswer());
        // Judged before the text is moved into the record on the next line; after the move its
        // content could not be relied on.
        const bool acceptable = isAcceptable(vote, answer);
        judged.push_back({vote, sharedText(vote->getClickerID()), std::move(answer), acceptable});
    }
    // The pointers into `judged` hold: it is not resized from here on.
    for (const Judged &j : judged) {
        if (j.acceptable && isCounted(j.vote))
            counted.push_back({j.vote, &j.clickerID, &j.answer});
    }
    totalAnswers->addVoteAnswers(counted, numOfQuestions, quizID, sppProgress);
    // Covers all admitted votes, including those found unacceptable or left uncounted, as addVote
    // also does.
    voteDone(admitted.size());

    std::vector<IVoteEvents::ReceivedAnswer> announced;
    announced.reserve(judged.size());
    const bool selfPaced = voteMode == IVoteConstants::AN_QUIZ;
    // Read once after the whole run, so its announcements share one total: three new remotes
    // taking it from 10 to 13 are all announced with 13, where separate addVote calls would give
    // 11, 12 and 13.
    const int total = totalAnswers ? totalAnswers->getTotalVotes() : 0;
    for (Judged &j : judged) {
        // Moving the ID out empties the text that `counted` points to, so this loop has to stay
        // after the tally call.
        if (j.acceptable)
            announced.push_back(
                {std::move(j.clickerID), selfPaced, selfPaced ? j.vote->getQuizQuestionNum() : 0, total});
    }
    events->voteAnswersReceived(announced);
}

void VoteSession::addVote(IVoteElement *vote)
{
    if (!vote)
        return;
    // A vote that is not admitted leaves without voteDone, which is called only for admitted ones.
    if (admitVote(vote) != Admission::Admitted)
        return;

    // Converted once for the judgement, the tally and the announcement.
    const QString clickerID = sharedText(vote->getClickerID());
    const QString answer = sharedText(vote->getAnswer());
    const int question = vote->getQuizQuestionNum();
    const bool acceptable = isAcceptable(vote, answer);
    if (acceptable && isCounted(vote)) {
        BXDEBUG << "Inserting in vote session vote" << answer;
        totalAnswers->addVoteAnswer(vote, clickerID, answer, numOfQuestions, quizID, sppProgress);
    }
    voteDone();

    // An unacceptable vote is not announced, but it has already passed voteDone above. An
    // acceptable vote of another type is announced with a total it did not change.
    if (!acceptable)
        return;
    const int total = totalAnswers ? totalAnswers->getTotalVotes() : 0;
    if (voteMode == IVoteConstants::AN_QUIZ)
        events->voteAnswerReceived(clickerID, true, question, total);
    else
        events->voteAnswerReceived(clickerID, false, 0, total);
}

void VoteSession::registerUsage()
{
    stack->registerUsage();
}

void VoteSession::unregisterUsage()
{
    stack->unregisterUsage();
}

// The session keeps ownership and deletes the tally in its destructor, so the pointer must not be
// used beyond the session's life.
TotalAnswers *VoteSession::getTotalAnswers()
{
    return totalAnswers;
}

void VoteSession::setCorrectAnswer(const QString &answer)
{
    correctAnswerSet.insert(answer);
    totalAnswers->setCorrectAnswer(answer);
    if (stack)
        stack->setCorrectAnswer(voteSessionID, answer);
}

void VoteSession::unsetCorrectAnswer(const QString &answer)
{
    correctAnswerSet.remove(answer);
    totalAnswers->unsetCorrectAnswer(answer);
    if (stack)
        stack->unsetCorrectAnswer(voteSessionID, answer);
}

QList<QString> VoteSession::getCorrectAnswers()
{
    // The order is that of a hash set, so callers cannot rely on it.
    return correctAnswerSet.values();
}

bool VoteSession::isCorrectAnswer(const QString &answer)
{
    return correctAnswerSet.contains(answer);
}

bool VoteSession::isRegisteredRemote(QString clickerID) const
{
    // Without a stack, no remote counts as registered.
    if (!stack)
        return false;
    const bool registered = stack->isRegistered(clickerID);
    BXDEBUG << "is Registered Remote??" << clickerID << registered;
    return registered;
}

int VoteSession::getPrecision()
{
    return totalAnswers->getPrecision();
}

// Hands the value straight to the tally: unlike changePrecision, it applies no limits by question
// type and leaves the correct-answer marks alone.
void VoteSession::setPrecision(int precision)
{
    totalAnswers->setPrecision(precision);
}

void VoteSession::addAcceptedVote(IVoteElement *vote, QString clickerID)
{
    std::lock_guard<std::mutex> guard(votesMutex);
    recordAccepted(vote, clickerID);
}

void VoteSession::addRejectedVote(IVoteElement *vote, QString clickerID)
{
    std::lock_guard<std::mutex> guard(votesMutex);
    recordRejected(vote, clickerID);
}

// Takes the mutex once for the whole batch. Order matters: when a remote appears twice, its later
// verdict replaces the earlier one.
void VoteSession::addVerdicts(const std::vector<Verdict> &verdicts)
{
    std::lock_guard<std::mutex> guard(votesMutex);
    for (const Verdict &verdict : verdicts) {
        if (verdict.accepted)
            recordAccepted(verdict.vote, *verdict.clickerID);
        else
            recordRejected(verdict.vote, *verdict.clickerID);
    }
}

// Call with votesMutex held. Removing the remote from the rejected side before inserting it keeps
// it on one side only, per question in a self-paced session.
void VoteSession::recordAccepted(IVoteElement *vote, const QString &clickerID)
{
    // The tally passes the vote's own remote ID, already converted.
    const QString &remote = clickerID;
    if (voteMode == IVoteConstants::AN_QUIZ) {
        const int question = vote->getQuizQuestionNum();
        // Looked up with find because operator[] would create an empty entry for a question
        // without rejections.
        auto rejected = rejectedVotesByQuestion.find(question);
        if (rejected != rejectedVotesByQuestion.end())
            rejected->remove(remote);
        acceptedVotesByQuestion[question].insert(remote, vote);
    } else {
        rejectedVotes.remove(remote);
        acceptedVotes.insert(remote, vote);
    }
    // Newest first. Earlier accepted votes stay here even after the map above has replaced them.
    voteHistory[clickerID].prepend(vote);
}

// Call with votesMutex held. The mirror of recordAccepted, except that history is untouched: a
// remote whose accepted vote is followed by a rejected one leaves the accepted map but keeps its
// history entry.
void VoteSession::recordRejected(IVoteElement *vote, const QString &clickerID)
{
    const QString &remote = clickerID;
    if (voteMode == IVoteConstants::AN_QUIZ) {
        const int question = vote->getQuizQuestionNum();
        auto accepted = acceptedVotesByQuestion.find(question);
        if (accepted != acceptedVotesByQuestion.end())
            accepted->remove(remote);
        rejectedVotesByQuestion[question].insert(remote, vote);
    } else {
        acceptedVotes.remove(remote);
        rejectedVotes.insert(remote, vote);
    }
}

void VoteSession::changePrecision(const int &precision, int questionNum)
{
    switch (voteMode) {
    case IVoteConstants::NU:
        // The limits depend on what is shown: 9 is refused for numeric results but allowed for the
        // histogram, and 2 the other way round. A refusal returns before any mark is cleared.
        if (resultsNum.load()) {
            BXDEBUG << "ChangePrecision numeric mode";
            if (precision < 1 || precision > 8) {
                BXDEBUG << "Change precision out of bound for numeric question" << precision;
                return;
            }
        } else {
            BXDEBUG << "Histogram ChangePrecision numeric mode";
            if (precision < 3 || precision > 10) {
                BXDEBUG << "Histogram Change precision out of bound for numeric question" << precision;
                return;
            }
        }
        break;
    case IVoteConstants::AN:
        BXDEBUG << "ChangePrecision alphanumeric mode";
        if (precision < 1 || precision > 16) {
            BXDEBUG << "Change precision out of bound for alphanumeric question" << precision;
            return;
        }
        break;
    default:
        BXDEBUG << "Error: trying to change precision for a not allowed question type";
        return;
    }

    // The recount gives new answer texts: the marks of the old ones go
    // everywhere they are kept.
    const QList<QString> marked = correctAnswerSet.values();
    // The marks were copied first because the stack is told text by text after this set is empty.
    correctAnswerSet.clear();
    totalAnswers->clearCorrectAnswers();
    if (stack) {
        for (const QString &answer : marked)
            stack->unsetCorrectAnswer(voteSessionID, answer);
    }
    totalAnswers->changePrecision(precision, questionNum, numOfQuestions, quizID, sppProgress);
}

bool VoteSession::getResultsNum()
{
    return resultsNum.load();
}

void VoteSession::setResultsNum(const bool &value, int questionNum)
{
    // Stored before the call below, which reads the flag to choose its limits. If the precision is
    // accepted, that call also clears the correct-answer marks.
    resultsNum.store(value);
    changePrecision(getPrecision(), questionNum);
}

// Appends to what the caller passes in, without clearing it. Votes come newest first, grouped by
// question number and then remote; a remote with no accepted votes adds nothing.
void VoteSession::getResults(QString clickerID, QMap<int, QMap<QString, QList<IVoteElement *>>> &results)
{
    std::lock_guard<std::mutex> guard(votesMutex);
    const QList<IVoteElement *> history = voteHistory.value(clickerID);
    for (IVoteElement *vote : history)
        results[vote->getQuizQuestionNum()][clickerID].append(vote);
}
