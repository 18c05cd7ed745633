#pragma once

#include "polling/states/stateservices.h"
#include "polling/warning/iregisteredstudents.h"
#include "remotes/remoteidfilehandler.h"
#include "remotes/rollcall/staterollcall.h"
#include "sessions/votesessionstackexporter.h"
#include "shell/settings/settingswidget.h"

#include <QObject>

#include <functional>
#include <memory>

class ActionList;
class BallotixLite;
class LoanClicker;
class Controller;
class MainWindow;

// The settings dialog as the rest of the program sees it. The dialog is
// costly to build and most runs never open it, so it is built on first need:
// its first display or the first question the polling states ask of it.
// Until then the machine's mode and scan status are kept here and handed to
// the dialog when it is built; its frequency-check request is passed on.
class SettingsDialogHost : public QObject, public ISettingsDialog
{
    Q_OBJECT
    Q_PROPERTY(unsigned int mode READ getMode WRITE setMode)
    Q_PROPERTY(unsigned int scanStatus READ getScanStatus WRITE setScanStatus)
public:
    using Maker = std::function<SettingsWidget *()>;
    explicit SettingsDialogHost(Maker maker) : maker(std::move(maker)) {}
    ~SettingsDialogHost() override;
    Q_DISABLE_COPY(SettingsDialogHost)

    // The dialog, built on the first call.
    SettingsWidget *dialog();
    bool isBuilt() const { return built != nullptr; }

    unsigned int getMode() const { return mode; }
    void setMode(unsigned int value);
    unsigned int getScanStatus() const { return scanStatus; }
    void setScanStatus(unsigned int value);

    QChar getSelectedFrequency(int n) override;
    void updateLMSModel() override;

signals:
    void scanNeededSignal();

public slots:
    void displaySettingsWindow() override;

private:
    Maker maker;
    std::unique_ptr<SettingsWidget> built;
    unsigned int mode = 0;
    unsigned int scanStatus = 0;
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

// The course roster for the duplicate-remote warning: the shared roster
// list of LMSManagement, read by the parser of the course's LMS type.
class LMSRosterSource : public IRosterSource
{
public:
    QList<RosterStudent> rosterStudents(const QString &courseFolder, unsigned lmsType) override;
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
