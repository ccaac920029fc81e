// 3D models of outfits (TModel), their cache and the instances that playing animations hold.
#pragma once

#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "data/value.h"
#include "graphics/model_scene.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <wx/string.h>

struct aiNode;
class TModel;
class TModelAnimator;
class TPictureIO;
class TShaderProgram;

// Side of the square picture every model is drawn into.
inline constexpr int32_t kModelPictureSize = 1024;

// One playing animation's handle on a cached model: which of the model's
// animations it plays and how fast. Owned by its model; the game-world
// animation holds it and gives it back through TModelCache::ReleaseInstance.
class TModelInstance {
 public:
  explicit TModelInstance(TModel* model);

  void SetDirection(float degrees);
  // Draws the model at this time into its picture.
  void Render(double timeMs);
  // Makes this instance's animation the model's current one.
  void Activate();
  bool IsActive() const;
  void SetTicksPerSecond(double ticksPerSecond) { m_ticksPerSecond = ticksPerSecond; }
  // Duration in ms; a rate of 0 counts as 15 ticks per second.
  int32_t GetDurationMs() const;
  TPoint GetAnchorPoint() const;
  TRect GetClipRect(const TRect& rect) const;

  TModel* GetModel() const { return m_model; }
  TPictureIO* GetPicture() const { return m_picture; }
  int32_t GetTexture() const { return m_texture; }
  int32_t GetAnimationIndex() const { return m_animationIndex; }
  double GetTicksPerSecond() const { return m_ticksPerSecond; }
  const wxString& GetAnimationName() const { return m_animationName; }
  const wxString& GetModelName() const { return m_modelName; }

 private:
  friend class TModel;

  TModel* m_model;
  TPictureIO* m_picture = nullptr;
  int32_t m_texture = -1;
  int32_t m_animationIndex = 0;
  double m_duration = 0.0;
  double m_ticksPerSecond = 15.0;
  wxString m_animationName;
  wxString m_modelName;
};

struct TModelCamera {
  float eye[3] = {0.0f, 0.0f, 2.0f};
  float up[3] = {0.0f, 1.0f, 0.0f};
  float projection[16] = {};
  float heightOffset = 0.0f;
  float pitch = 0.0f;
  bool heightChanged = false;
  bool pitchChanged = false;
};

struct TModelLight {
  float position[3] = {0.0f, 0.0f, 0.0f};  // y stored negated
  float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float diffuse[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

// A 3D model an outfit names, imported once and drawn, lit and animated into
// its own 1024 x 1024 picture for every animation that plays it. Owned by the
// model cache; main thread only (OpenGL). The settings come from the outfit
// and are read again at every direction change.
class TModel {
 public:
  explicit TModel(const TNarravelleObject& outfit);
  ~TModel();
  TModel(const TModel&) = delete;
  TModel& operator=(const TModel&) = delete;

  // Imports the model file and prepares its drawing; false, with a warning,
  // when the file, its meshes or OpenGL fail.
  bool Load();
  // The scene part of Load, without OpenGL: takes the scene (also on
  // failure), measures it, converts its meshes and makes the animator.
  bool TakeScene(const aiScene* scene);
  void SetTextures(const TPathList& paths);

  TModelInstance* CreateInstance(int32_t animationIndex);
  // The instances left; the instance is deleted when it is the model's.
  int32_t RemoveInstance(TModelInstance* instance);
  void SetCurrentAnimation(int32_t index);
  bool IsCurrentAnimation(int32_t index) const { return m_currentAnimation == index; }

  void SetDirection(float degrees);
  void RenderToTexture(double timeMs, double ticksPerSecond);
  // The model origin in picture pixels.
  TPoint GetAnchorPoint() const;
  // The part of rect (where the picture is drawn) that holds the model,
  // or rect itself when the widened model bounds do not fit inside it.
  TRect GetClipRect(int32_t x, int32_t y, int32_t width, int32_t height) const;

  const wxString& GetName() const { return m_name; }
  const aiScene* GetScene() const { return m_scene; }
  TModelAnimator* GetAnimator() const { return m_animator.get(); }
  const std::vector<std::unique_ptr<TModelMesh>>& GetMeshes() const { return m_meshes; }
  int32_t GetMaterialTexture(size_t material) const {
    return material < m_materialTextures.size() ? m_materialTextures[material] : -1;
  }
  const TModelBounds& GetBounds() const { return m_bounds; }
  TPictureIO* GetRenderPicture() const { return m_renderPicture.get(); }
  int32_t GetRenderTexture() const { return m_renderTexture; }
  int32_t GetSamples() const { return m_samples; }
  int32_t GetInstanceCount() const { return int32_t(m_instances.size()); }
  bool HasInstance(const TModelInstance* instance) const;
  // Column-major 4 x 4 matrices, as OpenGL takes them.
  const float* GetModelMatrix() const { return m_modelMatrix; }
  void GetViewMatrix(float view[16]) const;
  const TModelCamera& GetCamera() const { return m_camera; }
  // Minimum x, maximum x, minimum y, maximum y in 0..1 picture coordinates.
  const float* GetProjectedBounds() const { return m_projectedBounds; }
  float GetShadowTranslucency() const { return m_shadowTranslucency; }
  float GetContourWidth() const { return m_contourWidth; }

 private:
  void ReadSettings();
  void ComputeProjectedBounds();
  bool CreateRenderTarget();
  void UpdateToonTexture();
  void DrawNode(const aiNode* node);
  void DrawMesh(uint32_t meshIndex);

  TNarravelleObject m_outfit;
  wxString m_name;
  const aiScene* m_scene = nullptr;
  TModelBounds m_bounds;
  std::vector<std::unique_ptr<TModelMesh>> m_meshes;
  std::vector<int32_t> m_materialTextures;
  TPathList m_textureFiles;

  std::unique_ptr<TPictureIO> m_renderPicture;
  int32_t m_renderTexture = -1;
  int32_t m_colourBuffer = -1;
  int32_t m_depthBuffer = -1;
  int32_t m_multisampleFramebuffer = -1;
  int32_t m_resolveFramebuffer = -1;
  int32_t m_samples = 0;

  std::unique_ptr<TShaderProgram> m_plainProgram;
  std::unique_ptr<TShaderProgram> m_toonProgram;
  std::unique_ptr<TShaderProgram> m_shadowProgram;
  TShaderProgram* m_drawProgram = nullptr;

  std::unique_ptr<TModelAnimator> m_animator;
  int32_t m_currentAnimation = 0;
  std::vector<std::unique_ptr<TModelInstance>> m_instances;

  float m_modelMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float m_scale = 1.0f;
  float m_direction = 0.0f;
  TModelCamera m_camera;
  TModelLight m_light;
  bool m_shadow = false;
  float m_shadowTranslucency = 0.0f;
  float m_shadowCorners[16] = {};
  bool m_toon = false;
  int32_t m_toonLevels = 0;
  int32_t m_toonTexture = -1;
  int32_t m_toonTextureLevels = -1;
  bool m_contour = false;
  float m_contourColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_contourWidth = 0.0f;
  float m_clearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_projectedBounds[4] = {1.0f, 0.0f, 1.0f, 0.0f};
};

// The loaded models by name (the full path of the outfit's model file, case
// sensitive). Exists only while OpenGL can show models; see GetModelCache.
class TModelCache {
 public:
  TModelCache();
  ~TModelCache();

  bool HasModel(const wxString& name) const { return m_models.count(name) != 0; }
  // The loaded model, kept under name; null when it cannot be loaded.
  TModel* LoadModel(const TNarravelleObject& outfit, const wxString& name);
  TModelInstance* CreateInstance(const wxString& name, int32_t animationIndex);
  // Deletes the instance; a model left without instances is removed. An
  // instance none of the cached models holds is left alone.
  void ReleaseInstance(TModelInstance* instance);
  TModel* FindModel(const wxString& name) const;

 private:
  std::map<wxString, std::unique_ptr<TModel>> m_models;
};

// The global cache, made on first use when CheckModelSupport passes; null
// (and the reason logged, again at every call) when it does not.
TModelCache* GetModelCache();
// Deletes the cache and every model still in it.
void DestroyModelCache();
// Whether the cache exists now; never makes it.
bool HasModelCache();
// Whether OpenGL can show models; logs the first missing extension or the
// pending OpenGL errors. Errors left by earlier drawing are drained first.
bool CheckModelSupport();
// Logs each pending OpenGL error (silent: only drains them); true when there
// was one.
bool ReportOpenGLErrors(bool silent);
// Tests: the extension list the support check reads instead of the driver's;
// null for the driver's.
void SetModelExtensionsForTests(const char* extensions);
