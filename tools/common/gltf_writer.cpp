/*
 * Writes a list of coloured boxes as one self-contained glTF text, assembling the JSON by hand.
 * WriteGltf expands each box into vertex and index arrays and passes them to TBufferBuilder, which
 * packs them into one buffer and returns the accessor numbers that the JSON refers to. Skeleton
 * and animation data go into the same buffer, so every Add must come before the final assembly
 * reads its size, views and accessors. Nodes are referred to by position, so the order in which
 * they are written has to match the numbers used for them. DemoFigureModel supplies a ready model
 * for WriteGltf.
 */
#include "common/gltf_writer.h"

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

// Each three bytes form a 24-bit number that is cut into four 6-bit characters. Missing bytes at
// the end count as zero and their characters become '=': the single byte 0x4D gives "TQ==".
std::string Base64(const std::vector<uint8_t>& bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t b0 = bytes[i];
    const uint32_t b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0;
    const uint32_t b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
    const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
    text += kAlphabet[(v >> 18) & 63];
    text += kAlphabet[(v >> 12) & 63];
    text += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
  }
  return text;
}

// The buffer with one view and one accessor per array.
class TBufferBuilder {
 public:
  // Returns the accessor's index, which is also its view's, since each call adds one of both. The
  // count is in elements, not values: 72 floats make 24 VEC3. The extra text goes in as raw JSON
  // and must begin with a comma. The array must not be empty, because the copy addresses its first
  // byte in the buffer.
  template <typename T>
  int32_t Add(const std::vector<T>& values, int32_t componentType, const char* type, int32_t count,
              const std::string& extra = "") {
    // glTF wants data aligned to its component size, and vertex data to four bytes. After an array
    // of 6 bytes, two zeros would follow.
    while (m_bytes.size() % 4 != 0) {
      m_bytes.push_back(0);
    }
    const size_t offset = m_bytes.size();
    m_bytes.resize(offset + values.size() * sizeof(T));
    std::memcpy(&m_bytes[offset], values.data(), values.size() * sizeof(T));
    const int32_t index = int32_t(m_accessors.size());
    m_views << (index > 0 ? "," : "") << "{\"buffer\":0,\"byteOffset\":" << offset
            << ",\"byteLength\":" << values.size() * sizeof(T) << "}";
    std::ostringstream accessor;
    accessor << "{\"bufferView\":" << index << ",\"componentType\":" << componentType << ",\"count\":" << count
             << ",\"type\":\"" << type << "\"" << extra << "}";
    m_accessors.push_back(accessor.str());
    return index;
  }

  std::string Views() const { return m_views.str(); }
  std::string Accessors() const {
    std::string text;
    for (size_t i = 0; i < m_accessors.size(); ++i) {
      text += (i > 0 ? "," : "") + m_accessors[i];
    }
    return text;
  }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
  std::ostringstream m_views;
  std::vector<std::string> m_accessors;
};

// glTF names component types by OpenGL's constants.
constexpr int32_t kFloat = 5126;
constexpr int32_t kUnsignedShort = 5123;

std::string Floats(const float* values, int count) {
  std::ostringstream text;
  for (int i = 0; i < count; ++i) {
    text << (i > 0 ? "," : "") << values[i];
  }
  return text.str();
}

}  // namespace

std::string WriteGltf(const TGltfModel& model) {
  TBufferBuilder buffer;
  std::ostringstream meshes, materials;
  // The six faces: normal axis and sign; corners counter-clockwise seen from
  // outside.
  struct TFace {
    float normal[3];
    int corners[4][3];  // 0 = min, 1 = max per axis
  };
  // Every face has its own four vertices, 24 per box instead of 8, because a shared corner would
  // need three different normals. The corner order decides which side is the front: for the first
  // face the edges (0,1,0) and (0,0,1) have the cross product (1,0,0), its normal. Reversed, the
  // face would be culled.
  static const TFace kFaces[6] = {
      {{1, 0, 0}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}},
      {{-1, 0, 0}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}},
      {{0, 1, 0}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}},
      {{0, -1, 0}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}},
      {{0, 0, 1}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
      {{0, 0, -1}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},
  };
  // Spreads the whole texture over each face; v grows downwards in glTF.
  static const float kCornerUV[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (size_t b = 0; b < model.boxes.size(); ++b) {
    const TGltfBox& box = model.boxes[b];
    std::vector<float> positions, normals, colours, coords, weights;
    std::vector<uint16_t> joints, indices;
    for (const TFace& face : kFaces) {
      // Vertex number of the face's first corner within this box. The third face starts at 24 / 3
      // = 8 and gets the triangles 8, 9, 10 and 8, 10, 11. Numbering restarts with each box, so 16
      // bits suffice.
      const uint16_t first = uint16_t(positions.size() / 3);
      for (int c = 0; c < 4; ++c) {
        for (int axis = 0; axis < 3; ++axis) {
          positions.push_back(face.corners[c][axis] != 0 ? box.max[axis] : box.min[axis]);
          normals.push_back(face.normal[axis]);
        }
        colours.insert(colours.end(), box.colour.begin(), box.colour.end());
        coords.push_back(kCornerUV[c][0]);
        coords.push_back(kCornerUV[c][1]);
        // The bone is an index into the skin's joint list [1,2], not a node number: bone 1 means
        // node 2. It carries the full weight, and the other three slots only fill up the VEC4.
        joints.insert(joints.end(), {uint16_t(box.bone), 0, 0, 0});
        weights.insert(weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
      }
      indices.insert(indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2), first, uint16_t(first + 2),
                                     uint16_t(first + 3)});
    }
    // glTF requires bounds on positions. The box's own corners serve, provided min is not above
    // max on any axis.
    const std::string bounds =
        ",\"min\":[" + Floats(box.min.data(), 3) + "],\"max\":[" + Floats(box.max.data(), 3) + "]";
    const int32_t position = buffer.Add(positions, kFloat, "VEC3", 24, bounds);
    const int32_t normal = buffer.Add(normals, kFloat, "VEC3", 24);
    const int32_t colour = buffer.Add(colours, kFloat, "VEC4", 24);
    const int32_t coord = buffer.Add(coords, kFloat, "VEC2", 24);
    std::ostringstream attributes;
    attributes << "\"POSITION\":" << position << ",\"NORMAL\":" << normal << ",\"COLOR_0\":" << colour
               << ",\"TEXCOORD_0\":" << coord;
    if (model.skeleton) {
      attributes << ",\"JOINTS_0\":" << buffer.Add(joints, kUnsignedShort, "VEC4", 24)
                 << ",\"WEIGHTS_0\":" << buffer.Add(weights, kFloat, "VEC4", 24);
    }
    const int32_t index = buffer.Add(indices, kUnsignedShort, "SCALAR", 36);
    meshes << (b > 0 ? "," : "") << "{\"primitives\":[{\"attributes\":{" << attributes.str()
           << "},\"indices\":" << index << ",\"material\":" << b << "}]}";
    materials << (b > 0 ? "," : "") << "{\"name\":\"Material" << b
              << "\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[" << Floats(box.colour.data(), 4) << "]}}";
  }

  // Nodes: 0 the scene root; with a skeleton 1 "Root" and 2 "Arm"; then one
  // node per box.
  const int32_t firstMeshNode = model.skeleton ? 3 : 1;
  std::ostringstream nodes;
  nodes << "{\"name\":\"Model\",\"children\":[";
  if (model.skeleton) {
    nodes << "1,";
  }
  // The boxes hang on the scene root, not on the bones; the skin moves them. Four boxes with a
  // skeleton give the children 1,3,4,5,6.
  for (size_t b = 0; b < model.boxes.size(); ++b) {
    nodes << (b > 0 ? "," : "") << firstMeshNode + int32_t(b);
  }
  nodes << "]}";
  std::string skins, animations;
  if (model.skeleton) {
    nodes << ",{\"name\":\"Root\",\"children\":[2]},{\"name\":\"Arm\",\"translation\":[0," << model.armHeight << ",0]}";
    // Two column-major matrices, for Root and Arm. The second moves points down by the arm's
    // height, into the bone's own space. At rest this cancels the node's translation, so a box
    // stays where its corners put it.
    const std::vector<float> inverseBind = {
        1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -model.armHeight, 0, 1};
    skins = ",\"skins\":[{\"joints\":[1,2],\"inverseBindMatrices\":" +
            std::to_string(buffer.Add(inverseBind, kFloat, "MAT4", 2)) + "}]";
    // Nested in the skeleton's branch because the channel turns node 2, which is the arm only when
    // there are bones.
    if (model.animation) {
      const std::vector<float> times = {0.0f, 0.5f, 1.0f};
      // A quaternion takes half the angle, here 22.5 degrees in radians. The first and last keys
      // are both the identity, so the motion can repeat without a jump.
      const float s = std::sin(0.3926991f), c = std::cos(0.3926991f);  // 45 degrees about z
      const std::vector<float> rotations = {0, 0, 0, 1, 0, 0, s, c, 0, 0, 0, 1};
      // Key times need bounds too; they have to follow the times above if those change.
      const int32_t input = buffer.Add(times, kFloat, "SCALAR", 3, ",\"min\":[0],\"max\":[1]");
      const int32_t output = buffer.Add(rotations, kFloat, "VEC4", 3);
      animations = ",\"animations\":[{\"name\":\"Wave\",\"samplers\":[{\"input\":" + std::to_string(input) +
                   ",\"output\":" + std::to_string(output) +
                   ",\"interpolation\":\"LINEAR\"}],\"channels\":[{\"sampler\":0,\"target\":{\"node\":2,"
                   "\"path\":\"rotation\"}}]}]";
    }
  }
  // Written last and in box order, to land on the numbers the root listed as its children.
  for (size_t b = 0; b < model.boxes.size(); ++b) {
    nodes << ",{\"name\":\"Box" << b << "\",\"mesh\":" << b << (model.skeleton ? ",\"skin\":0" : "") << "}";
  }

  // The skin and animation texts bring their own leading comma, or are empty and leave the key out
  // altogether, since glTF allows no empty arrays there.
  std::ostringstream file;
  file << "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[" << nodes.str()
       << "],\"meshes\":[" << meshes.str() << "],\"materials\":[" << materials.str() << "]" << skins << animations
       << ",\"buffers\":[{\"byteLength\":" << buffer.Bytes().size()
       << ",\"uri\":\"data:application/octet-stream;base64," << Base64(buffer.Bytes()) << "\"}],\"bufferViews\":["
       << buffer.Views() << "],\"accessors\":[" << buffer.Accessors() << "]}";
  return file.str();
}

TGltfModel DemoFigureModel() {
  TGltfModel model;
  model.skeleton = true;
  model.animation = true;
  // The height of the arm box's lower edge, so the arm turns about x 0, y 0.9. At 45 degrees its
  // outer lower edge goes from (0.75, 0.9) to about (0.53, 1.43).
  model.armHeight = 0.9f;
  model.boxes.push_back({{-0.25f, 0.0f, -0.15f}, {0.25f, 1.0f, 0.15f}, {0.25f, 0.45f, 0.2f, 1.0f}, 0});  // body
  model.boxes.push_back({{-0.15f, 1.0f, -0.15f}, {0.15f, 1.3f, 0.15f}, {0.95f, 0.8f, 0.65f, 1.0f}, 0});  // head
  model.boxes.push_back({{0.25f, 0.9f, -0.06f}, {0.75f, 1.0f, 0.06f}, {0.25f, 0.45f, 0.2f, 1.0f}, 1});   // arm
  model.boxes.push_back({{-0.45f, 0.0f, -0.1f}, {-0.3f, 0.6f, 0.1f}, {0.55f, 0.35f, 0.15f, 1.0f}, 0});   // rake handle
  return model;
}
