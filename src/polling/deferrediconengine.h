#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QString>

// Stands for an icon read from a file until it is first drawn or asked
// about: the file is read then, by the engine Qt picks for it, and every
// call goes to that icon. Building many actions then parses no image.
class DeferredIconEngine : public QIconEngine
{
public:
    explicit DeferredIconEngine(const QString &fileName);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override;
    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine *clone() const override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override;
    QString iconName() const override;
    void virtual_hook(int id, void *data) override;

    // Whether the file has been read yet.
    bool isLoaded() const { return m_loaded; }

private:
    QIcon &icon() const;

    QString m_fileName;
    mutable QIcon m_icon;
    mutable bool m_loaded = false;
};

// An icon of the file, read on its first use.
QIcon deferredIcon(const QString &fileName);
