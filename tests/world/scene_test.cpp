// The scene control through the test game: draw order, hit tests, brightness
// and light colour, the scene-effect fade and the reactions to its row.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/picture_io.h"
#include "harness/element_test_control.h"
#include "harness/project_builder.h"
#include "support/recording_sound.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "support/log_capture.h"
#include "world/g_animation.h"
#include "world/g_scene.h"
#include "world/managed_object.h"

namespace {

// A scene element with a chosen draw-order key and a square clickable area.
class TSceneElement : public TManagedObject {
 public:
  // The key is assigned in the body because it is a member of the base class, which an initialiser
  // list here cannot set.
  TSceneElement(const TNarravelleObject& row, int32_t drawOrder) : TManagedObject(row) { m_drawOrder = drawOrder; }
  // Lists the four corners in order around the square, starting at the top left. Out of order the
  // edges would cross and the clickable area would no longer be a square.
  void SetSquare(const TPoint& topLeft, int32_t size) {
    SetPolygon(TPointList{topLeft, TPoint(topLeft.x + size, topLeft.y), TPoint(topLeft.x + size, topLeft.y + size),
                          TPoint(topLeft.x, topLeft.y + size)});
  }
  // Records the calls instead of starting an animation, so a test can see how often and in which
  // order the scene switched the effects.
  void ShowSceneEffectAnimation(bool show) override { shown.push_back(show); }
  std::vector<bool> shown;
};

// The scene is declared last and so is destroyed first, while the game and the row it is attached
// to still exist. Attaching in the constructor lets notified row changes reach the scene in the
// tests.
class SceneTest : public ::testing::Test {
 protected:
  SceneTest() : build(game.Game(), game.Directory().Path()), row(build.Scene("Garden")) {
    scene.AttachSceneRow(row);
    scene.Reset(640, 480);
  }
  // Running animations are kept outside the fixture and were started for elements the scene owns.
  // They are cleared here, before the members and with them those elements are destroyed.
  ~SceneTest() override { ClearRunningAnimations(); }

  // The scene takes ownership and appends the element to its list. The returned pointer is for
  // looking only and ends with the scene or with DeleteObject.
  TSceneElement* Add(const wxString& name, int32_t drawOrder) {
    auto element = std::make_unique<TSceneElement>(build.Object(row, name), drawOrder);
    TSceneElement* raw = element.get();
    scene.AddObject(std::move(element));
    return raw;
  }
  // Gives the element a current animation whose row is marked for the draw list.
  void Mark(TSceneElement* element) {
    TNarravelleObject animation = build.Animation(*element, kObjectFieldAnimations, "Sway", {0xFF}, 4, 4);
    animation.SetBool(kAnimationFieldMarked, true, kSetModeQuiet);
    // The order counts: the row must be marked and linked, then started, then attached, because
    // the element is judged by the animation it currently plays. A failed assertion leaves this
    // helper only, not the calling test.
    element->SetLink(kObjectFieldAnimation, animation, false);
    TGAnimation* running = StartAnimation(animation, element, false, 100);
    ASSERT_NE(running, nullptr);
    element->AttachAnimation(running);
    ASSERT_TRUE(element->HasMarkedAnimation());
  }
  std::vector<std::string> DrawListNames() const {
    std::vector<std::string> names;
    // Reads the draw list as it stands and does not rebuild it, which lets a test see whether a
    // change reached it without UpdateDrawOrder.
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

TEST_F(SceneTest, MarkedObjectsAreMergedAmongUnmarkedOnesByKey) {
  struct TCase {
    const char* description;
    int32_t markedKey;  // -1: nothing marked
    std::vector<std::string> order;
  };
  // Unmarked elements keep their list order even though B's key 50 is below A's 100. A marked one
  // goes before the first unmarked element whose key is not smaller. For 200, A with 100 and B
  // with 50 are passed and C with 300 stops it. Unmarked, M stays last despite its key of 10.
  const TCase cases[] = {
      {"behind everything", 80, {"M", "A", "B", "C"}},
      {"between B and C", 200, {"A", "B", "M", "C"}},
      {"an equal key goes first", 100, {"M", "A", "B", "C"}},
      {"after everything", 400, {"A", "B", "C", "M"}},
      {"nothing marked keeps list order", -1, {"A", "B", "C", "M"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    THScene fresh;
    fresh.AttachSceneRow(build.Scene(c.description));
    TSceneElement* a = nullptr;
    auto add = [&](const wxString& name, int32_t key) {
      auto element = std::make_unique<TSceneElement>(build.Object(row, name), key);
      TSceneElement* raw = element.get();
      fresh.AddObject(std::move(element));
      return raw;
    };
    a = add("A", 100);
    add("B", 50);
    add("C", 300);
    // Without a mark M gets the lowest key of the four, so sorting by key alone would wrongly move
    // it to the front.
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
    // The lookup goes by the element's row and must still find A after the draw list was
    // rearranged.
    EXPECT_EQ(fresh.FindObject(*a), a);
  }
}

TEST_F(SceneTest, EqualKeysOfMarkedObjectsKeepListOrder) {
  TSceneElement* first = Add("First", 70);
  Add("Wall", 100);
  // The unmarked wall stands between the two in the list. Both pass in front of its key 100, and
  // with equal keys the one added first stays first.
  TSceneElement* second = Add("Second", 70);
  Mark(first);
  Mark(second);
  scene.UpdateDrawOrder();
  EXPECT_EQ(DrawListNames(), (std::vector<std::string>{"First", "Second", "Wall"}));
}

TEST_F(SceneTest, TheTopmostVisibleHitWins) {
  TSceneElement* back = Add("Back", 10);
  TSceneElement* front = Add("Front", 20);
  back->SetSquare(TPoint(0, 0), 100);
  front->SetSquare(TPoint(50, 50), 100);
  // Hit tests use the draw list, so it is brought up to date after the elements were added.
  scene.UpdateDrawOrder();

  // The squares cover 0 to 100 and 50 to 150. The point (60, 60) lies in both and goes to the one
  // painted last; (20, 20) lies in the first alone.
  EXPECT_EQ(scene.GetObjectAt(TPoint(60, 60)), front);
  EXPECT_EQ(scene.GetObjectAt(TPoint(20, 20)), back);
  EXPECT_EQ(scene.GetObjectAt(TPoint(300, 300)), nullptr);

  // Scrolled 40 to the right, the screen point (20, 60) lies on the content
  // point (60, 60).
  EXPECT_EQ(scene.GetObjectAt(TPoint(20, 60)), back);
  // The content is 1280 wide and 640 of it are visible, which leaves room for the scroll of 40 set
  // below.
  scene.SetScrollArea(TRect(0, 0, 1280, 480), 1280, 480);
  scene.SetVisibleSize(640, 480);
  scene.SetScrollX(40.0f);
  EXPECT_EQ(scene.GetObjectAt(TPoint(20, 60)), front);

  // A hidden scene reports no element, even at a point that hit one a moment ago.
  scene.SetVisible(false);
  EXPECT_EQ(scene.GetObjectAt(TPoint(20, 60)), nullptr);
}

TEST_F(SceneTest, ADeletedObjectLeavesTheDrawListAtOnce) {
  TSceneElement* gone = Add("Gone", 10);
  Add("Stays", 20);
  scene.UpdateDrawOrder();
  // The scene owns the element, so the pointer is dead after this call. The draw list holds plain
  // pointers and has to drop it right here, not at the next UpdateDrawOrder.
  scene.DeleteObject(gone);
  EXPECT_EQ(DrawListNames(), std::vector<std::string>{"Stays"});
}

TEST_F(SceneTest, BrightnessIsKeptInRangeAndTintsWithoutAMap) {
  struct TCase {
    int32_t stored;
    int32_t writtenBack;
    uint32_t light;
  };
  const TCase cases[] = {
      {50, 50, 0xFF7F7F7F},
      {150, 100, 0xFFFFFFFF},  // would wrap the grey byte to a darker 126
      {-20, 0, 0xFF000000},
      {100, 100, 0xFFFFFFFF},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.stored);
    // The notified write lets the scene clamp the value to 0..100 and write it back to the row.
    // For 50 the grey is 50 x 255 / 100 = 127, or 7F in each channel.
    row.SetInt(kSceneFieldBrightness, c.stored, kSetModeChanged);
    EXPECT_EQ(row.GetInt(kSceneFieldBrightness), c.writtenBack);
    EXPECT_EQ(scene.GetLightColour(TPoint(10, 10)), c.light);
  }
  // A stored value read without notification is kept in range as well.
  row.SetInt(kSceneFieldBrightness, 150, kSetModeQuiet);
  scene.ReadBrightness();
  EXPECT_FLOAT_EQ(scene.GetBrightness(), 1.0f);
}

TEST_F(SceneTest, TheBackgroundIsPaintedInTheBrightnessGrey) {
  row.SetSprite(kSceneFieldBackground, TSprite(wxFileName(build.Picture("Lawn", 16, 8, 0xFF))), kSetModeQuiet);
  // The background was set quietly, so it has to be loaded by hand before painting.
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
  // One picture call with one colour: the brightness is applied while the background itself is
  // painted, not as a dark layer drawn over it.
  EXPECT_EQ(colours, std::vector<uint32_t>{0xFF7F7F7F});
}

TEST_F(SceneTest, AMissingOrDamagedBrightnessMapMeansNoMap) {
  const wxString light = build.Picture("Light", 8, 8, 0x40);
  row.SetPath(kSceneFieldBrightnessMap, wxFileName(light), kSetModeQuiet);
  {
    // No background: no size to scale the map with.
    TLogCapture log;
    // The map file itself is readable here; what fails is the missing background size. The message
    // must say so and name the file and the scene.
    EXPECT_FALSE(scene.LoadBrightnessMap());
    EXPECT_FALSE(scene.HasBrightnessMap());
    EXPECT_EQ(log.Errors(), std::vector<std::string>{wxString::Format("The brightness map \"%s\" of scene \"Garden\" "
                                                                      "is ignored: the scene has no background size.",
                                                                      light)
                                                         .ToStdString()});
  }
  row.SetSprite(kSceneFieldBackground, TSprite(wxFileName(build.Picture("Lawn", 16, 8, 0xFF))), kSetModeQuiet);
  scene.LoadBackground();
  // The same map loads once the background gives a size. The order of background first and map
  // second is therefore required.
  EXPECT_TRUE(scene.LoadBrightnessMap());
  row.SetInt(kSceneFieldBrightness, 100, kSetModeChanged);
  const uint32_t inside = scene.GetLightColour(TPoint(3, 3));
  EXPECT_NE(inside, 0u);
  // Far outside the scene the nearest edge pixel counts.
  EXPECT_EQ(scene.GetLightColour(TPoint(-500, 100000)), inside);

  const wxString damaged = wxFileName(game.Directory().Path(), "Damaged.png").GetFullPath();
  // The file begins with the PNG signature and goes on with plain text, so it looks like a picture
  // until it is decoded. The unnamed stream closes at the end of the statement, and the file is
  // complete before the scene reads it.
  std::ofstream(damaged.ToStdString()) << "\x89PNG\r\n\x1a\nnot a picture";
  TLogCapture log;
  // The notified path change makes the scene load the map by itself. The failed load also drops
  // the good map from before, so the brightness of 100 alone decides and gives full white.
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

  // A fade of zero length is complete at the first update: the value is 1 and the state 2, fully
  // on. The elements are told to show their effects.
  scene.StartEffectFade(true, 0);
  scene.UpdateEffectFade();
  EXPECT_EQ(element->shown, std::vector<bool>{true});
  EXPECT_FLOAT_EQ(scene.GetEffectFadeValue(), 1.0f);
  EXPECT_EQ(scene.GetEffectFadeState(), 2);

  scene.StartEffectFade(true, 500);  // already on: ignored
  EXPECT_EQ(scene.GetEffectFadeState(), 2);

  // After 300 of 1000 ms the value has fallen from 1 to 0.7. The elements are not told to hide
  // yet, since their effects are still partly visible.
  scene.StartEffectFade(false, 1000);
  game.Clock().Advance(300);
  scene.UpdateEffectFade();
  EXPECT_NEAR(scene.GetEffectFadeValue(), 0.7f, 1e-6);
  EXPECT_EQ(element->shown, std::vector<bool>{true});

  // The turn starts from the reached 0.7 instead of jumping to 0. What is left is 0.3 of the 1000
  // ms, so 150 ms bring 0.85 and 300 ms the full value.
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

  // Here the fade runs to its end without a turn: after 200 ms the value is 0 and the state 0,
  // off.
  scene.StartEffectFade(false, 200);
  game.Clock().Advance(200);
  scene.UpdateEffectFade();
  EXPECT_FLOAT_EQ(scene.GetEffectFadeValue(), 0.0f);
  EXPECT_EQ(scene.GetEffectFadeState(), 0);
  // The second true comes from turning the fade around, the false from the finished fade out. The
  // turned fade itself never sent a false.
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
  // The visible size comes from the game size, so it is set before the scene is shown. The
  // background is 32 x 16 and the game 16 x 16, which leaves room to scroll sideways.
  game.Elements().SetGameSize(16, 16);

  // One call links the current scene, reads brightness and scrolling, loads the background, builds
  // the objects and moves the registration from the garden's row to the pond's.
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
  EXPECT_FLOAT_EQ(scene.GetBrightness(), 1.0f);
  pond.SetInt(kSceneFieldBrightness, 40, kSetModeChanged);
  EXPECT_FLOAT_EQ(scene.GetBrightness(), 0.4f);

  // An empty row changes nothing.
  scene.ShowScene(TNarravelleObject(), false);
  EXPECT_EQ(game.Game().GetGameObject().GetLinkedObject(kGameFieldCurrentScene), pond);
}

TEST_F(SceneTest, RowChangesReachTheMusicAndTheScrolling) {
  // Volume and balance are written quietly before the music path. The path's notification starts
  // the music and must pick up both values from the row, in a single request.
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
  // The notified rectangle is taken over as it is, even though no background was loaded in this
  // test.
  row.SetRect(kSceneFieldScrollArea, TRect(10, 0, 300, 200), kSetModeChanged);
  EXPECT_EQ(scene.GetScrollArea(), TRect(10, 0, 300, 200));
}

// A scene that records the rows it built objects for.
class TBuildingScene : public THScene {
 public:
  std::vector<std::string> built;

 protected:
  // Replaces the scene's own way of making objects. The names are stored in the order of the
  // calls, and an object the scene reuses leaves no entry.
  std::unique_ptr<TManagedObject> CreateObject(const TNarravelleObject& row) override {
    built.push_back(row.GetName().ToStdString());
    return std::make_unique<TSceneElement>(row, -1);
  }
};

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
    // Clearing first limits the result to this scene change. An empty result then means that
    // existing objects were reused or that the scene has no objects.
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
  // Lamp was created before Rug, yet Rug is built first. The draw list paints from its beginning,
  // so Lamp ends up on top.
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
  // Each scene shown between and the return itself use up one change. The objects are reused when
  // that sum is not above the count: one scene between makes 2 changes, which count 2 survives and
  // count 1 does not. Counts of 0 and below keep nothing, even straight back.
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
    // Called while the hall is shown, because it marks the objects that the following scene
    // changes are to keep.
    fresh.KeepLoaded(1, c.count);
    for (const char* name : c.between) {
      show(wxString(name) == "Yard" ? yard : cellar);
    }
    const std::vector<std::string> rebuilt = show(hall);
    // The hall has two objects, so an empty list can only mean that both were reused.
    EXPECT_EQ(rebuilt.empty(), c.reused);
    for (const TManagedObject* object : fresh.GetObjects()) {
      // A reused object must lose its countdown. With a rest of it left, the object would count as
      // kept at the next change without a new request.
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
  // The hall's objects are built in the order Rug, Lamp, so the lamp is the last one.
  TManagedObject* lamp = scene.GetObjects().back();
  ASSERT_EQ(lamp->GetName(), "Lamp");
  TNarravelleObject glow = build.Animation(*lamp, kObjectFieldAnimations, "Glow", {0xFF, 0x80}, 4, 4);
  lamp->SetLink(kObjectFieldAnimation, glow, false);
  TGAnimation* running = StartAnimation(glow, lamp, false, 100);
  ASSERT_NE(running, nullptr);
  lamp->AttachAnimation(running);
  // A count of 2 covers the change to the yard and the one back to the hall.
  scene.KeepLoaded(1, 2);
  Show(yard);
  ASSERT_EQ(scene.GetKeptObjects().size(), 2u);
  EXPECT_EQ(Show(hall), std::vector<std::string>{});
  // The pointers are compared, not the names: the object itself comes back, and its animation went
  // on running and stayed attached while another scene was shown.
  EXPECT_EQ(scene.GetObjects().back(), lamp);
  EXPECT_EQ(lamp->GetCurrentAnimation(), running);
  // This fixture has no destructor that clears the running animations, so the test does it while
  // the lamp still exists.
  ClearRunningAnimations();
}

TEST_F(SceneObjectListTest, DeleteObjectsMakesTheNextBuildStartAfresh) {
  Show(hall);
  scene.KeepLoaded(1, 3);
  Show(yard);
  ASSERT_FALSE(scene.GetKeptObjects().empty());
  // Removes the kept objects along with the shown ones, although their count of 3 would have
  // covered the return.
  scene.DeleteObjects();
  EXPECT_TRUE(scene.GetKeptObjects().empty());
  EXPECT_EQ(Show(hall), (std::vector<std::string>{"Rug", "Lamp"}));

  // Kept objects that are scene objects go with the next release.
  scene.KeepLoaded(1, 3);
  // Here the hall is still shown when its objects are released. The request to keep them applies
  // to scene changes and does not hold them back from this call.
  scene.DeleteObjects();
  EXPECT_EQ(Show(hall), (std::vector<std::string>{"Rug", "Lamp"}));
}

TEST_F(SceneObjectListTest, BuildingClearsTheUsedItem) {
  TNarravelleObject coin = build.Object(yard, "Coin");
  // The used item is linked in the game's row, outside the scene, so replacing the objects would
  // not remove it by itself.
  game.Control().GetCommandState().SetUsedItem(coin, true);
  // The coin lies in the yard and the hall is built, so the link is cleared even for an item that
  // does not belong to the scene being built.
  Show(hall);
  EXPECT_TRUE(game.Game().GetGameObject().GetLinkedObject(kGameFieldItemInUse).IsEmpty());
}

}  // namespace
