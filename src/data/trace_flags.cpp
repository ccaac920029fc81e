// The process-wide trace-flag word.
#include "data/trace_flags.h"

namespace {
int32_t g_traceFlags = 0;
}  // namespace

int32_t GetTraceFlags() { return g_traceFlags; }

void SetTraceFlags(int32_t flags) { g_traceFlags = flags; }
