#include "core/guardedxml.h"

#include <QDomDocument>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <limits>

namespace GuardedXml {

namespace {

// What one pass over the bytes finds of the tags: the most attributes on one
// start tag, and where the nesting of elements first passes its bound. The
// pass stops at the first bound passed: the answer is known then, and the
// rest of a huge file need not be read.
struct TagScan
{
    int widest = 0;
    const char *deepestAt = nullptr; // where the nesting passed its bound
};

TagScan scanTags(const QByteArray &bytes, int widestAbove, int deepestAbove)
{
    const char *at = bytes.constData();
    const char *const end = at + bytes.size();
    auto skipPast = [&](const char *marker) {
        const QByteArray text(marker);
        const int found = bytes.indexOf(text, int(at - bytes.constData()));
        at = found < 0 ? end : bytes.constData() + found + text.size();
    };
    TagScan scan;
    int depth = 0;
    while (at < end) {
        at = static_cast<const char *>(std::memchr(at, '<', size_t(end - at)));
        if (!at)
            break;
        ++at;
        if (end - at >= 3 && std::memcmp(at, "!--", 3) == 0) {
            skipPast("-->");
            continue;
        }
        if (end - at >= 8 && std::memcmp(at, "![CDATA[", 8) == 0) {
            skipPast("]]>");
            continue;
        }
        if (at < end && (*at == '!' || *at == '?')) {
            skipPast(">");
            continue;
        }
        if (at < end && *at == '/') {
            depth = std::max(0, depth - 1);
            skipPast(">");
            continue;
        }
        if (++depth > deepestAbove) {
            scan.deepestAt = at;
            return scan;
        }
        int count = 0;
        char quote = 0;
        char last = 0; // the last character outside quotes, before '>'
        for (; at < end; ++at) {
            const char c = *at;
            if (quote) {
                if (c == quote)
                    quote = 0;
                continue;
            }
            if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                if (++count > widestAbove) {
                    scan.widest = count;
                    return scan;
                }
            } else if (c == '>') {
                break;
            }
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                last = c;
        }
        if (last == '/')
            --depth;
        scan.widest = std::max(scan.widest, count);
    }
    return scan;
}

// An internal entity's text may hold elements that the bytes do not show
// where it is used: only an XML reader, which expands it, sees their depth.
bool declaresEntities(const QByteArray &bytes)
{
    return bytes.contains("<!ENTITY");
}

// Size first, then one scan of the tags, its depth bounded by deepestAbove.
bool withinBytesScanned(const QByteArray &bytes, int deepestAbove, TagScan *scan, QString *reason)
{
    if (bytes.size() > maxBytes) {
        if (reason)
            *reason = QStringLiteral("file larger than %1 bytes").arg(maxBytes);
        return false;
    }
    *scan = scanTags(bytes, maxAttributes, deepestAbove);
    if (scan->widest > maxAttributes) {
        if (reason)
            *reason = QStringLiteral("an element with more than %1 attributes").arg(maxAttributes);
        return false;
    }
    return true;
}

} // namespace

int widestTag(const QByteArray &bytes)
{
    return scanTags(bytes, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()).widest;
}

bool withinByteLimits(const QByteArray &bytes, QString *reason)
{
    TagScan scan;
    return withinBytesScanned(bytes, std::numeric_limits<int>::max(), &scan, reason);
}

bool withinLimits(const QByteArray &bytes, QString *reason)
{
    // Depth from the same pass over the bytes: Qt's stream reader compares
    // each attribute with every one before it, the square of a wide element.
    TagScan scan;
    if (!withinBytesScanned(bytes, maxDepth, &scan, reason))
        return false;
    if (scan.deepestAt) {
        if (reason)
            *reason = QStringLiteral("elements nested deeper than %1 (line %2)")
                          .arg(maxDepth)
                          .arg(std::count(bytes.constData(), scan.deepestAt, '\n') + 1);
        return false;
    }
    if (!declaresEntities(bytes))
        return true;
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > maxDepth) {
                if (reason)
                    *reason = QStringLiteral("elements nested deeper than %1 (line %2)")
                                  .arg(maxDepth)
                                  .arg(reader.lineNumber());
                return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

bool setContent(QDomDocument *document, const QByteArray &bytes, QString *errorMessage, int *errorLine,
                int *errorColumn)
{
    QString reason;
    if (!withinLimits(bytes, &reason)) {
        if (errorMessage)
            *errorMessage = reason;
        if (errorLine)
            *errorLine = 0;
        if (errorColumn)
            *errorColumn = 0;
        return false;
    }
    return document->setContent(bytes, errorMessage, errorLine, errorColumn);
}

} // namespace GuardedXml
