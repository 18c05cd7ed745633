#pragma once

#include "polling/states/stateservices.h"
#include "polling/warning/iregisteredstudents.h"
#include "remotes/remoteidfilehandler.h"
#include "remotes/rollcall/staterollcall.h"
#include "sessions/votesessionstackexporter.h"

class ActionList;
class BallotixLite;
class LoanClicker;
class Controller;
class MainWindow;
class SettingsWidget;

// What the polling states ask of the settings dialog.
class SettingsDialogServices : public ISettingsDialog
{
public:
    explicit SettingsDialogServices(SettingsWidget *dialog) : dialog(dialog) {}
    QChar getSelectedFrequency(int n) override;
    void displaySettingsWindow() override;
    void updateLMSModel() override;

private:
    SettingsWidget *dialog;
};

// The course's remote registrations, read from its "RemoteID.csv", for the
// duplicate-remote warning.
class CourseRegistrations : public IRemoteIDRegistrations
{
public:
    void clear() override { handler.clear(); }
    void loadRegisteredStudents(const QString &courseFolder) override;
    void addRosterStudent(const QString &firstName, const QString &lastName,
                          const QString &studentId) override;
    bool getRemoteIDsOfStudent(const QString &studentId, QStringList *remoteIds) override;

private:
    RemoteIDFileHandler handler;
};

// The course roster for the duplicate-remote warning. The roster-file
// readers are not part of this build, so no course has a roster yet.
class NoRoster : public IRosterSource
{
public:
    QList<RosterStudent> rosterStudents(const QString &, unsigned) override { return {}; }
};

// The toolbar's demographic question and the loans, as the session file
// writer asks for them.
class ExportPeers : public ISessionExportPeers
{
public:
    explicit ExportPeers(BallotixLite *toolbar) : toolbar(toolbar) {}
    QString currentDemographicsQuestion(bool *runEnded) override;
    // The borrower's student ID of a remote on loan, empty otherwise.
    QString loanedTo(const QString &remoteId) override;

    // The loaned-remote dialog, which keeps the session's loans.
    LoanClicker *loans = nullptr;

private:
    BallotixLite *toolbar;
};

// The roll-call beacon, on a thread of its own. The Controller keeps no
// class-section number yet, so the beacon names none.
class RollCallBeacon : public IRollCallBeacon
{
public:
    explicit RollCallBeacon(Controller *controller) : controller(controller) {}
    void rollCallStarted() override;

private:
    Controller *controller;
};
