#pragma once

#include "data/narravelle_object.h"
#include "graphics/model_scene.h"
#include "schema/narravelle_game.h"

#include <initializer_list>
#include <memory>
#include <string>

#include <assimp/scene.h>

// Imported scenes made in code for the model tests: the scene owns what is
// added, as an importer's scene does.

// A node with children, which it then owns.
aiNode* MakeNode(const std::string& name, std::initializer_list<aiNode*> children = {});
// A mesh of one triangle per three vertices given (x, y, z each).
aiMesh* MakeMesh(std::initializer_list<float> positions, bool normals = true, bool faces = true);
// A bone with full weight on each of the vertices.
aiBone* MakeBone(const std::string& name, std::initializer_list<unsigned> vertices,
                 const aiMatrix4x4& offset = aiMatrix4x4());
void AddBones(aiMesh* mesh, std::initializer_list<aiBone*> bones);
// A channel with these position keys (time, x, y, z), rotation keys (time,
// axis z angle in degrees) and no scaling keys.
aiNodeAnim* MakeChannel(const std::string& node, std::initializer_list<std::array<float, 4>> positions,
                        std::initializer_list<std::array<float, 2>> rotations = {});
aiAnimation* MakeAnimation(const std::string& name, double duration, double ticksPerSecond,
                           std::initializer_list<aiNodeAnim*> channels);

// A scene with these parts; each mesh gets its own material, meshes are
// attached to the root.
aiScene* MakeScene(aiNode* root, std::initializer_list<aiMesh*> meshes,
                   std::initializer_list<aiAnimation*> animations = {}, unsigned materials = 0);

// A game with a character whose outfit names the model file, placed as a new
// outfit is: scale 100 %, no pitch, no height offset.
struct TModelOutfit {
  explicit TModelOutfit(const wxString& modelFile = "robot.gltf");
  TNarravelleGame game;
  TNarravelleObject character;
  TNarravelleObject outfit;
};

// An imported scene released as the model code releases it.
struct TSceneDeleter {
  void operator()(const aiScene* scene) const { ReleaseModelScene(scene); }
};
using TScenePtr = std::unique_ptr<const aiScene, TSceneDeleter>;

// The scene as the import's child process hands it over; empty when the
// writer refuses it.
std::string SceneStream(const aiScene& scene);
