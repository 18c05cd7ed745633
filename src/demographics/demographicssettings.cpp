#include "demographics/demographicssettings.h"

#include "core/logs.h"
#include "demographics/dbconnection.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

DemographicsSettings::DemographicsSettings(BallotixSettings *settings, QObject *parent)
    : QObject(parent), settings(settings)
{
}

QList<DemographicsQuestion> DemographicsSettings::getAllQuestions()
{
    return questions;
}

QList<DemographicsResponse> DemographicsSettings::getResponses(const QString &seedId)
{
    return responses.value(seedId);
}

QList<DemographicsQuestion> DemographicsSettings::getSelectedQuestions(QMap<QString, QString> &values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        it.value() = storedSettings.value(it.key()).trimmed();
    QStringList selected;
    for (const QString &id : storedSettings.value(QStringLiteral("Selected")).split(QLatin1Char(',')))
        if (!id.trimmed().isEmpty())
            selected << id.trimmed();
    QList<DemographicsQuestion> result;
    for (const DemographicsQuestion &question : questions)
        if (selected.contains(question.seedId))
            result << question;
    return result;
}

void DemographicsSettings::setSettings(const QMap<QString, QString> &stored)
{
    storedSettings = stored;
}

void DemographicsSettings::setQuestions(const QList<DemographicsQuestion> &list)
{
    questions = list;
    responses.clear();
}

void DemographicsSettings::setResponses(const QString &seedId, const QList<DemographicsResponse> &list)
{
    responses.insert(seedId, list);
}

void DemographicsSettings::clear()
{
    questions.clear();
    responses.clear();
    storedSettings.clear();
}

bool DemographicsSettings::saveDemographicVotes(const QString &seedId, const QList<QStringList> &remoteRows)
{
    DemographicsQuestion question;
    bool known = false;
    for (const DemographicsQuestion &q : qAsConst(questions)) {
        if (q.seedId == seedId) {
            question = q;
            known = true;
            break;
        }
    }
    if (!known) {
        BXWARNING << "DemographicsSettings::saveDemographicVotes(): no question" << seedId;
        return false;
    }
    QList<DemographicsResponse> &stored = responses[seedId];
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const QStringList &row : remoteRows) {
        if (row.size() < 7 || row.at(row.size() - 6).trimmed().isEmpty())
            continue;
        const QStringList cells = row.mid(row.size() - 6);
        DemographicsResponse r;
        r.questionId = seedId;
        r.remoteId = row.at(0).trimmed();
        r.vote = cells.at(0).trimmed();
        r.score = english.toDouble(cells.at(1).trimmed());
        r.voteTime = cells.at(2).trimmed();
        r.attempts = cells.at(3).trimmed().toInt();
        r.firstVote = cells.at(4).trimmed();
        r.firstVoteTime = cells.at(5).trimmed();
        r.totalScore = english.toDouble(row.value(2).trimmed());
        r.title = question.title;
        r.description = question.description;
        r.captions = question.captions;
        auto same = std::find_if(stored.begin(), stored.end(), [&r](const DemographicsResponse &old) {
            return old.remoteId == r.remoteId;
        });
        if (same != stored.end())
            *same = r;
        else
            stored.append(r);
    }
    return true;
}

bool DemographicsSettings::loadAnswerKey(const QString &path, QList<QPair<QString, QString>> &rows)
{
    rows.clear();
    bool opened = false;
    const QList<QStringList> key = dbConnection::loadAnswerKey(path, false, nullptr, &opened);
    for (const QStringList &row : key)
        rows.append(qMakePair(row.value(0), row.value(1)));
    return opened;
}
