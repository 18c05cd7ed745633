/*
 * Draws the two small buttons at the toolbar's left edge and passes their clicks on to shared
 * actions. The strip does no folding or closing of its own: a click triggers an action, and the
 * toolbar's state has to be reported back through the slots for folding and polling. There is no
 * layout, so places and sizes are set by hand for two toolbar sizes.
 */
#include "polling/toolbar/leftbar.h"

#include "polling/actionlist.h"

#include <QAction>
#include <QStyle>
#include <QToolButton>

LeftBar::LeftBar(ActionList *actionList, IDesignStyle *designStyle, BallotixLite *toolbar, QWidget *parent)
    : QWidget(parent), actionList(actionList), designStyle(designStyle), toolbar(toolbar)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("LeftBar"));
    setWindowTitle(tr("Form"));
    resize(40, 48);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(30, 36);
    setMaximumSize(40, 48);

    closeToolButton = new QToolButton(this);
    closeToolButton->setObjectName(QStringLiteral("closeToolButton"));
    closeToolButton->setGeometry(13, 6, 14, 14);
    closeToolButton->setMinimumSize(10, 10);
    closeToolButton->setMaximumSize(14, 14);
    minimizeToolButton = new QToolButton(this);
    minimizeToolButton->setObjectName(QStringLiteral("minimizeToolButton"));
    minimizeToolButton->setGeometry(13, 26, 14, 14);
    minimizeToolButton->setMinimumSize(10, 10);
    minimizeToolButton->setMaximumSize(14, 14);
    minimizeToolButton->setCheckable(true);
    QMetaObject::connectSlotsByName(this);

    normalSize();
    minimizeToolButton->setToolTip(tr("Minimize toolbar"));
    closeToolButton->setToolTip(tr("Close toolbar"));
    // The strip never takes the keyboard from the presentation.
    closeToolButton->setFocusPolicy(Qt::NoFocus);
    minimizeToolButton->setFocusPolicy(Qt::NoFocus);
    if (actionList) {
        // An id without an action gives null, and the button then stays visible but does nothing.
        QAction *minimize = actionList->actions.value(12);
        QAction *close = actionList->actions.value(17);
        if (minimize) {
            minimizeToolButton->addAction(minimize);
            connect(minimizeToolButton, &QToolButton::clicked, minimize, &QAction::trigger);
        }
        if (close) {
            closeToolButton->addAction(close);
            connect(closeToolButton, &QToolButton::clicked, close, &QAction::trigger);
        }
    }
}

void LeftBar::normalSize()
{
    setFixedSize(40, 48);
    closeToolButton->setFixedSize(14, 14);
    closeToolButton->move(13, 6);
    minimizeToolButton->setFixedSize(14, 14);
    minimizeToolButton->move(13, 26);
}

// The strip shrinks to three quarters, 40 x 48 to 30 x 36. Fixed sizes are set because the
// buttons' earlier limits would stop a plain resize.
void LeftBar::smallSize()
{
    setFixedSize(30, 36);
    closeToolButton->setFixedSize(10, 10);
    closeToolButton->move(10, 5);
    minimizeToolButton->setFixedSize(10, 10);
    minimizeToolButton->move(10, 21);
}

void LeftBar::setMinimized(bool on)
{
    // A click has already flipped this checkable button, so the real state is written over it.
    // setChecked emits no clicked signal, so the minimize action is not triggered again.
    minimizeToolButton->setChecked(on);
    minimizeToolButton->setToolTip(on ? tr("Maximize toolbar") : tr("Minimize toolbar"));
    // The checked state drives the image.
    style()->unpolish(minimizeToolButton);
    style()->polish(minimizeToolButton);
}

void LeftBar::setPolling(bool on)
{
    closeToolButton->setEnabled(!on);
    minimizeToolButton->setEnabled(!on);
}
