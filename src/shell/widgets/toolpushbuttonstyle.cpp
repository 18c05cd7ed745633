/*
 * Paints a tool button by filling a push-button option from the widget and passing it to the
 * push-button drawing. The drawing routine sets what both styles share, then fillFeatures() adds
 * the flags in which they differ.
 */
#include "shell/widgets/toolpushbuttonstyle.h"

#include <QAction>
#include <QMenu>
#include <QStyleOption>
#include <QToolButton>

namespace {

bool menuShown(const QToolButton *tool)
{
    return tool->menu() && tool->menu()->isVisible();
}

} // namespace

void ToolPushButtonStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                             QPainter *painter, const QWidget *widget) const
{
    const auto *tool = qobject_cast<const QToolButton *>(widget);
    // Other controls, and widgets that are not tool buttons, keep the base style's look.
    if (control != CC_ToolButton || !tool) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    QStyleOptionButton button;
    button.initFrom(tool);
    button.text = tool->text();
    button.icon = tool->icon();
    button.iconSize = tool->iconSize();
    button.features = QStyleOptionButton::None;
    if (tool->menu())
        button.features |= QStyleOptionButton::HasMenu;
    fillFeatures(button, tool);
    if (tool->isChecked())
        button.state |= State_On;
    if (!tool->isDown())
        button.state |= State_Raised;
    // Going through proxy() lets a style wrapped around this one take part.
    proxy()->drawControl(CE_PushButton, &button, painter, widget);
}

// Without a default action the button is never marked sunken here.
void ToolPushButtonStyle::fillFeatures(QStyleOptionButton &button, const QToolButton *tool) const
{
    if (tool->defaultAction() && (tool->isDown() || menuShown(tool)))
        button.state |= State_Sunken;
}

void ToolDefaultPushButtonStyle::fillFeatures(QStyleOptionButton &button, const QToolButton *tool) const
{
    // Here the default action decides only the default-button look; pressing or an open menu sinks
    // the button either way.
    if (tool->defaultAction())
        button.features |= QStyleOptionButton::AutoDefaultButton | QStyleOptionButton::DefaultButton;
    if (tool->isDown() || menuShown(tool))
        button.state |= State_Sunken;
}
