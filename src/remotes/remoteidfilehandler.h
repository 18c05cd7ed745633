#pragma once

#include "core/coursefolder.h"
#include "remotes/carddata.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The course's "RemoteID.csv" in "SessionData": which remote belongs to which
// student. One line per registration, "#<remote>","<student>" and CR LF, in
// UTF-8; a bare LF is read as well. Writes go straight to the file; the maps
// change only through the load and clear operations. GUI thread, one owner.
class RemoteIDFileHandler : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    static inline const QString fileName = QLatin1String(CourseFolder::remoteIdFile);

    explicit RemoteIDFileHandler(QObject *parent = nullptr);

    // coursePath/SessionData/RemoteID.csv
    static QString filePath(const QString &coursePath);
    // The registration line, without its line end.
    static QString registrationLine(const QString &remoteId, const QString &studentId);
    // An ID that would break the line's quoting: a comma, a double quote or a
    // line break.
    static bool isWritableId(const QString &id);

    // Appends one line, creating the file if missing; false when an ID is
    // refused or the file cannot be written.
    bool appendRemoteID(const QString &coursePath, const QString &remoteId, const QString &studentId);
    // One line per entry in ascending remote ID, in one opening; nothing is
    // written when any ID is refused.
    bool appendRemoteID(const QString &coursePath, const QMap<QString, QString> &registrations);
    // Rewrites the file without the lines of remoteId (studentId takes no
    // part), without empty and repeated lines; true when it was rewritten.
    bool deleteExistingRemoteID(const QString &coursePath, const QString &remoteId, const QString &studentId);
    // The same rewrite with the new registration at the end.
    bool deleteExistingRemoteIDAndAppendNewRemoteID(const QString &coursePath, const QString &remoteId,
                                                    const QString &studentId);
    // Adds the file's registrations to the maps; does not empty them first.
    void loadRegisteredStudents(const QString &coursePath);

    bool findRemoteIDOwner(const QString &remoteId, const QString &studentId, bool &isOwner,
                           CardData &card) const;
    bool isRemoteIDRegistered(const QString &remoteId) const;
    bool getRemoteIDsOfStudent(const QString &studentId, QStringList &remoteIds) const;
    void addRosterStudent(const CardData &card);
    void clear();
    void clearRegistrations();
    // Archives (renames under the current time) or deletes the file, then
    // clears the registrations; false when nothing was loaded, the file is
    // missing or the rename or deletion failed (the maps are then kept).
    bool clearRemoteIDs(const QString &coursePath, bool archive);

    // The archive name's clock; local time by default.
    void setClock(Clock clock);

    // Remote ID (exact case) to student ID (lower case).
    const QMap<QString, QString> &getRegisteredStudents() const { return registrations; }
    // Student ID (lower case) to that student's remote IDs, in file order.
    const QMap<QString, QStringList> &getStudentRemoteIDs() const { return studentRemoteIds; }
    // Student ID (lower case) to the roster card.
    const QMap<QString, CardData> &getRosterCards() const { return rosterCards; }

private:
    bool rewriteWithout(const QString &coursePath, const QString &remoteId, const QString *appendStudentId);

    QMap<QString, QString> registrations;
    QMap<QString, QStringList> studentRemoteIds;
    QMap<QString, CardData> rosterCards;
    Clock clock;
};
