#include "demographics/demographicssettings.h"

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
}
