#pragma once

#include <QDir>
#include <QObject>
#include <QString>
#include <QStringList>

class ActionList;
class BallotixVariables;
class QAction;
class UpdaterGUI;

// The install engine of the self-updater. Everything works inside the
// working folder at construction (W): the update flag "updateFlag" written by
// an installation tells the next start that an update was just installed.
class IUpdater : public QObject
{
    Q_OBJECT
public:
    IUpdater(ActionList *actionList, BallotixVariables *variables, QObject *parent = nullptr);

    virtual void setUpdaterGUI(UpdaterGUI *gui);
    // True when W holds an entry named "updateFlag".
    virtual bool updateFlagExists();
    // The start-up sequence's name for updateFlagExists.
    bool isUpdateFlagPresent() { return updateFlagExists(); }
    // Removes the flag; a start that honoured it calls this so that a stale
    // flag cannot switch the single-instance check off for good.
    bool removeUpdateFlag();

    void setCheckForUpdatesAction(QAction *action);
    // Removes every entry below folder; false when something stayed.
    bool emptyDir(QDir &folder);

    QDir getWorkingDir() const { return workingDir; }

public slots:
    // Clean-up after an update (or a failed download): flagged archive
    // folders, package archives and the flag; then asks for a new check.
    virtual void postInstallation();

protected:
    BallotixVariables *variables;
    QDir workingDir;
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
