/*
 * Loads the sheets from the program's resources once, in the constructor, and fills the base
 * class's strings. The normal toolbars take their images from the Large folder and the small ones
 * from Small, while the other two windows use the common folder above.
 */
#include "polling/toolbar/stylewhite.h"

#include <QFile>

StyleWhite::StyleWhite()
{
    toolbarStyleSheet = loadSheet(QStringLiteral(":/Styles/White/toolbar-style.qss"),
                                  QStringLiteral(":/Styles/White/Large/"));
    miniToolbarStyleSheet = loadSheet(QStringLiteral(":/Styles/White/minitoolbar-style.qss"),
                                      QStringLiteral(":/Styles/White/Small/"));
    sppToolbarStyleSheet = loadSheet(QStringLiteral(":/Styles/White/spp-toolbar-style.qss"),
                                     QStringLiteral(":/Styles/White/Large/"));
    sppMiniToolbarStyleSheet = loadSheet(QStringLiteral(":/Styles/White/spp-minitoolbar-style.qss"),
                                         QStringLiteral(":/Styles/White/Small/"));
    mainWindowStyleSheet =
        loadSheet(QStringLiteral(":/Styles/mainWin-style.qss"), QStringLiteral(":/Styles/"));
    loanClickerStyleSheet =
        loadSheet(QStringLiteral(":/Styles/loanClicker-style.qss"), QStringLiteral(":/Styles/"));
}

QString StyleWhite::loadSheet(const QString &resource, const QString &stylePath)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    // A zero byte ends the sheet, and whatever follows it is dropped.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    // Latin-1 turns each byte into one character, so non-ASCII text saved as UTF-8 would come out
    // garbled.
    QString text = QString::fromLatin1(bytes);
    text.replace(QLatin1String("<StylePath>"), stylePath, Qt::CaseSensitive);
    return text;
}
