// The scene control through the test game: draw order, hit tests, brightness
// and light colour, the scene-effect fade and the reactions to its row.
#include "app/game_control.h"
#include "graphics/g_particle_system.h"
#include "graphics/gl_test_window.h"
#include "graphics/particle_emitter.h"
#include "graphics/picture_format.h"
#include "graphics/picture_io.h"
#include "graphics/picture_mem.h"
#include "harness/element_test_control.h"
#include "harness/project_builder.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/log_capture.h"
#include "support/recording_sound.h"
#include "world/command_state.h"
#include "world/g_animation.h"
#include "world/g_character.h"
#include "world/g_scene.h"
#include "world/m_object.h"
#include "world/managed_object.h"
#include "world/running_animations.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A scene element with a chosen draw-order key and a square clickable area.
class TSceneElement : public TManagedObject {
 public:
  // The key goes straight into the base's m_drawOrder, so a test picks it freely. UpdateDrawOrder
  // sorts by it only for elements with a marked animation; see Mark.
  TSceneElement(const TNarravelleObject& row, int32_t drawOrder) : TManagedObject(row) { m_drawOrder = drawOrder; }
  void SetSquare(const TPoint& topLeft, int32_t size) {
    // The corners run round the square from the top left, so the edges do not cross. (0, 0) with
    // size 100 gives (0, 0), (100, 0), (100, 100), (0, 100), in content coordinates, not screen
    // coordinates.
    SetPolygon(TPointList{topLeft, TPoint(topLeft.x + size, topLeft.y), TPoint(topLeft.x + size, topLeft.y + size),
                          TPoint(topLeft.x, topLeft.y + size)});
  }
  // Records the call instead of starting an animation, so that a test can tell both when the scene
  // notifies its elements and how often.
  void ShowSceneEffectAnimation(bool show) override { shown.push_back(show); }
  std::vector<bool> shown;
};

// Counts the notifications of one field of a row.
class TFieldCounter : public TEventHandlerInterface {
 public:
  // The counter keeps its own copy of the row object but registers itself by plain pointer, so it
  // must not be moved or copied while it is registered.
  TFieldCounter(const TNarravelleObject& row, int32_t fieldId) : m_row(row), m_fieldId(fieldId) {
    m_row.RegisterEventHandler(this, kEventFieldChanged);
  }
  // Takes the pointer back before the counter goes. Without this the next change of the row would
  // call a destroyed object. m_row still exists here, since members are destroyed after the
  // destructor body.
  ~TFieldCounter() override { m_row.UnregisterEventHandler(this); }
  void OnFieldChanged(int32_t /*eventType*/, int32_t fieldId, TNarravelleObject* /*relatedObject*/) override {
    // A handler hears the changes of the row's other fields as well, so the field is compared
    // here; a change of another field adds 0.
    count += fieldId == m_fieldId ? 1 : 0;
  }
  int32_t count = 0;

 private:
  TNarravelleObject m_row;
  int32_t m_fieldId;
};

// Writes a PNG whose left half has one colour and right half another
// (0x00BBGGRR) and returns its path.
wxString TwoColourPicture(const std::string& directory, const wxString& name, int32_t width, int32_t height,
                          uint32_t left, uint32_t right) {
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // width / 2 is an integer division: in a picture 8 wide, x 0 to 3 take the left colour and x
      // 4 to 7 the right one.
      const uint32_t colour = x < width / 2 ? left : right;
      // Rows lie one after another without padding, four bytes to a pixel: at width 8 the pixel
      // (2, 1) starts at byte (1 * 8 + 2) * 4 = 40. The cast keeps the product in size_t.
      uint8_t* pixel = &pixels[(size_t(y) * width + x) * 4];
      // The lowest byte is red, so 0x102030 is stored as 0x30, 0x20, 0x10 and then 255 for an
      // opaque pixel.
      pixel[0] = uint8_t(colour);
      pixel[1] = uint8_t(colour >> 8);
      pixel[2] = uint8_t(colour >> 16);
      pixel[3] = 255;
    }
  }
  TPictureMEM picture;
  picture.AttachPixels(pixels.data(), width, height, true, true, false);
  const wxString path = wxString::FromUTF8(directory.c_str()) + "/" + name + ".png";
  TPicturePNG writer;
  writer.Write(wxFileName(path), picture, width, height, 4, true);
  return path;
}

// An emitter that sends out one long-lived particle per step, so that its
// particle count counts the steps.
const TParticleEmitter* AddCountingEmitter(TParticleSystem& system) {
  auto emitter = std::make_unique<TParticleEmitter>();
  emitter->Init(1000, 0);
  emitter->SetPointSource({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.0f, 0.0f);
  emitter->SetLife(1000, 1000);
  emitter->SetRate(1.0f);
  // The plain pointer has to be taken before the move, which leaves the unique_ptr empty. The
  // system owns the emitter from then on, so the pointer is good only as long as the system keeps
  // it.
  const TParticleEmitter* counted = emitter.get();
  system.AddEmitter(std::move(emitter));
  return counted;
}

// Returns copies in drawing order, so the result stays usable after the renderer's calls are
// cleared; ShownSceneTest::Drawn depends on that.
std::vector<TRenderCall> CallsOf(TRecordingRenderer& renderer, TRenderCall::TKind kind) {
  std::vector<TRenderCall> calls;
  for (const TRenderCall& call : renderer.Calls()) {
    if (call.kind == kind) {
      calls.push_back(call);
    }
  }
  return calls;
}

// Tests a scene of its own rather than the one of the game control. The members are built in
// declaration order, the game first and the scene last, and destroyed the other way round, so the
// scene goes while the game and its row still exist.
class SceneTest : public ::testing::Test {
 protected:
  SceneTest() : build(game.Game(), game.Directory().Path()), row(build.Scene("Garden")) {
    scene.AttachSceneRow(row);
    scene.Reset(640, 480);
  }
  // Runs before the members are destroyed, so the animations started by Mark are cleared while the
  // elements they were attached to still exist.
  ~SceneTest() override { ClearRunningAnimations(); }

  // The scene owns the element; the returned pointer is valid until the scene deletes it. The
  // element joins the end of the object list, but a test that looks at the draw list calls
  // UpdateDrawOrder first.
  TSceneElement* Add(const wxString& name, int32_t drawOrder) {
    auto element = std::make_unique<TSceneElement>(build.Object(row, name), drawOrder);
    TSceneElement* raw = element.get();
    scene.AddObject(std::move(element));
    return raw;
  }
  // Gives the element a current animation whose row is marked for the draw list.
  void Mark(TSceneElement* element) {
    // The animation needs three things to count as the current one: the link in the element's row,
    // a running animation, and the attachment of the two. The last check confirms that the scene
    // will see the mark. The function returns void because the ASSERT macros require it.
    TNarravelleObject animation = build.Animation(*element, kObjectFieldAnimations, "Sway", {0xFF}, 4, 4);
    animation.SetBool(kAnimationFieldMarked, true, kSetModeQuiet);
    element->SetLink(kObjectFieldAnimation, animation, false);
    TGAnimation* running = StartAnimation(animation, element, false, 100);
    ASSERT_NE(running, nullptr);
    element->AttachAnimation(running);
    ASSERT_TRUE(element->HasMarkedAnimation());
  }
  std::vector<std::string> DrawListNames() const {
    std::vector<std::string> names;
    for (const TManagedObject* element : scene.GetDrawList()) {
      names.push_back(element->GetName().ToStdString());
    }
    return names;
  }

  TElementTestGame game;
  TProjectBuilder build;
  TNarravelleObject row;
  THScene scene;
};

// A marked object goes before the first unmarked one whose key is not smaller, and the unmarked
// ones keep their list order. The keys are A 100, B 50, C 300: a marked 80 stops at A although B
// has the smaller 50, 200 passes A and B and stops at C, and 400 finds none and goes last.
TEST_F(SceneTest, MarkedObjectsAreMergedAmongUnmarkedOnesByKey) {
  struct TCase {
    const char* description;
    int32_t markedKey;  // -1: nothing marked
    std::vector<std::string> order;
  };
  const TCase cases[] = {
      {"behind everything", 80, {"M", "A", "B", "C"}},
      {"between B and C", 200, {"A", "B", "M", "C"}},
      {"an equal key goes first", 100, {"M", "A", "B", "C"}},
      {"after everything", 400, {"A", "B", "C", "M"}},
      {"nothing marked keeps list order", -1, {"A", "B", "C", "M"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    // A new scene for each case, since an object added in one case would otherwise still be in the
    // list of the next.
    THScene fresh;
    fresh.AttachSceneRow(build.Scene(c.description));
    TSceneElement* a = nullptr;
    auto add = [&](const wxString& name, int32_t key) {
      // The element rows hang on the fixture's row and not on the fresh scene's. That does not
      // matter here, because AddObject puts the element into the list directly.
      auto element = std::make_unique<TSceneElement>(build.Object(row, name), key);
      TSceneElement* raw = element.get();
      fresh.AddObject(std::move(element));
      return raw;
    };
    a = add("A", 100);
    add("B", 50);
    add("C", 300);
    // Without a mark M gets 10, the smallest key of the four, so its place at the end shows that
    // the key of an unmarked object is not used for sorting.
    TSceneElement* m = add("M", c.markedKey < 0 ? 10 : c.markedKey);
    if (c.markedKey >= 0) {
      Mark(m);
    }
    fresh.UpdateDrawOrder();
    std::vector<std::string> names;
    for (const TManagedObject* element : fresh.GetDrawList()) {
      names.push_back(element->GetName().ToStdString());
    }
    EXPECT_EQ(names, c.order);
    // Sorting the draw list must not disturb the lookup by row.
    EXPECT_EQ(fresh.FindObject(*a), a);
  }
}

// First and Second have the same key 70 and Wall stands between them in the list. Both move in
// front of Wall's 100, and Second must not overtake First, although an equal key does go before an
// unmarked object.
TEST_F(SceneTest, EqualKeysOfMarkedObjectsKeepListOrder) {
  TSceneElement* first = Add("First", 70);
  Add("Wall", 100);
  TSceneElement* second = Add("Second", 70);
  Mark(first);
  Mark(second);
  scene.UpdateDrawOrder();
  EXPECT_EQ(DrawListNames(), (std::vector<std::string>{"First", "Second", "Wall"}));
}

// The squares overlap from 50 to 100. Front comes later in the draw list and so lies on top, which
// means the hit test has to search from the end of the list.
TEST_F(SceneTest, TheTopmostVisibleHitWins) {
  TSceneElement* back = Add("Back", 10);
  TSceneElement* front = Add("Front", 20);
  back->SetSquare(TPoint(0, 0), 100);
  front->SetSquare(TPoint(50, 50), 100);
  scene.UpdateDrawOrder();

  EXPECT_EQ(scene.GetObjectAt(TPoint(60, 60)), front);
  EXPECT_EQ(scene.GetObjectAt(TPoint(20, 20)), back);
  EXPECT_EQ(scene.GetObjectAt(TPoint(300, 300)), nullptr);

  // Scrolled 40 to the right, the screen point (20, 60) lies on the content
  // point (60, 60).
  EXPECT_EQ(scene.GetObjectAt(TPoint(20, 60)), back);
  // A content 1280 wide in a view of 640 leaves 640 to scroll, so the position 40 set below lies
  // within the range.
  scene.SetScrollArea(TRect(0, 0, 1280, 480), 1280, 480);
  scene.SetVisibleSize(640, 480);
  scene.SetScrollX(40.0f);
  EXPECT_EQ(scene.GetObjectAt(TPoint(20, 60)), front);

  // The same point hit the front element a moment ago, so the null comes from the hidden scene
  // alone.
  scene.SetVisible(false);
  EXPECT_EQ(scene.GetObjectAt(TPoint(20, 60)), nullptr);
}

TEST_F(SceneTest, ADeletedObjectLeavesTheDrawListAtOnce) {
  TSceneElement* gone = Add("Gone", 10);
  Add("Stays", 20);
  scene.UpdateDrawOrder();
  // UpdateDrawOrder is deliberately not called again: the draw list holds plain pointers, and an
  // entry left in it until the next update would point to a destroyed element.
  scene.DeleteObject(gone);
  EXPECT_EQ(DrawListNames(), std::vector<std::string>{"Stays"});
}

TEST_F(SceneTest, BrightnessIsKeptInRangeAndTintsWithoutAMap) {
  struct TCase {
    int32_t stored;
    int32_t writtenBack;
    uint32_t light;
  };
  // The grey is 255 times the share, cut to a whole number: 50 gives 127.5, so 0x7F in each colour
  // byte. Values outside 0 to 100 are brought to the nearer end first.
  const TCase cases[] = {
      {50, 50, 0xFF7F7F7F},
      {150, 100, 0xFFFFFFFF},  // would wrap the grey byte to a darker 126
      {-20, 0, 0xFF000000},
      {100, 100, 0xFFFFFFFF},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.stored);
    // The notifying mode is what makes the scene read the field and write the corrected value
    // back, so the row can be checked right afterwards.
    row.SetInt(kSceneFieldBrightness, c.stored, kSetModeChanged);
    EXPECT_EQ(row.GetInt(kSceneFieldBrightness), c.writtenBack);
    EXPECT_EQ(scene.GetLightColour(TPoint(10, 10)), c.light);
  }
  // A stored value read without notification is kept in range as well.
  row.SetInt(kSceneFieldBrightness, 150, kSetModeQuiet);
  // The quiet write did not reach the scene, so the value is fetched by hand: 150 becomes 1.0 and
  // not 1.5.
  scene.ReadBrightness();
  EXPECT_FLOAT_EQ(scene.GetBrightness(), 1.0f);
}

TEST_F(SceneTest, TheBackgroundIsPaintedInTheBrightnessGrey) {
  row.SetSprite(kSceneFieldBackground, TSprite(wxFileName(build.Picture("Lawn", 16, 8, 0xFF))), kSetModeQuiet);
  // The sprite was set quietly, so the scene has not heard of it and the picture must be loaded
  // explicitly. The brightness below is set with notification and needs no such call.
  scene.LoadBackground();
  row.SetInt(kSceneFieldBrightness, 50, kSetModeChanged);
  game.Renderer().ClearCalls();
  scene.Paint();
  std::vector<uint32_t> colours;
  for (const TRenderCall& call : game.Renderer().Calls()) {
    if (call.kind == TRenderCall::eDrawPicture) {
      colours.push_back(call.colour);
    }
  }
  // The scene has no objects, so the background is the single picture drawn. The picture itself is
  // not darkened; the grey goes along as the colour of the draw call.
  EXPECT_EQ(colours, std::vector<uint32_t>{0xFF7F7F7F});
}

TEST_F(SceneTest, AMissingOrDamagedBrightnessMapMeansNoMap) {
  const wxString light = build.Picture("Light", 8, 8, 0x40);
  // Set quietly, so that the load happens in the explicit call below and its result can be
  // checked.
  row.SetPath(kSceneFieldBrightnessMap, wxFileName(light), kSetModeQuiet);
  {
    // No background: no size to scale the map with.
    TLogCapture log;
    EXPECT_FALSE(scene.LoadBrightnessMap());
    EXPECT_FALSE(scene.HasBrightnessMap());
    EXPECT_EQ(log.Errors(), std::vector<std::string>{wxString::Format("The brightness map \"%s\" of scene \"Garden\" "
                                                                      "is ignored: the scene has no background size.",
                                                                      light)
                                                         .ToStdString()});
  }
  row.SetSprite(kSceneFieldBackground, TSprite(wxFileName(build.Picture("Lawn", 16, 8, 0xFF))), kSetModeQuiet);
  scene.LoadBackground();
  EXPECT_TRUE(scene.LoadBrightnessMap());
  row.SetInt(kSceneFieldBrightness, 100, kSetModeChanged);
  // The exact value does not matter here, it is only compared with the point far outside. The map
  // is one even colour, so whichever edge pixel is taken must give the same light.
  const uint32_t inside = scene.GetLightColour(TPoint(3, 3));
  EXPECT_NE(inside, 0u);
  // Far outside the scene the nearest edge pixel counts.
  EXPECT_EQ(scene.GetLightColour(TPoint(-500, 100000)), inside);

  const wxString damaged = wxFileName(game.Directory().Path(), "Damaged.png").GetFullPath();
  // The file begins with the PNG signature but holds no picture data after it. The temporary
  // stream is closed at the end of the statement, so the file is complete before the scene tries
  // to read it.
  std::ofstream(damaged.ToStdString()) << "\x89PNG\r\n\x1a\nnot a picture";
  TLogCapture log;
  // A good map is loaded at this point. The failed load must drop it too; otherwise the scene
  // would go on being lit by the map of the previous path.
  row.SetPath(kSceneFieldBrightnessMap, wxFileName(damaged), kSetModeChanged);
  EXPECT_FALSE(scene.HasBrightnessMap());
  EXPECT_EQ(log.Errors(), std::vector<std::string>{wxString::Format("The brightness map \"%s\" of scene \"Garden\" "
                                                                    "cannot be read; the scene is lit evenly.",
                                                                    damaged)
                                                       .ToStdString()});
  EXPECT_EQ(scene.GetLightColour(TPoint(3, 3)), 0xFFFFFFFFu);
}

TEST_F(SceneTest, EffectFadeCarriesTheReachedShareOver) {
  TSceneElement* element = Add("Statue", 10);
  scene.UpdateDrawOrder();

  // A fade of no length is complete at the first update: the value is 1 and the state 2, and the
  // element has been told once to show its animation.
  scene.StartEffectFade(true, 0);
  scene.UpdateEffectFade();
  EXPECT_EQ(element->shown, std::vector<bool>{true});
  EXPECT_FLOAT_EQ(scene.GetEffectFadeValue(), 1.0f);
  EXPECT_EQ(scene.GetEffectFadeState(), 2);

  scene.StartEffectFade(true, 500);  // already on: ignored
  EXPECT_EQ(scene.GetEffectFadeState(), 2);

  // From the full value, 300 of 1000 ms take away 0.3. The element has not been told to hide,
  // since its animation must stay visible while it fades out.
  scene.StartEffectFade(false, 1000);
  game.Clock().Advance(300);
  scene.UpdateEffectFade();
  EXPECT_NEAR(scene.GetEffectFadeValue(), 0.7f, 1e-6);
  EXPECT_EQ(element->shown, std::vector<bool>{true});

  // Turning round in the middle continues from 0.7, and the update without elapsed time shows that
  // the value does not jump. Only the remaining 0.3 has to be covered, so 300 ms of the 1000 are
  // enough: 0.85 after 150 ms and 1.0 after another 150.
  scene.StartEffectFade(true, 1000);
  scene.UpdateEffectFade();
  EXPECT_NEAR(scene.GetEffectFadeValue(), 0.7f, 1e-6);
  game.Clock().Advance(150);
  scene.UpdateEffectFade();
  EXPECT_NEAR(scene.GetEffectFadeValue(), 0.85f, 1e-6);
  game.Clock().Advance(150);
  scene.UpdateEffectFade();
  EXPECT_FLOAT_EQ(scene.GetEffectFadeValue(), 1.0f);
  EXPECT_EQ(scene.GetEffectFadeState(), 2);

  scene.StartEffectFade(false, 200);
  game.Clock().Advance(200);
  scene.UpdateEffectFade();
  EXPECT_FLOAT_EQ(scene.GetEffectFadeValue(), 0.0f);
  EXPECT_EQ(scene.GetEffectFadeState(), 0);
  // The three entries are the first fade-in, the fade-in that turned the fade-out round, and the
  // end of the last fade-out. The fade-out that was broken off left no entry.
  EXPECT_EQ(element->shown, (std::vector<bool>{true, true, false}));

  scene.StartEffectFade(false, 200);  // already off: ignored
  EXPECT_EQ(scene.GetEffectFadeState(), 0);
}

TEST_F(SceneTest, ShowingASceneTakesItsSettingsAndMovesTheRegistration) {
  TNarravelleObject pond = build.Scene("Pond");
  pond.SetSprite(kSceneFieldBackground, TSprite(wxFileName(build.Picture("Water", 32, 16, 0xFF))), kSetModeQuiet);
  // A stored brightness above 100 comes in without notification.
  pond.SetInt(kSceneFieldBrightness, 150, kSetModeQuiet);
  pond.SetBool(kSceneFieldBorderScrolling, true, kSetModeQuiet);
  build.Object(pond, "Duck");
  // The view is smaller than the 32 x 16 background. The visible size is taken from here, while
  // the scroll area, which the row leaves unset, becomes the whole background.
  game.Elements().SetGameSize(16, 16);

  // Everything above was written quietly, so the values checked below come from ShowScene reading
  // the row and not from notifications.
  scene.ShowScene(pond, false);
  EXPECT_EQ(game.Game().GetGameObject().GetLinkedObject(kGameFieldCurrentScene), pond);
  EXPECT_FLOAT_EQ(scene.GetBrightness(), 1.0f);
  EXPECT_TRUE(scene.HasBorderScrolling());
  EXPECT_EQ(scene.GetScrollArea(), TRect(0, 0, 32, 16));
  EXPECT_EQ(scene.GetVisibleSize(), TSize(16, 16));
  ASSERT_EQ(scene.GetObjects().size(), 1u);
  EXPECT_EQ(scene.GetObjects().front()->GetName(), "Duck");
  EXPECT_FALSE(scene.IsMenuActive());
  EXPECT_EQ(scene.GetPlayableScene(), pond);

  // Only the shown row's changes reach the scene.
  row.SetInt(kSceneFieldBrightness, 30, kSetModeChanged);
  // The fixture attached this row first. Had ShowScene kept its registration, the 30 would now
  // darken the pond.
  EXPECT_FLOAT_EQ(scene.GetBrightness(), 1.0f);
  pond.SetInt(kSceneFieldBrightness, 40, kSetModeChanged);
  EXPECT_FLOAT_EQ(scene.GetBrightness(), 0.4f);

  // An empty row changes nothing.
  scene.ShowScene(TNarravelleObject(), false);
  EXPECT_EQ(game.Game().GetGameObject().GetLinkedObject(kGameFieldCurrentScene), pond);
}

TEST_F(SceneTest, RowChangesReachTheMusicAndTheScrolling) {
  // Volume and balance are written before the path and without notification, because the change of
  // the path starts the music with whatever the row holds at that moment.
  row.SetInt(kSceneFieldMusicVolume, 70, kSetModeQuiet);
  row.SetInt(kSceneFieldMusicBalance, -20, kSetModeQuiet);
  const wxString music = build.Picture("Tune", 1, 1, 0);  // any existing file
  row.SetPath(kSceneFieldMusic, wxFileName(music), kSetModeChanged);
  const std::vector<TPlayRequest> requests = game.Sound().GetPlayRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].loop);
  EXPECT_TRUE(requests[0].fadeIn);
  EXPECT_EQ(requests[0].volume, 70);
  EXPECT_EQ(requests[0].balance, -20);

  row.SetBool(kSceneFieldBorderScrolling, true, kSetModeChanged);
  EXPECT_TRUE(scene.HasBorderScrolling());
  row.SetRect(kSceneFieldScrollArea, TRect(10, 0, 300, 200), kSetModeChanged);
  EXPECT_EQ(scene.GetScrollArea(), TRect(10, 0, 300, 200));
}

TEST_F(SceneTest, ABrightnessMapIsSampledAtTheScaledPointAndScaledByTheBrightness) {
  // A 16 x 8 background with an 8 x 4 map: the ratios are one half.
  row.SetSprite(kSceneFieldBackground, TSprite(wxFileName(build.Picture("Lawn", 16, 8, 0xFF))), kSetModeQuiet);
  // The background must be loaded before the map's path is set: the map is scaled by the ratio of
  // the two sizes, and without a background size it is ignored.
  scene.LoadBackground();
  const wxString map = TwoColourPicture(game.Directory().Path(), "Light", 8, 4, 0x102030, 0xC0B0A0);
  row.SetPath(kSceneFieldBrightnessMap, wxFileName(map), kSetModeChanged);
  ASSERT_TRUE(scene.HasBrightnessMap());
  struct TCase {
    TPoint point;
    int32_t brightness;
    uint32_t light;
  };
  // Light from a map has no alpha byte, unlike the plain grey with its 0xFF on top. At brightness
  // 50 the bytes C0, B0, A0 become 60, 58, 50.
  const TCase cases[] = {
      {{3, 3}, 100, 0x102030},          // map (1, 1)
      {{10, 6}, 100, 0xC0B0A0},         // map (5, 3)
      {{7, 0}, 100, 0x102030},          // 3.5 truncates to the left half
      {{8, 0}, 100, 0xC0B0A0},          // map (4, 0)
      {{-500, 100000}, 100, 0x102030},  // clamped to (0, 3)
      {{100000, -5}, 100, 0xC0B0A0},    // clamped to (7, 0)
      {{10, 6}, 50, 0x605850},          // each channel halved
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y << " at " << c.brightness);
    row.SetInt(kSceneFieldBrightness, c.brightness, kSetModeChanged);
    EXPECT_EQ(scene.GetLightColour(c.point), c.light);
  }
  // An emptied path leaves the scene without a map.
  row.SetPath(kSceneFieldBrightnessMap, wxFileName(), kSetModeChanged);
  EXPECT_FALSE(scene.HasBrightnessMap());
  // The last case left the brightness at 50, so without the map the scene returns to the grey
  // 0x7F, now with the alpha byte.
  EXPECT_EQ(scene.GetLightColour(TPoint(10, 6)), 0xFF7F7F7Fu);
}

TEST_F(SceneTest, AnOutOfRangeBrightnessIsWrittenBackWithoutASecondNotification) {
  row.SetSprite(kSceneFieldBackground, TSprite(wxFileName(build.Picture("Lawn", 16, 8, 0xFF))), kSetModeQuiet);
  scene.LoadBackground();
  // Notified side by side with the scene. The scene corrects 150 to 100 inside the notification;
  // if it wrote that back with another notification, the count would be 2 and the scene would call
  // itself again.
  TFieldCounter counter(row, kSceneFieldBrightness);
  row.SetInt(kSceneFieldBrightness, 150, kSetModeChanged);
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(row.GetInt(kSceneFieldBrightness), 100);
  game.Renderer().ClearCalls();
  scene.Paint();
  const std::vector<TRenderCall> drawn = CallsOf(game.Renderer(), TRenderCall::eDrawPicture);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].colour, 0xFFFFFFFFu);
}

TEST_F(SceneTest, ParticlesStepEvery25MillisecondsFromTheGameCentre) {
  TNarravelleObject container =
      game.Game().CreateObject(kTableParticleContainers, game.Game().GetGameObject(), kGameFieldParticleContainers);
  // Odd sizes: each half is truncated.
  game.Elements().SetGameSize(641, 481);
  scene.SetParticles(container);
  ASSERT_TRUE(scene.HasParticles());
  // Six steps are made in this test and a particle lives for 1000, so none dies and the growth of
  // the count equals the number of steps.
  const TParticleEmitter* counted = AddCountingEmitter(*scene.GetParticleSystem());
  struct TCase {
    int64_t ms;
    int32_t steps;
  };
  // 80 ms: three steps, 5 kept, so 19 more make none and one more makes a
  // step; 50 ms: one step, 25 kept, which make a step without more time.
  for (const TCase& c : {TCase{80, 3}, TCase{19, 0}, TCase{1, 1}, TCase{50, 1}, TCase{0, 1}}) {
    // The difference is taken for each paint, because the particles of the earlier cases are still
    // counted.
    const int32_t before = counted->GetCount();
    game.Clock().Advance(c.ms);
    scene.Paint();
    EXPECT_EQ(counted->GetCount() - before, c.steps) << c.ms;
  }
  EXPECT_FALSE(CallsOf(game.Renderer(), TRenderCall::eDrawParticleSystem).empty());
  // 641 / 2 is 320 and 481 / 2 is 240. The y centre is negative because the particle system's y
  // axis runs against the screen's.
  EXPECT_FLOAT_EQ(scene.GetParticleSystem()->GetCentreX(), 320.0f);
  EXPECT_FLOAT_EQ(scene.GetParticleSystem()->GetCentreY(), -240.0f);

  // A scene without a container draws no particles.
  scene.SetParticles(TNarravelleObject());
  // The paints above have already recorded particle calls, which must go before their absence can
  // be checked.
  game.Renderer().ClearCalls();
  scene.Paint();
  EXPECT_TRUE(CallsOf(game.Renderer(), TRenderCall::eDrawParticleSystem).empty());
}

TEST_F(SceneTest, ANewMusicFileFinishesTheFadeAndFadesToTheNewMusic) {
  TSoundInterface& sound = *game.Control().GetSoundInterface();
  const wxString bird = build.Picture("Bird", 1, 1, 0);
  const wxString rain = build.Picture("Rain", 1, 1, 0);
  const wxString tune = build.Picture("Tune", 1, 1, 0);
  const wxString song = build.Picture("Song", 1, 1, 0);
  // Looks the sound up again at each call and returns a copy, so the state is the one at that
  // moment. Only the file name without directory and extension is compared. A sound that is gone
  // gives a record named "none", so a check on it fails plainly instead of crashing.
  auto find = [&](const wxString& path) {
    for (const TRecordedSound& recorded : game.Sound().GetSounds()) {
      if (wxFileName(recorded.name).GetName() == wxFileName(path).GetName()) {
        return recorded;
      }
    }
    TRecordedSound none;
    none.name = "none";
    return none;
  };
  // A fade-out in progress that marked the bird's song: finishing it first
  // removes the song.
  sound.PlaySound(wxFileName(bird), 100, 0, true, 1, false);
  sound.StartFade(2, 1000, true);
  row.SetInt(kSceneFieldMusicVolume, 70, kSetModeQuiet);
  row.SetPath(kSceneFieldMusic, wxFileName(tune), kSetModeChanged);
  EXPECT_EQ(find(bird).name, "none");
  EXPECT_EQ(game.Sound().GetFadeKind(), 4);
  EXPECT_FLOAT_EQ(game.Sound().GetFadeDuration(), 3000.0f);

  // Other sounds are not marked for fading out, the old music is.
  sound.FinishFade();
  // Rain starts after the tune and is no scene music. It tells a fade-out of the old music apart
  // from one that takes in whatever is playing.
  sound.PlaySound(wxFileName(rain), 100, 0, true, 1, false);
  row.SetPath(kSceneFieldMusic, wxFileName(song), kSetModeChanged);
  EXPECT_EQ(find(rain).fadeState, 0);
  EXPECT_EQ(find(tune).fadeState, 2);
  const std::vector<TPlayRequest> requests = game.Sound().GetPlayRequests();
  // The bird, the tune and the rain were requested before, so the song is looked for at the end of
  // the list.
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(wxFileName(requests.back().file).GetName(), "Song");
  EXPECT_TRUE(requests.back().loop);
  EXPECT_TRUE(requests.back().fadeIn);
  EXPECT_EQ(requests.back().kind, 0);
  EXPECT_EQ(requests.back().volume, 70);

  // Volume and balance reach the playing music.
  sound.FinishFade();
  // The music is already playing and no new request is made: the change goes to the running sound.
  // The row's balance from -100 to 100 becomes a share, so -50 arrives as -0.5.
  row.SetInt(kSceneFieldMusicVolume, 40, kSetModeChanged);
  row.SetInt(kSceneFieldMusicBalance, -50, kSetModeChanged);
  EXPECT_EQ(find(song).volume, 40);
  EXPECT_FLOAT_EQ(find(song).balance, -0.5f);
}

// A scene that records the rows it built objects for.
class TBuildingScene : public THScene {
 public:
  std::vector<std::string> built;

 protected:
  // BuildObjects comes here for a row that has no kept object. A name in built therefore means a
  // new object, and an empty list means that each row's object was reused.
  std::unique_ptr<TManagedObject> CreateObject(const TNarravelleObject& row) override {
    built.push_back(row.GetName().ToStdString());
    return std::make_unique<TSceneElement>(row, -1);
  }
};

// The hall has two objects, the yard one and the cellar none. The scene is declared last and so is
// destroyed before the rows and the game its objects belong to.
class SceneObjectListTest : public ::testing::Test {
 protected:
  SceneObjectListTest()
      : build(game.Game(), game.Directory().Path()),
        hall(build.Scene("Hall")),
        yard(build.Scene("Yard")),
        cellar(build.Scene("Cellar")) {
    build.Object(hall, "Lamp");
    build.Object(hall, "Rug");
    build.Object(yard, "Well");
  }
  // Shows the scene and returns the rows built anew for it.
  std::vector<std::string> Show(const TNarravelleObject& row) {
    // Cleared first, so the result names the rows of this call alone. The row must be attached
    // before BuildObjects, which reads the object list of the attached row.
    scene.built.clear();
    scene.AttachSceneRow(row);
    scene.BuildObjects();
    return scene.built;
  }

  TElementTestGame game;
  TProjectBuilder build;
  TNarravelleObject hall, yard, cellar;
  TBuildingScene scene;
};

TEST_F(SceneObjectListTest, ObjectsAreBuiltLastRowFirstSoTheFirstRowPaintsLast) {
  // The rows were created as Lamp, then Rug. None of them has a marked animation, so the draw list
  // below keeps the order of building.
  EXPECT_EQ(Show(hall), (std::vector<std::string>{"Rug", "Lamp"}));
  std::vector<std::string> drawn;
  for (const TManagedObject* element : scene.GetDrawList()) {
    drawn.push_back(element->GetName().ToStdString());
  }
  EXPECT_EQ(drawn, (std::vector<std::string>{"Rug", "Lamp"}));
}

TEST_F(SceneObjectListTest, KeptObjectsSurviveTheirCountOfSceneChanges) {
  struct TCase {
    const char* description;
    int32_t count;  // as the keep-loaded action part passes it: its number + 1
    std::vector<const char*> between;
    bool reused;
  };
  // The count is the number of scene changes an object survives, the return included. With count 2
  // and the yard between, the yard uses one and the hall the other, so the objects are still
  // there; with the cellar as well there would have to be three.
  const TCase cases[] = {
      {"count 1, straight back", 1, {}, true},
      {"count 1, one scene between", 1, {"Yard"}, false},
      {"count 2, one scene between", 2, {"Yard"}, true},
      {"count 2, two scenes between", 2, {"Yard", "Cellar"}, false},
      {"count 0 keeps nothing", 0, {"Yard", "Cellar"}, false},
      {"count -1 keeps nothing", -1, {"Yard"}, false},
      {"count 0, straight back", 0, {}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    TBuildingScene fresh;
    auto show = [&](const TNarravelleObject& row) {
      fresh.built.clear();
      fresh.AttachSceneRow(row);
      fresh.BuildObjects();
      return fresh.built;
    };
    show(hall);
    fresh.KeepLoaded(1, c.count);
    for (const char* name : c.between) {
      show(wxString(name) == "Yard" ? yard : cellar);
    }
    const std::vector<std::string> rebuilt = show(hall);
    // The hall has two rows, and reuse means that neither was built again; one new object would
    // already make the list non-empty.
    EXPECT_EQ(rebuilt.empty(), c.reused);
    for (const TManagedObject* object : fresh.GetObjects()) {
      // A reused object starts without a countdown. If the rest stayed, it would be kept again at
      // the next change though nobody asked for it.
      EXPECT_EQ(object->GetUnloadCountdown(), 0);
    }
    EXPECT_TRUE(fresh.GetKeptObjects().empty());
    // Two more changes with nothing kept leave no object behind.
    show(yard);
    show(cellar);
    EXPECT_TRUE(fresh.GetKeptObjects().empty());
  }
}

TEST_F(SceneObjectListTest, AReturnKeepsTheSameObjectAndItsRunningAnimation) {
  Show(hall);
  // The hall is built last row first, so the lamp from its first row stands at the end of the
  // list.
  TManagedObject* lamp = scene.GetObjects().back();
  ASSERT_EQ(lamp->GetName(), "Lamp");
  TNarravelleObject glow = build.Animation(*lamp, kObjectFieldAnimations, "Glow", {0xFF, 0x80}, 4, 4);
  lamp->SetLink(kObjectFieldAnimation, glow, false);
  TGAnimation* running = StartAnimation(glow, lamp, false, 100);
  ASSERT_NE(running, nullptr);
  lamp->AttachAnimation(running);
  scene.KeepLoaded(1, 2);
  Show(yard);
  // Lamp and Rug both wait here while the yard is shown. The plain pointer to the lamp stays valid
  // because the object is moved between the lists, not built again.
  ASSERT_EQ(scene.GetKeptObjects().size(), 2u);
  EXPECT_EQ(Show(hall), std::vector<std::string>{});
  EXPECT_EQ(scene.GetObjects().back(), lamp);
  EXPECT_EQ(lamp->GetCurrentAnimation(), running);
  // This fixture has no destructor that does it, so the test clears the animation itself while the
  // lamp it is attached to still exists.
  ClearRunningAnimations();
}

TEST_F(SceneObjectListTest, DeleteObjectsMakesTheNextBuildStartAfresh) {
  Show(hall);
  // Count 3 would easily outlast the yard and the return, so the new objects below can only come
  // from DeleteObjects.
  scene.KeepLoaded(1, 3);
  Show(yard);
  ASSERT_FALSE(scene.GetKeptObjects().empty());
  scene.DeleteObjects();
  EXPECT_TRUE(scene.GetKeptObjects().empty());
  EXPECT_EQ(Show(hall), (std::vector<std::string>{"Rug", "Lamp"}));

  // Kept objects that are scene objects go with the next release.
  scene.KeepLoaded(1, 3);
  scene.DeleteObjects();
  EXPECT_EQ(Show(hall), (std::vector<std::string>{"Rug", "Lamp"}));
}

TEST_F(SceneObjectListTest, BuildingResetsTheInteraction) {
  TNarravelleObject coin = build.Object(yard, "Coin");
  TNarravelleObject gate = build.Object(yard, "Gate");
  // Coin and gate belong to the yard, which is never shown here. The links are emptied by building
  // the hall, whichever scene their targets are in; otherwise a command begun in one scene would
  // go on in the next.
  game.Control().GetCommandState().SetUsedItem(coin, true);
  game.Game().GetGameObject().SetLink(kGameFieldTargetObject, gate, false);
  Show(hall);
  EXPECT_TRUE(game.Game().GetGameObject().GetLinkedObject(kGameFieldItemInUse).IsEmpty());
  EXPECT_TRUE(game.Game().GetGameObject().GetLinkedObject(kGameFieldTargetObject).IsEmpty());
}

TEST_F(SceneObjectListTest, ARowListedTwiceBuildsTwoObjectsAndTheFirstKeptOneIsReused) {
  TObjectList wells;
  yard.GetLinkedObjects(kSceneFieldObjects, kSortStored, wells);
  ASSERT_EQ(wells.size(), 1u);
  const TNarravelleObject well = wells[0];
  // Adds the same row to the list a second time instead of replacing the entry, which is what
  // makes the list hold the well twice.
  yard.SetLink(kSceneFieldObjects, well, false);
  EXPECT_EQ(Show(yard), (std::vector<std::string>{"Well", "Well"}));
  const std::vector<TManagedObject*> built = scene.GetObjects();
  ASSERT_EQ(built.size(), 2u);
  EXPECT_NE(built[0], built[1]);

  // Back to the same scene: both are reused, in the same order.
  scene.KeepLoaded(1, 1);
  EXPECT_EQ(Show(yard), std::vector<std::string>{});
  // Compares pointers: had the two objects changed places, the list would name the same rows and
  // still be unequal.
  EXPECT_EQ(scene.GetObjects(), built);

  // A scene listing the row once takes the first kept one; the other runs
  // its countdown out.
  TNarravelleObject pond = build.Scene("Pond");
  pond.SetLink(kSceneFieldObjects, well, false);
  scene.KeepLoaded(1, 1);
  // The pond takes built[0] and leaves built[1]. This change uses up the other one's count of 1,
  // so it is released and the kept list is empty straight away.
  EXPECT_EQ(Show(pond), std::vector<std::string>{});
  EXPECT_EQ(scene.GetObjects(), std::vector<TManagedObject*>{built[0]});
  EXPECT_TRUE(scene.GetKeptObjects().empty());
}

// The game control as the player has it, with a chosen game size: the scene
// objects ask it for the shown scene's brightness, fade and scroll position.
class TSizedControl : public THGameControl {
 public:
  using THGameControl::THGameControl;
  void SetGameSize(int32_t width, int32_t height) {
    m_gameWidth = width;
    m_gameHeight = height;
  }
};

// An opaque object of the scene with a size x size picture of one colour
// (0x00BBGGRR) at the position, clickable on the picture's square.
TNarravelleObject AddSquareObject(TProjectBuilder& build, const TNarravelleObject& scene, const wxString& name,
                                  const TPoint& position, int32_t size, uint32_t colour) {
  TNarravelleObject object = build.Object(scene, name);
  TNarravelleObject sprite = object.GetLinkedObject(kObjectFieldSprite);
  // A row that comes without a sprite gets one here; one that already has a sprite row keeps it
  // and has only its picture replaced.
  if (sprite.IsEmpty()) {
    sprite = build.Game().CreateObject(kTableSprites, object, kObjectFieldSprite);
  }
  TSprite picture(wxFileName(build.Picture(name, size, size, colour)));
  // The position is used again as the first corner of the clickable square below, so the visible
  // and the clickable area are the same content rectangle.
  picture.SetPosition(position);
  sprite.SetSprite(kSpriteFieldSprite, picture, kSetModeQuiet);
  object.SetPointList(kObjectFieldPolygons,
                      {position, TPoint(position.x + size, position.y), TPoint(position.x + size, position.y + size),
                       TPoint(position.x, position.y + size)},
                      kSetModeQuiet);
  // Visibility and fade target have the same value, so the object is fully opaque from the first
  // frame and has no fade to run.
  object.SetInt(kObjectFieldVisibility, 100, kSetModeQuiet);
  object.SetInt(kObjectFieldFadeTarget, 100, kSetModeQuiet);
  return object;
}

class ShownSceneTest : public ::testing::Test {
 protected:
  ShownSceneTest()
      : game([](std::unique_ptr<TSoundInterface> sound) { return std::make_unique<TSizedControl>(std::move(sound)); }),
        build(game.Game(), game.Directory().Path()),
        garden(build.Scene("Garden")),
        front(AddSquareObject(build, garden, "Front", TPoint(4, 4), 8, 0x0000FF)),
        back(AddSquareObject(build, garden, "Back", TPoint(30, 0), 8, 0x00FF00)) {
    // The view is 32 wide and the background 64, which leaves 32 to scroll sideways and nothing
    // downwards. The scene is not shown yet, so each test can still change the rows before its
    // ShowScene.
    static_cast<TSizedControl&>(game.Control()).SetGameSize(32, 32);
    garden.SetSprite(kSceneFieldBackground, TSprite(wxFileName(build.Picture("Lawn", 64, 32, 0xFFFFFF))),
                     kSetModeQuiet);
    garden.SetRect(kSceneFieldScrollArea, TRect(0, 0, 64, 32), kSetModeQuiet);
  }
  ~ShownSceneTest() override { ClearRunningAnimations(); }

  THScene& Scene() { return game.Control().GetScene(); }
  // The pictures drawn since the last call, in order.
  std::vector<TRenderCall> Drawn() {
    // The copies are made before the renderer is cleared. Clearing here means that each call
    // returns only what was drawn after the one before.
    std::vector<TRenderCall> drawn = CallsOf(game.Renderer(), TRenderCall::eDrawPicture);
    game.Renderer().ClearCalls();
    return drawn;
  }

  TTestGame game;
  TProjectBuilder build;
  // Members are initialised in this order, not in that of the constructor's list: the garden must
  // exist before its objects, and front before back makes it the first row, which is painted last
  // and lies on top.
  TNarravelleObject garden, front, back;
};

TEST_F(ShownSceneTest, TheFirstObjectRowPaintsLastInTheScenesBrightness) {
  garden.SetInt(kSceneFieldBrightness, 50, kSetModeQuiet);
  TNarravelleObject container =
      game.Game().CreateObject(kTableParticleContainers, game.Game().GetGameObject(), kGameFieldParticleContainers);
  garden.SetLink(kSceneFieldParticleContainer, container, false);
  Scene().ShowScene(garden, false);
  game.Renderer().ClearCalls();
  game.RunFrame(0);
  std::vector<std::string> order;
  std::vector<uint32_t> colours;
  for (const TRenderCall& call : game.Renderer().Calls()) {
    if (call.kind == TRenderCall::eDrawPicture) {
      // The pictures are told apart by where they land: the background is wider than the 8 of the
      // objects, and of these Front stands at x 4 and Back at x 30.
      order.push_back(call.destination.width > 8 ? "background" : call.destination.x == 4 ? "Front" : "Back");
      colours.push_back(call.colour);
    } else if (call.kind == TRenderCall::eDrawParticleSystem) {
      order.push_back("particles");
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"background", "Back", "Front", "particles"}));
  // Background and both objects, each in the grey of brightness 50. The particles are drawn by
  // another kind of call and add no colour here.
  EXPECT_EQ(colours, (std::vector<uint32_t>{0xFF7F7F7F, 0xFF7F7F7F, 0xFF7F7F7F}));
}

TEST_F(ShownSceneTest, ObjectsAreHitThroughTheScenesScrollPositionAndTheTargetFilter) {
  // At a factor of 50 the object moves half as far as the scene: scrolled by 20, it is shifted by
  // 10. Written before ShowScene, which builds the object from its row.
  back.SetInt(kObjectFieldScrollFactorX, 50, kSetModeQuiet);
  Scene().ShowScene(garden, false);
  Scene().SetScrollX(20.0f);
  ASSERT_EQ(game.Control().GetSceneScrollPosition(), TPoint(20, 0));
  // Screen x 22 is content x 42; the half scroll factor moves the point back
  // by 10, onto the back object at 30 to 38.
  TManagedObject* hit = Scene().GetObjectAt(TPoint(22, 4));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->GetName(), "Back");
  // The front object at content 4 to 12 lies off the left edge.
  EXPECT_EQ(Scene().GetObjectAt(TPoint(6, 6)), nullptr);
  // Scrolled back, the same screen point (6, 6) is again the content point (6, 6), inside Front's
  // square from 4 to 12.
  Scene().SetScrollX(0.0f);
  hit = Scene().GetObjectAt(TPoint(6, 6));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->GetName(), "Front");

  // A command used on characters only hits no object.
  TNarravelleObject verbs = build.Interface("Verbs");
  TNarravelleObject talk = build.Button(verbs, "Talk");
  talk.SetInt(kButtonFieldUseOn, 1, kSetModeQuiet);
  // Nothing has moved since the last hit on Front, so the null below comes from the command's
  // filter alone.
  game.Game().GetGameObject().SetLink(kGameFieldActiveCommand, talk, false);
  EXPECT_EQ(Scene().GetObjectAt(TPoint(6, 6)), nullptr);
}

TEST_F(ShownSceneTest, TheGameControlFindsTheShownScenesElementsAndItsMenuFlag) {
  TNarravelleObject pond = build.Scene("Pond");
  TNarravelleObject duck = AddSquareObject(build, pond, "Duck", TPoint(0, 0), 4, 0xFF0000);
  const TNarravelleObject heronRow = build.Character("Heron");
  // The character is placed in the pond and not in the garden that is shown first. Its pointer is
  // kept because the control takes over ownership.
  auto character = std::make_unique<THCharacter>(heronRow, pond);
  THCharacter* heron = character.get();
  game.Control().AddCharacter(std::move(character));
  Scene().ShowScene(garden, false);
  TGameControlInterface& control = game.Control();
  ASSERT_NE(control.FindSceneObject(front), nullptr);
  EXPECT_EQ(control.FindSceneObject(front)->GetName(), "Front");
  // The general search must return the very same object as the search in the scene, not a second
  // one for the same row.
  EXPECT_EQ(control.FindGameObject(back), control.FindSceneObject(back));
  EXPECT_EQ(control.FindSceneObject(duck), nullptr);  // not in the shown scene
  EXPECT_EQ(control.FindGameObject(TNarravelleObject()), nullptr);
  // A character is found wherever it is; the scene's elements are only those
  // of the shown scene.
  EXPECT_EQ(control.FindSceneObject(heronRow), nullptr);
  EXPECT_EQ(control.FindGameObject(heronRow), heron);
  EXPECT_EQ(control.FindGameObject(build.Character("Nobody")), nullptr);
  EXPECT_FALSE(control.IsMenuActive());

  pond.SetBool(kSceneFieldIsMenu, true, kSetModeQuiet);
  // Changing the scene exchanges the results: the duck is found and the front object no longer.
  // The heron, which stands in the pond, now also counts as an element of the shown scene.
  Scene().ShowScene(pond, false);
  EXPECT_TRUE(control.IsMenuActive());
  ASSERT_NE(control.FindSceneObject(duck), nullptr);
  EXPECT_EQ(control.FindSceneObject(front), nullptr);
  EXPECT_EQ(control.FindSceneObject(heronRow), heron);
}

TEST_F(ShownSceneTest, EffectAnimationsFollowTheScenesEffectFade) {
  TNarravelleObject shine = build.Animation(front, kObjectFieldAnimations, "Shine", {0xFF0000}, 2, 2);
  shine.SetInt(kAnimationFieldLoops, 0, kSetModeQuiet);  // endless
  front.SetLink(kObjectFieldEffectAnimation, shine, false);
  front.SetPoint(kObjectFieldEffectAnimationPosition, TPoint(10, 20), kSetModeQuiet);
  Scene().ShowScene(garden, false);
  game.RunFrame(0);
  // The link alone does not start the animation; it waits for the scene's effect fade.
  EXPECT_FALSE(IsAnimationRunning(shine));

  Scene().StartEffectFade(true, 1000);
  game.Renderer().ClearCalls();
  // 250 of 1000 ms give the value 0.25, which is also the alpha the animation is drawn with.
  game.RunFrame(250);
  EXPECT_TRUE(IsAnimationRunning(shine));
  EXPECT_FLOAT_EQ(game.Control().GetSceneEffectFadeValue(), 0.25f);
  std::vector<TRenderCall> drawn = Drawn();
  ASSERT_FALSE(drawn.empty());
  // Front is painted last and its effect on top of it, so the effect is the last picture. It
  // stands at the point of its own field, (10, 20), and not at the sprite's (4, 4).
  EXPECT_EQ(drawn.back().destination.GetPosition(), TPoint(10, 20));
  EXPECT_FLOAT_EQ(drawn.back().alpha, 0.25f);

  game.RunFrame(750);
  EXPECT_FLOAT_EQ(game.Control().GetSceneEffectFadeValue(), 1.0f);

  // The fade-out tells the objects at its end only.
  Scene().StartEffectFade(false, 100);
  // Half of the 100 ms gives 0.5. The animation has to run on here, or it would vanish at half
  // strength instead of fading away.
  game.RunFrame(50);
  EXPECT_FLOAT_EQ(game.Control().GetSceneEffectFadeValue(), 0.5f);
  EXPECT_TRUE(IsAnimationRunning(shine));
  game.RunFrame(50);
  EXPECT_FLOAT_EQ(game.Control().GetSceneEffectFadeValue(), 0.0f);
  // One more frame without elapsed time passes after the value has reached 0, and the animation is
  // checked after that.
  game.RunFrame(0);
  EXPECT_FALSE(IsAnimationRunning(shine));
}

// The scene painted by the OpenGL renderer into the tests' window.
class SceneGLTest : public GLTest {};

TEST_F(SceneGLTest, TheFrontObjectCoversTheBackOneOverTheBrightnessGrey) {
  MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight));
  {
    // The inner block ends the game before the test goes on, while the fixture's renderer still
    // exists.
    TTestGame game(
        [](std::unique_ptr<TSoundInterface> sound) { return std::make_unique<TSizedControl>(std::move(sound)); });
    // The test game installs its recording renderer; this test paints for real.
    SetGraphicsInterface(m_renderer.get());
    // The game has the size of the window, so the whole background is visible and content points
    // are window pixels.
    static_cast<TSizedControl&>(game.Control()).SetGameSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight);
    TProjectBuilder build(game.Game(), game.Directory().Path());
    TNarravelleObject garden = build.Scene("Garden");
    garden.SetSprite(
        kSceneFieldBackground,
        TSprite(wxFileName(build.Picture("Lawn", TGLTestWindow::kWidth, TGLTestWindow::kHeight, 0xFFFFFF))),
        kSetModeQuiet);
    garden.SetInt(kSceneFieldBrightness, 50, kSetModeQuiet);
    // The first row is painted last, over the second.
    AddSquareObject(build, garden, "Front", TPoint(150, 150), 100, 0xFF0000);
    AddSquareObject(build, garden, "Back", TPoint(100, 100), 100, 0x0000FF);
    THScene& scene = game.Control().GetScene();
    scene.ShowScene(garden, false);
    // Painting has to lie between BeginFrame and EndFrame, and the pixels are read after the frame
    // is finished.
    m_renderer->BeginFrame();
    scene.Paint();
    m_renderer->EndFrame();
    // Four places for the four cases: background alone, Back alone, the overlap from 150 to 200,
    // and Front alone. Brightness 50 turns 255 into 127. The object colours are written blue
    // first, so 0x0000FF is red and 0xFF0000 blue.
    EXPECT_EQ(WindowPixel(400, 320), (TRGB{127, 127, 127}));
    EXPECT_EQ(WindowPixel(110, 110), (TRGB{127, 0, 0}));
    EXPECT_EQ(WindowPixel(160, 160), (TRGB{0, 0, 127}));
    EXPECT_EQ(WindowPixel(240, 240), (TRGB{0, 0, 127}));
  }
  // Checked after the block, so that errors logged while the game is taken down count as well.
  EXPECT_TRUE(m_log.Errors().empty());
}

}  // namespace
