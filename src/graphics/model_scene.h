// The imported model's meshes and bounds, the import flags and the import of a model file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

struct aiScene;

// Bones a mesh may use while drawn: the size of the shader's matrix array.
inline constexpr int32_t kModelMaxBones = 60;

// One imported mesh in the layout the shaders read, kept in client memory.
// Every face index is below the vertex count; every bone index below
// kModelMaxBones or weighted 0.
struct TModelMesh {
  std::vector<float> positions;      // x, y, z, 1
  std::vector<float> normals;        // x, y, z
  std::vector<float> colours;        // r, g, b, a
  std::vector<float> texCoords;      // u, 1 - v
  std::vector<float> boneWeights;    // four per vertex
  std::vector<int32_t> boneIndices;  // four per vertex
  std::vector<uint32_t> indices;     // three per face
  uint32_t materialIndex = 0;
  uint32_t faceCount = 0;
  uint32_t vertexCount = 0;
  uint32_t boneCount = 0;
};

struct TModelBounds {
  float min[3] = {1e10f, 1e10f, 1e10f};
  float max[3] = {-1e10f, -1e10f, -1e10f};
  float centre[3] = {0.0f, 0.0f, 0.0f};
};

// The post-processing every model import asks of the importer.
extern const unsigned int kModelImportFlags;

// Imports a model file (a disk path or a container path code, UTF-8 at the
// importer) with the import properties of every model, in an import process
// of its own (see model_import_process.h); null when it fails. Release the
// scene with ReleaseModelScene.
const aiScene* ImportModelFile(const wxString& name);
// The same for a file already in memory; hint is its extension.
const aiScene* ImportModelMemory(const void* data, size_t size, const char* hint);
// The same imports in this process: a crash of the importer ends it. For the
// import process itself, fuzzing and measuring.
const aiScene* ImportModelFileInProcess(const wxString& name);
const aiScene* ImportModelMemoryInProcess(const void* data, size_t size, const char* hint);
void ReleaseModelScene(const aiScene* scene);

// Vertex positions of the meshes the node tree uses, node transforms not
// applied.
TModelBounds ComputeModelBounds(const aiScene& scene);

// Converts every usable mesh (others are skipped with a warning); meshes[i]
// stays null for a skipped mesh i. False, with the warning, when a vertex has
// more than four bone weights: the model is then refused.
bool ConvertModelMeshes(const aiScene& scene, const wxString& modelName,
                        std::vector<std::unique_ptr<TModelMesh>>& meshes);
