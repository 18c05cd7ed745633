/*
 * Keeps the picture at full size and derives the shown pixmap from it on each resize, so repeated
 * scaling never degrades it.
 */
#include "gradebook/chart/fittedpicture.h"

#include <QResizeEvent>

FittedPicture::FittedPicture(QWidget *parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void FittedPicture::setPicture(const QPixmap &picture)
{
    original = picture;
    fit();
}

void FittedPicture::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

void FittedPicture::fit()
{
    if (original.isNull()) {
        clear();
        return;
    }
    // Before its first layout the label has no room yet: the picture as is.
    const QSize room = contentsRect().size();
    // An 800x600 picture in a 400x400 room becomes 400x300; one that already fits is not enlarged.
    if (room.isEmpty() || (original.width() <= room.width() && original.height() <= room.height()))
        setPixmap(original);
    else
        setPixmap(original.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
