#pragma once

#include <QHash>
#include <QProxyStyle>
#include <QString>

#include <memory>

class QTextDocument;

// Draws header labels as rich text wrapped to the section width, line feeds
// as line breaks, and sizes header sections to fit that text. The label's own
// text is escaped first, so "<b>" in a session name shows as written; only a
// section whose header data for htmlRole is true holds HTML of its owner's
// making (which escapes what it puts in).
class HeaderStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // Built over a private instance of the given style's kind.
    explicit HeaderStyle(QStyle *over);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget = nullptr) const override;

    static constexpr int htmlRole = Qt::UserRole + 0x4854;

    // The HTML a header text becomes.
    static QString headerHtml(const QString &text, bool html = false);

private:
    static constexpr int maximumCachedDocuments = 2000;
    QTextDocument &document(const QString &text, int width, const QFont &font, bool html) const;
    mutable QHash<QString, std::shared_ptr<QTextDocument>> documents;
};
