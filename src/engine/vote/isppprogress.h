#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// What the tally reads of the self-paced results: the answer key of the
// running test (question number to accepted answers, empty when none is
// loaded) and the class's average-completion text. The tally reads both on
// the engine's thread while the GUI thread sets them, so implementations
// guard their state.
class ISppProgress
{
public:
    virtual ~ISppProgress();

    virtual QMap<int, QStringList> getAnswerKey() const = 0;
    virtual bool hasAnswerKey() const = 0;
    virtual QString getAverageCompletion() const = 0;
};
