#pragma once

#include "core/iinstructorregistration.h"
#include "engine/qt/errresp.h"
#include "lmssync/instructoraccount.h"

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <mutex>

class BallotixNimbManager;
class BallotixSettings;
class BallotixVariables;
class Controller;
class IOperatingSysInfo;
class MainWindow;
class QLabel;
class QLineEdit;
class QPushButton;
class QRegExpValidator;

// The voluntary instructor registration: the record that describes this
// installation (and, once a form stored them, the instructor), its state
// file "./Resources/instructor_registration.json", and its sends to the
// registration service, in the foreground from a form and in the background
// on a SendInstructorRegistrationInfoThread each. One recursive mutex guards
// the record, the local state and the state file; it is never held across a
// request. The access tokens are installation settings and never reach the
// state file or a log.
//
// As a dialog it asks the instructor, at start-up, for names, e-mail and
// institution: "Register" sends them and thanks, "Remind me later" (and
// Escape) sends the record in the background and asks again in a week.
class InstructorRegistration : public QDialog, public IInstructorRegistration, public InstructorAccount
{
    Q_OBJECT
public:
    static const QString stateFilePath;

    // The forms' checks of e-mail and institution, in order, after the
    // institution's lookup in account's last search (search: its outcome).
    struct FormCheck
    {
        QUuid id;
        // The field the first failed check is about, with its message; none
        // when the form holds.
        QLineEdit *refused = nullptr;
        QString message;
    };
    static FormCheck checkForm(InstructorAccount &account, const QRegExpValidator *emailRule,
                               QLineEdit *email, QLineEdit *institution, const ErrResp &search);
    // Shown when a request found no service.
    static QString connectionMessage();

    // Reads the state file, attaches itself to the settings model and the
    // start window. With the registration-dialog switch on it completes the
    // record and starts one send; the LMS-page switch lets the LMS page
    // register an institution.
    InstructorRegistration(BallotixNimbManager *nimbManager, Controller *controller,
                           BallotixSettings *settings, BallotixVariables *variables, MainWindow *parent,
                           bool registrationDialogSwitch, bool lmsExtrasSwitch);
    // Waits for the running sends, each bounded by the client's time-out.
    ~InstructorRegistration() override;

    // The record, read under the lock on any thread.
    QString getId() const override;
    QString getApplicationId() const override;
    QString getInstitutionId() const override;
    QString getInstitutionName() const override;
    QString getProduct() const override;
    QString getType() const override;
    QString getVersion() const override;
    QString getPlatform() const override;
    QString getPlatformVersion() const override;
    QStringList getLms() const override;
    QString getEmail() const;
    QString getFirstName() const;
    QString getLastName() const;
    QStringList getCourses() const;
    QStringList getInstructorRemotes() const;
    // Of the last foreground send.
    ErrResp getErrResp() const;

    void initDefaultRecord();
    void initLocalState();
    void loadStoredRecord(const QJsonObject &root);
    // The sixteen keys, the record's braces dropped from both ids first.
    void fillRecord(QJsonObject &out);
    void buildStateObject(QJsonObject &root, bool setSendSuccess, bool setServerTime, bool sendSuccess,
                          const QString &serverTime);
    // Writes the state file, the token written empty; a file that cannot be
    // written leaves the file and the local state as they were.
    void saveRegistrationState(bool updateMainWindow, bool setSendSuccess, bool setServerTime,
                               bool sendSuccess, const QString &serverTime);
    // Brings the derived fields up to date; true, with the full record in
    // out, when any of them changed.
    bool isInstructorRegistrationInfoChanged(QStringList courses, QStringList lms, QStringList remotes,
                                             QJsonObject &out);
    bool isShowInstructorRegistration() override;

    // A form's data, sent in the foreground and saved; sent becomes true
    // when a request was made. False, the record as before, on failure.
    bool sendAndSave(const QUuid &institutionId, const QString &institutionName, const QString &email,
                     const QString &firstName, const QString &lastName, bool &sent);
    bool sendAndSave(const QUuid &institutionId, const QString &institutionName) override;
    void sendRegistrationInfoInBackground(bool remind, bool noServerTime) override;
    void sendLaunchInfoInBackground(bool remind, bool noServerTime);

    // The id the service gave the record's first insert.
    void setId(const QString &id);

    // The e-mail and the trimmed institution are filled in; the names are
    // optional.
    bool isFormComplete() const;
    // Installs the completion model of a mode on the institution field: 34
    // the institution search for text (its outcome in error), 3 the word list.
    void changeMode(int mode, QString text, ErrResp &error);
    // Checks the form and, when it holds, stores it in the record and sends
    // it; false, with the message shown and the record as it was, otherwise.
    bool validateAndSend(QUuid &id);

public slots:
    void firstNameTextChanged(const QString &text);
    void lastNameTextChanged(const QString &text);
    void emailTextChanged(const QString &text);
    void institutionTextChanged(const QString &src);
    void remindButtonClicked();
    void registerButtonClicked();
    // Escape (and any other close) takes the "Remind me later" road, so the
    // dialog comes back in a week.
    void reject() override;

signals:
    // Emitted once whenever the dialog closes, by either button or by
    // Escape, so the machine never stays in its registration state.
    void uiClosed();

public slots:
    void onCourseListChanged(QString courseName) override;
    void updateCourseAndLmsLists(bool send) override;

private:
    struct Completion
    {
        bool complete = true;
        bool noServerTime = false;
    };
    // What a form changes in the record, kept to be put back after a failed
    // send.
    struct FormFields
    {
        QString firstName;
        QString lastName;
        QString email;
        QString institutionId;
        QString institutionName;
    };
    FormFields formFields() const;
    void setFormFields(const FormFields &fields);
    // The record's course lists from the course folders, sorted.
    void refreshLists();
    void buildForm();
    void showWarning(QLineEdit *field, const QString &message);
    void clearWarning();
    void updateRegisterButton();
    // Action 1 of the start window, there only under the updates switch.
    void checkForUpdate();
    // False when there is no state file: the record got its defaults.
    bool completeStoredRecord(Completion &flags);
    void coursesInfo(QStringList &courses, QStringList &lms, QStringList &remotes) const;
    IOperatingSysInfo *osInfo();
    QString versionText() const;
    QJsonObject registrationRequest();
    QJsonObject launchRequest();
    bool foregroundSend();
    void startSender(const QJsonObject &request, bool remind, bool noServerTime, bool launch);

    BallotixNimbManager *nimbManager = nullptr;
    Controller *controller = nullptr; // kept, not used
    BallotixSettings *settings = nullptr;
    BallotixVariables *variables = nullptr;
    MainWindow *mainWindow = nullptr;
    const bool registrationDialogSwitch;
    const bool lmsExtrasSwitch;

    mutable std::recursive_mutex m_mutex;
    // The record, in the order of its keys.
    QString authentication;
    QString id;
    QString applicationId;
    QString email;
    QString firstName;
    QString lastName;
    QString institutionId;
    QString institutionName;
    QJsonArray instructorRemote;
    QString product;
    QString type = QStringLiteral("INSTRUCTOR");
    QString version;
    QString platform;
    QString platformVersion;
    QJsonArray lms;
    QJsonArray course;
    // The local state.
    bool sendSuccess = false;
    QString serverTime;
    QString localTime;

    ErrResp m_errResp;
    // The outcome of the last institution search, apart from the sends', so
    // that a failed send does not pass for a failed search on the next try.
    ErrResp m_searchErrResp;
    std::unique_ptr<IOperatingSysInfo> m_osInfo;

    QRegExpValidator *m_emailValidator = nullptr;
    QLabel *registerImageLabel = nullptr;
    QLabel *whyRegisterLabel = nullptr;
    QLineEdit *firstNameLineEdit = nullptr;
    QLineEdit *lastNameLineEdit = nullptr;
    QLineEdit *emailLineEdit = nullptr;
    QLineEdit *institutionLineEdit = nullptr;
    QLabel *RequiredLabel = nullptr;
    QLabel *institutionHyperlinkLabel = nullptr;
    QPushButton *remindButton = nullptr;
    QPushButton *registerButton = nullptr;
    QLabel *warningLabel = nullptr;
    QLabel *hyperlinkLabel = nullptr;
};
