#pragma once

// A course's demographics store filled with given questions and answers, for
// tests of what reads it.

#include "demographics/demographicssettings.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace DemographicsFixture {

inline DemographicsQuestion question(const QString &seedId, const QString &title, const QStringList &captions)
{
    DemographicsQuestion q;
    q.seedId = seedId;
    q.title = title;
    q.description = title + QStringLiteral(" (description)");
    q.captions = captions;
    while (q.captions.size() < 5)
        q.captions.append(QString());
    return q;
}

// Questions with captions A to C, titled as given.
inline QList<DemographicsQuestion> questions(const QStringList &titles)
{
    QList<DemographicsQuestion> list;
    for (int i = 0; i < titles.size(); ++i) {
        list.append(question(QStringLiteral("seed%1").arg(i + 1), titles.at(i),
                             {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")}));
    }
    return list;
}

// (remote ID, answer letter) pairs as the stored responses to the question.
inline void answer(DemographicsSettings &store, const DemographicsQuestion &q,
                   const QList<QPair<QString, QString>> &votes)
{
    QList<DemographicsResponse> responses;
    for (const auto &vote : votes) {
        DemographicsResponse r;
        r.questionId = q.seedId;
        r.remoteId = vote.first;
        r.vote = vote.second;
        r.firstVote = vote.second;
        r.attempts = 1;
        r.title = q.title;
        r.description = q.description;
        r.captions = q.captions;
        responses.append(r);
    }
    store.setResponses(q.seedId, responses);
}

} // namespace DemographicsFixture
