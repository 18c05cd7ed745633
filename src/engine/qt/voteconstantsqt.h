#pragma once

#include "engine/vote/ivoteconstants.h"

#include <QMap>
#include <QObject>
#include <QString>

// The question-type codes and display names by vote mode, for the toolbar's
// question-type menu and the session-file writer. Built where needed.
class VoteConstantsQt : public QObject, public IVoteConstants
{
    Q_OBJECT
public:
    VoteConstantsQt();

    virtual QString getQuestionTypeCode(int voteMode);
    virtual QString getQuestionTypeName(int voteMode);
    QMap<int, QString> getQuestionTypeNames();

private:
    QMap<int, QString> questionTypeCodes;
    QMap<int, QString> questionTypeNames;
};
