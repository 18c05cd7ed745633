#pragma once

#include "sessions/ivotesessionstackexporter.h"
#include "sessions/remoteanswerrecords.h"

#include <QDomDocument>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <memory>

class IVoteSession;
class VoteSessionStack;

// A stored question's parameters.
struct QuestionRecord
{
    QString type;
    QString correctAnswers;
    QString startTime;
    QString stopTime;
    bool anonymous = false;
    unsigned int precision = 0;
    QUuid uuid;
    unsigned int questionNumber = 0;
    bool demographics = false;
};

// What the session file needs of every stopped question of the running
// meeting. Ordinary questions are keyed by their vote session's ID and kept in
// storing order in questionOrder, so a session that is never stored cannot
// shift a later correct-answer or precision edit onto another question. A
// stored self-paced quiz replaces everything and is keyed by quiz question
// number, 1 to its number of questions. GUI thread only.
class VoteSessionStackProcess : public QObject
{
    Q_OBJECT
public:
    using VoteSessionID = unsigned int;

    explicit VoteSessionStackProcess(VoteSessionStack *stack, QObject *parent = nullptr);
    ~VoteSessionStackProcess() override;

    QMap<unsigned int, QMap<QString, unsigned int>> answerCounts;
    QMap<unsigned int, QMap<QString, unsigned int>> answerDistributions;
    QMap<unsigned int, RemoteAnswerRecords> remoteAnswers;
    QMap<unsigned int, QuestionRecord> questions;
    // The keys of the stored questions in the order they were stored.
    QList<unsigned int> questionOrder;
    unsigned int currentQuestion = 0;
    unsigned int questionCount = 0;
    VoteSessionStack *stack;
    IVoteSessionStackExporter *exporter = nullptr;
    QUuid stackUuid;
    bool selfPaced = false;
    QString answerKeyFileName;
    // A resumed meeting's session file: its document as resumed and how many
    // of the stored questions came from it. The exporter keeps that document
    // as it is and appends the questions stored after them.
    QString resumedFile;
    QDomDocument resumedDocument;
    unsigned int resumedQuestions = 0;

    void setExporter(IVoteSessionStackExporter *callback);
    QString storeDataSpp();
    void addCorrectAnswer(unsigned int sessionId, QString answer);
    void removeCorrectAnswer(unsigned int sessionId, QString answer);
    void updateStack();
    void insertAnswers(unsigned int sessionId, IVoteSession *session, int mode);
    void insertOnlyChart(unsigned int sessionId, IVoteSession *session);
    void inspect();
    void reset();
    void forgetResumedFile();
    bool hasQuestion(unsigned int key) const;

public slots:
    // Stores the stack's last vote session, a self-paced quiz with the
    // answer-key file it ran with, and rewrites the session file.
    QString storeData(QString answerKeyFileName);
    void updateStoredData(int precision, VoteSessionID sessionID);

private:
    QuestionRecord questionRecord(IVoteSession *session) const;
    // The records and count map of one question from each remote's votes,
    // newest first; withCounted calls its argument with a function giving a
    // remote's counted answer.
    template <typename WithCounted>
    void storeRemotes(unsigned int key, IVoteSession *session, int quizQuestion, WithCounted withCounted);
    void rekey(unsigned int from, unsigned int to);
    QString exportAll();
};
