#include "demographics/demographicssettings.h"

#include <QStringList>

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
