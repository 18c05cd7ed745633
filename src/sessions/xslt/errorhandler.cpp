/*
 * Appends each message's description to one text, with no separator.
 */
#include "sessions/xslt/errorhandler.h"

void ErrorHandler::handleMessage(QtMsgType, const QString &description, const QUrl &, const QSourceLocation &)
{
    messages += description;
}
