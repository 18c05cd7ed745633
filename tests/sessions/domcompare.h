#pragma once

// Session documents compared as trees: attribute order, indentation and
// comments are not significant in the format, so two files match when their
// canonical forms match.

#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QMap>
#include <QRegularExpression>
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
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement())
            text += canonicalElement(child.toElement(), depth + 1);
        else if (child.isText() && !child.nodeValue().trimmed().isEmpty())
            text += QString(depth + 1, QLatin1Char(' ')) + QStringLiteral("#text ") + child.nodeValue() +
                    QLatin1Char('\n');
    }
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

// The same for a document given as text; a text that does not parse stays
// visible in a failed comparison.
inline QString canonical(const QString &xml)
{
    const QString form = canonicalDocument(xml.toUtf8());
    return form.isEmpty() ? QStringLiteral("<not xml: %1>").arg(xml) : form;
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

// The canonical form of a session file with the run's own values
// (identifiers, clock times) masked, for comparing meetings with a golden
// file.
inline QString maskedSessionDocument(const QByteArray &text)
{
    QString form = canonicalDocument(text);
    static const QRegularExpression varying(QStringLiteral("\\b(suuid|quuid|strt|stp|fanst|tm)=\"[^\"]+\""));
    form.replace(varying, QStringLiteral("\\1=\"*\""));
    return form;
}
