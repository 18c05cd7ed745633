/*
 * Loads one Qt plug-in at most once and hands out its root object. The first instance() call tries
 * the base name, then the build-tree path, and records the outcome; later calls return the
 * recorded pointer, null after a failure. isLoaded() and fileName() read that outcome under the
 * same mutex and start no load themselves.
 */
#include "core/programmodule.h"

#include "core/logs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPluginLoader>
#include <QThread>

ProgramModule::ProgramModule(const QString &name, const QString &buildTreePath)
    : name(name), buildTreePath(buildTreePath)
{
}

QObject *ProgramModule::instance()
{
    // Held through the whole load, so a second thread waits for the first one's result. The mutex
    // is not recursive: code run while the plug-in makes its root object must not call back into
    // this ProgramModule.
    std::lock_guard<std::mutex> lock(mutex);
    if (tried)
        return root;
    tried = true;
    QStringList candidates{name};
    if (!buildTreePath.isEmpty())
        candidates << buildTreePath;
    QStringList errors;
    for (const QString &candidate : qAsConst(candidates)) {
        // A bare name is not absolute and goes on to QPluginLoader, which searches the library
        // paths.
        if (QFileInfo(candidate).isAbsolute() && !QFileInfo::exists(candidate))
            continue;
        // Qt keeps a plug-in loaded for good once its instance is made.
        QPluginLoader loader(candidate);
        QObject *object = loader.instance();
        if (!object) {
            errors << loader.errorString();
            continue;
        }
        // Made on whichever thread needed it first; it belongs with the
        // application object, which outlives every other thread.
        if (QCoreApplication *app = QCoreApplication::instance(); app && object->thread() != app->thread())
            object->moveToThread(app->thread());
        root = object;
        file = loader.fileName();
        BXDEBUG << "module loaded:" << file;
        return root;
    }
    // The list is empty only when each candidate was an absolute path without a file, since those
    // are skipped silently.
    const QString reason = errors.isEmpty() ? QStringLiteral("not found") : errors.join(QStringLiteral("; "));
    BXCRITICAL << "module" << name << "not loaded:" << reason;
    writeErrorLog(QtCriticalMsg, QStringLiteral("ProgramModule: module %1 not loaded: %2").arg(name, reason));
    return nullptr;
}

bool ProgramModule::isLoaded() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return root != nullptr;
}

QString ProgramModule::fileName() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return file;
}
