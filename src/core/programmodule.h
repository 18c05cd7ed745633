#pragma once

#include <QString>

#include <mutex>

class QObject;

// One of the program's own modules: a Qt plug-in holding the code that needs
// a large library (the web engine, Qt Quick) which the start does without.
// It is loaded on first need, from the library paths (the application folder
// and its "plugins" folder) or else from its place in the build tree, and
// stays loaded for the rest of the process. A module links Qt only, never a
// library of the program, so no state of the program exists twice.
// Thread-safe.
class ProgramModule
{
    // The modules: libballotix_chartview.so (charts/chartpageview.h),
    // libballotix_rollcallview.so (remotes/rollcall/rollcallboard.h) and
    // libballotix_canvasloginview.so (lmssync/canvasloginview.h), built into
    // src/app/plugins/ of the build tree. A module with the web engine is
    // loaded only after decideWebEngineSandbox() (core/webenginesandbox.h).
    // The app_startup test checks that the chart and roll-call modules and
    // the web engine are not mapped at the start window.
public:
    // name: the plug-in's base name ("ballotix_chartview"); buildTreePath:
    // its absolute path in the build tree, tried when the name is not found.
    ProgramModule(const QString &name, const QString &buildTreePath);
    ProgramModule(const ProgramModule &) = delete;
    ProgramModule &operator=(const ProgramModule &) = delete;

    // The module's root object, the module loaded on the first call. Null,
    // with a Critical log entry, when it cannot be loaded; a failed load is
    // not tried again.
    QObject *instance();

    bool isLoaded() const;
    // The loaded library's file, empty when not loaded.
    QString fileName() const;

private:
    const QString name;
    const QString buildTreePath;
    mutable std::mutex mutex;
    QObject *root = nullptr;
    QString file;
    bool tried = false;
};
