#pragma once

#include <QProxyStyle>

class QStyleOptionButton;
class QToolButton;

// Draws a tool button as a push button: the start window's large buttons
// carry actions (tool buttons) but look like dialog buttons.
class ToolPushButtonStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

protected:
    // Fills the push-button option of the tool button; the default style
    // marks its button as the default one.
    virtual void fillFeatures(QStyleOptionButton &button, const QToolButton *tool) const;
};

// The same, drawn as the default button while the button has a default action.
class ToolDefaultPushButtonStyle : public ToolPushButtonStyle
{
public:
    using ToolPushButtonStyle::ToolPushButtonStyle;

protected:
    void fillFeatures(QStyleOptionButton &button, const QToolButton *tool) const override;
};
