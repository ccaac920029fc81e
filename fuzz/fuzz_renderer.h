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

// Declared before an input's test game: when the game has gone, the renderer
// drops its pictures and recorded calls, so that the input ends holding the
// blocks it started with and libFuzzer does not run it again to look for a
// leak.
class TFuzzRendererReset {
 public:
  TFuzzRendererReset() = default;
  ~TFuzzRendererReset() { FuzzRenderer().ResetForNextGame(); }
  TFuzzRendererReset(const TFuzzRendererReset&) = delete;
  TFuzzRendererReset& operator=(const TFuzzRendererReset&) = delete;
};
