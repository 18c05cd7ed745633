#pragma once

#include <QtGlobal>

// The largest reply body the program's HTTP clients take, the LMS layer's
// and the cloud client's alike. A reply over it is refused before it is read
// when its Content-Length says so, else as soon as the bytes read pass it,
// and the request fails; each client object lets a test set its own smaller
// bound.
constexpr qint64 httpReplySizeLimit = 32 * 1024 * 1024;
