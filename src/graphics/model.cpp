// 3D models of outfits: the support check, the model cache, the instances that animations play, and loading, texturing
// and animating a model.
#include "graphics/model.h"

#include "graphics/model_animator.h"
#include "graphics/model_render.h"
#include "graphics/picture_io.h"
#include "schema/field_ids.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <GL/glew.h>
#include <GL/glu.h>
#include <SDL.h>
#include <assimp/scene.h>
#include <wx/log.h>

namespace {

// Holds the one cache as a function-local static, so it is built on first use and starts out null.
// GetModelCache, DestroyModelCache and HasModelCache all work on this pointer, and null means
// there is no cache now.
std::unique_ptr<TModelCache>& Cache() {
  static std::unique_ptr<TModelCache> cache;
  return cache;
}

const char* g_testExtensions = nullptr;

// Whether name is one of the space-separated words of the list.
bool HasExtension(const char* list, const char* name) {
  // A null list counts as having no extensions. glGetString gives null when it fails, and
  // CheckModelSupport then reports the first required name as missing.
  if (list == nullptr) {
    return false;
  }
  const size_t length = std::strlen(name);
  for (const char* word = list; *word != '\0';) {
    while (*word == ' ') {
      ++word;
    }
    const char* end = word;
    while (*end != '\0' && *end != ' ') {
      ++end;
    }
    // The length is compared as well as the characters, so a longer word that merely begins with
    // name does not match. After a trailing space the word is empty, which matches none of the
    // required names.
    if (size_t(end - word) == length && std::strncmp(word, name, length) == 0) {
      return true;
    }
    word = end;
  }
  return false;
}

// The framebuffer entry points, looked up through the windowing layer by
// every load.
struct TFramebufferFunctions {
  PFNGLGENFRAMEBUFFERSEXTPROC genFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFEREXTPROC bindFramebuffer = nullptr;
  PFNGLDELETEFRAMEBUFFERSEXTPROC deleteFramebuffers = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DEXTPROC framebufferTexture2D = nullptr;
  PFNGLGENRENDERBUFFERSEXTPROC genRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFEREXTPROC bindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEEXTPROC renderbufferStorage = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC framebufferRenderbuffer = nullptr;

  // Fills all eight pointers before testing them, and one missing entry point is enough for false.
  // Load stops in that case, so CreateRenderTarget can call them without checks of its own.
  bool LookUp() {
    genFramebuffers = PFNGLGENFRAMEBUFFERSEXTPROC(SDL_GL_GetProcAddress("glGenFramebuffersEXT"));
    bindFramebuffer = PFNGLBINDFRAMEBUFFEREXTPROC(SDL_GL_GetProcAddress("glBindFramebufferEXT"));
    deleteFramebuffers = PFNGLDELETEFRAMEBUFFERSEXTPROC(SDL_GL_GetProcAddress("glDeleteFramebuffersEXT"));
    framebufferTexture2D = PFNGLFRAMEBUFFERTEXTURE2DEXTPROC(SDL_GL_GetProcAddress("glFramebufferTexture2DEXT"));
    genRenderbuffers = PFNGLGENRENDERBUFFERSEXTPROC(SDL_GL_GetProcAddress("glGenRenderbuffersEXT"));
    bindRenderbuffer = PFNGLBINDRENDERBUFFEREXTPROC(SDL_GL_GetProcAddress("glBindRenderbufferEXT"));
    renderbufferStorage = PFNGLRENDERBUFFERSTORAGEEXTPROC(SDL_GL_GetProcAddress("glRenderbufferStorageEXT"));
    framebufferRenderbuffer =
        PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC(SDL_GL_GetProcAddress("glFramebufferRenderbufferEXT"));
    return genFramebuffers && bindFramebuffer && deleteFramebuffers && framebufferTexture2D && genRenderbuffers &&
           bindRenderbuffer && renderbufferStorage && framebufferRenderbuffer;
  }
};

// Shared by all models. CreateRenderTarget calls through it, so LookUp has to have succeeded
// first.
TFramebufferFunctions g_framebuffer;

wxString NameOf(const aiString& text) {
  const wxString utf8 = wxString::FromUTF8(text.C_Str());
  // FromUTF8 gives an empty string for invalid UTF-8. An empty result for a text with a length
  // therefore means the bytes were not UTF-8, and they are taken one character per byte instead of
  // losing the name.
  return utf8.empty() && text.length > 0 ? wxString::From8BitData(text.C_Str()) : utf8;
}

}  // namespace

// ---- support check and error report ----

bool ReportOpenGLErrors(bool silent) {
  bool any = false;
  // Bounded: a lost context may report its error forever.
  for (int i = 0; i < 64; ++i) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) {
      break;
    }
    // Set in silent mode too, so a caller that only drains the errors still learns whether there
    // were some.
    any = true;
    if (!silent) {
      const GLubyte* text = gluErrorString(error);
      if (text != nullptr) {
        wxLogWarning("An OpenGL error occured: %s", wxString::FromUTF8(reinterpret_cast<const char*>(text)));
      } else {
        wxLogWarning("An unknown OpenGL error occured.");
      }
    }
  }
  return any;
}

// Only the pointer is kept, so the string has to stay alive until another list or null is set.
void SetModelExtensionsForTests(const char* extensions) { g_testExtensions = extensions; }

bool CheckModelSupport() {
  // Errors left by earlier drawing are not the support test's.
  ReportOpenGLErrors(true);
  const char* list =
      g_testExtensions != nullptr ? g_testExtensions : reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  static const char* const kRequired[] = {"GL_EXT_framebuffer_object", "GL_EXT_framebuffer_sRGB",
                                          "GL_EXT_vertex_array",       "GL_ARB_vertex_program",
                                          "GL_ARB_fragment_program",   "GL_ARB_vertex_buffer_object"};
  for (const char* name : kRequired) {
    if (!HasExtension(list, name)) {
      wxLogWarning("%s is not supported, 3D models cannot be displayed.", name);
      return false;
    }
  }
  // These settings belong to the context and stay on after the check. Clockwise faces count as
  // front faces from here on, which is the reverse of OpenGL's default.
  glEnable(GL_MULTISAMPLE);
  glClearDepth(1.0);
  glFrontFace(GL_CW);
  // An error raised by the three settings above also counts as missing support, and GetModelCache
  // then drops the cache again.
  return !ReportOpenGLErrors(false);
}

// ---- cache ----

TModelCache::TModelCache() = default;
TModelCache::~TModelCache() = default;

TModelCache* GetModelCache() {
  std::unique_ptr<TModelCache>& cache = Cache();
  if (cache == nullptr) {
    cache = std::make_unique<TModelCache>();
    if (!CheckModelSupport()) {
      cache.reset();
    }
  }
  return cache.get();
}

void DestroyModelCache() { Cache().reset(); }

bool HasModelCache() { return Cache() != nullptr; }

// Stores the model only after Load has succeeded, and a failed one is destroyed on return together
// with what it had created. A model already kept under this name is replaced and destroyed with
// its instances, so pointers to them end here.
TModel* TModelCache::LoadModel(const TNarravelleObject& outfit, const wxString& name) {
  auto model = std::make_unique<TModel>(outfit);
  if (!model->Load()) {
    return nullptr;
  }
  // Taken before the move below, which leaves the local pointer empty.
  TModel* loaded = model.get();
  m_models[name] = std::move(model);
  return loaded;
}

TModel* TModelCache::FindModel(const wxString& name) const {
  const auto found = m_models.find(name);
  return found != m_models.end() ? found->second.get() : nullptr;
}

TModelInstance* TModelCache::CreateInstance(const wxString& name, int32_t animationIndex) {
  TModel* model = FindModel(name);
  return model != nullptr ? model->CreateInstance(animationIndex) : nullptr;
}

void TModelCache::ReleaseInstance(TModelInstance* instance) {
  if (instance == nullptr) {
    return;
  }
  // Found by address first: the instance is only read once a cached model
  // is known to hold it.
  for (auto it = m_models.begin(); it != m_models.end(); ++it) {
    if (it->second->HasInstance(instance)) {
      if (it->second->RemoveInstance(instance) == 0) {
        // Erasing invalidates the iterator, so the return below must follow before the loop can
        // advance it.
        m_models.erase(it);
      }
      return;
    }
  }
}

// ---- instance ----

TModelInstance::TModelInstance(TModel* model) : m_model(model) {}

void TModelInstance::SetDirection(float degrees) { m_model->SetDirection(degrees); }
// Passes on the time and the rate but not the animation index. The instances of a model share its
// animator and picture, so Activate has to select this instance's animation beforehand.
void TModelInstance::Render(double timeMs) { m_model->RenderToTexture(timeMs, m_ticksPerSecond); }
void TModelInstance::Activate() { m_model->SetCurrentAnimation(m_animationIndex); }
bool TModelInstance::IsActive() const { return m_model->IsCurrentAnimation(m_animationIndex); }

int32_t TModelInstance::GetDurationMs() const {
  const double rate = m_ticksPerSecond != 0.0 ? m_ticksPerSecond : 15.0;
  // Adding 0.5 before the cast rounds to the nearest millisecond. For example, 30 ticks at 15
  // ticks per second give 2000.5, which is cut to 2000.
  const double ms = m_duration / rate * 1000.0 + 0.5;
  // A downloaded model may give any duration: keep it a valid length.
  if (!(ms > 0.0)) {
    return 0;
  }
  return ms >= double(INT32_MAX) ? INT32_MAX : int32_t(ms);
}

TPoint TModelInstance::GetAnchorPoint() const { return m_model->GetAnchorPoint(); }

TRect TModelInstance::GetClipRect(const TRect& rect) const {
  return m_model->GetClipRect(rect.x, rect.y, rect.width, rect.height);
}

// ---- model ----

TModel::TModel(const TNarravelleObject& outfit) : m_outfit(outfit) {
  // The full path serves both as the file that Load imports and as the name in the log messages.
  m_name = m_outfit.GetPath(kOutfitFieldModelFile).GetFullPath();
  m_camera.pitch = float(m_outfit.GetInt(kOutfitFieldCameraPitch));
  InitCamera(m_camera);
  ReadSettings();
}

// Frees what the model owns in order of dependence, users before what they point to. The OpenGL
// context has to be current, because textures, renderbuffers and framebuffers are deleted here. An
// id of -1 means that the object was never made.
TModel::~TModel() {
  // Instances hold plain pointers to this model and its picture, so they go first.
  m_instances.clear();
  m_plainProgram.reset();
  m_toonProgram.reset();
  m_shadowProgram.reset();
  // The render texture belongs to the picture, which gives it back to the
  // renderer.
  m_renderPicture.reset();
  m_renderTexture = -1;
  m_meshes.clear();
  for (int32_t& texture : m_materialTextures) {
    if (texture >= 0) {
      const GLuint name = GLuint(texture);
      glDeleteTextures(1, &name);
    }
  }
  if (m_toonTexture >= 0) {
    const GLuint name = GLuint(m_toonTexture);
    glDeleteTextures(1, &name);
  }
  // The animator keeps a plain pointer to the scene and uses its nodes and bones as map keys, so
  // it goes before the scene is released.
  m_animator.reset();
  ReleaseModelScene(m_scene);
  m_scene = nullptr;
  for (int32_t* buffer : {&m_colourBuffer, &m_depthBuffer}) {
    if (*buffer >= 0) {
      const GLuint name = GLuint(*buffer);
      glDeleteRenderbuffersEXT(1, &name);
    }
  }
  for (int32_t* framebuffer : {&m_multisampleFramebuffer, &m_resolveFramebuffer}) {
    if (*framebuffer >= 0) {
      const GLuint name = GLuint(*framebuffer);
      glDeleteFramebuffersEXT(1, &name);
    }
  }
}

// Runs in a fixed order: picture, entry points, shader programs, scene, render target, then a
// first drawing. Each stage uses what the earlier ones left in the members. On failure those
// members stay filled, and the destructor frees them.
bool TModel::Load() {
  // A repeated Load keeps the picture and its texture id, which instances have copied, and also
  // the clear colour read the first time.
  if (m_renderPicture == nullptr) {
    m_renderPicture = std::make_unique<TPictureIO>();
    m_renderTexture = m_renderPicture->CreateEmptyTexture(kModelPictureSize, kModelPictureSize, false);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, m_clearColour);
  }
  if (m_renderTexture < 0) {
    wxLogWarning("Loading of model \"%s\" failed.", m_name);
    return false;
  }
  // Reports errors that are still pending from elsewhere, so that the check after
  // CreateRenderTarget does not blame them on this model.
  ReportOpenGLErrors(false);
  if (!g_framebuffer.LookUp()) {
    wxLogWarning("Loading of model \"%s\" failed.", m_name);
    return false;
  }
  CreatePrograms(m_plainProgram, m_toonProgram, m_shadowProgram);
  wxLogMessage("Loading model \"%s\".", m_name);
  if (!TakeScene(ImportModelFile(m_name))) {
    return false;
  }
  if (!CreateRenderTarget() || ReportOpenGLErrors(false)) {
    return false;
  }
  RenderToTexture(0.0, 25.0);
  SetDirection(-90.0f);
  return true;
}

// The model owns the scene from this call on, and the previous one is released first. Passing the
// scene it already holds would therefore leave it with a released one.
bool TModel::TakeScene(const aiScene* scene) {
  ReleaseModelScene(m_scene);
  m_animator.reset();
  m_meshes.clear();
  m_scene = scene;
  if (m_scene == nullptr) {
    wxLogWarning("Loading of model \"%s\" failed.", m_name);
    return false;
  }
  m_bounds = ComputeModelBounds(*m_scene);
  // One slot for each material, with -1 for no texture. SetTextures compares its paths with this
  // size, so it can only work after a scene has been taken.
  m_materialTextures.assign(m_scene->mMaterials != nullptr ? m_scene->mNumMaterials : 0, -1);
  if (!ConvertModelMeshes(*m_scene, m_name, m_meshes)) {
    return false;
  }
  // A model without animations has no animator, which the other methods test for. Index 0 matches
  // the initial m_currentAnimation, so on a new model SetCurrentAnimation(0) can return at once.
  if (m_scene->mNumAnimations > 0 && m_scene->mAnimations != nullptr) {
    m_animator = std::make_unique<TModelAnimator>(m_scene, 0);
  }
  wxLogMessage("Model \"%s\" loaded successfully.", m_name);
  return true;
}

bool TModel::CreateRenderTarget() {
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES_EXT, &maxSamples);
  // Five samples where the driver allows them; more fail every load.
  m_samples = std::clamp<int32_t>(maxSamples, 0, 5);
  GLuint names[2] = {0, 0};
  g_framebuffer.genRenderbuffers(2, names);
  // The names go into the members right away, so the destructor frees the buffers even if a later
  // step fails.
  m_colourBuffer = int32_t(names[0]);
  m_depthBuffer = int32_t(names[1]);
  g_framebuffer.bindRenderbuffer(GL_RENDERBUFFER_EXT, names[0]);
  // Colour and depth get the same sample count and size, since a framebuffer with differing sample
  // counts is incomplete.
  glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, m_samples, GL_RGBA8, kModelPictureSize, kModelPictureSize);
  g_framebuffer.bindRenderbuffer(GL_RENDERBUFFER_EXT, names[1]);
  glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, m_samples, GL_DEPTH_COMPONENT, kModelPictureSize,
                                      kModelPictureSize);
  g_framebuffer.bindRenderbuffer(GL_RENDERBUFFER_EXT, 0);

  // Remembers the caller's framebuffer. It is bound again before the status values are judged, so
  // a failure does not leave one of the new framebuffers bound.
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previous);
  GLuint framebuffers[2] = {0, 0};
  g_framebuffer.genFramebuffers(2, framebuffers);
  m_multisampleFramebuffer = int32_t(framebuffers[0]);
  m_resolveFramebuffer = int32_t(framebuffers[1]);
  g_framebuffer.bindFramebuffer(GL_FRAMEBUFFER_EXT, framebuffers[0]);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  g_framebuffer.framebufferRenderbuffer(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, names[0]);
  g_framebuffer.framebufferRenderbuffer(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, names[1]);
  // The status is that of the framebuffer bound at the moment, so each one is checked before the
  // next is bound.
  const GLenum multisampleStatus = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  g_framebuffer.bindFramebuffer(GL_FRAMEBUFFER_EXT, framebuffers[1]);
  // A multisampled renderbuffer cannot be used as a texture. The picture's texture is therefore
  // the colour target of a second framebuffer, which has a single sample and no depth buffer.
  g_framebuffer.framebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                     GLuint(m_renderTexture), 0);
  const GLenum resolveStatus = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  g_framebuffer.bindFramebuffer(GL_FRAMEBUFFER_EXT, GLuint(previous));
  if (multisampleStatus != GL_FRAMEBUFFER_COMPLETE_EXT || resolveStatus != GL_FRAMEBUFFER_COMPLETE_EXT) {
    wxLogWarning("Loading of model \"%s\" failed.", m_name);
    return false;
  }
  return true;
}

// Pairs paths with materials by position. With two materials, one path sets only the first, while
// three paths are refused as a whole with a warning. The list itself is remembered even then.
void TModel::SetTextures(const TPathList& paths) {
  m_textureFiles = paths;
  if (m_scene == nullptr || paths.size() > m_materialTextures.size()) {
    wxLogWarning("The number of textures in the NED file and the model file \"%s\" differ.", m_name);
    return;
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    TPictureIO picture;
    if (!picture.Load(paths[i], eLoadDecodeOnly) || !picture.HasPixels()) {
      wxLogWarning("The texture file \"%s\" of model \"%s\" was not found.", paths[i].GetName(), m_name);
      continue;
    }
    // The old texture is deleted only once the new file has been decoded, so a missing or
    // unreadable file leaves the material as it was.
    if (m_materialTextures[i] >= 0) {
      const GLuint old = GLuint(m_materialTextures[i]);
      glDeleteTextures(1, &old);
    }
    m_materialTextures[i] = UploadModelTexture(picture);
  }
}

// Does not return null: an index without an animation gives an instance with index -1, no picture
// and no duration. The pointer stays valid while further instances are added, because the vector
// moves only the owning pointers.
TModelInstance* TModel::CreateInstance(int32_t animationIndex) {
  auto instance = std::make_unique<TModelInstance>(this);
  instance->m_modelName = m_name;
  if (m_scene != nullptr && m_scene->mAnimations != nullptr && animationIndex >= 0 &&
      uint32_t(animationIndex) < m_scene->mNumAnimations && m_scene->mAnimations[animationIndex] != nullptr) {
    const aiAnimation* animation = m_scene->mAnimations[animationIndex];
    instance->m_animationIndex = animationIndex;
    instance->m_animationName = NameOf(animation->mName);
    instance->m_duration = animation->mDuration;
    // The file may leave the rate at 0. It is kept as it is here, and GetDurationMs puts 15 in its
    // place.
    instance->m_ticksPerSecond = animation->mTicksPerSecond;
    instance->m_picture = m_renderPicture.get();
    instance->m_texture = m_renderTexture;
  } else {
    instance->m_animationIndex = -1;
    instance->m_duration = 0.0;
    instance->m_ticksPerSecond = 0.0;
  }
  m_instances.push_back(std::move(instance));
  return m_instances.back().get();
}

// Destroys the instance if this model owns it and otherwise changes nothing. ReleaseInstance
// relies on the returned count, where 0 tells it to drop the whole model.
int32_t TModel::RemoveInstance(TModelInstance* instance) {
  const auto found =
      std::find_if(m_instances.begin(), m_instances.end(),
                   [instance](const std::unique_ptr<TModelInstance>& own) { return own.get() == instance; });
  if (found != m_instances.end()) {
    m_instances.erase(found);
  }
  return int32_t(m_instances.size());
}

// Compares addresses without reading through the pointer, so it can be asked about an instance
// that has already been deleted.
bool TModel::HasInstance(const TModelInstance* instance) const {
  return std::any_of(m_instances.begin(), m_instances.end(),
                     [instance](const std::unique_ptr<TModelInstance>& own) { return own.get() == instance; });
}

void TModel::SetCurrentAnimation(int32_t index) {
  if (index == m_currentAnimation) {
    return;
  }
  // The index is recorded even when the scene has no such animation, so IsCurrentAnimation answers
  // true for it. With -1, for example, the animator simply stays on the animation it had.
  m_currentAnimation = index;
  if (m_animator != nullptr && m_scene != nullptr && index >= 0 && uint32_t(index) < m_scene->mNumAnimations) {
    m_animator->SetAnimIndex(uint32_t(index));
  }
}
