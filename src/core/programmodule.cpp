#include "core/programmodule.h"

#include "core/logs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QList>
#include <QPluginLoader>
#include <QSet>
#include <QThread>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>

namespace {

// The loaded modules in the order of loading, for the unload at quit.
std::mutex registryMutex;
QList<ProgramModule *> registry;
bool postRoutineAdded = false;

// The shared objects of the process, by the path they were opened with.
QSet<QByteArray> loadedObjects()
{
    QSet<QByteArray> names;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<QSet<QByteArray> *>(data)->insert(QByteArray(info->dlpi_name));
            return 0;
        },
        &names);
    return names;
}

// Keeps the libraries a module brought in for the rest of the process. Qt's
// libraries leave registrations in QtCore (meta types among them) that would
// point into unmapped code once they went, and a later load would find
// those stale: only the module's own code is ever unloaded.
void pinLibraries(const QSet<QByteArray> &libraries, const QString &module)
{
    const QString moduleFile = QFileInfo(module).canonicalFilePath();
    for (const QByteArray &library : libraries) {
        if (QFileInfo(QString::fromLocal8Bit(library)).canonicalFilePath() == moduleFile)
            continue;
        if (!dlopen(library.constData(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
            BXWARNING << "library" << library << "not kept:" << dlerror();
    }
}

} // namespace

ProgramModule::ProgramModule(const QString &name, const QString &buildTreePath)
    : name(name), buildTreePath(buildTreePath)
{
}

ProgramModule::~ProgramModule()
{
    // Nothing is unloaded from here: this runs among the exit handlers,
    // where unloading a library is not safe. The entry only goes.
    std::lock_guard<std::mutex> lock(registryMutex);
    registry.removeAll(this);
}

QObject *ProgramModule::acquire()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!root && !failed) {
        QStringList candidates{name};
        if (!buildTreePath.isEmpty())
            candidates << buildTreePath;
        QStringList errors;
        for (const QString &candidate : qAsConst(candidates)) {
            if (QFileInfo(candidate).isAbsolute() && !QFileInfo::exists(candidate))
                continue;
            auto next = std::make_unique<QPluginLoader>(candidate);
            // Qt keeps plug-ins mapped for good unless told otherwise; these
            // go when the program is done with them.
            next->setLoadHints(QLibrary::LoadHints());
            const QSet<QByteArray> before = loadedObjects();
            QObject *object = next->instance();
            if (!object) {
                errors << next->errorString();
                continue;
            }
            pinLibraries(loadedObjects() - before, next->fileName());
            // Made on whichever thread needed it first; it belongs with the
            // application object, which outlives every other thread.
            if (QCoreApplication *app = QCoreApplication::instance();
                app && object->thread() != app->thread())
                object->moveToThread(app->thread());
            loader = std::move(next);
            root = object;
            BXDEBUG << "module loaded:" << loader->fileName();
            std::lock_guard<std::mutex> registering(registryMutex);
            registry.removeAll(this);
            registry << this;
            if (!postRoutineAdded) {
                qAddPostRoutine(&ProgramModule::unloadAtQuit);
                postRoutineAdded = true;
            }
            break;
        }
        if (!root) {
            failed = true;
            const QString reason =
                errors.isEmpty() ? QStringLiteral("not found") : errors.join(QStringLiteral("; "));
            BXCRITICAL << "module" << name << "not loaded:" << reason;
            writeErrorLog(QtCriticalMsg,
                          QStringLiteral("ProgramModule: module %1 not loaded: %2").arg(name, reason));
        }
    }
    if (root)
        ++uses;
    return root;
}

void ProgramModule::release()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (uses > 0)
        --uses;
    else
        BXWARNING << "module" << name << "released more often than acquired";
}

bool ProgramModule::isLoaded() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return root != nullptr;
}

int ProgramModule::users() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return uses;
}

QString ProgramModule::fileName() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return loader ? loader->fileName() : QString();
}

bool ProgramModule::unload()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (uses > 0) {
        BXWARNING << "module" << name << "not unloaded: still in use" << uses;
        return false;
    }
    failed = false;
    if (!loader)
        return true;
    const QString file = loader->fileName();
    // Deletes the root object, then the library goes.
    if (!loader->unload())
        BXWARNING << "module" << file << "stays mapped:" << loader->errorString();
    else
        BXDEBUG << "module unloaded:" << file;
    loader.reset();
    root = nullptr;
    std::lock_guard<std::mutex> registering(registryMutex);
    registry.removeAll(this);
    return true;
}

void ProgramModule::unloadAtQuit()
{
    QList<ProgramModule *> modules;
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        modules = registry;
        // The routine list is emptied by the application object that runs it.
        postRoutineAdded = false;
    }
    std::for_each(modules.rbegin(), modules.rend(), [](ProgramModule *module) { module->unload(); });
}
