// The game's interfaces in a new game and under the mouse: which are built
// and shown, whose active command the game takes over, what the mouse hovers
// through them and the leave actions of the ones it leaves.
#include "app/game_control.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "support/log_capture.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/g_interface.h"
#include "world/m_button.h"
#include "world/managed_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A game control whose current character a test can change, as a character
// change does, before the shown interfaces follow it.
class TInterfacesControl : public THGameControl {
 public:
  using THGameControl::THGameControl;
  void SetCurrentCharacter(TGCharacter* character) { m_currentCharacter = character; }
};

std::vector<std::string> Names(const std::vector<TGInterface*>& interfaces) {
  std::vector<std::string> names;
  for (const TGInterface* interface : interfaces) {
    names.push_back(interface->GetName().ToStdString());
  }
  return names;
}

// The Garden with the well (an object covering (0, 0) to (60, 60)) and the
// Wanderer as the start character. Interfaces lie over each other at the
// screen's top left (placed absolutely at 0, 0): "Verbs" (100 x 20, sort index 10) with the
// command Look at (0, 0) to (20, 20), "Bag" (200 x 40, sort index 20) with
// the command Drop at (140, 0) to (160, 20), both the Wanderer's, and "Map"
// (sort index 5), which belongs to nobody.
class GameInterfaces : public testing::Test {
 protected:
  GameInterfaces()
      : game([](std::unique_ptr<TSoundInterface> sound) {
          return std::make_unique<TInterfacesControl>(std::move(sound));
        }),
        build(game.Game(), game.Directory().Path()),
        garden(build.Scene("Garden")),
        well(build.Object(garden, "Well")),
        wanderer(build.Character("Wanderer")),
        verbs(Interface("Verbs", 10, 100, 20)),
        bag(Interface("Bag", 20, 200, 40)),
        map(Interface("Map", 5, 50, 50)),
        look(Command(verbs, "Look", TRect(0, 0, 20, 20))),
        drop(Command(bag, "Drop", TRect(140, 0, 20, 20))) {
    garden.SetSprite(kSceneFieldBackground, TSprite(wxFileName(build.Picture("Lawn", 320, 200, 0x00FF00))),
                     kSetModeQuiet);
    well.SetPointList(kObjectFieldPolygons, {{0, 0}, {60, 0}, {60, 60}, {0, 60}}, kSetModeQuiet);
    well.SetInt(kObjectFieldVisibility, 100, kSetModeQuiet);
    well.SetInt(kObjectFieldFadeTarget, 100, kSetModeQuiet);
    // Listed in another order than their sort indices.
    wanderer.SetLinkedObjects(kCharacterFieldInterfaces, List({bag, verbs}), false);
    Record().SetLink(kGameFieldFirstCharacter, wanderer, false);
    Record().SetLink(kGameFieldStartScene, garden, false);
  }
  ~GameInterfaces() override { ClearRunningActions(); }

  TInterfacesControl& Control() { return static_cast<TInterfacesControl&>(game.Control()); }
  TNarravelleObject Record() { return build.GameRecord(); }

  TNarravelleObject Interface(const wxString& name, int32_t sortIndex, int32_t width, int32_t height) {
    TNarravelleObject interface = build.Interface(name);
    interface.SetSortIndex(sortIndex);
    interface.SetBool(kInterfaceFieldShown, true, kSetModeQuiet);
    interface.SetInt(kInterfaceFieldDisplacement, kDisplacementAbsolute, kSetModeQuiet);
    interface.SetPoint(kInterfaceFieldPosition, TPoint(0, 0), kSetModeQuiet);
    interface.SetSprite(kInterfaceFieldBackground,
                        TSprite(wxFileName(build.Picture(name, width, height, 0x000010 * uint32_t(sortIndex)))),
                        kSetModeQuiet);
    return interface;
  }
  TNarravelleObject Command(const TNarravelleObject& interface, const wxString& name, const TRect& box) {
    TNarravelleObject command = build.Button(interface, name);
    command.SetInt(kButtonFieldKind, eButtonCommand, kSetModeQuiet);
    command.SetPointList(kButtonFieldPolygons,
                         {TPoint(box.x, box.y), TPoint(box.x + box.width, box.y),
                          TPoint(box.x + box.width, box.y + box.height), TPoint(box.x, box.y + box.height)},
                         kSetModeQuiet);
    return command;
  }
  static TObjectList List(const std::vector<TNarravelleObject>& rows) {
    TObjectList list;
    for (const TNarravelleObject& row : rows) {
      list.Append(row);
    }
    return list;
  }
  // Builds the new game and shows its start scene.
  void StartGame() {
    ASSERT_TRUE(Control().InitGameState()) << testing::PrintToString(log.Errors());
    Control().StopSoundsAndShowScene();
  }
  std::string Hovered() {
    const TManagedObject* element = Control().GetCommandState().GetHoveredElement();
    return element != nullptr ? TNarravelleObject(*element).GetName().ToStdString() : "(none)";
  }
  TNarravelleObject LeaveAction(TNarravelleObject interface, const wxString& name) {
    TNarravelleObject action = build.Action(Record(), name);
    build.Part(action, kPartWait, {.int1 = 100000});
    interface.SetLink(kInterfaceFieldLeaveAction, action, false);
    return action;
  }

  static constexpr int32_t kDisplacementAbsolute = 4;

  TTestGame game;
  TProjectBuilder build;
  TLogCapture log;
  TNarravelleObject garden, well, wanderer, verbs, bag, map, look, drop;
};

}  // namespace

TEST_F(GameInterfaces, ANewGameBuildsThemBySortIndexAndShowsTheCurrentCharactersOwn) {
  TNarravelleObject gardenerRow = build.Character("Gardener");
  gardenerRow.SetLinkedObjects(kCharacterFieldInterfaces, List({map}), false);
  StartGame();
  EXPECT_EQ(Names(Control().GetInterfaces()), (std::vector<std::string>{"Map", "Verbs", "Bag"}));
  EXPECT_EQ(Names(Control().GetShownInterfaces()), (std::vector<std::string>{"Verbs", "Bag"}));

  // Another current character: its interfaces replace the shown ones, whose
  // buttons are hidden, and come back when the first is current again.
  TGameControl& control = Control();
  TGCharacter* gardener = control.FindCharacter(gardenerRow);
  ASSERT_NE(gardener, nullptr);
  TManagedObject* lookButton = control.GetInterfaces()[1]->FindObject(look);
  ASSERT_NE(lookButton, nullptr);
  ASSERT_TRUE(lookButton->IsVisible());
  Control().SetCurrentCharacter(gardener);
  control.UpdateShownInterfaces();
  EXPECT_EQ(Names(control.GetShownInterfaces()), std::vector<std::string>{"Map"});
  EXPECT_FALSE(lookButton->IsVisible());
  Control().SetCurrentCharacter(control.FindCharacter(wanderer));
  control.UpdateShownInterfaces();
  EXPECT_EQ(Names(control.GetShownInterfaces()), (std::vector<std::string>{"Verbs", "Bag"}));
  EXPECT_TRUE(lookButton->IsVisible());

  // No current character shows none.
  Control().SetCurrentCharacter(nullptr);
  control.UpdateShownInterfaces();
  EXPECT_TRUE(control.GetShownInterfaces().empty());
  EXPECT_TRUE(log.Errors().empty()) << testing::PrintToString(log.Errors());
}

TEST_F(GameInterfaces, ANewGameTakesOverTheActiveCommandOfTheFirstInterfaceThatHasOne) {
  // An interface takes its standard command, else its first command, as its
  // active one when it is built; Verbs has none unless a case gives it Look.
  const TNarravelleObject other = Command(map, "Other", TRect(0, 0, 5, 5));
  struct TCase {
    const char* name;
    bool verbsHasLook;
    TNarravelleObject characterCommand;
    TNarravelleObject command;  // the character's and the game's afterwards
  };
  const TCase cases[] = {
      {"the character has it", true, look, look},
      {"the character has another", true, other, look},
      {"the character has none", true, TNarravelleObject(), look},
      {"an interface without one is passed over", false, other, drop},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    look.SetInt(kButtonFieldKind, c.verbsHasLook ? eButtonCommand : eButtonActionArea, kSetModeQuiet);
    verbs.ClearLink(kInterfaceFieldActiveCommand, false);
    bag.ClearLink(kInterfaceFieldActiveCommand, false);
    if (c.characterCommand.IsEmpty()) {
      wanderer.ClearLink(kCharacterFieldActiveCommand, false);
    } else {
      wanderer.SetLink(kCharacterFieldActiveCommand, c.characterCommand, false);
    }
    StartGame();
    EXPECT_EQ(wanderer.GetLinkedObject(kCharacterFieldActiveCommand).GetName(), c.command.GetName());
    EXPECT_EQ(Record().GetLinkedObject(kGameFieldActiveCommand).GetName(), c.command.GetName());
  }

  // With no interface that has a command nothing changes.
  drop.SetInt(kButtonFieldKind, eButtonActionArea, kSetModeQuiet);
  bag.ClearLink(kInterfaceFieldActiveCommand, false);
  wanderer.SetLink(kCharacterFieldActiveCommand, other, false);
  StartGame();
  EXPECT_EQ(wanderer.GetLinkedObject(kCharacterFieldActiveCommand), other);
  EXPECT_EQ(Record().GetLinkedObject(kGameFieldActiveCommand), other);
}

TEST_F(GameInterfaces, TheFirstInterfaceUnderTheMouseDecidesWhatIsHovered) {
  StartGame();
  struct TCase {
    const char* name;
    bool hidden;     // 479
    bool menuHides;  // 628
    bool menuScene;  // the scene's 292
    TPoint point;
    std::string hovered;
  };
  const TCase cases[] = {
      {"a button of the first", false, false, false, TPoint(10, 10), "Look"},
      // Bag has nothing there either, but only the first interface counts.
      {"the first's background", false, false, false, TPoint(40, 10), "(none)"},
      {"a button of the second only", false, false, false, TPoint(150, 10), "Drop"},
      {"the second's background", false, false, false, TPoint(40, 30), "(none)"},
      {"beside the interfaces", false, false, false, TPoint(40, 50), "Well"},
      {"interfaces hidden", true, false, false, TPoint(10, 10), "Well"},
      {"hidden on a menu scene", false, true, true, TPoint(10, 10), "Well"},
      {"hidden on menu scenes, not a menu", false, true, false, TPoint(10, 10), "Look"},
      {"a menu scene of a game that shows them", false, false, true, TPoint(10, 10), "Look"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Record().SetBool(kGameFieldInterfacesHidden, c.hidden, kSetModeQuiet);
    Record().SetBool(kGameFieldHideInterfacesOnMenu, c.menuHides, kSetModeQuiet);
    garden.SetBool(kSceneFieldIsMenu, c.menuScene, kSetModeQuiet);
    Control().OnMouseMove(c.point);
    EXPECT_EQ(Hovered(), c.hovered);
  }
}

TEST_F(GameInterfaces, LeavingAnInterfaceStartsItsLeaveActionOnce) {
  LeaveAction(verbs, "left Verbs");
  LeaveAction(bag, "left Bag");
  StartGame();
  struct TCase {
    const char* name;
    TPoint point;
    bool hidden;  // 479
    std::vector<std::string> started;
  };
  const TCase cases[] = {
      {"into both", TPoint(10, 10), false, {}},
      {"within both", TPoint(12, 12), false, {}},
      {"out of the first", TPoint(150, 10), false, {"left Verbs"}},
      {"within the second", TPoint(160, 30), false, {}},
      {"out of the second", TPoint(40, 50), false, {"left Bag"}},
      {"in the scene", TPoint(45, 55), false, {}},
      {"into both again", TPoint(10, 10), false, {}},
      // Hidden interfaces are left where the mouse stands.
      {"hidden", TPoint(11, 11), true, {"left Verbs", "left Bag"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Record().SetBool(kGameFieldInterfacesHidden, c.hidden, kSetModeQuiet);
    Control().OnMouseMove(c.point);
    EXPECT_EQ(RunningActionNames(), c.started);
    ClearRunningActions();
  }
}
