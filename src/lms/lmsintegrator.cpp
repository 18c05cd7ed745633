#include "lms/lmsintegrator.h"

#include "core/logs.h"
#include "core/savefilewrite.h"
#include "gradebook/gradebookwindow.h"
#include "remotes/remoteidfilehandler.h"
#include "sessions/clslectures.h"

#include <QSaveFile>

#include <algorithm>

const QString LMSIntegrator::courseNameSeparator = QStringLiteral(" - ");
const QString LMSIntegrator::courseIdAttribute = QStringLiteral("id");
const QString LMSIntegrator::courseNameAttribute = QStringLiteral("name");
const QString LMSIntegrator::coursePublishedAttribute = QStringLiteral("published");
const QString LMSIntegrator::blackboardCourseElement = QStringLiteral("coursemembership");
const QString LMSIntegrator::passwordRequiredText =
    QStringLiteral("Password is required and cannot be blank");
const QString LMSIntegrator::ssoKeyRequiredText = QStringLiteral("SSO Key is required and cannot be blank");
const QString LMSIntegrator::userNameRequiredText =
    QStringLiteral("Username is required and cannot be blank");
const QString LMSIntegrator::noStudentEnrollmentText =
    QStringLiteral("No student enrollment found in the roster.");
const QString LMSIntegrator::pointsPossibleLessText =
    QStringLiteral("Uploaded points possible less than existing points possible in LMS");
const QString LMSIntegrator::scoreLessText = QStringLiteral("Uploaded score less than existing score in LMS");
const QString LMSIntegrator::notEnrolledText = QStringLiteral("Student(s) not enrolled in LMS");
const QString LMSIntegrator::existingAssignmentText =
    QStringLiteral("Error: upload score with exist assignment");
const QString LMSIntegrator::defaultPointsPossible = QStringLiteral("100");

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

void LMSIntegrator::prepareUnregisteredRemoteIDs()
{
    unregisteredRemoteIDs.clear();
    if (!gradebook)
        return;
    if (!gradebook->getClearPreviousRegistrationsOnSync()) {
        unregisteredRemoteIDs = gradebook->getUnregisteredRemoteIDs() + gradebook->getUnregisteredAppIDs();
        return;
    }
    unregisteredRemoteIDs = gradebook->getAllSessionRemoteIDs();
    const clsLectures *lectures = gradebook->loadedLectures();
    if (!lectures)
        return;
    unregisteredRemoteIDs.erase(
        std::remove_if(unregisteredRemoteIDs.begin(), unregisteredRemoteIDs.end(),
                       [lectures](const QString &id) { return !lectures->containsClicker(id); }),
        unregisteredRemoteIDs.end());
}

bool LMSIntegrator::updateRemoteIDFile(QString coursePath, QMap<QString, QString> remoteIds)
{
    Q_UNUSED(coursePath) // the gradebook's current course is the download's
    if (remoteIds.isEmpty())
        return true;
    // One refused pair would make the gradebook refuse the whole batch.
    int dropped = 0;
    for (auto it = remoteIds.begin(); it != remoteIds.end();) {
        if (RemoteIDFileHandler::isWritableId(it.key()) && RemoteIDFileHandler::isWritableId(it.value())) {
            ++it;
            continue;
        }
        it = remoteIds.erase(it);
        ++dropped;
    }
    if (dropped > 0)
        BXWARNING << "remote IDs from the LMS dropped, unwritable:" << dropped;
    for (auto it = remoteIds.cbegin(); it != remoteIds.cend(); ++it)
        unregisteredRemoteIDs.removeAll(it.key().contains(QLatin1Char('#')) ? it.key()
                                                                            : QLatin1Char('#') + it.key());
    if (gradebook && !remoteIds.isEmpty())
        gradebook->appendNewRegistrations(remoteIds);
    return true;
}

bool LMSIntegrator::writeTextFile(QString path, QString text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        BXWARNING << "cannot write roster file" << path << file.errorString();
        return false;
    }
    if (!writeAndCommit(file, text.toUtf8())) {
        BXWARNING << "roster file not written" << path << file.errorString();
        return false;
    }
    return true;
}
