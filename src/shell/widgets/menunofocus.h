#pragma once

#include <QMenu>

// A menu that never activates its own window, so opening a menu of the
// floating toolbar leaves the keyboard focus with the presentation.
class MenuNoFocus : public QMenu
{
    Q_OBJECT
public:
    explicit MenuNoFocus(QWidget *parent = nullptr);

    bool isStyleAdjusted() const { return styleAdjusted; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool styleAdjusted = false;
};
