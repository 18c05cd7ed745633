#pragma once

#include "engine/qt/errresp.h"
#include "engine/vote/webservercourse.h"
#include "lmssync/iinstitutionsearch.h"
#include "polling/iservicemanager.h"
#include "shell/startwindow/icourseservicemanager.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class BallotixSettings;
class NimbConfigManager;

// The user interface's entry to the cloud polling service: owns the account
// store, decides whether the current course is a cloud course (by logging
// in with the stored account and asking for the course), and passes the
// interface's cloud requests to the Controller, which hands them to the
// cloud vote source.
class BallotixNimbManager : public QObject,
                            public IServiceManager,
                            public ICourseServiceManager,
                            public IInstitutionSearch
{
    Q_OBJECT
public:
    explicit BallotixNimbManager(BallotixSettings *settings, QObject *parent = nullptr);
    ~BallotixNimbManager() override;

    void setController(Controller *controller) override;
    // The dialogs send their requests through it; null until set.
    Controller *getController() const { return controller; }

    // Decides and caches whether the current course is a cloud course.
    bool isNimbCourseEnabled() override;
    // The cached answer; false at once when the account file is unreadable.
    bool isCourseEnabled() override;
    // The start window's refreshes decide the flag anew.
    void loadData() override;
    void loadDataForOneCourse() override;
    // Asks the web-voting service (the Controller's web source) to remove
    // the course; success clears the course flag.
    bool deleteWebCourse(const QString &courseName) override;

    void getClickerNimbInfoInstr(QString &email, QString &password, QString &firstName, QString &middleName,
                                 QString &lastName);
    void getClickerNimbInfo(QString &firstName, QString &middleName, QString &lastName);
    void getEncodedCredentials(std::string &email, std::string &password);
    void getInstructorName(QString &firstName, QString &lastName);
    // The postal code and university the last registration kept.
    void getSchoolInfo(QString &postalCode, QString &university) const;
    void storeUserInfo(const QString &email, const QString &password);
    // Keeps the postal code and university (nothing reads the other texts
    // back) and registers the current course through the Controller's web
    // source; the answer becomes the course flag.
    bool registerInstructor(const QString &email, const QString &password, const QString &firstName,
                            const QString &middleInitial, const QString &lastName, const QString &postalCode,
                            const QString &university);
    // The names of the cloud course list.
    QStringList askCourseList();
    // The Controller has no university lookup for the cloud: always empty.
    QStringList askUnivList(const QString &postalCode);

    QString createWebCourse(WebServerCourse &course, ErrResp &err);
    QString createInstructorRegistrationRecord(const QJsonObject &record, const QString &text, bool flag,
                                               ErrResp &err, bool secure);
    QString updateInstructorRegistrationRecord(const QJsonObject &record, const QString &text, bool flag,
                                               ErrResp &err, bool secure);
    QString instructorRegistrationRecordUponLaunch(const QJsonObject &record, const QString &text, bool flag,
                                                   ErrResp &err, bool secure);
    QString getInstructorRegistrationServerTime(QJsonObject &result, bool flag, ErrResp &err, bool secure);
    bool searchInstitutions(QJsonObject &result, const QString &text, ErrResp &err) override;
    QString sendEventBeacon(const QJsonObject &beacon, const QString &text, bool flag, ErrResp &err,
                            bool secure);

    NimbConfigManager *accountStore() const { return configManager.get(); }

private:
    BallotixSettings *settings;
    std::unique_ptr<NimbConfigManager> configManager;
    Controller *controller = nullptr;
    QString instructorFirstName;
    QString instructorLastName;
    QString postalCode;
    QString university;
    bool courseEnabled = false;
};
