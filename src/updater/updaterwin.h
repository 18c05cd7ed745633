#pragma once

#include "updater/iupdater.h"

// The updater of the installed program: the file work of the steps. The
// package is unpacked in process; the program file and its "Libs" folder
// move between the working folder, the backup folder and "newVersion".
class UpdaterWin : public IUpdater
{
    Q_OBJECT
public:
    UpdaterWin(ActionList *actionList, BallotixVariables *variables);

    bool isTabulonRunning() override;
    // Makes sure the companion program does not run: asks the user first
    // unless closing it was agreed, then ends it. False when the user keeps it.
    bool checkForTabulonOpen() override;
    // 100 when a process of the companion program runs, -1 otherwise.
    int tabulonFound();
    // Ends the companion program when found (the value of tabulonFound) is
    // above 0.
    void forceCloseTabulon(int &found);
    // The process file system the companion program is looked up in.
    void setProcRoot(const QString &root) { procRoot = root; }

    bool rollback_prepareFolders() override;
    bool unzip(QString archive, QString folder) override;
    bool unzip() override;
    bool renameOld_Libs() override;
    bool rollback_renameOld_Libs() override;
    bool renameOld_ballotix() override;
    bool rollback_renameOld_ballotix() override;
    bool renameOld_tabulon() override;
    bool rollback_renameOld_tabulon() override;
    bool renameOld_tabulonLibs() override;
    bool rollback_renameOld_tabulonLibs() override;
    bool renameNew_Libs() override;
    bool rollback_renameNew_Libs() override;
    bool renameNew_ballotix() override;
    bool rollback_renameNew_ballotix() override;
    bool renameNew_tabulon() override;
    bool rollback_renameNew_tabulon() override;
    bool renameNew_tabulonLibs() override;
    bool rollback_renameNew_tabulonLibs() override;
    bool zipLibsFolder(QString folder, QString archive) override;
    // Starts the program just moved into W, detached, by its absolute path.
    bool launchNewInstance() override;

    // Moves a file, or rebuilds a folder at target entry by entry: ".dat"
    // and ".pak" files are copied (over a file already there), the debug log
    // stays, folders below "QtWebEngine" (but for its locales) are left.
    bool renameRecursively(const QString &source, const QString &target);

    // What an archive may unpack to at most, as a multiple of its size.
    static constexpr qint64 maxUnpackRatio = 50;

public slots:
    void postInstallation() override;

protected:
    // The bytes free in W now.
    virtual qint64 freeSpaceBytes() const;
    QString backupPath(const QString &name) const;
    QString newVersionPath(const QString &name) const;
    // How a "Libs" folder is moved when it cannot be renamed whole: the old
    // one into the backup (the made folder logged), the new one into W, or
    // back in a rollback (into a folder that exists, never a made one).
    enum class LibsMove { OldLogged, New, Rollback };
    // Renames source to target; when that fails and the folder exists, it
    // is rebuilt at target instead.
    bool moveLibs(const QString &source, const QString &target, LibsMove move);
    // Renames from to to in one step, replacing a file there.
    static bool renameOver(const QString &from, const QString &to);
    // Puts a copy of from at to in one step (a second name of the file where
    // the file system allows), replacing a file there.
    bool copyOver(const QString &from, const QString &to);
    // Moves name from where it stands back to where it came from, when it
    // is there at all.
    bool moveBack(const QString &from, const QString &to);

    QString exeName;
    const QString libsFolderName = QStringLiteral("Libs");
    const QString tabulonExeName = QStringLiteral("tabulon.exe");
    const QString tabulonLibsFolderName = QStringLiteral("tabulon Libs");
    QString procRoot = QStringLiteral("/proc");
};
