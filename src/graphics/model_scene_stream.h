// The byte form in which an imported scene crosses from the import process to the player, and its size limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include <wx/string.h>

struct aiScene;

// The byte form in which an imported scene crosses from the import process to
// the player: exactly the parts the model code reads (node tree, meshes with
// their bones and weights, the material count, animations with their keys).
// Native byte order and float layout: writer and reader are the same program.
// The reader treats the bytes as outside input: every count and length is
// checked against what is left and against the size limits below before it
// allocates.

// Whole stream, and the scene memory a stream may make the reader allocate.
inline constexpr size_t kMaxModelSceneStreamSize = size_t(512) << 20;
inline constexpr size_t kMaxModelSceneMemory = size_t(1) << 30;
// Nesting depth of the node tree; the importer library walks and frees trees
// recursively.
inline constexpr uint32_t kMaxModelNodeDepth = 1024;
inline constexpr uint32_t kMaxModelMaterials = 65536;

// Gives the stream to sink in pieces; false when the sink refused one.
bool WriteModelSceneStream(const aiScene& scene, const std::function<bool(const uint8_t*, size_t)>& sink);

// A scene built from the stream, released with ReleaseModelScene like an
// imported one; null, with a warning naming the model, when the stream is
// damaged.
const aiScene* ReadModelSceneStream(const uint8_t* data, size_t size, const wxString& modelName);
