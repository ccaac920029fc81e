// libFuzzer target: a model file as a downloaded game may carry it, imported
// from memory with the properties and post-processing of every model load in
// an import process, as the player imports it, so that a fault of the
// importer library ends only that process and the load fails with a warning.
// The scene it hands back is written to the scene stream again here (the
// writer's own coverage stays in this process), read back, then measured,
// its meshes converted and its animations evaluated as the player does before
// drawing (no OpenGL). The first byte picks the format hint; the rest is the
// file.
#include "graphics/model_scene.h"
#include "graphics/model_scene_stream.h"
#include "model_fuzz.h"

#include <cstdint>
#include <string>

#include <assimp/scene.h>

namespace {

constexpr size_t kMaxInput = 64 * 1024;
const char* const kHints[] = {"gltf", "glb", "obj", "ply", "stl", "dae", "x", "md5mesh"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TModelFuzzGame* game = new TModelFuzzGame();
  if (size < 2 || size > kMaxInput) {
    return 0;
  }
  const char* hint = kHints[data[0] % (sizeof kHints / sizeof kHints[0])];
  const aiScene* imported = ImportModelMemory(data + 1, size - 1, hint);
  if (imported == nullptr) {
    return 0;
  }
  std::string stream;
  const bool written = WriteModelSceneStream(*imported, [&stream](const uint8_t* bytes, size_t length) {
    stream.append(reinterpret_cast<const char*>(bytes), length);
    return true;
  });
  ReleaseModelScene(imported);
  if (!written) {
    __builtin_trap();
  }
  // Null only for a scene past the stream's limits (a node tree nested too
  // deeply); the reader says so.
  if (const aiScene* scene =
          ReadModelSceneStream(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), "fuzz.gltf")) {
    UseFuzzedModelScene(*game, scene);
  }
  return 0;
}
