// Characters in the shown scene: the scene's character list, placing and
// moving characters between scenes, the scene field of a character, the draw
// order with characters, the scene's way system and the light they are drawn
// in.
#include "app/character_fixture.h"
#include "harness/way_system_builder.h"
#include "world/command_state.h"
#include "world/g_scene.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A character that counts how often its pictures are unloaded.
class TUnloadCountingCharacter : public THCharacter {
 public:
  using THCharacter::THCharacter;
  // The count goes up before the inherited unloading runs, so the character behaves as usual and
  // the tests can still see each call.
  void UnloadPictures() override {
    ++unloads;
    THCharacter::UnloadPictures();
  }
  int32_t unloads = 0;
};

// A scene element with a chosen draw-order key.
class TKeyedElement : public TManagedObject {
 public:
  // The key is set directly, so a test can choose it without giving the element a position.
  TKeyedElement(const TNarravelleObject& row, int32_t key) : TManagedObject(row) { m_drawOrder = key; }
};

// Adds the game's own scene object and a coin to the character fixture. The coin serves as the
// item in use, which shows whether a move between scenes dropped it.
class CharacterSceneTest : public CharacterTest {
 protected:
  // The garden belongs to the base class, which is constructed first, so it can be used in this
  // initializer.
  CharacterSceneTest() : coin(build.Object(garden, "Coin")) {}

  // The control keeps one scene object and attaches another row to it when the shown scene
  // changes, so the reference stays valid across Show.
  THScene& Scene() { return game.Control().GetScene(); }
  void Show(const TNarravelleObject& scene) { Scene().ShowScene(scene, false); }
  // Compares addresses, since the list holds pointers to the run-time characters and not their
  // records.
  bool IsListed(const TGCharacter& character) {
    const std::vector<TGCharacter*>& listed = Scene().GetCharacters();
    return std::find(listed.begin(), listed.end(), &character) != listed.end();
  }
  // An object of the scene at whose point (field 339) characters stand.
  TNarravelleObject Spot(const TNarravelleObject& scene, const wxString& name, const TPoint& point) {
    // The order of calls matters: a character that enters a scene without a given point takes the
    // position of the scene's first object.
    TNarravelleObject object = build.Object(scene, name);
    object.SetPoint(kObjectFieldPosition, point, kSetModeQuiet);
    return object;
  }
  // The control takes ownership, so the reference is taken before the move. ApplyData comes before
  // the placing, which starts the standing animation of the loaded outfit if the scene is shown.
  TUnloadCountingCharacter& MakeCounting(const TNarravelleObject& scene, const TNarravelleObject& characterRow) {
    auto character = std::make_unique<TUnloadCountingCharacter>(characterRow, scene);
    TUnloadCountingCharacter& made = *character;
    game.Control().AddCharacter(std::move(character));
    made.ApplyData();
    made.PlaceInScene(scene, TPoint(100, 200), 270);
    return made;
  }
  void UseCoin() { game.Control().GetCommandState().SetUsedItem(coin, false); }
  bool CoinInUse() { return Game().GetLinkedObject(kGameFieldItemInUse) == coin; }

  TNarravelleObject coin;
};

TEST_F(CharacterSceneTest, TheShownSceneListsItsCharactersAndTheyPlayThere) {
  THCharacter& wanderer = Make(garden);
  THCharacter& guide = Make(hall, TPoint(5, 5), 270, Wearer("Guide"));
  // Without this the wanderer could simply go on playing from Make. Now its standing animation has
  // to come from showing the scene.
  wanderer.StopCharacterAnimation(false);
  Show(garden);
  EXPECT_EQ(Scene().GetCharacters(), std::vector<TGCharacter*>{&wanderer});
  EXPECT_EQ(Playing(wanderer), "stand 270");
  EXPECT_EQ(Playing(guide), "");

  Show(hall);
  EXPECT_EQ(Scene().GetCharacters(), std::vector<TGCharacter*>{&guide});
  EXPECT_EQ(Playing(guide), "stand 270");
}

// Each case shows a row of scenes and notes after each how often the character has been unloaded,
// so the table tells in which step it happened and that it happened once.
TEST_F(CharacterSceneTest, UnloadCountdownsKeepCharactersOnlyAsLongAsTheyRun) {
  TNarravelleObject menus[3];
  for (int32_t i = 0; i < 3; ++i) {
    menus[i] = build.Scene(wxString::Format("Menu %d", i + 1));
    menus[i].SetBool(kSceneFieldIsMenu, true, kSetModeQuiet);
  }
  const TNarravelleObject cellar = build.Scene("Cellar");
  struct TCase {
    const char* description;
    bool keepDuringMenu;  // game field 642
    int32_t countdown;    // what a menu (3) or a keep-loaded part gives
    std::vector<TNarravelleObject> shown;
    std::vector<int32_t> unloads;  // after each scene
  };
  // A countdown of 3 survives two scene changes and ends with the third, hence {0, 0, 1}. With
  // field 642 set only menus are counted: the hall after a menu unloads at once, giving {0, 1}.
  // Showing the garden again ends the countdown without unloading, so the hall after it unloads
  // directly. With 642 off and a countdown of 0 the first change already unloads.
  const TCase cases[] = {
      {"three menus in a row", true, 3, {menus[0], menus[1], menus[2]}, {0, 0, 1}},
      {"a playable scene after a menu", true, 3, {menus[0], hall}, {0, 1}},
      {"its own scene after a menu", true, 3, {menus[0], garden, hall}, {0, 0, 1}},
      {"without 642 playable scenes count too", false, 3, {menus[0], hall, cellar}, {0, 0, 1}},
      // With 642 the menu itself gives the countdown 3.
      {"a menu's own countdown", true, 0, {menus[0], menus[1], menus[2]}, {0, 0, 1}},
      {"no countdown", false, 0, {menus[0]}, {1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    Game().SetBool(kGameFieldKeepCharactersDuringMenu, c.keepDuringMenu, kSetModeQuiet);
    TUnloadCountingCharacter& wanderer = MakeCounting(garden, Wearer(c.description));
    Show(garden);
    ASSERT_TRUE(IsListed(wanderer));
    // Has to follow Show(garden): showing the character's own scene puts the countdown back to 0
    // and would wipe out the value.
    wanderer.SetUnloadCountdown(c.countdown);
    std::vector<int32_t> unloads;
    for (const TNarravelleObject& scene : c.shown) {
      Show(scene);
      unloads.push_back(wanderer.unloads);
    }
    EXPECT_EQ(unloads, c.unloads);
    // Out of the way of the next case.
    wanderer.PlaceInScene(TNarravelleObject(), TPoint(0, 0), -1);
  }
}

// The menu uses up one step of the countdown. The return must set the rest to 0 and not leave it
// running, or a later scene change would still keep the character loaded.
TEST_F(CharacterSceneTest, ACharacterBackInItsSceneWithinItsCountdownStaysLoadedAndStandsThere) {
  TNarravelleObject menu = build.Scene("Menu");
  menu.SetBool(kSceneFieldIsMenu, true, kSetModeQuiet);
  Game().SetBool(kGameFieldKeepCharactersDuringMenu, true, kSetModeQuiet);
  TUnloadCountingCharacter& wanderer = MakeCounting(garden, row);
  Show(garden);
  wanderer.SetUnloadCountdown(3);
  Show(menu);
  Show(garden);
  EXPECT_EQ(wanderer.unloads, 0);
  EXPECT_EQ(wanderer.GetUnloadCountdown(), 0);
  EXPECT_TRUE(IsListed(wanderer));
  EXPECT_EQ(Playing(wanderer), "stand 270");
}

TEST_F(CharacterSceneTest, PlacingMovesWithinTheSceneOrIntoAnother) {
  const TNarravelleObject bench = Spot(garden, "Bench", TPoint(70, 80));
  const TNarravelleObject well = Spot(hall, "Well", TPoint(40, 50));
  // A second object in the hall, so that arriving at (40, 50) shows that the first object was
  // chosen.
  Spot(hall, "Bucket", TPoint(1, 1));
  enum TOperation { kInScene, kAtObject };
  struct TCase {
    const char* description;
    TOperation operation;
    TNarravelleObject from;
    TNarravelleObject target;  // a scene or an object
    TPoint point;
    int32_t direction;
    TNarravelleObject scene;  // where the character is then
    TPoint position;
    int32_t facing;
    bool itemCleared;
    size_t scrolls;  // the position changed with notification
  };
  // Within its scene, or with an empty target, the character only moves: one scroll notice, and
  // the item stays in use. A change of scene clears the item and gives no scroll notice, even when
  // the target is the shown scene. Direction -1 keeps 270, the point (-1, -1) stands for no point,
  // and an empty object changes nothing, so the character stays at (100, 200).
  const TCase cases[] = {
      {"into its own scene", kInScene, garden, garden, TPoint(30, 40), -1, garden, TPoint(30, 40), 270, false, 1},
      {"into no scene", kInScene, garden, TNarravelleObject(), TPoint(31, 41), -1, garden, TPoint(31, 41), 270, false,
       1},
      {"into another scene", kInScene, garden, hall, TPoint(50, 60), -1, hall, TPoint(50, 60), 270, true, 0},
      {"into the shown scene", kInScene, hall, garden, TPoint(5, 6), -1, garden, TPoint(5, 6), 270, true, 0},
      {"at no point of another scene: its first object's", kInScene, garden, hall, TPoint(-1, -1), -1, hall,
       TPoint(40, 50), 270, true, 0},
      {"at an object of its scene", kAtObject, garden, bench, TPoint(), 90, garden, TPoint(70, 80), 90, false, 1},
      {"at an object of its scene, keeping its direction", kAtObject, garden, bench, TPoint(), -1, garden,
       TPoint(70, 80), 270, false, 1},
      {"at an object of another scene", kAtObject, garden, well, TPoint(), 0, hall, TPoint(40, 50), 0, true, 0},
      {"at no object", kAtObject, garden, TNarravelleObject(), TPoint(), 0, garden, TPoint(100, 200), 270, false, 0},
  };
  THCharacter& wanderer = Make(garden);
  Show(garden);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    // One character serves all cases, so its place, the scene's list, the used item and the scroll
    // record are set anew each time. The scroll record is cleared last, so that it holds only what
    // the tested call adds.
    wanderer.PlaceInScene(c.from, TPoint(100, 200), 270);
    Scene().UpdateCharacters();
    UseCoin();
    Control().scrolled.clear();
    if (c.operation == kInScene) {
      Scene().PlaceCharacterInScene(row, c.target, c.point);
    } else {
      Scene().PlaceCharacterAtObject(row, c.target, c.direction);
    }
    EXPECT_EQ(wanderer.GetLinkedObject(kCharacterFieldScene), c.scene);
    EXPECT_EQ(wanderer.GetPosition(), c.position);
    // The run-time position and the saved field are separate values and have to agree after every
    // kind of move.
    EXPECT_EQ(row.GetPoint(kCharacterFieldPosition), c.position);
    EXPECT_EQ(row.GetInt(kCharacterFieldDirection), c.facing);
    EXPECT_EQ(!CoinInUse(), c.itemCleared);
    EXPECT_EQ(Control().scrolled.size(), c.scrolls);
    // The shown scene stays; its character list follows.
    EXPECT_EQ(Game().GetLinkedObject(kGameFieldCurrentScene), garden);
    EXPECT_EQ(IsListed(wanderer), c.scene == garden);
    EXPECT_EQ(Playing(wanderer), c.scene == garden ? wxString::Format("stand %d", c.facing) : wxString());
  }
}

// Changing the scene field of the current character takes the player along: the shown scene
// changes too, and the character arrives at the first object of the new scene with its direction
// kept.
TEST_F(CharacterSceneTest, TheSceneFieldMovesTheCurrentCharacterWithTheShownScene) {
  Spot(hall, "Well", TPoint(40, 50));
  const TNarravelleObject cellar = build.Scene("Cellar");
  THCharacter& wanderer = Make(garden, TPoint(100, 200), 180);
  // This link is what makes the character the current one. Without it the field change would move
  // the character and leave the garden shown.
  Game().SetLink(kGameFieldCurrentCharacter, row, false);
  Show(garden);
  // Counts notifications of the scene field. Two changes must give exactly two, so the scene
  // change they cause may not announce the field a second time.
  TFieldChangeCounter counter(kCharacterFieldScene);
  row.RegisterEventHandler(&counter, 1);

  row.SetLink(kCharacterFieldScene, hall, true);
  EXPECT_EQ(Game().GetLinkedObject(kGameFieldCurrentScene), hall);
  EXPECT_EQ(TNarravelleObject(&Scene()), hall);
  EXPECT_EQ(row.GetLinkedObject(kCharacterFieldScene), hall);
  EXPECT_EQ(wanderer.GetPosition(), TPoint(40, 50));
  EXPECT_EQ(row.GetInt(kCharacterFieldDirection), 180);
  EXPECT_EQ(Scene().GetCharacters(), std::vector<TGCharacter*>{&wanderer});
  EXPECT_EQ(Playing(wanderer), "stand 180");

  // A scene without objects: the character keeps its coordinates.
  row.SetLink(kCharacterFieldScene, cellar, true);
  EXPECT_EQ(Game().GetLinkedObject(kGameFieldCurrentScene), cellar);
  EXPECT_EQ(wanderer.GetPosition(), TPoint(40, 50));
  EXPECT_EQ(counter.m_count, 2);
  // The counter lives on the stack and the record only has its address, so it is taken off before
  // it goes out of scope.
  row.UnregisterEventHandler(&counter);
}

// The guide is not the current character, so it leaves alone: the garden stays shown and drops it
// from its list. The item in use is cleared all the same.
TEST_F(CharacterSceneTest, TheSceneFieldMovesAnotherCharacterWithoutASceneChange) {
  Spot(hall, "Well", TPoint(40, 50));
  THCharacter& wanderer = Make(garden);
  TNarravelleObject guideRow = Wearer("Guide");
  THCharacter& guide = Make(garden, TPoint(10, 20), 270, guideRow);
  Game().SetLink(kGameFieldCurrentCharacter, row, false);
  Show(garden);
  UseCoin();
  guideRow.SetLink(kCharacterFieldScene, hall, true);
  EXPECT_EQ(Game().GetLinkedObject(kGameFieldCurrentScene), garden);
  EXPECT_EQ(guideRow.GetLinkedObject(kCharacterFieldScene), hall);
  EXPECT_EQ(guide.GetPosition(), TPoint(40, 50));
  // Placed from the scene it was in: the shown scene lets it go.
  EXPECT_EQ(Scene().GetCharacters(), std::vector<TGCharacter*>{&wanderer});
  EXPECT_EQ(guide.GetCurrentAnimation(), nullptr);
  EXPECT_FALSE(CoinInUse());

  // A character without a previous scene only takes the link.
  TNarravelleObject strangerRow = Wearer("Stranger");
  // Made with an empty scene, so there is no scene to move it from. The later link is stored, but
  // the stranger keeps (3, 4) and does not enter the shown scene's list.
  THCharacter& stranger = Make(TNarravelleObject(), TPoint(3, 4), 270, strangerRow);
  strangerRow.SetLink(kCharacterFieldScene, garden, true);
  EXPECT_EQ(strangerRow.GetLinkedObject(kCharacterFieldScene), garden);
  EXPECT_EQ(stranger.GetPosition(), TPoint(3, 4));
  EXPECT_FALSE(IsListed(stranger));
}

TEST_F(CharacterSceneTest, CharactersAreMergedAmongUnmarkedObjectsByKeyAndGoBehindOnEqualKeys) {
  struct TCase {
    int32_t key;
    std::vector<std::string> order;
  };
  // A character goes in front of the first list entry whose key is not below its own. Key 200
  // passes A (100) and B (50) and stops at C (300). Key 100 equals A and lands before it, so it is
  // drawn behind; 301 passes all three. The objects keep their order although B's key is smaller
  // than A's.
  const TCase cases[] = {
      {80, {"Wanderer", "A", "B", "C"}},  {200, {"A", "B", "Wanderer", "C"}}, {100, {"Wanderer", "A", "B", "C"}},
      {300, {"A", "B", "Wanderer", "C"}}, {301, {"A", "B", "C", "Wanderer"}},
  };
  THCharacter& wanderer = Make(garden);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.key);
    // A scene of its own for each case, so the elements added here are gone when the next case
    // starts.
    THScene scene;
    scene.AttachSceneRow(garden);
    const std::pair<const char*, int32_t> objects[] = {{"A", 100}, {"B", 50}, {"C", 300}};
    for (const auto& [name, key] : objects) {
      scene.AddObject(std::make_unique<TKeyedElement>(build.Object(hall, name), key));
    }
    scene.AddCharacter(&wanderer);
    // The character's key is its y coordinate, so the point sets the key of the case.
    wanderer.SetPosition(TPoint(10, c.key));
    scene.UpdateDrawOrder();
    std::vector<std::string> order;
    for (const TManagedObject* element : scene.GetDrawList()) {
      order.push_back(element->GetName().ToStdString());
    }
    EXPECT_EQ(order, c.order);
    // The character belongs to the game control and outlives this local scene, so it is taken out
    // before the scene is destroyed.
    scene.RemoveCharacter(&wanderer);
  }
}

// The three way systems differ in number of points and in scale, so either value tells which one a
// character uses: path has one point at 50, lawn two with 80 on the first, floor one at 60.
TEST_F(CharacterSceneTest, ANewWaySystemReachesOnlyTheCharactersOfItsScene) {
  garden.SetSprite(kSceneFieldBackground, TSprite(wxFileName(build.Picture("Lawn", 64, 32, 0xFFFFFF))), kSetModeQuiet);
  TWaySystemBuilder path(game.Game(), garden);
  path.AddWayPoint(TPoint(10, 10), 50);
  TWaySystemBuilder lawn(game.Game(), garden);
  lawn.AddWayPoint(TPoint(20, 20), 80);
  lawn.AddWayPoint(TPoint(30, 20));
  TWaySystemBuilder floor(game.Game(), hall);
  floor.AddWayPoint(TPoint(5, 5), 60);
  garden.SetLink(kSceneFieldWaySystem, path.GetWaySystem(), false);
  hall.SetLink(kSceneFieldWaySystem, floor.GetWaySystem(), false);
  THCharacter& wanderer = Make(garden, TPoint(10, 20));
  THCharacter& guide = Make(hall, TPoint(10, 20), 270, Wearer("Guide"));
  // The hall gets no background here, so the guide's number of scale rows is given directly,
  // matching the 32 rows of the lawn picture.
  guide.SetScaleRows(32);
  Show(garden);
  ASSERT_EQ(wanderer.GetScale(), 50);

  // Linked with notification, unlike the links above. Both characters stand at (10, 20), so only
  // their scene decides who takes over the new way system.
  garden.SetLink(kSceneFieldWaySystem, lawn.GetWaySystem(), true);
  EXPECT_EQ(wanderer.GetPathFinder().GetWayPoints().size(), 2u);
  EXPECT_EQ(wanderer.GetScale(), 80);
  EXPECT_EQ(guide.GetPathFinder().GetWayPoints().size(), 1u);
  EXPECT_EQ(guide.GetScale(), 60);

  // Without a way system the scene's characters walk on none.
  garden.ClearLink(kSceneFieldWaySystem, true);
  EXPECT_TRUE(wanderer.GetPathFinder().GetWayPoints().empty());
  // With no way points left to give a scale, the character goes back to its full size of 100.
  EXPECT_EQ(wanderer.GetScale(), 100);
  EXPECT_EQ(guide.GetPathFinder().GetWayPoints().size(), 1u);
}

}  // namespace
