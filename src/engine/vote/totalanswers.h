#pragma once

#include "engine/vote/ivoteconstants.h"
#include "engine/vote/richqclickeranswer.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <shared_mutex>
#include <vector>

class BallotixSettings;
class HistogramData;
class IVoteElement;
class IVoteSession;
class ISppProgress;

// One remote's standing in a self-paced run.
struct SppRecord
{
    QString clickerID;
    // Left empty by the tally; for the self-paced results window.
    QString studentID;
    QString studentName;
    double scorePercent = 0;
    double completionPercent = 0;
};

// Counted text to number of remotes, the map readers copy, with a hash index
// of its entries for the vote path (an ordered look-up compares the text a
// few times per level). The index holds iterators into the map's own nodes:
// the map is only ever changed here, and when a reader's copy still shares
// it, it is detached first and the index rebuilt.
class AnswerCounts
{
public:
    const QMap<QString, int> &map() const { return counts; }
    // ++map[answer].
    void increment(const QString &answer);
    // One less, never below 0 and never creating an entry; with removeIfEmpty
    // an entry left below 1 goes.
    void drop(const QString &answer, bool removeIfEmpty);
    // map.insert(answer, count).
    void set(const QString &answer, int count);
    void clear();

private:
    void own();

    QMap<QString, int> counts;
    QHash<QString, QMap<QString, int>::iterator> index;
};

// The plain answer records by remote ID, for the vote path's look-up. An ID
// in the engine's own form, eight upper-case hexadecimal digits, is filed
// under its 32-bit value: hashed and compared as one integer held in the
// node, not as text behind a pointer. Any other text is filed as it is, so
// IDs differing in case or length stay different remotes, as they are in
// the tally's map.
class RemoteIndex
{
public:
    RichQClickerAnswer *value(const QString &clickerID) const;
    void insert(const QString &clickerID, RichQClickerAnswer *record);
    void remove(const QString &clickerID);
    void clear();

private:
    static bool engineCode(const QString &clickerID, quint32 *code);
    QHash<quint32, RichQClickerAnswer *> byCode;
    QHash<QString, RichQClickerAnswer *> byText;
};

// The answer tally of one vote session. Votes are written on the vote
// sources' threads, readers run on the GUI thread; everything is guarded by
// one non-recursive read-write lock. Readers get copies only: the records a
// later vote replaces are deleted on the writer's thread.
class TotalAnswers
{
public:
    TotalAnswers(IVoteSession *session, BallotixSettings *settings);
    ~TotalAnswers();
    TotalAnswers(const TotalAnswers &) = delete;
    TotalAnswers &operator=(const TotalAnswers &) = delete;

    void prepareMultipleChoice();
    // One received vote: withdraws the remote's previous answer, counts the
    // new one and reports the verdict to the session.
    void addAnswer(IVoteElement *vote, int numOfQuestions, int quizID, ISppProgress *spp);
    // The same with the vote's remote ID and answer already converted (the
    // session's path, which has converted them to judge the vote).
    void addVoteAnswer(IVoteElement *vote, const QString &clickerID, const QString &raw, int numOfQuestions,
                       int quizID, ISppProgress *spp);
    // A run of votes of one source, in order, as addVoteAnswer one by one
    // under one hold of the lock; the verdicts reach the session in one call.
    struct VoteAnswer
    {
        IVoteElement *vote;
        const QString *clickerID;
        const QString *raw;
    };
    void addVoteAnswers(const std::vector<VoteAnswer> &answers, int numOfQuestions, int quizID,
                        ISppProgress *spp);
    // Counts one counted text.
    void addAnswer(const QString &clickerID, const QString &answer, int questionNum, int numOfQuestions,
                   int quizID, ISppProgress *spp);
    void removeAnswer(const QString &clickerID, const QString &answer, const bool &removeIfEmpty,
                      int questionNum, int numOfQuestions);
    void changePrecision(const int &precision, int questionNum, int numOfQuestions, int quizID,
                         ISppProgress *spp);
    // Precisions beyond what a session file holds (`sig` 1 to 16), say from a
    // damaged file, are taken as the nearest one kept.
    static constexpr int maxPrecision = 16;
    void setPrecision(int precision);
    int getPrecision();
    QString studentInputToShowableAnswer(const double &value, const QString &text);
    void setCorrectAnswer(const QString &answer);
    void unsetCorrectAnswer(const QString &answer);
    void clearCorrectAnswers();
    void insertAnswerCount(QString answer, int count);

    int getTotalVotes();
    int getTotalVotesShown();
    int getVoteCountOfQuestion(int questionNum);
    // For multiple choice, records (when given) receives copies of the
    // answer records.
    QMap<QString, int> getVisualizedDataSource(QMap<QString, RichQClickerAnswer> *records);
    QMap<QString, int> getSppVisualizedDataSource(int questionNum);
    QString getAnswerOfRemote(QString clickerID);
    // getAnswerOfRemote for many remotes under one hold of the lock: read is
    // called with a function of a remote ID giving a copy of its counted
    // answer, to be used only during the call. It must not call the tally.
    template <typename Read> void readAnswersOfRemotes(Read &&read)
    {
        std::shared_lock<std::shared_mutex> guard(lock);
        read([this](const QString &clickerID) {
            const RichQClickerAnswer *record = remoteIndex.value(clickerID);
            return record ? record->getShowableAnswer() : QString();
        });
    }
    QString getShowableAnswerOfRemote(QString clickerID);
    QString getSppAnswerOfRemote(QString clickerID, int questionNum);
    bool getSppQuestionRecord(const QString &clickerID, SppRecord &out);
    QString getSppAverageCompletion();
    QString getHistogramDataJSON(unsigned int totalVotes);
    // The histogram's bins, for the correct-answers dialog; ask the tally,
    // not the histogram, for anything that recomputes.
    HistogramData *getHistogramData();

    // Copies of the answer records, plain and per self-paced question.
    QMap<QString, RichQClickerAnswer> getRemoteAnswers();
    QMap<int, QMap<QString, RichQClickerAnswer>> getSppRemoteAnswers();
    QMap<QString, QMap<int, double>> getSppScores();

private:
    // What the vote path works out before it takes the lock.
    struct Prepared
    {
        IVoteElement *vote = nullptr;
        const QString *clickerID = nullptr;
        const QString *raw = nullptr;
        IVoteConstants::VoteMode mode = IVoteConstants::MC;
        int questionNum = 0;
        bool ok = true;
        double value = 0;
        bool registered = false;
        unsigned int precision = 0;
        QString counted;
    };
    void prepare(Prepared &vote) const;
    // The vote's records and counts changed, lock held; false when it was
    // rejected.
    bool applyUnlocked(Prepared &vote, int numOfQuestions, const QMap<int, QStringList> &answerKey);
    void storeSppProgress(ISppProgress *spp);
    bool isHistogram() const;
    bool onlyRegisteredShown() const;
    QString showableUnlocked(double value, const QString &text) const;
    static QString showableText(double value, const QString &text, int numSig);
    static QString countedText(IVoteConstants::VoteMode mode, bool ok, double value, const QString &raw,
                               unsigned int precision);
    void countUnlocked(const QString &clickerID, const QString &answer, int questionNum, int numOfQuestions,
                       bool registered, const QMap<int, QStringList> &answerKey);
    void removeUnlocked(const QString &clickerID, const QString &answer, bool removeIfEmpty, int questionNum,
                        int numOfQuestions, bool registered);

    AnswerCounts counts;
    QMap<int, QMap<QString, int>> questionCounts;
    AnswerCounts registeredCounts;
    QMap<int, QMap<QString, int>> registeredQuestionCounts;
    QMap<QString, QMap<int, QString>> sppAnswers;
    QMap<QString, QMap<int, double>> sppScores;
    QMap<QString, SppRecord> sppRecords;
    std::atomic<ISppProgress *> sppProgress{nullptr};
    int totalVotes = 0;
    QMap<int, int> questionVotes;
    int registeredTotalVotes = 0;
    QMap<unsigned int, int> registeredQuestionVotes;
    mutable std::shared_mutex lock;
    QMap<QString, RichQClickerAnswer *> remoteAnswers;
    // The same records by remote ID, for the vote path's look-up.
    RemoteIndex remoteIndex;
    QMap<int, QMap<QString, RichQClickerAnswer *>> sppRemoteAnswers;
    IVoteSession *session;
    BallotixSettings *settings;
    std::atomic<unsigned int> numSig;
    std::atomic<unsigned int> numBins;
    std::atomic<unsigned int> alphaSig;
    QSet<QString> correctAnswers;
    HistogramData *histogram;
};
