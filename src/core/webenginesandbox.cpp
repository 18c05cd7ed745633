/*
 * As root, disables the web engine's sandbox through an environment variable, unless that variable
 * is already set, whatever its value.
 */
#include "core/webenginesandbox.h"

#include "core/logs.h"

#include <QtGlobal>

#include <unistd.h>

namespace {
// The engine's own switch.
const char sandboxVariable[] = "QTWEBENGINE_DISABLE_SANDBOX";
} // namespace

void decideWebEngineSandbox()
{
    if (geteuid() != 0 || qEnvironmentVariableIsSet(sandboxVariable))
        return;
    qputenv(sandboxVariable, "1");
    BXWARNING << "running as root: the web engine runs without its sandbox";
}
