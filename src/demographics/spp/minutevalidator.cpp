/*
 * Two-step check of a minutes field: the pattern limits the input to two digits, then the number
 * itself is compared with 60.
 */
#include "demographics/spp/minutevalidator.h"

#include "core/logs.h"

#include <QRegExp>

MinuteValidator::MinuteValidator(QObject *parent)
    : QValidator(parent), digits(QRegExp(QStringLiteral("[0-9]{1,2}")))
{
}

QValidator::State MinuteValidator::validate(QString &input, int &pos) const
{
    BXDEBUG << "MinuteValidator::validate" << input << pos;
    const State state = digits.validate(input, pos);
    // Empty input comes back as Intermediate here, so the field can be cleared while typing.
    if (state != Acceptable)
        return state;
    bool ok = false;
    const int minutes = input.toInt(&ok, 10);
    // 59 is Acceptable, 60 is Invalid.
    return ok && minutes < 60 ? Acceptable : Invalid;
}
