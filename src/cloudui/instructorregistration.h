#pragma once

#include "core/iinstructorregistration.h"
#include "engine/qt/errresp.h"

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class BallotixNimbManager;
class BallotixSettings;
class BallotixVariables;
class Controller;
class IOperatingSysInfo;
class MainWindow;
class QUuid;

// The voluntary instructor registration: the record that describes this
// installation (and, once a form stored them, the instructor), its state
// file "./Resources/instructor_registration.json", and its sends to the
// registration service, in the foreground from a form and in the background
// on a SendInstructorRegistrationInfoThread each. One recursive mutex guards
// the record, the local state and the state file; it is never held across a
// request. The access tokens are installation settings and never reach the
// state file or a log.
class InstructorRegistration : public QDialog, public IInstructorRegistration
{
    Q_OBJECT
public:
    static const QString stateFilePath;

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

signals:
    // Emitted whenever the dialog closes, by either button or by Escape, so
    // the machine never stays in its registration state.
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
    std::unique_ptr<IOperatingSysInfo> m_osInfo;
};
