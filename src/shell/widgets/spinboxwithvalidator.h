#pragma once

#include <QSpinBox>

// A spin box that refuses a plus sign, blanks and a leading zero while typing.
class SpinBoxWithValidator : public QSpinBox
{
    Q_OBJECT
public:
    explicit SpinBoxWithValidator(QWidget *parent = nullptr);

    QValidator::State validate(QString &text, int &pos) const override;
};
