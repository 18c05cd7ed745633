/*
 * Loads the session files of a course folder into clsSession objects it owns, and answers
 * questions about the whole set: points, averages, percentages and which clickers took part.
 * loadSessions builds the list, the distinct clicker ids, the loans and the possible points that
 * the getters later combine. It may run on a worker thread, with the atomic counter and flag
 * showing its progress to others. Edits go through editEverySession, which applies one change to
 * each loaded session.
 */
#include "sessions/clslectures.h"

#include "core/coursefolder.h"
#include "core/logs.h"
#include "sessions/clssession.h"
#include "sessions/isessionloadcontrol.h"

#include <QDir>
#include <QSet>
#include <QThread>

#include <algorithm>

clsLectures::clsLectures(const QString &courseFolder, QObject *parent) : QObject(parent)
{
    setCourseDirectory(courseFolder);
}

clsLectures::~clsLectures()
{
    clearSessions();
}

// Only notes the paths. Sessions already loaded stay as they are until the next loadSessions.
bool clsLectures::setCourseDirectory(const QString &folder)
{
    courseFolder = folder;
    sessionDataFolder = CourseFolder::sessionDataPath(folder) + QLatin1Char('/');
    return true;
}

// Also resets the progress counter and the finished flag, so it belongs before a load and not
// during one. A missing folder counts as 0 files.
int clsLectures::countSessionFiles()
{
    fileCounter.store(0);
    loadFinished.store(false);
    const QDir dir(sessionDataFolder);
    if (!dir.exists())
        return 0;
    return dir.entryList({QStringLiteral("L*.xml")}, QDir::Files | QDir::NoDotAndDotDot).size();
}

void clsLectures::clearSessions()
{
    qDeleteAll(sessions);
    sessions.clear();
    sessionClickerIds.clear();
    loanedClickers.clear();
}

// Replaces whatever was loaded before, so earlier clsSession pointers are invalid afterwards. A
// missing folder or a cancel gives false and an empty list, yet still notifies and sets
// loadFinished: the flag says that the load has ended, not that it succeeded.
bool clsLectures::loadSessions(const ISessionLoadControl *control)
{
    clearSessions();
    possiblePerfPoints = 0;
    possiblePartPoints = 0;
    loadFinished.store(false);

    // Without a control the load cannot be cancelled. It is asked per file, per student and per
    // loan, so a large file does not hold up a cancel for long.
    auto cancelled = [control] { return control && !control->continueLoading(); };
    bool result = true;
    const QDir dir(sessionDataFolder);
    if (!dir.exists()) {
        result = false;
    } else {
        QStringList files = dir.entryList({QStringLiteral("L*.xml"), QStringLiteral("xL*.xml")},
                                          QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
        // Names run in descending order and the session numbers count down with them, so the last
        // name gets the highest number.
        std::sort(files.begin(), files.end(), std::greater<QString>());
        uint number = uint(files.size());
        QThread *home = thread();
        QSet<QString> seen;
        for (int i = 0; i < files.size() && result; ++i) {
            const QString &name = files.at(i);
            if (name.trimmed().startsWith(QLatin1Char('x'), Qt::CaseInsensitive))
                continue;
            fileCounter.store(i + 1, std::memory_order_relaxed);
            if (cancelled()) {
                result = false;
                break;
            }
            auto *session = new clsSession(number, sessionDataFolder + name, courseFolder, name);
            // Qt lets an object be moved only from the thread it lives in, so a worker has to hand
            // the session over here, right after making it. Its events are then handled in this
            // object's thread.
            if (QThread::currentThread() != home)
                session->moveToThread(home);
            possiblePerfPoints += session->getPerformancePointsPossible();
            possiblePartPoints += session->getParticipationPoints();
            --number;
            // Appended before the next cancel checks, so a cancel from here on frees this session
            // too through clearSessions.
            sessions.append(session);
            for (auto it = session->studentScores.cbegin(); it != session->studentScores.cend(); ++it) {
                // A clicker seen in several sessions is listed once. The averages divide by the
                // length of this list.
                if (!seen.contains(it.key())) {
                    seen.insert(it.key());
                    sessionClickerIds.append(it.key());
                }
                if (cancelled()) {
                    result = false;
                    break;
                }
            }
            if (!result)
                break;
            const QHash<QString, QString> loans = session->getLoanedClickers();
            for (auto it = loans.cbegin(); it != loans.cend(); ++it) {
                loanedClickers.insert(it.key(), it.value());
                if (cancelled()) {
                    result = false;
                    break;
                }
            }
            BXDEBUG << session->getSessionName() + QStringLiteral(", iFileCount=") + QString::number(i);
        }
    }
    if (!result)
        clearSessions();
    if (control) {
        std::lock_guard<std::mutex> lock(loadMutex);
        loadDone.notify_one();
    }
    // Published last: whoever sees it reads complete lists.
    loadFinished.store(true, std::memory_order_release);
    return result;
}

// A position outside the list leaves nothing to delete and counts as success. After a deletion the
// later sessions move down by one, so positions held by a caller have to be looked up again.
bool clsLectures::deleteSession(int position)
{
    if (position < 0 || position >= sessions.size())
        return true;
    // A session whose file is still there stays listed.
    if (!sessions.at(position)->deleteFile()) {
        BXWARNING << "clsLectures: session" << sessions.at(position)->filePath << "could not be deleted";
        return false;
    }
    // The list owns its documents: a dropped one is gone.
    delete sessions.takeAt(position);
    return true;
}

// A blank id means everyone: the entry is summed over all students of all sessions. For a given
// id, a session without that clicker adds 0, because value returns an empty entry there.
double clsLectures::sumOf(const QString &clickerId, const QString &entry) const
{
    double sum = 0;
    const bool everyone = clickerId.trimmed().isEmpty();
    for (const clsSession *session : sessions) {
        if (everyone) {
            for (auto it = session->studentScores.cbegin(); it != session->studentScores.cend(); ++it)
                sum += it.value().value(entry);
        } else {
            sum += session->studentScores.value(clickerId).value(entry);
        }
    }
    return sum;
}

double clsLectures::getTotalScores(const QString &clickerId) const
{
    return sumOf(clickerId, QStringLiteral("totalScore"));
}

double clsLectures::getPartPoints(const QString &clickerId) const
{
    return sumOf(clickerId, QStringLiteral("PartPoints"));
}

double clsLectures::getPerfPoints(const QString &clickerId) const
{
    return sumOf(clickerId, QStringLiteral("PerfPoints"));
}

// Averages over the distinct clickers of the whole load and not per session: 12 points among 3
// clickers give 4, however many sessions each attended. Without points or clickers it is 0, which
// also avoids dividing by zero.
double clsLectures::getAveragePartPoints() const
{
    const double sum = getPartPoints(QString());
    return sum > 0 && !sessionClickerIds.isEmpty() ? sum / sessionClickerIds.size() : 0;
}

double clsLectures::getAveragePerfPoints() const
{
    const double sum = getPerfPoints(QString());
    return sum > 0 && !sessionClickerIds.isEmpty() ? sum / sessionClickerIds.size() : 0;
}

double clsLectures::getAverageTotalPoints() const
{
    return getAveragePerfPoints() + getAveragePartPoints();
}

// Compares the average with the points possible over all loaded sessions: an average of 9 out of 6
// + 6 possible points gives 75.
double clsLectures::getAveragePercentage() const
{
    const double average = getAverageTotalPoints();
    const double possible = possiblePerfPoints + possiblePartPoints;
    return average > 0 && possible > 0 ? average / possible * 100 : 0;
}

double clsLectures::getPartPercentage() const
{
    return possiblePartPoints > 0 ? getAveragePartPoints() / possiblePartPoints * 100 : 0;
}

double clsLectures::getPerfPercentage() const
{
    return possiblePerfPoints > 0 ? getAveragePerfPoints() / possiblePerfPoints * 100 : 0;
}

// The possible points include sessions the student missed, so an absence lowers the percentage.
double clsLectures::getStudentPercentage(const QString &clickerId) const
{
    const double total = getTotalScores(clickerId);
    const double possible = possiblePartPoints + possiblePerfPoints;
    return total > 0 && possible > 0 ? total / possible * 100 : 0;
}

bool clsLectures::containsClicker(const QString &clickerId) const
{
    return std::any_of(sessions.cbegin(), sessions.cend(), [&clickerId](const clsSession *session) {
        return session->isClickerCounted(clickerId);
    });
}

// The edit returns false when it fails on a session. The list of failed files describes the latest
// edit only, and with no sessions loaded the result is true.
template <typename Edit> bool clsLectures::editEverySession(Edit edit)
{
    // Every file is tried: one that cannot be written does not keep the
    // edit from the others, and is named.
    lastFailedFiles.clear();
    for (clsSession *session : qAsConst(sessions)) {
        if (!edit(session))
            lastFailedFiles << session->fileName;
    }
    if (!lastFailedFiles.isEmpty())
        BXWARNING << "clsLectures: the edit failed for" << lastFailedFiles;
    return lastFailedFiles.isEmpty();
}

bool clsLectures::removeClickerVotes(const QString &clickerId)
{
    return editEverySession(
        [&clickerId](clsSession *session) { return session->removeClickerVotes(clickerId); });
}

bool clsLectures::clearLoanedTo(const QString &loanedTo)
{
    return editEverySession([&loanedTo](clsSession *session) { return session->clearLoanedTo(loanedTo); });
}
