#pragma once

#include <atomic>

// Process-wide flags of the running question. The polling state writes them
// on the GUI thread; the cloud client reads them on its fetching thread.
namespace PollingFlags {

// Set while the polling state is active.
extern std::atomic<bool> pollingInProgress;
// The Controller's cloud-enabled flag as it was when the question started.
extern std::atomic<bool> cloudEnabledAtStart;

} // namespace PollingFlags
