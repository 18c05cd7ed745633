#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What the session files need of the demographics store, which sits above
// them: the votes of a demographic question go there instead of into the
// session file, and a self-paced session's answer key is read from it. The
// demographics library implements it; the start-up assembly hands it over.
class ISessionDemographics
{
public:
    virtual ~ISessionDemographics() = default;

    // Stores the answers to the demographic question of that seed
    // identifier: one row per remote, cell 0 the remote ID and the last six
    // cells its final answer, score, final answer time, attempts, first
    // answer and first answer time. False when the store refused them.
    virtual bool saveDemographicVotes(const QString &seedId, const QList<QStringList> &remoteRows) = 0;

    // One (correct answers separated by ",", points) pair per key question,
    // in ascending question order; false when the key cannot be read.
    virtual bool loadAnswerKey(const QString &path, QList<QPair<QString, QString>> &rows) = 0;
};
