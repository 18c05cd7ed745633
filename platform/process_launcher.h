#pragma once

#include <QString>
#include <QStringList>

// Starts a companion program detached, by an absolute path only: a bare name
// would be looked up in the working folder and the search path, where any
// file of that name would run instead.
namespace ProcessLauncher {

// False, and nothing started, when the path is not absolute, names no
// executable file, or the start fails.
bool startDetached(const QString &absolutePath, const QStringList &arguments = {});

} // namespace ProcessLauncher
