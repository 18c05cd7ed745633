#pragma once

#include "sessions/clsxml.h"
#include "sessions/votesessionstackprocess.h"

#include <QByteArray>
#include <QDomDocument>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// Writes the session file text of the running meeting straight from the
// processor's tables. The text of every stored question is kept between
// stops: a stop scores and formats only the questions whose inputs changed,
// and the rest of the file is put together from the kept pieces, with the
// per-remote totals (the same on every question) written anew each time.
class SessionFileWriter
{
public:
    // One remote's answer to a question as scored: its points and its six
    // log cells (final answer, score, final answer time, attempts, first
    // answer, first answer time).
    struct Answer
    {
        QString remote;
        double earned = 0;
        QString cells[6];
    };
    // A question as the session log has it: its question cell, its
    // responses (response, count cell, points cell, in response order) and
    // its answering remotes in remote order.
    struct ScoredQuestion
    {
        QString cell;
        bool counted = true; // demographic questions are not
        QList<QPair<QString, QPair<QString, QString>>> responses;
        QVector<Answer> answers;
    };

    // What one stop's text is made of, besides the processor's tables.
    struct Meeting
    {
        const VoteSessionStackProcess *process = nullptr;
        // The stored questions to write, in order; each is in the
        // processor's tables.
        QList<unsigned> keys;
        // The stack's remotes of the meeting, in ID order.
        QStringList remotes;
        std::function<ScoredQuestion(const QuestionRecord &, const QMap<QString, RemoteAnswerRecord> &,
                                     int position)>
            score;
        std::function<QString(const QString &remote)> loanedTo;
        std::function<int(int counted)> minimumReply;
        float correctPoints = 0;
        float anyPoints = 0;
        float maxPoints = -1;
        float participationPoints = 0;
        QString requirement;
        QString created; // cdts
        ClsXml::AnswerKey key;
        // The file is the resumed meeting's: its own text stays, the
        // questions stored since are appended.
        bool resumed = false;
    };

    // The file text (naming comments, root, questions; UTF-8, CR LF). A
    // fresh file without an ordinary question gives an empty text. Let go
    // of it before the next call, which fills the same memory.
    QByteArray text(const Meeting &meeting);
    // Forgets every kept piece.
    void clear();

    // The count of questions formatted anew by the last text(): what a stop
    // rebuilt.
    int rebuiltQuestions() const { return rebuilt; }

private:
    struct Question
    {
        bool made = false;
        // Inputs.
        QuestionRecord record;
        QMap<QString, RemoteAnswerRecord> records;
        int position = 0;
        int written = 0;
        float correctPoints = 0;
        float anyPoints = 0;
        QPair<QString, QString> keyRow;
        // Output.
        bool demographic = false;
        QByteArray attributes;              // of the question element, less idx
        QByteArray lists;                   // its answer and response lists
        QStringList remotes;                // its answering remotes, in order
        QVector<QByteArray> tails;          // by remote slot; null when not answered
        QVector<QPair<int, double>> earned; // remote slot, points
    };
    struct RemoteHead
    {
        bool made = false;
        QString loan;
        double total = 0;
        QByteArray text;
    };

    void build(Question &question, const Meeting &meeting, const QuestionRecord &record,
               const QMap<QString, RemoteAnswerRecord> &records, int position, int written);
    int slotOf(const QString &remote);
    QByteArray rootText(const Meeting &meeting, int minimumReply) const;
    const QByteArray &resumedText(const VoteSessionStackProcess *process);

    QHash<unsigned, Question> questions;
    QHash<QString, int> slotsOfRemotes;
    QVector<RemoteHead> heads;
    QString meetingId;
    // The resumed file's text up to its closing tag, kept per document.
    QDomDocument resumedDocument;
    QByteArray resumedPrefix;
    QByteArray resumedSuffix;
    int resumedQuestionElements = 0;
    int rebuilt = 0;
    QByteArray buffer;
};
