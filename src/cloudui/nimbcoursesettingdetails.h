/*
 * Declares a modal course form and the plain struct of widget pointers it works on. The dialog
 * owns the struct and one course record: loading fills the record and the widgets, and saving
 * reads the widgets back into the record before sending it. Callers construct it with a mode, run
 * it, then check the public flag for the outcome.
 */
#pragma once

#include "engine/vote/webservercourse.h"

#include <QDialog>
#include <QMap>
#include <QUuid>

#include <array>

class BallotixNimbManager;
class BallotixSettings;
class QCheckBox;
class QComboBox;
class QCompleter;
class QDateEdit;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

// The course form's widgets, built in code.
struct Ui_NimbCourseSettingDetails
{
    QLabel *lblTitle = nullptr;
    QLabel *lblInstitution = nullptr;
    QLineEdit *InstitutionLineEdit = nullptr;
    QLabel *requiredMarker = nullptr;
    QLabel *canNotFindInstLabel = nullptr;
    QLabel *lblDiscipline = nullptr;
    QComboBox *disciplineComboBox = nullptr;
    QLabel *lblCourseName = nullptr;
    QLineEdit *courseLineEdit = nullptr;
    QLabel *lblStartDate = nullptr;
    QDateEdit *startDateEdit = nullptr;
    QLabel *lblEndDate = nullptr;
    QDateEdit *endDateEdit = nullptr;
    QLabel *lblScreenshots = nullptr;
    QLabel *lblAllowScreenshots = nullptr;
    QRadioButton *showScreenPollingStartRadioButton = nullptr;
    QRadioButton *showScreenPollingEndRadioButton = nullptr;
    QRadioButton *showScreenNotAllowRadioButton = nullptr;
    QLabel *lblRequired = nullptr;
    QLabel *lblOptional = nullptr;
    QLabel *lblCourseId = nullptr;
    QLineEdit *courseIdLineEdit = nullptr;
    QLabel *lblTerm = nullptr;
    QLineEdit *termLineEdit = nullptr;
    QLabel *lblMeetingTimes = nullptr;
    // Both arrays run from Monday at 0 to Sunday at 6; a time editor is visible only while its day
    // is ticked.
    QCheckBox *dayBox[7] = {};
    QTimeEdit *dayTime[7] = {};
    QLabel *warningMessage = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// Creates the cloud course of the open course, edits it, or sets up one
// picked from the account's course list, and links the local course to it
// (the CourseId setting, saved at once). The opener reads m_saved after
// exec().
class NimbCourseSettingDetails : public QDialog
{
    Q_OBJECT
public:
    // Decides where the record comes from: the instructor's profile, the server's copy of the
    // course, or the course passed in.
    enum eCrudMode { eCreate = 1, eUpdate = 3, eSelect = 4 };
    enum eCompleterModel { eInstitutionModel = 0 };

    NimbCourseSettingDetails(BallotixSettings *settings, BallotixNimbManager *manager, int mode,
                             WebServerCourse course, QWidget *parent = nullptr);
    ~NimbCourseSettingDetails() override;

    static QString placeholderDiscipline();
    // The course record as the last save read it from the form.
    const WebServerCourse &course() const { return m_course; }
    // Read-only view of the widgets; the dialog keeps ownership.
    const Ui_NimbCourseSettingDetails *form() const { return ui; }

    // Reset at each save click and set once the course id is in the settings, so it stays false
    // after a cancel or a failed save.
    bool m_saved = false;

public slots:
    void saveClicked();
    void dayClicked(bool checked);
    void institutionTextChanged(const QString &src);
    void courseDisciplineTextChanged(const QString &text);
    void courseNameTextChanged(const QString &text);
    void changeModel(eCompleterModel model, const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    void computeDefaults();
    bool loadByMode(const WebServerCourse &passed);
    void fillForm();
    void readForm();
    void updateOkButton();
    void showError(const QString &message);

    Ui_NimbCourseSettingDetails *ui;
    BallotixSettings *m_settings;
    // May be null: loading then goes without a server and a save reports a connection error.
    BallotixNimbManager *m_manager;
    QCompleter *m_completer;
    int m_mode;
    // Last text searched for, kept to avoid asking again for the same one.
    QString m_lastSearch;
    QPushButton *m_okButton = nullptr;
    WebServerCourse m_course;
    // Names and ids from the latest search only; a save takes the institution's id from here.
    QMap<QString, QUuid> m_institutions;
    std::array<qint64, 7> m_defaultMeetingTimes{};
    // Start at index 0, end at index 1, in milliseconds since the epoch.
    std::array<qint64, 2> m_defaultStartEndDate{};
};
