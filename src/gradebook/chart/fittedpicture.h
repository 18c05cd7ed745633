#pragma once

#include <QLabel>
#include <QPixmap>

// A label showing a picture scaled down to the label's size, its aspect
// kept: a chart saved from a large screen fits a small dialog whole.
class FittedPicture : public QLabel
{
public:
    explicit FittedPicture(QWidget *parent = nullptr);

    void setPicture(const QPixmap &picture);
    const QPixmap &picture() const { return original; }

    // The picture never asks for room: the dialog's size decides.
    QSize sizeHint() const override { return QSize(1, 1); }
    QSize minimumSizeHint() const override { return QSize(1, 1); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    QPixmap original;
};
