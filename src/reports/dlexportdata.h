#pragma once

#include "core/lmsentry.h"
#include "gradebook/model/sessionpoints.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class BallotixSettings;
class BallotixVariables;
class clsLectures;
class clsSession;
class DLPointsData;
class CourseGradebook;
class RemoteIDFileHandler;

// The score tables of a course's sessions: the general export, the grade
// import layout of the course's LMS and the upload table the LMS clients
// send. A table maps a row number to its cells, row 0 the header; cells are
// plain values, the writers quote them.
class DLExportData : public QObject
{
    Q_OBJECT
public:
    using Table = QMap<int, QStringList>;

    DLExportData(BallotixSettings *settings, BallotixVariables *variables, CourseGradebook *gradebook);
    ~DLExportData() override;

    // Binds the object to the course the gradebook shows: its sessions (read
    // from the course folder when the window holds none), roster and
    // registrations. Runs before any build.
    void loadCourseData();
    int getSessionCount() const;
    clsSession *getSession(int index) const;

    bool buildExportTable(Table &table, const QMap<int, QStringList> &selectedSessions, bool lastName,
                          bool firstName, bool studentId, bool remoteId, int sessionMode, int pointsMode);
    bool buildLmsExportTable(Table &table, Table &sessionInfoTable,
                             const QMap<int, QStringList> &selectedSessions, bool lastName, bool firstName,
                             bool studentId, bool remoteId, int sessionMode, int pointsMode);
    bool buildUploadScoresTable(Table &table, Table &sessionInfoTable,
                                const QMap<int, QStringList> &selectedSessions, bool lastName, bool firstName,
                                bool studentId, bool remoteId, int sessionMode, int pointsMode);

    static QStringList getLmsSpecificHeader(unsigned lmsType);
    static QString getLmsSpecificHeaderPostFix(unsigned lmsType, const QString &points);
    static QString getLmsSessionDate(unsigned lmsType, const QString &date);
    QStringList getLmsStudentCells(unsigned lmsType, const QString &firstName, const QString &lastName,
                                   const QString &studentId, const QString &lmsUserId,
                                   const QString &sisId) const;
    static QString getEmptyScoreCell(unsigned lmsType, bool zero);
    // Points possible, name, performance possible, participation, short date.
    static void getSessionPointsPossible(clsSession *session, QStringList &info);

    // Every number of the tables: C locale, two decimals, no grouping, so a
    // cell reads the same in every language and never splits.
    static QString formatPoints(double value);

private:
    void storeOptions(const QMap<int, QStringList> &selectedSessions, bool lastName, bool firstName,
                      bool studentId, bool remoteId, int sessionMode, int pointsMode);
    QStringList leadingCaptions() const;
    void feedHeader(Table &table);
    void feedRows(Table &table);
    void feedHeaderForLMSExport(unsigned lmsType, Table &table, Table &sessionInfoTable);
    void feedRowsForLMSExport(unsigned lmsType, Table &table, Table &sessionInfoTable);
    void feedUploadHeader(Table &table, Table &sessionInfoTable);
    void feedUploadScoresRows(Table &table);
    QList<LMSEntry> sortedRoster() const;
    QStringList sortedUnregistered() const;
    QString registeredRemoteCell(const QString &studentId) const;
    // A row's points of every session as the gradebook's load computed them;
    // null where the gradebook has no such row for these lectures.
    const QVector<SessionPoints> *computedPoints(const QString &studentId, const QString &remoteId,
                                                 bool unregistered) const;
    // The score cells of one student over the selected sessions; usedRemoteId
    // is the remote that first gave a roster student a score.
    QStringList scoreCells(const QString &name, const QString &studentId, const QString &remoteId,
                           const QString &empty, QString &usedRemoteId);
    // An unregistered ID in its four leading cells, then its scores.
    QStringList unregisteredRow(const QString &id, const QString &empty, bool guard);
    // Last name, first name, idCell, the remote (registered, else the one
    // that scored), then the scores.
    QStringList studentRow(const LMSEntry &student, const QString &idCell, const QString &empty, bool guard);
    static void appendRow(Table &table, const QStringList &row);

    BallotixSettings *settings;
    BallotixVariables *variables;
    CourseGradebook *gradebook;
    DLPointsData *pointsData;
    clsLectures *lectures = nullptr;
    // The course's own sessions when the window holds none.
    std::unique_ptr<clsLectures> ownLectures;
    RemoteIDFileHandler *registrations = nullptr;
    QStringList unregisteredRemoteIds;
    QList<LMSEntry> roster;

    QMap<int, QStringList> selectedSessions;
    bool columnFlags[4] = {true, true, true, true};
    int sessionMode = 0;
    int pointsMode = 0;
};
