#pragma once

#include "polling/iservicemanager.h"
#include "remotes/sync/iregistrationservices.h"
#include "shell/startwindow/icourseservicemanager.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class BallotixSettings;
class BallotixZuPage;
class BallotixZuSettings;
class WebConfigManager;

// The instructor's account with the legacy web-voting service and whether
// the current course takes part in web voting. The account and course
// requests go through the Controller to the web vote source; without a
// Controller, or without such a source, they answer false or empty. Nothing
// here is saved, and no account field reaches the log.
class BallotixZuManager : public QObject,
                          public IServiceManager,
                          public ICourseServiceManager,
                          public IWebClickerRegistrations
{
    Q_OBJECT
public:
    explicit BallotixZuManager(BallotixSettings *settings, QObject *parent = nullptr);
    ~BallotixZuManager() override;

    void setController(Controller *controller) override;

    // The configuration file is present and the current course is a web course.
    bool isCourseEnabled() override;
    // The start window asks this of the cloud manager; here it is the cached answer.
    bool isNimbCourseEnabled() override;
    // The instructor's names and the current course from the service's course list.
    void loadData() override;
    // The same from the current course's record only.
    void loadDataForOneCourse() override;
    // Clears the course flag when the service removed the course.
    bool deleteWebCourse(const QString &courseName) override;

    // Keeps the seven texts and registers the instructor for the current
    // course; the answer becomes the course flag.
    bool registerInstructor(const QString &email, const QString &password, const QString &firstName,
                            const QString &middleInitial, const QString &lastName, const QString &postalCode,
                            const QString &institution);

    void getUserInfo(QString &email, QString &password, QString &firstName, QString &middleInitial,
                     QString &lastName) const;
    void getInstructorName(QString &firstName, QString &middleInitial, QString &lastName) const;
    void getSchoolInfo(QString &postalCode, QString &institution) const;
    // The Base64 forms the facade sends.
    void getCredentials(std::string &email, std::string &password) const;
    void storeUserInfo(const QString &email, const QString &password);

    QStringList getWebCourseNames();
    QStringList askUnivList(const QString &postalCode, BallotixZuSettings *dialog);
    bool getRegisteredForWebClickerId(const QString &webClickerId, QString &studentId, QString &lastName,
                                      QString &firstName, QString &middleName, BallotixZuSettings *dialog);
    // The registration download's form, without an asking dialog.
    bool getRegisteredForWebClickerId(const QString &webClickerId, QString &studentId, QString &lastName,
                                      QString &firstName, QString &middleName) override;

    // Runs the settings dialog over the page; true when it was submitted.
    bool showSettings(BallotixZuPage *page);

    WebConfigManager *webConfigManager() const { return configManager.get(); }

private:
    void load(bool oneCourse);

    BallotixSettings *settings;
    Controller *controller = nullptr;
    std::unique_ptr<WebConfigManager> configManager;
    QString email;
    QString password;
    QString firstName;
    QString middleInitial;
    QString lastName;
    QString postalCode;
    QString institution;
    bool courseEnabled = false;
};
