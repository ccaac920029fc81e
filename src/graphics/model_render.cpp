// Drawing a model: the GLSL shaders and programs, the camera and projected bounds, the toon texture, and rendering
// meshes into the model's picture.
#include "graphics/model_render.h"

#include "graphics/model.h"
#include "graphics/model_animator.h"
#include "graphics/picture_io.h"
#include "schema/field_ids.h"

#include <algorithm>
#include <cmath>

#include <GL/glew.h>
#include <assimp/scene.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <wx/log.h>

// ---- shaders ----

const char* const kSkinnedVertexShader = R"(#version 120
#extension GL_EXT_gpu_shader4 : enable
uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;
uniform mat4 modelMatrix;
uniform mat4 boneMatrices[60];
attribute vec4 inPosition;
attribute vec3 inNormal;
attribute vec4 inColor;
attribute vec2 inTexCoord;
attribute vec4 inBoneWeights;
attribute ivec4 inBoneIndices;
varying vec4 worldPosition;
varying vec3 worldNormal;
varying vec4 outColor;
varying vec2 outTexCoord;
void main() {
  vec4 w = inBoneWeights;
  w.w = 1.0 - (w.x + w.y + w.z);
  mat4 skin = w.x * boneMatrices[inBoneIndices.x] + w.y * boneMatrices[inBoneIndices.y] +
              w.z * boneMatrices[inBoneIndices.z] + w.w * boneMatrices[inBoneIndices.w];
  vec4 p = skin * inPosition;
  vec4 m = skin * vec4(inNormal, 0.0);
  worldNormal = (modelMatrix * m).xyz;
  worldPosition = modelMatrix * p;
  gl_Position = projectionMatrix * viewMatrix * modelMatrix * p;
  outColor = inColor;
  outTexCoord = inTexCoord;
}
)";

const char* const kPlainFragmentShader = R"(#version 120
uniform vec3 lightPosition;
uniform vec4 lightAmbientColor;
uniform vec4 lightDiffuseColor;
uniform vec4 contourColor;
uniform int useTexture;
uniform sampler2D texture;
varying vec4 worldPosition;
varying vec3 worldNormal;
varying vec4 outColor;
varying vec2 outTexCoord;
void main() {
  if (useTexture > 1) {
    gl_FragColor = contourColor;
    return;
  }
  vec3 N = normalize(worldNormal);
  vec3 L = normalize(lightPosition);
  vec4 base = useTexture == 0 ? outColor : texture2D(texture, outTexCoord);
  float diffuse = max(0.0, dot(N, L));
  gl_FragColor = vec4(base.rgb * lightAmbientColor.rgb + base.rgb * lightDiffuseColor.rgb * diffuse, 1.0);
}
)";

// Differs from the plain shader in one step: the cosine between normal and light is a coordinate
// into the toon texture, whose grey replaces the smooth diffuse factor. With four levels a cosine
// of 0.2 falls on texel 25 of 128, in the second band, and gives 1/3.
const char* const kToonFragmentShader = R"(#version 120
uniform vec3 lightPosition;
uniform vec4 lightAmbientColor;
uniform vec4 lightDiffuseColor;
uniform vec4 contourColor;
uniform int useTexture;
uniform sampler2D texture;
uniform sampler1D toonTexture;
varying vec4 worldPosition;
varying vec3 worldNormal;
varying vec4 outColor;
varying vec2 outTexCoord;
void main() {
  if (useTexture > 1) {
    gl_FragColor = contourColor;
    return;
  }
  vec3 N = normalize(worldNormal);
  vec3 L = normalize(lightPosition);
  vec4 base = useTexture == 0 ? outColor : texture2D(texture, outTexCoord);
  float diffuse = texture1D(toonTexture, max(0.0, dot(N, L))).r;
  gl_FragColor = vec4(base.rgb * lightAmbientColor.rgb + base.rgb * lightDiffuseColor.rgb * diffuse, 1.0);
}
)";

const char* const kShadowVertexShader = R"(#version 120
uniform mat4 viewMatrix;
uniform mat4 projectionMatrix;
uniform mat4 modelMatrix;
attribute vec4 inPosition;
attribute vec2 inTexCoord;
varying vec2 outTexCoord;
void main() {
  gl_Position = projectionMatrix * viewMatrix * modelMatrix * inPosition;
  outTexCoord = inTexCoord;
}
)";

// A black disc fading to transparent at its rim.
const char* const kShadowFragmentShader = R"(#version 120
uniform float shadowTranslucency;
varying vec2 outTexCoord;
void main() {
  float d = distance(outTexCoord, vec2(0.5, 0.5));
  gl_FragColor = vec4(0.0, 0.0, 0.0, clamp(1.0 - d / 0.5 - shadowTranslucency, 0.0, 1.0));
}
)";

// ---- program ----

namespace {

// Indexed by TShaderLocation, so both must keep the same order, with the uniforms before
// eInPosition and the attributes from there on.
const char* const kLocationNames[eShaderLocationCount] = {
    "projectionMatrix",  "viewMatrix",         "modelMatrix",    "lightPosition", "lightAmbientColor",
    "lightDiffuseColor", "shadowTranslucency", "contourColor",   "boneMatrices",  "useTexture",
    "texture",           "toonTexture",        "shadowDistance", "inPosition",    "inNormal",
    "inColor",           "inTexCoord",         "inBoneWeights",  "inBoneIndices"};

// The two messages are formats that take the status. A shader that fails to compile is logged and
// its name still returned, so the program's destructor deletes it like the others.
GLuint CompileShader(GLenum kind, const char* source, const char* compiled, const char* notCompiled) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint status = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status != 0 && glIsShader(shader)) {
    wxLogMessage(compiled, int(status));
  } else {
    wxLogWarning(notCompiled, int(status));
  }
  return shader;
}

}  // namespace

TShaderProgram::TShaderProgram(const char* vertexSource, const char* fragmentSource) {
  // -1 is OpenGL's own answer for an unknown name; glUniform calls ignore it, while attribute
  // calls need a check before use.
  std::fill(std::begin(m_locations), std::end(m_locations), -1);
  m_vertexShader = CompileShader(GL_VERTEX_SHADER, vertexSource, "Vertex shader compiled (status: %i)\n",
                                 "Vertex shader not compiled (status: %i)\n");
  m_fragmentShader = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, "Fragment shader compiled (status: %i)\n",
                                   "Fragment shader not compiled (status: %i)\n");
  m_program = glCreateProgram();
  glAttachShader(m_program, m_vertexShader);
  glAttachShader(m_program, m_fragmentShader);
  glLinkProgram(m_program);
  GLint status = 0;
  glGetProgramiv(m_program, GL_LINK_STATUS, &status);
  if (status != 0 && glIsProgram(m_program)) {
    wxLogMessage("Shader linked (status: %i)\n", int(status));
  } else {
    wxLogWarning("Shader not linked (status: %i)\n", int(status));
  }
}

TShaderProgram::~TShaderProgram() {
  glDeleteProgram(m_program);
  glDeleteShader(m_vertexShader);
  glDeleteShader(m_fragmentShader);
}

void TShaderProgram::Bind() { glUseProgram(m_program); }
void TShaderProgram::Unbind() { glUseProgram(0); }

// Asks the driver on the first use of each location and keeps the answer, -1 included; m_looked
// tells a name not yet looked up from one that the program lacks. The plain program lacks
// toonTexture, for instance.
int32_t TShaderProgram::GetLocation(TShaderLocation location) {
  if (!m_looked[location]) {
    m_looked[location] = true;
    m_locations[location] = location < eInPosition ? glGetUniformLocation(m_program, kLocationNames[location])
                                                   : glGetAttribLocation(m_program, kLocationNames[location]);
  }
  return m_locations[location];
}

void CreatePrograms(std::unique_ptr<TShaderProgram>& plain, std::unique_ptr<TShaderProgram>& toon,
                    std::unique_ptr<TShaderProgram>& shadow) {
  plain = std::make_unique<TShaderProgram>(kSkinnedVertexShader, kPlainFragmentShader);
  toon = std::make_unique<TShaderProgram>(kSkinnedVertexShader, kToonFragmentShader);
  shadow = std::make_unique<TShaderProgram>(kShadowVertexShader, kShadowFragmentShader);
  for (TShaderProgram* program : {plain.get(), toon.get(), shadow.get()}) {
    program->Bind();
    program->Unbind();
  }
}

// ---- helpers ----

void InitCamera(TModelCamera& camera) {
  const glm::mat4 projection = glm::perspective(glm::radians(45.0f), 1.0f, 0.01f, 100.0f);
  std::copy_n(glm::value_ptr(projection), 16, camera.projection);
  // Nothing is placed yet: the first direction computes eye and bounds.
  camera.heightChanged = true;
  camera.pitchChanged = true;
}

// A table of 128 RGB texels: the first 64 are split into equal grey bands from black to white, the
// rest stay white. One level or fewer leaves the whole table white.
std::vector<float> BuildToonTable(int32_t levels) {
  std::vector<float> texels(128 * 3, 1.0f);
  const int32_t n = std::min(levels, 64);
  if (n > 1) {
    // Four levels give bands of 16 texels with greys 0, 1/3, 2/3 and 1. Five give bands of 12;
    // texels 60 to 63, left over, keep the white of the last band.
    const int32_t width = 64 / n;
    for (int32_t level = 0; level < n; ++level) {
      const float grey = float(level) / float(n - 1);
      for (int32_t texel = level * width; texel < level * width + width; ++texel) {
        std::fill_n(&texels[size_t(texel) * 3], 3, grey);
      }
    }
  }
  return texels;
}

// Keeps the eye from standing straight above or below its target, where a vertical up vector would
// leave lookAt without a sideways direction. 95 becomes 89, while 89.5 passes unchanged.
float LimitCameraPitch(float pitch) {
  if (pitch >= 90.0f) {
    return 89.0f;
  }
  if (pitch <= -90.0f) {
    return -89.0f;
  }
  return pitch;
}

// Every slot starts as the identity, so a mesh without bones is drawn where its vertices lie: the
// shader's weights add up to 1, and a mix of identities is again the identity. Bones past
// kModelMaxBones are dropped. Returns the number of matrices copied.
int32_t PrepareBoneMatrices(const std::vector<aiMatrix4x4>* matrices, float out[60 * 16]) {
  for (int32_t i = 0; i < kModelMaxBones; ++i) {
    for (int32_t k = 0; k < 16; ++k) {
      out[i * 16 + k] = k % 5 == 0 ? 1.0f : 0.0f;
    }
  }
  const int32_t count = matrices != nullptr ? int32_t(std::min<size_t>(matrices->size(), kModelMaxBones)) : 0;
  for (int32_t i = 0; i < count; ++i) {
    const aiMatrix4x4& m = (*matrices)[size_t(i)];
    // Assimp is row-major; the shader takes columns.
    for (int32_t row = 0; row < 4; ++row) {
      for (int32_t column = 0; column < 4; ++column) {
        // The y translation, row 1 and column 3, lands at 3 * 4 + 1 = 13 within its matrix.
        out[i * 16 + column * 4 + row] = m[row][column];
      }
    }
  }
  return count;
}

int32_t UploadModelTexture(const TPictureIO& picture) {
  const int32_t bytes = picture.GetBytesPerPixel();
  if (bytes != 3 && bytes != 4) {
    return -1;
  }
  GLenum format = bytes == 4 ? GL_RGBA : GL_RGB;
  if (!picture.IsRGBOrder()) {
    format = bytes == 4 ? GL_BGRA : GL_BGR;
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Must be set before the upload, which then builds the smaller levels; without them the mipmap
  // filter would leave the texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
  // Rows as the picture holds them: 4-byte pixels stay 4 bytes wide.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The row length counts pixels, so a stride of 400 bytes at 4 bytes per pixel gives 100. It goes
  // back to 0, which means the width, for later uploads.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, picture.GetStride() / bytes);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, picture.GetWidth(), picture.GetHeight(), 0, format, GL_UNSIGNED_BYTE,
               picture.GetPixels());
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glBindTexture(GL_TEXTURE_2D, GLuint(bound));
  return int32_t(name);
}

// ---- placing and drawing a model ----

namespace {

// Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0xFF8000 gives 1.0, about 0.5 and
// 0.0. Higher bits are ignored and alpha is 1.
glm::vec4 ColourVector(int32_t value) {
  const uint32_t v = uint32_t(value);
  return glm::vec4(float((v >> 16) & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f, float(v & 0xFF) / 255.0f, 1.0f);
}

void StoreColour(float target[4], int32_t value) {
  const glm::vec4 c = ColourVector(value);
  std::copy_n(glm::value_ptr(c), 4, target);
}

glm::mat4 Matrix(const float* values) { return glm::make_mat4(values); }

// Vertex array objects exist from OpenGL 3.0 on; older drivers have none bound.
void BindVertexArray(GLint name) {
  if (glBindVertexArray != nullptr) {
    glBindVertexArray(GLuint(name));
  }
}

glm::mat4 ViewOf(const TModelCamera& camera) {
  return glm::lookAt(glm::vec3(camera.eye[0], camera.eye[1], camera.eye[2]), glm::vec3(0.0f, camera.heightOffset, 0.0f),
                     glm::vec3(camera.up[0], camera.up[1], camera.up[2]));
}

}  // namespace

// Copies the outfit's settings into the units used for drawing: a scale of 150 becomes 1.5, a
// translucency of 40 becomes 0.4 and a contour width of 15 becomes 1.5.
void TModel::ReadSettings() {
  m_scale = float(m_outfit.GetInt(kOutfitFieldModelScale)) / 100.0f;
  m_light.position[0] = m_outfit.GetFloat(kOutfitFieldLightX);
  m_light.position[1] = -m_outfit.GetFloat(kOutfitFieldLightY);
  m_light.position[2] = m_outfit.GetFloat(kOutfitFieldLightZ);
  StoreColour(m_light.ambient, m_outfit.GetInt(kOutfitFieldAmbientColour));
  StoreColour(m_light.diffuse, m_outfit.GetInt(kOutfitFieldDiffuseColour));
  m_shadow = m_outfit.GetBool(kOutfitFieldShadow);
  m_shadowTranslucency = float(m_outfit.GetInt(kOutfitFieldShadowTranslucency)) / 100.0f;
  m_toon = m_outfit.GetBool(kOutfitFieldToonShading);
  m_toonLevels = m_outfit.GetInt(kOutfitFieldToonLevels);
  m_contour = m_outfit.GetBool(kOutfitFieldContour);
  StoreColour(m_contourColour, m_outfit.GetInt(kOutfitFieldContourColour));
  m_contourWidth = float(m_outfit.GetInt(kOutfitFieldContourWidth)) / 10.0f;
}

// Works in a fixed order: scale and bounds give the model matrix, the matrix and the camera give
// the projected bounds, and the remaining settings are read last.
void TModel::SetDirection(float degrees) {
  m_direction = degrees + 90.0f;
  m_scale = float(m_outfit.GetInt(kOutfitFieldModelScale)) / 100.0f;
  const float s = m_scale;
  const float* lo = m_bounds.min;
  const float* hi = m_bounds.max;
  // Each axis combines its two limits as a root of squares, not as a width: -3 and 4 give 5, not
  // 7.
  const float ex = std::sqrt(lo[0] * lo[0] + hi[0] * hi[0]);
  const float ey = std::sqrt(lo[1] * lo[1] + hi[1] * hi[1]);
  const float ez = std::sqrt(lo[2] * lo[2] + hi[2] * hi[2]);
  const float extent = std::sqrt(ex * ex + ey * ey + ez * ez);
  // An empty model has no extent to normalise.
  const float k = extent > 0.0f && std::isfinite(extent) ? 1.0f / extent : 1.0f;

  glm::mat4 model(1.0f);
  // The negative y mirrors the model, which also reverses the winding of its triangles on screen.
  // Each glm call multiplies on the right, so a vertex is shifted first, then turned about the y
  // axis, then scaled.
  model = glm::scale(model, glm::vec3(k, -k, k));
  model = glm::scale(model, glm::vec3(s, s, s));
  model = glm::rotate(model, glm::radians(m_direction), glm::vec3(0.0f, 1.0f, 0.0f));
  model = glm::translate(model, glm::vec3(0.0f, -ey * s * 0.5f, 0.0f));
  std::copy_n(glm::value_ptr(model), 16, m_modelMatrix);

  // Half the side of the shadow quad. Dividing by s cancels the scale in the model matrix: ex = 4
  // and ez = 6 give 2 at scale 1 and 1 at scale 2, the same size once scaled. A scale of 0 gives
  // an empty quad.
  const float f = s != 0.0f ? std::min(ex, ez) / (2.0f * s) : 0.0f;
  const float corners[16] = {-f, 0, -f, 1, f, 0, -f, 1, f, 0, f, 1, -f, 0, f, 1};
  std::copy_n(corners, 16, m_shadowCorners);

  // The setting is a percentage of half the scaled height: 50 with ey = 2 and s = 1 gives -0.5.
  const float heightOffset = -float(m_outfit.GetInt(kOutfitFieldCameraHeightOffset)) / 100.0f * ey * s * 0.5f;
  if (heightOffset != m_camera.heightOffset) {
    m_camera.heightOffset = heightOffset;
    m_camera.heightChanged = true;
  }
  const float pitch = float(m_outfit.GetInt(kOutfitFieldCameraPitch));
  if (pitch != m_camera.pitch) {
    m_camera.pitch = pitch;
    m_camera.pitchChanged = true;
  }
  // The eye moves on a circle of radius 2 around the target: a pitch of 30 puts it 1 below the
  // target and about 1.73 away along z.
  const float a = -glm::radians(LimitCameraPitch(m_camera.pitch));
  m_camera.eye[0] = 0.0f;
  m_camera.eye[1] = 2.0f * std::sin(a) + m_camera.heightOffset;
  m_camera.eye[2] = 2.0f * std::cos(a);
  if (m_camera.heightChanged || m_camera.pitchChanged) {
    m_camera.heightChanged = false;
    m_camera.pitchChanged = false;
    ComputeProjectedBounds();
  }
  ReadSettings();
}

void TModel::GetViewMatrix(float view[16]) const {
  const glm::mat4 matrix = ViewOf(m_camera);
  std::copy_n(glm::value_ptr(matrix), 16, view);
}

// Finds the smallest and largest x and y of the projected vertices, stored as min x, max x, min y,
// max y in 0..1 picture coordinates. The vertices are taken without bone transforms, and the model
// matrix and camera must be up to date. Without vertices the minimum stays 1 and the maximum 0.
void TModel::ComputeProjectedBounds() {
  m_projectedBounds[0] = 1.0f;
  m_projectedBounds[1] = 0.0f;
  m_projectedBounds[2] = 1.0f;
  m_projectedBounds[3] = 0.0f;
  const glm::mat4 transform = Matrix(m_camera.projection) * ViewOf(m_camera) * Matrix(m_modelMatrix);
  for (const auto& mesh : m_meshes) {
    if (mesh == nullptr) {
      continue;
    }
    for (uint32_t v = 0; v < mesh->vertexCount; ++v) {
      const glm::vec4 p = transform * glm::make_vec4(&mesh->positions[size_t(v) * 4]);
      const float x = (p.x / p.w + 1.0f) * 0.5f;
      const float y = (p.y / p.w + 1.0f) * 0.5f;
      m_projectedBounds[0] = std::min(m_projectedBounds[0], x);
      m_projectedBounds[1] = std::max(m_projectedBounds[1], x);
      m_projectedBounds[2] = std::min(m_projectedBounds[2], y);
      m_projectedBounds[3] = std::max(m_projectedBounds[3], y);
    }
  }
}

namespace {

// The model origin in 0..1 picture coordinates.
glm::vec2 ProjectOrigin(const TModelCamera& camera, const float* modelMatrix) {
  const glm::vec4 p = Matrix(camera.projection) * ViewOf(camera) * Matrix(modelMatrix) * glm::vec4(0, 0, 0, 1);
  return glm::vec2((p.x / p.w + 1.0f) * 0.5f, (p.y / p.w + 1.0f) * 0.5f);
}

// Casting a double outside the int range is undefined, so such values stop at the ends. The
// negated comparisons also catch NaN, which becomes INT32_MIN.
int32_t ToInt(double value) {
  if (!(value > double(INT32_MIN)) || !(value < double(INT32_MAX))) {
    return value > 0.0 ? INT32_MAX : INT32_MIN;
  }
  return int32_t(value);
}

}  // namespace

TPoint TModel::GetAnchorPoint() const {
  const glm::vec2 origin = ProjectOrigin(m_camera, m_modelMatrix);
  return TPoint(ToInt(double(origin.x) * kModelPictureSize), ToInt(double(origin.y) * kModelPictureSize));
}

// Narrows the given rectangle to the projected model plus a margin. Each axis is decided alone: if
// the narrowed span does not lie within the given one, or is larger than the picture, that axis
// keeps its full extent.
TRect TModel::GetClipRect(int32_t x, int32_t y, int32_t width, int32_t height) const {
  TRect rect(x, y, width, height);
  const double e = ProjectOrigin(m_camera, m_modelMatrix).x;
  const double minX = m_projectedBounds[0], maxX = m_projectedBounds[1];
  const double minY = m_projectedBounds[2], maxY = m_projectedBounds[3];
  // With x = 0, width = 400, bounds 0.25 to 0.75 and the origin at 0.5, left is 100 - 25 = 75 and
  // clipWidth is 200 + 50 = 250. The sums use 64 bits, since ToInt may return the ends of the int
  // range.
  const int64_t left = int64_t(ToInt(width * (e - (maxX - minX) * e))) + x - 25;
  const int64_t clipWidth = int64_t(ToInt((maxX - minX) * width + 0.5)) + 50;
  if (x <= left && left <= int64_t(x) + width && clipWidth <= kModelPictureSize &&
      left + clipWidth <= int64_t(x) + width) {
    rect.x = int32_t(left);
    rect.width = int32_t(clipWidth);
  }
  // Projected y grows upwards and rectangle y downwards, so the top comes from maxY: 0.75 at
  // height 400 and y = 0 gives 100 - 50 = 50.
  const int64_t top = int64_t(ToInt(height * (1.0 - maxY))) + y - 50;
  const int64_t clipHeight = int64_t(ToInt((maxY - minY) * height + 0.5)) + 75;
  if (y <= top && top <= int64_t(y) + height && clipHeight <= kModelPictureSize &&
      top + clipHeight <= int64_t(y) + height) {
    rect.y = int32_t(top);
    rect.height = int32_t(clipHeight);
  }
  return rect;
}

// Rebuilds the texture when there is none or the number of levels changed; the old one is deleted
// first. Leaves the 1D binding of the active unit at 0, so DrawMesh binds it again for each mesh.
void TModel::UpdateToonTexture() {
  if (m_toonTexture >= 0 && m_toonTextureLevels == m_toonLevels) {
    return;
  }
  if (m_toonTexture >= 0) {
    const GLuint old = GLuint(m_toonTexture);
    glDeleteTextures(1, &old);
  }
  const std::vector<float> texels = BuildToonTable(m_toonLevels);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_1D, name);
  glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, 128, 0, GL_RGB, GL_FLOAT, texels.data());
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_1D, 0);
  m_toonTexture = int32_t(name);
  m_toonTextureLevels = m_toonLevels;
}

// Draws the model into the multisampled framebuffer, adds the shadow, and resolves the result into
// the second framebuffer. In between it borrows OpenGL state from the 2D renderer, so a state
// changed here or in DrawMesh needs its counterpart in the closing block. Needs a current context;
// without a scene, plain program or framebuffer it does nothing.
void TModel::RenderToTexture(double timeMs, double ticksPerSecond) {
  if (m_scene == nullptr || m_plainProgram == nullptr || m_multisampleFramebuffer < 0) {
    return;
  }
  if (m_animator != nullptr) {
    m_animator->Evaluate(timeMs, ticksPerSecond);
  }
  // What the 2D drawing relies on, given back at the end.
  GLint viewport[4];
  GLint framebuffer = 0, arrayBuffer = 0, elementBuffer = 0, vertexArray = 0, activeTexture = 0;
  GLint texture2D = 0, blendSource = 0, blendDestination = 0, blendSourceAlpha = 0, blendDestinationAlpha = 0;
  GLfloat lineWidth = 1.0f;
  // Drawing from attribute arrays may leave the current colour undefined, and
  // the 2D renderer keeps track of the colour it set last.
  GLfloat colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glGetFloatv(GL_CURRENT_COLOR, colour);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
  glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
  if (glBindVertexArray != nullptr) {
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
  }
  // The active unit is saved before unit 0 is selected, and the 2D binding read next is that of
  // unit 0. The closing block restores the binding first, then the unit.
  glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture2D);
  glGetIntegerv(GL_BLEND_SRC_RGB, &blendSource);
  glGetIntegerv(GL_BLEND_DST_RGB, &blendDestination);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSourceAlpha);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDestinationAlpha);
  glGetFloatv(GL_LINE_WIDTH, &lineWidth);
  // The arrays below are client memory.
  BindVertexArray(0);
  // With a buffer bound, the pointers passed later would be read as offsets into it.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_1D);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  // The picture's alpha is the coverage drawn, not coverage squared.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (m_toon) {
    UpdateToonTexture();
  }
  // Lent to DrawNode and DrawMesh for this one call; cleared at the end.
  m_drawProgram = m_toon ? m_toonProgram.get() : m_plainProgram.get();
  TShaderProgram& program = *m_drawProgram;
  program.Bind();
  float view[16];
  GetViewMatrix(view);
  glUniformMatrix4fv(program.GetLocation(eProjectionMatrix), 1, GL_FALSE, m_camera.projection);
  glUniformMatrix4fv(program.GetLocation(eViewMatrix), 1, GL_FALSE, view);
  glUniformMatrix4fv(program.GetLocation(eModelMatrix), 1, GL_FALSE, m_modelMatrix);
  glUniform3fv(program.GetLocation(eLightPosition), 1, m_light.position);
  glUniform4fv(program.GetLocation(eLightAmbientColor), 1, m_light.ambient);
  glUniform4fv(program.GetLocation(eLightDiffuseColor), 1, m_light.diffuse);
  glUniform4fv(program.GetLocation(eContourColor), 1, m_contourColour);

  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(m_multisampleFramebuffer));
  glViewport(0, 0, kModelPictureSize, kModelPictureSize);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (m_scene->mRootNode != nullptr) {
    DrawNode(m_scene->mRootNode);
  }
  program.Unbind();
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_CULL_FACE);

  // Drawn after the model with the depth test still on, so the model hides the parts behind it.
  if (m_shadow && m_shadowProgram != nullptr) {
    TShaderProgram& shadow = *m_shadowProgram;
    shadow.Bind();
    glUniformMatrix4fv(shadow.GetLocation(eViewMatrix), 1, GL_FALSE, view);
    glUniformMatrix4fv(shadow.GetLocation(eProjectionMatrix), 1, GL_FALSE, m_camera.projection);
    glUniformMatrix4fv(shadow.GetLocation(eModelMatrix), 1, GL_FALSE, m_modelMatrix);
    glUniform1f(shadow.GetLocation(eShadowTranslucency), m_shadowTranslucency);
    static const float kCornerCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    static const GLuint kIndices[6] = {0, 2, 1, 0, 3, 2};
    const GLint position = shadow.GetLocation(eInPosition);
    const GLint coords = shadow.GetLocation(eInTexCoord);
    if (position >= 0) {
      glEnableVertexAttribArray(GLuint(position));
      glVertexAttribPointer(GLuint(position), 4, GL_FLOAT, GL_FALSE, 0, m_shadowCorners);
    }
    if (coords >= 0) {
      glEnableVertexAttribArray(GLuint(coords));
      glVertexAttribPointer(GLuint(coords), 2, GL_FLOAT, GL_FALSE, 0, kCornerCoords);
    }
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, kIndices);
    for (GLint attribute : {position, coords}) {
      if (attribute >= 0) {
        glDisableVertexAttribArray(GLuint(attribute));
      }
    }
    shadow.Unbind();
  }

  // Resolves the samples into single pixels; both rectangles have the same size, as a multisample
  // blit requires. Depth is not copied.
  glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, GLuint(m_multisampleFramebuffer));
  glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, GLuint(m_resolveFramebuffer));
  glBlitFramebufferEXT(0, 0, kModelPictureSize, kModelPictureSize, 0, 0, kModelPictureSize, kModelPictureSize,
                       GL_COLOR_BUFFER_BIT, GL_LINEAR);

  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(framebuffer));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glClearColor(m_clearColour[0], m_clearColour[1], m_clearColour[2], m_clearColour[3]);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_1D, 0);
  glDisable(GL_TEXTURE_1D);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_TEXTURE_1D);
  glBindTexture(GL_TEXTURE_2D, GLuint(texture2D));
  glActiveTexture(GLenum(activeTexture));
  glBlendFuncSeparate(GLenum(blendSource), GLenum(blendDestination), GLenum(blendSourceAlpha),
                      GLenum(blendDestinationAlpha));
  glLineWidth(lineWidth);
  glColor4fv(colour);
  BindVertexArray(vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(elementBuffer));
  m_drawProgram = nullptr;
  ReportOpenGLErrors(true);
}

void TModel::DrawNode(const aiNode* root) {
  float bones[60 * 16];
  // Walked with an explicit stack, each node's meshes before its children.
  std::vector<const aiNode*> stack{root};
  while (!stack.empty()) {
    const aiNode* node = stack.back();
    stack.pop_back();
    for (uint32_t i = 0; i < node->mNumMeshes && node->mMeshes != nullptr; ++i) {
      // i is the slot within the node and index the mesh within the scene: GetBoneMatrices takes
      // the slot, DrawMesh the index. With mMeshes {4, 7}, slot 1 is mesh 7.
      const uint32_t index = node->mMeshes[i];
      const aiMesh* mesh = index < m_scene->mNumMeshes ? m_scene->mMeshes[index] : nullptr;
      const std::vector<aiMatrix4x4>* matrices = nullptr;
      if (mesh != nullptr && mesh->mNumBones > 0 && m_animator != nullptr) {
        matrices = &m_animator->GetBoneMatrices(node, i);
      }
      PrepareBoneMatrices(matrices, bones);
      // All slots are sent each time, so no matrix of the previous mesh stays behind.
      glUniformMatrix4fv(m_drawProgram->GetLocation(eBoneMatrices), kModelMaxBones, GL_FALSE, bones);
      DrawMesh(index);
    }
    // Pushed in reverse, so the first child is popped first and siblings keep their order.
    for (uint32_t i = node->mNumChildren; i > 0 && node->mChildren != nullptr; --i) {
      if (node->mChildren[i - 1] != nullptr) {
        stack.push_back(node->mChildren[i - 1]);
      }
    }
  }
}

// Relies on m_drawProgram being set and bound and on the node's bone matrices already being
// loaded. An index without a mesh is passed over.
void TModel::DrawMesh(uint32_t meshIndex) {
  if (meshIndex >= m_meshes.size() || m_meshes[meshIndex] == nullptr) {
    return;
  }
  const TModelMesh& mesh = *m_meshes[meshIndex];
  TShaderProgram& program = *m_drawProgram;
  if (m_toon) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_1D, GLuint(m_toonTexture));
    glUniform1i(program.GetLocation(eToonTexture), 1);
    glActiveTexture(GL_TEXTURE0);
  }
  std::vector<GLint> enabled;
  // Skips an attribute the program lacks and records the others, so that exactly these are
  // switched off at the end.
  const auto attribute = [&](TShaderLocation location, GLint size, const float* data) {
    const GLint index = program.GetLocation(location);
    if (index >= 0) {
      glEnableVertexAttribArray(GLuint(index));
      glVertexAttribPointer(GLuint(index), size, GL_FLOAT, GL_FALSE, 0, data);
      enabled.push_back(index);
    }
  };
  attribute(eInPosition, 4, mesh.positions.data());
  attribute(eInNormal, 3, mesh.normals.data());
  attribute(eInTexCoord, 2, mesh.texCoords.data());
  attribute(eInBoneWeights, 4, mesh.boneWeights.data());
  const GLint indices = program.GetLocation(eInBoneIndices);
  // Integer indices reach the shader as integers.
  const PFNGLVERTEXATTRIBIPOINTERPROC integerPointer =
      glVertexAttribIPointerEXT != nullptr ? glVertexAttribIPointerEXT : glVertexAttribIPointer;
  // glVertexAttribPointer would convert the indices to floats, which the shader's ivec4 cannot
  // take.
  if (indices >= 0 && integerPointer != nullptr) {
    glEnableVertexAttribArray(GLuint(indices));
    integerPointer(GLuint(indices), 4, GL_INT, 0, mesh.boneIndices.data());
    enabled.push_back(indices);
  }
  const int32_t texture = GetMaterialTexture(mesh.materialIndex);
  const int32_t useTexture = texture >= 0 ? 1 : 0;
  if (texture >= 0) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glUniform1i(program.GetLocation(eTexture), 0);
  } else {
    attribute(eInColor, 4, mesh.colours.data());
  }
  glUniform1i(program.GetLocation(eUseTexture), useTexture);
  const GLsizei count = GLsizei(std::min<size_t>(mesh.indices.size(), size_t(INT32_MAX)));
  // The outline is a first pass over the same triangles: front faces are culled and back faces
  // drawn as lines in the contour colour. The normal pass then covers the lines inside the shape
  // and leaves those along its rim. Culling, polygon mode, depth function and useTexture must
  // return to their usual values before it.
  if (m_contour) {
    glUniform1i(program.GetLocation(eUseTexture), 2);
    glCullFace(GL_FRONT);
    glPolygonMode(GL_BACK, GL_LINE);
    glDepthFunc(GL_LEQUAL);
    glLineWidth(m_contourWidth > 0.0f ? m_contourWidth : 1.0f);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, mesh.indices.data());
    glUniform1i(program.GetLocation(eUseTexture), useTexture);
    glCullFace(GL_BACK);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDepthFunc(GL_LESS);
  }
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, mesh.indices.data());
  // An array left on would still point into this mesh's memory at the next draw.
  for (GLint index : enabled) {
    glDisableVertexAttribArray(GLuint(index));
  }
  ReportOpenGLErrors(true);
}
