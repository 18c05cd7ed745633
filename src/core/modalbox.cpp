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
#include <functional>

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

// Applies a rule to every message box as it shows, before QMessageBox's own
// show handling (which reads the escape button and sizes the box): that
// comes after the application's filters. Found by its name, having no
// meta-object of its own.
class ShowRule : public QObject
{
public:
    ShowRule(QObject *parent, const QString &name, std::function<void(QMessageBox *)> rule)
        : QObject(parent), rule(std::move(rule))
    {
        setObjectName(name);
    }

    static void install(const QString &name, std::function<void(QMessageBox *)> rule)
    {
        QCoreApplication *application = QCoreApplication::instance();
        if (!application || application->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
            return;
        application->installEventFilter(new ShowRule(application, name, std::move(rule)));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            if (auto *box = qobject_cast<QMessageBox *>(watched))
                rule(box);
        return false;
    }

private:
    std::function<void(QMessageBox *)> rule;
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
    ShowRule::install(QStringLiteral("ModalBoxEscapeRule"), [](QMessageBox *box) {
        if (!qtEscapeButton(box))
            if (QAbstractButton *answer = escapeAnswer(box))
                box->setEscapeButton(answer);
    });
}

void ModalBox::installTitleRule()
{
    // The box takes the width of its widest row, the buttons'.
    ShowRule::install(QStringLiteral("ModalBoxTitleRule"), [](QMessageBox *box) {
        if (auto *buttons = box->findChild<QDialogButtonBox *>()) {
            const QMargins margins = box->layout() ? box->layout()->contentsMargins() : QMargins();
            buttons->setMinimumWidth(std::max(0, titleWidth(box) - margins.left() - margins.right()));
        }
    });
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
