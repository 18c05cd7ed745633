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
// processor's tables: each question element is made here from the
// question's record, its responses and the answer key, and every answer is
// scored by the values written (the session document's own rule), so the
// file reads back as it was written. The text of every stored question is
// kept between stops: a stop scores and formats only the questions whose
// inputs changed, and the rest of the file is put together from the kept
// pieces, with the per-remote totals (the same on every question) written
// anew each time.
class SessionFileWriter
{
public:
    // One remote's answer to a question as scored: its points and what its
    // six log cells show (final answer, score, final answer time, attempts,
    // first answer, first answer time); the answers as written, masked when
    // the question is anonymous.
    struct Answer
    {
        QString remote;
        double earned = 0;
        QString finalAnswer;
        double finalTime = 0;
        unsigned attempts = 0;
        QString firstAnswer;
        double firstTime = 0;
        // The six cells as the session log has them.
        void appendCells(QStringList &row) const;
    };
    // One answer as the writer reads it in place.
    struct AnswerRef
    {
        const QString &remote;
        double earned;
        const QString &finalAnswer;
        double finalTime;
        unsigned attempts;
        const QString &firstAnswer;
        double firstTime;
    };
    // A question as the session log has it: its question cell, its
    // responses (response, count cell, points cell, in response order) and,
    // for the log, its scored answers in remote order.
    struct ScoredQuestion
    {
        QString cell;
        bool counted = true; // demographic questions are not
        QList<QPair<QString, QPair<QString, QString>>> responses;
        QVector<Answer> answers;
    };

    using AnswerKey = QList<QPair<QString, QString>>;

    // What one stop's text is made of, besides the processor's tables.
    struct Meeting
    {
        const VoteSessionStackProcess *process = nullptr;
        // The stored questions to write, in order; each is in the
        // processor's tables.
        QList<unsigned> keys;
        // The stack's remotes of the meeting, in ID order.
        QStringList remotes;
        // A question's cell and its responses with their counts and points;
        // position is its place in the meeting (1 for the first).
        std::function<ScoredQuestion(const QuestionRecord &, const RemoteAnswerRecords &, int position)>
            responses;
        std::function<QString(const QString &remote)> loanedTo;
        std::function<int(int counted)> minimumReply;
        float correctPoints = 0;
        float anyPoints = 0;
        float maxPoints = -1;
        float participationPoints = 0;
        QString requirement;
        QString created; // cdts
        // The self-paced session's answer key, one (accepted answers
        // separated by ",", points) row per question; empty without one.
        AnswerKey key;
        // The file is the resumed meeting's: its own text stays, the
        // questions stored since are appended.
        bool resumed = false;
    };

    // The file text (naming comments, root, questions; UTF-8, CR LF). A
    // fresh file without an ordinary question gives an empty text. Let go
    // of it before the next call, which fills the same memory.
    QByteArray text(const Meeting &meeting);
    // Makes the memory of the next text ready: as much room again as the
    // last text grew by, touched now, at a moment nothing waits for it (a
    // fresh page is slow to fault in while a stop is written). Does nothing
    // while the last text is still held.
    void prepareNextText();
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
        RemoteAnswerRecords records;
        int position = 0;
        int written = 0;
        float correctPoints = 0;
        float anyPoints = 0;
        QPair<QString, QString> keyRow;
        // Output.
        bool demographic = false;
        QByteArray attributes; // of the question element, less idx
        QByteArray lists;      // its answer and response lists
        QStringList remotes;   // its answering remotes, in order
        // The answers' attributes after the remote's own, one after another;
        // by remote slot the place of its answer, start -1 when it has none.
        QByteArray tails;
        struct Span
        {
            int start = -1;
            int size = 0;
        };
        QVector<Span> spans;
        int answered = 0;
        QVector<QPair<int, double>> earned; // remote slot, points
    };
    struct RemoteHead
    {
        QByteArray id; // the id attribute, which does not change
    };

    void build(Question &question, const Meeting &meeting, const QuestionRecord &record,
               const RemoteAnswerRecords &records, int position, int written);
    int slotOf(const QString &remote);
    // The slot of a remote of an answer list in ID order, walking the last
    // text's remotes from `at`: the same remotes come back stop after stop,
    // most of them as the very same text.
    int slotInOrder(const QString &remote, int &at);
    QByteArray rootText(const Meeting &meeting, int minimumReply) const;
    QString resumedMinimumReply(int appended) const;
    const QByteArray &resumedText(const VoteSessionStackProcess *process);

    QHash<unsigned, Question> questions;
    // The answering remotes of every kept question, in ID order.
    QStringList questionRemotes;
    // Slots by remote: IDs in the engine's form by their 32-bit value,
    // hashed as one integer; any other text as it is.
    QHash<quint32, int> slotsOfCodes;
    QHash<QString, int> slotsOfRemotes;
    QVector<RemoteHead> heads;
    // The last text's remote heads (element, id, loan and total), in file
    // order, and each one's start and size there.
    QByteArray headsText;
    QVector<QPair<int, int>> headSpans;
    // The last text's remotes in ID order and their slots.
    QStringList orderedRemotes;
    QVector<int> orderedSlots;
    QString meetingId;
    // The resumed file's text up to its closing tag, kept per document.
    QDomDocument resumedDocument;
    QByteArray resumedPrefix;
    QByteArray resumedSuffix;
    int resumedQuestionElements = 0;
    // Its questions not deleted, its root's minimum reply and requirement,
    // and where the minimum reply goes in the prefix (-1: it has none).
    int resumedKeptQuestions = 0;
    QString resumedMinReply;
    QString resumedRequirement;
    int resumedMinReplyAt = -1;
    int rebuilt = 0;
    QByteArray buffer;
    // How much the last text grew over the one before.
    int lastGrowth = 0;
    // A question's answer lines while they are written.
    QByteArray lines;
};
