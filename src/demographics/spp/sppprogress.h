#pragma once

#include "engine/vote/isppprogress.h"
#include "remotes/remoteidfilehandler.h"

#include <QMap>
#include <QObject>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

struct SppRecord;

// The live results of a self-paced run: the answer key the vote tally
// scores with, the table of remotes that have answered (student ID, name,
// score, completion) and the class averages.
//
// The key and the average-completion text are guarded: the tally reads them
// on the engine's thread while the GUI thread sets them. Everything else is
// GUI thread only.
class SppProgress : public QObject, public ISppProgress
{
    Q_OBJECT
public:
    explicit SppProgress(QObject *parent = nullptr);

    QMap<int, QStringList> getAnswerKey() const override;
    void setAnswerKey(const QMap<int, QStringList> &answerKey);
    bool hasAnswerKey() const override;

    // "%1%" with the percent rounded half away from zero; empty after a reset.
    QString getAverageCompletion() const override;
    void setAverageCompletion(double percent);
    void resetAverageCompletion();

    // A new run: an empty table, the course's registrations and roster, and
    // the key of keyPath (empty: a run without a key).
    void resetProgress(const QString &keyPath, const QString &coursePath, unsigned rosterType);
    // A key file was named for the run.
    bool isKeyNamed() const { return keyNamed; }
    // The named key could not be read: its scores mean nothing.
    bool isKeyUnreadable() const { return keyUnreadable; }
    bool scoresShown() const { return keyNamed && !keyUnreadable; }

    // Files the remote's standing from the tally; false when nothing changed
    // (no ID, or nothing of the run answered yet).
    bool updateRemote(const QString &clickerID, const SppRecord &record);

    QStandardItemModel *table() { return &rows; }
    // "NA" when scores are not shown; empty before the first answer.
    QString classAverageText() const { return classAverage; }

    // "%1%" with the percent rounded half away from zero.
    static QString percentText(double percent);

private:
    void loadRosterAndRegistration(const QString &coursePath, unsigned rosterType);

    mutable std::mutex mutex;
    QMap<int, QStringList> answerKey;
    QString averageCompleteText;

    QStandardItemModel rows;
    QMap<QString, unsigned int> rowOfRemote;
    // Each shown remote's last score and completion, by table row: the
    // averages are taken after every vote, and a map's nodes are slow to walk.
    std::vector<double> scoreOfRow;
    std::vector<double> completeOfRow;
    RemoteIDFileHandler registrations;
    QMap<QString, QString> remoteToStudent;
    QMap<QString, QString> studentToName;
    bool keyNamed = false;
    bool keyUnreadable = false;
    QString classAverage;
};
