#pragma once

#include <QString>

#include <memory>
#include <mutex>

class QObject;
class QPluginLoader;

// One of the program's own modules: a Qt plug-in holding the code that needs
// a large library (Qt Quick, XmlPatterns) which the start does without. It is
// loaded on first need, from the library paths (the application folder and
// its "plugins" folder) or else from its place in the build tree, and
// unloaded when the application object goes. Unloading takes the module's
// own code only: the libraries it brought in stay for the rest of the
// process. A module links Qt only, never a library of the program, so no
// state of the program exists twice. Thread-safe.
class ProgramModule
{
public:
    // name: the plug-in's base name ("ballotix_xslt"); buildTreePath: its
    // absolute path in the build tree, tried when the name is not found.
    ProgramModule(const QString &name, const QString &buildTreePath);
    ~ProgramModule();
    ProgramModule(const ProgramModule &) = delete;
    ProgramModule &operator=(const ProgramModule &) = delete;

    // The module's root object, the module loaded on the first call. Null,
    // with a Critical log entry, when it cannot be loaded; a failed load is
    // not tried again until unload(). Each non-null result is a use that
    // release() ends: the module is not unloaded while in use, so whatever
    // it made may live on until then.
    QObject *acquire();
    void release();

    bool isLoaded() const;
    int users() const;
    // The loaded library's file, empty when not loaded.
    QString fileName() const;

    // Deletes the root object and unloads the library. Refused (false) while
    // in use. Modules still loaded when the application object goes are
    // unloaded then, in the reverse order of their loading.
    bool unload();

private:
    static void unloadAtQuit();

    const QString name;
    const QString buildTreePath;
    mutable std::mutex mutex;
    std::unique_ptr<QPluginLoader> loader;
    QObject *root = nullptr;
    bool failed = false;
    int uses = 0;
};

// A use of a module for a scope.
class ProgramModuleUse
{
public:
    explicit ProgramModuleUse(ProgramModule &module) : module(module), root(module.acquire()) {}
    ~ProgramModuleUse()
    {
        if (root)
            module.release();
    }
    ProgramModuleUse(const ProgramModuleUse &) = delete;
    ProgramModuleUse &operator=(const ProgramModuleUse &) = delete;

    QObject *instance() const { return root; }

private:
    ProgramModule &module;
    QObject *const root;
};
