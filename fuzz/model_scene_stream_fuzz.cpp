// libFuzzer target: the bytes an import process hands back, read as a scene
// stream as the player reads them, and when they make a scene, that scene
// measured, converted, placed and animated as the player does before drawing
// (no OpenGL). A crashed or subverted import process may send anything.
#include "graphics/model_scene_stream.h"

#include "model_fuzz.h"

#include <cstdint>

namespace {

constexpr size_t kMaxInput = 64 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TModelFuzzGame* game = new TModelFuzzGame();
  if (size > kMaxInput) {
    return 0;
  }
  if (const aiScene* scene = ReadModelSceneStream(data, size, "fuzz.gltf")) {
    UseFuzzedModelScene(*game, scene);
  }
  return 0;
}
