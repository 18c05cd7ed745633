#include "updater/updaterwin.h"

#include "core/ballotixvariables.h"
#include "core/logs.h"

#include <QFile>

UpdaterWin::UpdaterWin(ActionList *actionList, BallotixVariables *variables)
    : IUpdater(actionList, variables, nullptr), exeName(variables ? variables->executableName : QString())
{
    BXDEBUG << "Instanciating win updater class";
}

void UpdaterWin::postInstallation()
{
    writeLogDump(QtDebugMsg, QStringLiteral("UpdaterWin::postInstallation() started"));
    QFile::remove(workingDir.absoluteFilePath(QStringLiteral("7za.exe")));
    IUpdater::postInstallation();
}
