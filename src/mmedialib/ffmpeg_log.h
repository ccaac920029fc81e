// Sending FFmpeg's own messages to the log at debug level.
#pragma once

#include <cstddef>

// The largest block FFmpeg may allocate: far above any picture, packet or
// file buffer of a game's sounds and videos (an 8192 x 8192 picture of four
// bytes a pixel takes 256 MiB), below what a damaged header can claim (a
// sound's info chunk that claims 2 GiB had FFmpeg allocate and clear that
// much before it read the file's 100 bytes).
constexpr size_t kMaxFfmpegBlockBytes = size_t(512) << 20;

// Sets up FFmpeg for the process, once, by every user of FFmpeg: its own
// messages (warnings and errors) go to the log at debug level, so that a
// damaged game file is reported once by the player, not line by line by the
// libraries; and no block above kMaxFfmpegBlockBytes is allocated (the
// request fails, and with it the file).
void SetUpFfmpeg();
