#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVector>

namespace sessionfile {
class AnswerPoints;
}

// One remote's answer to one question, as scoring saw it.
struct ClickerAnswer
{
    QString answer;          // trimmed answer, "-NA-" anonymous, "(NR)" not answered
    double points = 0;       // performance points earned, within the session cap
    QString formattedAnswer; // numeric questions: the answer in the question's figures
    QString correctAnswer;   // the question's trimmed correct answers
};

// A session file read back as a document: the meeting's questions, every
// remote's answers and their scores, for the gradebook, reports, uploads and
// resume. The tables are public; their users read them directly.
//
// The file is read in one streaming pass into the tables below; no document
// tree is kept, since a course's worth of trees would not fit in memory. The
// file is read again only when it has changed on disk since (another
// document or the exporter rewrote it), so accessors still see the file as
// it is on disk. Operations that need the document itself (the edits, the
// resume) parse it when they run and release it after.
class clsSession : public QObject
{
public:
    clsSession(uint number, const QString &path, const QString &courseFolder, const QString &fileName,
               QObject *parent = nullptr);
    ~clsSession() override;

    // Long form: every "#" removed, left-padded with "0" to at least 8
    // characters, "#" in front; the case is kept (1a2b3 -> #0001a2b3).
    static QString formatClickerId(const QString &clickerId);
    // Short form: every "#" and all leading "0" removed, "#" in front
    // (#0001A2B3 -> #1A2B3, #00000000 -> #).
    static QString formatClickerIdShort(const QString &clickerId);

    // Loading and scoring.
    void reset();
    void readFile();
    void parseQuestionInfo();
    void computeScores();
    bool deleteFile();

    // False when neither the session file nor its live copy parses as a
    // session document; such a document is empty and is never written.
    bool isValid() const { return valid; }
    // True when the session file did not parse and its ".xraw" live copy
    // (the previous complete generation) was read instead.
    bool isFromLiveCopy() const { return fromLiveCopy; }
    // What the user should be told about the last load; empty when all is well.
    QString loadMessage() const { return loadProblem; }

    // Question level; a question number counts the non-demographic questions
    // from 1 in document order, deleted ones included.
    int findQuestion(int number) const;
    QString getQuestionType(uint number);
    QString getQuestionTypeAndAnonymity(uint number, bool *anonymous);
    QUuid getQuestionUuid(uint number);
    QString getChartImage(uint number);
    QString getDesktopImage(uint number);
    QStringList getCorrectAnswers(uint number) const;
    bool isQuestionDeleted(uint number);
    int getSigCharacters(uint number);
    int getQuestionCount();
    QHash<QString, QString> getFinalAnswers(uint number) const;
    bool getQuestionProperties(uint number, QStringList *values, QStringList *correctAnswers);
    QMap<QString, QMap<QString, double>> getResponseDistribution(uint number, QStringList *answerOrder);

    // Session level.
    QString getSessionName();
    QUuid getSessionUuid();
    bool isSelfPaced();
    QString getRawDate();
    QString getSessionDate();
    QString getSessionDateShort();
    QString getSessionDateLong();
    QString getRawStartTime();
    QString getStartTime();
    QString getSessionTime();
    QString getParticipationRequirement();

    // Scores and remotes, as the last scoring computed them.
    double getStudentTotalScore(const QString &clickerId) const;
    double getStudentPerfPoints(const QString &clickerId) const;
    double getStudentPartPoints(const QString &clickerId) const;
    int getNumberOfStudents() const;
    bool isClickerCounted(const QString &clickerId) const;
    bool getResponseCountsForClickers(const QStringList &clickerIds, QStringList *responding) const;
    QHash<QString, QString> getLoanedClickers() const;
    QMap<QString, QStringList> &getLoanedClickersByBorrower();
    double getParticipationPoints() const;
    double getPerformanceMaxPoints() const;
    double getPerformancePointsPossible() const;
    double getTotalPointsPossible() const;
    double getCorrectAnswerPoints() const;
    // The points of any answer, as the session's scoring has them.
    double getRespondingPoints() const { return anyPoints; }
    int getMinReply() const;
    double getAverageScores(double *performance, double *participation);
    double getAveragePercentages(double *performance, double *participation);

    // Editing: each edit goes to disk at once (written whole and atomically)
    // and, where it touches scoring data, the document is read again and
    // rescored. False when the edit could not be written; the file then
    // keeps its old content.
    bool removeClickerVotes(const QString &clickerId);
    bool clearLoanedTo(const QString &loanedTo);
    bool setCorrectAnswer(uint number, const QMap<QString, double> &answers, bool reRead);
    bool setAnswerPoints(uint number, const QString &answer, double points, bool reRead);
    bool setScoringSettings(double correctPoints, double anyAnswerPoints, const QString &requirement,
                            double sessionPartPoints, double sessionPerfLimit);
    bool setSigCharacters(uint number, uint figures);
    bool setSigCharactersForAN(const QString &path, uint number, uint characters);
    bool deleteQuestion(uint number);
    bool undeleteQuestion(uint number);
    bool markQuestionDeleted(const QString &path, uint number, const QString &flag);
    bool setSessionName(const QString &name);
    bool setCourseDirectory(const QString &folder);
    bool save(const QString &path);
    bool saveText(const QString &text, const QString &path);
    // Writes the edited document over the session file and rescores. On
    // success the tables are taken from the written text (no read back); on
    // failure the file is read again, so the tables show what it holds.
    // Either way the document is released.
    bool commitEdit();
    // The document of the file the tables were read from, parsed now and the
    // caller's own; a null document when the session is not valid.
    QDomDocument parsedDocument();

    // Shared helpers of scoring and editing.
    int computeMinReply(const QString &requirement);
    // Truncates toward zero to the given significant figures (0 means 1),
    // exactly on the value's shortest decimal form; empty for a value that
    // is not finite.
    static QString formatSignificant(double value, int significantFigures);
    static QString firstChosenResponse(const QDomElement &question);
    static QString formatDate(const QString &date, QLocale::FormatType format);
    static QString toChoiceLetter(const QString &answer);
    static void log(const QString &text);

    QHash<QString, QHash<QString, double>> studentScores;
    QHash<int, QHash<QString, QStringList>> questionInfo;
    QMap<int, QMap<QString, QStringList>> questionVotes;
    QString filePath;
    QString courseFolder;
    QString fileName;
    double participationPoints = 0;
    double performancePointsPossible = 0;
    double correctAnswerPoints = 0;
    double averageTotal = 0;
    double averagePerformance = 0;
    double averageParticipation = 0;
    QString sessionName;
    QUuid sessionUuid;
    double performanceMaxPoints = 0;
    int minReply = 0;
    double sumTotal = 0;
    double sumPerformance = 0;
    double sumParticipation = 0;
    double performancePercentage = 0;
    double participationPercentage = 0;
    double totalPointsPossible = 0;
    QString dateShort;
    QString dateLong;
    QString startTime;
    QString sessionTime;
    double sumPartPoints = 0;
    double sumPerfPoints = 0;
    // Filled only while an operation works on the document itself.
    QDomDocument document;
    QDomElement root;
    int activeQuestionCount = 0;
    double anyPoints = 0;
    QHash<int, QHash<QString, QHash<QString, QString>>> responseDistribution;
    QMap<int, int> questionOrder;
    QHash<QString, QString> loanedClickers;
    QMap<QString, QStringList> loansByBorrower;
    QMap<QString, QString> votingClickers;
    QMap<int, bool> deletedQuestions;
    QMap<int, int> answeredCounts;
    QMap<QString, QMap<int, ClickerAnswer>> clickerAnswers;
    QMap<int, double> questionPerfPoints;

private:
    struct Content;
    struct Question;

    // Reads the file again only when it changed on disk since the last read
    // (or, with score, when the tables were not scored from its content);
    // true when it was read.
    bool refresh(bool score = false);
    // Reads the file; unless forced, a file whose content is unchanged keeps
    // the tables as they are. The question tables always follow the file;
    // the scores only with score. True when the tables were rebuilt; bytes,
    // when given, receives the text they were read from.
    bool loadDocument(bool force, bool score, QByteArray *bytes = nullptr);
    // Parses the text the tables were read from into document; false when
    // the session is not valid or the text does not parse as a tree.
    bool openDocument();
    void releaseDocument();
    // The document was just written as these bytes: it is what the file
    // holds now.
    void adoptWritten(const QByteArray &bytes);
    static bool saveBytes(const QByteArray &bytes, const QString &path);
    // Rebuilds the question tables only when the file changed or they were
    // never built for the current text.
    void ensureQuestionInfo();
    // One streaming pass over a session text; false with the reason when it
    // does not parse or is not a session document.
    bool readContent(const QByteArray &bytes, Content *content, QString *error);
    void adoptContent(const Content &content, bool score);
    // Scoring: every counted question's votes, then participation.
    struct Remotes;
    void scoreContent(const Content &content);
    void recordDeletedQuestion(const Question &p, int idx, Remotes &remotes);
    void scoreCountedQuestion(const Question &p, int idx, Remotes &remotes);
    void addAnsweredVote(const QString &idText, double earned);
    void takeAnyPoints(const Question &p, const sessionfile::AnswerPoints &points);
    void addParticipation();
    // Points limited to the session cap, where the file sets one.
    double capped(double points) const;
    void buildQuestionInfo(const Content &content);
    // A question's sig read as a number within what the program writes
    // (1 to 16; unreadable text is 0, one figure); a value outside is read as
    // the nearest, logged once per session.
    int sigFigures(const QString &text);
    // The sig text, a number outside that range replaced by the nearest.
    QString sigText(const QString &text);
    QString fileStem() const;
    // formatClickerId, remembered: the same IDs recur on every question.
    QString longFormOf(const QString &clickerId) const;
    QString imageFolder() const;

    struct FileStamp
    {
        bool exists = false;
        qint64 size = -1;
        qint64 inode = -1;
        qint64 mtimeNs = -1;
        qint64 ctimeNs = -1;
        bool operator==(const FileStamp &o) const
        {
            return exists == o.exists && size == o.size && inode == o.inode && mtimeNs == o.mtimeNs &&
                   ctimeNs == o.ctimeNs;
        }
        bool operator!=(const FileStamp &o) const { return !(*this == o); }
    };
    static FileStamp stampOf(const QString &path);

    // What the accessors read besides the public tables: the session's own
    // attributes and, per non-demographic question in file order, its keys
    // and final answers (remote ID and answer as written).
    struct QuestionKeys
    {
        QString idx;
        bool hasIdx = false;
        QString type;
        QString sig;
        bool hasSig = false;
        QVector<QPair<QString, QString>> finalAnswers;
    };
    QHash<QString, QString> sessionAttributes;
    QVector<QuestionKeys> questionKeys;
    // Counts the passes that rebuilt the tables; the scores belong to one.
    quint64 generation = 0;
    quint64 scoredGeneration = 0;
    // The scoring loansByBorrower was last built from.
    bool loansByBorrowerBuilt = false;
    quint64 loansByBorrowerGeneration = 0;
    bool sigOutOfRangeLogged = false;

    FileStamp readStamp;
    FileStamp liveCopyStamp;
    mutable QHash<QString, QString> longForms;
    QByteArray xmlFingerprint;
    QByteArray liveFingerprint;
    bool everRead = false;
    bool racy = true;
    bool questionInfoCurrent = false;
    bool valid = false;
    bool fromLiveCopy = false;
    bool defaultNameRefused = false;
    QString loadProblem;
};
