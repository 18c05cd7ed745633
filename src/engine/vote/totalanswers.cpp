/*
 * Tallies the votes of a session: a record per remote, counts per answer text, separate counts for
 * registered remotes, and progress and scores for self-paced questions. A vote is first prepared
 * without the lock (number read, registration asked, counted text built), then applied under the
 * write lock, where the remote's earlier answer is withdrawn, its record renewed and the new text
 * counted. applyUnlocked, countUnlocked and removeUnlocked expect the caller to hold that lock.
 * Record and count look-ups copy their results out under the shared lock.
 */
#include "engine/vote/totalanswers.h"

#include "core/ballotixsettings.h"
#include "core/logs.h"
#include "engine/vote/doubletofixedtext.h"
#include "engine/vote/fromstring.h"
#include "engine/vote/histogramdata.h"
#include "engine/vote/isppprogress.h"
#include "engine/vote/ivoteelement.h"
#include "engine/vote/ivotesession.h"
#include "engine/vote/stringtodouble.h"

#include <cmath>
#include <mutex>
#include <utility>

namespace {

const QString registeredAttribute = QStringLiteral("Registered");
const QString yes = QStringLiteral("1");

// Clamped before the cast, so a negative precision becomes 0 instead of wrapping to a huge
// unsigned number.
unsigned int boundedPrecision(int precision)
{
    return unsigned(qBound(0, precision, TotalAnswers::maxPrecision));
}

} // namespace

// The index holds iterators into counts and is valid only while counts shares its data with no
// other map. Once a reader has been given a copy, a write would make Qt clone the nodes and leave
// the iterators pointing into the reader's data. So the map is detached first and the index
// rebuilt from the clone; every changing method but clear starts with this call.
void AnswerCounts::own()
{
    if (counts.isDetached())
        return;
    counts.detach();
    index.clear();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        index.insert(it.key(), it);
}

// The hash finds the entry and its iterator reaches the number directly, so the ordered map is
// searched only when an answer is new. Inserting into the map leaves the iterators already stored
// valid.
void AnswerCounts::increment(const QString &answer)
{
    own();
    const auto entry = index.constFind(answer);
    if (entry != index.constEnd())
        ++entry.value().value();
    else
        index.insert(answer, counts.insert(answer, 1));
}

// Lowers a count by one but not below 0, and ignores an answer that has no entry. A count of 1
// goes to 0; with removeIfEmpty the entry then leaves both containers, otherwise it stays visible
// at 0.
void AnswerCounts::drop(const QString &answer, bool removeIfEmpty)
{
    own();
    const auto entry = index.find(answer);
    if (entry == index.end())
        return;
    // Copied out of the index, since the index entry that holds it is erased below.
    const QMap<QString, int>::iterator it = entry.value();
    if (it.value() > 0)
        --it.value();
    if (removeIfEmpty && it.value() < 1) {
        counts.erase(it);
        index.erase(entry);
    }
}

void AnswerCounts::set(const QString &answer, int count)
{
    own();
    const auto entry = index.constFind(answer);
    if (entry != index.constEnd())
        entry.value().value() = count;
    else
        index.insert(answer, counts.insert(answer, count));
}

// Both go together: iterators left in the index would point at nodes the map has given up.
void AnswerCounts::clear()
{
    counts.clear();
    index.clear();
}

// Decides which of the two tables an ID belongs to. value, insert and remove all ask it, so an ID
// is looked for where it was stored; code is used only when the result is true.
bool RemoteIndex::engineCode(const QString &clickerID, quint32 *code)
{
    return IVoteConstants::engineFormCode(clickerID.utf16(), size_t(clickerID.size()), code);
}

RichQClickerAnswer *RemoteIndex::value(const QString &clickerID) const
{
    quint32 code;
    return engineCode(clickerID, &code) ? byCode.value(code) : byText.value(clickerID);
}

void RemoteIndex::insert(const QString &clickerID, RichQClickerAnswer *record)
{
    quint32 code;
    if (engineCode(clickerID, &code))
        byCode.insert(code, record);
    else
        byText.insert(clickerID, record);
}

void RemoteIndex::remove(const QString &clickerID)
{
    quint32 code;
    if (engineCode(clickerID, &code))
        byCode.remove(code);
    else
        byText.remove(clickerID);
}

void RemoteIndex::clear()
{
    byCode.clear();
    byText.clear();
}

// Without settings the tally uses 3 significant digits, 10 bins and 16 characters. The histogram
// is given the address of remoteAnswers, so that map must stay in place as long as the histogram
// lives. Members are initialised in declaration order, and numBins has to come before histogram
// because it is loaded here.
TotalAnswers::TotalAnswers(IVoteSession *session, BallotixSettings *settings)
    : session(session), settings(settings), numSig(settings ? settings->getNumSig() : 3),
      numBins(settings ? settings->getNumBins() : 10), alphaSig(settings ? settings->getAlphaSig() : 16),
      histogram(new HistogramData(&remoteAnswers, settings, int(numBins.load())))
{
}

TotalAnswers::~TotalAnswers()
{
    std::unique_lock<std::shared_mutex> guard(lock);
    // Deleted first, as it was given the address of the record map emptied next.
    delete histogram;
    histogram = nullptr;
    // remoteAnswers owns its records; remoteIndex only points at the same objects and is cleared
    // without deleting.
    qDeleteAll(remoteAnswers);
    remoteAnswers.clear();
    remoteIndex.clear();
    for (auto &records : sppRemoteAnswers)
        qDeleteAll(records);
    sppRemoteAnswers.clear();
}

// Writes only when the pointer changes, so a run of votes with the same progress object only reads
// the atomic.
void TotalAnswers::storeSppProgress(ISppProgress *spp)
{
    if (sppProgress.load(std::memory_order_relaxed) != spp)
        sppProgress.store(spp, std::memory_order_release);
}

// A numeric session is shown as a histogram unless its results are listed as numbers; this choice
// also decides whether a precision means bins or significant digits.
bool TotalAnswers::isHistogram() const
{
    return session && session->getVoteMode() == IVoteConstants::NU && !session->getResultsNum();
}

bool TotalAnswers::onlyRegisteredShown() const
{
    return settings && (settings->getOnlyRegistered() || settings->getShowRegisteredRemoteOnly());
}

// Gives the five letters an entry at 0, so that choices without votes are in the map as well.
// applyUnlocked keeps emptied entries in multiple choice mode, which leaves them there after a
// change of mind.
void TotalAnswers::prepareMultipleChoice()
{
    std::unique_lock<std::shared_mutex> guard(lock);
    for (const char *letter : {"A", "B", "C", "D", "E"}) {
        counts.set(QLatin1String(letter), 0);
        registeredCounts.set(QLatin1String(letter), 0);
    }
}

QString TotalAnswers::studentInputToShowableAnswer(const double &value, const QString &text)
{
    const QString result = showableUnlocked(value, text);
    BXDEBUG << "processedAnswer =" << result;
    return result;
}

QString TotalAnswers::showableUnlocked(double value, const QString &text) const
{
    return showableText(value, text, int(numSig.load()));
}

// Writes a value with the given number of significant digits. Values that have no digits to count
// are settled first, then places left of the decimal point are cut, and the size decides between
// fixed and scientific notation.
QString TotalAnswers::showableText(double value, const QString &text, int significant)
{
    const int n = qBound(0, significant, maxPrecision);
    // Neither 0 nor a non-finite value has a logarithm to count digits by.
    if (value == 0)
        return QStringLiteral("0");
    if (!std::isfinite(value))
        return text.trimmed();

    // Decimals needed for n significant digits. With n = 3, 0.01234 has the exponent -2 and gets 3
    // + 2 - 1 = 4 decimals; 1234.5 has the exponent 3 and gets -1, which means that the units
    // digit has to go.
    const int decimals = n - int(std::floor(std::log10(std::fabs(value)))) - 1;
    double v = value;
    if (decimals < 0) {
        const double factor = std::pow(10.0, decimals);
        // Floor cuts towards minus infinity, not towards zero: with decimals at -1, 1234.5 becomes
        // 1230 and -1234.5 becomes -1240.
        v = std::floor(value * factor) / factor;
    }

    const double magnitude = std::fabs(v);
    if (magnitude >= 1e-14 && magnitude <= 1e14) {
        // Such a code is returned as it was sent, only trimmed, but just from four significant
        // digits up; below that it is formatted like other numbers.
        if (n >= 4 && FromString::isSpecialAnswerCode(text))
            return text.trimmed();
        return doubleToFixedText(v, qMax(decimals, 0), true);
    }
    // One digit stands before the point, hence n - 1 after it: 2e-20 with n = 3 gives 2.00E-20.
    return QString::number(v, 'E', qMax(n - 1, 0));
}

// Builds the text that serves as key in the counts, so two answers are one entry exactly when this
// returns the same string for both. An unreadable number gives an empty text, which applyUnlocked
// rejects before it is counted.
QString TotalAnswers::countedText(IVoteConstants::VoteMode mode, bool ok, double value, const QString &raw,
                                  unsigned int precision)
{
    switch (mode) {
    case IVoteConstants::NU:
        return ok ? showableText(value, raw, int(precision)) : QString();
    case IVoteConstants::AN:
    case IVoteConstants::AN_QUIZ:
        // Trimmed before the cut, so leading blanks use up none of the length: "  hello" at
        // precision 3 counts as "hel".
        return raw.trimmed().left(int(precision));
    case IVoteConstants::MC:
        // "b" and "B" are one answer.
        return raw.toUpper();
    default:
        return raw;
    }
}

// The two converted strings are temporaries that live until addVoteAnswer returns, which is long
// enough for the pointers Prepared keeps to them.
void TotalAnswers::addAnswer(IVoteElement *vote, int numOfQuestions, int quizID, ISppProgress *spp)
{
    addVoteAnswer(vote, QString::fromStdString(vote->getClickerID()),
                  QString::fromStdString(vote->getAnswer()), numOfQuestions, quizID, spp);
}

// Does the work on a vote that needs no tally lock: it writes to p alone and reads the precisions
// from atomics. p.vote, p.clickerID and p.raw must be set before the call.
void TotalAnswers::prepare(Prepared &p) const
{
    p.mode = p.vote->getVoteMode();
    p.questionNum = p.vote->getQuizQuestionNum();
    BXDEBUG << "Vote Answer in Total Answer:" << *p.raw;
    // Only a numeric vote can turn out unreadable; in the other modes the text is taken as it
    // comes.
    p.ok = true;
    p.value = 0;
    if (p.mode == IVoteConstants::NU) {
        p.value = stringToDouble(*p.raw, &p.ok);
        // An infinite or undefined value ("9^999") is no readable number.
        if (p.ok && !std::isfinite(p.value))
            p.ok = false;
    }
    // Asked before the lock is taken, so the tally never waits on the
    // stack's or the results window's locks while it holds its own.
    p.registered = session && session->isRegisteredRemote(*p.clickerID);
    // The counted text is worked out before the lock is taken; a change of
    // precision in between (it holds the lock) has it written again.
    p.precision = p.mode == IVoteConstants::NU ? numSig.load() : alphaSig.load();
    p.counted = countedText(p.mode, p.ok, p.value, *p.raw, p.precision);
}

// Needs the write lock. Replaces the remote's earlier answer by the prepared one and returns false
// when the number was unreadable. Even then the earlier answer has been withdrawn, so a remote
// that sends 5 and then an unreadable text ends up with no answer.
bool TotalAnswers::applyUnlocked(Prepared &p, int numOfQuestions, const QMap<int, QStringList> &answerKey)
{
    const QString &clickerID = *p.clickerID;
    const IVoteConstants::VoteMode mode = p.mode;
    const int questionNum = p.questionNum;
    // A precision changed since prepare would have this vote counted under a differently cut text
    // than its neighbours, so the text is built again from the raw answer.
    const unsigned int precisionNow = mode == IVoteConstants::NU ? numSig.load() : alphaSig.load();
    if (precisionNow != p.precision)
        p.counted = countedText(mode, p.ok, p.value, *p.raw, precisionNow);

    // Plain records are found through the hash index: the ordered map's
    // look-up compares the remote ID a dozen times at a few thousand remotes.
    const bool selfPacedRecord = mode == IVoteConstants::AN_QUIZ;
    // The subscript creates the question's map at its first vote. Self-paced records are not in
    // remoteIndex and are looked up in this map itself.
    QMap<QString, RichQClickerAnswer *> &records =
        selfPacedRecord ? sppRemoteAnswers[questionNum] : remoteAnswers;
    RichQClickerAnswer *old = selfPacedRecord ? records.value(clickerID) : remoteIndex.value(clickerID);
    if (old) {
        const QString oldText = old->getTallyText();
        // In multiple choice, a change from A to B leaves A in the counts at 0. In the other modes
        // the emptied entry disappears, unless its text is marked as a correct answer.
        const bool keepEmpty = mode == IVoteConstants::MC || correctAnswers.contains(oldText);
        // Withdrawn the way it was counted, whatever the registrations say now.
        removeUnlocked(clickerID, oldText, !keepEmpty, questionNum, numOfQuestions,
                       old->hasAttributeValue(registeredAttribute, yes));
        if (!p.ok) {
            // Taken out of the map and the index before the delete, so neither keeps a pointer to
            // a freed record.
            records.remove(clickerID);
            if (!selfPacedRecord)
                remoteIndex.remove(clickerID);
            delete old;
            old = nullptr;
        }
    }
    // Marked with the records changed and the lock held: a reader that
    // recomputed in between would otherwise leave this vote out.
    histogram->setDirty();

    if (!p.ok)
        return false;

    // A change of mind reuses the remote's record object (readers only ever
    // get copies); the attribute maps are shared, not built per vote.
    static const QMap<QString, QString> registeredAttributes{{registeredAttribute, yes}};
    static const QMap<QString, QString> unregisteredAttributes{{registeredAttribute, QStringLiteral("0")}};
    const QMap<QString, QString> &attributes = p.registered ? registeredAttributes : unregisteredAttributes;
    if (old) {
        old->renew(*p.raw, p.counted, p.value, attributes);
    } else {
        auto *record = new RichQClickerAnswer(clickerID, *p.raw, p.counted, p.value);
        record->setAttributes(attributes);
        // The map owns the record and the index only finds it; both have to be changed together.
        records.insert(clickerID, record);
        if (!selfPacedRecord)
            remoteIndex.insert(clickerID, record);
    }
    // The text counted here is also the record's tally text, which is how the next vote of this
    // remote finds the entry to lower.
    countUnlocked(clickerID, p.counted, questionNum, numOfQuestions, p.registered, answerKey);
    return true;
}

// Prepares, locks, applies, and tells the session the verdict while the lock is still held, so
// verdicts reach it in the order the tally took the votes. The lock is not recursive: the session
// must not call back into a method here that takes it.
void TotalAnswers::addVoteAnswer(IVoteElement *vote, const QString &clickerID, const QString &raw,
                                 int numOfQuestions, int quizID, ISppProgress *spp)
{
    Q_UNUSED(quizID)
    storeSppProgress(spp);
    Prepared p;
    p.vote = vote;
    p.clickerID = &clickerID;
    p.raw = &raw;
    prepare(p);
    const bool selfPaced = numOfQuestions >= 1 && p.questionNum >= 1;
    // Fetched before the lock, so the progress object is not called while the tally is held.
    const QMap<int, QStringList> answerKey =
        (spp && selfPaced) ? spp->getAnswerKey() : QMap<int, QStringList>();

    std::unique_lock<std::shared_mutex> guard(lock);
    const bool accepted = applyUnlocked(p, numOfQuestions, answerKey);
    if (!session)
        return;
    if (accepted)
        session->addAcceptedVote(vote, clickerID);
    else
        session->addRejectedVote(vote, clickerID);
}

// Does for a run of votes what addVoteAnswer does for one, with a single lock and a single report
// to the session. The votes are applied in order: if one remote sends A and then B within the run,
// B finds A's record and replaces it. The strings behind the pointers in answers must outlive the
// call.
void TotalAnswers::addVoteAnswers(const std::vector<VoteAnswer> &answers, int numOfQuestions, int quizID,
                                  ISppProgress *spp)
{
    Q_UNUSED(quizID)
    if (answers.empty())
        return;
    storeSppProgress(spp);
    std::vector<Prepared> prepared(answers.size());
    std::vector<IVoteSession::Verdict> verdicts;
    verdicts.reserve(answers.size());
    bool selfPaced = false;
    for (size_t i = 0; i < answers.size(); ++i) {
        Prepared &p = prepared[i];
        p.vote = answers[i].vote;
        p.clickerID = answers[i].clickerID;
        p.raw = answers[i].raw;
        prepare(p);
        selfPaced = selfPaced || (numOfQuestions >= 1 && p.questionNum >= 1);
    }
    // Only self-paced votes read the key; the others never look at it.
    const QMap<int, QStringList> answerKey =
        (spp && selfPaced) ? spp->getAnswerKey() : QMap<int, QStringList>();

    {
        std::unique_lock<std::shared_mutex> guard(lock);
        for (size_t i = 0; i < answers.size(); ++i) {
            Prepared &p = prepared[i];
            const bool accepted = applyUnlocked(p, numOfQuestions, answerKey);
            verdicts.push_back({p.vote, p.clickerID, accepted});
        }
        if (session)
            session->addVerdicts(verdicts);
    }
}

// Counts a text exactly as given, without making a record or reporting to the session. With no
// record to withdraw, a second call for the same remote adds another count instead of replacing
// the first.
void TotalAnswers::addAnswer(const QString &clickerID, const QString &answer, int questionNum,
                             int numOfQuestions, int quizID, ISppProgress *spp)
{
    Q_UNUSED(quizID)
    storeSppProgress(spp);
    const bool registered = session && session->isRegisteredRemote(clickerID);
    const bool selfPaced = numOfQuestions >= 1 && questionNum >= 1;
    const QMap<int, QStringList> answerKey =
        (spp && selfPaced) ? spp->getAnswerKey() : QMap<int, QStringList>();
    std::unique_lock<std::shared_mutex> guard(lock);
    countUnlocked(clickerID, answer, questionNum, numOfQuestions, registered, answerKey);
}

// Needs the write lock. A vote with both a question count and a question number goes into the maps
// of its question and updates the remote's progress; any other goes into the plain counts. The
// same test in removeUnlocked decides where a vote is withdrawn, so the two must agree.
void TotalAnswers::countUnlocked(const QString &clickerID, const QString &answer, int questionNum,
                                 int numOfQuestions, bool registered, const QMap<int, QStringList> &answerKey)
{
    const bool plain = numOfQuestions < 1 || questionNum < 1;
    if (plain)
        counts.increment(answer);
    else
        ++questionCounts[questionNum][answer];

    if (registered) {
        BXDEBUG << "registered remote!";
        if (plain) {
            registeredCounts.increment(answer);
            ++registeredTotalVotes;
        } else {
            ++registeredQuestionCounts[questionNum][answer];
            ++registeredQuestionVotes[unsigned(questionNum)];
        }
    }

    if (numOfQuestions < 1) {
        ++totalVotes;
        return;
    }
    // A vote without a question number in a session that has questions is in the plain counts but
    // not in totalVotes.
    if (questionNum < 1)
        return;

    double score = 0.0;
    const auto key = answerKey.constFind(questionNum);
    if (key != answerKey.constEnd() && key.value().contains(answer.trimmed()))
        score = 1.0;

    // Keyed by question, so a repeated answer overwrites the old one. completed becomes true only
    // at the vote that fills the set: with 3 questions, answering 1, 2, 2 and 3 gives the sizes 1,
    // 2, 2 and 3, and totalVotes rises once, at the last. A later change of mind finds the set
    // full and does not raise it again.
    QMap<int, QString> answered = sppAnswers.value(clickerID);
    bool completed = false;
    if (answered.isEmpty()) {
        answered.insert(questionNum, answer);
        completed = numOfQuestions == 1;
    } else if (answered.size() < numOfQuestions) {
        answered.insert(questionNum, answer);
        completed = answered.size() == numOfQuestions;
    } else {
        answered.insert(questionNum, answer);
    }
    sppAnswers.insert(clickerID, answered);
    if (completed) {
        ++totalVotes;
        // Registered remotes' completions, so that a registered-only view
        // of a self-paced run shows them.
        if (registered)
            ++registeredTotalVotes;
    }

    SppRecord record;
    record.clickerID = clickerID;
    record.completionPercent = 100.0 * answered.size() / numOfQuestions;
    if (!answerKey.isEmpty()) {
        // Scores are kept per question, so a corrected answer replaces its score instead of adding
        // to it. The sum is divided by all questions, answered or not: 2 right out of 4 gives 50.
        // With an empty key, scorePercent keeps its initial value.
        QMap<int, double> &scores = sppScores[clickerID];
        scores[questionNum] = score;
        double sum = 0;
        for (double s : qAsConst(scores))
            sum += s;
        record.scorePercent = 100.0 * sum / numOfQuestions;
    }
    sppRecords.insert(clickerID, record);

    ++questionVotes[questionNum];
}

// Registration is asked before the lock is taken, as on the vote path, and goes by the state at
// this call; applyUnlocked passes on what the record noted instead.
void TotalAnswers::removeAnswer(const QString &clickerID, const QString &answer, const bool &removeIfEmpty,
                                int questionNum, int numOfQuestions)
{
    const bool registered = session && session->isRegisteredRemote(clickerID);
    std::unique_lock<std::shared_mutex> guard(lock);
    removeUnlocked(clickerID, answer, removeIfEmpty, questionNum, numOfQuestions, registered);
}

namespace {

// Drops a count by one, never below 0 and never creating an entry; with
// removeIfEmpty an entry left below 1 goes.
void dropCount(QMap<QString, int> &map, const QString &answer, bool removeIfEmpty)
{
    const auto it = map.find(answer);
    if (it == map.end())
        return;
    if (it.value() > 0)
        --it.value();
    if (removeIfEmpty && it.value() < 1)
        map.erase(it);
}

} // namespace

// Needs the write lock and undoes the counting part of countUnlocked, with no number going below
// 0. The self-paced progress stays: when a new vote replaces an old one, countUnlocked overwrites
// that question's entry.
void TotalAnswers::removeUnlocked(const QString &clickerID, const QString &answer, bool removeIfEmpty,
                                  int questionNum, int numOfQuestions, bool registered)
{
    Q_UNUSED(clickerID)
    const bool plain = numOfQuestions < 1 || questionNum < 1;
    if (plain) {
        counts.drop(answer, removeIfEmpty);
        if (registered) {
            registeredCounts.drop(answer, removeIfEmpty);
            if (registeredTotalVotes > 0)
                --registeredTotalVotes;
        }
        // Only votes of sessions without questions were counted in totalVotes.
        if (numOfQuestions < 1 && totalVotes > 0)
            --totalVotes;
        return;
    }

    const auto question = questionCounts.find(questionNum);
    if (question != questionCounts.end())
        dropCount(question.value(), answer, removeIfEmpty);
    if (registered) {
        const auto registeredQuestion = registeredQuestionCounts.find(questionNum);
        if (registeredQuestion != registeredQuestionCounts.end())
            dropCount(registeredQuestion.value(), answer, removeIfEmpty);
        const auto votes = registeredQuestionVotes.find(unsigned(questionNum));
        if (votes != registeredQuestionVotes.end() && votes.value() > 0)
            --votes.value();
    }
    const auto votes = questionVotes.find(questionNum);
    if (votes != questionVotes.end() && votes.value() > 0)
        --votes.value();
}

// The given number means significant digits for a numeric list, bins for a histogram, and a text
// length otherwise. Except for a histogram, the plain counts are then built anew from the records.
void TotalAnswers::changePrecision(const int &precision, int questionNum, int numOfQuestions, int quizID,
                                   ISppProgress *spp)
{
    Q_UNUSED(quizID)
    storeSppProgress(spp);
    const bool numeric = session && session->getVoteMode() == IVoteConstants::NU;
    const bool histogramShown = isHistogram();

    // The whole recount holds the write lock: a vote arriving meanwhile
    // would otherwise change the records being walked.
    std::unique_lock<std::shared_mutex> guard(lock);
    if (numeric && !histogramShown)
        numSig.store(boundedPrecision(precision));
    else if (numeric)
        numBins.store(boundedPrecision(precision));
    else
        alphaSig.store(boundedPrecision(precision));
    BXDEBUG << "Change precision in TotalAnswer";

    // A new number of bins changes the histogram only: the list's counts
    // keep their texts and are not walked again.
    if (histogramShown) {
        histogram->setBinNumber(precision);
        return;
    }

    // Zeroed before the walk, because countUnlocked adds each record to these again.
    totalVotes = 0;
    registeredTotalVotes = 0;
    counts.clear();
    registeredCounts.clear();

    for (RichQClickerAnswer *record : qAsConst(remoteAnswers)) {
        // Worked out from the stored value or the answer as received, not from the text shown so
        // far, so that a higher precision brings cut parts back: "hello" is "hel" at 3 and "hello"
        // again at 5.
        const QString text = numeric ? showableUnlocked(record->numericValue(), record->getAnswer())
                                     : record->getAnswer().trimmed().left(int(alphaSig.load()));
        // Sets the tally text too, so a later change of mind is withdrawn from the entry counted
        // on the next line.
        record->setAnswer(text);
        countUnlocked(record->getClickerID(), text, questionNum, numOfQuestions,
                      record->hasAttributeValue(registeredAttribute, yes), QMap<int, QStringList>());
    }
}

// Stores the number without a recount: votes already counted keep their texts, and those applied
// from now on are cut by the new value. changePrecision is the one that recounts.
void TotalAnswers::setPrecision(int precision)
{
    if (session && session->getVoteMode() == IVoteConstants::NU) {
        if (session->getResultsNum())
            numSig.store(boundedPrecision(precision));
        else
            numBins.store(boundedPrecision(precision));
    } else {
        alphaSig.store(boundedPrecision(precision));
    }
}

// Multiple choice, and a tally without a session, report a fixed 16 whatever has been stored.
int TotalAnswers::getPrecision()
{
    const IVoteConstants::VoteMode mode = session ? session->getVoteMode() : IVoteConstants::MC;
    if (mode == IVoteConstants::MC)
        return 16;
    if (mode != IVoteConstants::NU)
        return int(alphaSig.load());
    return int(session->getResultsNum() ? numSig.load() : numBins.load());
}

// Marking a text adds no count. It makes applyUnlocked keep the entry at 0 when the last vote for
// it is withdrawn.
void TotalAnswers::setCorrectAnswer(const QString &answer)
{
    const QString trimmed = answer.trimmed();
    BXDEBUG << "setCorrectAnswer" << answer << trimmed;
    std::unique_lock<std::shared_mutex> guard(lock);
    correctAnswers.insert(trimmed);
}

void TotalAnswers::unsetCorrectAnswer(const QString &answer)
{
    // Trimmed like the text that was marked.
    std::unique_lock<std::shared_mutex> guard(lock);
    correctAnswers.remove(answer.trimmed());
}

void TotalAnswers::clearCorrectAnswers()
{
    std::unique_lock<std::shared_mutex> guard(lock);
    correctAnswers.clear();
}

// Expects each answer once, since the entry is set while the total is added to: A with 3 and then
// B with 2 give a total of 5.
void TotalAnswers::insertAnswerCount(QString answer, int count)
{
    std::unique_lock<std::shared_mutex> guard(lock);
    counts.set(answer, count);
    totalVotes += count;
}

int TotalAnswers::getTotalVotes()
{
    std::shared_lock<std::shared_mutex> guard(lock);
    if (isHistogram())
        return histogram->getShownCount();
    return totalVotes;
}

int TotalAnswers::getTotalVotesShown()
{
    std::shared_lock<std::shared_mutex> guard(lock);
    if (isHistogram())
        return histogram->getTotalVotesRegistered();
    return onlyRegisteredShown() ? registeredTotalVotes : totalVotes;
}

int TotalAnswers::getVoteCountOfQuestion(int questionNum)
{
    std::shared_lock<std::shared_mutex> guard(lock);
    if (isHistogram())
        return histogram->getTotalVotesRegistered();
    if (onlyRegisteredShown())
        return registeredQuestionVotes.value(unsigned(questionNum), 0);
    return questionVotes.value(questionNum, 0);
}

// Records and counts are taken under one lock, so they belong to the same state. records is filled
// in multiple choice mode only and is left untouched otherwise. The returned map shares its data
// with the tally until the next vote, when AnswerCounts::own separates them.
QMap<QString, int> TotalAnswers::getVisualizedDataSource(QMap<QString, RichQClickerAnswer> *records)
{
    std::shared_lock<std::shared_mutex> guard(lock);
    if (records && session && session->getVoteMode() == IVoteConstants::MC) {
        records->clear();
        for (auto it = remoteAnswers.constBegin(); it != remoteAnswers.constEnd(); ++it)
            records->insert(it.key(), *it.value());
    }
    if (isHistogram())
        return histogram->getVisualizedDataSource();
    return onlyRegisteredShown() ? registeredCounts.map() : counts.map();
}

QMap<QString, int> TotalAnswers::getSppVisualizedDataSource(int questionNum)
{
    std::shared_lock<std::shared_mutex> guard(lock);
    if (isHistogram())
        return histogram->getVisualizedDataSource();
    // value gives an empty map for an unknown question, where a subscript would insert one under a
    // lock that is only shared.
    return onlyRegisteredShown() ? registeredQuestionCounts.value(questionNum)
                                 : questionCounts.value(questionNum);
}

QString TotalAnswers::getAnswerOfRemote(QString clickerID)
{
    // By the vote path's index rather than the ordered map.
    std::shared_lock<std::shared_mutex> guard(lock);
    const RichQClickerAnswer *record = remoteIndex.value(clickerID);
    return record ? record->getShowableAnswer() : QString();
}

// Returns the text from before the last recount or rebinning, which is empty after a fresh vote;
// getAnswerOfRemote returns the current one.
QString TotalAnswers::getShowableAnswerOfRemote(QString clickerID)
{
    std::shared_lock<std::shared_mutex> guard(lock);
    const RichQClickerAnswer *record = remoteIndex.value(clickerID);
    return record ? record->getPreviousAnswer() : QString();
}

QString TotalAnswers::getSppAnswerOfRemote(QString clickerID, int questionNum)
{
    std::shared_lock<std::shared_mutex> guard(lock);
    const auto question = sppRemoteAnswers.constFind(questionNum);
    if (question == sppRemoteAnswers.constEnd())
        return QString();
    const RichQClickerAnswer *record = question.value().value(clickerID);
    return record ? record->getShowableAnswer() : QString();
}

// An unknown remote gets a default record, and the result is true in that case as well.
bool TotalAnswers::getSppQuestionRecord(const QString &clickerID, SppRecord &out)
{
    out = SppRecord();
    std::shared_lock<std::shared_mutex> guard(lock);
    const auto it = sppRecords.constFind(clickerID);
    if (it != sppRecords.constEnd())
        out = it.value();
    return true;
}

QString TotalAnswers::getSppAverageCompletion()
{
    // Loaded once into a local, so the null test and the call use the same pointer even if a vote
    // stores another in between.
    ISppProgress *spp = sppProgress.load();
    return spp ? spp->getAverageCompletion() : QString();
}

QString TotalAnswers::getHistogramDataJSON(unsigned int totalVotesShown)
{
    // For writing: the histogram writes its bins back into the records, which
    // readers under the read lock copy.
    std::unique_lock<std::shared_mutex> guard(lock);
    // Only a question shown as a histogram takes its bin keys as shown answers.
    return histogram->getHistogramDataJSON(totalVotesShown, isHistogram());
}

// The tally keeps ownership and deletes the histogram in its destructor, so the pointer must not
// be used after that. No lock is taken here.
HistogramData *TotalAnswers::getHistogramData()
{
    return histogram;
}

// Copies the records themselves, not the pointers: a later vote renews a record in place, and an
// unreadable one deletes it.
QMap<QString, RichQClickerAnswer> TotalAnswers::getRemoteAnswers()
{
    std::shared_lock<std::shared_mutex> guard(lock);
    QMap<QString, RichQClickerAnswer> copy;
    for (auto it = remoteAnswers.constBegin(); it != remoteAnswers.constEnd(); ++it)
        copy.insert(it.key(), *it.value());
    return copy;
}

QMap<int, QMap<QString, RichQClickerAnswer>> TotalAnswers::getSppRemoteAnswers()
{
    std::shared_lock<std::shared_mutex> guard(lock);
    QMap<int, QMap<QString, RichQClickerAnswer>> copy;
    for (auto question = sppRemoteAnswers.constBegin(); question != sppRemoteAnswers.constEnd(); ++question) {
        QMap<QString, RichQClickerAnswer> &inner = copy[question.key()];
        for (auto it = question.value().constBegin(); it != question.value().constEnd(); ++it)
            inner.insert(it.key(), *it.value());
    }
    return copy;
}

QMap<QString, QMap<int, double>> TotalAnswers::getSppScores()
{
    std::shared_lock<std::shared_mutex> guard(lock);
    return sppScores;
}
