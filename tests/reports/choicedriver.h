#pragma once

// Acts on a modal dialog of the code under test once it is the window on
// top: the dialogs run their own event loop, so the test's steps run from a
// timer inside it.

#include <QApplication>
#include <QDialog>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTimer>

#include <functional>

class ModalStep : public QObject
{
public:
    // act runs once, when a modal widget of type T is on top.
    template <class T> static void when(std::function<void(T *)> act, QObject *owner)
    {
        auto *timer = new QTimer(owner);
        connect(timer, &QTimer::timeout, owner, [timer, act] {
            if (auto *widget = qobject_cast<T *>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                act(widget);
            }
        });
        timer->start(5);
    }
};

// The row whose first cell reads text; -1 when none does.
inline int rowOfSession(QTableWidget *table, const QString &text)
{
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 0) && table->item(r, 0)->text() == text)
            return r;
    return -1;
}

inline void tickSession(QTableWidget *table, const QString &text)
{
    const int row = rowOfSession(table, text);
    if (row >= 0)
        table->item(row, 0)->setCheckState(Qt::Checked);
}
