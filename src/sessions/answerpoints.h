// How an answer is scored on one question of a session file: by the
// question's own response values, which already hold the correct answer's
// points and the points for answering at all. The session document scores a
// file by it, and the live writer scores each answer it writes by the very
// values it writes, so a file never disagrees with its own reading.
#pragma once

#include <QHash>
#include <QString>

namespace sessionfile {

// A numeric answer in a question's significant figures, truncated as the
// file's figures are: the text numeric answers are matched by. Empty when
// the text is no finite number.
QString numericKey(const QString &text, unsigned figures);

// The points of a response value ("3||1.00", older "3,1.00"); 0 when it
// has no points part.
double responseValuePoints(const QString &value);

// "BLANK" (any case, blanks around) as an answer key's row or a question's
// cans: the question has no correct answer, yet it counts its points. The
// writer keeps it as the question's cans with the row's points, no answer
// matches it (typing "BLANK" included), and scoring adds its correct-answer
// points to the possible points as for any question with a correct answer.
bool isBlankKey(const QString &answers);

class AnswerPoints
{
public:
    // upperType: the question's type upper-cased ("MC" when it has none);
    // figures: its significant figures; anyPoints: its anypt, when it has one.
    AnswerPoints(const QString &upperType, unsigned figures, bool hasAnyPoints, double anyPoints);

    // A choice question's attribute named "resp_" and a letter, in file order.
    void addChoice(const QString &attribute, const QString &value);
    // A typed question's respR element (its respLS and respCP), in file order.
    void addTyped(const QString &lowerResponse, const QString &value);

    // The points the answer, as the file holds it, earns; an anonymous
    // answer ("%ap%") is tied to no response.
    double of(const QString &answer, bool anonymous) const;

    bool isTyped() const { return typed; }
    bool isNumeric() const { return numeric; }
    bool hasAnyPoints() const { return hasAny; }
    double questionAnyPoints() const { return anyPoints; }
    unsigned figures() const { return sig; }

private:
    bool typed;
    bool numeric;
    bool hasAny;
    double anyPoints;
    unsigned sig;
    // By matching key: the first response with a key gives its points.
    QHash<QString, double> typedPoints;
    bool hasTyped = false;
    double firstTypedPoints = 0;
    // By the letter the attribute names, and the votes it counts.
    QHash<QString, double> choicePoints;
    QHash<QString, int> choiceCounts;
};

} // namespace sessionfile
