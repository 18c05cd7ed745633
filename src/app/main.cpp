#include "app/assembly.h"
#include "app/quitonsignal.h"
#include "core/aes256cbccipher.h"
#include "core/ballotixvariables.h"
#include "core/buildswitches.h"
#include "core/logs.h"
#include "core/modalbox.h"
#include "core/schoolcryptkey.h"
#include "core/singleinstance.h"
#include "polling/actionlist.h"
#include "polling/statemachine/statemachine.h"
#include "shell/startwindow/splash.h"
#include "updater/iupdater.h"
#include "updater/updatedownloadmanager.h"
#include "updater/updatergui.h"
#include "updater/updaterwin.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <boost/filesystem.hpp>
#include <cstdint>
#include <future>
#include <memory>
#include <utility>

namespace {

// Exit code when the AES cipher the stored data needs is missing.
constexpr int exitCipherMissing = -3;
// Exit code when the AES key table cannot be read or is not whole.
constexpr int exitKeyTableRefused = -4;

QString geometryText(const QRect &r)
{
    return QStringLiteral("%1 %2 %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString sizeText(const QSize &s)
{
    return QStringLiteral("%1 x %2").arg(s.width()).arg(s.height());
}

QString sizeText(const QSizeF &s)
{
    return QStringLiteral("%1 x %2").arg(s.width()).arg(s.height());
}

QString orientationText(Qt::ScreenOrientation orientation)
{
    switch (int(orientation)) {
    case 0:
        return QStringLiteral("Primary");
    case 1:
        return QStringLiteral("Portrait");
    case 2:
        return QStringLiteral("Landscape");
    case 4:
        return QStringLiteral("Inverted portrait");
    case 8:
        return QStringLiteral("Inverted landscape");
    default:
        return QStringLiteral("Unknown");
    }
}

void logScreens()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    BXDEBUG << "Number of screens:" << screens.size();
    if (QScreen *primary = QGuiApplication::primaryScreen())
        BXDEBUG << "Primary screen:" << primary->name();
    for (QScreen *screen : screens) {
        BXDEBUG << "Information for screen:" << screen->name();
        BXDEBUG.noquote() << "  Available geometry:" << geometryText(screen->availableGeometry());
        BXDEBUG.noquote() << "  Available size:" << sizeText(screen->availableSize());
        BXDEBUG.noquote() << "  Available virtual geometry:"
                          << geometryText(screen->availableVirtualGeometry());
        BXDEBUG.noquote() << "  Available virtual size:" << sizeText(screen->availableVirtualSize());
        BXDEBUG << "  Depth:" << screen->depth() << "bits";
        BXDEBUG.noquote() << "  Geometry:" << geometryText(screen->geometry());
        BXDEBUG << "  Logical DPI:" << screen->logicalDotsPerInch();
        BXDEBUG << "  Logical DPI X:" << screen->logicalDotsPerInchX();
        BXDEBUG << "  Logical DPI Y:" << screen->logicalDotsPerInchY();
        BXDEBUG.noquote() << "  Orientation:" << orientationText(screen->orientation());
        BXDEBUG << "  Physical DPI:" << screen->physicalDotsPerInch();
        BXDEBUG << "  Physical DPI X:" << screen->physicalDotsPerInchX();
        BXDEBUG << "  Physical DPI Y:" << screen->physicalDotsPerInchY();
        BXDEBUG.noquote() << "  Physical size:" << sizeText(screen->physicalSize()) << "mm";
        BXDEBUG.noquote() << "  Primary orientation:" << orientationText(screen->primaryOrientation());
        BXDEBUG << "  Refresh rate:" << screen->refreshRate() << "Hz";
        BXDEBUG.noquote() << "  Size:" << sizeText(screen->size());
        BXDEBUG.noquote() << "  Virtual geometry:" << geometryText(screen->virtualGeometry());
        BXDEBUG.noquote() << "  Virtual size:" << sizeText(screen->virtualSize());
    }
}

// Shows one of the start-up's refusal boxes after the splash screen has gone.
void showStartupInformation(Splash *splash, const QString &text,
                            QMessageBox::Icon icon = QMessageBox::Information,
                            const QString &title = QString())
{
    QMessageBox neverShown;
    splash->finish(&neverShown);
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    ModalBox::exec(&box);
}

// The bytes available to this user in the working folder, in units of 1000.
std::uint64_t measureFreeSpaceKB(bool *ok)
{
    try {
        const boost::filesystem::space_info space = boost::filesystem::space(".");
        *ok = true;
        return std::uint64_t(space.available) / 1000;
    } catch (const boost::filesystem::filesystem_error &error) {
        *ok = false;
        BXWARNING << "free space of the working folder unknown:" << error.what();
        return 0;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // The application object.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // The results chart's web view shares the GUI's OpenGL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    BXDEBUG << "";
    BXDEBUG << "///**********************************************///";
    BXDEBUG << QDateTime::currentDateTime();
    BXDEBUG << 8400;

    QApplication app(argc, argv);
    QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath());
    QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath() + QStringLiteral("/plugins"));
    QuitOnSignal quitOnSignal;

    // The cipher check loads QCA's plug-ins, which takes a while: it runs on
    // a thread of its own while the splash screen and the start's other
    // checks go on, and its answer is awaited before anything is built that
    // stores encrypted data. The plug-in folders are the library paths, all
    // set by now. A first start also creates the key table, synced to disk
    // before it is put in place; that sync took longer than the splash
    // screen. The same thread loads (or creates) it once the cipher is known
    // to be there (without it the start stops before the keys), and it is
    // awaited where the start needs the keys.
    std::promise<bool> cipherChecked;
    std::future<bool> cipherAvailable = cipherChecked.get_future();
    std::future<std::pair<bool, QString>> keyTable = std::async(std::launch::async, [&cipherChecked] {
        const bool found = Aes256CbcCipher::isAvailable();
        cipherChecked.set_value(found);
        QString error;
        if (!found)
            return std::make_pair(false, error);
        const bool loaded = SchoolCryptKey::loadKeyTable(SchoolCryptKey::defaultKeyTablePath(), &error);
        return std::make_pair(loaded, error);
    });

    // The logs.
    const QDir workingDir{QString()};
    const QDir resourcesDir(workingDir.absolutePath() + QStringLiteral("/Resources"));
    QFile debugLogFile(workingDir.absolutePath() + QStringLiteral("/bx7debuglog.txt"));
    debugLogPath = debugLogFile.fileName();

    if (debugLogFile.open(QIODevice::ReadOnly)) {
        if (debugLogFile.exists() && debugLogFile.size() >= debugLogSizeLimit) {
            debugLogFile.close();
            debugLogFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
        }
        debugLogFile.close();
        debugLogEnabled = true;
        qInstallMessageHandler(debugLogMessageHandler);
        BXDEBUG << QDateTime::currentDateTime().toString() +
                       QStringLiteral(" started a debug message logging...");
    } else {
        debugLogEnabled = false;
        qInstallMessageHandler(debugLogMessageHandler);
    }

    BXDEBUG << QCoreApplication::applicationDirPath();
    BXDEBUG << QLibraryInfo::location(QLibraryInfo::PluginsPath);
    BXDEBUG << QLibraryInfo::location(QLibraryInfo::LibrariesPath);
    BXDEBUG << workingDir.absolutePath();
    BXDEBUG << resourcesDir.absolutePath();
    BXDEBUG << debugLogFile.fileName();
    BXDEBUG << "appDirPath=" << QCoreApplication::applicationDirPath();

    writeErrorLog(
        QtDebugMsg,
        QStringLiteral("main(): entered at %1").arg(QDateTime::currentDateTime().toString(Qt::TextDate)));

    // Identity and splash screen.
    auto *variables = new BallotixVariables(&app);
    auto *splash = new Splash(variables, QPixmap(QStringLiteral(":/resources/Icons/splash_screen.png")), 'T',
                              Qt::WindowStaysOnTopHint);
    splash->displaySplash();
    logScreens();

    // Actions and updater.
    auto *actionList = new ActionList(variables, nullptr, BuildSwitches::toolbarGradebookSync,
                                      BuildSwitches::lmsSettingsExtras);
    auto *updater = new UpdaterWin(actionList, variables);
    // The package is unpacked in process: no separate tool is fetched.
    auto *downloadManager = new UpdateDownloadManager(updater, variables, nullptr);
    auto *updaterGUI = new UpdaterGUI(updater, downloadManager, variables, nullptr);
    // An installation killed after its last move of files counts as
    // installed: the program that started it may still be ending.
    const bool updateInstalled = updater->isUpdateFlagPresent() || updater->interruptedInstallComplete();

    // Single instance.
    SingleInstance instance(variables->versionFull);
    if (!updateInstalled) {
        switch (instance.acquire()) {
        case SingleInstance::Acquired:
            break;
        case SingleInstance::AlreadyRunning:
            showStartupInformation(splash,
                                   QCoreApplication::translate("main", "Ballotix is already running. \nOnly "
                                                                       "one instance of Ballotix can run at "
                                                                       "a time."));
            return 0;
        case SingleInstance::Failed:
            writeErrorLog(QtCriticalMsg,
                          QStringLiteral("main(): single-instance segment: %1").arg(instance.errorString()));
            showStartupInformation(splash,
                                   QCoreApplication::translate("main", "An Internal error has occurred. "
                                                                       "\nNot able to check if multiple "
                                                                       "instance are used"));
            return -2;
        }
    } else {
        // Right after an update the old program may still be ending: the check
        // is skipped, yet the segment is taken when it is free so that later
        // starts are refused. The flag is honoured once only.
        BXDEBUG << "update just installed: single-instance check skipped";
        instance.acquire();
        updater->removeUpdateFlag();
    }
    // Only one instance gets here: an installation that did not end is
    // completed or rolled back before anything else starts (a journal of
    // another installation is only dropped).
    updater->finishInterruptedInstall();

    // Free space.
    bool spaceKnown = false;
    variables->freeSpaceKB = measureFreeSpaceKB(&spaceKnown);
    if (!spaceKnown)
        writeErrorLog(QtWarningMsg, QStringLiteral("main(): free space of the working folder unknown"));
    BXDEBUG << "free space (kB):" << variables->freeSpaceKB;

    // The stored encrypted data needs AES-256-CBC; without it the program
    // would write empty cipher texts, so it stops here.
    const bool cipherFound = cipherAvailable.get();
    if (!cipherFound) {
        const QString text = QCoreApplication::translate(
            "main", "The AES-256-CBC cipher is not available (QCA's OpenSSL plug-in, Debian package "
                    "libqca-qt5-2-plugins, is missing). \nBallotix must now close.");
        writeErrorLog(QtFatalMsg,
                      QStringLiteral("main(): QCA provides no %1").arg(Aes256CbcCipher::algorithm()));
        BXCRITICAL << "QCA provides no" << Aes256CbcCipher::algorithm();
        showStartupInformation(splash, text, QMessageBox::Critical,
                               QCoreApplication::translate("main", "Encryption unavailable"));
        return exitCipherMissing;
    }
    // Without its keys every encrypted value would be written under an empty
    // key, and the stored ones could not be read: the start stops here. The
    // error log already has the Critical entry with the reason.
    const auto [keyTableLoaded, keyTableError] = keyTable.get();
    if (!keyTableLoaded) {
        const QString text =
            QCoreApplication::translate("main",
                                        "The encryption key table \"%1\" cannot be used: %2. \nBallotix must "
                                        "now close.")
                .arg(SchoolCryptKey::defaultKeyTablePath(), keyTableError);
        showStartupInformation(splash, text, QMessageBox::Critical,
                               QCoreApplication::translate("main", "Encryption keys unusable"));
        return exitKeyTableRefused;
    }

    // Every long-lived object, ending with the state machine.
    auto assembly = std::make_unique<Assembly>(
        &app, variables, splash, actionList, updater, updaterGUI, updateInstalled, BuildSwitches::updates,
        BuildSwitches::webAndCloudSources, BuildSwitches::registrationSettingsTab,
        BuildSwitches::instructorRegistrationAtStart);

    // A signal quits like the Quit action while the machine runs: a running
    // question is stored and the sources stop before the loop ends.
    quitOnSignal.setQuitRoute([&assembly, actionList]() {
        QAction *quit = actionList->actions.value(13);
        if (!quit || !assembly->stateMachine || !assembly->stateMachine->machine.isRunning())
            return false;
        quit->trigger();
        return true;
    });

    // The event loop.
    const int result = quitOnSignal.quitRequested() ? 0 : app.exec();

    // Shut-down: the engine's threads are joined and the files flushed
    // before the application object goes.
    stopApplicationRunning();
    applicationExiting = true;
    assembly.reset();
    BXDEBUG << "main(): shut down, exit code" << result;
    return result;
}
