// Answers the modal dialogs a page opens, one step per dialog in the order
// they open. A dialog no step is left for is recorded and rejected, so a
// wrong road fails the test instead of hanging it.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class DialogScript : public QObject
{
public:
    using Step = std::function<void(QDialog *)>;

    explicit DialogScript(QList<Step> todo = {}) : steps(std::move(todo))
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog == current || !dialog->isVisible())
                return;
            current = dialog;
            opened << QString::fromLatin1(dialog->metaObject()->className());
            if (steps.isEmpty()) {
                auto *box = qobject_cast<QMessageBox *>(dialog);
                unexpected << opened.last() + (box ? QLatin1Char('|') + box->text() : QString());
                dialog->reject();
                return;
            }
            steps.takeFirst()(dialog);
        });
        timer.start(10);
    }

    QList<Step> steps;
    // Class names of the dialogs seen, in order.
    QStringList opened;
    QStringList unexpected;

private:
    QTimer timer;
    QPointer<QDialog> current;
};
