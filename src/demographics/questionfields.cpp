/*
 * Focus changes get Qt's own handling first and are then signalled; key presses are checked
 * against the limit before Qt sees them.
 */
#include "demographics/questionfields.h"

#include <QKeyEvent>

void LineEditWithFocus::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    emit focusInSignal();
}

void LineEditWithFocus::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    emit focusOutSignal();
}

void PlainTextEditWithCharLimit::keyPressEvent(QKeyEvent *event)
{
    // The limit starts at 0, so until setCharLimit is called even an empty field takes Backspace
    // only.
    if (toPlainText().length() >= m_charLimit && event->key() != Qt::Key_Backspace) {
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
