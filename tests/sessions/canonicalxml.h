#pragma once

// Session XML in one normal form, for comparing documents whatever their
// attribute order, indentation or comments.

#include <QDomDocument>
#include <QMap>
#include <QString>

// The same document in one normal form: attributes sorted by name,
// comments and whitespace-only text dropped.
inline void writeCanonical(const QDomElement &element, QString *out)
{
    *out += QLatin1Char('<') + element.tagName();
    const QDomNamedNodeMap attributes = element.attributes();
    QMap<QString, QString> sorted;
    for (int i = 0; i < attributes.count(); ++i)
        sorted.insert(attributes.item(i).nodeName(), attributes.item(i).nodeValue());
    for (auto it = sorted.cbegin(); it != sorted.cend(); ++it)
        *out += QStringLiteral(" %1=\"%2\"").arg(it.key(), it.value());
    *out += QLatin1Char('>');
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement())
            writeCanonical(child.toElement(), out);
        else if (child.isText() && !child.nodeValue().trimmed().isEmpty())
            *out += child.nodeValue();
    }
    *out += QStringLiteral("</%1>\n").arg(element.tagName());
}

inline QString canonical(const QString &xml)
{
    QDomDocument document;
    if (!document.setContent(xml))
        return QStringLiteral("<not xml: %1>").arg(xml);
    QString out;
    writeCanonical(document.documentElement(), &out);
    return out;
}
