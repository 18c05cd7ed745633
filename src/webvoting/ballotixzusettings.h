#pragma once

#include "webvoting/webaccountdialog.h"

class BallotixSettings;
class BallotixZuManager;
class Controller;

// The web-voting account form: registers the instructor with the web-voting
// service for the current course and says whether the course takes part.
// Its page is its parent and shows the outcome.
class BallotixZuSettings : public WebAccountDialog
{
    Q_OBJECT
public:
    BallotixZuSettings(BallotixZuManager *manager, BallotixSettings *settings, Controller *controller,
                       BallotixZuPage *page);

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
    void loadFields();

    BallotixZuManager *manager;
    BallotixSettings *settings;
    Controller *controller;
};
