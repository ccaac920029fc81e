// The scene stream: what the import process hands the player, and the checked
// reader that rebuilds a scene from it. The reader never trusts a count: each
// is bounded by the bytes left (every item takes at least a few bytes) and by
// the scene memory it would cost, before anything is allocated.
#include "graphics/model_scene_stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <assimp/scene.h>
#include <wx/log.h>

namespace {

// Flattens an aiScene into bytes for a sink and builds a new aiScene from such bytes. Both
// directions follow one fixed order: start mark, material count, meshes, node tree, animations,
// end mark. One TStreamWriter gathers the output into chunks, while one TStreamReader holds the
// read position, the memory charged so far and the first error. Fields carry no tags, so a Write
// function and its Read partner must change together. The reader attaches each object and array to
// the scene as soon as it is made, so deleting the scene undoes a read that fails halfway.
constexpr char kStreamStart[4] = {'N', 'M', 'S', '1'};
constexpr char kStreamEnd[4] = {'N', 'M', 'S', '.'};
// The sink gets pieces of exactly this size, except for the last one, which may be shorter.
constexpr size_t kWriteChunk = 64 * 1024;

// The parts a mesh's stream carries, as bits of its part word.
constexpr uint32_t kMeshVertices = 1;
constexpr uint32_t kMeshNormals = 2;
constexpr uint32_t kMeshColours = 4;
constexpr uint32_t kMeshTexCoords = 8;
// ReadMesh rejects a part word with a bit outside this mask, so a new part needs its bit added
// here as well as code on both sides.
constexpr uint32_t kMeshParts = kMeshVertices | kMeshNormals | kMeshColours | kMeshTexCoords;

// The least bytes an item takes in the stream, which bounds its count.
constexpr size_t kStringBytes = 4;
constexpr size_t kMatrixBytes = 16 * 4;
// Name length, matrix, mesh count and child count: 4 + 64 + 4 + 4 = 76 bytes for a node with an
// empty name, no meshes and no children. These minimums must not exceed what the writer really
// emits, or valid streams would fail in Count.
constexpr size_t kNodeBytes = kStringBytes + kMatrixBytes + 4 + 4;
// Material index, vertex count and part word, then the face and bone counts: 20 bytes, which is
// just what WriteMesh emits for a null mesh.
constexpr size_t kMeshBytes = 4 * 3 + 4 + 4;
constexpr size_t kFaceBytes = 4;
constexpr size_t kBoneBytes = kStringBytes + kMatrixBytes + 4;
constexpr size_t kWeightBytes = 4 + 4;
constexpr size_t kAnimationBytes = kStringBytes + 8 + 8 + 4;
// An empty node name and three key counts of 0, which is what a null channel becomes: 4 + 12 = 16
// bytes.
constexpr size_t kChannelBytes = kStringBytes + 4 * 3;
// A double time and three floats, 20 bytes. The key struct in memory may be larger through
// padding, so the reader charges sizeof(Key) for memory and uses this value only for the stream.
constexpr size_t kVectorKeyBytes = 8 + 3 * 4;
constexpr size_t kQuatKeyBytes = 8 + 4 * 4;
// Scene memory of an item that its owner holds through an array of pointers,
// beyond the item itself: its slot in that array.
constexpr size_t kPointerSlotBytes = sizeof(void*);

static_assert(sizeof(ai_real) == 4, "the stream carries single-precision scenes");
// Matrix and the mesh arrays are copied as raw memory, so padding or a wider component in these
// types would shift every field that follows in the stream.
static_assert(sizeof(aiMatrix4x4) == kMatrixBytes && sizeof(aiVector3D) == 12 && sizeof(aiColor4D) == 16,
              "the stream copies these types whole");

// Collects small writes and passes them to the sink in chunks. Once the sink refuses one, m_ok
// stays false and further writes do nothing, so callers need no checks in between and ask once,
// through Finish.
class TStreamWriter {
 public:
  // Only a reference to the sink is kept, so the function object must outlive the writer.
  explicit TStreamWriter(const std::function<bool(const uint8_t*, size_t)>& sink) : m_sink(sink) {
    m_buffer.reserve(kWriteChunk);
  }

  void Bytes(const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (size > 0 && m_ok) {
      // Fills the buffer up to the chunk size at most. With 65000 bytes buffered and 1000 to add,
      // 536 go in, the full 65536 are flushed and the other 464 start the next chunk. A full
      // buffer is emptied at once, so part is at least 1 and the loop ends.
      const size_t part = std::min(size, kWriteChunk - m_buffer.size());
      m_buffer.insert(m_buffer.end(), bytes, bytes + part);
      bytes += part;
      size -= part;
      if (m_buffer.size() == kWriteChunk) {
        Flush();
      }
    }
  }
  void U32(uint32_t value) { Bytes(&value, sizeof value); }
  void F32(float value) { Bytes(&value, sizeof value); }
  void F64(double value) { Bytes(&value, sizeof value); }
  void String(const aiString& text) {
    // Caps the length at MAXLEN - 1, the longest name TStreamReader::String accepts, since it
    // needs one byte for the terminator. The terminator itself is not written.
    const uint32_t length = std::min<uint32_t>(text.length, MAXLEN - 1);
    U32(length);
    Bytes(text.data, length);
  }
  void Matrix(const aiMatrix4x4& matrix) { Bytes(&matrix, sizeof matrix); }

  // Has to be called last: it sends the final partial chunk, and its result covers every earlier
  // write too.
  bool Finish() {
    Flush();
    return m_ok;
  }

 private:
  void Flush() {
    if (m_ok && !m_buffer.empty()) {
      m_ok = m_sink(m_buffer.data(), m_buffer.size());
    }
    // Cleared even after a refusal, so Bytes always finds room in the buffer.
    m_buffer.clear();
  }

  const std::function<bool(const uint8_t*, size_t)>& m_sink;
  std::vector<uint8_t> m_buffer;
  bool m_ok = true;
};

void WriteMesh(TStreamWriter& out, const aiMesh* mesh) {
  // A null mesh becomes an empty one instead of being dropped, because nodes refer to meshes by
  // index and a gap would shift all later ones. The five zeros are material index, vertex count,
  // part word, face count and bone count.
  if (mesh == nullptr) {
    for (int i = 0; i < 5; ++i) {
      out.U32(0);
    }
    return;
  }
  const uint32_t vertices = mesh->mVertices != nullptr ? mesh->mNumVertices : 0;
  // Only the first colour set and the first texture coordinate set are carried. A mesh with
  // vertices, normals and texture coordinates gets 1 | 2 | 8 = 11.
  const uint32_t parts = (vertices > 0 ? kMeshVertices : 0) | (mesh->mNormals != nullptr ? kMeshNormals : 0) |
                         (mesh->mColors[0] != nullptr ? kMeshColours : 0) |
                         (mesh->mTextureCoords[0] != nullptr ? kMeshTexCoords : 0);
  out.U32(mesh->mMaterialIndex);
  out.U32(vertices);
  // Without vertices the other arrays have no length to go by, so the part word is 0 and none of
  // them is written.
  out.U32(vertices > 0 ? parts : 0);
  // The arrays share the vertex count and so carry none of their own. Their order, positions,
  // normals, colours, texture coordinates, is the one ReadMesh expects.
  if (vertices > 0) {
    out.Bytes(mesh->mVertices, size_t(vertices) * sizeof(aiVector3D));
    if (parts & kMeshNormals) {
      out.Bytes(mesh->mNormals, size_t(vertices) * sizeof(aiVector3D));
    }
    if (parts & kMeshColours) {
      out.Bytes(mesh->mColors[0], size_t(vertices) * sizeof(aiColor4D));
    }
    if (parts & kMeshTexCoords) {
      out.Bytes(mesh->mTextureCoords[0], size_t(vertices) * sizeof(aiVector3D));
    }
  }
  const uint32_t faces = mesh->mFaces != nullptr ? mesh->mNumFaces : 0;
  out.U32(faces);
  for (uint32_t f = 0; f < faces; ++f) {
    const aiFace& face = mesh->mFaces[f];
    // A count is written as 0 when its array is null, so the number in the stream always matches
    // the items that follow it. Bytes then gets size 0 and does not touch the null pointer.
    const uint32_t indices = face.mIndices != nullptr ? face.mNumIndices : 0;
    out.U32(indices);
    out.Bytes(face.mIndices, size_t(indices) * sizeof(uint32_t));
  }
  const uint32_t bones = mesh->mBones != nullptr ? mesh->mNumBones : 0;
  out.U32(bones);
  for (uint32_t b = 0; b < bones; ++b) {
    const aiBone* bone = mesh->mBones[b];
    const uint32_t weights = bone != nullptr && bone->mWeights != nullptr ? bone->mNumWeights : 0;
    // A null bone keeps its place as an unnamed bone with an identity matrix and no weights.
    out.String(bone != nullptr ? bone->mName : aiString());
    out.Matrix(bone != nullptr ? bone->mOffsetMatrix : aiMatrix4x4());
    out.U32(weights);
    for (uint32_t w = 0; w < weights; ++w) {
      out.U32(bone->mWeights[w].mVertexId);
      out.F32(bone->mWeights[w].mWeight);
    }
  }
}

// Depth first, each node before its children; null children are left out.
void WriteNodes(TStreamWriter& out, const aiNode* root) {
  out.U32(root != nullptr ? 1 : 0);
  // An explicit stack takes the place of recursion, so a deep tree cannot exhaust the call stack
  // here.
  std::vector<const aiNode*> stack;
  if (root != nullptr) {
    stack.push_back(root);
  }
  while (!stack.empty()) {
    const aiNode* node = stack.back();
    stack.pop_back();
    out.String(node->mName);
    out.Matrix(node->mTransformation);
    const uint32_t meshes = node->mMeshes != nullptr ? node->mNumMeshes : 0;
    out.U32(meshes);
    out.Bytes(node->mMeshes, size_t(meshes) * sizeof(uint32_t));
    // Counts only the children that will be written. ReadNodes expects a whole node for each child
    // counted, so including a null one would make it take the following bytes for a node.
    uint32_t children = 0;
    for (uint32_t i = 0; node->mChildren != nullptr && i < node->mNumChildren; ++i) {
      children += node->mChildren[i] != nullptr ? 1 : 0;
    }
    out.U32(children);
    // Pushed last to first, so that the first child is popped next. For children A and B the order
    // is A, everything below A, then B, which is the order in which ReadNodes rebuilds the tree.
    for (uint32_t i = node->mChildren != nullptr ? node->mNumChildren : 0; i > 0; --i) {
      if (node->mChildren[i - 1] != nullptr) {
        stack.push_back(node->mChildren[i - 1]);
      }
    }
  }
}

// Serves position and scaling keys alike. The fields go out one by one, which keeps any padding of
// Key out of the stream and each key at kVectorKeyBytes.
template <typename Key>
void WriteVectorKeys(TStreamWriter& out, const Key* keys, uint32_t count) {
  count = keys != nullptr ? count : 0;
  out.U32(count);
  for (uint32_t k = 0; k < count; ++k) {
    out.F64(keys[k].mTime);
    out.F32(keys[k].mValue.x), out.F32(keys[k].mValue.y), out.F32(keys[k].mValue.z);
  }
}

void WriteAnimation(TStreamWriter& out, const aiAnimation* animation) {
  // A null animation is written as an unnamed one with duration 0, no tick rate and no channels,
  // so the count written before it stays true.
  out.String(animation != nullptr ? animation->mName : aiString());
  out.F64(animation != nullptr ? animation->mDuration : 0.0);
  out.F64(animation != nullptr ? animation->mTicksPerSecond : 0.0);
  const uint32_t channels = animation != nullptr && animation->mChannels != nullptr ? animation->mNumChannels : 0;
  out.U32(channels);
  for (uint32_t c = 0; c < channels; ++c) {
    const aiNodeAnim* channel = animation->mChannels[c];
    if (channel == nullptr) {
      out.String(aiString());
      out.U32(0), out.U32(0), out.U32(0);
      continue;
    }
    out.String(channel->mNodeName);
    WriteVectorKeys(out, channel->mPositionKeys, channel->mNumPositionKeys);
    const uint32_t rotations = channel->mRotationKeys != nullptr ? channel->mNumRotationKeys : 0;
    out.U32(rotations);
    for (uint32_t k = 0; k < rotations; ++k) {
      const aiQuatKey& key = channel->mRotationKeys[k];
      out.F64(key.mTime);
      // The quaternion goes out with w first; ReadAnimation takes it back in the same order.
      out.F32(key.mValue.w), out.F32(key.mValue.x), out.F32(key.mValue.y), out.F32(key.mValue.z);
    }
    WriteVectorKeys(out, channel->mScalingKeys, channel->mNumScalingKeys);
  }
}

// Reads the stream; the first failure stops it and names what was damaged.
class TStreamReader {
 public:
  // Borrows the bytes without copying them; they must stay valid until reading is done.
  TStreamReader(const uint8_t* data, size_t size) : m_data(data), m_left(size) {}

  const char* Error() const { return m_error; }
  size_t Left() const { return m_left; }
  // Keeps the first message, since later failures only follow from it. Returning false lets a
  // caller fail and leave in one statement.
  bool Fail(const char* what) {
    if (m_error == nullptr) {
      m_error = what;
    }
    return false;
  }

  // Every read goes through here. It takes all of size or nothing, and after a failure it refuses
  // even when bytes remain, so a damaged stream cannot be read further by mistake.
  bool Bytes(void* to, size_t size) {
    if (m_error != nullptr || size > m_left) {
      return Fail("it ends early");
    }
    if (size > 0) {
      std::memcpy(to, m_data, size);
    }
    m_data += size;
    m_left -= size;
    return true;
  }
  bool U32(uint32_t& value) { return Bytes(&value, sizeof value); }
  bool F32(float& value) { return Bytes(&value, sizeof value); }
  bool F64(double& value) { return Bytes(&value, sizeof value); }
  bool Matrix(aiMatrix4x4& matrix) { return Bytes(&matrix, sizeof matrix); }
  bool String(aiString& text) {
    uint32_t length = 0;
    if (!U32(length)) {
      return false;
    }
    // A length of MAXLEN would leave no room in text.data for the terminator set below. The test
    // has to come before the copy, which would otherwise run past that fixed array.
    if (length >= MAXLEN) {
      return Fail("a name is too long");
    }
    if (!Bytes(text.data, length)) {
      return false;
    }
    text.data[length] = '\0';
    text.length = length;
    return true;
  }
  // A count of items of at least itemBytes each in the stream and memory
  // bytes each in the scene.
  bool Count(uint32_t& count, size_t itemBytes, size_t memory) {
    if (!U32(count)) {
      return false;
    }
    // Dividing what is left avoids a product that could overflow. With 100 bytes left and 4 bytes
    // per face, 25 faces pass and 26 fail, before any array is made.
    if (size_t(count) > m_left / itemBytes) {
      return Fail("a count reaches past its end");
    }
    return Charge(size_t(count) * memory);
  }
  // Adds to a running total for the whole scene, so many modest arrays are bounded as well as one
  // huge one. Since m_memory never passes the limit, the subtraction cannot wrap. Callers charge
  // before they allocate.
  bool Charge(size_t bytes) {
    if (bytes > kMaxModelSceneMemory - m_memory) {
      return Fail("the scene would be too large");
    }
    m_memory += bytes;
    return true;
  }

 private:
  const uint8_t* m_data;
  size_t m_left;
  size_t m_memory = 0;
  const char* m_error = nullptr;
};

// Reads count elements of T, each copied whole from the stream.
template <typename T>
bool ReadArray(TStreamReader& in, uint32_t count, T*& array) {
  if (size_t(count) * sizeof(T) > in.Left()) {
    return in.Fail("an array reaches past its end");
  }
  if (!in.Charge(size_t(count) * sizeof(T))) {
    return false;
  }
  // The array goes into the caller's field before it is filled, so the scene owns it and frees it
  // even if the read below fails. Callers pass a field that is still null, as an older array would
  // be lost.
  array = new T[count];
  return in.Bytes(array, size_t(count) * sizeof(T));
}

bool ReadMesh(TStreamReader& in, aiMesh& mesh) {
  uint32_t parts = 0;
  if (!in.U32(mesh.mMaterialIndex) || !in.U32(mesh.mNumVertices) || !in.U32(parts)) {
    return false;
  }
  // Bit 1 must be set exactly when there are vertices: 3 vertices with part word 2 fail, and so do
  // 0 vertices with part word 1. Unknown bits fail too, since their data could not be skipped.
  if ((parts & ~kMeshParts) != 0 || (mesh.mNumVertices > 0) != ((parts & kMeshVertices) != 0)) {
    return in.Fail("a mesh names parts it cannot have");
  }
  // The primitive type is not in the stream; each mesh is marked as made of triangles.
  mesh.mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  if (mesh.mNumVertices > 0) {
    if (!ReadArray(in, mesh.mNumVertices, mesh.mVertices) ||
        ((parts & kMeshNormals) && !ReadArray(in, mesh.mNumVertices, mesh.mNormals)) ||
        ((parts & kMeshColours) && !ReadArray(in, mesh.mNumVertices, mesh.mColors[0])) ||
        ((parts & kMeshTexCoords) && !ReadArray(in, mesh.mNumVertices, mesh.mTextureCoords[0]))) {
      return false;
    }
    // Each coordinate still takes three floats in the stream and in memory; this only tells users
    // of the mesh that two of them count.
    mesh.mNumUVComponents[0] = (parts & kMeshTexCoords) ? 2 : 0;
  }
  uint32_t faces = 0;
  // This charge covers the aiFace objects alone. The index array of each face is charged by
  // ReadArray when it is made.
  if (!in.Count(faces, kFaceBytes, sizeof(aiFace))) {
    return false;
  }
  if (faces > 0) {
    mesh.mFaces = new aiFace[faces];
    mesh.mNumFaces = faces;
  }
  for (uint32_t f = 0; f < faces; ++f) {
    aiFace& face = mesh.mFaces[f];
    uint32_t indices = 0;
    if (!in.U32(indices)) {
      return false;
    }
    if (indices > 0) {
      if (!ReadArray(in, indices, face.mIndices)) {
        return false;
      }
      face.mNumIndices = indices;
    }
  }
  uint32_t bones = 0;
  if (!in.Count(bones, kBoneBytes, sizeof(aiBone) + kPointerSlotBytes)) {
    return false;
  }
  if (bones > 0) {
    // The parentheses set every slot to null. The mesh's destructor deletes as many bones as
    // mNumBones says, so if a later bone fails, the slots not yet reached must hold null. The
    // other pointer arrays of the reader depend on the same rule.
    mesh.mBones = new aiBone*[bones]();
    mesh.mNumBones = bones;
  }
  for (uint32_t b = 0; b < bones; ++b) {
    aiBone* bone = mesh.mBones[b] = new aiBone();
    uint32_t weights = 0;
    if (!in.String(bone->mName) || !in.Matrix(bone->mOffsetMatrix) ||
        !in.Count(weights, kWeightBytes, sizeof(aiVertexWeight))) {
      return false;
    }
    if (weights > 0) {
      bone->mWeights = new aiVertexWeight[weights];
      bone->mNumWeights = weights;
    }
    for (uint32_t w = 0; w < weights; ++w) {
      float weight = 0.0f;
      if (!in.U32(bone->mWeights[w].mVertexId) || !in.F32(weight)) {
        return false;
      }
      bone->mWeights[w].mWeight = weight;
    }
  }
  return true;
}

// One node without its children: those follow in the stream.
bool ReadNode(TStreamReader& in, aiNode& node) {
  uint32_t meshes = 0;
  uint32_t children = 0;
  if (!in.String(node.mName) || !in.Matrix(node.mTransformation) || !in.U32(meshes)) {
    return false;
  }
  if (meshes > 0) {
    if (!ReadArray(in, meshes, node.mMeshes)) {
      return false;
    }
    node.mNumMeshes = meshes;
  }
  if (!in.Count(children, kNodeBytes, sizeof(aiNode) + kPointerSlotBytes)) {
    return false;
  }
  if (children > 0) {
    node.mChildren = new aiNode*[children]();
    node.mNumChildren = children;
  }
  return true;
}

bool ReadNodes(TStreamReader& in, aiScene& scene) {
  uint32_t hasRoot = 0;
  if (!in.U32(hasRoot)) {
    return false;
  }
  if (hasRoot > 1) {
    return in.Fail("its node tree is damaged");
  }
  if (hasRoot == 0) {
    return true;
  }
  // The root is charged by hand, because no count precedes it. Every other node is charged through
  // its parent's child count in ReadNode.
  if (!in.Charge(sizeof(aiNode))) {
    return false;
  }
  scene.mRootNode = new aiNode();
  if (!ReadNode(in, *scene.mRootNode)) {
    return false;
  }
  // The nodes whose children are being read, root first.
  struct TOpen {
    aiNode* node;
    uint32_t next;
  };
  std::vector<TOpen> open{{scene.mRootNode, 0}};
  while (!open.empty()) {
    // This reference is valid only until the push_back below, which may move the vector's storage;
    // next is advanced before that.
    TOpen& top = open.back();
    if (top.next == top.node->mNumChildren) {
      open.pop_back();
      continue;
    }
    // The size of open is the depth of the node on top, with the root at 1. A node at depth 1024
    // may therefore exist, but asking for a child of it fails.
    if (open.size() >= kMaxModelNodeDepth) {
      return in.Fail("its node tree is nested too deeply");
    }
    aiNode* child = new aiNode();
    child->mParent = top.node;
    // Attached before it is read, so a failure inside ReadNode leaves the child to be freed with
    // the tree.
    top.node->mChildren[top.next++] = child;
    if (!ReadNode(in, *child)) {
      return false;
    }
    open.push_back({child, 0});
  }
  return true;
}

template <typename Key>
bool ReadVectorKeys(TStreamReader& in, uint32_t& count, Key*& keys) {
  uint32_t keyCount = 0;
  if (!in.Count(keyCount, kVectorKeyBytes, sizeof(Key))) {
    return false;
  }
  if (keyCount > 0) {
    // The caller's count is set only together with the array; with no keys both keep their initial
    // values.
    keys = new Key[keyCount];
    count = keyCount;
  }
  for (uint32_t k = 0; k < keyCount; ++k) {
    if (!in.F64(keys[k].mTime) || !in.F32(keys[k].mValue.x) || !in.F32(keys[k].mValue.y) || !in.F32(keys[k].mValue.z)) {
      return false;
    }
  }
  return true;
}

bool ReadAnimation(TStreamReader& in, aiAnimation& animation) {
  uint32_t channels = 0;
  if (!in.String(animation.mName) || !in.F64(animation.mDuration) || !in.F64(animation.mTicksPerSecond) ||
      !in.Count(channels, kChannelBytes, sizeof(aiNodeAnim) + kPointerSlotBytes)) {
    return false;
  }
  if (channels > 0) {
    animation.mChannels = new aiNodeAnim*[channels]();
    animation.mNumChannels = channels;
  }
  for (uint32_t c = 0; c < channels; ++c) {
    aiNodeAnim* channel = animation.mChannels[c] = new aiNodeAnim();
    uint32_t rotations = 0;
    // Rotation keys lie between position and scaling keys, as WriteAnimation put them. They are
    // read here because ReadVectorKeys handles only three-component values.
    if (!in.String(channel->mNodeName) || !ReadVectorKeys(in, channel->mNumPositionKeys, channel->mPositionKeys) ||
        !in.Count(rotations, kQuatKeyBytes, sizeof(aiQuatKey))) {
      return false;
    }
    if (rotations > 0) {
      channel->mRotationKeys = new aiQuatKey[rotations];
      channel->mNumRotationKeys = rotations;
    }
    for (uint32_t k = 0; k < rotations; ++k) {
      aiQuatKey& key = channel->mRotationKeys[k];
      if (!in.F64(key.mTime) || !in.F32(key.mValue.w) || !in.F32(key.mValue.x) || !in.F32(key.mValue.y) ||
          !in.F32(key.mValue.z)) {
        return false;
      }
    }
    if (!ReadVectorKeys(in, channel->mNumScalingKeys, channel->mScalingKeys)) {
      return false;
    }
  }
  return true;
}

bool ReadScene(TStreamReader& in, aiScene& scene) {
  char start[sizeof kStreamStart];
  if (!in.Bytes(start, sizeof start)) {
    return false;
  }
  if (std::memcmp(start, kStreamStart, sizeof start) != 0) {
    return in.Fail("it does not start as a scene");
  }
  uint32_t materials = 0;
  if (!in.U32(materials)) {
    return false;
  }
  // Materials take no bytes beyond their count, so the bytes left cannot bound it as they do for
  // Count. A fixed limit does that instead, and the memory is charged separately.
  if (materials > kMaxModelMaterials) {
    return in.Fail("it has too many materials");
  }
  if (materials > 0) {
    if (!in.Charge(size_t(materials) * (sizeof(aiMaterial) + kPointerSlotBytes))) {
      return false;
    }
    scene.mMaterials = new aiMaterial*[materials]();
    scene.mNumMaterials = materials;
    for (uint32_t m = 0; m < materials; ++m) {
      // Only the number of materials crosses, so these are empty objects that give the meshes'
      // material indices something to refer to.
      scene.mMaterials[m] = new aiMaterial();
    }
  }
  uint32_t meshes = 0;
  if (!in.Count(meshes, kMeshBytes, sizeof(aiMesh) + kPointerSlotBytes)) {
    return false;
  }
  if (meshes > 0) {
    scene.mMeshes = new aiMesh*[meshes]();
    scene.mNumMeshes = meshes;
  }
  for (uint32_t m = 0; m < meshes; ++m) {
    scene.mMeshes[m] = new aiMesh();
    if (!ReadMesh(in, *scene.mMeshes[m])) {
      return false;
    }
  }
  if (!ReadNodes(in, scene)) {
    return false;
  }
  uint32_t animations = 0;
  if (!in.Count(animations, kAnimationBytes, sizeof(aiAnimation) + kPointerSlotBytes)) {
    return false;
  }
  if (animations > 0) {
    scene.mAnimations = new aiAnimation*[animations]();
    scene.mNumAnimations = animations;
  }
  for (uint32_t a = 0; a < animations; ++a) {
    scene.mAnimations[a] = new aiAnimation();
    if (!ReadAnimation(in, *scene.mAnimations[a])) {
      return false;
    }
  }
  char end[sizeof kStreamEnd];
  if (!in.Bytes(end, sizeof end)) {
    return false;
  }
  // Bytes after the end mark are refused as well: they would mean that some count was read
  // differently from how it was written.
  if (std::memcmp(end, kStreamEnd, sizeof end) != 0 || in.Left() != 0) {
    return in.Fail("it does not end where the scene ends");
  }
  return true;
}

}  // namespace

bool WriteModelSceneStream(const aiScene& scene, const std::function<bool(const uint8_t*, size_t)>& sink) {
  TStreamWriter out(sink);
  out.Bytes(kStreamStart, sizeof kStreamStart);
  // Capped at the limit ReadScene enforces, so a scene with more materials still gives a stream
  // that can be read.
  out.U32(scene.mMaterials != nullptr ? std::min(scene.mNumMaterials, kMaxModelMaterials) : 0);
  const uint32_t meshes = scene.mMeshes != nullptr ? scene.mNumMeshes : 0;
  out.U32(meshes);
  for (uint32_t m = 0; m < meshes; ++m) {
    WriteMesh(out, scene.mMeshes[m]);
  }
  WriteNodes(out, scene.mRootNode);
  const uint32_t animations = scene.mAnimations != nullptr ? scene.mNumAnimations : 0;
  out.U32(animations);
  for (uint32_t a = 0; a < animations; ++a) {
    WriteAnimation(out, scene.mAnimations[a]);
  }
  out.Bytes(kStreamEnd, sizeof kStreamEnd);
  // The results of the single writes were not looked at; a refusal at any point shows up here.
  return out.Finish();
}

const aiScene* ReadModelSceneStream(const uint8_t* data, size_t size, const wxString& modelName) {
  if (size > kMaxModelSceneStreamSize) {
    wxLogWarning("The imported scene of model \"%s\" is damaged: %s.", modelName, "it is too large");
    return nullptr;
  }
  // Null data counts as an empty stream, so it fails on the start mark with a warning instead of
  // being read.
  TStreamReader in(data, data != nullptr ? size : 0);
  auto scene = std::make_unique<aiScene>();
  if (!ReadScene(in, *scene)) {
    wxLogWarning("The imported scene of model \"%s\" is damaged: %s.", modelName, in.Error());
    return nullptr;
  }
  // Up to here the unique_ptr owned the scene and would have deleted a half-built one; now
  // ownership passes to the caller.
  return scene.release();
}
