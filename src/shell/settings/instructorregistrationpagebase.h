#pragma once

#include <QWidget>

// The "Registration" tab as the settings dialog sees it. The page itself
// belongs to the cloud UI, above the shell, and is handed to the dialog at
// start-up (SettingsWidget::setRegistrationPage); without it the dialog has
// no Registration tab.
class InstructorRegistrationPageBase : public QWidget
{
public:
    using QWidget::QWidget;

    // Fills the page from the registration record; every opening.
    virtual void retrieveSettings() = 0;
    // Applies the page, first of the pages on Save; false keeps the dialog
    // open on this tab. sent becomes true when a request was made.
    virtual bool save(bool *sent) = 0;
};
