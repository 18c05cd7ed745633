/*
 * Checks that the path names an executable file, then starts it detached with the file's own
 * folder as working folder.
 */
#include "platform/process_launcher.h"

#include <QFileInfo>
#include <QProcess>

namespace ProcessLauncher {

bool startDetached(const QString &absolutePath, const QStringList &arguments)
{
    const QFileInfo program(absolutePath);
    if (!program.isAbsolute() || !program.isFile() || !program.isExecutable())
        return false;
    return QProcess::startDetached(program.absoluteFilePath(), arguments, program.absolutePath());
}

} // namespace ProcessLauncher
