#pragma once

#include <QDir>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class ActionList;
class BallotixVariables;
class QAction;
class UpdaterGUI;

// The install engine of the self-updater. Everything works inside the
// working folder at construction (W): an installation is an ordered list of
// steps, each with a rollback partner at the same index in a parallel list.
// The steps run until one fails; the partners then run from the failing
// step down to the first.
//
// What the updater guarantees:
// - Nothing downloaded is unpacked or run before it is known: the update
//   description's Ed25519 signature holds for the configured key, and the
//   package's SHA-256 is the one that description names (the state and the
//   download manager check both before run is called).
// - Reads are bounded: the description at 1 MiB, its signature at 4 KiB, the
//   package at the size its description gives; the package goes to disk as
//   it arrives; a request that gets no byte for 60 s fails. Unpacking is
//   bounded by the free space and by 50 times the package's size, refuses
//   two entries for one path, and stops an entry that outgrows its size.
// - No downgrade: only a version numerically newer than the running one is
//   offered; an older or equal one, even correctly signed, is "up to date".
// - A kill never leaves the folder without a program: the old program stays
//   in W until the new one is renamed over it in one step, and a rollback
//   puts the old one back the same way.
// - The journal "updateJournal" in W names the step about to run, the
//   version installed from and to, the backup folder and the package of
//   this installation; it is rewritten atomically before each step and each
//   rollback partner, written unbuffered and read back, so that a full disk
//   is seen: an install whose journal cannot be written is rolled back. At
//   start-up an unfinished journal is rolled back from its step down to 0,
//   or completed when it got past the last step that moves files; the
//   folder is then the old installation byte for byte or the new one
//   complete. It is acted on only when the running program is of one of
//   its two versions and the folders its partners move files into exist;
//   otherwise it is logged and removed, and no file moves. A rollback
//   partner never creates a folder to move files into.
// - "updateFlag", which tells the next start that an update was installed,
//   is written only once the last step has returned.
// - An existing backup is never touched: when Archive/<backup name> exists,
//   the running version goes into the first free "<backup name>_<n>", and a
//   rollback removes only what this installation made, the downloaded
//   package included.
class IUpdater : public QObject
{
    Q_OBJECT
public:
    // A step or rollback step; called through the pointer, so the most
    // derived override runs.
    using Step = bool (IUpdater::*)();

    IUpdater(ActionList *actionList, BallotixVariables *variables, QObject *parent = nullptr);

    virtual void setUpdaterGUI(UpdaterGUI *gui);
    // Whether the companion gradebook program runs.
    virtual bool isTabulonRunning() = 0;
    // True when W holds an entry named "updateFlag".
    virtual bool updateFlagExists();
    // The start-up sequence's name for updateFlagExists.
    bool isUpdateFlagPresent() { return updateFlagExists(); }
    // Removes the flag; a start that honoured it calls this so that a stale
    // flag cannot switch the single-instance check off for good.
    bool removeUpdateFlag();

    // Runs the steps; a failing one leads into rollback.
    virtual void run();

    // What the start-up found of an installation that did not end.
    // Ignored: the journal was not of this installation (or not readable);
    // it was removed and nothing else touched.
    enum class Interrupted { None, Completed, RolledBack, RollbackFailed, Ignored };
    // The journal says every file of the new version is in place: this
    // start counts as the first after an update.
    bool interruptedInstallComplete() const;
    // Completes or rolls back an installation that was killed, without any
    // dialog. A rollback that fails keeps the journal for the next start.
    Interrupted finishInterruptedInstall();
    // The backup folder this installation uses (or last used).
    QString getBackupFolderName() const;
    // Runs the rollback partners from stepIndex down to 0, then asks the
    // user how to go on.
    virtual void rollback(unsigned int &stepIndex);
    virtual bool checkForTabulonOpen();
    virtual bool deletePackageFiles();

    // The steps and their rollback partners, in the order of the lists.
    virtual bool prepareFolders();
    virtual bool rollback_prepareFolders();
    virtual bool unzip(QString archive, QString folder);
    virtual bool unzip();
    virtual bool rollback_unzip();
    virtual bool renameOld_Libs();
    virtual bool rollback_renameOld_Libs();
    virtual bool renameOld_ballotix();
    virtual bool rollback_renameOld_ballotix();
    virtual bool renameOld_tabulon();
    virtual bool rollback_renameOld_tabulon();
    virtual bool renameOld_tabulonLibs();
    virtual bool rollback_renameOld_tabulonLibs();
    virtual bool renameOld_ResourcesContents();
    virtual bool rollback_renameOld_ResourcesContents();
    virtual bool renameNew_Libs();
    virtual bool rollback_renameNew_Libs();
    virtual bool renameNew_ballotix();
    virtual bool rollback_renameNew_ballotix();
    virtual bool renameNew_tabulon();
    virtual bool rollback_renameNew_tabulon();
    virtual bool renameNew_tabulonLibs();
    virtual bool rollback_renameNew_tabulonLibs();
    virtual bool renameNew_ResourcesContents();
    virtual bool rollback_renameNew_ResourcesContents();
    virtual bool renameOld_mainFolderContents();
    virtual bool rollback_renameOld_mainFolderContents();
    virtual bool renameNew_mainFolderContents();
    virtual bool rollback_renameNew_mainFolderContents();
    virtual bool additionalWork();
    virtual bool rollback_additionalWork();
    virtual bool launchNewInstance();
    virtual bool rollback_launchNewInstance();
    virtual bool closeInstance();
    virtual bool rollback_closeInstance();
    virtual bool zipLibsFolder(QString folder, QString archive);

    void setArchive(bool archive) { archiveCurrentVersion = archive; }
    void setCloseTabulon(bool close) { closeTabulon = close; }
    void setPackageFileName(const QString &name) { packageFileName = name; }
    // The version the package installs, as its description names it.
    void setNewVersion(const QString &version) { toVersion = version; }
    QString getNewVersion() const { return toVersion; }
    QString getPackageFileName() const { return packageFileName; }
    void setCheckForUpdatesAction(QAction *action);
    QAction *getCheckForUpdatesAction() const { return checkForUpdatesAction; }
    bool getCloseTabulon() const { return closeTabulon; }
    bool getArchive() const { return archiveCurrentVersion; }
    // Removes every entry below folder, hidden ones included; the folder
    // stays. Stops at the first entry that cannot be removed.
    bool emptyDir(QDir &folder);

    QDir getWorkingDir() const { return workingDir; }

public slots:
    // Clean-up after an update (or a failed download): flagged archive
    // folders, package archives and the flag; then asks for a new check.
    virtual void postInstallation();

protected:
    // W + "/" + name.
    QString inW(const QString &name) const;
    // Runs the rollback partners from stepIndex down to 0, keeping the
    // journal at the next one to run; the index of a partner that failed,
    // or -1.
    int runRollbackPartners(int stepIndex);
    // The first backup folder name not yet in the archive folder.
    QString freeBackupName() const;
    // Rewrites the journal atomically; false when it cannot be written.
    bool writeJournal(int step, bool rollingBack);
    void removeJournal();
    struct Journal
    {
        bool present = false;
        int step = -1;
        bool rollingBack = false;
        QString backup;
        QString package;
        QString from;
        QString to;
    };
    Journal readJournal() const;
    // Whether the journal belongs to this installation and its partners can
    // run; why not, when it does not.
    bool journalApplies(const Journal &journal, QString *why) const;
    // Called after each file operation of a step that makes several, so a
    // test can stop an installation between two of them.
    virtual void fileOperationDone() {}
    // The first step after the last one that moves files: a journal at it
    // or beyond has the new version in place.
    static constexpr int firstStepAfterFiles = 10;
    // The default body of a step: its two log lines, true.
    bool defaultStep(const char *name);
    bool defaultRollback(const char *name);
    // Writes the one-line flag file at path unless it cannot be opened.
    static void writeFlagFile(const QString &path, const QString &line);

    QList<Step> steps;
    QList<Step> rollbackSteps;
    BallotixVariables *variables;
    bool archiveCurrentVersion = true;
    bool closeTabulon = false;
    QDir workingDir;
    QString packageFileName;
    const QString archiveFolderName = QStringLiteral("Archive");
    QString backupFolderName;
    const QString newVersionFolderName = QStringLiteral("newVersion");
    const QString updateFlagName = QStringLiteral("updateFlag");
    const QString deleteAfterName = QStringLiteral("deleteAfter");
    const QString journalName = QStringLiteral("updateJournal");
    // The backup folder of this installation: backupFolderName, or it with a
    // number when that folder holds an earlier backup.
    QString backupInUse;
    // The versions of the installation under way (or being recovered).
    QString fromVersion;
    QString toVersion;
    ActionList *actionList;
    UpdaterGUI *updaterGUI = nullptr;
    QAction *checkForUpdatesAction = nullptr;
    const QStringList mainFolderFiles = {QStringLiteral("UserGuide.pdf"),
                                         QStringLiteral("QuickStartGuide.pdf")};
};
