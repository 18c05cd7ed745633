/*
 * Turns down some characters before QSpinBox judges the text.
 */
#include "shell/widgets/spinboxwithvalidator.h"

#include "core/logs.h"

SpinBoxWithValidator::SpinBoxWithValidator(QWidget *parent) : QSpinBox(parent) {}

QValidator::State SpinBoxWithValidator::validate(QString &text, int &pos) const
{
    BXDEBUG << "spin box text" << text;
    BXDEBUG << "spin box position" << pos;
    if (text.contains(QLatin1Char('+')) || text.contains(QLatin1Char(' ')))
        return QValidator::Invalid;
    // Refuses a zero only with the cursor right behind it: typing "0" first fails, "10" passes.
    if (pos == 1 && text.startsWith(QLatin1Char('0')))
        return QValidator::Invalid;
    return QSpinBox::validate(text, pos);
}
