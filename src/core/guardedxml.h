#pragma once

#include <QByteArray>
#include <QString>

class QDomDocument;

// Files the program reads are copied between installations and edited by
// hand. QDomDocument recurses once per nesting level, so a few tens of
// thousands of nested elements overflow the stack; and Qt's XML readers
// compare each attribute of an element with every one before it, so an
// element of many thousands costs time by their square. One pass over the
// bytes checks size, attributes and depth before the DOM sees them (a
// document that declares entities also gets a streaming pass, which sees the
// elements their texts hold).
namespace GuardedXml {

constexpr int maxDepth = 256;
constexpr qint64 maxBytes = 256 * 1024 * 1024;
// No file of the program needs more than a few dozen on one element.
constexpr int maxAttributes = 1024;

// Parses bytes into document as QDomDocument::setContent does (namespace
// processing off). A document over the limits is refused like one that does
// not parse: false, document untouched, and the reason in errorMessage.
bool setContent(QDomDocument *document, const QByteArray &bytes, QString *errorMessage = nullptr,
                int *errorLine = nullptr, int *errorColumn = nullptr);

// True when bytes nest no deeper than maxDepth, are no larger than maxBytes
// and have no element of more than maxAttributes attributes; otherwise false
// with the reason. Malformed XML passes here: the parser reports it with its
// own message.
bool withinLimits(const QByteArray &bytes, QString *reason = nullptr);

// The part of withinLimits that needs no XML reader (size and attributes),
// for a reader that checks the depth while it streams: it must run before
// any XML reader sees the bytes.
bool withinByteLimits(const QByteArray &bytes, QString *reason = nullptr);

// Whether XML 1.0 has a form for the UTF-16 unit, not even as a reference:
// it has none for controls other than tab and line ends, U+FFFE and U+FFFF.
// A surrogate is judged with its pair, by the caller.
constexpr bool isXmlChar(ushort unit)
{
    return (unit >= 0x20 || unit == '\t' || unit == '\n' || unit == '\r') && unit != 0xfffe && unit != 0xffff;
}

// The most attributes any start tag of bytes has ('=' outside quotes), in
// one pass; comments, CDATA sections and declarations are skipped.
int widestTag(const QByteArray &bytes);

} // namespace GuardedXml
