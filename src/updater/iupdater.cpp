/*
 * Installs a program update as a fixed list of steps and undoes it through a matching list of
 * rollback partners. run goes up the steps and writes a journal before each one. When a step
 * fails, rollback goes down the partners from that index. Old files move into a backup folder
 * under the archive folder, and new ones move out of the "newVersion" folder beside it. After a
 * kill, finishInterruptedInstall reads the journal at a later start and either accepts the
 * installation or undoes it. postInstallation then clears marked folders, packages and the update
 * flag.
 */
#include "updater/iupdater.h"

#include "core/ballotixvariables.h"
#include "core/logs.h"
#include "polling/actionlist.h"
#include "updater/updatefailcritical.h"
#include "updater/updatefailwarning.h"
#include "updater/updatergui.h"
#include "updater/updatexmlparser.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

// The working folder is taken once, here, as an absolute path. A later change of the process's
// current directory does not move the paths built by inW.
IUpdater::IUpdater(ActionList *actionList, BallotixVariables *variables, QObject *parent)
    : QObject(parent), variables(variables), workingDir(QDir::current()), actionList(actionList)
{
    // Version 9.1.0 with build 42 gives "Version_9.1.0_b42"; without variables the name is
    // "Version__b". This is only the base name, and freeBackupName may add a number to it.
    backupFolderName = QStringLiteral("Version_") + (variables ? variables->versionFull : QString()) +
                       QStringLiteral("_b") + (variables ? variables->buildNumber : QString());
    // The order is part of the design: the old files leave before the new ones come in, because
    // QFile::rename does not overwrite an existing target. The position in this table is also the
    // step number stored in the journal, so inserting or moving a pair changes what a journal left
    // on disk means.
    const std::pair<Step, Step> pairs[] = {
        {&IUpdater::prepareFolders, &IUpdater::rollback_prepareFolders},
        {static_cast<Step>(&IUpdater::unzip), &IUpdater::rollback_unzip},
        {&IUpdater::renameOld_Libs, &IUpdater::rollback_renameOld_Libs},
        {&IUpdater::renameOld_ballotix, &IUpdater::rollback_renameOld_ballotix},
        {&IUpdater::renameOld_ResourcesContents, &IUpdater::rollback_renameOld_ResourcesContents},
        {&IUpdater::renameOld_mainFolderContents, &IUpdater::rollback_renameOld_mainFolderContents},
        {&IUpdater::renameNew_Libs, &IUpdater::rollback_renameNew_Libs},
        {&IUpdater::renameNew_ballotix, &IUpdater::rollback_renameNew_ballotix},
        {&IUpdater::renameNew_ResourcesContents, &IUpdater::rollback_renameNew_ResourcesContents},
        {&IUpdater::renameNew_mainFolderContents, &IUpdater::rollback_renameNew_mainFolderContents},
        {&IUpdater::additionalWork, &IUpdater::rollback_additionalWork},
        {&IUpdater::launchNewInstance, &IUpdater::rollback_launchNewInstance},
        {&IUpdater::closeInstance, &IUpdater::rollback_closeInstance},
    };
    // Both lists are filled from the same pair, so one index names a step and its partner. The
    // rollback and the range check in journalApplies rely on this.
    for (const auto &pair : pairs) {
        steps << pair.first;
        rollbackSteps << pair.second;
    }
    writeLogDump(QtDebugMsg,
                 QStringLiteral("IUpdater::IUpdater()--workingFolder=%1").arg(workingDir.absolutePath()));
    BXDEBUG << "working folder:" << workingDir.absolutePath();
}

QString IUpdater::inW(const QString &name) const
{
    return workingDir.absolutePath() + QLatin1Char('/') + name;
}

// Body for a step with nothing to do: it logs the name and returns true, so run goes on to the
// next step.
bool IUpdater::defaultStep(const char *name)
{
    BXDEBUG.noquote() << QLatin1String(name) + QStringLiteral(" IUpdater");
    writeLogDump(QtDebugMsg, QStringLiteral("IUpdater::%1()--return=true").arg(QLatin1String(name)));
    return true;
}

// Counterpart of defaultStep for the partners. The true result lets runRollbackPartners go on to
// the next lower index; a false one would stop the rollback there.
bool IUpdater::defaultRollback(const char *name)
{
    BXDEBUG.noquote() << QStringLiteral("ROLLBACK: ") + QLatin1String(name) + QStringLiteral(" IUpdater");
    return true;
}

// Creates the file when it is missing. An open failure is passed over silently, since the function
// has no result. For the "delete after" marker, postInstallation tests only that the file exists
// and does not read its text.
void IUpdater::writeFlagFile(const QString &path, const QString &line)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Text))
        return;
    file.write((line + QLatin1Char('\n')).toUtf8());
}

void IUpdater::setUpdaterGUI(UpdaterGUI *gui)
{
    updaterGUI = gui;
}

bool IUpdater::updateFlagExists()
{
    return workingDir.exists(updateFlagName);
}

// No flag counts as success. False means only that a flag is there and could not be removed, and
// then it goes to the error log.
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

// Finds a name not yet used in the archive folder. If "Version_9.1.0_b42" is taken,
// "Version_9.1.0_b42_2" is tried, then "_3" and so on. When the archive folder itself does not
// exist, the base name is free at once.
QString IUpdater::freeBackupName() const
{
    const QDir archive(inW(archiveFolderName));
    if (!archive.exists(backupFolderName))
        return backupFolderName;
    for (int n = 2;; ++n) {
        const QString name = backupFolderName + QStringLiteral("_%1").arg(n);
        if (!archive.exists(name))
            return name;
    }
}

// The name chosen for the current installation, or read from a journal, wins over the base name.
// Moving files out and back must use the same folder, so the steps and partners ask here and do
// not call freeBackupName again, which would give a new name once the folder exists.
QString IUpdater::getBackupFolderName() const
{
    return backupInUse.isEmpty() ? backupFolderName : backupInUse;
}

// Records the step about to run, or the partner about to run when rolling back, with the names
// needed to undo the update in a later process. The save file replaces the former journal only at
// commit, so a failed write leaves the former one in place.
bool IUpdater::writeJournal(int step, bool rollingBack)
{
    QSaveFile file(inW(journalName));
    const QByteArray text =
        "step=" + QByteArray::number(step) + "\n" + (rollingBack ? "phase=rollback\n" : "phase=install\n") +
        "from=" + fromVersion.toUtf8() + "\n" + "to=" + toVersion.toUtf8() + "\n" +
        "backup=" + getBackupFolderName().toUtf8() + "\n" + "package=" + packageFileName.toUtf8() + "\n";
    // Unbuffered: a buffered save file on a full disk commits an empty file
    // and says it succeeded. What was committed is read back to be sure.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                   file.write(text) == text.size() && file.commit();
    // One byte more than was written is asked for, so a file that is too long fails the comparison
    // as well as one that is short or empty.
    if (written) {
        QFile back(inW(journalName));
        written = back.open(QIODevice::ReadOnly) && back.read(text.size() + 1) == text;
    }
    if (!written)
        writeLogDump(QtWarningMsg, QStringLiteral("IUpdater::writeJournal()--cannot write %1, step=%2")
                                       .arg(inW(journalName))
                                       .arg(step));
    return written;
}

void IUpdater::removeJournal()
{
    QFile::remove(inW(journalName));
}

// Parses the "key=value" lines written by writeJournal. A missing or unreadable file gives a
// journal whose present stays unset; unknown keys are ignored. Whether the values make sense is
// decided by journalApplies.
IUpdater::Journal IUpdater::readJournal() const
{
    Journal journal;
    QFile file(inW(journalName));
    if (!file.open(QIODevice::ReadOnly))
        return journal;
    journal.present = true;
    // A journal is small; anything larger is not one of ours.
    const QList<QByteArray> lines = file.read(4096).split('\n');
    for (const QByteArray &line : lines) {
        // The split is at the first "=", so a value may itself contain one. The empty piece after
        // the last line break matches no key.
        const int at = line.indexOf('=');
        const QByteArray key = line.left(at);
        const QString value = QString::fromUtf8(line.mid(at + 1));
        if (key == "step")
            journal.step = value.toInt();
        else if (key == "phase")
            journal.rollingBack = value == QLatin1String("rollback");
        else if (key == "backup")
            journal.backup = value;
        else if (key == "package")
            journal.package = value;
        else if (key == "from")
            journal.from = value;
        else if (key == "to")
            journal.to = value;
    }
    // Names from the file stay plain names inside W and Archive.
    const auto plain = [](const QString &name) {
        // An empty name passes this test, which is why the backup name is checked for emptiness
        // separately below.
        return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
               name != QLatin1String(".") && name != QLatin1String("..");
    };
    // A cleared backup name makes journalApplies refuse the whole journal, since the old files
    // could not be found without it. A cleared package name is milder: rollback_prepareFolders
    // then just removes no package.
    if (!plain(journal.backup) || journal.backup.isEmpty())
        journal.backup.clear();
    if (!plain(journal.package))
        journal.package.clear();
    return journal;
}

// Decides whether a journal may be acted on by this program in this folder. The reason is put into
// why only when the result is false.
bool IUpdater::journalApplies(const Journal &journal, QString *why) const
{
    // With the 13 pairs of the constructor, steps 0 to 12 are accepted. The upper limit also
    // protects the list access in runRollbackPartners, which does no check of its own.
    if (journal.backup.isEmpty() || journal.step < 0 || journal.step >= steps.size()) {
        *why = QStringLiteral("not a journal of this updater");
        return false;
    }
    const QString running = variables ? variables->versionFull : QString();
    // Either version may be the one running: the old program if the kill came before the exchange
    // of files, the new one if it came after.
    if (!UpdateXmlParser::isSameVersion(running, journal.from) &&
        !UpdateXmlParser::isSameVersion(running, journal.to)) {
        *why = QStringLiteral("it is of an update from version \"%1\" to \"%2\", this program is version %3")
                   .arg(journal.from, journal.to, running);
        return false;
    }
    // The file moves are finished here and nothing will be moved back, so the backup and
    // "newVersion" folders are not needed.
    if (!journal.rollingBack && journal.step >= firstStepAfterFiles)
        return true;
    // From the unpacking down, the partners move files back into the backup
    // and "newVersion" folders; both were made by the first step.
    if (journal.step >= 1) {
        // At step 0 the kill may have come before the folders were made, so their absence is no
        // reason to refuse; from step 1 on, both must be there.
        const QDir archive(inW(archiveFolderName));
        for (const QString &folder : {journal.backup, newVersionFolderName})
            if (!archive.exists() || !QFileInfo(archive.absoluteFilePath(folder)).isDir()) {
                *why = QStringLiteral("the folder %1 is gone").arg(archive.absoluteFilePath(folder));
                return false;
            }
    }
    return true;
}

// Asks the question without acting on it: the condition is the one that gives Completed in
// finishInterruptedInstall, but the journal stays and no file is moved.
bool IUpdater::interruptedInstallComplete() const
{
    const Journal journal = readJournal();
    QString why;
    return journal.present && !journal.rollingBack && journal.step >= firstStepAfterFiles &&
           journalApplies(journal, &why);
}

// Settles a journal left by a process that ended in the middle. An installation past its file
// steps is accepted as complete; an earlier one, or a rollback that had begun, is undone from the
// journaled step down. After RollbackFailed the journal stays, so a later call can try again.
IUpdater::Interrupted IUpdater::finishInterruptedInstall()
{
    const Journal journal = readJournal();
    if (!journal.present)
        return Interrupted::None;
    writeLogDump(QtDebugMsg, QStringLiteral("IUpdater::finishInterruptedInstall()--step=%1, rollback=%2")
                                 .arg(journal.step)
                                 .arg(int(journal.rollingBack)));
    QString why;
    if (!journalApplies(journal, &why)) {
        // Another installation's word, or a folder changed by hand since:
        // acting on it would move files that are not its own.
        const QString line = QStringLiteral("IUpdater: the update journal %1 is left unused and removed: %2")
                                 .arg(inW(journalName), why);
        writeErrorLog(QtWarningMsg, line);
        writeLogDump(QtWarningMsg, line);
        removeJournal();
        return Interrupted::Ignored;
    }
    // A rollback in progress is never taken for a completed installation, whatever its step
    // number: some of its partners may already have run.
    if (!journal.rollingBack && journal.step >= firstStepAfterFiles) {
        removeJournal();
        return Interrupted::Completed;
    }
    // These members are what run would have held. The partners find the backup folder and the
    // package through them, and writeJournal writes them out again during the rollback, so they
    // must be set before the first partner runs.
    backupInUse = journal.backup;
    packageFileName = journal.package;
    fromVersion = journal.from;
    toVersion = journal.to;
    // The journaled step is included, as it may have been cut off halfway. A journal with step=5
    // runs the partners 5, 4, 3, 2, 1 and 0.
    const int failed = runRollbackPartners(journal.step);
    if (failed >= 0) {
        writeErrorLog(
            QtWarningMsg,
            QStringLiteral("IUpdater: the interrupted update could not be undone (step %1)").arg(failed));
        return Interrupted::RollbackFailed;
    }
    return Interrupted::RolledBack;
}

// Runs the steps in order until one fails. The backup name is fixed before the first journal is
// written, because the journal must name the folder that prepareFolders then makes. toVersion and
// packageFileName are used as they stand on entry.
void IUpdater::run()
{
    BXDEBUG << "Going to run (IUpdater)";
    unsigned int stepIndex = 0;
    bool needRollback = false;
    backupInUse = freeBackupName();
    fromVersion = variables ? variables->versionFull : QString();
    // Once the new program runs it may finish the journal itself; this
    // program then writes nothing more of it.
    bool journalTaken = false;
    while (stepIndex < unsigned(steps.size())) {
        BXDEBUG << "steps #" << stepIndex;
        // The journal of the step before should still be on disk. If it is gone after the file
        // steps, it has been taken over, and writing it again would leave a stale journal for the
        // next start.
        if (int(stepIndex) >= firstStepAfterFiles && !QFileInfo::exists(inW(journalName)))
            journalTaken = true;
        // The journal comes before the step, so that a kill during the step is on record. If it
        // cannot be written, the step is not started and counts as failed; its partner still runs,
        // so partners must cope with a step that did nothing.
        const bool journaled = journalTaken || writeJournal(int(stepIndex), false);
        const bool result = journaled && (this->*steps.at(int(stepIndex)))();
        BXDEBUG << "returned" << result;
        writeLogDump(
            QtDebugMsg,
            QStringLiteral("IUpdater::run()--stepNumber=%1, returnValue=%2").arg(stepIndex).arg(int(result)));
        if (!result) {
            needRollback = true;
            break;
        }
        // Raised only after success, so on a failure the index still names the failed step and the
        // rollback starts with that step's own partner.
        ++stepIndex;
    }
    writeLogDump(QtDebugMsg, QStringLiteral("IUpdater::run()--needRollback=%1").arg(int(needRollback)));
    if (needRollback) {
        rollback(stepIndex);
        return;
    }
    // The file is looked for once more because the new program may have taken it during the last
    // steps. The flag is written before the journal goes: in the other order, a kill between the
    // two would leave neither, and the next start would see no trace of the update.
    if (!journalTaken && QFileInfo::exists(inW(journalName))) {
        QFile flag(inW(updateFlagName));
        if (flag.open(QIODevice::ReadWrite | QIODevice::Text)) {
            BXDEBUG << "flagfile";
            flag.write("flag update file\n");
        }
        flag.close();
        removeJournal();
    }
}

// Runs the partners from stepIndex down to 0 and returns the index of the one that failed, or -1
// when they have all succeeded. A failure at step 7 runs 7, 6 and so on to 0. A journal that
// cannot be written does not stop the undoing.
int IUpdater::runRollbackPartners(int stepIndex)
{
    for (int i = stepIndex; i >= 0; --i) {
        // The journal names the partner to run next, so that a kill in the
        // middle of a rollback goes on from there at the next start.
        writeJournal(i, true);
        const bool result = (this->*rollbackSteps.at(i))();
        BXDEBUG << "returned" << result;
        writeLogDump(
            QtDebugMsg,
            QStringLiteral("IUpdater::rollback()--stepNumber=%1, returnValue=%2").arg(i).arg(int(result)));
        // The return skips removeJournal, so the journal keeps naming a partner from which a later
        // start can go on.
        if (!result)
            return i;
    }
    removeJournal();
    return -1;
}

// Undoes the steps and lets the user choose what follows. A failed partner brings the critical
// dialog, where accepting starts another pass; a complete rollback brings the warning dialog,
// where accepting retries the update.
void IUpdater::rollback(unsigned int &stepIndex)
{
    BXDEBUG << "step #" << stepIndex << "in rollback";
    const int failed = runRollbackPartners(int(stepIndex));
    if (failed >= 0) {
        UpdateFailCritical dialog(variables, nullptr);
        if (dialog.exec() == QDialog::Accepted) {
            // The new pass starts at the partner that failed: those above it
            // have undone their steps, and run again the partners of the new
            // files would take the old ones, just moved back, for new ones.
            // It ends with its own dialog and its own reset or retry; a reset
            // here would cancel a download it restarted.
            unsigned int failedPartner = unsigned(failed);
            rollback(failedPartner);
            return;
        }
        // The user gave up with the rollback unfinished. The journal is still on disk for
        // finishInterruptedInstall; only the window is reset.
        if (updaterGUI)
            updaterGUI->reset();
        return;
    }
    UpdateFailWarning dialog(variables, nullptr);
    const bool tryAgain = dialog.exec() == QDialog::Accepted;
    if (!updaterGUI)
        return;
    if (tryAgain)
        updaterGUI->retry();
    else
        updaterGUI->reset();
}

bool IUpdater::checkForTabulonOpen()
{
    writeLogDump(QtDebugMsg, QStringLiteral("IUpdater::checkForTabulonOpen()--return=true"));
    return true;
}

// Goes by file pattern and not by packageFileName, so other archives lying directly in the working
// folder are removed too. A file that cannot be removed does not change the result.
bool IUpdater::deletePackageFiles()
{
    const QStringList packages =
        workingDir.entryList({QStringLiteral("*.tar.gz"), QStringLiteral("*.zip")}, QDir::Files);
    for (const QString &name : packages)
        QFile::remove(inW(name));
    return true;
}

bool IUpdater::prepareFolders()
{
    BXDEBUG << "Prepare folder structure IUpdater";
    // run has already chosen the name; this serves a call made without it.
    if (backupInUse.isEmpty())
        backupInUse = freeBackupName();
    const QString a = inW(archiveFolderName);
    const QString b = a + QLatin1Char('/') + backupInUse;
    const QString n = a + QLatin1Char('/') + newVersionFolderName;
    bool ok1 = true;
    if (!workingDir.exists(archiveFolderName))
        ok1 = workingDir.mkdir(archiveFolderName);
    QDir archive(a);
    // An earlier backup of this version stays as it is: the name in use is
    // a free one.
    const bool ok2 = archive.mkdir(backupInUse);
    // The marker tells postInstallation to delete this backup after the update. With
    // archiveCurrentVersion set there is no marker and the old version is kept.
    if (!archiveCurrentVersion && ok2)
        writeFlagFile(b + QLatin1Char('/') + deleteAfterName, QStringLiteral("flag delete folder"));
    // Leftovers of an earlier attempt are cleared so that old unpacked files cannot mix with the
    // new package. The two results are only logged: if the folder remains, the mkdir below fails
    // and the step with it.
    if (archive.exists() && archive.exists(newVersionFolderName)) {
        QDir newVersion(n);
        const bool bEmpty = emptyDir(newVersion);
        const bool bRmDir = archive.rmdir(newVersionFolderName);
        writeLogDump(QtDebugMsg,
                     QStringLiteral("IUpdater::prepareFolders()--newVersionFolder=%1, bEmpty=%2, bRmDir=%3")
                         .arg(n)
                         .arg(int(bEmpty))
                         .arg(int(bRmDir)));
    }
    const bool ok3 = archive.mkdir(newVersionFolderName);
    // The update flag waits for the last step (see run).
    writeFlagFile(n + QLatin1Char('/') + deleteAfterName, QStringLiteral("flag delete folder"));
    writeLogDump(QtDebugMsg, QStringLiteral("IUpdater::prepareFolders()--ok1=%1, ok2=%2, ok3=%3")
                                 .arg(int(ok1))
                                 .arg(int(ok2))
                                 .arg(int(ok3)));
    return ok1 && ok2 && ok3;
}

// Last partner to run. It removes what the attempt left in the working folder and takes down the
// folders of prepareFolders. Anything already missing counts as done, so it can be run again after
// a partial pass.
bool IUpdater::rollback_prepareFolders()
{
    BXDEBUG << "ROLLBACK: Prepare folder structure IUpdater";
    bool ok1 = true, ok2 = true, ok3 = true, ok4 = true;
    // The flag of an installation that did not happen would make the next
    // start behave as one right after an update.
    if (workingDir.exists(updateFlagName))
        ok4 = QFile::remove(inW(updateFlagName));
    // The package of an attempt that was undone goes with it; a retry
    // downloads it again.
    const bool plainPackage = !packageFileName.isEmpty() && !packageFileName.contains(QLatin1Char('/')) &&
                              !packageFileName.contains(QLatin1Char('\\')) &&
                              packageFileName != QLatin1String(".") && packageFileName != QLatin1String("..");
    // The name is checked here as well as in readJournal, because in a rollback started by run it
    // does not come from the journal.
    if (plainPackage && QFileInfo(inW(packageFileName)).isFile()) {
        ok4 = QFile::remove(inW(packageFileName)) && ok4;
        fileOperationDone();
    }
    QDir archive(inW(archiveFolderName));
    if (!archive.exists())
        return ok4;
    if (archive.exists(newVersionFolderName)) {
        QDir newVersion(archive.absoluteFilePath(newVersionFolderName));
        // The result is not needed: rmdir refuses a folder that still has something in it, and
        // that sets ok3.
        emptyDir(newVersion);
        ok3 = archive.rmdir(newVersionFolderName);
        fileOperationDone();
    }
    const QString backup = getBackupFolderName();
    if (archive.exists(backup)) {
        // Only the flag of this rollback's own making goes; the folder is
        // removed only when every file of the old version has moved back.
        const QString flag = archive.absoluteFilePath(backup) + QLatin1Char('/') + deleteAfterName;
        if (QFileInfo(flag).isFile())
            QFile::remove(flag);
        // An old file that did not move back keeps the folder from being removed and makes the
        // rollback fail here. This matters because rollback_renameOld_mainFolderContents returns
        // true whatever its renames gave.
        ok2 = archive.rmdir(backup);
    }
    // Hidden and system entries count, so the archive folder goes only when it is really empty;
    // backups of earlier updates keep it.
    if (archive.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty())
        ok1 = workingDir.rmdir(archiveFolderName);
    return ok1 && ok2 && ok3 && ok4;
}

bool IUpdater::unzip(QString, QString)
{
    return defaultStep("unzip");
}

bool IUpdater::unzip()
{
    return defaultStep("unzip");
}

// Empties the "newVersion" folder but leaves the folder itself to rollback_prepareFolders. By now
// the higher partners have moved the new files back into it, so they are deleted along with the
// unpacked rest. A missing folder is a failure and stops the rollback.
bool IUpdater::rollback_unzip()
{
    BXDEBUG << "ROLLBACK: unzip IUpdater";
    QDir archive(inW(archiveFolderName));
    if (archive.exists() && archive.exists(newVersionFolderName)) {
        BXDEBUG << "update folder exists";
        QDir newVersion(archive.absoluteFilePath(newVersionFolderName));
        return emptyDir(newVersion);
    }
    return false;
}

bool IUpdater::renameOld_Libs()
{
    return defaultStep("renameOld_Libs");
}
bool IUpdater::rollback_renameOld_Libs()
{
    return defaultRollback("renameOld_Libs");
}
bool IUpdater::renameOld_ballotix()
{
    return defaultStep("renameOld_ballotix");
}
bool IUpdater::rollback_renameOld_ballotix()
{
    return defaultRollback("renameOld_ballotix");
}
bool IUpdater::renameOld_tabulon()
{
    return defaultStep("renameOld_tabulon");
}
bool IUpdater::rollback_renameOld_tabulon()
{
    return defaultRollback("renameOld_tabulon");
}
bool IUpdater::renameOld_tabulonLibs()
{
    return defaultStep("renameOld_tabulonLibs");
}
bool IUpdater::rollback_renameOld_tabulonLibs()
{
    return defaultRollback("renameOld_tabulonLibs");
}
bool IUpdater::renameNew_Libs()
{
    return defaultStep("renameNew_Libs");
}
bool IUpdater::rollback_renameNew_Libs()
{
    return defaultRollback("renameNew_Libs");
}
bool IUpdater::renameNew_ballotix()
{
    return defaultStep("renameNew_ballotix");
}
bool IUpdater::rollback_renameNew_ballotix()
{
    return defaultRollback("renameNew_ballotix");
}
bool IUpdater::renameNew_tabulon()
{
    return defaultStep("renameNew_tabulon");
}
bool IUpdater::rollback_renameNew_tabulon()
{
    return defaultRollback("renameNew_tabulon");
}
bool IUpdater::renameNew_tabulonLibs()
{
    return defaultStep("renameNew_tabulonLibs");
}
bool IUpdater::rollback_renameNew_tabulonLibs()
{
    return defaultRollback("renameNew_tabulonLibs");
}

// The resources and the course data are never replaced: these only log.
bool IUpdater::renameOld_ResourcesContents()
{
    BXDEBUG << "renameOld_Resources_Help IUpdater";
    writeLogDump(QtDebugMsg, QStringLiteral("IUpdater::renameOld_ResourcesContents()--return=%1").arg(1));
    return true;
}

bool IUpdater::rollback_renameOld_ResourcesContents()
{
    BXDEBUG << "ROLLBACK: renameOld_Resources_Help IUpdater";
    return true;
}

bool IUpdater::renameNew_ResourcesContents()
{
    BXDEBUG << "renameNew_Resources_Help IUpdater";
    writeLogDump(QtDebugMsg, QStringLiteral("IUpdater::renameNew_ResourcesContents()--return=%1").arg(1));
    return true;
}

bool IUpdater::rollback_renameNew_ResourcesContents()
{
    BXDEBUG << "ROLLBACK: renameNew_Resources_Help IUpdater";
    return true;
}

// Moves the listed files of the old version into the backup folder. It stops at the first failed
// move; files already moved stay in the backup until the partner brings them back.
bool IUpdater::renameOld_mainFolderContents()
{
    BXDEBUG << "renameOld_mainFolderContents IUpdater";
    const QString b = inW(archiveFolderName) + QLatin1Char('/') + getBackupFolderName();
    bool result = true;
    for (const QString &doc : mainFolderFiles) {
        const QString currentPath = inW(doc);
        const QString oldVersionPath = b + QLatin1Char('/') + doc;
        const QString line =
            QStringLiteral("IUpdater::renameOld_mainFolderContents()--currentPath=%1, oldVersionPath=%2")
                .arg(currentPath, oldVersionPath);
        writeLogDump(QtDebugMsg, line);
        // An old version need not have each listed file, so a missing one is skipped and does not
        // fail the step.
        if (!QFile::exists(currentPath)) {
            writeLogDump(
                QtDebugMsg,
                QStringLiteral("IUpdater::renameOld_mainFolderContents()--currentPath=%1 does not exist")
                    .arg(currentPath));
            continue;
        }
        result = QFile::rename(currentPath, oldVersionPath);
        fileOperationDone();
        if (!result) {
            writeLogDump(QtDebugMsg, line);
            break;
        }
    }
    writeLogDump(QtDebugMsg,
                 QStringLiteral("IUpdater::renameOld_mainFolderContents()--return=%1").arg(int(result)));
    return result;
}

// Only files found in the backup are moved. If the second of three moves had failed, just the
// first file is there and returns. The partner of renameNew_mainFolderContents has to run before
// this one, since a new file still in place would block the rename.
bool IUpdater::rollback_renameOld_mainFolderContents()
{
    BXDEBUG << "ROLLBACK: renameOld_mainFolderContents IUpdater";
    const QString b = inW(archiveFolderName) + QLatin1Char('/') + getBackupFolderName();
    for (const QString &doc : mainFolderFiles)
        if (QFile::exists(b + QLatin1Char('/') + doc)) {
            QFile::rename(b + QLatin1Char('/') + doc, inW(doc));
            fileOperationDone();
        }
    return true;
}

bool IUpdater::renameNew_mainFolderContents()
{
    BXDEBUG << "renameNew_mainFolderContents IUpdater";
    const QString n = inW(archiveFolderName) + QLatin1Char('/') + newVersionFolderName;
    bool result = true;
    for (const QString &doc : mainFolderFiles) {
        const QString newVersionPath = n + QLatin1Char('/') + doc;
        const QString currentPath = inW(doc);
        const QString line =
            QStringLiteral("IUpdater::renameNew_mainFolderContents()--newVersionPath=%1, currentPath=%2")
                .arg(newVersionPath, currentPath);
        writeLogDump(QtDebugMsg, line);
        // Unlike for the old files, a listed file missing from the new version fails the step,
        // because renaming a missing source returns false. The target name is free only because
        // renameOld_mainFolderContents ran before.
        result = QFile::rename(newVersionPath, currentPath);
        fileOperationDone();
        if (!result) {
            writeLogDump(QtDebugMsg, line);
            break;
        }
    }
    writeLogDump(QtDebugMsg,
                 QStringLiteral("IUpdater::renameNew_mainFolderContents()--return=%1").arg(int(result)));
    return result;
}

// Takes any listed file in the working folder for a new one, which holds only while the old ones
// are in the backup. If two of three files had been moved in, those two go back to "newVersion"
// and the third is not found.
bool IUpdater::rollback_renameNew_mainFolderContents()
{
    BXDEBUG << "ROLLBACK: renameNew_mainFolderContents IUpdater";
    const QString n = inW(archiveFolderName) + QLatin1Char('/') + newVersionFolderName;
    for (const QString &doc : mainFolderFiles)
        if (QFile::exists(inW(doc))) {
            QFile::rename(inW(doc), n + QLatin1Char('/') + doc);
            fileOperationDone();
        }
    return true;
}

bool IUpdater::additionalWork()
{
    BXDEBUG << "additional work IUpdater";
    writeLogDump(QtDebugMsg, QStringLiteral("IUpdater::additionalWork()--return=true"));
    return true;
}

bool IUpdater::rollback_additionalWork()
{
    BXDEBUG << "ROLLBACK: additional work IUpdater";
    return true;
}

bool IUpdater::launchNewInstance()
{
    BXDEBUG << "launchNewInstance IUpdater";
    writeLogDump(QtDebugMsg, QStringLiteral("IUpdater::launchNewInstance()--return=true"));
    return true;
}

bool IUpdater::rollback_launchNewInstance()
{
    BXDEBUG << "ROLLBACK: launchNewInstance IUpdater";
    return true;
}

// Only asks for the program to quit, so run can still write the update flag and remove the
// journal. Without an action list, or an action under 13, nothing is triggered and the step
// succeeds all the same.
bool IUpdater::closeInstance()
{
    BXDEBUG << "closeInstance IUpdater";
    // The program ends through its state machine once run has returned.
    if (actionList)
        if (QAction *quit = actionList->actions.value(13))
            quit->trigger();
    writeLogDump(QtDebugMsg, QStringLiteral("IUpdater::closeInstance()--return=true"));
    return true;
}

bool IUpdater::rollback_closeInstance()
{
    BXDEBUG << "ROLLBACK: closeInstance IUpdater";
    return true;
}

bool IUpdater::zipLibsFolder(QString, QString)
{
    return true;
}

// Deletes the contents of the folder, deepest first, and leaves the folder itself. It stops with
// false at the first entry that cannot be removed, so the folder may be left partly emptied. A
// folder with one subfolder holding one file, and a link to a folder elsewhere, takes three
// operations: the file, the subfolder, the link.
bool IUpdater::emptyDir(QDir &folder)
{
    BXDEBUG << "Going to empty folder" << folder.absolutePath();
    // Hidden entries are listed too: a left dot-file would keep the folder
    // from being removed. A link is removed, never followed.
    const QDir::Filters all = QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QFileInfoList subDirs = folder.entryInfoList(QDir::Dirs | all, QDir::Unsorted);
    for (const QFileInfo &info : subDirs) {
        if (info.isSymLink())
            continue;
        QDir sub(folder.absolutePath() + QLatin1Char('/') + info.fileName());
        BXDEBUG << "going to empty dir " << sub.absolutePath();
        if (!emptyDir(sub))
            return false;
        BXDEBUG << "going to remove dir " << info.fileName() << "dir=" << folder.absolutePath()
                << "(*i)=" << info.fileName();
        // rmdir removes only an empty folder, hence the recursive call before it.
        if (!folder.rmdir(info.fileName()))
            return false;
        fileOperationDone();
    }
    const QFileInfoList files = folder.entryInfoList(QDir::AllEntries | all, QDir::Unsorted);
    for (const QFileInfo &info : files) {
        // Real subfolders were dealt with in the first loop. Links to folders were passed over
        // there and fall through to be removed here, with their targets untouched.
        if (info.isDir() && !info.isSymLink())
            continue;
        BXDEBUG << "Going to remove file" << info.fileName();
        if (!folder.remove(info.fileName()))
            return false;
        fileOperationDone();
    }
    return true;
}

// Cleans up after an update: marked folders in the archive, packages in the working folder, then
// the flag. Failed removals do not stop it.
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
            // Only a folder holding the marker file is deleted: the "newVersion" folder, and a
            // backup that was not to be archived. Other backups stay.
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

    // The flag goes after the folders and packages, so if the cleanup is cut short,
    // updateFlagExists still reports the update at the next start.
    if (workingDir.exists(updateFlagName))
        QFile::remove(workingDir.absoluteFilePath(updateFlagName));

    if (checkForUpdatesAction)
        checkForUpdatesAction->trigger();
}
