#pragma once

#include "updater/iupdater.h"

// The updater of the installed program: its file names, and the unpacking
// tool it removes after an installation.
class UpdaterWin : public IUpdater
{
    Q_OBJECT
public:
    UpdaterWin(ActionList *actionList, BallotixVariables *variables);

public slots:
    void postInstallation() override;

protected:
    QString exeName;
    const QString libsFolderName = QStringLiteral("Libs");
    const QString tabulonExeName = QStringLiteral("tabulon.exe");
    const QString tabulonLibsFolderName = QStringLiteral("tabulon Libs");
};
