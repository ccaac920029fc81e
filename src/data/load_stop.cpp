// The flag that asks a project read to stop, set and read without locks so that a signal handler may set it.
#include "data/load_stop.h"

#include <atomic>

namespace {

std::atomic<bool> g_loadStopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set in a signal handler");

}  // namespace

void RequestLoadStop() { g_loadStopRequested.store(true, std::memory_order_relaxed); }

bool IsLoadStopRequested() { return g_loadStopRequested.load(std::memory_order_relaxed); }

void ClearLoadStopRequest() { g_loadStopRequested.store(false, std::memory_order_relaxed); }
