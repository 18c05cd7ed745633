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
// step down to the first. The update flag "updateFlag" written by an
// installation tells the next start that an update was just installed.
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
    QString getPackageFileName() const { return packageFileName; }
    void setCheckForUpdatesAction(QAction *action);
    QAction *getCheckForUpdatesAction() const { return checkForUpdatesAction; }
    bool getCloseTabulon() const { return closeTabulon; }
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
    ActionList *actionList;
    UpdaterGUI *updaterGUI = nullptr;
    QAction *checkForUpdatesAction = nullptr;
    const QStringList mainFolderFiles = {QStringLiteral("UserGuide.pdf"),
                                         QStringLiteral("QuickStartGuide.pdf")};
};
