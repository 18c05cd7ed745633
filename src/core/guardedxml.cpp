#include "core/guardedxml.h"

#include <QDomDocument>
#include <QXmlStreamReader>

namespace GuardedXml {

bool withinLimits(const QByteArray &bytes, QString *reason)
{
    if (bytes.size() > maxBytes) {
        if (reason)
            *reason = QStringLiteral("file larger than %1 bytes").arg(maxBytes);
        return false;
    }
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
