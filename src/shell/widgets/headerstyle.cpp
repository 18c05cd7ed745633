#include "shell/widgets/headerstyle.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionHeader>
#include <QTextDocument>

namespace {

// The section's width for the text, or -1 when no header view draws it.
int sectionSize(const QStyleOptionHeader *header, const QWidget *widget)
{
    const auto *view = qobject_cast<const QHeaderView *>(widget);
    if (!view || header->section < 0)
        return header->rect.width();
    return view->sectionSize(header->section);
}

bool holdsHtml(const QStyleOptionHeader *header, const QWidget *widget)
{
    const auto *view = qobject_cast<const QHeaderView *>(widget);
    return view && view->model() && header->section >= 0 &&
           view->model()->headerData(header->section, view->orientation(), HeaderStyle::htmlRole).toBool();
}

} // namespace

namespace {

// A proxy owns its base and becomes the base's proxy for every widget that
// uses it: so each header gets a private copy of the given style, never the
// application's own.
QString styleKey(const QStyle *over)
{
    const QString key = over ? over->objectName() : QString();
    return QStyleFactory::keys().contains(key, Qt::CaseInsensitive) ? key : QStringLiteral("Fusion");
}

} // namespace

HeaderStyle::HeaderStyle(QStyle *over) : QProxyStyle(styleKey(over)) {}

QTextDocument &HeaderStyle::document(const QString &text, int width, const QFont &font, bool html) const
{
    // Headers are sized and drawn over and over with the same few texts:
    // laying out HTML each time is what would make the table slow.
    const QString key = text + QChar(0x1f) + QString::number(width) + QChar(0x1f) + font.key() +
                        (html ? QStringLiteral("\x1fh") : QString());
    auto it = documents.find(key);
    if (it == documents.end()) {
        if (documents.size() >= maximumCachedDocuments)
            documents.clear();
        auto made = std::make_shared<QTextDocument>();
        made->setDefaultFont(font);
        made->setPageSize(QSizeF(width, 500));
        made->setHtml(headerHtml(text, html));
        it = documents.insert(key, made);
    }
    return *it.value();
}

QString HeaderStyle::headerHtml(const QString &text, bool html)
{
    return (html ? QString(text) : text.toHtmlEscaped()).replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

void HeaderStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option);
    if (element != CE_HeaderLabel || !header) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QTextDocument &doc = document(header->text, sectionSize(header, widget),
                                  widget ? widget->font() : QFont(), holdsHtml(header, widget));
    const auto *view = qobject_cast<const QHeaderView *>(widget);
    const int x =
        view && header->section >= 0 ? view->sectionViewportPosition(header->section) : header->rect.x();
    painter->save();
    painter->translate(x, 0);
    doc.drawContents(painter);
    painter->restore();
}

QSize HeaderStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                                    const QWidget *widget) const
{
    const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option);
    if (type != CT_HeaderSection || !header)
        return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    return document(header->text, sectionSize(header, widget), widget ? widget->font() : QFont(),
                    holdsHtml(header, widget))
        .size()
        .toSize();
}
