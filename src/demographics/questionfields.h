#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

// An answer field of the question editor: says when it gains focus, so that
// the shared character counter follows the field last entered.
class LineEditWithFocus : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

signals:
    void focusInSignal();
    void focusOutSignal();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// The question text of the editor: at its limit it takes Backspace only.
class PlainTextEditWithCharLimit : public QPlainTextEdit
{
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

    void setCharLimit(int limit) { m_charLimit = limit; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_charLimit = 0;
};
