// Drawing helpers of models shared by their sources and tests: shader programs, their locations and sources.
#pragma once

// Drawing helpers of TModel, shared by its sources and its tests.

#include <cstdint>
#include <memory>
#include <vector>

#include <assimp/matrix4x4.h>

struct TModelCamera;
class TPictureIO;

// Locations a model program uses, looked up by name on first use.
enum TShaderLocation : int32_t {
  eProjectionMatrix,
  eViewMatrix,
  eModelMatrix,
  eLightPosition,
  eLightAmbientColor,
  eLightDiffuseColor,
  eShadowTranslucency,
  eContourColor,
  eBoneMatrices,
  eUseTexture,
  eTexture,
  eToonTexture,
  eShadowDistance,
  eInPosition,
  eInNormal,
  eInColor,
  eInTexCoord,
  eInBoneWeights,
  eInBoneIndices,
  eShaderLocationCount
};

// A compiled and linked GLSL program with its cached locations. A program
// that fails to compile or link is kept (and logged); OpenGL then draws
// nothing with it.
class TShaderProgram {
 public:
  TShaderProgram(const char* vertexSource, const char* fragmentSource);
  ~TShaderProgram();
  TShaderProgram(const TShaderProgram&) = delete;
  TShaderProgram& operator=(const TShaderProgram&) = delete;

  void Bind();
  void Unbind();
  // -1 when the program has no such uniform or attribute.
  int32_t GetLocation(TShaderLocation location);

 private:
  uint32_t m_vertexShader = 0;
  uint32_t m_fragmentShader = 0;
  uint32_t m_program = 0;
  int32_t m_locations[eShaderLocationCount];
  bool m_looked[eShaderLocationCount] = {};
};

extern const char* const kSkinnedVertexShader;
extern const char* const kPlainFragmentShader;
extern const char* const kToonFragmentShader;
extern const char* const kShadowVertexShader;
extern const char* const kShadowFragmentShader;

// The plain, toon and shadow programs of a model, each bound once.
void CreatePrograms(std::unique_ptr<TShaderProgram>& plain, std::unique_ptr<TShaderProgram>& toon,
                    std::unique_ptr<TShaderProgram>& shadow);

// The projection every model camera looks through; marks the camera changed.
void InitCamera(TModelCamera& camera);

// 128 RGB texels of the toon texture for this many levels: level i of n
// covers 64 / n texels with the grey i / (n - 1); one level is all white and
// levels above 64 count as 64.
std::vector<float> BuildToonTable(int32_t levels);

// Pitches of 90 degrees or more look from 89 degrees (the view would flip).
float LimitCameraPitch(float pitch);

// The 60 bone matrices the shader takes, column-major: the first
// min(60, count) of matrices transposed, identities after; the number taken.
int32_t PrepareBoneMatrices(const std::vector<aiMatrix4x4>* matrices, float out[60 * 16]);

// A model texture from decoded pixels: RGB inside, mipmapped; the GL name.
int32_t UploadModelTexture(const TPictureIO& picture);
