/*
 * Does the file work of installing a new version and of undoing it, and deals with a companion
 * program that is still running. Files move between W, a backup folder and the "newVersion"
 * folder, both below the archive folder: the renameOld steps fill the backup, the renameNew steps
 * bring the new files into W, and the rollback steps go the other way. Each rename step runs its
 * base-class part first and stops if that refuses. Undoing relies on the new files leaving W
 * before the old ones return.
 */
#include "updater/updaterwin.h"

#include "core/ballotixvariables.h"
#include "core/logs.h"
#include "platform/archive_unpacker.h"
#include "platform/process_launcher.h"
#include "platform/process_list.h"
#include "updater/updatergui.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

// Compares the sizes first and then the contents in blocks of 65536 bytes. A file that is missing
// or can't be opened makes the answer false, so two missing files don't count as equal.
bool sameBytes(const QString &a, const QString &b)
{
    QFile x(a), y(b);
    if (x.size() != y.size() || !x.open(QIODevice::ReadOnly) || !y.open(QIODevice::ReadOnly))
        return false;
    while (!x.atEnd())
        if (x.read(1 << 16) != y.read(1 << 16))
            return false;
    return true;
}

// How long the companion program is given to end after it was asked to.
constexpr int tabulonEndTimeoutMs = 5000;

// The wait cursor for as long as the object lives.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt stacks override cursors, so a copy would take one off that it never put on.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

UpdaterWin::UpdaterWin(ActionList *actionList, BallotixVariables *variables)
    : IUpdater(actionList, variables, nullptr), exeName(variables ? variables->executableName : QString())
{
    BXDEBUG << "Instanciating win updater class";
}

QString UpdaterWin::backupPath(const QString &name) const
{
    return inW(archiveFolderName) + QLatin1Char('/') + getBackupFolderName() + QLatin1Char('/') + name;
}

QString UpdaterWin::newVersionPath(const QString &name) const
{
    return inW(archiveFolderName) + QLatin1Char('/') + newVersionFolderName + QLatin1Char('/') + name;
}

// A leftover tool is cleared away before the base-class step. Its removal is not checked, so a
// file that can't be deleted doesn't stop the rollback.
bool UpdaterWin::rollback_prepareFolders()
{
    BXDEBUG << "ROLLBACK: Prepare folder structure IUpdater WIN";
    if (workingDir.exists(QStringLiteral("7za.exe")))
        QFile::remove(inW(QStringLiteral("7za.exe")));
    return IUpdater::rollback_prepareFolders();
}

bool UpdaterWin::unzip(QString archive, QString folder)
{
    if (!IUpdater::unzip(archive, folder))
        return false;
    BXDEBUG << "unzip zip file: Win specifics";
    QString error;
    const WaitCursor cursor;
    const bool ok = Unpacker::extract(archive, folder, &error);
    writeLogDump(QtDebugMsg,
                 QStringLiteral("UpdaterWin::unzip(archive, folder)--extract(%1, %2)=%3, error=%4")
                     .arg(archive, folder)
                     .arg(int(ok))
                     .arg(error));
    return ok;
}

// Returns -1 when the volume can't be determined; unzip() takes that as no free space.
qint64 UpdaterWin::freeSpaceBytes() const
{
    QStorageInfo storage(workingDir.absolutePath());
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

// Unpacks the downloaded package into the "newVersion" folder, from which the renameNew steps take
// their files. An empty package name skips the extraction and gives false, but the attempt is
// still logged.
bool UpdaterWin::unzip()
{
    if (!IUpdater::unzip())
        return false;
    BXDEBUG << "Unzip package: Win specifics";
    const QString package = inW(packageFileName);
    const QString target =
        QDir::toNativeSeparators(inW(archiveFolderName) + QLatin1Char('/') + newVersionFolderName);
    BXDEBUG << "extract" << package << "to" << target;
    QString error;
    bool ok = false;
    // The archive's own sizes count, not only the description's: what it
    // unpacks to must fit the free space (with the dialog's 5 % to spare)
    // and stay within a ratio of the package no real build reaches.
    const qint64 packageSize = QFileInfo(package).size();
    const qint64 free = freeSpaceBytes();
    Unpacker::Limits limits;
    // The smaller bound wins. With 1050000000 bytes free the second one is 1000000000; with the
    // free space unknown it is 0.
    limits.maxUnpackedBytes =
        std::min<qint64>(packageSize * maxUnpackRatio, free < 0 ? 0 : qint64(double(free) / 1.05));
    if (!packageFileName.isEmpty()) {
        const WaitCursor cursor;
        ok = Unpacker::extract(package, target, &error, limits);
    }
    writeLogDump(QtDebugMsg, QStringLiteral("UpdaterWin::unzip()--extract(%1, %2)=%3, error=%4")
                                 .arg(packageFileName, target)
                                 .arg(int(ok))
                                 .arg(error));
    return ok;
}

// The fallback for when the libs folder can't be renamed as a whole: its contents are moved one by
// one into a target that may already hold files. A source that is not a folder is a failure. An
// install makes the target with its parents, while a rollback insists that the parent is still
// there.
bool UpdaterWin::moveLibs(const QString &source, const QString &target, LibsMove move)
{
    if (!QFileInfo(source).isDir())
        return false;
    if (move == LibsMove::Rollback) {
        // A folder gone since the install is not made again to take files:
        // that would carry an installation's files away.
        if (QFileInfo(QFileInfo(target).absolutePath()).isDir())
            return renameRecursively(source, target);
        writeLogDump(
            QtWarningMsg,
            QStringLiteral("UpdaterWin::moveLibs()--no folder %1").arg(QFileInfo(target).absolutePath()));
        return false;
    }
    // The result is only logged, because renameRecursively makes the folder again if needed and
    // fails if it can't.
    const bool made = QDir().mkpath(target);
    if (move == LibsMove::OldLogged)
        writeLogDump(
            QtDebugMsg,
            QStringLiteral("UpdaterWin::renameOld_Libs()--dir.mkpath::(%1)=%2").arg(target).arg(int(made)));
    return renameRecursively(source, target);
}

bool UpdaterWin::renameOver(const QString &from, const QString &to)
{
    // QFile::rename refuses a target that exists, whereas this call replaces it in one step, so
    // the name always leads to the old file or the new one.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    // Two names of one file: the rename leaves both.
    if (QFileInfo::exists(from) || QFileInfo(from).isSymLink())
        return QFile::remove(from);
    return true;
}

// Puts a complete file under the target name and keeps the source. An interruption leaves at most
// a ".part" file behind, never a half-written target.
bool UpdaterWin::copyOver(const QString &from, const QString &to)
{
    const QString part = to + QStringLiteral(".part");
    // Both link and QFile::copy fail when the name is taken, so a part file from an interrupted
    // run has to go first.
    QFile::remove(part);
    // A second name of the file where the file system has them, a copy
    // otherwise; either is complete before it takes the name.
    const bool made = ::link(QFile::encodeName(from).constData(), QFile::encodeName(part).constData()) == 0 ||
                      QFile::copy(from, part);
    fileOperationDone();
    if (made && renameOver(part, to))
        return true;
    QFile::remove(part);
    return false;
}

// A missing source counts as success: the step to undo never ran or has been undone already. That
// lets a rollback be repeated. An existing target is not replaced but makes the move fail.
bool UpdaterWin::moveBack(const QString &from, const QString &to)
{
    if (!QFileInfo::exists(from) && !QFileInfo(from).isSymLink())
        return true;
    return QFile::rename(from, to);
}

bool UpdaterWin::renameOld_Libs()
{
    if (!IUpdater::renameOld_Libs())
        return false;
    BXDEBUG << "Rename ballotix libs: Win specifics";
    const QString source = inW(libsFolderName);
    const QString target = backupPath(libsFolderName);
    const QString line =
        QStringLiteral("UpdaterWin::renameOld_Libs()--QFile::rename(%1, %2)=%3, errorStr=%4, fileError=%5");
    // Renaming the folder moves everything at once. Only if that fails are the contents moved one
    // by one, and the log gets a line for either attempt.
    bool ok = QFile::rename(source, target);
    writeLogDump(QtDebugMsg, line.arg(source, target).arg(int(ok)).arg(QString()).arg(0));
    if (!ok)
        ok = moveLibs(source, target, LibsMove::OldLogged);
    writeLogDump(QtDebugMsg, line.arg(source, target).arg(int(ok)).arg(QString()).arg(0));
    return ok;
}

// Brings the old libs back from the backup; without a backup there is nothing to undo. It has to
// follow rollback_renameNew_Libs, which clears the place in W.
bool UpdaterWin::rollback_renameOld_Libs()
{
    if (!IUpdater::rollback_renameOld_Libs())
        return false;
    BXDEBUG << "ROLLBACK: Rename ballotix libs: Win specifics";
    const QString source = backupPath(libsFolderName);
    const QString target = inW(libsFolderName);
    if (!QFileInfo::exists(source))
        return true;
    bool ok = QFile::rename(source, target);
    // After a rebuilt move, what stayed behind still stands in W.
    if (!ok)
        ok = moveLibs(source, target, LibsMove::Rollback);
    writeLogDump(QtDebugMsg, QStringLiteral("UpdaterWin::rollback_renameOld_Libs()--QFile::rename(%1, %2)=%3")
                                 .arg(source, target)
                                 .arg(int(ok)));
    return ok;
}

// Unlike the other renameOld steps this one leaves its file in place and makes a second one,
// although the log line speaks of a rename. A missing launcher fails the step.
bool UpdaterWin::renameOld_ballotix()
{
    if (!IUpdater::renameOld_ballotix())
        return false;
    BXDEBUG << "Rename ballotix launcher: Win specifics";
    const QString source = inW(exeName);
    const QString target = backupPath(exeName);
    // The program stays in W until the new one replaces it: the backup is a
    // copy.
    const bool ok = QFileInfo(source).isFile() && copyOver(source, target);
    writeLogDump(QtDebugMsg,
                 QStringLiteral(
                     "UpdaterWin::renameOld_ballotix()--QFile::rename(%1, %2)=%3, errorStr=%4, fileError=%5")
                     .arg(source, target)
                     .arg(int(ok))
                     .arg(QString())
                     .arg(0));
    return ok;
}

// Moves the backup over the program in W, which uses the backup up; a second run finds none and
// succeeds. It must come after rollback_renameNew_ballotix, which needs the backup to recognise
// and restore the old program.
bool UpdaterWin::rollback_renameOld_ballotix()
{
    if (!IUpdater::rollback_renameOld_ballotix())
        return false;
    BXDEBUG << "ROLLBACK: Rename ballotix launcher: Win specifics";
    const QString source = backupPath(exeName);
    const QString target = inW(exeName);
    // A copy cut short by a kill.
    QFile::remove(source + QStringLiteral(".part"));
    if (!QFileInfo::exists(source))
        return true;
    // Over the program in W (the same bytes), in one step.
    const bool ok = renameOver(source, target);
    writeLogDump(QtDebugMsg,
                 QStringLiteral("UpdaterWin::rollback_renameOld_ballotix()--QFile::rename(%1, %2)=%3")
                     .arg(source, target)
                     .arg(int(ok)));
    return ok;
}

// Here the program really moves, so W has none until renameNew_tabulon. That step depends on it,
// as QFile::rename doesn't replace an existing file.
bool UpdaterWin::renameOld_tabulon()
{
    if (!IUpdater::renameOld_tabulon())
        return false;
    BXDEBUG << "Rename tabulon exe: Win specifics";
    return QFile::rename(inW(tabulonExeName), backupPath(tabulonExeName));
}

bool UpdaterWin::rollback_renameOld_tabulon()
{
    if (!IUpdater::rollback_renameOld_tabulon())
        return false;
    BXDEBUG << "ROLLBACK: Rename tabulon exe: Win specifics";
    return moveBack(backupPath(tabulonExeName), inW(tabulonExeName));
}

// There is no move file by file here as for the ballotix libs: if the folder can't be renamed, the
// step fails.
bool UpdaterWin::renameOld_tabulonLibs()
{
    if (!IUpdater::renameOld_tabulonLibs())
        return false;
    BXDEBUG << "Rename tabulon libs: Win specifics";
    return QFile::rename(inW(tabulonLibsFolderName), backupPath(tabulonLibsFolderName));
}

bool UpdaterWin::rollback_renameOld_tabulonLibs()
{
    if (!IUpdater::rollback_renameOld_tabulonLibs())
        return false;
    BXDEBUG << "ROLLBACK: Rename tabulon libs: Win specifics";
    return moveBack(backupPath(tabulonLibsFolderName), inW(tabulonLibsFolderName));
}

// The single rename works only if renameOld_Libs took the whole folder away. If that step had to
// move the files one by one, the old folder still stands in W, and the new files are merged into
// it.
bool UpdaterWin::renameNew_Libs()
{
    if (!IUpdater::renameNew_Libs())
        return false;
    BXDEBUG << "Rename new ballotix libs: Win specifics";
    const QString source = newVersionPath(libsFolderName);
    const QString target = inW(libsFolderName);
    bool ok = QFile::rename(source, target);
    if (!ok)
        ok = moveLibs(source, target, LibsMove::New);
    writeLogDump(QtDebugMsg, QStringLiteral("UpdaterWin::renameNew_Libs()--QFile::rename(%1, %2)=%3")
                                 .arg(source, target)
                                 .arg(int(ok)));
    return ok;
}

// Takes the new libs out of W again so that rollback_renameOld_Libs finds room. No libs folder in
// W means there is nothing to take out.
bool UpdaterWin::rollback_renameNew_Libs()
{
    if (!IUpdater::rollback_renameNew_Libs())
        return false;
    BXDEBUG << "ROLLBACK: Rename new ballotix libs: Win specifics";
    const QString source = inW(libsFolderName);
    const QString target = newVersionPath(libsFolderName);
    if (!QFileInfo::exists(source))
        return true;
    bool ok = QFile::rename(source, target);
    if (!ok)
        ok = moveLibs(source, target, LibsMove::Rollback);
    writeLogDump(QtDebugMsg, QStringLiteral("UpdaterWin::rollback_renameNew_Libs() QFile::rename(%1, %2)=%3")
                                 .arg(source, target)
                                 .arg(int(ok)));
    return ok;
}

// The new program leaves "newVersion" when it is moved, and its absence there later tells the
// rollback that this step ran.
bool UpdaterWin::renameNew_ballotix()
{
    if (!IUpdater::renameNew_ballotix())
        return false;
    BXDEBUG << "Rename new ballotix launcher: Win specifics";
    const QString source = newVersionPath(exeName);
    const QString target = inW(exeName);
    // Over the old program in one step: W never lacks one.
    const bool ok = QFileInfo(source).isFile() && renameOver(source, target);
    writeLogDump(QtDebugMsg, QStringLiteral("UpdaterWin::renameNew_ballotix() QFile::rename(%1, %2)=%3")
                                 .arg(source, target)
                                 .arg(int(ok)));
    return ok;
}

bool UpdaterWin::rollback_renameNew_ballotix()
{
    if (!IUpdater::rollback_renameNew_ballotix())
        return false;
    BXDEBUG << "ROLLBACK: Rename new ballotix launcher: Win specifics";
    const QString source = inW(exeName);
    const QString target = newVersionPath(exeName);
    const QString old = backupPath(exeName);
    if (!QFileInfo::exists(source))
        return true;
    // The new program goes back to "newVersion" as a copy, and the old one
    // from the backup takes its place in one step. W holds the old program
    // already when the step did not run (its copy in the backup has the same
    // bytes), and "newVersion" holds the new one when the step did not run
    // or this partner got that far.
    bool ok = true;
    // After a completed install W holds the new program, "newVersion" none and the backup the old
    // one, so the new program is copied back first. On a repeated run "newVersion" holds it
    // already and the copy is skipped, which keeps the old program from being filed as the new
    // one.
    if (!QFileInfo::exists(target) && !(QFileInfo::exists(old) && sameBytes(source, old)))
        ok = copyOver(source, target);
    fileOperationDone();
    // copyOver leaves the backup where it is; rollback_renameOld_ballotix takes it away later.
    if (ok && QFileInfo::exists(old))
        ok = copyOver(old, source);
    writeLogDump(QtDebugMsg,
                 QStringLiteral("UpdaterWin::rollback_renameNew_ballotix() QFile::rename(%1, %2)=%3")
                     .arg(source, target)
                     .arg(int(ok)));
    return ok;
}

bool UpdaterWin::renameNew_tabulon()
{
    if (!IUpdater::renameNew_tabulon())
        return false;
    BXDEBUG << "Rename new tabulon exe: Win specifics";
    return QFile::rename(newVersionPath(tabulonExeName), inW(tabulonExeName));
}

bool UpdaterWin::rollback_renameNew_tabulon()
{
    if (!IUpdater::rollback_renameNew_tabulon())
        return false;
    BXDEBUG << "ROLLBACK: Rename new tabulon exe: Win specifics";
    return moveBack(inW(tabulonExeName), newVersionPath(tabulonExeName));
}

bool UpdaterWin::renameNew_tabulonLibs()
{
    if (!IUpdater::renameNew_tabulonLibs())
        return false;
    BXDEBUG << "Rename new ballotix tabulon: Win specifics";
    return QFile::rename(newVersionPath(tabulonLibsFolderName), inW(tabulonLibsFolderName));
}

bool UpdaterWin::rollback_renameNew_tabulonLibs()
{
    if (!IUpdater::rollback_renameNew_tabulonLibs())
        return false;
    BXDEBUG << "ROLLBACK: Rename new tabulon libs: Win specifics";
    return moveBack(inW(tabulonLibsFolderName), newVersionPath(tabulonLibsFolderName));
}

bool UpdaterWin::zipLibsFolder(QString folder, QString archive)
{
    if (!IUpdater::zipLibsFolder(folder, archive))
        return false;
    BXDEBUG << "Zip Libs folder: Win specifics";
    QString error;
    const WaitCursor cursor;
    const bool ok = Unpacker::pack(folder, archive, &error);
    writeLogDump(QtDebugMsg, QStringLiteral("UpdaterWin::zipLibsFolder()--pack(%1, %2)=%3, error=%4")
                                 .arg(folder, archive)
                                 .arg(int(ok))
                                 .arg(error));
    return ok;
}

// Rebuilds the folder tree under the target and moves the files into it, merging with whatever is
// there. Source folders are not removed and remain, even when empty. The first failure ends the
// walk with false, and what was moved by then stays moved, so the caller has to roll back.
bool UpdaterWin::renameRecursively(const QString &source, const QString &target)
{
    const QFileInfo info(source);
    // A link is moved as a link even if it points to a folder, so the walk never leaves the tree
    // through it.
    if (!info.isDir() || info.isSymLink()) {
        if (QFile::rename(source, target))
            return true;
        writeLogDump(
            QtDebugMsg,
            QStringLiteral("UpdaterWin::renameRecursively()--!QFile::rename(srcFilePath=%1, tgtFilePath=%2)")
                .arg(source, target));
        return false;
    }
    const QString parent = info.absolutePath();
    // The path tested is that of the parent. A folder a/QtWebEngine is therefore still handled,
    // but a folder a/QtWebEngine/x below it is passed over and reported as success, unless the
    // parent path also contains "qtwebengine_locales".
    if (parent.contains(QLatin1String("QtWebEngine")) &&
        !parent.contains(QLatin1String("qtwebengine_locales"))) {
        writeLogDump(
            QtDebugMsg,
            QStringLiteral("UpdaterWin::renameRecursively()-- skip renameRecursively(newSrcFilePath=%1)")
                .arg(parent));
        return true;
    }
    const QFileInfo targetInfo(target);
    // mkpath also succeeds when the folder exists, which is what allows merging into it.
    if (!QDir(targetInfo.absolutePath()).mkpath(targetInfo.fileName())) {
        writeLogDump(
            QtDebugMsg,
            QStringLiteral(
                "UpdaterWin::renameRecursively()--!targetDir.mkpath(QFileInfo(tgtFilePath).fileName()=%1")
                .arg(targetInfo.fileName()));
        return false;
    }
    // The names are read in full before anything moves, so the moves can't disturb the listing.
    // Hidden and system entries are included, or they would be left behind unnoticed.
    const QStringList names = QDir(source).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : names) {
        const QString from = source + QLatin1Char('/') + name;
        const QString to = target + QLatin1Char('/') + name;
        // The match is anywhere in the name, so "a.dat.bak" is copied too. Copied files stay in
        // the source as well.
        const bool copied = name.contains(QLatin1String(".dat")) || name.contains(QLatin1String(".pak"));
        // The debug log is neither moved nor copied: it fits neither branch, stays where it is and
        // doesn't count as a failure.
        if (!copied && !name.contains(QLatin1String("bx7debuglog.txt"))) {
            if (!renameRecursively(from, to)) {
                writeLogDump(
                    QtDebugMsg,
                    QStringLiteral("UpdaterWin::renameRecursively()--!renameRecursively(newSrcFilePath=%1, "
                                   "newTgtFilePath=%2)")
                        .arg(from, to));
                return false;
            }
        } else if (copied) {
            // A file of the other version may stand there: it is replaced,
            // and a copy that fails fails the move.
            const bool cleared = !QFileInfo::exists(to) || QFile::remove(to);
            if (!cleared || !QFile::copy(from, to)) {
                writeLogDump(
                    QtDebugMsg,
                    QStringLiteral("UpdaterWin::renameRecursively()--!QFile::copy(newSrcFilePath=%1, "
                                   "newTgtFilePath=%2)")
                        .arg(from, to));
                return false;
            }
        }
    }
    return true;
}

void UpdaterWin::postInstallation()
{
    writeLogDump(QtDebugMsg, QStringLiteral("UpdaterWin::postInstallation() started"));
    QFile::remove(workingDir.absoluteFilePath(QStringLiteral("7za.exe")));
    IUpdater::postInstallation();
}

// The new program is started detached so that it outlives this process. The result tells whether
// it could be started, not whether it went on to run well.
bool UpdaterWin::launchNewInstance()
{
    if (!IUpdater::launchNewInstance())
        return false;
    BXDEBUG << "launchNewInstance: Win specifics";
    const QString program = inW(exeName);
    const bool started = ProcessLauncher::startDetached(program);
    writeLogDump(
        QtDebugMsg,
        QStringLiteral("UpdaterWin::launchNewInstance() QProcess::startDetached(%1, QStringList())=%2")
            .arg(program)
            .arg(int(started)));
    return started;
}

bool UpdaterWin::isTabulonRunning()
{
    return tabulonFound() >= 0;
}

// Callers look only at the sign: positive for found, negative for not found. A process can have
// several names, and one that merely contains the companion's name is enough.
int UpdaterWin::tabulonFound()
{
    for (const ProcessList::Process &process : ProcessList::running(procRoot))
        for (const QString &name : process.names)
            if (name.contains(tabulonExeName)) {
                BXDEBUG << name;
                return 100;
            }
    return -1;
}

// Returns true when the update may go on. If the companion program runs and closing it was not
// chosen beforehand, the user is asked; a refusal, or having no dialog to ask with, gives false.
bool UpdaterWin::checkForTabulonOpen()
{
    int found = tabulonFound();
    if (!closeTabulon) {
        if (found <= 0)
            return true;
        if (!updaterGUI || !updaterGUI->askCloseGradebook())
            return false;
        closeTabulon = true;
        // With the consent now recorded, the second call takes the other branch and goes no
        // deeper. It looks for the process afresh, since the user may have closed the program
        // while the question was open.
        checkForTabulonOpen();
        return true;
    }
    forceCloseTabulon(found);
    return true;
}

// Does nothing if no process was found. Otherwise the matching processes are asked to end within
// the time limit of 5000 ms, and both counts are logged.
void UpdaterWin::forceCloseTabulon(int &found)
{
    if (found <= 0)
        return;
    BXDEBUG << "force close tabulon win";
    int signalled = 0;
    const int ended = ProcessList::endProcesses(tabulonExeName, tabulonEndTimeoutMs, &signalled, procRoot);
    BXDEBUG << "companion program: asked" << signalled << "to end," << ended << "ended";
    writeLogDump(
        QtDebugMsg,
        QStringLiteral("UpdaterWin::forceCloseTabulon()--signalled=%1, ended=%2").arg(signalled).arg(ended));
}
