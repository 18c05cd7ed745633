#include "updater/iupdater.h"

#include "core/ballotixvariables.h"
#include "core/logs.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>

IUpdater::IUpdater(ActionList *actionList, BallotixVariables *variables, QObject *parent)
    : QObject(parent), variables(variables), workingDir(QDir::current()), actionList(actionList)
{
    backupFolderName = QStringLiteral("Version_") + (variables ? variables->versionFull : QString()) +
                       QStringLiteral("_b") + (variables ? variables->buildNumber : QString());
    writeLogDump(QtDebugMsg,
                 QStringLiteral("IUpdater::IUpdater()--workingFolder=%1").arg(workingDir.absolutePath()));
    BXDEBUG << "working folder:" << workingDir.absolutePath();
}

void IUpdater::setUpdaterGUI(UpdaterGUI *gui)
{
    updaterGUI = gui;
}

bool IUpdater::updateFlagExists()
{
    return workingDir.exists(updateFlagName);
}

bool IUpdater::removeUpdateFlag()
{
    if (!updateFlagExists())
        return true;
    const bool removed = QFile::remove(workingDir.absoluteFilePath(updateFlagName));
    if (!removed)
        writeErrorLog(QtWarningMsg, QStringLiteral("IUpdater::removeUpdateFlag(): cannot remove %1")
                                        .arg(workingDir.absoluteFilePath(updateFlagName)));
    return removed;
}

void IUpdater::setCheckForUpdatesAction(QAction *action)
{
    checkForUpdatesAction = action;
}

bool IUpdater::emptyDir(QDir &folder)
{
    bool ok = true;
    const QFileInfoList entries =
        folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink()) {
            QDir sub(entry.absoluteFilePath());
            ok = sub.removeRecursively() && ok;
        } else {
            ok = QFile::remove(entry.absoluteFilePath()) && ok;
        }
    }
    return ok;
}

void IUpdater::postInstallation()
{
    BXDEBUG << "Post Installation";
    writeLogDump(QtDebugMsg, QStringLiteral("IUpdater::postInstallation() started"));
    const QString w = workingDir.absolutePath();

    if (workingDir.exists(archiveFolderName)) {
        writeLogDump(
            QtDebugMsg,
            QStringLiteral("IUpdater::postInstallation()--archiveFolder exists, archiveFolderName=%1")
                .arg(archiveFolderName));
        QDir archive(w + QStringLiteral("/") + archiveFolderName);
        const QFileInfoList subDirs =
            archive.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QFileInfo &info : subDirs) {
            const QString path = info.absoluteFilePath();
            writeLogDump(QtDebugMsg, QStringLiteral("IUpdater::postInstallation()--subDir=%1").arg(path));
            QDir sub(path);
            if (!sub.exists(deleteAfterName))
                continue;
            const bool bEmpty = emptyDir(sub);
            const bool bRmDir = archive.rmdir(info.fileName());
            writeLogDump(QtDebugMsg,
                         QStringLiteral("IUpdater::postInstallation()--subDir=%1, bEmpty=%2, bRmDir=%3")
                             .arg(path)
                             .arg(int(bEmpty))
                             .arg(int(bRmDir)));
        }
    }

    const QStringList packages =
        workingDir.entryList({QStringLiteral("*.zip"), QStringLiteral("*.tar.gz")}, QDir::Files);
    BXDEBUG << packages;
    for (const QString &name : packages) {
        BXDEBUG << "item name" << name;
        QFile::remove(workingDir.absoluteFilePath(name));
    }

    if (workingDir.exists(updateFlagName))
        QFile::remove(workingDir.absoluteFilePath(updateFlagName));

    if (checkForUpdatesAction)
        checkForUpdatesAction->trigger();
}
