#include "core/modalbox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// The one button of the role, null when there is none or more than one.
QAbstractButton *onlyOfRole(const QMessageBox *box, QMessageBox::ButtonRole role)
{
    QAbstractButton *found = nullptr;
    for (QAbstractButton *button : box->buttons()) {
        if (box->buttonRole(button) != role)
            continue;
        if (found)
            return nullptr;
        found = button;
    }
    return found;
}

// What QMessageBox itself makes Escape click.
QAbstractButton *qtEscapeButton(const QMessageBox *box)
{
    if (QAbstractButton *button = box->escapeButton())
        return button;
    if (QAbstractButton *button = box->button(QMessageBox::Cancel))
        return button;
    const QList<QAbstractButton *> buttons = box->buttons();
    if (buttons.size() == 1)
        return buttons.constFirst();
    if (QAbstractButton *button = onlyOfRole(box, QMessageBox::RejectRole))
        return button;
    return onlyOfRole(box, QMessageBox::NoRole);
}

// Sets the escape button of a message box as it shows: QMessageBox reads it
// in its own show handling, which comes after the application's filters.
class EscapeRule : public QObject
{
public:
    explicit EscapeRule(QObject *parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("ModalBoxEscapeRule"));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            if (auto *box = qobject_cast<QMessageBox *>(watched))
                if (!qtEscapeButton(box))
                    if (QAbstractButton *answer = ModalBox::escapeAnswer(box))
                        box->setEscapeButton(answer);
        return false;
    }
};

// Widens a message box as it shows, before QMessageBox sizes itself in its
// own show handling: it takes the width of its widest row, the buttons'.
class TitleRule : public QObject
{
public:
    explicit TitleRule(QObject *parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("ModalBoxTitleRule"));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            if (auto *box = qobject_cast<QMessageBox *>(watched))
                if (auto *buttons = box->findChild<QDialogButtonBox *>()) {
                    const QMargins margins = box->layout() ? box->layout()->contentsMargins() : QMargins();
                    buttons->setMinimumWidth(
                        std::max(0, ModalBox::titleWidth(box) - margins.left() - margins.right()));
                }
        return false;
    }
};

} // namespace

bool ModalBox::unattended()
{
    return qEnvironmentVariable("BALLOTIX_NONINTERACTIVE") == QLatin1String("1");
}

int ModalBox::exec(QMessageBox *box)
{
    if (unattended()) {
        std::fprintf(stderr, "ModalBox: %s\n%s\n", qUtf8Printable(box->text()),
                     qUtf8Printable(box->informativeText()));
        std::fflush(stderr);
        QTimer::singleShot(0, box, [box]() {
            QAbstractButton *button = box->defaultButton();
            if (!button && !box->buttons().isEmpty())
                button = box->buttons().constFirst();
            if (button)
                button->click();
            else
                box->done(0);
        });
    }
    return box->exec();
}

void ModalBox::installEscapeRule()
{
    QCoreApplication *application = QCoreApplication::instance();
    // The rule has no meta-object of its own: found by its name.
    if (!application ||
        application->findChild<QObject *>(QStringLiteral("ModalBoxEscapeRule"), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new EscapeRule(application));
}

void ModalBox::installTitleRule()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application ||
        application->findChild<QObject *>(QStringLiteral("ModalBoxTitleRule"), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new TitleRule(application));
}

int ModalBox::titleWidth(const QMessageBox *box)
{
    if (!box || box->windowTitle().isEmpty())
        return 0;
    // Window systems draw titles in a font of their own, often bold and
    // larger, beside an icon and three buttons each about as wide as the
    // bar is high.
    QFont title = QApplication::font("QMdiSubWindowTitleBar");
    title.setBold(true);
    const QFontMetrics metrics(title);
    return metrics.horizontalAdvance(box->windowTitle()) * 5 / 4 + 8 * metrics.height();
}

QAbstractButton *ModalBox::escapeAnswer(const QMessageBox *box)
{
    if (!box)
        return nullptr;
    if (QAbstractButton *button = qtEscapeButton(box))
        return button;
    if (QAbstractButton *button = onlyOfRole(box, QMessageBox::AcceptRole))
        return button;
    return onlyOfRole(box, QMessageBox::YesRole);
}
