/*
 * Hands out the style sheets as copies of protected strings. Nothing here fills them: a derived
 * class has to assign them first, and until then a getter returns an empty string.
 */
#include "polling/toolbar/idesignstyle.h"

IDesignStyle::~IDesignStyle() = default;

QString IDesignStyle::getToolbarStyleSheet() const
{
    return toolbarStyleSheet;
}

QString IDesignStyle::getMiniToolbarStyleSheet() const
{
    return miniToolbarStyleSheet;
}

QString IDesignStyle::getSppToolbarStyleSheet() const
{
    return sppToolbarStyleSheet;
}

QString IDesignStyle::getSppMiniToolbarStyleSheet() const
{
    return sppMiniToolbarStyleSheet;
}

QString IDesignStyle::getMainWindowStyleSheet() const
{
    return mainWindowStyleSheet;
}

QString IDesignStyle::getLoanClickerStyleSheet() const
{
    return loanClickerStyleSheet;
}
