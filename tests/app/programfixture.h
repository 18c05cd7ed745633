// What the program tests share: the private configuration folder, the
// emulated station a class meeting runs on, the course as an earlier run
// left it, and what main builds before the start-up assembly.
#pragma once

#include "app/assembly.h"
#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "core/schoolcryptkey.h"
#include "engine/stationfixture.h"
#include "polling/actionlist.h"
#include "polling/statemachine/statemachine.h"
#include "shell/startwindow/splash.h"
#include "support/stationemulator.h"
#include "support/workingfolder.h"
#include "updater/updatergui.h"
#include "updater/updaterwin.h"
#include "updater/winupdatedownloadmanager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

#include <functional>
#include <memory>

const char *const instructorId = "11223300";

// As the engine names a remote: its three bytes and their XOR.
inline QString remoteKey(const RemoteId &id)
{
    return QStringLiteral("%1%2%3%4")
        .arg(id[0], 2, 16, QLatin1Char('0'))
        .arg(id[1], 2, 16, QLatin1Char('0'))
        .arg(id[2], 2, 16, QLatin1Char('0'))
        .arg(id[0] ^ id[1] ^ id[2], 2, 16, QLatin1Char('0'))
        .toUpper();
}

// The program's own settings (a stored language, so no picker) and lock
// files go to folders of the test.
inline bool usePrivateConfig(const QTemporaryDir &config)
{
    if (!config.isValid() || !QDir(config.path()).mkpath(QStringLiteral("orvelle")))
        return false;
    QFile conf(config.path() + QStringLiteral("/orvelle/ballotix.conf"));
    if (!conf.open(QIODevice::WriteOnly) || conf.write("[General]\nlanguage=build133\n") < 0)
        return false;
    conf.close();
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("BALLOTIX_NONINTERACTIVE", "1");
    return true;
}

// A station new enough for a class session (firmware 0x0514) whose
// frequency check finds the channels free in about 30 ms.
inline std::shared_ptr<EmulatedStation> plugClassStation(StationEmulator &emulator)
{
    std::shared_ptr<EmulatedStation> device = emulator.plug();
    device->setFirmware({1, 2, 5, 20});
    device->setFrequencyOccupied(false);
    device->setTimeScale(0.01);
    return device;
}

// A course folder in a working folder of the test's own, with the program's
// lock files and the remotes' key table.
struct CourseRig
{
    LockFolder locks;
    WorkingFolder folder;
    QString course;

    bool open(const QString &name)
    {
        clsGlobalSettingsXml::resetFirstRead();
        course = folder.filePath(QStringLiteral("Classes/") + name);
        return QDir().mkpath(course + QStringLiteral("/SessionData")) &&
               SchoolCryptKey::loadKeyTable(SchoolCryptKey::defaultKeyTablePath());
    }
};

// An emulated class station on the fast timing, set back when done.
struct StationRig
{
    ballotix_timing timing = fastTiming();
    StationEmulator emulator;
    std::shared_ptr<EmulatedStation> device;

    StationRig()
    {
        ballotix_timing_set(&timing);
        device = plugClassStation(emulator);
    }
    ~StationRig() { ballotix_timing_set(nullptr); }
};

// The course's configuration as an earlier run stored it.
inline bool storeCourse(const QString &course, const std::function<void(BallotixSettings &)> &adjust = {})
{
    BallotixVariables earlier;
    BallotixSettings stored(&earlier);
    if (!stored.setCurrentCoursePath(course))
        return false;
    if (adjust)
        adjust(stored);
    return stored.writeCourseConfig(course);
}

// What main builds before the assembly, and the assembly itself.
struct ProgramParts
{
    BallotixVariables *variables = new BallotixVariables(qApp);
    Splash splash{variables, QPixmap(), 'T'};
    ActionList actions{variables, nullptr};
    UpdaterWin updater{&actions, variables};
    WinUpdateDownloadManager downloads{&updater, variables, nullptr};
    UpdaterGUI updaterGUI{&updater, &downloads, variables, nullptr};

    // The machine's end quits the application: not the test's. The
    // switches keep their production values unless a test of one turns it on.
    std::unique_ptr<Assembly> assemble(bool updateInstalled = false, bool updatesSwitch = false,
                                       bool webAndCloudSwitch = false, bool registrationTabSwitch = false,
                                       bool registrationAtStartSwitch = false)
    {
        auto assembly =
            std::make_unique<Assembly>(qobject_cast<QApplication *>(qApp), variables, &splash, &actions,
                                       &updater, &updaterGUI, updateInstalled, updatesSwitch,
                                       webAndCloudSwitch, registrationTabSwitch, registrationAtStartSwitch);
        QObject::disconnect(&assembly->stateMachine->machine, &QStateMachine::finished, qApp, nullptr);
        return assembly;
    }
};

inline bool inState(const StateMachine *machine, QAbstractState *state)
{
    return machine->machine.configuration().contains(state);
}
