/*
 * Copies a question field by field, because QObject disables the copy assignment operator.
 */
#include "engine/qt/nimbquestion.h"

NimbQuestion::NimbQuestion(QObject *parent) : QObject(parent) {}

NimbQuestion &NimbQuestion::copyFrom(const NimbQuestion &other)
{
    // A field added to the class must be added here too, or the copy keeps its old value.
    m_questionNumber = other.m_questionNumber;
    m_questionType = other.m_questionType;
    m_sessionId = other.m_sessionId;
    m_questionId = other.m_questionId;
    m_correctAnswerOther = other.m_correctAnswerOther;
    m_correctAnswers = other.m_correctAnswers;
    m_significant = other.m_significant;
    m_anonymous = other.m_anonymous;
    m_scrubDelay = other.m_scrubDelay;
    return *this;
}
