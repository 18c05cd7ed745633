#pragma once

#include "engine/qt/errresp.h"

#include <QJsonValue>
#include <QString>
#include <QUuid>

// Identifiers as the cloud service writes them: 36 characters, lower-case
// hexadecimal, no braces (a null id gives the all-zero text).
QString cloudIdText(const QUuid &id);

// An id that goes into a path or a query must be a UUID written out, braced
// or not, in either case: a stored "../x" or "1?a=b" would change the request.
// True and the canonical text; otherwise false, and err says "Invalid
// identifier".
bool canonicalCloudId(const QString &text, QString &canonical, ErrResp &err);

// The id a reply member holds when it is a string of the service's form (36
// characters, hexadecimal in either case, no braces) and not the all-zero
// id; the null id for anything else (a number, an array, a braced or
// partial text).
QUuid cloudIdOf(const QJsonValue &value);
