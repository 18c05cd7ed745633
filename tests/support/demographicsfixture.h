#pragma once

// Questions and answers written into the current course's demographics
// database through the store, for tests of what reads it.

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

// Saves the questions as the current course's list in its database.
inline bool select(DemographicsSettings &store, const QList<DemographicsQuestion> &list)
{
    return store.saveSelectedQuestions(list, {});
}

// (remote ID, answer letter) pairs stored as the answers to the question, as
// the session exporter hands them over: one vote line per remote.
inline bool answer(DemographicsSettings &store, const DemographicsQuestion &q,
                   const QList<QPair<QString, QString>> &votes)
{
    QStringList lines;
    for (const auto &vote : votes)
        lines << QStringLiteral("#%1,,0,%2,0,00:05,1,%2,00:05,").arg(vote.first, vote.second);
    DemographicsQuestion question = q;
    return store.saveVotes(question, lines);
}

} // namespace DemographicsFixture
