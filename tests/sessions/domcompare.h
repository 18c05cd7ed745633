#pragma once

// Session documents compared as trees: attribute order is not significant
// in the format, so two files match when their canonical forms match.

#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QMap>
#include <QString>
#include <QStringList>

inline QString canonicalElement(const QDomElement &element, int depth = 0)
{
    QMap<QString, QString> attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
        attributes.insert(map.item(i).nodeName(), map.item(i).nodeValue());
    QString text = QString(depth, QLatin1Char(' ')) + element.tagName();
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        text += QStringLiteral(" %1=\"%2\"").arg(it.key(), it.value());
    text += QLatin1Char('\n');
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        text += canonicalElement(child, depth + 1);
    return text;
}

// The canonical form of a document's text; empty when it does not parse.
inline QString canonicalDocument(const QByteArray &text)
{
    QDomDocument doc;
    if (!doc.setContent(text))
        return QString();
    return canonicalElement(doc.documentElement());
}

inline QStringList commentsOf(const QByteArray &text)
{
    QDomDocument doc;
    doc.setContent(text);
    QStringList comments;
    for (QDomNode node = doc.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isComment())
            comments.append(node.nodeValue());
    }
    return comments;
}
