// Importing a model file through the importer library, with files read through the container manager, and turning the
// scene into meshes.
#include "graphics/model_scene.h"

#include "data/composed_file_manager.h"
#include "data/memory_buffer.h"
#include "graphics/model_import_process.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <assimp/cfileio.h>
#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <wx/log.h>

// Loads a model into an aiScene and flattens that scene into arrays for drawing. The two import
// entry points hand a name and a lambda to ImportModelInChild; the lambda runs the matching
// in-process import with these flags and a fresh property store. For files, the importer's own
// opens, reads and seeks come back through the callbacks below, which serve bytes loaded whole
// from disk or a container. The resulting scene is only read by ComputeModelBounds and
// ConvertModelMeshes, so it can be released with ReleaseModelScene once both are done.
const unsigned int kModelImportFlags =
    aiProcess_CalcTangentSpace | aiProcess_JoinIdenticalVertices | aiProcess_Triangulate | aiProcess_GenSmoothNormals |
    aiProcess_SplitLargeMeshes | aiProcess_LimitBoneWeights | aiProcess_ValidateDataStructure |
    aiProcess_ImproveCacheLocality | aiProcess_RemoveRedundantMaterials | aiProcess_SortByPType |
    aiProcess_FindDegenerates | aiProcess_FindInvalidData | aiProcess_GenUVCoords | aiProcess_TransformUVCoords |
    aiProcess_FindInstances | aiProcess_OptimizeMeshes;

// Pins the numeric value, so a library release that renumbers a flag stops the build instead of
// changing how models load. The list is written out a second time here; edit both together.
static_assert((aiProcess_CalcTangentSpace | aiProcess_JoinIdenticalVertices | aiProcess_Triangulate |
               aiProcess_GenSmoothNormals | aiProcess_SplitLargeMeshes | aiProcess_LimitBoneWeights |
               aiProcess_ValidateDataStructure | aiProcess_ImproveCacheLocality | aiProcess_RemoveRedundantMaterials |
               aiProcess_SortByPType | aiProcess_FindDegenerates | aiProcess_FindInvalidData | aiProcess_GenUVCoords |
               aiProcess_TransformUVCoords | aiProcess_FindInstances | aiProcess_OptimizeMeshes) == 0x3F9ECB,
              "the import flags of a model");

namespace {

// Owns one property store for the length of one import. The point and line removal set here takes
// effect in the aiProcess_SortByPType step, so it depends on that flag staying in
// kModelImportFlags.
class TImportProperties {
 public:
  TImportProperties() : m_store(aiCreatePropertyStore()) {
    aiSetImportPropertyInteger(m_store, AI_CONFIG_IMPORT_TER_MAKE_UVS, 1);
    // Used by aiProcess_GenSmoothNormals for meshes that bring no normals: faces meeting at more
    // than 80 degrees keep a hard edge.
    aiSetImportPropertyFloat(m_store, AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, 80.0f);
    // Points and lines are removed: only triangles are drawn.
    aiSetImportPropertyInteger(m_store, AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    aiSetImportPropertyInteger(m_store, AI_CONFIG_GLOB_MEASURE_TIME, 1);
  }
  ~TImportProperties() { aiReleasePropertyStore(m_store); }
  // A copy would hold the same store pointer and release it twice.
  TImportProperties(const TImportProperties&) = delete;
  TImportProperties& operator=(const TImportProperties&) = delete;
  const aiPropertyStore* Get() const { return m_store; }

 private:
  aiPropertyStore* m_store;
};

// Files the importer opens, read whole through the container manager, so a
// model inside a packed game loads like one on disk. The model itself is
// named to the importer without its container code, so that the importer
// sees its real extension.
struct TModelFile {
  // The importer holds a pointer to this member, not to the whole struct; UserData inside it leads
  // back to the owner.
  aiFile file;
  TMemoryFile bytes;
  size_t position = 0;
};

// What OpenModelFile needs to map a requested name to a path. io.UserData points at the struct
// itself, so it must stay at one address while an import runs.
struct TModelFileSystem {
  aiFileIO io;
  std::string modelName;  // as the importer asks for it
  wxString modelPath;     // as the container manager opens it
};

// Works only on an aiFile set up by OpenModelFile, which stores the TModelFile address in
// UserData.
TModelFile* FileOf(aiFile* file) { return reinterpret_cast<TModelFile*>(file->UserData); }

// Follows fread: only whole items are copied and the number of items is returned. With 10 bytes
// left, size 4 and count 5, it copies 8 bytes, returns 2 and leaves the last 2 bytes unread. The
// early return for size 0 avoids a division by zero.
size_t ReadModelFile(aiFile* file, char* buffer, size_t size, size_t count) {
  TModelFile* self = FileOf(file);
  if (size == 0) {
    return 0;
  }
  // Cannot wrap below zero, because SeekModelFile and this function never move position past the
  // length.
  const size_t available = self->bytes.GetLength() - self->position;
  const size_t items = std::min(count, available / size);
  if (items > 0) {
    std::memcpy(buffer, self->bytes.GetBuffer() + self->position, items * size);
    self->position += items * size;
  }
  return items;
}

// Files are read-only here; 0 tells the caller that nothing was written.
size_t WriteModelFile(aiFile*, const char*, size_t, size_t) { return 0; }
size_t TellModelFile(aiFile* file) { return FileOf(file)->position; }
size_t ModelFileSize(aiFile* file) { return FileOf(file)->bytes.GetLength(); }
void FlushModelFile(aiFile*) {}

aiReturn SeekModelFile(aiFile* file, size_t offset, aiOrigin origin) {
  TModelFile* self = FileOf(file);
  const size_t length = self->bytes.GetLength();
  size_t base = 0;
  if (origin == aiOrigin_CUR) {
    base = self->position;
  } else if (origin == aiOrigin_END) {
    base = length;
  }
  // Testing offset first keeps length - offset from wrapping, and comparing this way avoids
  // overflow in base + offset. With length 100 and position 40, a relative seek of 60 lands on the
  // end and succeeds, while 61 fails (40 > 39) and leaves position alone. From aiOrigin_END only
  // offset 0 fits.
  if (offset > length || base > length - offset) {
    return aiReturn_FAILURE;
  }
  self->position = base + offset;
  return aiReturn_SUCCESS;
}

// Returning null tells the importer that the file cannot be opened; modes that write or append are
// refused this way.
aiFile* OpenModelFile(aiFileIO* io, const char* name, const char* mode) {
  if (name == nullptr || mode == nullptr || std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr) {
    return nullptr;
  }
  const TModelFileSystem* system = reinterpret_cast<const TModelFileSystem*>(io->UserData);
  // Only the model itself was renamed for the importer, so an exact match is turned back into the
  // full path with its container code. Other files the importer asks for are opened under the name
  // it gives.
  const wxString path = system->modelName == name ? system->modelPath : wxString::FromUTF8(name);
  auto file = std::make_unique<TModelFile>();
  {
    // The importer probes for files that need not exist: not an error.
    wxLogNull quiet;
    if (path.empty() || !TComposedFileManager::LoadMemoryFile(file->bytes, wxFileName(path))) {
      return nullptr;
    }
  }
  file->file.ReadProc = ReadModelFile;
  file->file.WriteProc = WriteModelFile;
  file->file.TellProc = TellModelFile;
  file->file.FileSizeProc = ModelFileSize;
  file->file.SeekProc = SeekModelFile;
  file->file.FlushProc = FlushModelFile;
  file->file.UserData = reinterpret_cast<aiUserData>(file.get());
  // Ownership passes to the importer here and ends in CloseModelFile; until then the unique_ptr
  // frees the file on a failed load.
  return &file.release()->file;
}

void CloseModelFile(aiFileIO*, aiFile* file) {
  if (file != nullptr) {
    delete FileOf(file);
  }
}

// The name without a trailing container code ("#q#-01#00003#").
std::string NameForImporter(const wxString& path) {
  TPathCode code;
  wxString plain = path;
  if (TComposedFileManager::ParsePathCode(wxFileName(path), code)) {
    size_t cut = plain.length();
    // Steps back over four hashes from the end: "model.x#q#-01#00003#" is cut at 19, 13, 9 and
    // then 7, leaving "model.x". With fewer than four hashes the whole name is kept. The test cut
    // > 0 keeps cut - 1 from wrapping.
    for (int hashes = 0; hashes < 4 && cut > 0; ++hashes) {
      cut = plain.rfind('#', cut - 1);
      if (cut == wxString::npos) {
        cut = plain.length();
        break;
      }
    }
    plain = plain.Left(cut);
  }
  return std::string(plain.utf8_str());
}

bool IsZeroVector(const aiVector3D& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// The argument order matters: std::min and std::max return their first argument when the
// comparison is false, so a NaN coordinate leaves the bounds unchanged.
void Widen(TModelBounds& bounds, const aiVector3D& v) {
  const float values[3] = {v.x, v.y, v.z};
  for (int axis = 0; axis < 3; ++axis) {
    bounds.min[axis] = std::min(bounds.min[axis], values[axis]);
    bounds.max[axis] = std::max(bounds.max[axis], values[axis]);
  }
}

}  // namespace

const aiScene* ImportModelFile(const wxString& name) {
  return ImportModelInChild(name, [&name] { return ImportModelFileInProcess(name); });
}

// The lambda copies the pointers, not the bytes, so data and hint must stay valid until the import
// has finished. The made-up name only labels the import; the importer gets hint itself.
const aiScene* ImportModelMemory(const void* data, size_t size, const char* hint) {
  const wxString name = wxString::Format("(memory).%s", hint != nullptr ? hint : "");
  return ImportModelInChild(name, [=] { return ImportModelMemoryInProcess(data, size, hint); });
}

// Both system and properties live on this stack frame, which is enough because the import call
// runs to its end before returning.
const aiScene* ImportModelFileInProcess(const wxString& name) {
  TModelFileSystem system;
  system.modelName = NameForImporter(name);
  system.modelPath = name;
  system.io.OpenProc = OpenModelFile;
  system.io.CloseProc = CloseModelFile;
  system.io.UserData = reinterpret_cast<aiUserData>(&system);
  const TImportProperties properties;
  return aiImportFileExWithProperties(system.modelName.c_str(), kModelImportFlags, &system.io, properties.Get());
}

const aiScene* ImportModelMemoryInProcess(const void* data, size_t size, const char* hint) {
  // The importer takes an unsigned int length; without the upper limit a buffer of 4 GiB plus 10
  // bytes would be passed as 10 bytes.
  if (data == nullptr || size == 0 || size > UINT32_MAX) {
    return nullptr;
  }
  const TImportProperties properties;
  return aiImportFileFromMemoryWithProperties(static_cast<const char*>(data), static_cast<unsigned int>(size),
                                              kModelImportFlags, hint, properties.Get());
}

// Accepts null, so the result of a failed import can be passed on unchecked.
void ReleaseModelScene(const aiScene* scene) {
  if (scene != nullptr) {
    aiReleaseImport(scene);
  }
}

// Walks the node tree with its own stack, so a deep tree does not use up the call stack. A mesh
// shared by several nodes is scanned again without changing the result. When no vertex is found,
// min stays at 1e10 and max at -1e10, and the centre comes out as 0.
TModelBounds ComputeModelBounds(const aiScene& scene) {
  TModelBounds bounds;
  if (scene.mRootNode != nullptr) {
    std::vector<const aiNode*> stack{scene.mRootNode};
    while (!stack.empty()) {
      const aiNode* node = stack.back();
      stack.pop_back();
      for (uint32_t i = 0; i < node->mNumMeshes && node->mMeshes != nullptr; ++i) {
        const uint32_t index = node->mMeshes[i];
        const aiMesh* mesh = index < scene.mNumMeshes && scene.mMeshes != nullptr ? scene.mMeshes[index] : nullptr;
        if (mesh == nullptr || mesh->mVertices == nullptr) {
          continue;
        }
        for (uint32_t v = 0; v < mesh->mNumVertices; ++v) {
          Widen(bounds, mesh->mVertices[v]);
        }
      }
      for (uint32_t i = node->mNumChildren; i > 0 && node->mChildren != nullptr; --i) {
        if (node->mChildren[i - 1] != nullptr) {
          stack.push_back(node->mChildren[i - 1]);
        }
      }
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    bounds.centre[axis] = (bounds.min[axis] + bounds.max[axis]) / 2.0f;
  }
  return bounds;
}

bool ConvertModelMeshes(const aiScene& scene, const wxString& modelName,
                        std::vector<std::unique_ptr<TModelMesh>>& meshes) {
  // Clearing first destroys earlier meshes; resize alone would keep them, and a skipped mesh would
  // then show an old one instead of null.
  meshes.clear();
  meshes.resize(scene.mMeshes != nullptr ? scene.mNumMeshes : 0);
  for (uint32_t i = 0; i < meshes.size(); ++i) {
    const aiMesh* source = scene.mMeshes[i];
    if (source == nullptr || source->mNumFaces == 0 || source->mFaces == nullptr || source->mNumVertices == 0) {
      wxLogWarning("Mesh %i of model \"%s\" has no polygon faces and is not loaded.", int(i), modelName);
      continue;
    }
    if (source->mVertices == nullptr) {
      wxLogWarning("Mesh %i of model \"%s\" has no vertices and is not loaded.", int(i), modelName);
      continue;
    }
    if (source->mNormals == nullptr) {
      wxLogWarning("Mesh %i of model \"%s\" has no normals and is not loaded.", int(i), modelName);
      continue;
    }
    const uint32_t vertexCount = source->mNumVertices;
    // Faces that are not triangles of this mesh's vertices would make the
    // drawing read outside its arrays.
    bool facesValid = true;
    // The loop stops at the first bad face, and the index count and pointer are checked before an
    // index is read. The three-index copy further down relies on this.
    for (uint32_t f = 0; f < source->mNumFaces && facesValid; ++f) {
      const aiFace& face = source->mFaces[f];
      facesValid = face.mNumIndices == 3 && face.mIndices != nullptr;
      for (uint32_t k = 0; k < 3 && facesValid; ++k) {
        facesValid = face.mIndices[k] < vertexCount;
      }
    }
    if (!facesValid) {
      wxLogWarning("Mesh %i of model \"%s\" has invalid faces and is not loaded.", int(i), modelName);
      continue;
    }
    auto mesh = std::make_unique<TModelMesh>();
    mesh->positions.resize(size_t(vertexCount) * 4);
    mesh->normals.resize(size_t(vertexCount) * 3);
    mesh->colours.resize(size_t(vertexCount) * 4);
    mesh->texCoords.resize(size_t(vertexCount) * 2, 0.0f);
    mesh->boneWeights.resize(size_t(vertexCount) * 4, 0.0f);
    mesh->boneIndices.resize(size_t(vertexCount) * 4, 0);
    const aiColor4D* colours = source->mColors[0];
    const aiVector3D* coords = source->mTextureCoords[0];
    for (uint32_t v = 0; v < vertexCount; ++v) {
      const aiVector3D& p = source->mVertices[v];
      const aiVector3D& n = source->mNormals[v];
      float* position = &mesh->positions[size_t(v) * 4];
      position[0] = p.x, position[1] = p.y, position[2] = p.z, position[3] = 1.0f;
      float* normal = &mesh->normals[size_t(v) * 3];
      normal[0] = n.x, normal[1] = n.y, normal[2] = n.z;
      float* colour = &mesh->colours[size_t(v) * 4];
      if (colours != nullptr) {
        colour[0] = colours[v].r, colour[1] = colours[v].g, colour[2] = colours[v].b, colour[3] = colours[v].a;
      } else {
        // Meshes without vertex colours are drawn in opaque mid grey.
        colour[0] = 0.5f, colour[1] = 0.5f, colour[2] = 0.5f, colour[3] = 1.0f;
      }
      // Flips v, so (0.25, 0.75) is stored as (0.25, 0.25). A coordinate of exactly zero is left
      // at (0, 0) and does not become (0, 1).
      if (coords != nullptr && !IsZeroVector(coords[v])) {
        mesh->texCoords[size_t(v) * 2] = coords[v].x;
        mesh->texCoords[size_t(v) * 2 + 1] = 1.0f - coords[v].y;
      }
    }
    mesh->indices.resize(size_t(source->mNumFaces) * 3);
    for (uint32_t f = 0; f < source->mNumFaces; ++f) {
      std::memcpy(&mesh->indices[size_t(f) * 3], source->mFaces[f].mIndices, 3 * sizeof(uint32_t));
    }
    // Counts the weights already stored for each vertex, which picks the next free slot: vertex 7
    // with two weights so far gets slot 7 * 4 + 2 = 30, and its count becomes 3.
    std::vector<uint8_t> used(vertexCount, 0);
    const uint32_t boneCount = source->mBones != nullptr ? source->mNumBones : 0;
    for (uint32_t b = 0; b < boneCount; ++b) {
      const aiBone* bone = source->mBones[b];
      if (bone == nullptr || bone->mWeights == nullptr) {
        continue;
      }
      for (uint32_t w = 0; w < bone->mNumWeights; ++w) {
        const aiVertexWeight& weight = bone->mWeights[w];
        // The vertex number must be tested first, since it indexes used. A fifth weight would
        // spill into the next vertex's slots, so the whole model is refused and the meshes already
        // converted are dropped.
        if (weight.mVertexId >= vertexCount || used[weight.mVertexId] >= 4) {
          wxLogWarning("Model \"%s\" has invalid bone weights and is not loaded.", modelName);
          meshes.clear();
          return false;
        }
        const size_t slot = size_t(weight.mVertexId) * 4 + used[weight.mVertexId]++;
        // A bone past the shader's matrices must not move the vertex.
        if (b < uint32_t(kModelMaxBones)) {
          mesh->boneIndices[slot] = int32_t(b);
          mesh->boneWeights[slot] = weight.mWeight;
        }
      }
    }
    mesh->materialIndex = source->mMaterialIndex;
    mesh->faceCount = source->mNumFaces;
    mesh->vertexCount = vertexCount;
    // Holds the source's full count, which can exceed kModelMaxBones even though the stored
    // indices stay below it.
    mesh->boneCount = boneCount;
    meshes[i] = std::move(mesh);
  }
  return true;
}
