#include "core/guardedxml.h"

#include <QDomDocument>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <limits>

namespace GuardedXml {

namespace {

// The widest start tag's count, or, as soon as one has more than stopAbove,
// that tag's count so far: past the bound the answer is known, and the rest
// of a huge tag need not be read.
int widestTagUpTo(const QByteArray &bytes, int stopAbove)
{
    const char *at = bytes.constData();
    const char *const end = at + bytes.size();
    auto skipPast = [&](const char *marker) {
        const QByteArray text(marker);
        const int found = bytes.indexOf(text, int(at - bytes.constData()));
        at = found < 0 ? end : bytes.constData() + found + text.size();
    };
    int widest = 0;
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
        int count = 0;
        char quote = 0;
        for (; at < end; ++at) {
            const char c = *at;
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                if (++count > stopAbove)
                    return count;
            } else if (c == '>') {
                break;
            }
        }
        widest = std::max(widest, count);
    }
    return widest;
}

} // namespace

int widestTag(const QByteArray &bytes)
{
    return widestTagUpTo(bytes, std::numeric_limits<int>::max());
}

bool withinByteLimits(const QByteArray &bytes, QString *reason)
{
    if (bytes.size() > maxBytes) {
        if (reason)
            *reason = QStringLiteral("file larger than %1 bytes").arg(maxBytes);
        return false;
    }
    if (widestTagUpTo(bytes, maxAttributes) > maxAttributes) {
        if (reason)
            *reason = QStringLiteral("an element with more than %1 attributes").arg(maxAttributes);
        return false;
    }
    return true;
}

bool withinLimits(const QByteArray &bytes, QString *reason)
{
    // Before the stream reader: its own check of attributes is the square.
    if (!withinByteLimits(bytes, reason))
        return false;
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
