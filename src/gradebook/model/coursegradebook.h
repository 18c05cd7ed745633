#pragma once

#include "core/adminwizardconfig.h"
#include "core/ipreviousregistrations.h"
#include "core/lmsentry.h"
#include "gradebook/model/sessionpoints.h"
#include "gradebook/model/studentrowinfo.h"
#include "polling/warning/iunregisteredremotessource.h"
#include "remotes/carddata.h"
#include "sessions/isessionloadcontrol.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>

class BallotixSettings;
class BallotixVariables;
class QSettings;
class QThread;
class RemoteIDFileHandler;
class clsLectures;
class clsSession;

// The open course as the gradebook sees it: its roster, its registrations,
// its loaded sessions and every student's points, computed once per load by
// the gradebook's rules. The window shows it; the reports, exports, LMS
// clients and the registration sync read it. GUI thread only, except the
// session files, which a worker thread reads during a load.
class CourseGradebook : public QObject,
                        public ISessionLoadControl,
                        public IUnregisteredRemotesSource,
                        public IPreviousRegistrations
{
    Q_OBJECT
public:
    // Shows a load's progress and says when the user cancelled it.
    class LoadObserver
    {
    public:
        virtual ~LoadObserver() = default;
        virtual void loadStarted() = 0;
        virtual void loadProgress(int value) = 0;
        virtual bool loadCancelled() = 0;
        virtual void loadEnded() = 0;
    };

    // A student's (or an unregistered ID's) points in one session; present
    // false: absent, no points.
    using Points = SessionPoints;

    enum class RowKind { Student, AppId, RemoteId };

    // One row of the score table, below its four header rows.
    struct ScoreRow
    {
        RowKind kind = RowKind::Student;
        QString name;      // "last, first" of a student; empty otherwise
        QString studentId; // lower case; empty for an unregistered ID
        QString remoteId;  // an unregistered ID in "#" form; empty for a student
        bool registered = false;
        QVector<Points> sessions;
        double performance = 0;
        double participation = 0;
        double total = 0;
        double courseAverage = 0; // percent
    };

    // The course-wide columns and each session's value of one summary row.
    struct Summary
    {
        double total = 0;
        double performance = 0;
        double participation = 0;
        QVector<double> sessions;
    };

    static constexpr int headerRows = 4;
    static constexpr int fixedColumns = 5;
    static constexpr int appIdLength = 36;

    static const QString absentText;
    static const QString typeMultipleChoice;
    static const QString typeNumeric;
    static const QString typeShortAnswer;
    static const QString typeLongAnswer;
    static const QString typeSelfPaced;
    static QString unknownUserText();
    static QString appLabelText();
    static QString getQuestionTypeText(const QString &type);

    static bool registrationsArchived;

    CourseGradebook(BallotixSettings *settings, BallotixVariables *variables, QSettings *appSettings,
                    QObject *parent = nullptr);
    ~CourseGradebook() override;

    void setLoadObserver(LoadObserver *observer) { this->observer = observer; }
    // What the loading thread asks before every session file; the view may
    // stand in (its answer forwards here). This gradebook by default.
    void setSessionLoadControl(const ISessionLoadControl *control) { loadControl = control; }

    // Loading. load() reads the roster, the registrations and the session
    // files and computes the scores; false when cancelled or refused. A load
    // asked for while one runs, or while a report run holds the course,
    // follows once that ends.
    bool load();
    bool loadRosterAndRegistration();
    void clearLoadedData();
    bool isLoading() const { return loading; }
    bool isLoaded() const { return lectures != nullptr; }

    // A report run holds the course: nothing is reloaded or released until
    // the last hold is let go.
    void hold();
    void release();
    bool isHeld() const { return holds > 0; }

    // Reload after another part changed the course's files.
    void refreshGradebook() { load(); }

    // The LMS set-up of "LMS_Wizard.xml" the course's setting names, else the
    // first; index receives its position, -1 when the file holds none.
    AdminWizardConfig getCurrentAdminWizardConfig(int &index) const;

    // Whether the course's LMS type wants a roster file it does not have.
    bool isRosterFileMissing() const;

    // Registrations.
    void clearPreviousRegistrations();
    void replaceRemoteIDRegistration(const QString &remoteId, const QString &studentId);
    // Appends the pairs whose remote is not registered yet, student IDs in
    // lower case; false when the file refused them.
    bool appendNewRegistrations(const QMap<QString, QString> &registrations);

    void saveLmsProgressIdentifier(const QString &value);
    // Asks whoever shows the course to show a status message.
    void showStatusMessage(const QString &message, const QString &labelText, int timeoutMs);

    // Scores, by the gradebook's rules; the session's cap and participation
    // are in them. A roster student's points in session i: of the one
    // remote that counts for the student there (registered or lent).
    Points studentSessionPoints(const QString &studentId, int session) const;
    // An unregistered ID's points: absent where it was lent.
    Points remoteSessionPoints(const QString &remoteId, int session) const;
    // Percent of the course's possible points; a student's remotes add up.
    double studentCourseAverage(const QString &studentId, const QString &remoteId) const;
    static QString findLastUsedRemoteIDs(const QStringList &order, const QStringList &candidates,
                                         clsSession *session);

    // What the last load computed.
    const QList<ScoreRow> &scoreRows() const { return rows; }
    // The row of a roster student (lower-case ID) or of an unregistered ID
    // (as the unregistered lists hold it); null where the last load made none.
    const ScoreRow *studentScoreRow(const QString &studentId) const;
    const ScoreRow *unregisteredScoreRow(const QString &remoteId) const;
    // The row shown at table row r (from headerRows on); null outside.
    const ScoreRow *scoreRowAt(int tableRow) const;
    // Its name cell: the name, else the student ID, else the bare ID or
    // "Unknown Ballotix user" for an app ID.
    static QString rowName(const ScoreRow &row);
    const Summary &possiblePoints() const { return possible; }
    const Summary &averagePoints() const { return average; }
    const Summary &averagePercent() const { return averagePercentage; }
    bool unregisteredShownFirst() const { return unregisteredFirst; }

    // What the load filled.
    clsLectures *loadedLectures() const { return lectures; }
    RemoteIDFileHandler *registrations() const { return remoteIdHandler; }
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
    QStringList getSessionRemoteIDs() const;

    // Name lookups for the registration sync, refilled by every roster pass:
    // lower-case "first last" to the lower-case IDs of the students of that
    // name, and the roster's lower-case first and last names.
    QMap<QString, QStringList> rosterNameMap;
    QSet<QString> rosterFirstNames;
    QSet<QString> rosterLastNames;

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
    // Each unregistered ID once, without "#": remote IDs, then app IDs.
    const QStringList &getUniqueUnRegisteredList();
    // Roster students without a registered remote, by lower-case ID.
    QMap<QString, CardData> getUnregisteredStudentInfo() const;

    BallotixSettings *courseSettings() const { return settings; }

    // ISessionLoadControl: read by the loading thread.
    bool continueLoading() const override { return keepLoading.load(); }
    // IUnregisteredRemotesSource.
    QStringList getUnregisteredRemoteIDs() const override { return unregisteredRemoteIDs; }
    QMap<QString, RosterStudent> getRosterStudents() const override;
    const QMap<QString, QStringList> &getStudentRemoteIDs() const override { return studentRemoteIDs; }
    // IPreviousRegistrations: a new course archives its registrations again.
    void clearPreviousRegistrationsFlag() override { registrationsArchived = false; }

signals:
    // After every load; complete is false when it was cancelled.
    void loaded(bool complete);
    void statusMessage(const QString &message, const QString &labelText, int timeoutMs);

private:
    bool runLoad();
    bool loadOnce();
    bool rosterPass();
    bool cancelLoad(bool releaseLectures);
    bool waitForSessions(float step, QThread *worker);
    void computeSummaries();
    bool computeRows(float rowStep, int base, int &value);
    bool computeUnregisteredRows(float rowStep, int base, int &value);
    ScoreRow scoreRow(RowKind kind, const QString &name, const QString &studentId, const QString &remoteId,
                      bool registered) const;
    bool reportRows(int done, int rowBase, float rowStep, int &value);
    void releaseLectures();
    void clearRows();
    // Empties the roster lists and the row map; fill: refills the lists.
    void fillRosterLists(bool fill);

    BallotixSettings *settings;
    BallotixVariables *variables;
    QSettings *appSettings;
    LoadObserver *observer = nullptr;
    const ISessionLoadControl *loadControl = nullptr;
    std::atomic<bool> keepLoading{false};
    RemoteIDFileHandler *remoteIdHandler;
    clsLectures *lectures = nullptr;
    QMap<int, StudentRowInfo> rowStudentMap;
    QMap<QString, QStringList> studentRemoteIDs;
    QMap<QString, QStringList> studentLoanedRemoteIDs;
    // Filled by the const score function as the load computes the rows.
    mutable QMap<QString, QStringList> usedRemoteIDs;
    QStringList unregisteredRemoteIDs;
    QStringList unregisteredAppIDs;
    QStringList studentDisplayNames;
    QStringList studentLastNames;
    QStringList studentFirstNames;
    QStringList studentIDs;
    QStringList uniqueUnregisteredList;
    QList<LMSEntry> rosterEntries;
    QList<ScoreRow> rows;
    // Where each student's and each unregistered ID's row is in rows.
    QHash<QString, int> studentRowIndex;
    QHash<QString, int> unregisteredRowIndex;
    Summary possible;
    Summary average;
    Summary averagePercentage;
    bool unregisteredFirst = false;

    // A load runs events while it waits; a load asked for meanwhile runs
    // once after it instead of deleting the lectures under the worker.
    bool loading = false;
    bool loadPending = false;
    int holds = 0;
    bool releasePending = false;
};
