/*
 * Supplies key slots that do no more than log, for subclasses to override, and the factory that
 * picks the X11 subclass.
 */
#include "polling/wiring/isendkeys.h"

#include "core/logs.h"
#include "polling/wiring/sendkeysx11.h"

ISendKeys::~ISendKeys() = default;

void ISendKeys::sendLeft()
{
    BXDEBUG << "Left";
}

void ISendKeys::sendRight()
{
    BXDEBUG << "Right";
}

void ISendKeys::sendPageUp()
{
    BXDEBUG << "PgUp";
}

void ISendKeys::sendPageDown()
{
    BXDEBUG << "PgDown";
}

ISendKeys *createSendKeys()
{
    // Created without a parent, so the caller has to take ownership.
    return new SendKeysX11;
}
