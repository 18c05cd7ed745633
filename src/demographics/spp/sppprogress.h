#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <mutex>

// The self-paced results window as the vote tally sees it: the answer key of
// the running test (question number to accepted answers, empty when none is
// loaded) and the class's average-completion text. The tally reads both on
// the engine's thread while the GUI thread sets them, so each is guarded.
class SppProgress : public QObject
{
    Q_OBJECT
public:
    explicit SppProgress(QObject *parent = nullptr);

    QMap<int, QStringList> getAnswerKey() const;
    void setAnswerKey(const QMap<int, QStringList> &answerKey);
    bool hasAnswerKey() const;

    // "%1%" with the percent rounded half away from zero; empty after a reset.
    QString getAverageCompletion() const;
    void setAverageCompletion(double percent);
    void resetAverageCompletion();

private:
    mutable std::mutex mutex;
    QMap<int, QStringList> answerKey;
    QString averageCompleteText;
};
