#include "app/adapters.h"

#include "cloudui/sendeventbeaconthread.h"
#include "core/lmsmanagement.h"
#include "polling/actionlist.h"
#include "polling/idemographicssettings.h"
#include "polling/toolbar/ballotixlite.h"
#include "remotes/carddata.h"
#include "remotes/loans/loanclicker.h"
#include "shell/settings/settingswidget.h"
#include "shell/startwindow/mainwindow.h"

#include <QAction>

SettingsDialogHost::~SettingsDialogHost() = default;

SettingsWidget *SettingsDialogHost::dialog()
{
    if (!built) {
        built.reset(maker());
        built->setMode(mode);
        built->setScanStatus(scanStatus);
        connect(built.get(), &SettingsWidget::scanNeededSignal, this, &SettingsDialogHost::scanNeededSignal);
    }
    return built.get();
}

void SettingsDialogHost::setMode(unsigned int value)
{
    mode = value;
    if (built)
        built->setMode(value);
}

void SettingsDialogHost::setScanStatus(unsigned int value)
{
    scanStatus = value;
    if (built)
        built->setScanStatus(value);
}

QChar SettingsDialogHost::getSelectedFrequency(int n)
{
    return dialog()->getSelectedFrequency(n);
}

void SettingsDialogHost::displaySettingsWindow()
{
    dialog()->displaySettingsWindow();
}

void SettingsDialogHost::updateLMSModel()
{
    // The gradebook page also renews the course's live roster.
    dialog()->updateLMSModel();
}

void CourseRegistrations::loadRegisteredStudents(const QString &courseFolder)
{
    handler.loadRegisteredStudents(courseFolder);
}

void CourseRegistrations::addRosterStudent(const QString &firstName, const QString &lastName,
                                           const QString &studentId)
{
    handler.addRosterStudent(CardData(firstName, lastName, studentId));
}

bool CourseRegistrations::getRemoteIDsOfStudent(const QString &studentId, QStringList *remoteIds)
{
    return remoteIds && handler.getRemoteIDsOfStudent(studentId, *remoteIds);
}

QList<RosterStudent> LMSRosterSource::rosterStudents(const QString &courseFolder, unsigned lmsType)
{
    LMSManagement::updateLoanClickerStudentList(courseFolder, lmsType);
    QList<RosterStudent> students;
    for (const LMSEntry &e : LMSManagement::getLoanClickerStudentList())
        students << RosterStudent{e.firstName, e.lastName, e.studentId};
    return students;
}

QString ExportPeers::currentDemographicsQuestion(bool *runEnded)
{
    if (!toolbar) {
        *runEnded = false;
        return QString();
    }
    DemographicsQuestion question;
    bool runAll = false;
    int count = 0;
    const int index = toolbar->getCurrentDemographicsQuestion(question, runAll, count);
    *runEnded = toolbar->m_demographicsDone;
    return index != 0 ? question.seedId : QString();
}

QString ExportPeers::loanedTo(const QString &remoteId)
{
    QString studentId;
    if (loans)
        loans->getLoanedStudent(remoteId, studentId);
    return studentId;
}

void RollCallBeacon::rollCallStarted()
{
    SendEventBeaconThread::startBeacon(6, -1, controller);
}
