#pragma once

#include <QtGlobal>

// The bounds of what the updater reads from the update server.
namespace UpdateLimits {

constexpr qint64 descriptionMaxBytes = 1024 * 1024;
constexpr qint64 signatureMaxBytes = 4 * 1024;
// A request that receives no byte for this long fails like any network
// error (the default; the state and the download manager take another).
constexpr int stallTimeoutMs = 60 * 1000;
// A package may exceed the size its description gives in kB (of 1000
// bytes) by the rounding of that figure, no more.
constexpr qint64 packageSizeRounding = 1000;

} // namespace UpdateLimits
