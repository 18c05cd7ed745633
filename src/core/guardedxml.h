#pragma once

#include <QByteArray>
#include <QString>

class QDomDocument;

// Files the program reads are copied between installations and edited by
// hand. QDomDocument recurses once per nesting level, so a few tens of
// thousands of nested elements overflow the stack; a streaming pass checks
// depth and size before the DOM sees the bytes.
namespace GuardedXml {

constexpr int maxDepth = 256;
constexpr qint64 maxBytes = 256 * 1024 * 1024;

// Parses bytes into document as QDomDocument::setContent does (namespace
// processing off). A document over the limits is refused like one that does
// not parse: false, document untouched, and the reason in errorMessage.
bool setContent(QDomDocument *document, const QByteArray &bytes, QString *errorMessage = nullptr,
                int *errorLine = nullptr, int *errorColumn = nullptr);

// True when bytes nest no deeper than maxDepth and are no larger than
// maxBytes; otherwise false with the reason. Malformed XML passes here: the
// parser reports it with its own message.
bool withinLimits(const QByteArray &bytes, QString *reason = nullptr);

} // namespace GuardedXml
