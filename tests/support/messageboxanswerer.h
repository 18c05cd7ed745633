// Answers every message box that opens while it lives, keeping
// "title|text|informative" of each. Boxes run modally inside the code under
// test, so they are looked for from the event loop they run. A box is
// answered with the first button whose text is in `clicks` (taken in turn),
// else with its escape or default button.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

class MessageBoxAnswerer : public QObject
{
public:
    explicit MessageBoxAnswerer(QStringList buttonTexts = {}) : clicks(std::move(buttonTexts))
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (!box || !box->isVisible() || answered.contains(box))
                    continue;
                answered << box;
                seen << box->windowTitle() + QLatin1Char('|') + box->text() + QLatin1Char('|') +
                            box->informativeText();
                QAbstractButton *button = nullptr;
                const QString wanted = clicks.isEmpty() ? QString() : clicks.takeFirst();
                for (QAbstractButton *b : box->buttons())
                    if (!wanted.isEmpty() && b->text() == wanted)
                        button = b;
                if (!button)
                    button = box->escapeButton();
                if (!button)
                    button = box->defaultButton();
                if (button)
                    button->click();
                else
                    box->done(QMessageBox::Ok);
            }
        });
        timer.start(5);
    }

    QStringList seen;

private:
    QStringList clicks;
    // Guarded: a later box may be made at a closed one's address.
    QList<QPointer<QMessageBox>> answered;
    QTimer timer;
};
