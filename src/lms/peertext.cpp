/*
 * Filters a text one QChar at a time, keeping the order.
 */
#include "lms/peertext.h"

QString PeerText::withoutControls(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c.category() != QChar::Other_Control)
            out += c;
    return out;
}
