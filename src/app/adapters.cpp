#include "app/adapters.h"

#include "cloudui/sendeventbeaconthread.h"
#include "core/lmsmanagement.h"
#include "polling/actionlist.h"
#include "polling/idemographicssettings.h"
#include "remotes/carddata.h"
#include "shell/mainwindow.h"
#include "shell/settingswidget.h"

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

void RollCallBeacon::rollCallStarted()
{
    SendEventBeaconThread::startBeacon(6, -1, controller);
}
