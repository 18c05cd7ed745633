/*
 * Marks the two widgets from inside validate() and lets a single-shot timer repeat the check on
 * the line edit's own text, which takes the marks off once that text is acceptable.
 */
#include "core/beepregexpvalidator.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

namespace {
constexpr int restoreDelayMs = 2000;
}

BeepRegExpValidator::BeepRegExpValidator(const QRegExp &regExp, QLineEdit *lineEdit, QWidget *warningLabel,
                                         bool flag)
    : QRegExpValidator(regExp, lineEdit), flag(flag), lineEdit(lineEdit), warningLabel(warningLabel),
      restoreTimer(new QTimer(this))
{
    restoreTimer->setSingleShot(true);
    connect(restoreTimer, &QTimer::timeout, this, &BeepRegExpValidator::cb);
}

BeepRegExpValidator::~BeepRegExpValidator()
{
    delete restoreTimer;
}

QValidator::State BeepRegExpValidator::validate(QString &input, int &pos) const
{
    const State state = QRegExpValidator::validate(input, pos);
    if (state == Invalid) {
        QApplication::beep();
        if (lineEdit)
            lineEdit->setStyleSheet(QStringLiteral("border: 2px solid red"));
        if (warningLabel)
            warningLabel->setStyleSheet(QStringLiteral("color: red"));
        // Starting a running timer restarts it, so several quick refusals lead to one cb() after
        // the last.
        restoreTimer->start(restoreDelayMs);
    } else {
        if (lineEdit)
            lineEdit->setStyleSheet(QString());
        if (warningLabel)
            warningLabel->setStyleSheet(QStringLiteral("color: black"));
    }
    return state;
}

void BeepRegExpValidator::cb()
{
    if (!lineEdit)
        return;
    QString text = lineEdit->text();
    int pos = lineEdit->cursorPosition();
    // A line edit keeps its old text when it refuses input, so this check normally ends in the
    // branch that clears the marks.
    validate(text, pos);
}
