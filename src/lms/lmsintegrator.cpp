#include "lms/lmsintegrator.h"

LMSIntegrator::LMSIntegrator(GradebookWindow *gradebook, AdminWizardConfig config, int lmsIndex,
                             QObject *parent)
    : QObject(parent), config(std::move(config)), lmsIndex(lmsIndex), gradebook(gradebook)
{
}

bool LMSIntegrator::setFlag(bool value)
{
    abortRequested = value;
    return true;
}

bool LMSIntegrator::getFlag()
{
    return abortRequested;
}

void LMSIntegrator::requestFinished(QString) {}

void LMSIntegrator::requestFinishedWithErr(QNetworkReply::NetworkError, QString) {}
