#pragma once

#include "engine/vote/isppprogress.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <mutex>

// The self-paced results window's answer key and average-completion text,
// as the vote tally reads them. Each is guarded: the tally reads on the
// engine's thread while the GUI thread sets them.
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

private:
    mutable std::mutex mutex;
    QMap<int, QStringList> answerKey;
    QString averageCompleteText;
};
