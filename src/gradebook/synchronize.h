#pragma once

#include "gradebook/registrationmatcher.h"
#include "remotes/sync/irosterstudentlist.h"

#include <QDialog>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class BallotixSettings;
class BallotixVariables;
class ClsRegistrationDownload;
class CourseGradebook;
class QWidget;
class ICloudRosterSource;
class IWebClickerRegistrations;
class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QTimer;
class WebRegistration;

struct Ui_Synchronize
{
    QLabel *label = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *studentDone = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// "Synchronize": looks the course's session remote IDs up one at a time on
// the registration service and writes the registrations that match a
// roster student into the course's RemoteID.csv, asking the instructor
// where the match is not certain. One instance, made at start-up over the
// course gradebook; GUI thread only.
class Synchronize : public QDialog
{
    Q_OBJECT
public:
    Synchronize(IWebClickerRegistrations *zuManager, ICloudRosterSource *cloudRoster,
                BallotixSettings *settings, BallotixVariables *variables, CourseGradebook *gradebook,
                QWidget *parent = nullptr);
    ~Synchronize() override;

    ClsRegistrationDownload *downloader() const { return download; }
    WebRegistration *webRegistration() const { return registration; }
    QTimer *timer() const { return deferTimer; }
    Ui_Synchronize &form() { return *ui; }

    int lookupsDone() const { return studentIndex; }
    int lookupCount() const { return studentCount; }
    int recordsUpdated() const { return updatedCount; }
    bool isFinished() const { return finished; }

    // A cloud ID waits this long before its lookup (milliseconds).
    static constexpr int cloudIdDelay = 10;

public slots:
    void displaySynchronizeWindow();
    void downloadRegistrationDone(int status);
    void timerTimeOut();

protected:
    void changeEvent(QEvent *event) override;

private:
    void finishSynchronization();
    void showProgress();
    void lookUpNext();
    // The ID at index, without "#", becomes the current one.
    void takeRemoteId(int index);
    void lookUpCurrent();
    void writeMatch(RegistrationMatcher::Found how, const QString &remoteId, const QString &studentId);
    void registerRemote(const QString &remoteId, const QString &studentId);
    void endRun();

    Ui_Synchronize *ui;
    CourseGradebook *gradebook;
    LMSRosterStudentList rosterList;
    ClsRegistrationDownload *download;
    WebRegistration *registration;
    QTimer *deferTimer;

    // The run.
    QStringList remoteIds;
    int nextRemoteId = 0;
    QString currentRemoteId;
    int studentIndex = 0;
    int studentCount = 0;
    int updatedCount = 0;
    bool finished = false;
    // Counts runs; a lookup started or a reply heard for a run that has
    // ended does nothing. Zero while no run is open.
    unsigned runNumber = 0;
    bool running = false;

    // The gradebook's lookups as the run began.
    QMap<QString, QString> registeredRemotes;
    RosterLookups roster;
    RegistrationMatcher matcher;
};
