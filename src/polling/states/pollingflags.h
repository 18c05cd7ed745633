#pragma once

#include <atomic>

// Process-wide flags of the running question. The polling state writes them
// on the GUI thread; the cloud client writes and reads them on its own threads.
namespace PollingFlags {

// Set while the polling state is active.
extern std::atomic<bool> pollingInProgress;
// Set when polling starts to whether the course polls through the cloud, and
// after every cloud answer fetch to whether it succeeded; the cloud presence
// check reads it instead of scanning the network while polling.
extern std::atomic<bool> lastVoteFetchSucceeded;

} // namespace PollingFlags
