#pragma once

#include "core/adminwizardconfig.h"
#include "core/lmsentry.h"
#include "gradebook/rosterimport/rosterimport.h"
#include "gradebook/studentrowinfo.h"
#include "remotes/carddata.h"
#include "sessions/isessionloadcontrol.h"
#include "shell/startwindow/icourseservicemanager.h"
#include "shell/widgets/iunregisteredremotessource.h"

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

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

// The gradebook: a student-by-session score table of the current course,
// built from its roster, its registrations and its session files, which a
// worker thread reads behind a progress dialog. Made once at start-up and
// shown by the machine's gradebook state.
class GradebookWindow : public QMainWindow,
                        public ISessionLoadControl,
                        public IUnregisteredRemotesSource,
                        public IPreviousRegistrations
{
    Q_OBJECT
    Q_PROPERTY(bool displayWin READ getDisplayWin WRITE setDisplayWin)
public:
    // Opens the settings dialog on a page; the dialog is built on first need.
    using SettingsOpener = std::function<void(int page)>;

    GradebookWindow(CourseModel *courseModel, Controller *controller, IWebClickerRegistrations *zuManager,
                    BallotixSettings *settings, SessionLoans *loans, SettingsOpener settingsWidget,
                    QSettings *appSettings,
                    ResumeSessionParser *resumeSessionParser, ActionList *actionList,
                    IDesignStyle *designStyle, BallotixVariables *variables, QSplashScreen *splashScreen,
                    QWidget *parent = nullptr);
    ~GradebookWindow() override;

    static const QString viewText;
    static const QString absentText;
    static const QString typeMultipleChoice;
    static const QString typeNumeric;
    static const QString typeShortAnswer;
    static const QString typeLongAnswer;
    static const QString typeSelfPaced;
    static QString possiblePointsText();
    static QString averagePointsText();
    static QString averagePercentText();
    static QString unknownUserText();
    static QString appLabelText();
    static QString rosterMissingText();

    static bool registrationsArchived;

    // Name lookups for the registration sync, refilled by every roster pass:
    // lower-case "first last" to the lower-case IDs of the students of that
    // name, and the roster's lower-case first and last names.
    QMap<QString, QStringList> rosterNameMap;
    QSet<QString> rosterFirstNames;
    QSet<QString> rosterLastNames;

    bool getDisplayWin() const { return displayWin; }
    void setDisplayWin(bool show);

    void refreshGradebook();
    bool checkRosterFile();
    void clearPreviousRegistrations();
    void replaceRemoteIDRegistration(const QString &remoteId, const QString &studentId);
    void saveLmsProgressIdentifier(const QString &value);
    void showStatusMessage(const QString &message, const QString &labelText, int timeoutMs);
    static QString getQuestionTypeText(const QString &type);

    // Loading.
    bool loadTableData(bool silent);
    bool loadTableDataWork();
    bool loadRosterAndRegistration();
    void clearLoadedData();
    void updateHeaders();
    void setHeaderLabels(const QStringList &captions, const QList<bool> &selfPaced);
    bool checkGradebookSetup();

    // Cell texts.
    static QStringList getFixedColumnHeaders();
    QStringList getSessionColumnHeaders(QList<bool> &selfPaced) const;
    QString getPossiblePointsContent(int column, int session) const;
    QString getAveragePointsContent(int column, int session) const;
    QString getAveragePointsCourseTotal() const;
    QString getAveragePointsSession(int session) const;
    QString getAveragePercentContent(int column, int session) const;
    QString getStudentContent(int column, const QString &name, const QString &studentId,
                              const QString &remoteId, int session, double &performance,
                              double &participation) const;
    QString getStudentCourseAverage(const QString &name, const QString &studentId,
                                    const QString &remoteId) const;
    QString getStudentSessionPoints(const QString &name, const QString &studentId, const QString &remoteId,
                                    int session, double &performance, double &participation) const;
    static QString findLastUsedRemoteIDs(const QStringList &order, const QStringList &candidates,
                                         clsSession *session);
    QStringList getSessionRemoteIDs() const;

    // What the load filled.
    QStandardItemModel *tableModel() const { return model; }
    FreezeTableWidget *table() const { return tableView; }
    MyQProgressDialog *loadingDialog() const { return progressDialog; }
    clsLectures *loadedLectures() const { return lectures; }
    RemoteIDFileHandler *registrations() const { return remoteIdHandler; }
    SessionViewWindow *sessionView() const { return sessionViewWindow; }
    const QMap<int, StudentRowInfo> &getRowStudentMap() const { return rowStudentMap; }
    const QList<LMSEntry> &getRosterEntries() const { return rosterEntries; }
    const QStringList &getUnregisteredAppIDs() const { return unregisteredAppIDs; }
    const QMap<QString, QStringList> &getStudentLoanedRemoteIDs() const { return studentLoanedRemoteIDs; }
    // Lower-case student ID to the remotes (without "#") whose scores the
    // last load put in that student's session cells, each once.
    const QMap<QString, QStringList> &getUsedRemoteIDs() const { return usedRemoteIDs; }
    const QStringList &getStudentDisplayNames() const { return studentDisplayNames; }
    const QStringList &getStudentLastNames() const { return studentLastNames; }
    const QStringList &getStudentFirstNames() const { return studentFirstNames; }
    const QStringList &getStudentIDs() const { return studentIDs; }
    int getAdminWizardIndex() const { return adminWizardIndex; }
    const AdminWizardConfig &getAdminWizardConfig() const { return adminWizardConfig; }

    // What the reports, exports, LMS clients and the registration sync read
    // of the last load.
    const QStringList &getUnregisteredList() const { return uniqueUnregisteredList; }
    QString getLmsProgressIdentifier() const;
    bool getClearPreviousRegistrationsOnSync() const;
    const QMap<QString, QString> &getRemoteIDStudentMap() const;
    QString getLastCourseUsed() const;
    QString getCurrentCoursePath() const;
    const QMap<QString, CardData> &getRegisteredStudents() const;
    const QStringList &getAllSessionRemoteIDs() const;
    bool getUploadAbsentAsZero() const;
    bool getUploadZeroAsZero() const;
    // The program's version text, as the registration search sends it.
    QString getVersionText() const;
    // The LMS set-up in use; an empty record and index -1 when the set-up
    // file holds none.
    AdminWizardConfig getCurrentAdminWizardConfig(int &index) const;
    // Each unregistered ID once, without "#": remote IDs, then app IDs.
    const QStringList &getUniqueUnRegisteredList();
    // Roster students without a registered remote, by lower-case ID.
    QMap<QString, CardData> getUnregisteredStudentInfo() const;
    // Appends the pairs whose remote is not registered yet, student IDs in
    // lower case; false when the file refused them.
    bool appendNewRegistrations(const QMap<QString, QString> &registrations);

    // The roster import's file dialog; the platform's by default.
    void setRosterImportChooser(RosterImport::FileChooser chooser)
    {
        rosterImportChooser = std::move(chooser);
    }

    // ISessionLoadControl: read by the loading thread.
    bool continueLoading() const override { return keepLoading.load(); }
    // IUnregisteredRemotesSource.
    QStringList getUnregisteredRemoteIDs() const override { return unregisteredRemoteIDs; }
    QMap<QString, RosterStudent> getRosterStudents() const override;
    const QMap<QString, QStringList> &getStudentRemoteIDs() const override { return studentRemoteIDs; }
    // IPreviousRegistrations: a new course archives its registrations again.
    void clearPreviousRegistrationsFlag() override { registrationsArchived = false; }

signals:
    void hidden();
    // After every table load; complete is false when it was cancelled.
    void tableLoaded(bool complete);

public slots:
    void setVisible(bool visible) override;
    void handleOneSessionLoaded();
    void handleAllSessionsLoaded();
    void handleRosterImport_Action();
    void actionVideo_TutorialsRequest();
    void actionCustomer_SupportRequest();
    void actionDownloadsRequest();
    void actionBallotix_HelpRequest();
    void statusBarMessageChanged(const QString &message);
    void courseNameEdited(const QString &newCourseName);
    void itemClicked(const QModelIndex &index);
    void onSettingChanged(bool pVarSaveButtonClicked);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslateActions();
    void clearStatus();
    bool runLoad();
    bool loadTableDataOnce();
    bool rosterPass();
    bool cancelLoad(bool releaseLectures);
    bool runRosterImport();
    bool waitForSessions(float step, QThread *worker);
    void setCell(int row, int column, const QString &text, bool nameCell, bool registered);
    void writeRowTotals(int row, double performance, double participation, bool withAverage);
    bool appendUnregisteredRows(int firstRow, int columns, int base, float rowStep, int &value);
    void openHelpPage(const char *key, const char *address);
    void refreshAfterDialog();

    QStandardItemModel *model;
    FreezeTableWidget *tableView;
    QLabel *statusLabel;
    CourseModel *courseModel;
    Controller *controller;
    IWebClickerRegistrations *zuManager;
    BallotixSettings *settings;
    SessionLoans *loans;
    SettingsOpener settingsWidget;
    BallotixOptions *options;
    QSettings *appSettings;
    ResumeSessionParser *resumeSessionParser;
    ActionList *actionList;
    IDesignStyle *designStyle;
    BallotixVariables *variables;
    QSplashScreen *splashScreen;
    Ui_GradebookWindow *ui;
    MyQProgressDialog *progressDialog;
    std::atomic<bool> keepLoading{false};
    bool displayWin = false;
    QString courseTitle;
    RemoteIDFileHandler *remoteIdHandler;
    clsLectures *lectures = nullptr;
    QMap<int, StudentRowInfo> rowStudentMap;
    QMap<QString, QStringList> studentRemoteIDs;
    QMap<QString, QStringList> studentLoanedRemoteIDs;
    // Filled by the const cell function as the load computes the cells.
    mutable QMap<QString, QStringList> usedRemoteIDs;
    QStringList unregisteredRemoteIDs;
    QStringList unregisteredAppIDs;
    QStringList studentDisplayNames;
    QStringList studentLastNames;
    QStringList studentFirstNames;
    QStringList studentIDs;
    QStringList uniqueUnregisteredList;
    QList<LMSEntry> rosterEntries;
    // Made here, without a parent: a window of its own, deleted with this one.
    SessionViewWindow *sessionViewWindow = nullptr;
    int adminWizardIndex = 0;
    AdminWizardConfig adminWizardConfig;

    // A load runs events while it waits; a load asked for meanwhile runs
    // once after it instead of deleting the lectures under the worker.
    bool loading = false;
    bool loadPending = false;
    RosterImport::FileChooser rosterImportChooser;
};
