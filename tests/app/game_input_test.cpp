// What clicks, the held button and keys do in the game: walking, commands on
// the hovered element, the game's button behaviours, refused clicks, key
// actions and their gates, and the cursor of dialogs.
#include "app/cursor_control.h"
#include "app/game_control.h"
#include "graphics/font.h"
#include "harness/element_test_control.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "harness/way_system_builder.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_callbacks.h"
#include "schema/table_ids.h"
#include "world/command_state.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/g_interface.h"
#include "world/g_text.h"
#include "world/managed_object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The element control, which can press a key in the middle of a scene
// set-up: the set-up asks for the game size while it runs.
class TInputControl : public TElementTestControl {
 public:
  using TElementTestControl::TElementTestControl;
  // Has the shape of the factory that TTestGame's constructor takes, so the game is built around
  // this control instead of the default one.
  static std::unique_ptr<THGameControl> Make(std::unique_ptr<TSoundInterface> sound) {
    return std::make_unique<TInputControl>(std::move(sound));
  }
  // The base fills in the size first, so the caller gets its answer whatever the callback does.
  void GetGameSize(int32_t& width, int32_t& height) const override {
    TElementTestControl::GetGameSize(width, height);
    if (duringSetUp) {
      // The callback is taken out and the member emptied before the call. It runs once, and if it
      // asks for the game size itself, it does not start again without end.
      const auto call = std::move(duringSetUp);
      // Needed after the move: a moved-from std::function is valid, but it need not be empty.
      duringSetUp = nullptr;
      call();
    }
  }
  // Mutable because the const getter above has to clear it.
  mutable std::function<void()> duringSetUp;
};

class TInputGame : public TTestGame {
 public:
  TInputGame() : TTestGame(&TInputControl::Make) {}
  // The cast holds because the constructor passes the factory that makes this type.
  TInputControl& Input() { return static_cast<TInputControl&>(Control()); }
};

// An element that records the kinds of the requests it receives.
class TRecordingElement : public TManagedObject {
 public:
  explicit TRecordingElement(const TNarravelleObject& row) : TManagedObject(row) {}
  // Replaces the execution, so a request is noted and does nothing to the game. Only its kind is
  // kept.
  void ExecuteCommand(const TCommandRequest& request) override { kinds.push_back(request.kind); }
  bool IsStandardCommandIgnored() const override { return ignoresStandard; }
  std::vector<int32_t> kinds;
  bool ignoresStandard = false;
};

// The Garden (400 x 200, scrolled by 50, in a 320 x 200 game) with a way
// border around it, the Wanderer standing in it at (100, 150), the chest as
// an element to hover, and the command bar "Verbs" with Look (standard) and
// Use. Game actions: "standard", "second" and "third", each with one wait
// part, so that a started one is seen running.
class InputTest : public ::testing::Test {
 protected:
  InputTest()
      : build(game.Game(), game.Directory().Path()),
        garden(build.Scene("Garden")),
        chestRow(build.Object(garden, "Chest")),
        heroRow(build.Character("Wanderer")),
        verbs(build.Interface("Verbs")),
        look(build.Button(verbs, "Look")),
        use(build.Button(verbs, "Use")),
        standard(GameAction("standard")),
        second(GameAction("second")),
        third(GameAction("third")),
        chest(chestRow) {
    // The picture below is 400 wide and the view 320, which leaves 80 pixels to scroll, enough for
    // the 50 set further down.
    game.Input().SetGameSize(320, 200);
    garden.SetSprite(kSceneFieldBackground, TSprite(wxFileName(build.Picture("Lawn", 400, 200, 0xFF00))),
                     kSetModeQuiet);
    TWaySystemBuilder ways(game.Game(), garden);
    // The border lies far outside the scene, so that no click of these tests falls beyond the
    // walkable area.
    ways.SetBorder({{-5000, -5000}, {5000, -5000}, {5000, 5000}, {-5000, 5000}});
    garden.SetLink(kSceneFieldWaySystem, ways.GetWaySystem(), false);
    ResetCharacterState(heroRow);
    for (const TNarravelleObject& button : {look, use}) {
      // The list hands out const objects, so a copy is written to. It refers to the same row, and
      // the button itself changes.
      TNarravelleObject command(button);
      command.SetInt(kButtonFieldKind, 3, kSetModeQuiet);
    }
    verbs.SetLink(kInterfaceFieldStandardCommand, look, false);
    verbs.SetLink(kInterfaceFieldActiveCommand, use, false);
    // Use is the active command of both the interface and the game. A test about the standard
    // command has to switch to Look first.
    Game().SetLink(kGameFieldActiveCommand, use, false);
    Control().GetScene().ShowScene(garden, false);
    Control().GetScene().SetScrollX(50.0f);
    auto hero = std::make_unique<THCharacter>(heroRow, garden);
    // Kept before the character is moved into the control, which owns it from then on.
    wanderer = hero.get();
    Control().AddCharacter(std::move(hero));
    wanderer->ApplyData();
    wanderer->PlaceInScene(garden, TPoint(100, 150), 270);
    game.Input().SetCurrentCharacter(wanderer);
    Control().Reset(320, 200);
  }
  ~InputTest() override {
    // The body of the destructor runs while the members still exist. The chest is a member and is
    // destroyed before the game, so the command state must let go of it here.
    State().ClearHoveredObject();
    // The list of running actions does not belong to this fixture's game, so actions left in it
    // would show up in the next test.
    ClearRunningActions();
  }

  TGameControl& Control() { return game.Control(); }
  TNarravelleObject Game() { return game.Game().GetGameObject(); }
  TCommandState& State() { return Control().GetCommandState(); }
  TNarravelleObject GameAction(const wxString& name) {
    TNarravelleObject action = build.Action(Game(), name);
    // The wait is long enough that a started action is still running when its name is read.
    build.Part(action, kPartWait, {.int1 = 100000});
    return action;
  }
  // The row is passed by value and still changes the project, being a handle. An empty target
  // clears the link, so tables can use an empty object for "none".
  void SetLink(TNarravelleObject row, int32_t field, const TNarravelleObject& target) {
    if (target.IsEmpty()) {
      row.ClearLink(field, false);
    } else {
      row.SetLink(field, target, false);
    }
  }
  bool Walking() const { return wanderer->IsWalking(); }
  // A blocking text in two parts.
  void ShowBlockingText() {
    const TNarravelleObject action = build.Action(garden, "Say");
    const TNarravelleObject part = build.Part(action, kPartCharacterText);
    Control().ShowText(build.Text(part, kActionPartFieldObject1, "ab<p5>cd"), nullptr, eAlignLeft, TNarravelleObject(),
                       TPoint());
    // An ASSERT in a helper leaves the helper and not the test, and it requires the helper to
    // return void.
    ASSERT_NE(Control().GetBlockingText(), nullptr);
  }
  // Gives "(none)" when no text is left, so a comparison fails with a readable message instead of
  // following a null pointer. A new text gives "ab", and after one skip "cd".
  std::string TextPart() {
    return Control().GetBlockingText() != nullptr
               ? Control().GetBlockingText()->GetString(kActiveTextFieldPart).ToStdString()
               : "(none)";
  }
  // Ends what a click may have started, so that the next row of a table begins at rest. Fields,
  // links and the hovered element stay as they are, and a loop that changes them has to reset them
  // itself.
  void StopEverything() {
    ClearRunningActions();
    wanderer->FinishWalking();
    chest.kinds.clear();
  }

  // The order of the members matters. They are constructed in this order, so the game and the
  // builder must come before the records made with them, and the chest's row before the chest.
  TInputGame game;
  TProjectBuilder build;
  TNarravelleObject garden, chestRow, heroRow, verbs, look, use, standard, second, third;
  TRecordingElement chest;
  TGCharacter* wanderer = nullptr;
};

TEST_F(InputTest, AClickOnTheFloorWalksTheCurrentCharacterInItsScene) {
  Control().OnMouseClick(TPoint(200, 120), eClickLeft);
  EXPECT_TRUE(Walking());
  // Scene content coordinates: the scene is scrolled by 50.
  EXPECT_EQ(wanderer->GetPoint(kCharacterFieldDestination), TPoint(250, 120));
  StopEverything();

  // Not when the character stands in another scene.
  const TNarravelleObject hall = build.Scene("Hall");
  // Only the character's record moves to the hall. The view still shows the garden, so the click
  // has no walker in the shown scene.
  wanderer->SetLink(kCharacterFieldScene, hall, false);
  Control().OnMouseClick(TPoint(30, 30), eClickLeft);
  EXPECT_FALSE(Walking());
}

TEST_F(InputTest, AClickOnAnInterfacesBackgroundDoesNotWalk) {
  // Verbs covers the top 40 pixels of the screen, where no layout moves it.
  verbs.SetBool(kInterfaceFieldShown, true, kSetModeQuiet);
  // The bar is 320 x 40, so a click at y = 20 lands on it and one at y = 120 on the floor below.
  verbs.SetSprite(kInterfaceFieldBackground, TSprite(wxFileName(build.Picture("Bar", 320, 40, 0x808080))),
                  kSetModeQuiet);
  Control().AddInterface(std::make_unique<THInterface>(verbs));
  Control().SetShownInterfaces(Control().GetInterfaces());
  struct TCase {
    TPoint point;
    bool walks;
  };
  const TCase cases[] = {{TPoint(200, 20), false}, {TPoint(200, 120), true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.y);
    // The move comes first, because what lies under the mouse is found when the mouse moves.
    Control().OnMouseMove(c.point);
    Control().OnMouseClick(c.point, eClickLeft);
    EXPECT_EQ(Walking(), c.walks);
    // Ends the walk, or the next row would see the character still on its way.
    StopEverything();
  }
}

TEST_F(InputTest, AClickOnAnElementAppliesTheCommandUnlessItIgnoresTheStandardOne) {
  State().SetHoveredObject(&chest);
  // Hovering may send requests of its own; clearing leaves those of the click.
  chest.kinds.clear();
  Control().OnMouseClick(TPoint(200, 120), eClickLeft);
  // Use is active, so the element gets the click and nobody walks.
  EXPECT_EQ(chest.kinds, std::vector<int32_t>{eRequestLeftClick});
  EXPECT_FALSE(Walking());

  // An element that ignores the standard command lets the click walk while
  // the standard command is active.
  chest.kinds.clear();
  // The flag counts only together with the standard command, which is why Look is made active on
  // the next line.
  chest.ignoresStandard = true;
  Game().SetLink(kGameFieldActiveCommand, look, false);
  Control().OnMouseClick(TPoint(200, 120), eClickLeft);
  EXPECT_TRUE(chest.kinds.empty());
  EXPECT_TRUE(Walking());
}

// A click during a blocking text can do nothing but skip it, and while the game hides the cursor,
// even that needs the field for skipping.
TEST_F(InputTest, AHiddenCursorOnlySkipsTheText) {
  struct TCase {
    bool cursorHidden;  // 480
    bool skipHidden;    // 565
    const char* part;   // the text's part after the click
  };
  const TCase cases[] = {{false, false, "cd"}, {true, false, "ab"}, {true, true, "cd"}};
  State().SetHoveredObject(&chest);
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cursorHidden << c.skipHidden);
    chest.kinds.clear();
    Game().SetBool(kGameFieldCursorHidden, c.cursorHidden, kSetModeQuiet);
    Game().SetBool(kGameFieldSkipTextWhileCursorHidden, c.skipHidden, kSetModeQuiet);
    // Shown anew in every row, so the text starts at "ab" again. A skip moves it on to "cd".
    ShowBlockingText();
    // A blocking text hides the cursor.
    Control().SetCursorVisible(false);
    Control().OnMouseClick(TPoint(200, 120), eClickLeft);
    EXPECT_EQ(TextPart(), c.part);
    // The chest is hovered in all rows and gets nothing, not even in the row where the text is not
    // skipped.
    EXPECT_TRUE(chest.kinds.empty());
    EXPECT_FALSE(Walking());
  }
}

// The same click is made twice. The first is used up by putting the item back, so neither the
// behaviour nor the element sees it; the second runs the standard action.
TEST_F(InputTest, ARightClickWithADraggedItemOnlyPutsItBack) {
  const TNarravelleObject key = build.Object(garden, "Key");
  Game().SetInt(kGameFieldRightClickBehaviour, 3, kSetModeQuiet);
  SetLink(Game(), kGameFieldStandardAction, standard);
  State().SetHoveredObject(&chest);
  chest.kinds.clear();
  // Sets the game's item link as well as the item at the cursor. Both have to be gone after the
  // click.
  State().SetUsedItem(key, true);
  ASSERT_TRUE(Control().GetCursorControl()->HasItem());
  Control().OnMouseClick(TPoint(200, 120), eClickRight);
  EXPECT_FALSE(Control().GetCursorControl()->HasItem());
  EXPECT_TRUE(Game().GetLinkedObject(kGameFieldItemInUse).IsEmpty());
  EXPECT_FALSE(Game().GetBool(kGameFieldItemDragged));
  EXPECT_TRUE(RunningActionNames().empty());
  EXPECT_TRUE(chest.kinds.empty());
  // Without the item the behaviour applies.
  Control().OnMouseClick(TPoint(200, 120), eClickRight);
  EXPECT_EQ(RunningActionNames(), std::vector<std::string>{"standard"});
}

TEST_F(InputTest, ClicksAreRefusedByTheCharactersAnimationKind) {
  struct TCase {
    int32_t mode;  // 643
    int32_t kind;  // the character's 508: 4 by an action, 5 random, -1 none
    bool refused;
  };
  // Mode 0 refuses nothing, mode 1 refuses while an action's animation (4) runs, and mode 2
  // refuses during a random one (5) too. Without an animation (-1) no mode refuses.
  const TCase cases[] = {
      {0, 4, false},  {0, 5, false}, {0, -1, false}, {1, 4, true},   {1, 5, false},
      {1, -1, false}, {2, 4, true},  {2, 5, true},   {2, -1, false},
  };
  int32_t x = 200;
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.kind);
    Game().SetInt(kGameFieldBlockClicksDuringAnimations, c.mode, kSetModeQuiet);
    wanderer->SetInt(kCharacterFieldAnimationKind, c.kind, kSetModeQuiet);
    // A point of its own each time: the character stands where it walked.
    Control().OnMouseClick(TPoint(++x, 120), eClickLeft);
    EXPECT_EQ(Walking(), !c.refused);
    StopEverything();
  }
  // Without a current character nothing refuses.
  Game().SetInt(kGameFieldBlockClicksDuringAnimations, 2, kSetModeQuiet);
  // With no character there is nobody to walk, so the click is given an action whose start shows
  // that it got through.
  Game().SetInt(kGameFieldLeftClickBehaviour, 4, kSetModeQuiet);
  SetLink(Game(), kGameFieldLeftClickAction, standard);
  game.Input().SetCurrentCharacter(nullptr);
  Control().OnMouseClick(TPoint(200, 120), eClickLeft);
  EXPECT_EQ(RunningActionNames(), std::vector<std::string>{"standard"});
}

// Behaviour 4 runs the action and then lets the element have the click, 3 runs the action instead
// of the element, and 0 leaves the click to the element. The left click is the exception: with 3
// it runs no action and still reaches the element.
TEST_F(InputTest, ButtonBehavioursRunTheStandardActionBeforeOrInsteadOfTheElement) {
  struct TCase {
    int32_t clickCode;
    int32_t behaviourField, behaviour, actionField;
    std::vector<std::string> actions;
    std::vector<int32_t> requests;
  };
  const TCase cases[] = {
      {eClickLeft, kGameFieldLeftClickBehaviour, 4, kGameFieldLeftClickAction, {"standard"}, {eRequestLeftClick}},
      {eClickLeft, kGameFieldLeftClickBehaviour, 3, kGameFieldLeftClickAction, {}, {eRequestLeftClick}},
      {eClickLeftDouble, kGameFieldDoubleClickBehaviour, 0, kGameFieldDoubleClickAction, {}, {eRequestLeftDoubleClick}},
      {eClickLeftDouble, kGameFieldDoubleClickBehaviour, 3, kGameFieldDoubleClickAction, {"standard"}, {}},
      {eClickLeftDouble,
       kGameFieldDoubleClickBehaviour,
       4,
       kGameFieldDoubleClickAction,
       {"standard"},
       {eRequestLeftDoubleClick}},
      {eClickLeftAfterHold, kGameFieldHoldReleaseBehaviour, 3, kGameFieldHoldReleaseAction, {"standard"}, {}},
      {eClickLeftAfterHold,
       kGameFieldHoldReleaseBehaviour,
       4,
       kGameFieldHoldReleaseAction,
       {"standard"},
       {eRequestLeftRelease}},
      {eClickRight, kGameFieldRightClickBehaviour, 3, kGameFieldStandardAction, {"standard"}, {}},
      {eClickRight, kGameFieldRightClickBehaviour, 4, kGameFieldStandardAction, {"standard"}, {eRequestRightClick}},
      {eClickRight, kGameFieldRightClickBehaviour, 0, kGameFieldStandardAction, {}, {eRequestRightClick}},
  };
  // Hovered for the whole table, so a missing request means that the behaviour kept the click to
  // itself.
  State().SetHoveredObject(&chest);
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clickCode << " " << c.behaviour);
    Game().SetInt(c.behaviourField, c.behaviour, kSetModeQuiet);
    SetLink(Game(), c.actionField, standard);
    chest.kinds.clear();
    Control().OnMouseClick(TPoint(200, 120), c.clickCode);
    EXPECT_EQ(RunningActionNames(), c.actions);
    EXPECT_EQ(chest.kinds, c.requests);
    // Resets the field of this row, so its behaviour cannot affect the rows after it.
    Game().SetInt(c.behaviourField, 0, kSetModeQuiet);
    StopEverything();
  }
  // A release after a hold without its action starts nothing and still
  // reaches the element.
  Game().SetInt(kGameFieldHoldReleaseBehaviour, 4, kSetModeQuiet);
  // Behaviour 4 with an empty action link: there is nothing to start, and the element is still
  // asked.
  SetLink(Game(), kGameFieldHoldReleaseAction, TNarravelleObject());
  Control().OnMouseClick(TPoint(200, 120), eClickLeftAfterHold);
  EXPECT_TRUE(RunningActionNames().empty());
  EXPECT_EQ(chest.kinds, std::vector<int32_t>{eRequestLeftRelease});
}

TEST_F(InputTest, RightButtonSwitchesTheCommandsOfTheActiveCommandsInterface) {
  struct TCase {
    int32_t behaviour;  // 304
    bool menu;
    // A pointer to the fixture's own object, compared by value below.
    TNarravelleObject* activeAfter;  // the interface's 607
    bool reachesElement;
  };
  // Use is active before every row. Behaviours 1 and 2 switch to Look, the interface's other
  // command. With an active menu they leave Use in place, but still keep the click from the
  // element.
  const TCase cases[] = {
      {1, false, &look, false}, {1, true, &use, false}, {2, false, &look, false},
      {2, true, &use, false},   {0, false, &use, true},
  };
  State().SetHoveredObject(&chest);
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.behaviour << " " << c.menu);
    Game().SetInt(kGameFieldRightClickBehaviour, c.behaviour, kSetModeQuiet);
    SetLink(verbs, kInterfaceFieldActiveCommand, use);
    game.Input().menuActive = c.menu;
    chest.kinds.clear();
    // True means that the button's behaviour has used up the click. This also holds when the menu
    // prevents the switch.
    EXPECT_EQ(Control().ApplyRightButtonBehaviour(), c.behaviour != 0);
    EXPECT_EQ(verbs.GetLinkedObject(kInterfaceFieldActiveCommand), *c.activeAfter);
    // The direct call may have moved the link to Look. It is set back so that the real click
    // starts from the same state and can be held to the same result.
    SetLink(verbs, kInterfaceFieldActiveCommand, use);
    Control().OnMouseClick(TPoint(200, 120), eClickRight);
    EXPECT_EQ(verbs.GetLinkedObject(kInterfaceFieldActiveCommand), *c.activeAfter);
    EXPECT_EQ(chest.kinds.size(), c.reachesElement ? 1u : 0u);
  }
}

TEST_F(InputTest, HoldingStartsItsActionOnlyForBehaviourFourAndAShownCursor) {
  struct TCase {
    int32_t behaviour;  // 385
    bool cursorShown;
    bool started;
  };
  // Behaviour 3, which runs the action for other buttons, does nothing while a button is held.
  const TCase cases[] = {{4, true, true}, {4, false, false}, {3, true, false}, {0, true, false}};
  SetLink(Game(), kGameFieldHoldAction, second);
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.behaviour << " " << c.cursorShown);
    Game().SetInt(kGameFieldHoldBehaviour, c.behaviour, kSetModeQuiet);
    Control().SetCursorVisible(c.cursorShown);
    Control().OnMouseHolding(TPoint(10, 10));
    EXPECT_EQ(RunningActionNames(), c.started ? std::vector<std::string>{"second"} : std::vector<std::string>{});
    StopEverything();
  }
}

// Key actions: "standard" on 'a' (does not skip texts), "second" on 'a' too
// (skips texts: never reached), "third" on Escape's release (skips texts)
// and "standard"'s twin on Escape.
class KeyTest : public InputTest {
 protected:
  // The base constructor has already made "standard", "second" and "third"; the two missing
  // actions are made here, before the list names them.
  KeyTest() {
    escape = GameAction("escape");
    negative = GameAction("negative");
    // Entries are searched in order and the first with the right code decides, so their order
    // matters. 10027 is Escape, 27, raised by 10000 for its release. -32767 is character 0x8001
    // read as a signed 16-bit number: 32769 - 65536.
    Control().SetKeyActions({{'a', false, standard},
                             {'a', true, second},
                             {10027, true, third},
                             {27, false, escape},
                             {-32767, false, negative}});
  }
  // Reads the names of the started actions before clearing them, so that a press does not see
  // those of the one before.
  std::vector<std::string> Press(int32_t character, int32_t key) {
    Control().HandleKey(character, key, 0);
    std::vector<std::string> names = RunningActionNames();
    ClearRunningActions();
    return names;
  }

  TNarravelleObject escape, negative;
};

using TNames = std::vector<std::string>;

TEST_F(KeyTest, TheFirstActionOfTheCodeRunsOnPressOrRelease) {
  EXPECT_EQ(Press('a', 97), TNames{"standard"});
  // The key symbol counts when there is no character.
  EXPECT_EQ(Press(0, 'a'), TNames{"standard"});
  EXPECT_EQ(Press(27, 27), TNames{"escape"});
  Control().HandleKeyRelease(27, 27, 0);
  // The same key runs "escape" when pressed and "third" when released, as the two have different
  // codes.
  EXPECT_EQ(RunningActionNames(), TNames{"third"});
  ClearRunningActions();
  // Characters above U+7FFF are read as negative codes.
  EXPECT_EQ(Press(0x8001, 0), TNames{"negative"});
  // A code without an entry starts nothing.
  EXPECT_EQ(Press('b', 98), TNames{});
}

TEST_F(KeyTest, DialogsAndBlockingTextsHoldBackActionsThatDoNotSkipTexts) {
  const TNarravelleObject dialog = build.Dialog(heroRow, "Talk");
  build.DialogPart(dialog, "hello");
  struct TCase {
    bool dialog;
    bool dialogKeys;  // 578
    bool text;
    TNames pressA;   // does not skip texts; the skipping one shares its code
    TNames release;  // skips texts
  };
  // The field lifts the hold of a dialog but not that of a text, as the last two rows show. The
  // release runs its action in every row because that action skips texts.
  const TCase cases[] = {
      {false, false, false, {"standard"}, {"third"}},
      {true, false, false, {}, {"third"}},
      {true, true, false, {"standard"}, {"third"}},
      {false, true, true, {}, {"third"}},
      {true, true, true, {}, {"third"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dialog << c.dialogKeys << c.text);
    Game().SetBool(kGameFieldKeyActionsInDialogs, c.dialogKeys, kSetModeQuiet);
    if (c.dialog) {
      Control().StartDialog(dialog);
    }
    if (c.text) {
      ShowBlockingText();
    }
    // When "standard" is held back, the press starts nothing at all: the search does not go on to
    // "second", although that one would be allowed.
    EXPECT_EQ(Press('a', 97), c.pressA);
    EXPECT_EQ(Press(10027, 10027), c.release);
    // Both are ended even in rows that started neither, so the next row begins without dialog and
    // text.
    Control().EndDialog();
    Control().EndText();
  }
}

TEST_F(KeyTest, CutscenesAndAHiddenCursorLetOnlyTextSkippingKeysThrough) {
  const TNarravelleObject cutscene = build.Action(garden, "Cutscene");
  struct TCase {
    bool cutscene;      // 633 set
    bool cursorHidden;  // 480
    bool skipHidden;    // 565
    bool text;
    TNames escape;   // Escape's press
    TNames release;  // Escape's release, which skips texts
  };
  // A release gets through a cutscene or a hidden cursor when skipping is allowed and a text is
  // there to skip. Taking away either one, as in the third and fourth rows, stops it.
  const TCase cases[] = {
      {false, false, false, false, {"escape"}, {"third"}},
      // Escape skips the cutscene and reaches no key action.
      {true, false, true, true, {}, {"third"}},
      {true, false, false, true, {}, {}},
      {true, false, true, false, {}, {}},
      {false, true, true, true, {}, {"third"}},
      {false, true, false, true, {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cutscene << c.cursorHidden << c.skipHidden << c.text);
    // Escape's press skips a cutscene and so ends it and its text: the
    // state is set again for the release, as when the release comes while
    // the next cutscene runs.
    const auto setState = [&] {
      SetLink(Game(), kGameFieldCutsceneAction, c.cutscene ? cutscene : TNarravelleObject());
      Game().SetBool(kGameFieldCursorHidden, c.cursorHidden, kSetModeQuiet);
      Game().SetBool(kGameFieldSkipTextWhileCursorHidden, c.skipHidden, kSetModeQuiet);
      // Ends the text of the previous state, so that a row without a text really has none.
      Control().EndText();
      if (c.text) {
        ShowBlockingText();
      }
    };
    setState();
    EXPECT_EQ(Press(27, 27), c.escape);
    if (c.cutscene) {
      // The press was used to skip the cutscene, which clears its link. That is why it started no
      // key action.
      EXPECT_TRUE(Game().GetLinkedObject(kGameFieldCutsceneAction).IsEmpty());
    }
    setState();
    EXPECT_EQ(Press(10027, 10027), c.release);
    Control().EndText();
  }
}

TEST_F(KeyTest, NoKeyReachesTheGameWhileASceneIsSetUp) {
  // Starts with a name that no action has, so that a callback that never ran cannot pass for an
  // empty result.
  TNames during = {"not pressed"};
  // Called from the middle of ShowScene, when the set-up asks the control for the game size.
  game.Input().duringSetUp = [&] { during = Press('a', 97); };
  Control().GetScene().ShowScene(garden, false);
  EXPECT_EQ(during, TNames{});
  // The same key works again once the set-up is over, so the gate does not stay closed.
  EXPECT_EQ(Press('a', 97), TNames{"standard"});
}

TEST_F(InputTest, DialogsSelectTheDialogCursorAndGiveBackTheCommandsCursor) {
  const TNarravelleObject talk = build.Cursor("Talk", 0xFF, 0xFF00, 4, 4);
  const TNarravelleObject pointer = build.Cursor("Pointer", 0xFF0000, 0xFFFF00, 4, 4);
  use.SetLink(kButtonFieldCursor, pointer, false);
  heroRow.SetLink(kCharacterFieldDialogCursor, talk, false);
  // Comes after the links from button and character to their cursors are made, so that these are
  // there to be registered.
  Control().RegisterCursors();
  TCursorControl& cursor = *Control().GetCursorControl();
  // The first argument is the active state. The last one tells what the id means: false for a
  // command, as here, and true for a cursor's own id, as in the calls below.
  cursor.SelectCursor(true, use.GetId().objectId, false);
  const TNarravelleObject dialog = build.Dialog(heroRow, "Talk");
  const TNarravelleObject other = build.Dialog(heroRow, "Other");
  build.DialogPart(dialog, "hello");
  build.DialogPart(other, "bye");

  // The dialog cursor keeps the active state.
  Control().StartDialog(dialog);
  ASSERT_NE(cursor.GetCurrentCursor(), nullptr);
  EXPECT_EQ(cursor.GetCurrentCursor()->cursorId, talk.GetId().objectId);
  EXPECT_TRUE(cursor.IsActive());
  // A second dialog changes nothing, not even the cursor.
  cursor.SelectCursor(false, pointer.GetId().objectId, true);
  // The pointer was selected by hand just before, so a dialog that wrongly took over would show by
  // switching back to the Talk cursor.
  Control().StartDialog(other);
  EXPECT_EQ(Control().GetDialog(), dialog);
  EXPECT_EQ(cursor.GetCurrentCursor()->cursorId, pointer.GetId().objectId);

  // Painting the dialog shows the cursor, even while the game hides it.
  Game().SetBool(kGameFieldCursorHidden, true, kSetModeQuiet);
  Control().SetCursorVisible(false);
  // Makes this control the current one before PaintDialog is called directly, outside a normal
  // frame.
  Control().MakeCurrent();
  EXPECT_TRUE(Control().PaintDialog());
  EXPECT_TRUE(cursor.IsVisible());

  // The end gives back the active command's cursor, inactive.
  cursor.SelectCursor(true, talk.GetId().objectId, true);
  // The Talk cursor was made active just before, so both the cursor and its state have to change
  // here.
  Control().EndDialog();
  EXPECT_EQ(cursor.GetCurrentCursor()->cursorId, pointer.GetId().objectId);
  EXPECT_FALSE(cursor.IsActive());
}

TEST_F(InputTest, TheFrameShowsTheActiveCursorWhileAnElementIsHovered) {
  const TNarravelleObject pointer = build.Cursor("Pointer", 0xFF0000, 0xFFFF00, 4, 4);
  use.SetLink(kButtonFieldCursor, pointer, false);
  Control().RegisterCursors();
  TCursorControl& cursor = *Control().GetCursorControl();
  // Begins inactive. The state changes when a frame runs, not when the hovered element is set, so
  // each check follows a RunFrame.
  cursor.SelectCursor(false, use.GetId().objectId, false);
  game.RunFrame(10);
  EXPECT_FALSE(cursor.IsActive());
  State().SetHoveredObject(&chest);
  game.RunFrame(10);
  EXPECT_TRUE(cursor.IsActive());
  // With nothing hovered the next frame makes the cursor inactive again.
  State().SetHoveredObject(nullptr);
  game.RunFrame(10);
  EXPECT_FALSE(cursor.IsActive());
}

TEST_F(InputTest, MouseMovesPlaceTheCursorAndStopWhenItIsHidden) {
  TCursorControl& cursor = *Control().GetCursorControl();
  Control().OnMouseMove(TPoint(30, 40));
  EXPECT_EQ(cursor.GetPosition(), TPoint(30, 40));
  EXPECT_EQ(Control().GetLastMousePosition(), TPoint(30, 40));
  // From here the cursor still follows the mouse, but the move goes no further: the last position
  // stays at (30, 40), where it was while the cursor could be seen.
  Control().SetCursorVisible(false);
  Control().OnMouseMove(TPoint(50, 60));
  EXPECT_EQ(cursor.GetPosition(), TPoint(50, 60));
  EXPECT_EQ(Control().GetLastMousePosition(), TPoint(30, 40));
}

// Conditions that show or hide elements ask for the mouse-over test again; the
// control repeats the last mouse move, and nothing before the first.
TEST(MouseRefresh, RepeatsTheLastMouseMoveOnlyOnceThereIsOne) {
  TElementTestGame game;
  game.Control().RefreshMouseMove();
  EXPECT_TRUE(game.Elements().moves.empty());
  game.Control().OnMouseMove(TPoint(3, 4));
  // Drops the real move, so that the one entry left at the end is the repeated one.
  game.Elements().moves.clear();
  game.Control().RefreshMouseMove();
  EXPECT_EQ(game.Elements().moves, std::vector<TPoint>{TPoint(3, 4)});
}

}  // namespace
