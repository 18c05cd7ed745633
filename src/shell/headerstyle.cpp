/*
 * Draws header labels through a QTextDocument and sizes sections to fit them. drawControl and
 * sizeFromContents build the document from the same text, width and font, so the size measured
 * matches what is painted. Other elements and size requests go to the base style.
 */
#include "shell/headerstyle.h"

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
    // Without a header view, or with a negative section, the option's own rectangle gives the
    // width.
    if (!view || header->section < 0)
        return header->rect.width();
    return view->sectionSize(header->section);
}

void buildDocument(QTextDocument &document, const QString &text, int width, const QFont &font)
{
    document.setDefaultFont(font);
    // The page width makes long labels wrap at the section's edge.
    document.setPageSize(QSizeF(width, 500));
    document.setHtml(HeaderStyle::headerHtml(text));
}

} // namespace

namespace {

// A proxy owns its base and becomes the base's proxy for every widget that
// uses it: so each header gets a private copy of the given style, never the
// application's own.
QString styleKey(const QStyle *over)
{
    // QStyleFactory names its styles by their key in lower case, hence the case-insensitive
    // lookup. A null style or an unknown name gives Fusion.
    const QString key = over ? over->objectName() : QString();
    return QStyleFactory::keys().contains(key, Qt::CaseInsensitive) ? key : QStringLiteral("Fusion");
}

} // namespace

HeaderStyle::HeaderStyle(QStyle *over) : QProxyStyle(styleKey(over)) {}

QString HeaderStyle::headerHtml(const QString &text)
{
    // Escaping must come before the breaks go in, or they would show as text.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

void HeaderStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option);
    if (element != CE_HeaderLabel || !header) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QTextDocument document;
    buildDocument(document, header->text, sectionSize(header, widget), widget ? widget->font() : QFont());
    const auto *view = qobject_cast<const QHeaderView *>(widget);
    const int x =
        view && header->section >= 0 ? view->sectionViewportPosition(header->section) : header->rect.x();
    // The painter belongs to the caller, so the shift must not outlast the label.
    painter->save();
    painter->translate(x, 0);
    document.drawContents(painter);
    painter->restore();
}

QSize HeaderStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                                    const QWidget *widget) const
{
    const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option);
    if (type != CT_HeaderSection || !header)
        return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    QTextDocument document;
    buildDocument(document, header->text, sectionSize(header, widget), widget ? widget->font() : QFont());
    return document.size().toSize();
}
