#pragma once

#include <cstdint>

// The OpenGL benchmarks' SDL window (double-buffered, the display's depth),
// opened once per process; false without a display or when SDL refuses it.
// Later calls answer the first call's result whatever size they ask.
bool OpenBenchWindow(int32_t width, int32_t height);
