/*
 * Checks a typed ID in two stages, the digit pattern first and the check byte only once all eight
 * digits are there.
 */
#include "engine/qt/ballotixidvalidator.h"

#include "core/logs.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

BallotixIdValidator::BallotixIdValidator(QObject *parent, QLineEdit *lineEdit, QWidget *label)
    : QRegExpValidator(QRegExp(QStringLiteral("[0-9A-Fa-f]{8,8}"), Qt::CaseSensitive, QRegExp::RegExp),
                       parent),
      lineEdit(lineEdit), label(label), timer(new QTimer(this))
{
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &BallotixIdValidator::cb);
}

QValidator::State BallotixIdValidator::validate(QString &input, int &pos) const
{
    const QValidator::State state = QRegExpValidator::validate(input, pos);
    if (state == Invalid) {
        if (lineEdit)
            lineEdit->setStyleSheet(QStringLiteral("border: 2px solid red"));
        if (label)
            label->setStyleSheet(QStringLiteral("color: red"));
        QApplication::beep();
        // Another refusal within the two seconds restarts the countdown, so the red lasts from the
        // latest one.
        timer->start(2000);
        return Invalid;
    }
    if (state == Acceptable && !checkSum(input)) {
        QApplication::beep();
        return Intermediate;
    }
    if (lineEdit)
        lineEdit->setStyleSheet(QString());
    if (label)
        label->setStyleSheet(QStringLiteral("color: black"));
    return state;
}

bool BallotixIdValidator::checkSum(const QString &text) const
{
    // Two digits make one byte, so a full ID gives four.
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    if (bytes.size() != 4) {
        BXDEBUG << "data size is not correct and unexpected " << bytes.size();
        return false;
    }
    const auto b = reinterpret_cast<const unsigned char *>(bytes.constData());
    // The last byte must be the XOR of the first three: 12345670 passes, since 12 ^ 34 ^ 56 = 70
    // in hexadecimal, and 12345678 fails.
    return b[3] == (b[0] ^ b[1] ^ b[2]);
}

void BallotixIdValidator::cb()
{
    BXDEBUG << "timer cb";
    if (!lineEdit)
        return;
    QString text = lineEdit->text();
    int pos = lineEdit->cursorPosition();
    // The field never took the refused keystroke, so this checks the text that remained and clears
    // the red for a partial or correct ID.
    validate(text, pos);
}
