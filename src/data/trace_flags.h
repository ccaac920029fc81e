// The trace flags that send the start, stop and load messages of animations, actions and pictures to the log.
#pragma once

#include <cstdint>

// The trace-flag word: while a flag is set, the matching start, stop and load
// messages of animations, actions and pictures go to the log. Game authors
// turn the flags on and off from the console; main thread only.
inline constexpr int32_t kTraceAnimations = 1;
inline constexpr int32_t kTraceActions = 2;
inline constexpr int32_t kTracePictures = 4;

int32_t GetTraceFlags();
void SetTraceFlags(int32_t flags);
inline bool IsTracing(int32_t flag) { return (GetTraceFlags() & flag) != 0; }
