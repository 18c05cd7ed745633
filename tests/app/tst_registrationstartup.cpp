// The instructor registration as start-up wires it: the dialog on the first
// show of the start window and the settings dialog's Registration tab, each
// under its switch passed in as on, and both off with the production values.

#include "app/adapters.h"
#include "cloudui/instructorregistration.h"
#include "core/buildswitches.h"
#include "programfixture.h"
#include "shell/settings/lmsregistrationpagebase.h"
#include "shell/settings/nimbpollingpagebase.h"
#include "shell/settings/settingswidget.h"
#include "shell/startwindow/mainwindow.h"

#include <QAction>
#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

namespace {

// What a registered instructor's earlier run left.
bool writeRegisteredState()
{
    const QJsonObject api{{"id", "7a1c9e52-0b3d-4f6e-8a2b-1c3d5e7f9a0b"},
                          {"applicationId", "0f4e8d2c-6b1a-4c3e-9d5f-7a8b9c0d1e2f"},
                          {"email", "ada@example.edu"},
                          {"firstName", "Ada"},
                          {"institutionId", "3b2a1c0d-9e8f-4a7b-8c6d-5e4f3a2b1c0d"},
                          {"institutionName", "Analytical College"}};
    const QJsonObject local{{"sendSuccess", true},
                            {"serverTime", "2023-01-01T10:00:00"},
                            {"localTime", QDate::currentDate().toString(Qt::ISODate)}};
    QDir().mkpath(QStringLiteral("Resources"));
    QFile file(InstructorRegistration::stateFilePath);
    return file.open(QIODevice::WriteOnly) &&
           file.write(QJsonDocument(QJsonObject{{"api", api}, {"local", local}}).toJson()) > 0;
}

// Well past the first show, when the dialog or a check would start.
void waitPastFirstShow()
{
    QTimer past;
    past.setSingleShot(true);
    QSignalSpy passed(&past, &QTimer::timeout);
    past.start(1000);
    QVERIFY(passed.wait(10000));
}

} // namespace

class TestRegistrationStartup : public QObject
{
    Q_OBJECT
    QTemporaryDir config;

private slots:
    void initTestCase() { QVERIFY(usePrivateConfig(config)); }

    // A first start: the dialog right after the start window, instead of
    // the update check; Escape ends it as "Remind me later" does.
    void firstStartShowsTheDialog()
    {
        CourseRig rig;
        QVERIFY(rig.open(QStringLiteral("Physics")));
        ProgramParts program;
        auto assembly = program.assemble(false, true, false, true, true);
        StateMachine *machine = assembly->stateMachine.get();
        InstructorRegistration *dialog = assembly->instructorRegistration;
        QSignalSpy checks(assembly->mainWindow->getAction(MainWindow::CheckForUpdate), &QAction::triggered);
        QSignalSpy closed(dialog, &InstructorRegistration::uiClosed);
        QTRY_VERIFY_WITH_TIMEOUT(inState(machine, machine->stateRegistrationShown), 30000);
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(assembly->mainWindow->isVisible());
        QCOMPARE(checks.count(), 0);

        QSignalSpy back(machine->stateMainWinShown, &QState::entered);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(back.count() == 1 || back.wait(10000));
        QVERIFY(!inState(machine, machine->stateRegistrationShown));
        QCOMPARE(closed.count(), 1);
        QVERIFY(!dialog->isVisible());
        // The remind road runs the check the dialog kept back.
        QCOMPARE(checks.count(), 1);
        // No cloud source in this build: the send is recorded as made, and
        // the dialog is asked again a week from today.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(InstructorRegistration::stateFilePath), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->findChildren<QThread *>().isEmpty(), 15000);
        QFile state(InstructorRegistration::stateFilePath);
        QVERIFY(state.open(QIODevice::ReadOnly));
        QCOMPARE(
            QJsonDocument::fromJson(state.readAll()).object().value("local").toObject().value("localTime"),
            QJsonValue(QDate::currentDate().toString(Qt::ISODate)));

        SettingsWidget *settings = assembly->settingsDialog->dialog();
        QVERIFY(settings->registrationPage());
        QCOMPARE(settings->tabWidget()->tabText(1), QStringLiteral("Registration"));
        QCOMPARE(settings->tabWidget()->indexOf(settings->gradebookPage()),
                 settings->position(SettingsWidget::GradebookTab));
        QCOMPARE(settings->tabWidget()->indexOf(settings->mobilePage()),
                 settings->position(SettingsWidget::MobileTab));
        assembly.reset();
    }

    // A registered instructor is not asked; the first show runs the silent
    // update check when its switch is on.
    void registeredRecordSkipsTheDialog_data()
    {
        QTest::addColumn<bool>("updates");
        QTest::newRow("updates switch on") << true;
        QTest::newRow("updates switch off") << false;
    }
    void registeredRecordSkipsTheDialog()
    {
        QFETCH(bool, updates);
        CourseRig rig;
        QVERIFY(rig.open(QStringLiteral("Physics")));
        QVERIFY(writeRegisteredState());
        ProgramParts program;
        auto assembly = program.assemble(false, updates, false, true, true);
        bool everShown = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this,
                [&] { everShown = everShown || assembly->instructorRegistration->isVisible(); });
        watch.start(1);
        int checks = 0;
        if (QAction *check = assembly->mainWindow->getAction(MainWindow::CheckForUpdate))
            connect(check, &QAction::triggered, this, [&] { ++checks; });
        QTRY_VERIFY_WITH_TIMEOUT(assembly->mainWindow->isVisible(), 30000);
        waitPastFirstShow();
        QVERIFY(!everShown);
        QCOMPARE(checks, updates ? 1 : 0);
        assembly.reset();
    }

    // The production build: no dialog, no Registration tab, nothing sent.
    void productionValuesKeepItOff()
    {
        CourseRig rig;
        QVERIFY(rig.open(QStringLiteral("Physics")));
        ProgramParts program;
        auto assembly = program.assemble(false, BuildSwitches::updates, BuildSwitches::webAndCloudSources,
                                         BuildSwitches::registrationSettingsTab,
                                         BuildSwitches::instructorRegistrationAtStart);
        bool everShown = false;
        bool everSent = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            everShown = everShown || assembly->instructorRegistration->isVisible();
            everSent = everSent || !assembly->instructorRegistration->findChildren<QThread *>().isEmpty();
        });
        watch.start(1);
        QTRY_VERIFY_WITH_TIMEOUT(assembly->mainWindow->isVisible(), 30000);
        waitPastFirstShow();
        QVERIFY(!everShown);
        QVERIFY(!everSent);
        QVERIFY(!QFile::exists(InstructorRegistration::stateFilePath));
        SettingsWidget *settings = assembly->settingsDialog->dialog();
        QVERIFY(!settings->registrationPage());
        for (int i = 0; i < settings->tabWidget()->count(); ++i)
            QVERIFY(settings->tabWidget()->tabText(i) != QLatin1String("Registration"));
        QCOMPARE(settings->position(SettingsWidget::RegistrationTab), -1);
        assembly.reset();
    }
};

QTEST_MAIN(TestRegistrationStartup)
#include "tst_registrationstartup.moc"
