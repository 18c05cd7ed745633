#include "polling/deferrediconengine.h"

#include <QPainter>
#include <QPixmap>

DeferredIconEngine::DeferredIconEngine(const QString &fileName) : m_fileName(fileName) {}

QIcon &DeferredIconEngine::icon() const
{
    if (!m_loaded) {
        m_loaded = true;
        m_icon = QIcon(m_fileName);
    }
    return m_icon;
}

void DeferredIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    // The rect is already aligned to this engine's actual size, which is the
    // read icon's: centring it again leaves it where it is.
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize DeferredIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return icon().actualSize(size, mode, state);
}

QPixmap DeferredIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    // Sizes reach an engine in device pixels; the icon's own pixmap() would
    // scale them again by the screen's ratio. Painting into a pixmap of the
    // actual size hands the read engine the same size it would be asked for.
    const QSize actual = actualSize(size, mode, state);
    if (actual.isEmpty())
        return QPixmap();
    QPixmap result(actual);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    icon().paint(&painter, QRect(QPoint(), actual), Qt::AlignCenter, mode, state);
    return result;
}

void DeferredIconEngine::addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state)
{
    icon().addPixmap(pixmap, mode, state);
}

void DeferredIconEngine::addFile(const QString &fileName, const QSize &size, QIcon::Mode mode,
                                 QIcon::State state)
{
    icon().addFile(fileName, size, mode, state);
}

QString DeferredIconEngine::key() const
{
    return QStringLiteral("DeferredIconEngine");
}

QIconEngine *DeferredIconEngine::clone() const
{
    return new DeferredIconEngine(*this);
}

QList<QSize> DeferredIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) const
{
    return icon().availableSizes(mode, state);
}

QString DeferredIconEngine::iconName() const
{
    return icon().name();
}

void DeferredIconEngine::virtual_hook(int id, void *data)
{
    if (id == QIconEngine::IsNullHook) {
        *reinterpret_cast<bool *>(data) = icon().isNull();
        return;
    }
    QIconEngine::virtual_hook(id, data);
}

QIcon deferredIcon(const QString &fileName)
{
    return QIcon(new DeferredIconEngine(fileName));
}
