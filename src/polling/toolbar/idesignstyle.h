#pragma once

#include <QString>

// The built-in style sheets of the styled windows: the polling toolbar (normal
// and small, each also for self-paced polling), the start window and the
// loaned-remote dialog. Prepared once; every request copies a shared string.
class IDesignStyle
{
public:
    virtual ~IDesignStyle();

    virtual QString getToolbarStyleSheet() const;
    virtual QString getMiniToolbarStyleSheet() const;
    virtual QString getSppToolbarStyleSheet() const;
    virtual QString getSppMiniToolbarStyleSheet() const;
    virtual QString getMainWindowStyleSheet() const;
    virtual QString getLoanClickerStyleSheet() const;

protected:
    QString toolbarStyleSheet;
    QString miniToolbarStyleSheet;
    QString sppToolbarStyleSheet;
    QString sppMiniToolbarStyleSheet;
    QString mainWindowStyleSheet;
    QString loanClickerStyleSheet;
};
