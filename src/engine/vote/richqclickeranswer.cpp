/*
 * Carries one remote's answer record through its changes: built from a vote, given another text by
 * a recount, shown under a bin key, or renewed by a later vote. setShownAnswer leaves the tally
 * text alone, so the vote can still be withdrawn from the count it was added to.
 */
#include "engine/vote/richqclickeranswer.h"

#include <utility>

RichQClickerAnswer::RichQClickerAnswer(QString clickerID, QString answer, QString countedText, double value)
    : clickerID(std::move(clickerID)), answer(std::move(answer)), countedText(std::move(countedText)),
      value(value)
{
    // Read from the member, because the parameter of the same name has been moved from by now.
    tallyText = this->countedText;
}

void RichQClickerAnswer::setAnswer(const QString &text)
{
    previousCountedText = countedText;
    countedText = text;
    tallyText = text;
}

void RichQClickerAnswer::setShownAnswer(const QString &text)
{
    previousCountedText = countedText;
    countedText = text;
}

void RichQClickerAnswer::setAttribute(const QString &key, const QString &value)
{
    attributes.insert(key, value);
}

bool RichQClickerAnswer::hasAttributeValue(const QString &key, const QString &value) const
{
    const auto it = attributes.constFind(key);
    return it != attributes.constEnd() && it.value() == value;
}

void RichQClickerAnswer::renew(QString newAnswer, QString newCountedText, double newValue,
                               QMap<QString, QString> newAttributes)
{
    // Swapped in, so that the texts given up are released by the inline
    // destructors (whose reference counting ThreadSanitizer sees), not
    // inside Qt's copy assignment.
    attributes.swap(newAttributes);
    answer.swap(newAnswer);
    countedText.swap(newCountedText);
    QString().swap(previousCountedText);
    QString counted = countedText;
    tallyText.swap(counted);
    value = newValue;
    index = -1;
    shown = false;
}
