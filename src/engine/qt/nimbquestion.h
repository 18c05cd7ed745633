#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

// A question as the cloud polling service knows it: its number and type,
// its ID and its correct answers ("Other" kept apart as a flag). The results
// window and the gradebook's session viewer fill one before every correct-answer change it reports; the
// results-chart state keeps a copy for the resend after the question ends.
class NimbQuestion : public QObject
{
    Q_OBJECT
public:
    // 1 multiple choice, 2 numeric, 3 short answer.
    enum QuestionType { MultipleChoice = 1, Numeric = 2, ShortAnswer = 3 };

    explicit NimbQuestion(QObject *parent = nullptr);

    void setQuestionNumber(int number) { m_questionNumber = number; }
    void setQuestionType(int type) { m_questionType = type; }
    void setSessionId(const QUuid &id) { m_sessionId = id; }
    void setQuestionId(const QUuid &id) { m_questionId = id; }
    void setCorrectAnswerOther(bool other) { m_correctAnswerOther = other; }
    void setCorrectAnswers(const QStringList &answers) { m_correctAnswers = answers; }
    // Significant figures of a numeric question, characters of a short answer.
    void setSignificant(int significant) { m_significant = significant; }
    void setAnonymous(bool anonymous) { m_anonymous = anonymous; }

    int getQuestionNumber() const { return m_questionNumber; }
    int getQuestionType() const { return m_questionType; }
    QUuid getSessionId() const { return m_sessionId; }
    QUuid getQuestionId() const { return m_questionId; }
    bool isCorrectAnswerOther() const { return m_correctAnswerOther; }
    QStringList getCorrectAnswers() const { return m_correctAnswers; }
    int getSignificant() const { return m_significant; }
    bool isAnonymous() const { return m_anonymous; }
    // Sent with the end of an anonymous question; nothing changes it.
    int getScrubDelay() const { return m_scrubDelay; }

    // Every field of other; the object's parent and name stay.
    NimbQuestion &copyFrom(const NimbQuestion &other);

private:
    int m_questionNumber = 0;
    int m_questionType = MultipleChoice;
    QUuid m_sessionId;
    QUuid m_questionId;
    bool m_correctAnswerOther = false;
    QStringList m_correctAnswers;
    int m_significant = 0;
    bool m_anonymous = false;
    int m_scrubDelay = 10;
};
