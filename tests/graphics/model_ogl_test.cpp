/*
 * Renders small generated models with real OpenGL and checks pixels read back from the model's
 * texture or from the window. UseModel writes a glTF file and enters it in the outfit, Load
 * fetches the model through the global cache, RenderToTexture fills its texture, and
 * TRenderedPicture copies that out. A renderer has to be made before the cache is used, and the
 * cache has to be destroyed before another renderer replaces it. Expected colours are worked out
 * from the light settings UseModel makes, so changing those changes the numbers in the tests.
 */
#include "common/gltf_writer.h"
#include "data/composed_file.h"
#include "data/composed_file_manager.h"
#include "data/memory_buffer.h"
#include "data/player_settings.h"
#include "gl_test_window.h"
#include "graphics/model.h"
#include "graphics/picture_io.h"
#include "model_scene_builder.h"
#include "picture_test_support.h"
#include "schema/field_ids.h"
#include "support/demo_game.h"
#include "support/test_environment.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace {

// Colours are packed with red in the lowest byte, so this is pure red and 0x00FF0000 is blue.
constexpr uint32_t kRed = 0x000000FF;

struct TRGBA {
  float r, g, b, a;
};

// The model's picture as rendered: 1024 x 1024, bottom row first.
class TRenderedPicture {
 public:
  explicit TRenderedPicture(int32_t texture) : m_bytes(size_t(kModelPictureSize) * kModelPictureSize * 4) {
    // The binding is saved and put back, so reading a picture does not change which texture later
    // drawing uses.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL writes the whole texture without knowing the buffer's size, so the texture must measure
    // kModelPictureSize on both sides. That makes 1024 * 1024 * 4 bytes.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_bytes.data());
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
  }
  TRGBA At(int32_t x, int32_t y) const {
    // Coordinates are not checked and must lie in 0..1023. Row 0 is the bottom one, so y grows
    // upwards, unlike in window coordinates.
    const uint8_t* p = &m_bytes[(size_t(y) * kModelPictureSize + size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
  }

 private:
  std::vector<uint8_t> m_bytes;
};

// Column-major 4 x 4 times (x, y, z, 1).
void Transform(const float* m, const float in[4], float out[4]) {
  // The element at a row and column is m[column * 4 + row], so the translation sits in m[12] to
  // m[14] and counts in full because in[3] is 1.
  for (int row = 0; row < 4; ++row) {
    out[row] = m[row] * in[0] + m[4 + row] * in[1] + m[8 + row] * in[2] + m[12 + row] * in[3];
  }
}

// Where a model-space point lands in the picture.
void Project(const TModel& model, float x, float y, float z, int32_t& px, int32_t& py) {
  float view[16];
  model.GetViewMatrix(view);
  const float point[4] = {x, y, z, 1.0f};
  float world[4], eye[4], clip[4];
  // The order is fixed: model to world, world to eye, eye to clip space. Each step takes the
  // result of the one before.
  Transform(model.GetModelMatrix(), point, world);
  Transform(view, world, eye);
  Transform(model.GetCamera().projection, eye, clip);
  // Dividing by w gives -1..1 across the picture, which is mapped to pixels: 0 becomes 512 and -1
  // becomes 0. A point at exactly 1 gives 1024, one past the last pixel.
  px = int32_t((clip[0] / clip[3] + 1.0f) * 0.5f * kModelPictureSize);
  py = int32_t((clip[1] / clip[3] + 1.0f) * 0.5f * kModelPictureSize);
}

// Just the colour is set; the extent is the one TGltfBox has by default.
TGltfModel Cube(std::array<float, 4> colour = {0.8f, 0.4f, 0.2f, 1.0f}) {
  TGltfModel model;
  TGltfBox box;
  box.colour = colour;
  model.boxes.push_back(box);
  return model;
}

class ModelGLTest : public GLTest {
 protected:
  void TearDown() override {
    // The models hold GL textures, so the cache goes before the base class tears down its part.
    // Passing null ends the use of a made-up extension list.
    DestroyModelCache();
    SetModelExtensionsForTests(nullptr);
    GLTest::TearDown();
  }

  // Writes the model beside the test and names it in the outfit, lit from
  // the camera without shadow, contour or toon shading.
  wxString UseModel(const TGltfModel& model, const std::string& name = "model.gltf") {
    const std::string path = m_dir.File(name);
    std::ofstream(path, std::ios::binary) << WriteGltf(model);
    TNarravelleObject& outfit = m_outfit.outfit;
    outfit.SetPath(kOutfitFieldModelFile, wxFileName(path), kSetModeQuiet);
    outfit.SetFloat(kOutfitFieldLightX, 0.0f, kSetModeQuiet);
    outfit.SetFloat(kOutfitFieldLightY, 0.0f, kSetModeQuiet);
    outfit.SetFloat(kOutfitFieldLightZ, 1.0f, kSetModeQuiet);
    // 0x33 is 51 / 255 = 0.2 and 0x99 is 153 / 255 = 0.6, so a face lit head-on shows 0.8 of its
    // own colour.
    outfit.SetInt(kOutfitFieldAmbientColour, 0x333333, kSetModeQuiet);
    outfit.SetInt(kOutfitFieldDiffuseColour, 0x999999, kSetModeQuiet);
    outfit.SetBool(kOutfitFieldShadow, false, kSetModeQuiet);
    outfit.SetBool(kOutfitFieldContour, false, kSetModeQuiet);
    outfit.SetBool(kOutfitFieldToonShading, false, kSetModeQuiet);
    // The full path is also the cache's name for the model, and the one that appears in log
    // messages.
    return wxFileName(path).GetFullPath();
  }

  // Null means either that there is no cache, because the support check failed, or that the model
  // did not load. The cache owns the model, so callers must not delete it.
  TModel* Load(const wxString& name) {
    TModelCache* cache = GetModelCache();
    return cache != nullptr ? cache->LoadModel(m_outfit.outfit, name) : nullptr;
  }

  TTempDir m_dir;
  TModelOutfit m_outfit;
};

TEST_F(ModelGLTest, SupportCheckIgnoresAnEarlierErrorAndNamesAMissingExtension) {
  MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight));
  glEnable(0x1234);  // leaves GL_INVALID_ENUM pending
  EXPECT_TRUE(CheckModelSupport());
  EXPECT_TRUE(m_log.Warnings().empty());
  // Only whole words count: a longer name is not the extension.
  SetModelExtensionsForTests(
      "GL_EXT_framebuffer_object GL_EXT_framebuffer_sRGB_decode GL_EXT_vertex_array GL_ARB_vertex_program "
      "GL_ARB_fragment_program GL_ARB_vertex_buffer_object");
  const std::string message = "GL_EXT_framebuffer_sRGB is not supported, 3D models cannot be displayed.";
  // Asked twice on purpose: a failed check is not remembered, so each call checks again and logs
  // its own warning. That is also why the cache can be had once the real extension list is back.
  EXPECT_EQ(GetModelCache(), nullptr);
  EXPECT_EQ(GetModelCache(), nullptr);
  EXPECT_EQ(m_log.Warnings(), (std::vector<std::string>{message, message}));
  SetModelExtensionsForTests(nullptr);
  EXPECT_NE(GetModelCache(), nullptr);
}

TEST_F(ModelGLTest, CubeLoadsWithTheSamplesTheDriverAllowsAlsoWithCompression) {
  for (bool compression : {false, true}) {
    SCOPED_TRACE(compression ? "compression" : "no compression");
    MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight), false, compression);
    // Drops what making the renderer logged, so the checks below see messages from this load
    // alone.
    m_log.Clear();
    const wxString name = UseModel(Cube());
    TModel* model = Load(name);
    ASSERT_NE(model, nullptr) << testing::PrintToString(m_log.Warnings());
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES_EXT, &maxSamples);
    // The model takes 5 samples unless the driver allows fewer: a maximum of 8 gives 5, a maximum
    // of 4 gives 4.
    EXPECT_EQ(model->GetSamples(), std::min<int32_t>(5, maxSamples));
    EXPECT_TRUE(m_log.Contains("Loading model \"" + name.ToStdString() + "\"."));
    EXPECT_TRUE(m_log.Contains("Model \"" + name.ToStdString() + "\" loaded successfully."));
    EXPECT_TRUE(m_log.Warnings().empty()) << testing::PrintToString(m_log.Warnings());
    model->RenderToTexture(0.0, 25.0);
    const TRenderedPicture picture(model->GetRenderTexture());
    EXPECT_GT(picture.At(512, 512).a, 0.99f);
    // The next pass makes a new renderer, so a model kept in the cache would carry over from the
    // old one and the compressed load would not be tested.
    DestroyModelCache();
  }
}

TEST_F(ModelGLTest, LightFromTheCameraShowsAmbientPlusDiffuseAndClearCorners) {
  MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight));
  TModel* model = Load(UseModel(Cube()));
  ASSERT_NE(model, nullptr);
  // At this angle a face looks straight at the camera, where the light also comes from, so N.L is
  // 1 at the centre.
  model->SetDirection(-90.0f);
  model->RenderToTexture(0.0, 25.0);
  const TRenderedPicture picture(model->GetRenderTexture());
  // Colour x (ambient 0.2 + diffuse 0.6 x N.L of 1).
  const TRGBA centre = picture.At(512, 512);
  // For red this is 0.64, for green 0.32 and for blue 0.16. The tolerance of 0.01 is about two and
  // a half steps of an 8-bit channel.
  EXPECT_NEAR(centre.r, 0.8f * 0.8f, 0.01f);
  EXPECT_NEAR(centre.g, 0.4f * 0.8f, 0.01f);
  EXPECT_NEAR(centre.b, 0.2f * 0.8f, 0.01f);
  EXPECT_FLOAT_EQ(centre.a, 1.0f);
  // The corners must have an alpha of exactly 0, since the picture is later blended over a
  // background.
  for (auto [x, y] : {std::pair{0, 0}, {1023, 0}, {0, 1023}, {1023, 1023}}) {
    EXPECT_EQ(picture.At(x, y).a, 0.0f) << x << "," << y;
  }
  // The anchor is the model origin, which the front face covers.
  const TPoint anchor = model->GetAnchorPoint();
  EXPECT_NEAR(anchor.x, 512, 1);
  EXPECT_GT(picture.At(anchor.x, anchor.y).a, 0.99f);
}

TEST_F(ModelGLTest, ShadowFadesFromItsCentreToItsRim) {
  MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight));
  // A thin post on the shadow's centre; two specks far out widen the
  // bounds, and so the shadow, to about 0.72 each way.
  TGltfModel post;
  post.boxes.push_back({{-0.01f, 0.0f, -0.01f}, {0.01f, 1.0f, 0.01f}, {1, 1, 1, 1}, 0});
  // The two specks mirror each other through the vertical axis, so the bounds, and with them the
  // shadow, stay centred on the post.
  post.boxes.push_back({{1.0f, 0.95f, 1.0f}, {1.05f, 1.0f, 1.05f}, {1, 1, 1, 1}, 0});
  post.boxes.push_back({{-1.05f, 0.95f, -1.05f}, {-1.0f, 1.0f, -1.0f}, {1, 1, 1, 1}, 0});
  const wxString name = UseModel(post);
  m_outfit.outfit.SetBool(kOutfitFieldShadow, true, kSetModeQuiet);
  m_outfit.outfit.SetInt(kOutfitFieldShadowTranslucency, 20, kSetModeQuiet);
  // The camera looks steeply down, so that points on the ground beside the post can be seen.
  m_outfit.outfit.SetInt(kOutfitFieldCameraPitch, 60, kSetModeQuiet);
  TModel* model = Load(name);
  ASSERT_NE(model, nullptr);
  model->SetDirection(-90.0f);
  EXPECT_FLOAT_EQ(model->GetShadowTranslucency(), 0.2f);
  model->RenderToTexture(0.0, 25.0);
  const TRenderedPicture picture(model->GetRenderTexture());
  // sqrt(2 * 1.05 * 1.05) / 2 is about 0.742, from the farthest corner of the specks.
  const float f = std::sqrt(1.05f * 1.05f * 2.0f) / 2.0f;  // half the shadow's side
  for (float x : {0.05f, 0.15f, 0.3f, 0.6f}) {
    SCOPED_TRACE(x);
    int32_t px = 0, py = 0;
    Project(*model, x, 0.0f, 0.0f, px, py);
    const float d = x / (2.0f * f);
    // The distance d is measured in shadow sides: 0 at the centre, 0.5 at the rim. For x = 0.3 it
    // is about 0.202, giving 1 - 0.404 - 0.2 = 0.396. For x = 0.6 the sum falls just below 0,
    // which is why it is clamped.
    const float expected = std::clamp(1.0f - d / 0.5f - 0.2f, 0.0f, 1.0f);
    const TRGBA shadow = picture.At(px, py);
    EXPECT_NEAR(shadow.a, expected, 0.03f);
    // The shadow is black, so a red value near 0 also shows that the white post does not cover the
    // point.
    EXPECT_LT(shadow.r, 0.01f);
  }
  int32_t px = 0, py = 0;
  Project(*model, 0.05f, 0.0f, 0.0f, px, py);
  // A fixed bound beside the formula: the expected alpha here is about 0.733.
  EXPECT_GT(picture.At(px, py).a, 0.7f);
}

TEST_F(ModelGLTest, StripedTextureKeepsStraightStripes) {
  MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight));
  // 50 x 50 with alpha: rows of 4-byte pixels whose width is no multiple
  // of 4 texels would skew if read as 3-byte rows.
  std::vector<uint32_t> stripes(50 * 50);
  for (int32_t y = 0; y < 50; ++y) {
    for (int32_t x = 0; x < 50; ++x) {
      // Stripes are 5 texels wide, red first, and depend on x alone, so the rows of the texture
      // are all the same.
      stripes[size_t(y) * 50 + x] = (x / 5) % 2 == 0 ? 0xFF0000FFu : 0xFFFF0000u;
    }
  }
  const std::string texture = m_dir.File("stripes.png");
  ASSERT_TRUE(WriteRGBAPNG(texture, 50, 50, stripes));
  // A white material leaves the texture's colours untinted, so red and blue can be told apart
  // below.
  TModel* model = Load(UseModel(Cube({1, 1, 1, 1})));
  ASSERT_NE(model, nullptr);
  model->SetTextures({wxFileName(texture)});
  ASSERT_GE(model->GetMaterialTexture(0), 0);
  model->SetDirection(-90.0f);
  model->RenderToTexture(0.0, 25.0);
  const TRenderedPicture picture(model->GetRenderTexture());
  // Turns a picture row into 125 letters, one for every fourth pixel. The margin of 0.2 marks
  // blended pixels at a stripe's edge as '-' instead of leaving them to chance.
  const auto pattern = [&picture](int32_t y) {
    std::string reds;
    for (int32_t x = 260; x < 760; x += 4) {
      const TRGBA c = picture.At(x, y);
      reds += c.r > c.b + 0.2f ? 'r' : c.b > c.r + 0.2f ? 'b' : '-';
    }
    return reds;
  };
  const std::string low = pattern(480);
  EXPECT_NE(low.find('r'), std::string::npos);
  EXPECT_NE(low.find('b'), std::string::npos);
  // A texture read with the wrong row length shifts from row to row, so its patterns at other
  // heights would differ from the first.
  EXPECT_EQ(pattern(700), low);
  EXPECT_EQ(pattern(880), low);
}

TEST_F(ModelGLTest, TexturesLoadPerMaterialUpToTheMaterialCount) {
  MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight));
  const std::string texture = m_dir.File("plain.png");
  ASSERT_TRUE(WriteRGBAPNG(texture, 4, 4, std::vector<uint32_t>(16, 0xFF00FF00u)));
  TGltfModel three;
  // Three boxes of different colours give three materials, and the texture list is matched to them
  // by index.
  three.boxes.push_back({{-0.5f, 0, -0.5f}, {-0.2f, 1, 0.5f}, {1, 0, 0, 1}, 0});
  three.boxes.push_back({{-0.1f, 0, -0.5f}, {0.1f, 1, 0.5f}, {0, 1, 0, 1}, 0});
  three.boxes.push_back({{0.2f, 0, -0.5f}, {0.5f, 1, 0.5f}, {0, 0, 1, 1}, 0});
  const wxString name = UseModel(three);
  TModel* model = Load(name);
  ASSERT_NE(model, nullptr);
  m_log.Clear();
  // The missing file leaves material 1 at -1 and logs a warning that names it without its
  // extension. Material 2 has no entry in the list and stays at -1 without a warning.
  model->SetTextures({wxFileName(texture), wxFileName(m_dir.File("missing.png"))});
  EXPECT_GE(model->GetMaterialTexture(0), 0);
  EXPECT_EQ(model->GetMaterialTexture(1), -1);
  EXPECT_EQ(model->GetMaterialTexture(2), -1);
  EXPECT_EQ(m_log.Warnings(), std::vector<std::string>{"The texture file \"missing\" of model \"" + name.ToStdString() +
                                                       "\" was not found."});
  // A second call sets the textures anew: material 1 gets one now, and the same file may serve two
  // materials.
  model->SetTextures({wxFileName(texture), wxFileName(texture)});
  EXPECT_GE(model->GetMaterialTexture(0), 0);
  EXPECT_GE(model->GetMaterialTexture(1), 0);
  EXPECT_EQ(model->GetMaterialTexture(2), -1);
  // Nothing is compared here; this runs the drawing with textured and untextured materials in one
  // model.
  model->RenderToTexture(0.0, 25.0);
}

TEST_F(ModelGLTest, DrawingAfterTheModelLandsWhereItShould) {
  MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight));
  TGltfModel model = Cube();
  model.skeleton = true;
  model.animation = true;
  model.boxes.push_back({{-0.1f, 0.5f, -0.1f}, {0.1f, 1.2f, 0.1f}, {0, 1, 0, 1}, 1});
  m_outfit.outfit.SetBool(kOutfitFieldToonShading, true, kSetModeQuiet);
  TModel* loaded = Load(UseModel(model));
  ASSERT_NE(loaded, nullptr);
  m_outfit.outfit.SetBool(kOutfitFieldContour, true, kSetModeQuiet);
  m_outfit.outfit.SetBool(kOutfitFieldShadow, true, kSetModeQuiet);
  loaded->SetDirection(-45.0f);
  // This is blue, the background the window checks below expect.
  m_renderer->SetClearColour(0x00FF0000);
  m_renderer->BeginFrame();
  // Rendering in the middle of a frame switches to the model's texture and back. The fill and the
  // picture drawn next land correctly in the window only if target, viewport and matrices are
  // restored.
  loaded->RenderToTexture(250.0, 1000.0);
  m_renderer->FillRect(TRect(10, 10, 20, 20), kRed, 1.0f);
  loaded->GetRenderPicture()->DrawAt(TRect(100, 100, 256, 256), 1.0f, 0xFFFFFFFF);
  m_renderer->EndFrame();
  // One point inside the filled rectangle and one beyond each of two opposite corners, so a
  // shifted or scaled fill is noticed.
  EXPECT_EQ(WindowPixel(15, 15), (TRGB{255, 0, 0}));
  EXPECT_EQ(WindowPixel(5, 5), (TRGB{0, 0, 255}));
  EXPECT_EQ(WindowPixel(30, 30), (TRGB{0, 0, 255}));
  // The picture's empty corner shows the background.
  EXPECT_EQ(WindowPixel(101, 101), (TRGB{0, 0, 255}));
}

// The renderer does not set again the colour it set last, so drawing a model
// in the middle of a frame leaves the current colour as it found it.
TEST_F(ModelGLTest, TheColourSetBeforeTheModelHoldsAfterIt) {
  MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight));
  TModel* loaded = Load(UseModel(Cube()));
  ASSERT_NE(loaded, nullptr);
  m_renderer->BeginFrame();
  // Makes red the colour the renderer remembers as set, before the model is drawn.
  m_renderer->FillRect(TRect(0, 0, 4, 4), kRed, 1.0f);
  loaded->RenderToTexture(0.0, 25.0);
  GLfloat colour[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(std::vector<GLfloat>(colour, colour + 4), (std::vector<GLfloat>{1.0f, 0.0f, 0.0f, 1.0f}));
  // The same red again, so the renderer sends no colour to GL. Had the model changed the current
  // colour, this rectangle would show it.
  m_renderer->FillRect(TRect(10, 10, 20, 20), kRed, 1.0f);
  m_renderer->EndFrame();
  EXPECT_EQ(WindowPixel(15, 15), (TRGB{255, 0, 0}));
}

TEST_F(ModelGLTest, ReleasingTheLastInstanceRemovesTheModel) {
  MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight));
  TGltfModel model = Cube();
  model.skeleton = true;
  model.animation = true;
  const wxString name = UseModel(model);
  TModelCache* cache = GetModelCache();
  ASSERT_NE(cache, nullptr);
  ASSERT_NE(cache->LoadModel(m_outfit.outfit, name), nullptr);
  TModelInstance* first = cache->CreateInstance(name, 0);
  TModelInstance* second = cache->CreateInstance(name, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetAnimationName(), "Wave");
  // The instance shows the model's own picture and has none of its own, so instances of one model
  // share a render target.
  EXPECT_EQ(first->GetPicture(), cache->FindModel(name)->GetRenderPicture());
  // An unknown name gives null and does not load anything.
  EXPECT_EQ(cache->CreateInstance(name + "x", 0), nullptr);
  cache->ReleaseInstance(first);
  // One of the two instances is still alive, so the model has to stay.
  EXPECT_TRUE(cache->HasModel(name));
  cache->ReleaseInstance(second);
  EXPECT_FALSE(cache->HasModel(name));
  // Releasing null is allowed and does nothing.
  cache->ReleaseInstance(nullptr);
  m_log.Clear();
  ASSERT_NE(cache->LoadModel(m_outfit.outfit, name), nullptr);
  // The log line proves that the file was read again; a model still in the cache would be returned
  // without it.
  EXPECT_TRUE(m_log.Contains("Loading model \"" + name.ToStdString() + "\"."));
}

TEST_F(ModelGLTest, DamagedModelFileGivesTheWarningAndNoModel) {
  MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight));
  struct TCase {
    const char* what;
    std::string text;
  };
  const TCase cases[] = {
      {"not a model", "hello"},
      {"cut short", WriteGltf(Cube()).substr(0, 200)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases use the same path, so a broken model left in the cache by the first would get in
    // the way of the second. The HasModel check below rules that out.
    const std::string path = m_dir.File("broken.gltf");
    std::ofstream(path, std::ios::binary) << c.text;
    m_outfit.outfit.SetPath(kOutfitFieldModelFile, wxFileName(path), kSetModeQuiet);
    m_log.Clear();
    const wxString name = wxFileName(path).GetFullPath();
    EXPECT_EQ(Load(name), nullptr);
    EXPECT_TRUE(m_log.Contains("Loading of model \"" + name.ToStdString() + "\" failed."));
    EXPECT_FALSE(GetModelCache()->HasModel(name));
  }
  EXPECT_EQ(Load(m_dir.File("absent.gltf")), nullptr);
}

TEST_F(ModelGLTest, DemoFigureLoadsFromItsFileAndFromThePackedGame) {
  MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight));
  const wxString demo = NAR_DEMO_DIR;
  const wxString plain = wxFileName(demo + "/models/figure.gltf").GetFullPath();
  m_outfit.outfit.SetPath(kOutfitFieldModelFile, wxFileName(plain), kSetModeQuiet);
  TModel* model = Load(plain);
  ASSERT_NE(model, nullptr) << testing::PrintToString(m_log.Warnings());
  model->SetTextures({wxFileName(demo + "/models/figure_body.png")});
  EXPECT_GE(model->GetMaterialTexture(0), 0);
  TModelInstance* wave = GetModelCache()->CreateInstance(plain, 0);
  EXPECT_EQ(wave->GetAnimationName(), "Wave");
  // The animation is 1000 ticks long, so at 1000 ticks per second it lasts 1000 ms.
  wave->SetTicksPerSecond(1000.0);
  EXPECT_EQ(wave->GetDurationMs(), 1000);
  wave->Activate();
  wave->SetDirection(-90.0f);
  wave->Render(250.0);
  const TRenderedPicture picture(wave->GetTexture());
  // The figure covers a good part of its picture, its origin among it.
  int32_t covered = 0, minX = 1024, maxX = 0, minY = 1024, maxY = 0;
  // Every fourth pixel both ways gives 256 * 256 = 65536 samples, so more than 1000 covered ones
  // are about 1.5 % of the picture. If none is covered, minX stays at 1024 and maxX at 0, and the
  // anchor check fails as well.
  for (int32_t y = 0; y < kModelPictureSize; y += 4) {
    for (int32_t x = 0; x < kModelPictureSize; x += 4) {
      if (picture.At(x, y).a > 0.99f) {
        ++covered;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    }
  }
  const TPoint anchor = wave->GetAnchorPoint();
  EXPECT_GT(covered, 1000) << anchor.x << "," << anchor.y << " in " << minX << ".." << maxX << ", " << minY << ".."
                           << maxY;
  EXPECT_TRUE(minX <= anchor.x && anchor.x <= maxX && minY <= anchor.y && anchor.y <= maxY)
      << anchor.x << "," << anchor.y << " in " << minX << ".." << maxX << ", " << minY << ".." << maxY;

  // In the packed game the figure is an entry, named by its path code.
  const wxFileName project = OpenPackedGameProject(wxFileName(demo, "demo.nar"), kDefaultPackedGamePassword);
  ASSERT_TRUE(project.IsOk());
  const TComposedFile& container = TComposedFileManager::GetMainContainer();
  wxString code;
  // The path code contains the entry's index, which is not known here, so the indices are tried in
  // turn: entry 3 would be "#00003#" at the end. The search stops at the first entry that reads as
  // glTF.
  for (int i = 0; i < container.GetEntryCount() && code.empty(); ++i) {
    const wxString candidate = wxString::Format("models/figure.gltf#q#-01#%05d#", i);
    TMemoryFile bytes;
    // The length is tested before the comparison reads 9 bytes, the length of the expected
    // beginning.
    if (container.ReadEntry(bytes, wxFileName(candidate), i) && bytes.GetLength() > 9 &&
        std::string(reinterpret_cast<const char*>(bytes.GetBuffer()), 9) == "{\"asset\":") {
      code = candidate;
    }
  }
  ASSERT_FALSE(code.empty());
  m_outfit.outfit.SetPath(kOutfitFieldModelFile, wxFileName(code), kSetModeQuiet);
  TModel* packed = Load(code);
  ASSERT_NE(packed, nullptr) << testing::PrintToString(m_log.Warnings());
  // The first model is still in the cache, because its instance was not released, so the two can
  // be compared.
  EXPECT_EQ(packed->GetMeshes().size(), model->GetMeshes().size());
  EXPECT_NE(packed->GetAnimator(), nullptr);
  // The containers are global, so the packed game would otherwise stay open for the tests that
  // follow.
  TComposedFileManager::FreeContainers();
}

}  // namespace
