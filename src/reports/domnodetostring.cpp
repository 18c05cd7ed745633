/*
 * Serialises a DOM node with its children through a text stream.
 */
#include "reports/domnodetostring.h"

#include <QDomNode>
#include <QTextStream>

QString domNodeToString(const QDomNode &node)
{
    QString text;
    QTextStream stream(&text);
    node.save(stream, 4);
    stream.flush();
    return text;
}
