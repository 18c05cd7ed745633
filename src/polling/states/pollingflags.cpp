/*
 * Defines the two atomic flags that polling shares across threads.
 */
#include "polling/states/pollingflags.h"

namespace PollingFlags {

std::atomic<bool> pollingInProgress{false};
std::atomic<bool> lastVoteFetchSucceeded{true};

} // namespace PollingFlags
