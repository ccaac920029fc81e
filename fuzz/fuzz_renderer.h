#pragma once

#include "harness/recording_renderer.h"

// The recording renderer of this process. Its picture buffers and preloader
// threads cost more to make than a small test game does, so the test game of
// every input runs on this one, which the game resets to a new renderer's
// state first. It stays until the process ends.
inline TRecordingRenderer& FuzzRenderer() {
  static TRecordingRenderer* renderer = new TRecordingRenderer();
  return *renderer;
}
