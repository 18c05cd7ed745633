#include "demographics/spp/sppprogress.h"

#include <cmath>

SppProgress::SppProgress(QObject *parent) : QObject(parent) {}

QMap<int, QStringList> SppProgress::getAnswerKey() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return answerKey;
}

void SppProgress::setAnswerKey(const QMap<int, QStringList> &key)
{
    std::lock_guard<std::mutex> guard(mutex);
    answerKey = key;
}

bool SppProgress::hasAnswerKey() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return !answerKey.isEmpty();
}

QString SppProgress::getAverageCompletion() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return averageCompleteText;
}

void SppProgress::setAverageCompletion(double percent)
{
    if (!std::isfinite(percent)) {
        resetAverageCompletion();
        return;
    }
    // std::round rounds halves away from zero.
    const QString text = QStringLiteral("%1%").arg(std::round(percent), 0, 'f', 0);
    std::lock_guard<std::mutex> guard(mutex);
    averageCompleteText = text;
}

void SppProgress::resetAverageCompletion()
{
    std::lock_guard<std::mutex> guard(mutex);
    averageCompleteText.clear();
}
