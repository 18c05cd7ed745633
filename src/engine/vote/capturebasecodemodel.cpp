/*
 * Stores each remote's latest key text over its earlier one, then passes the press to the
 * listener, if set, code before ID.
 */
#include "engine/vote/capturebasecodemodel.h"

#include "core/logs.h"
#include "engine/vote/ivoteevents.h"

CaptureBaseCodeModel::CaptureBaseCodeModel(IVoteEvents *listener) : listener(listener) {}

void CaptureBaseCodeModel::insertVote(QString clickerID, QString code)
{
    BXDEBUG << "in capture base code model" << clickerID << code;
    lastCodes.insert(clickerID, code);
    BXDEBUG << "Code matched" << code;
    if (listener)
        listener->captureRemoteID(code, clickerID);
}
