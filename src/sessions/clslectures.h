#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>

class clsSession;
class ISessionLoadControl;

// Every session document of one course, newest first, with the course-level
// sums the gradebook, reports, uploads and the duplicate-remote warning read.
class clsLectures : public QObject
{
public:
    explicit clsLectures(const QString &courseFolder, QObject *parent = nullptr);
    ~clsLectures() override;

    bool setCourseDirectory(const QString &courseFolder);
    int countSessionFiles();
    // May run on a worker thread; the documents end up in this list's
    // thread. With a control, the load stops as soon as it says so.
    bool loadSessions(const ISessionLoadControl *control);
    bool deleteSession(int position);

    double getTotalScores(const QString &clickerId) const;
    double getPartPoints(const QString &clickerId) const;
    double getPerfPoints(const QString &clickerId) const;
    double getPossiblePerfPoints() const { return possiblePerfPoints; }
    double getPossiblePartPoints() const { return possiblePartPoints; }
    double getPossiblePoints() const { return possiblePartPoints + possiblePerfPoints; }
    double getAveragePartPoints() const;
    double getAveragePerfPoints() const;
    double getAverageTotalPoints() const;
    double getAveragePercentage() const;
    double getPartPercentage() const;
    double getPerfPercentage() const;
    double getStudentPercentage(const QString &clickerId) const;
    QHash<QString, QString> getLoanedClickers() const { return loanedClickers; }
    bool containsClicker(const QString &clickerId) const;

    // Course-wide edits: every session file is edited on its own; false when
    // any of them failed, and failedFiles() names those.
    bool removeClickerVotes(const QString &clickerId);
    bool clearLoanedTo(const QString &loanedTo);
    QStringList failedFiles() const { return lastFailedFiles; }

    // Progress of a load, for another thread.
    int currentFile() const { return fileCounter.load(std::memory_order_relaxed); }
    bool isLoadFinished() const { return loadFinished.load(std::memory_order_acquire); }

    QList<clsSession *> sessions;
    QString sessionDataFolder;
    QString courseFolder;
    QStringList sessionClickerIds;
    double possiblePerfPoints = 0;
    double possiblePartPoints = 0;
    QHash<QString, QString> loanedClickers;
    std::atomic<int> fileCounter{0};
    std::atomic<bool> loadFinished{false};
    std::mutex loadMutex;
    std::condition_variable loadDone;

private:
    void clearSessions();
    double sumOf(const QString &clickerId, const QString &entry) const;
    template <typename Edit> bool editEverySession(Edit edit);

    QStringList lastFailedFiles;
};
