/*
 * Keeps the course's remote registrations, a CSV file with one remote and one student per line,
 * and answers questions about them from memory. Loading fills one map from remote to student and
 * another from student to remotes, both with student IDs in lower case; roster cards are added
 * separately to give owners a name. Appending and rewriting change the file but not the maps, so a
 * caller clears and loads again to see the result. The functions that change the file return false
 * on failure.
 */
#include "remotes/remoteidfilehandler.h"

#include "core/coursefolder.h"
#include "core/logs.h"
#include "core/savefilewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>

namespace {

// Written after every line; readLines also accepts a bare LF.
const QByteArray lineEnd = QByteArrayLiteral("\r\n");

// The file's lines without their line ends (CR LF or LF); a trailing empty
// piece after the last line end is not a line.
bool readLines(const QString &path, QStringList &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark left at the start would become part of the first line and so of its remote
    // ID.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    lines = text.split(QLatin1Char('\n'));
    // "a\r\nb\r\n" splits into "a\r", "b\r" and an empty piece, which goes. An empty file gives
    // one empty piece and so ends up with no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return true;
}

} // namespace

// The clock is a member so that setClock can replace it; clearRemoteIDs takes the time in its
// archive names from it.
RemoteIDFileHandler::RemoteIDFileHandler(QObject *parent)
    : QObject(parent), clock([] { return QDateTime::currentDateTime(); })
{
}

QString RemoteIDFileHandler::filePath(const QString &coursePath)
{
    return CourseFolder::sessionDataPath(coursePath, fileName);
}

// Remote 1A2B3C4D and student 77 give "#1A2B3C4D","77". The student ID keeps its case in the file
// and is lowered on loading.
QString RemoteIDFileHandler::registrationLine(const QString &remoteId, const QString &studentId)
{
    return QLatin1String("\"#") + remoteId + QLatin1String("\",\"") + studentId + QLatin1Char('"');
}

// The format has no escaping: the reader splits at commas and line ends and strips quotes, so an
// ID with one of these would not read back as written. An empty ID passes.
bool RemoteIDFileHandler::isWritableId(const QString &id)
{
    for (const QChar c : id) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            return false;
    }
    return true;
}

bool RemoteIDFileHandler::appendRemoteID(const QString &coursePath, const QString &remoteId,
                                         const QString &studentId)
{
    QMap<QString, QString> one;
    one.insert(remoteId, studentId);
    return appendRemoteID(coursePath, one);
}

// Adds a line for each entry without looking for existing lines of the same remote. All lines are
// built before the file is opened, so one refused ID leaves the file untouched. Opening for append
// creates the file if there is none.
bool RemoteIDFileHandler::appendRemoteID(const QString &coursePath, const QMap<QString, QString> &entries)
{
    QByteArray bytes;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (!isWritableId(it.key()) || !isWritableId(it.value())) {
            BXWARNING << "refused registration line for remote" << it.key();
            return false;
        }
        bytes += registrationLine(it.key(), it.value()).toUtf8() + lineEnd;
    }
    QFile file(filePath(coursePath));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        BXWARNING << "cannot append to" << file.fileName() << file.errorString();
        return false;
    }
    // write may only fill the buffer, so flush is part of the test: an error such as a full disk
    // can first show there.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written;
}

// Removes the lines of a remote and, unless appendStudentId is null, adds a new one at the end. A
// file that cannot be read gives false and is not created.
bool RemoteIDFileHandler::rewriteWithout(const QString &coursePath, const QString &remoteId,
                                         const QString *appendStudentId)
{
    if (appendStudentId && (!isWritableId(remoteId) || !isWritableId(*appendStudentId)))
        return false;
    const QString path = filePath(coursePath);
    QStringList lines;
    if (!readLines(path, lines))
        return false;
    // The opening mark and closing quote make the whole ID match, not a part of a longer one. The
    // case must match too.
    const QString search = QLatin1String("\"#") + remoteId + QLatin1String("\",");
    QByteArray bytes;
    QSet<QString> kept;
    kept.reserve(lines.size());
    for (const QString &line : qAsConst(lines)) {
        // Blank lines and exact repeats of a kept line are dropped along the way.
        if (line.isEmpty() || line.contains(search) || kept.contains(line))
            continue;
        kept.insert(line);
        bytes += line.toUtf8() + lineEnd;
    }
    if (appendStudentId)
        bytes += registrationLine(remoteId, *appendStudentId).toUtf8() + lineEnd;
    // A whole new file or none: a failed write leaves the old one in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        BXWARNING << "cannot rewrite" << path << file.errorString();
        return false;
    }
    if (!writeAndCommit(file, bytes)) {
        BXWARNING << "cannot rewrite" << path << file.errorString();
        return false;
    }
    return true;
}

// The student ID is not used: the remote's line goes whoever it belongs to.
bool RemoteIDFileHandler::deleteExistingRemoteID(const QString &coursePath, const QString &remoteId,
                                                 const QString &)
{
    return rewriteWithout(coursePath, remoteId, nullptr);
}

bool RemoteIDFileHandler::deleteExistingRemoteIDAndAppendNewRemoteID(const QString &coursePath,
                                                                     const QString &remoteId,
                                                                     const QString &studentId)
{
    return rewriteWithout(coursePath, remoteId, &studentId);
}

// Adds the file's registrations to those already held, so clearRegistrations comes first for a
// fresh state. A file that cannot be read leaves the maps as they are.
void RemoteIDFileHandler::loadRegisteredStudents(const QString &coursePath)
{
    QStringList lines;
    if (!readLines(filePath(coursePath), lines))
        return;
    // The IDs each student already has, as a set: a search of the list per
    // line is quadratic in a student's IDs.
    QHash<QString, QSet<QString>> known;
    for (const QString &line : qAsConst(lines)) {
        const QStringList parts = line.split(QLatin1Char(','));
        if (parts.size() < 2)
            continue;
        // The line "#1A2B3C4D","AB7" gives remote 1A2B3C4D and student ab7. Lines with fewer than
        // two fields were skipped above.
        QString remoteId = parts.at(0);
        remoteId.remove(QLatin1Char('"'));
        remoteId.remove(QLatin1Char('#'));
        QString studentId = parts.at(1);
        studentId.remove(QLatin1Char('"'));
        studentId = studentId.toLower();
        registrations.insert(remoteId, studentId);
        QStringList &ids = studentRemoteIds[studentId];
        auto seen = known.find(studentId);
        // Starts from the student's list, which may hold IDs from an earlier load.
        if (seen == known.end())
            seen = known.insert(studentId, QSet<QString>(ids.cbegin(), ids.cend()));
        if (!seen->contains(remoteId)) {
            seen->insert(remoteId);
            ids.append(remoteId);
        }
    }
}

// Returns whether the remote is registered at all; isOwner tells whether it is to this student,
// ignoring case. The card is set only if the owner is on the roster, and otherwise keeps the
// caller's value.
bool RemoteIDFileHandler::findRemoteIDOwner(const QString &remoteId, const QString &studentId, bool &isOwner,
                                            CardData &card) const
{
    isOwner = false;
    const auto it = registrations.constFind(remoteId);
    if (it == registrations.cend())
        return false;
    const QString owner = it.value().toLower();
    isOwner = owner == studentId.toLower();
    const auto cardIt = rosterCards.constFind(owner);
    if (cardIt != rosterCards.cend())
        card = cardIt.value();
    return true;
}

bool RemoteIDFileHandler::isRemoteIDRegistered(const QString &remoteId) const
{
    return registrations.contains(remoteId);
}

// The remotes come in the order they were loaded. For a student without any, the result is false
// and the caller's list is left alone.
bool RemoteIDFileHandler::getRemoteIDsOfStudent(const QString &studentId, QStringList &remoteIds) const
{
    const auto it = studentRemoteIds.constFind(studentId.toLower());
    if (it == studentRemoteIds.cend())
        return false;
    remoteIds = it.value();
    return true;
}

void RemoteIDFileHandler::addRosterStudent(const CardData &card)
{
    rosterCards.insert(card.getStudentID().toLower(), card);
}

void RemoteIDFileHandler::clear()
{
    clearRegistrations();
    rosterCards.clear();
}

// The roster cards stay, so registrations can be loaded again without rebuilding the roster.
void RemoteIDFileHandler::clearRegistrations()
{
    registrations.clear();
    studentRemoteIds.clear();
}

// Archives or deletes the file. It returns false if there is no file or no registration in memory,
// so the registrations must have been loaded first.
bool RemoteIDFileHandler::clearRemoteIDs(const QString &coursePath, bool archive)
{
    const QString path = filePath(coursePath);
    if (!QFile::exists(path) || registrations.isEmpty())
        return false;
    if (archive) {
        const QDir folder = QFileInfo(path).dir();
        const QString stem =
            QLatin1String("RemoteID_") + clock().toString(QStringLiteral("MM_dd_yyyy_HH_mm_ss"));
        // A second archive within the same second gets its own name.
        QString target = folder.filePath(stem + QLatin1String(".csv"));
        // QFile::rename does not overwrite, so a free name is looked for: the suffix _2 is tried
        // first, then _3.
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = folder.filePath(stem + QLatin1Char('_') + QString::number(n) + QLatin1String(".csv"));
        if (!QFile::rename(path, target)) {
            BXWARNING << "cannot archive" << path << "as" << target;
            return false;
        }
        BXDEBUG << "remote IDs archived as" << target;
    } else if (!QFile::remove(path)) {
        BXWARNING << "cannot delete" << path;
        return false;
    }
    // Reached only once the file has been moved or deleted; after a failure the maps still match
    // it.
    clearRegistrations();
    return true;
}

void RemoteIDFileHandler::setClock(Clock value)
{
    clock = std::move(value);
}
