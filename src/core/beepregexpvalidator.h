#pragma once

#include <QPointer>
#include <QRegExpValidator>

class QLineEdit;
class QTimer;
class QWidget;

// A regular-expression validator that answers a refused keystroke with a
// beep, a red border on the line edit and a red warning label; the marks go
// 2 s after the last refusal.
class BeepRegExpValidator : public QRegExpValidator
{
    Q_OBJECT
public:
    // The line edit becomes the validator's Qt parent; the caller still
    // installs the validator on it. Either widget may be null.
    BeepRegExpValidator(const QRegExp &regExp, QLineEdit *lineEdit, QWidget *warningLabel, bool flag);
    ~BeepRegExpValidator() override;

    State validate(QString &input, int &pos) const override;

public slots:
    void cb();

private:
    bool flag;
    QLineEdit *lineEdit;
    // The label is not our parent and may go first.
    QPointer<QWidget> warningLabel;
    QTimer *restoreTimer;
};
