#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class IVoteSessionMutators;

// The intake of an online service's answers for one question: each fetched
// answer becomes a vote element of the question's vote session, unless it
// repeats the last answer passed on for that student. An answer without a
// student (an empty or blank id) is no vote: it is dropped and counted in
// the log. Called by one
// collecting thread at a time; the session locks itself.
// A QObject without signals or slots of its own.
class WebVotes : public QObject
{
public:
    // Not owned.
    explicit WebVotes(IVoteSessionMutators *session);
    ~WebVotes() override;

    void insertVote(const QString &answer, const QString &studentId);
    IVoteSessionMutators *getSession() const { return session; }
    // Answers dropped for want of a student id.
    int droppedWithoutStudent() const { return withoutStudent; }

private:
    IVoteSessionMutators *session;
    // Student ID (exact text) to the last answer passed on.
    QMap<QString, QString> lastAnswers;
    // The next element's number; wraps from 255 to 0.
    unsigned char sequence = 0;
    int withoutStudent = 0;
};
