// Hovering, targets and the action text: the command state's hovered and
// target elements, the requests it sends them, the pending command replayed
// after a walk, and the line that names what a click would do.
#include "app/game_control.h"
#include "harness/element_test_control.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/game_records.h"
#include "support/log_capture.h"
#include "world/command_state.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/managed_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The hero stands at kHere, as do the fixture's chest and door. An element at kFar that is not
// walk free makes the hero walk before anything runs, which the tests of pending commands need.
constexpr TPoint kHere(100, 200);
constexpr TPoint kFar(400, 300);

// An element of an Objects or Buttons row with the row's actions, named by
// its name text, that records the requests it receives.
class THoverElement : public TManagedObject {
 public:
  THoverElement(const TNarravelleObject& row, const TPoint& position, bool walkFree = true) : TManagedObject(row) {
    m_position = position;
    m_walkFree = walkFree;
  }
  // Objects and buttons link their actions through different fields, so the table of the row
  // decides which one is read. The actions are appended in their sorted order.
  void GetActions(TObjectList& actions) const override {
    TObjectList own;
    GetSortedLinkedObjects(GetId().tableId == kTableButtons ? kButtonFieldActions : kObjectFieldActions, own);
    for (const auto& action : own) {
      actions.Append(*action);
    }
  }
  // The request is recorded and then handed to the base class, so the row's actions still run and
  // a test can check both what was sent and what came of it.
  void ExecuteCommand(const TCommandRequest& request) override {
    requests.push_back(request);
    TManagedObject::ExecuteCommand(request);
  }
  wxString GetDisplayName() const override { return TTObject(this).GetNameText(); }
  bool IsStandardCommandIgnored() const override { return ignoresStandard; }

  std::vector<TCommandRequest> requests;
  bool ignoresStandard = false;
};

// Reduces the recorded requests to their kinds, in the order they arrived, so that one comparison
// checks number, kind and order.
std::vector<int32_t> Kinds(const THoverElement& element) {
  std::vector<int32_t> kinds;
  for (const TCommandRequest& request : element.requests) {
    kinds.push_back(request.kind);
  }
  return kinds;
}

// Sets up a scene with the hero as the acting character, a chest and a door as elements, a key
// that exists as a row without an element, and an interface with two commands. Tests drive the
// command state directly and then compare three things: the requests the elements recorded, the
// fields of the game record and the names of the running actions.
class HoveringTest : public ::testing::Test {
 protected:
  HoveringTest()
      : build(game.Game(), game.Directory().Path()),
        scene(build.Scene("Hall")),
        chestRow(build.Object(scene, "Chest")),
        doorRow(build.Object(scene, "Door")),
        key(build.Object(scene, "Key")),
        verbs(build.Interface("Verbs")),
        look(Command("Look", "Look", "")),
        use(Command("Use", "Use", "with")),
        heroRow(build.Character("Hero")),
        hero(heroRow, scene),
        chest(std::make_unique<THoverElement>(chestRow, kHere)),
        door(std::make_unique<THoverElement>(doorRow, kHere)) {
    Game().SetLink(kGameFieldCurrentScene, scene, false);
    // Makes look the interface's standard command and leaves use an ordinary one. The test of
    // ignored standard commands switches between the two.
    verbs.SetLink(kInterfaceFieldStandardCommand, look, false);
    build.Text(chestRow, kObjectFieldNameText, "chest");
    build.Text(doorRow, kObjectFieldNameText, "door");
    build.Text(key, kObjectFieldNameText, "key");
    key.SetBool(kObjectFieldIsItem, true, kSetModeQuiet);
    hero.SetPosition(kHere);
    game.Elements().SetCurrentCharacter(&hero);
    game.Elements().sceneObjects = {chest.get(), door.get()};
  }
  // The destructor body runs before the members are destroyed, so the game's lists, which hold
  // bare pointers, are emptied while the hero, chest and door still exist. Running actions are
  // read through free functions and not through the fixture, so they are cleared here for the next
  // test.
  ~HoveringTest() override {
    game.Elements().sceneObjects.clear();
    game.Elements().characters.clear();
    game.Elements().SetCurrentCharacter(nullptr);
    ClearRunningActions();
  }

  TNarravelleObject Game() { return game.Game().GetGameObject(); }
  TCommandState& State() { return game.Control().GetCommandState(); }
  // The constructor calls this while it initialises look and use, so it may use no member declared
  // after them. The connecting text is what stands between item and element in the action text, as
  // "with" does in "Use key with door".
  TNarravelleObject Command(const wxString& name, const wxString& text, const wxString& connecting) {
    TNarravelleObject button = build.Button(verbs, name);
    button.SetInt(kButtonFieldKind, 3, kSetModeQuiet);
    build.Text(button, kButtonFieldNameText, text);
    build.Text(button, kButtonFieldConnectingText, connecting);
    return button;
  }
  // An empty command or item leaves that link unset. Type 1 runs when the mouse enters the owner
  // and type 2 when it leaves; the actions of type 21 here are linked to a command and an item,
  // and don't run when the request comes without them.
  TNarravelleObject Action(const TNarravelleObject& owner, const wxString& name, int32_t type,
                           const TNarravelleObject& command = {}, const TNarravelleObject& item = {}) {
    TNarravelleObject action = build.Action(owner, name, type);
    if (!command.IsEmpty()) {
      action.SetLink(kActionFieldCommand, command, false);
    }
    if (!item.IsEmpty()) {
      action.SetLink(kActionFieldObject, item, false);
    }
    return action;
  }
  // An empty row stands for no link, so table-driven tests can pass a default row to clear what
  // the previous case set.
  void SetLink(int32_t field, const TNarravelleObject& row) {
    if (row.IsEmpty()) {
      Game().ClearLink(field, false);
    } else {
      Game().SetLink(field, row, false);
    }
  }
  void Activate(const TNarravelleObject& command) { SetLink(kGameFieldActiveCommand, command); }
  // Sets item and drag flag together, so that no drag flag is left over from an earlier item.
  void Use(const TNarravelleObject& item, bool dragged) {
    SetLink(kGameFieldItemInUse, item);
    Game().SetBool(kGameFieldItemDragged, dragged, kSetModeQuiet);
  }
  // Reads the hovered row from the game record. The command state keeps the element itself as
  // well, and the tests check that both change together.
  TNarravelleObject Hovered() { return Game().GetLinkedObject(kGameFieldHoveredObject); }

  // Members are initialised in this order, whatever order the constructor lists them in. The game
  // and the builder must come first, verbs before look and use, and the rows before the hero and
  // the elements made from them. Destruction runs the other way, so the elements go before the
  // game.
  TElementTestGame game;
  TProjectBuilder build;
  TNarravelleObject scene, chestRow, doorRow, key, verbs, look, use, heroRow;
  TGCharacter hero;
  std::unique_ptr<THoverElement> chest, door;
};

TEST_F(HoveringTest, MovingBetweenElementsLeavesBeforeItEnters) {
  Action(chestRow, "chest entered", 1);
  Action(chestRow, "chest left", 2);
  Action(doorRow, "door entered", 1);
  Action(doorRow, "door left", 2);
  TFieldChangeCounter hoveredChanges(kGameFieldHoveredObject);
  Game().RegisterEventHandler(&hoveredChanges, kEventFieldChanged);

  State().SetHoveredObject(chest.get());
  EXPECT_EQ(Hovered(), chestRow);
  // Hovering the same element again is no change: it sends no second enter request, so "chest
  // entered" is listed once.
  State().SetHoveredObject(chest.get());
  EXPECT_EQ(RunningActionNames(), (std::vector<std::string>{"chest entered"}));

  State().SetHoveredObject(door.get());
  EXPECT_EQ(RunningActionNames(), (std::vector<std::string>{"chest entered", "chest left", "door entered"}));
  EXPECT_EQ(Hovered(), doorRow);
  EXPECT_EQ(State().GetHoveredElement(), door.get());
  EXPECT_EQ(State().GetHoveredObject(), doorRow);
  // No command is active and no item is in use, so the enter and leave requests carry neither, but
  // they do name the hero as the acting character.
  for (const THoverElement* element : {chest.get(), door.get()}) {
    for (const TCommandRequest& request : element->requests) {
      EXPECT_TRUE(request.command.IsEmpty());
      EXPECT_TRUE(request.item.IsEmpty());
      EXPECT_EQ(request.character, &hero);
    }
  }

  State().SetHoveredObject(nullptr);
  EXPECT_EQ(Kinds(*door), (std::vector<int32_t>{eRequestMouseEnters, eRequestMouseLeaves}));
  EXPECT_TRUE(Hovered().IsEmpty());
  EXPECT_TRUE(State().IsNothingHovered());
  EXPECT_FALSE(State().HasHoveredTarget());
  // Chest, door, nothing: each change of the hovered row is announced.
  EXPECT_EQ(hoveredChanges.m_count, 3);
  Game().UnregisterEventHandler(&hoveredChanges);
}

TEST_F(HoveringTest, ClearingAndForgettingTheHoveredElementSendNoLeave) {
  State().SetHoveredObject(chest.get());
  // The door isn't the hovered row, so this call must leave the chest hovered. The next one names
  // the chest's row and does end the hovering.
  State().ForgetHoveredObject(doorRow);
  EXPECT_EQ(State().GetHoveredElement(), chest.get());
  State().ForgetHoveredObject(chestRow);
  EXPECT_EQ(State().GetHoveredElement(), nullptr);
  EXPECT_TRUE(Hovered().IsEmpty());

  State().SetHoveredObject(door.get());
  State().ClearHoveredObject();
  EXPECT_EQ(State().GetHoveredElement(), nullptr);
  EXPECT_TRUE(Hovered().IsEmpty());
  // Both elements were entered, and neither was told that the mouse left. That is the difference
  // from SetHoveredObject(nullptr), which sends a leave request.
  EXPECT_EQ(Kinds(*chest), (std::vector<int32_t>{eRequestMouseEnters}));
  EXPECT_EQ(Kinds(*door), (std::vector<int32_t>{eRequestMouseEnters}));
}

TEST_F(HoveringTest, ACommandGoesToTheHoveredElementWithItemDragAndTheActingCharacter) {
  Activate(use);
  Use(key, true);
  State().ApplyCommand(eRequestLeftClick);  // nothing hovered: nothing happens
  EXPECT_TRUE(chest->requests.empty());
  // The click into nothing must not use up the item, since the request that follows still has to
  // carry it.
  EXPECT_EQ(Game().GetLinkedObject(kGameFieldItemInUse), key);

  State().SetHoveredObject(chest.get());
  State().ApplyCommand(eRequestRightClick);
  // The first request is the enter from SetHoveredObject and the second the right click, so back()
  // is the click.
  ASSERT_EQ(chest->requests.size(), 2u);
  const TCommandRequest& request = chest->requests.back();
  EXPECT_EQ(request.kind, eRequestRightClick);
  EXPECT_EQ(request.command, use);
  EXPECT_EQ(request.item, key);
  EXPECT_TRUE(request.dragged);
  EXPECT_EQ(request.character, &hero);
}

TEST_F(HoveringTest, WithTheCharacterInAnotherSceneNobodyWalksOrActs) {
  const TNarravelleObject garden = build.Scene("Garden");
  // The current scene is still the hall. The element needs a walk and has an action matching
  // command and item, so a request that named the hero would set a walk target.
  hero.SetLink(kCharacterFieldScene, garden, false);
  THoverElement far(chestRow, kFar, false);
  Action(chestRow, "open with key", 21, use, key);
  Activate(use);
  Use(key, false);
  game.Elements().sceneObjects = {&far};
  State().SetHoveredObject(&far);
  State().ApplyCommand(eRequestLeftClick);
  ASSERT_FALSE(far.requests.empty());
  EXPECT_EQ(far.requests.back().character, nullptr);
  EXPECT_TRUE(hero.GetLinkedObject(kCharacterFieldWalkTarget).IsEmpty());
  EXPECT_TRUE(RunningActionNames().empty());
}

TEST_F(HoveringTest, APendingCommandIsReplayedWhenTheActingCharacterArrives) {
  THoverElement far(chestRow, kFar, false);
  Action(chestRow, "open with key", 21, use, key);
  game.Elements().sceneObjects = {&far};
  Activate(use);
  Use(key, false);
  State().SetHoveredObject(&far);
  // The click only starts the walk. Command, item, drag flag and request kind are stored in the
  // pending fields of the game record, and the action must not run yet.
  State().ApplyCommand(eRequestLeftClick);
  EXPECT_TRUE(RunningActionNames().empty());
  EXPECT_EQ(hero.GetLinkedObject(kCharacterFieldWalkTarget), chestRow);
  EXPECT_EQ(Game().GetLinkedObject(kGameFieldPendingCommand), use);
  EXPECT_EQ(Game().GetLinkedObject(kGameFieldPendingItem), key);
  EXPECT_FALSE(Game().GetBool(kGameFieldPendingItemDragged));
  EXPECT_EQ(Game().GetInt(kGameFieldPendingRequestKind), eRequestLeftClick);

  // The player picks another command and drops the item while the hero walks.
  Activate(look);
  Use(TNarravelleObject(), false);
  // The test puts the hero at the goal by hand and reports the arrival itself, so no walking has
  // to be played.
  hero.SetPosition(kFar);
  const size_t before = far.requests.size();

  // Another character, or a row the scene does not show, changes nothing.
  const TNarravelleObject otherRow = build.Character("Other");
  State().OnCharacterReachedObject(otherRow, chestRow);
  State().OnCharacterReachedObject(heroRow, doorRow);
  // With the list empty the right character and the right row still find no element, so nothing is
  // sent.
  game.Elements().sceneObjects.clear();
  State().OnCharacterReachedObject(heroRow, chestRow);
  EXPECT_EQ(far.requests.size(), before);
  EXPECT_TRUE(RunningActionNames().empty());

  game.Elements().sceneObjects = {&far};
  // The three calls above didn't use up the pending command. The same arrival now sends one
  // request with use and key, although look is active and no item is in use by this time, so the
  // values come from the pending fields.
  State().OnCharacterReachedObject(heroRow, chestRow);
  ASSERT_EQ(far.requests.size(), before + 1);
  EXPECT_EQ(far.requests.back().command, use);
  EXPECT_EQ(far.requests.back().item, key);
  EXPECT_EQ(RunningActionNames(), (std::vector<std::string>{"open with key"}));
}

TEST_F(HoveringTest, RowsOfTheWrongTableAreNeverHandedOnAsItemOrCommand) {
  // As a damaged savegame may leave them: items that are a character,
  // commands that are an object, and a request kind out of range.
  Game().SetLink(kGameFieldPendingItem, heroRow, false);
  Game().SetLink(kGameFieldPendingCommand, doorRow, false);
  Game().SetInt(kGameFieldPendingRequestKind, 9999, kSetModeQuiet);
  Game().SetLink(kGameFieldItemInUse, heroRow, false);
  Game().SetLink(kGameFieldActiveCommand, doorRow, false);
  Action(chestRow, "open with key", 21, use, key);
  TLogCapture log;
  // Without an element there is nobody to send the pending command to. The three requests counted
  // below are the pending one, the enter and the click, all at the chest.
  State().ExecutePendingCommand(nullptr);
  State().ExecutePendingCommand(chest.get());
  State().SetHoveredObject(chest.get());
  State().ApplyCommand(eRequestLeftClick);
  ASSERT_EQ(chest->requests.size(), 3u);
  for (const TCommandRequest& request : chest->requests) {
    EXPECT_TRUE(request.item.IsEmpty());
    EXPECT_TRUE(request.command.IsEmpty());
  }
  // The action needs use and key. Both were left out of the requests, so it has nothing to match.
  EXPECT_TRUE(RunningActionNames().empty());
  EXPECT_EQ(log.Errors(),
            (std::vector<std::string>{"Game field 484 names 'Hero', which is no row of table 6; it is left out",
                                      "Game field 483 names 'Door', which is no row of table 2; it is left out",
                                      "Game field 686 names 'Hero', which is no row of table 6; it is left out",
                                      "Game field 610 names 'Door', which is no row of table 2; it is left out"}));
  // Cleared so that the entries checked next can come from BuildActionText alone. It meets the
  // same wrong rows, treats them as no command and no item, and names just the chest without
  // reporting them again.
  log.Clear();
  EXPECT_EQ(State().BuildActionText(), wxString("chest"));
  EXPECT_TRUE(log.GetEntries().empty());
}

TEST_F(HoveringTest, TheTargetTakesTheClickInsteadOfTheHoveredElement) {
  Action(chestRow, "chest clicked", 7);
  Action(doorRow, "door clicked", 7);
  State().SetHoveredObject(chest.get());
  // Starting from the door's row makes TargetHoveredObject really change the field. Had the field
  // been the chest's already, a count of 0 would prove nothing.
  Game().SetLink(kGameFieldTargetObject, doorRow, false);
  TFieldChangeCounter targetChanges(kGameFieldTargetObject);
  Game().RegisterEventHandler(&targetChanges, kEventFieldChanged);
  State().TargetHoveredObject();
  EXPECT_EQ(Game().GetLinkedObject(kGameFieldTargetObject), chestRow);
  EXPECT_EQ(State().GetTargetElement(), chest.get());
  // The target row is kept quietly: announcing it would make the game field
  // handler look the target up again.
  EXPECT_EQ(targetChanges.m_count, 0);
  Game().UnregisterEventHandler(&targetChanges);

  struct TCase {
    const char* description;
    THoverElement* hovered;
    THoverElement* target;
    std::vector<int32_t> hoveredKinds;  // requests the hovered element receives
    std::vector<int32_t> targetKinds;   // and the target
  };
  // The middle case shows the full path: the door is told that the mouse leaves, the chest becomes
  // hovered and gets the click. The chest receives no enter request on the way.
  const TCase cases[] = {
      {"hovered is the target", chest.get(), chest.get(), {}, {eRequestLeftClick}},
      {"another element hovered", door.get(), chest.get(), {eRequestMouseLeaves}, {eRequestLeftClick}},
      {"nothing hovered", nullptr, chest.get(), {}, {eRequestLeftClick}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    // Builds each case from a clean state: hover the target, take it as target, then move to the
    // hovered element. The requests sent while doing so are cleared, so the kinds compared
    // afterwards come from ApplyCommandToTarget.
    State().ClearHoveredObject();
    State().SetHoveredObject(c.target);
    State().TargetHoveredObject();
    State().SetHoveredObject(c.hovered);
    chest->requests.clear();
    door->requests.clear();
    State().ApplyCommandToTarget();
    // When both are the same element its requests are checked once, as the target's.
    if (c.hovered != nullptr && c.hovered != c.target) {
      EXPECT_EQ(Kinds(*c.hovered), c.hoveredKinds);
    }
    EXPECT_EQ(Kinds(*c.target), c.targetKinds);
    EXPECT_EQ(State().GetHoveredElement(), c.target);
    EXPECT_EQ(Hovered(), TNarravelleObject(*c.target));
  }

  // Without a target the click goes nowhere and 687 is cleared.
  State().SetHoveredObject(door.get());
  State().ClearHoveredObject();
  State().TargetHoveredObject();
  EXPECT_TRUE(Game().GetLinkedObject(kGameFieldTargetObject).IsEmpty());
  State().SetHoveredObject(chest.get());
  chest->requests.clear();
  // A missing target is applied like any other: hovering moves from the chest to nothing, so the
  // chest gets a leave request and no click.
  State().ApplyCommandToTarget();
  EXPECT_EQ(Kinds(*chest), (std::vector<int32_t>{eRequestMouseLeaves}));
  EXPECT_EQ(State().GetHoveredElement(), nullptr);
  EXPECT_TRUE(Hovered().IsEmpty());
}

TEST_F(HoveringTest, TheTargetIsFoundAgainFromItsRow) {
  TGCharacter helper(heroRow, TNarravelleObject());
  game.Elements().characters = {&helper};
  struct TCase {
    TNarravelleObject row;
    TManagedObject* found;
  };
  // The door is found among the scene objects and the helper among the characters. The key has a
  // row but no element, and the last row is empty, so both must reset the target that an earlier
  // case left.
  const TCase cases[] = {{doorRow, door.get()}, {heroRow, &helper}, {key, nullptr}, {TNarravelleObject(), nullptr}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.row.GetName().ToStdString());
    SetLink(kGameFieldTargetObject, c.row);
    State().UpdateTargetObject();
    EXPECT_EQ(State().GetTargetElement(), c.found);
  }
}

TEST_F(HoveringTest, AnElementThatGoesIsNeitherHoveredNorTargeted) {
  State().SetHoveredObject(chest.get());
  State().TargetHoveredObject();
  // Destroying the element is enough for the command state to drop its pointers. The hovered row
  // is emptied with them, while the target row is kept.
  chest.reset();
  EXPECT_EQ(State().GetHoveredElement(), nullptr);
  EXPECT_EQ(State().GetTargetElement(), nullptr);
  EXPECT_TRUE(Hovered().IsEmpty());
  // The target row stays, so that the element that shows it next is found.
  EXPECT_EQ(Game().GetLinkedObject(kGameFieldTargetObject), chestRow);
  // Nothing reaches the freed element afterwards.
  State().SetHoveredObject(door.get());
  State().ApplyCommandToTarget();
  State().SetHoveredObject(nullptr);
  EXPECT_EQ(State().BuildActionText(), wxString());
  game.Elements().sceneObjects = {door.get()};

  // A new element of the same row becomes the target, because the lookup goes by the row in the
  // game record and not by the old pointer.
  THoverElement again(chestRow, kHere);
  game.Elements().sceneObjects = {&again, door.get()};
  State().UpdateTargetObject();
  EXPECT_EQ(State().GetTargetElement(), &again);
}

TEST_F(HoveringTest, EmptyItemSlotsAreNoTargetAndTheStandardCommandCanBeIgnored) {
  TNarravelleObject slotRow = build.Button(verbs, "Slot");
  THoverElement slot(slotRow, kHere);
  struct TSlotCase {
    int32_t kind;
    bool target;
  };
  // The slot stays hovered through the loop while its kind changes, so the answer has to follow
  // the row's current kind: 0 is no target, 1 and 3 are.
  for (const TSlotCase& c : {TSlotCase{0, false}, TSlotCase{1, true}, TSlotCase{3, true}}) {
    slotRow.SetInt(kButtonFieldKind, c.kind, kSetModeQuiet);
    State().SetHoveredObject(&slot);
    EXPECT_EQ(State().HasHoveredTarget(), c.target) << c.kind;
  }
  State().SetHoveredObject(chest.get());
  EXPECT_TRUE(State().HasHoveredTarget());

  struct TCase {
    bool elementIgnores;
    bool standard;
    bool dragged;
    bool ignored;
  };
  // The command is ignored when three things meet: the element asks for it, the active command is
  // the standard one, and no item is dragged. Each further case breaks one of them.
  const TCase cases[] = {
      {true, true, false, true},
      {false, true, false, false},
      {true, false, false, false},
      {true, true, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.elementIgnores << c.standard << c.dragged);
    chest->ignoresStandard = c.elementIgnores;
    Activate(c.standard ? look : use);
    Use(c.dragged ? key : TNarravelleObject(), c.dragged);
    EXPECT_EQ(State().IsStandardCommandIgnored(), c.ignored);
  }
  // The chest's flag and the active standard command would suffice, but with nothing hovered there
  // is no element to ignore it.
  State().SetHoveredObject(nullptr);
  chest->ignoresStandard = true;
  Activate(look);
  Use(TNarravelleObject(), false);
  EXPECT_FALSE(State().IsStandardCommandIgnored());
}

TEST_F(HoveringTest, TheActionTextNamesCommandItemAndElement) {
  // Walk has an empty name and so adds nothing to the line. Give has a name but no connecting
  // text, which leaves the spaces on both sides of it standing, hence the two spaces in "Give key
  // door".
  const TNarravelleObject walk = Command("Walk", "", "");
  const TNarravelleObject give = Command("Give", "Give", "");
  struct TCase {
    const char* description;
    TNarravelleObject command;
    TNarravelleObject item;
    bool dragged;
    THoverElement* hovered;
    THoverElement* target;
    bool menu;
    const char* text;
  };
  const TNarravelleObject none;
  // The parts are joined as command, item, connecting text and element. Without an item the
  // connecting text is dropped too, as in "Use chest", and with nothing hovered the line ends in
  // the space after "with". A dragged item leaves the element's name alone.
  const TCase cases[] = {
      {"command, item and element", use, key, false, door.get(), nullptr, false, "Use key with door"},
      {"a dragged item", use, key, true, door.get(), nullptr, false, "door"},
      {"an empty command name", walk, none, false, door.get(), nullptr, false, "door"},
      {"nothing hovered", use, key, false, nullptr, nullptr, false, "Use key with "},
      {"an empty connecting text", give, key, false, door.get(), nullptr, false, "Give key  door"},
      {"the target names itself", use, none, false, door.get(), chest.get(), false, "Use chest"},
      {"no command", none, none, false, door.get(), nullptr, false, "door"},
      {"a menu scene", use, key, false, door.get(), nullptr, true, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    Activate(c.command);
    Use(c.item, c.dragged);
    // The order matters: the target is taken from whatever is hovered, so it has to be hovered
    // first. With no target in the case, this also clears the one from the case before.
    State().SetHoveredObject(c.target);
    State().TargetHoveredObject();
    State().SetHoveredObject(c.hovered);
    game.Elements().menuActive = c.menu;
    EXPECT_EQ(State().BuildActionText(), wxString::FromUTF8(c.text));
  }
  game.Elements().menuActive = false;
}

// The door is the target, the chest is hovered and the key is dragged, so each part of the reset
// has something of its own to clear. The counter is registered after this setup and sees just the
// reset, which must empty the target row without announcing it and send the chest no leave
// request.
TEST_F(HoveringTest, ResettingTheInteractionForgetsHoverItemAndTarget) {
  State().SetHoveredObject(door.get());
  State().TargetHoveredObject();
  State().SetHoveredObject(chest.get());
  Use(key, true);
  TFieldChangeCounter targetChanges(kGameFieldTargetObject);
  Game().RegisterEventHandler(&targetChanges, kEventFieldChanged);
  game.Control().ResetInteraction();
  EXPECT_EQ(targetChanges.m_count, 0);
  Game().UnregisterEventHandler(&targetChanges);
  EXPECT_EQ(Kinds(*chest), (std::vector<int32_t>{eRequestMouseEnters}));
  EXPECT_EQ(State().GetHoveredElement(), nullptr);
  EXPECT_TRUE(Hovered().IsEmpty());
  EXPECT_TRUE(Game().GetLinkedObject(kGameFieldItemInUse).IsEmpty());
  EXPECT_FALSE(Game().GetBool(kGameFieldItemDragged));
  EXPECT_TRUE(Game().GetLinkedObject(kGameFieldTargetObject).IsEmpty());
  EXPECT_EQ(State().GetTargetElement(), nullptr);
}

}  // namespace
