/*
 * Declares a window that puts a course's scores into a table and stands between other code and the
 * CourseGradebook holding the data. Calls about registrations, rosters and remote IDs pass
 * straight through the course pointer, while the table, the dialogs and the LMS set-up record are
 * kept here. Control also runs the other way: as a LoadObserver the window is told of a load's
 * start, progress and end, and is asked whether it was cancelled. Three further interfaces let
 * other code use the window without knowing its class. The gradebook may be borrowed or owned, but
 * is reached through course in both cases.
 */
#pragma once

#include "core/adminwizardconfig.h"
#include "core/ipreviousregistrations.h"
#include "core/lmsentry.h"
#include "gradebook/model/coursegradebook.h"
#include "gradebook/model/studentrowinfo.h"
#include "gradebook/rosterimport/rosterimport.h"
#include "polling/warning/iunregisteredremotessource.h"
#include "remotes/carddata.h"
#include "sessions/isessionloadcontrol.h"

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Forward declarations are enough here because the header uses these types only through pointers.
// Code that calls into one of them, or deletes one, has to include its full header.
class ActionList;
class BallotixOptions;
class BallotixSettings;
class BallotixVariables;
class clsLectures;
class clsSession;
class Controller;
class CourseModel;
class FreezeTableWidget;
class IDesignStyle;
class IWebClickerRegistrations;
class MyQProgressDialog;
class QLabel;
class QSettings;
class SessionLoans;
class QSplashScreen;
class QStandardItemModel;
class QThread;
class RemoteIDFileHandler;
class ResumeSessionParser;
class SessionViewWindow;
struct Ui_GradebookWindow;

// The gradebook window: the student-by-session score table of the current
// course, a view of its CourseGradebook, which loads the course and computes
// the scores. Shown by the machine's gradebook state. The members below that
// only read the course forward to the gradebook.
class GradebookWindow : public QMainWindow,
                        public ISessionLoadControl,
                        public IUnregisteredRemotesSource,
                        public IPreviousRegistrations,
                        private CourseGradebook::LoadObserver
{
    Q_OBJECT
    Q_PROPERTY(bool displayWin READ getDisplayWin WRITE setDisplayWin)
public:
    // Opens the settings dialog on a page; the dialog is built on first need.
    using SettingsOpener = std::function<void(int page)>;

    // A view of gradebook, which outlives it.
    GradebookWindow(CourseGradebook *gradebook, CourseModel *courseModel, Controller *controller,
                    IWebClickerRegistrations *zuManager, BallotixSettings *settings, SessionLoans *loans,
                    SettingsOpener settingsWidget, QSettings *appSettings,
                    ResumeSessionParser *resumeSessionParser, ActionList *actionList,
                    IDesignStyle *designStyle, BallotixVariables *variables, QSplashScreen *splashScreen,
                    QWidget *parent = nullptr);
    // With a course gradebook of its own.
    GradebookWindow(CourseModel *courseModel, Controller *controller, IWebClickerRegistrations *zuManager,
                    BallotixSettings *settings, SessionLoans *loans, SettingsOpener settingsWidget,
                    QSettings *appSettings, ResumeSessionParser *resumeSessionParser, ActionList *actionList,
                    IDesignStyle *designStyle, BallotixVariables *variables, QSplashScreen *splashScreen,
                    QWidget *parent = nullptr);
    // Defined out of line because SessionViewWindow and Ui_GradebookWindow are incomplete types
    // here. Deleting an object through a pointer to an incomplete type can skip its destructor, so
    // the body belongs where the full types are known.
    ~GradebookWindow() override;

    // Hands out a non-const pointer even from a const window, so a caller can change the course
    // through it. A gradebook the window owns dies with the window, so don't keep the pointer
    // longer than that.
    CourseGradebook *gradebook() const { return course; }

    static const QString viewText;
    // This and the type texts below are references, not strings of their own: each names a QString
    // defined elsewhere, and has to be bound to it where the static member is defined.
    static const QString &absentText;
    static const QString &typeMultipleChoice;
    static const QString &typeNumeric;
    static const QString &typeShortAnswer;
    static const QString &typeLongAnswer;
    static const QString &typeSelfPaced;
    static QString possiblePointsText();
    static QString averagePointsText();
    static QString averagePercentText();
    // Taken from the gradebook instead of being spelled again here, so a text shown by the window
    // and one compared in the gradebook cannot drift apart.
    static QString unknownUserText() { return CourseGradebook::unknownUserText(); }
    static QString appLabelText() { return CourseGradebook::appLabelText(); }
    static QString rosterMissingText();

    // A non-const reference shared by all windows: assigning to it changes the bool it is bound
    // to, not a copy held by this class.
    static bool &registrationsArchived;

    // The gradebook's name lookups for the registration sync.
    QMap<QString, QStringList> &rosterNameMap;
    // Like rosterNameMap above, this is a reference declared ahead of course, and members are
    // initialised in order of declaration. Constructors must therefore bind these from the
    // gradebook parameter; reading course at that point would use a pointer not yet set.
    QSet<QString> &rosterFirstNames;
    QSet<QString> &rosterLastNames;

    // Returns the stored flag, which is separate from QWidget's isVisible().
    bool getDisplayWin() const { return displayWin; }
    void setDisplayWin(bool show);

    void refreshGradebook();
    bool checkRosterFile();
    // Not the same as clearPreviousRegistrationsFlag further down: each forwards to its own
    // gradebook method, and the flag version is the one that implements the interface.
    void clearPreviousRegistrations() { course->clearPreviousRegistrations(); }
    void replaceRemoteIDRegistration(const QString &remoteId, const QString &studentId)
    {
        course->replaceRemoteIDRegistration(remoteId, studentId);
    }
    void saveLmsProgressIdentifier(const QString &value) { course->saveLmsProgressIdentifier(value); }
    // Goes to the gradebook, not to the private showStatus, although both take the same three
    // arguments.
    void showStatusMessage(const QString &message, const QString &labelText, int timeoutMs)
    {
        course->showStatusMessage(message, labelText, timeoutMs);
    }
    static QString getQuestionTypeText(const QString &type)
    {
        return CourseGradebook::getQuestionTypeText(type);
    }

    // Loading.
    bool loadTableData(bool silent);
    bool loadTableDataWork();
    bool loadRosterAndRegistration() { return course->loadRosterAndRegistration(); }
    void clearLoadedData() { course->clearLoadedData(); }
    void updateHeaders();
    void setHeaderLabels(const QStringList &captions, const QList<bool> &selfPaced);
    // Shows the tool-bar actions of the roster source and, unless told not
    // to ask, asks once per LMS set-up whether to set the gradebook up.
    bool checkGradebookSetup(bool mayAsk = true);

    // Cell texts: the gradebook's numbers, formatted.
    static QStringList getFixedColumnHeaders();
    // Gives two results: the captions as the return value and the self-paced flags through
    // selfPaced. Together they have the types setHeaderLabels takes.
    QStringList getSessionColumnHeaders(QList<bool> &selfPaced) const;
    QString getPossiblePointsContent(int column, int session) const;
    QString getAveragePointsContent(int column, int session) const;
    QString getAveragePointsCourseTotal() const;
    QString getAveragePointsSession(int session) const;
    QString getAveragePercentContent(int column, int session) const;
    // performance and participation are non-const references, so the caller must pass variables of
    // its own besides using the returned text. getStudentSessionPoints takes the same pair, but
    // has no column argument.
    QString getStudentContent(int column, const QString &name, const QString &studentId,
                              const QString &remoteId, int session, double &performance,
                              double &participation) const;
    QString getStudentCourseAverage(const QString &name, const QString &studentId,
                                    const QString &remoteId) const;
    QString getStudentSessionPoints(const QString &name, const QString &studentId, const QString &remoteId,
                                    int session, double &performance, double &participation) const;
    // Static, so it can be called without a window; the order, the candidates and the session all
    // come from the caller.
    static QString findLastUsedRemoteIDs(const QStringList &order, const QStringList &candidates,
                                         clsSession *session)
    {
        return CourseGradebook::findLastUsedRemoteIDs(order, candidates, session);
    }
    QStringList getSessionRemoteIDs() const { return course->getSessionRemoteIDs(); }

    // What the load filled.
    QStandardItemModel *tableModel() const { return model; }
    FreezeTableWidget *table() const { return tableView; }
    MyQProgressDialog *loadingDialog() const { return progressDialog; }
    clsLectures *loadedLectures() const { return course->loadedLectures(); }
    RemoteIDFileHandler *registrations() const { return course->registrations(); }
    // Null until a session view has been made, so test it before use.
    SessionViewWindow *sessionView() const { return sessionViewWindow; }
    // Passed on by reference from the gradebook without a copy, as are the lists and maps below
    // that return a const reference. Copy one if it must stay unchanged across a later load.
    const QMap<int, StudentRowInfo> &getRowStudentMap() const { return course->getRowStudentMap(); }
    const QList<LMSEntry> &getRosterEntries() const { return course->getRosterEntries(); }
    const QStringList &getUnregisteredAppIDs() const { return course->getUnregisteredAppIDs(); }
    const QMap<QString, QStringList> &getStudentLoanedRemoteIDs() const
    {
        return course->getStudentLoanedRemoteIDs();
    }
    const QMap<QString, QStringList> &getUsedRemoteIDs() const { return course->getUsedRemoteIDs(); }
    const QStringList &getStudentDisplayNames() const { return course->getStudentDisplayNames(); }
    const QStringList &getStudentLastNames() const { return course->getStudentLastNames(); }
    const QStringList &getStudentFirstNames() const { return course->getStudentFirstNames(); }
    const QStringList &getStudentIDs() const { return course->getStudentIDs(); }
    int getAdminWizardIndex() const { return adminWizardIndex; }
    // The current set-up as the last set-up check read it, without its saved
    // credentials (getCurrentAdminWizardConfig reads them).
    const AdminWizardConfig &getAdminWizardConfig() const { return adminWizardConfig; }

    const QStringList &getUnregisteredList() const { return course->getUnregisteredList(); }
    QString getLmsProgressIdentifier() const { return course->getLmsProgressIdentifier(); }
    bool getClearPreviousRegistrationsOnSync() const { return course->getClearPreviousRegistrationsOnSync(); }
    const QMap<QString, QString> &getRemoteIDStudentMap() const { return course->getRemoteIDStudentMap(); }
    QString getLastCourseUsed() const { return course->getLastCourseUsed(); }
    QString getCurrentCoursePath() const { return course->getCurrentCoursePath(); }
    const QMap<QString, CardData> &getRegisteredStudents() const { return course->getRegisteredStudents(); }
    const QStringList &getAllSessionRemoteIDs() const { return course->getAllSessionRemoteIDs(); }
    bool getUploadAbsentAsZero() const { return course->getUploadAbsentAsZero(); }
    bool getUploadZeroAsZero() const { return course->getUploadZeroAsZero(); }
    QString getVersionText() const { return course->getVersionText(); }
    // The LMS set-up in use; an empty record and index -1 when the set-up
    // file holds none.
    AdminWizardConfig getCurrentAdminWizardConfig(int &index) const;
    // Unlike its neighbours this is not const, so it cannot be called through a const
    // GradebookWindow.
    const QStringList &getUniqueUnRegisteredList() { return course->getUniqueUnRegisteredList(); }
    QMap<QString, CardData> getUnregisteredStudentInfo() const
    {
        return course->getUnregisteredStudentInfo();
    }
    // Inside the body the parameter hides the member function registrations(); use
    // this->registrations() if the file handler is ever needed here.
    bool appendNewRegistrations(const QMap<QString, QString> &registrations)
    {
        return course->appendNewRegistrations(registrations);
    }

    // The roster import's file dialog; the platform's by default.
    void setRosterImportChooser(RosterImport::FileChooser chooser)
    {
        rosterImportChooser = std::move(chooser);
    }

    // ISessionLoadControl.
    bool continueLoading() const override { return course->continueLoading(); }
    // IUnregisteredRemotesSource.
    QStringList getUnregisteredRemoteIDs() const override { return course->getUnregisteredRemoteIDs(); }
    QMap<QString, RosterStudent> getRosterStudents() const override { return course->getRosterStudents(); }
    const QMap<QString, QStringList> &getStudentRemoteIDs() const override
    {
        return course->getStudentRemoteIDs();
    }
    // IPreviousRegistrations.
    void clearPreviousRegistrationsFlag() override { course->clearPreviousRegistrationsFlag(); }

signals:
    void hidden();
    // After every table load; complete is false when it was cancelled.
    void tableLoaded(bool complete);

public slots:
    // QWidget's show() and hide() both arrive here, since setVisible is virtual. The override has
    // to call QMainWindow::setVisible, or the window's state would not change.
    void setVisible(bool visible) override;
    void handleOneSessionLoaded();
    void handleAllSessionsLoaded();
    void handleRosterImport_Action();
    void actionVideo_TutorialsRequest();
    void actionCustomer_SupportRequest();
    void actionDownloadsRequest();
    void actionBallotix_HelpRequest();
    // Has the signature of QStatusBar::messageChanged, which also fires with an empty text when a
    // temporary message goes away.
    void statusBarMessageChanged(const QString &message);
    void courseNameEdited(const QString &newCourseName);
    // A QModelIndex is only good until the model changes, so take the row and column from it
    // before anything that refills the table.
    void itemClicked(const QModelIndex &index);
    void onSettingChanged(bool pVarSaveButtonClicked);

protected:
    // Accepting the event hides the window; the object is deleted only if Qt::WA_DeleteOnClose is
    // set.
    void closeEvent(QCloseEvent *event) override;
    // Receives QEvent::LanguageChange among other changes of state. Events should be passed on to
    // QMainWindow so that Qt's own handling still runs.
    void changeEvent(QEvent *event) override;

private:
    // The raw pointer and the owner are separate arguments, so a borrowed gradebook can come with
    // an empty owner. Argument evaluation order is not fixed: calling get() and moving the same
    // unique_ptr in one call may yield null, so take the raw pointer first.
    GradebookWindow(CourseGradebook *gradebook, std::unique_ptr<CourseGradebook> owned,
                    CourseModel *courseModel, Controller *controller, IWebClickerRegistrations *zuManager,
                    BallotixSettings *settings, SessionLoans *loans, SettingsOpener settingsWidget,
                    QSettings *appSettings, ResumeSessionParser *resumeSessionParser, ActionList *actionList,
                    IDesignStyle *designStyle, BallotixVariables *variables, QSplashScreen *splashScreen,
                    QWidget *parent);

    // CourseGradebook::LoadObserver: the progress dialog.
    void loadStarted() override;
    void loadProgress(int value) override;
    // The answer goes back as a return value, so a cancel is noticed when the load next asks, not
    // at the moment of the click.
    bool loadCancelled() override;
    void loadEnded() override;

    void showLoaded(bool complete);
    void fillTable();
    void showStatus(const QString &message, const QString &labelText, int timeoutMs);
    void retranslateActions();
    void clearStatus();
    bool runRosterImport();
    void setCell(int row, int column, const QString &text, bool nameCell, bool registered);
    void openHelpPage(const char *key, const char *address);
    void refreshAfterDialog();

    // Empty when the gradebook is borrowed, so use course for access. Members are destroyed before
    // QWidget deletes its child widgets, so a child's destructor must not touch an owned
    // gradebook.
    std::unique_ptr<CourseGradebook> ownGradebook;
    // Points to the borrowed or the owned gradebook. The inline forwarders dereference it without
    // a test, so it must be non-null for the window's whole life.
    CourseGradebook *course;
    QStandardItemModel *model;
    FreezeTableWidget *tableView;
    QLabel *statusLabel;
    CourseModel *courseModel;
    Controller *controller;
    IWebClickerRegistrations *zuManager;
    BallotixSettings *settings;
    SessionLoans *loans;
    // A callable taking a page number, not a widget. Calling an empty std::function throws
    // std::bad_function_call, so a real opener has to be supplied.
    SettingsOpener settingsWidget;
    // Unlike the pointers around it, this one is not a constructor parameter and has no default,
    // so it must be set from another source before it is read.
    BallotixOptions *options;
    QSettings *appSettings;
    ResumeSessionParser *resumeSessionParser;
    ActionList *actionList;
    IDesignStyle *designStyle;
    BallotixVariables *variables;
    QSplashScreen *splashScreen;
    Ui_GradebookWindow *ui;
    MyQProgressDialog *progressDialog;
    bool displayWin = false;
    QString courseTitle;
    // Made here, without a parent: a window of its own, deleted with this one.
    SessionViewWindow *sessionViewWindow = nullptr;
    // Starts at 0, whereas getCurrentAdminWizardConfig reports -1 when there is no set-up. A 0
    // here therefore does not prove that a set-up exists.
    int adminWizardIndex = 0;
    AdminWizardConfig adminWizardConfig;
    RosterImport::FileChooser rosterImportChooser;
};
