#pragma once

#include <QRegExpValidator>
#include <QValidator>

// The minutes field of the self-paced settings: one or two digits below 60.
class MinuteValidator : public QValidator
{
    Q_OBJECT
public:
    explicit MinuteValidator(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

private:
    QRegExpValidator digits;
};
