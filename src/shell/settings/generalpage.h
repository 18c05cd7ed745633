/*
 * Declares a page that works with three outside objects, the settings model, the course renamer
 * and the language selector, and reports to the dialog that is also its parent. The dialog side
 * drives it through retrieveSettings, save and setScanStatus, while the slots answer the page's
 * own widgets.
 */
#pragma once

#include <QWidget>

class BallotixIdValidator;
class BallotixSettings;
class BeepRegExpValidator;
class ICourseRenamer;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class SelectLanguage;
class SettingsWidget;

// The "General" tab: course name (renamed at once), instructor remote ID,
// welcome text, frequency pair with the nearby-base check line, frequency
// alert and the language preferences.
class GeneralPage : public QWidget
{
    Q_OBJECT
public:
    GeneralPage(BallotixSettings *settings, ICourseRenamer *mainWindow, SelectLanguage *selectLanguage,
                SettingsWidget *dialog);

    void retrieveSettings();
    // False means the remote ID was refused and nothing was written.
    bool save();
    bool hasCourseFocus() const;
    void setScanStatus(unsigned status);
    bool isRemoteIdInvalid() const { return m_invalidRemoteId; }

    // One style text for both the course name and the remote ID; inline gives it a single
    // definition however many sources include this header.
    static inline const QString redBorder = QStringLiteral("border: 2px solid red");

public slots:
    // Also callable directly; the result tells whether the field's name is in force.
    bool editCourseName();
    void validateRemote(const QString &text);
    void changedFrequency1(int id);
    void changedFrequency2(int id);
    void changedLanguage();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void showCourseWarning(const QString &text, const QString &style);

    BallotixSettings *m_settings;
    ICourseRenamer *m_mainWindow;
    SelectLanguage *m_selectLanguage;
    SettingsWidget *m_dialog;
    // Also true for a partial ID that is not marked in red.
    bool m_invalidRemoteId = false;
    // True while retrieveSettings fills the widgets.
    bool m_refreshing = false;

    QGroupBox *m_general;
    QGroupBox *m_freqGroupBox;
    QGroupBox *m_regional;
    QLabel *m_courseLabel;
    QLineEdit *m_courseName;
    QLabel *m_warningCourse;
    QLabel *m_remoteLabel;
    QLineEdit *m_remoteId;
    QLabel *m_label8chars;
    QLabel *m_warningLabel;
    QLabel *m_welcomeTitle;
    QLineEdit *m_welcome;
    QLabel *m_welcomeLabel;
    QLabel *m_freq1Label;
    QLabel *m_freq2Label;
    // Button IDs are the character codes of A to D.
    QButtonGroup *m_frequency1;
    QButtonGroup *m_frequency2;
    QLabel *m_scanFreq;
    QLabel *m_freqAlertLabel;
    QComboBox *m_freqAlert;
    QLabel *m_languageLabel;
    QComboBox *m_languageBox;
    QCheckBox *m_showLanguageSelection;
    QCheckBox *m_preventAppNap;
    BeepRegExpValidator *m_courseValidator;
    BallotixIdValidator *m_remoteValidator;
    BeepRegExpValidator *m_welcomeValidator;
};
