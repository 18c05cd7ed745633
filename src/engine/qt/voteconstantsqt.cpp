/*
 * Serves the code and the translated display name of each question type from two maps keyed by
 * vote mode.
 */
#include "engine/qt/voteconstantsqt.h"

#include <QCoreApplication>

VoteConstantsQt::VoteConstantsQt() : QObject(nullptr)
{
    questionTypeCodes.insert(MC, QStringLiteral("MC"));
    questionTypeCodes.insert(AN, QStringLiteral("AN"));
    questionTypeCodes.insert(NU, QStringLiteral("NU"));
    questionTypeCodes.insert(LA, QStringLiteral("LA"));
    questionTypeCodes.insert(AN_QUIZ, QStringLiteral("AN_QUIZ"));

    // Translated once, at construction: the names keep the language of the translators installed
    // at that moment, and a later change of language needs a new object.
    questionTypeNames.insert(MC, QCoreApplication::translate("VoteConstantsQt", "Multiple Choice"));
    questionTypeNames.insert(AN, QCoreApplication::translate("VoteConstantsQt", "Short Answer"));
    questionTypeNames.insert(NU, QCoreApplication::translate("VoteConstantsQt", "Numeric"));
    questionTypeNames.insert(LA, QCoreApplication::translate("VoteConstantsQt", "Long\nAnswer"));
    questionTypeNames.insert(AN_QUIZ, QCoreApplication::translate("VoteConstantsQt", "Self-Paced\nPolling"));
}

QString VoteConstantsQt::getQuestionTypeCode(int voteMode)
{
    // value() returns a null QString for a mode that was not inserted and adds no entry.
    return questionTypeCodes.value(voteMode);
}

QString VoteConstantsQt::getQuestionTypeName(int voteMode)
{
    return questionTypeNames.value(voteMode);
}

QMap<int, QString> VoteConstantsQt::getQuestionTypeNames()
{
    return questionTypeNames;
}
