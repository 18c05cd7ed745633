/*
 * Turns the response values of one question into points for an answer. The caller first feeds in
 * the responses with addChoice or addTyped, according to the question's type, and then asks of,
 * which looks the answer up in the table they filled. Numeric responses and answers both pass
 * through numericKey, so they meet on the same text.
 */
#include "sessions/answerpoints.h"

#include "sessions/clssession.h"
#include "sessions/sessionfilenames.h"

#include <QStringList>

#include <cmath>

namespace sessionfile {

namespace {

double toNumber(const QString &text)
{
    bool ok = false;
    const double value = fileLocale().toDouble(text.trimmed(), &ok);
    return ok ? value : 0;
}

// "3,1.00" lacks the newer separator and is cut at the comma into "3" and "1.00".
QStringList splitValue(const QString &value)
{
    return value.contains(valueSeparator) ? value.split(valueSeparator) : value.split(QLatin1Char(','));
}

} // namespace

bool isBlankKey(const QString &answers)
{
    return answers.trimmed().compare(QLatin1String("BLANK"), Qt::CaseInsensitive) == 0;
}

// Goes through the parsed number, so "0.50" and ".5" give the same key.
QString numericKey(const QString &text, unsigned figures)
{
    bool ok = false;
    const double value = fileLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return QString();
    return clsSession::formatSignificant(value, int(figures));
}

double responseValuePoints(const QString &value)
{
    const QStringList parts = splitValue(value);
    return parts.size() < 2 ? 0 : toNumber(parts.at(1));
}

AnswerPoints::AnswerPoints(const QString &upperType, unsigned figures, bool hasAnyPoints, double anyPoints)
    : typed(isTypedType(upperType)), numeric(upperType == QLatin1String("NU")), hasAny(hasAnyPoints),
      anyPoints(anyPoints), sig(figures)
{
}

// "3||1.00" under letter b stores 1 point and 3 votes. The letter is kept as written, while of
// looks it up in lower case.
void AnswerPoints::addChoice(const QString &attribute, const QString &value)
{
    if (!attribute.startsWith(respPrefix))
        return;
    const QString letter = attribute.mid(respPrefix.size());
    choicePoints.insert(letter, responseValuePoints(value));
    choiceCounts.insert(letter, splitValue(value).value(0).trimmed().toInt());
}

void AnswerPoints::addTyped(const QString &lowerResponse, const QString &value)
{
    const double points = responseValuePoints(value);
    // Remembered whatever its key, for anonymous answers, which match no response.
    if (!hasTyped) {
        hasTyped = true;
        firstTypedPoints = points;
    }
    const QString key = numeric ? numericKey(lowerResponse, sig) : lowerResponse;
    if (!typedPoints.contains(key))
        typedPoints.insert(key, points);
}

double AnswerPoints::of(const QString &answer, bool anonymous) const
{
    // Anonymous answers are tied to no choice: they earn the points for
    // answering at all, where the file gives them.
    if (anonymous && hasAny)
        return anyPoints;
    if (!typed) {
        if (!anonymous)
            return choicePoints.value(answer.toLower().trimmed(), 0);
        // The first of choices A to D with votes, else E.
        for (const char *letter : {"a", "b", "c", "d"}) {
            // With no votes for a and 3 for b, b's points are given.
            if (choiceCounts.value(QLatin1String(letter)) > 0)
                return choicePoints.value(QLatin1String(letter), 0);
        }
        return choicePoints.value(QStringLiteral("e"), 0);
    }
    if (anonymous)
        return firstTypedPoints;
    const QString key = numeric ? numericKey(answer, sig) : answer.toLower().trimmed();
    // An answer that is no number has an empty key and earns 0, even if an unreadable response was
    // stored under that key.
    if (key.isEmpty())
        return 0;
    return typedPoints.value(key, 0);
}

} // namespace sessionfile
