#pragma once

#include <QWidget>

class BallotixNimbManager;
class BallotixSettings;
class BallotixVariables;
class ICourseRenamer;
class IInstructorRegistration;
class QComboBox;
class QLabel;

// The "Gradebook" tab as the settings dialog sees it: the course's roster
// source. The LMS sync dialogs derive the full page from it and hand it to
// the dialog at start-up (SettingsWidget::setGradebookPage). The live roster
// the page keeps in step (LMSManagement) is the program's, released by the
// dialog, since a page handed over later takes it over.
class LMSRegistrationPageBase : public QWidget
{
    Q_OBJECT
public:
    LMSRegistrationPageBase(BallotixNimbManager *nimbManager, QObject *unused, BallotixSettings *settings,
                            BallotixVariables *variables, IInstructorRegistration *registration,
                            ICourseRenamer *mainWindow, QWidget *parent = nullptr);

    // Fills the page from the settings model.
    virtual void loadSettings();
    // Writes the page back; false keeps the dialog open on this tab. Raises
    // the settings model's cmsChanged when the roster source changed.
    virtual bool saveSettings(bool registrationFlag);
    // Re-selects the roster source after a change elsewhere.
    virtual void updateLMSModel();

protected:
    // For a page that builds its own form: no widgets, no roster made.
    LMSRegistrationPageBase(BallotixSettings *settings, QWidget *parent);
    void changeEvent(QEvent *event) override;
    BallotixSettings *m_settings;

private:
    void retranslate();

    QLabel *m_label = nullptr;
    QComboBox *m_rosterSource = nullptr;
};
