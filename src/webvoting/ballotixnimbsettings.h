#pragma once

#include "webvoting/webaccountdialog.h"

class BallotixNimbManager;
class BallotixSettings;
class Controller;

// An older form tying the current course to the cloud service: the account,
// the institution and whether the service is allowed for the course. Nothing
// in the program opens it. The cloud manager's university lookup answers
// nothing, so its form check stops at the university.
class BallotixNimbSettings : public WebAccountDialog
{
    Q_OBJECT
public:
    BallotixNimbSettings(BallotixSettings *settings, BallotixNimbManager *manager, Controller *controller,
                         BallotixZuPage *page, QWidget *parent = nullptr);

public slots:
    void manageClicked() override;

protected:
    bool networkReachable(bool pureCheck) override;
    QStringList universities(const QString &postalCode) override;
    void storeUserInfo(const QString &email, const QString &password) override;
    void registerInstructor(const QString &email, const QString &password, const QString &firstName,
                            const QString &middleInitial, const QString &lastName, const QString &postalCode,
                            const QString &university) override;
    void deleteCurrentCourse() override;

private:
    void loadStoredAccount();

    BallotixSettings *settings;
    BallotixNimbManager *manager;
    Controller *controller;
};
