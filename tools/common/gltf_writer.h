#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A small model as a glTF 2.0 file with its buffer embedded: boxes with
// normals, vertex colours and per-face texture coordinates, each box its own
// mesh and material. With a skeleton the boxes hang on a two-bone chain
// ("Root" and, above it, "Arm"); with an animation the arm turns about z and
// back over one second.
struct TGltfBox {
  std::array<float, 3> min{-0.5f, -0.5f, -0.5f};
  std::array<float, 3> max{0.5f, 0.5f, 0.5f};
  std::array<float, 4> colour{1.0f, 1.0f, 1.0f, 1.0f};
  int32_t bone = 0;  // 0 root, 1 arm; used with a skeleton
};

struct TGltfModel {
  std::vector<TGltfBox> boxes;
  bool skeleton = false;
  float armHeight = 0.5f;  // where the arm bone starts
  bool animation = false;
};

// The file's text.
std::string WriteGltf(const TGltfModel& model);

// The demo game's figure: a body, a head and an arm that waves, coloured,
// on the two-bone skeleton with its animation.
TGltfModel DemoFigureModel();
