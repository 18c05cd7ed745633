#pragma once

#include "engine/qt/errresp.h"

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
