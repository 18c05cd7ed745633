#pragma once

#include <QRegExpValidator>

class QLineEdit;
class QTimer;
class QWidget;

// Validator of a line edit holding a remote ID: eight hexadecimal digits with
// a matching check byte. A refused keystroke beeps and shows red for two
// seconds; a complete ID with a wrong check byte beeps and stays Intermediate.
class BallotixIdValidator : public QRegExpValidator
{
    Q_OBJECT
public:
    BallotixIdValidator(QObject *parent, QLineEdit *lineEdit, QWidget *label);

    QValidator::State validate(QString &input, int &pos) const override;
    bool checkSum(const QString &text) const;

public slots:
    void cb();

private:
    QLineEdit *lineEdit;
    QWidget *label;
    QTimer *timer;
};
