// Managed elements on the recording game control: the road from a command request to
// a started action, a walk with a pending command or a comment; polygons,
// fades and drawing.
#include "world/managed_object.h"

#include "graphics/paint_control.h"
#include "graphics/picture_io.h"
#include "harness/project_builder.h"
#include "harness/world_test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "support/log_capture.h"
#include "world/command_state.h"
#include "world/g_action.h"
#include "world/g_animation.h"
#include "world/g_character.h"
#include "world/running_animations.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The place of the elements and, unless a test moves him, of the hero. Hero and element at the
// same point count as reached; tests that need a distance move the hero.
constexpr TPoint kHere(100, 200);

// An element of an Objects row with the row's actions, as a scene object has
// them, and a record of what it was asked.
class TTestElement : public TManagedObject {
 public:
  // The base class takes no position or walkFree flag here, so both are set after it is built.
  // With walkFree an element counts as reached wherever the character stands.
  TTestElement(const TNarravelleObject& row, const TPoint& position, bool walkFree) : TManagedObject(row) {
    m_position = position;
    m_walkFree = walkFree;
  }
  // Appends to the caller's list without clearing it. The row's links are read in their sorted
  // order, because the order of the actions decides which of several matches is started.
  void GetActions(TObjectList& actions) const override {
    TObjectList own;
    GetSortedLinkedObjects(kObjectFieldActions, own);
    for (const auto& action : own) {
      actions.Append(*action);
    }
  }
  // Counts the question and answers with the value the test chose. The default false means that
  // the item is not taken, so asking changes nothing else in a test.
  bool ReceiveItem(const TCommandRequest&) override {
    ++receiveAsked;
    return receives;
  }
  // The setters reach protected state of the base class. The picture is passed as a plain pointer
  // to an object of the test, which has to outlive its last Draw.
  void SetPicture(TPictureIO* picture) { m_picture = picture; }
  void SetColour(uint32_t colour) { m_colour = colour; }
  void SetNoFinish(bool noFinish) { m_noFinish = noFinish; }
  void SetItemVariants(bool variants) { m_itemVariants = variants; }

  int32_t receiveAsked = 0;
  bool receives = false;
};

// The shared world: a scene with three objects, an interface with the commands Look, Use and Give,
// and a hero who stands where the elements are. Tests change these rows directly and then call one
// stage of a command, or ExecuteCommand for the whole road.
class ManagedObjectTest : public ::testing::Test {
 protected:
  // The members are built in the order of their declaration, not of this list. The rows need
  // build, the commands need verbs, and the hero needs his row and the scene, so reordering the
  // declarations would use members before they exist.
  ManagedObjectTest()
      : build(game.Game(), game.Directory().Path()),
        scene(build.Scene("Hall")),
        chest(build.Object(scene, "Chest")),
        key(build.Object(scene, "Key")),
        coin(build.Object(scene, "Coin")),
        verbs(build.Interface("Verbs")),
        look(Command("Look", 0)),
        use(Command("Use", 1)),
        give(Command("Give", 2)),
        heroRow(build.Character("Hero")),
        hero(heroRow, scene) {
    // The element's menu rule reads the flag of the current scene, so the tests that switch
    // kSceneFieldIsMenu on this row depend on the link.
    Game().SetLink(kGameFieldCurrentScene, scene, false);
    // Look is the command a reset returns to. A test that wants to see a reset therefore makes
    // another command active first.
    verbs.SetLink(kInterfaceFieldStandardCommand, look, false);
    hero.SetPosition(kHere);
    game.Control().currentCharacter = &hero;
  }
  // The control holds a plain pointer to the hero, who is the last member and so destroyed first.
  // It is cleared here, before the game is torn down with a pointer to a dead character.
  ~ManagedObjectTest() override {
    game.Control().currentCharacter = nullptr;
    ClearRunningActions();
  }

  TNarravelleObject Game() { return game.Game().GetGameObject(); }
  TNarravelleObject Command(const wxString& name, int32_t commandKind) {
    TNarravelleObject button = build.Button(verbs, name);
    button.SetInt(kButtonFieldKind, 3, kSetModeQuiet);
    button.SetInt(kButtonFieldCommandKind, commandKind, kSetModeQuiet);
    return button;
  }
  // Links what the action asks for. An empty command or item leaves its link unset, and anyItem
  // takes precedence over a given item.
  TNarravelleObject Action(const TNarravelleObject& owner, const wxString& name, int32_t type,
                           const TNarravelleObject& command = {}, const TNarravelleObject& item = {},
                           bool anyItem = false) {
    TNarravelleObject action = build.Action(owner, name, type);
    if (!command.IsEmpty()) {
      action.SetLink(kActionFieldCommand, command, false);
    }
    if (anyItem) {
      action.SetLinkAny(kActionFieldObject, false);
    } else if (!item.IsEmpty()) {
      action.SetLink(kActionFieldObject, item, false);
    }
    return action;
  }
  // An empty item stands for a request without one. With withCharacter false the request carries
  // no character, although the hero stays the control's current one.
  TCommandRequest Request(int32_t kind, const TNarravelleObject& command, const TNarravelleObject& item = {},
                          bool dragged = false, bool withCharacter = true) {
    TCommandRequest request;
    request.kind = kind;
    request.command = TTButton(&command);
    request.item = TTObject(&item);
    request.dragged = dragged;
    request.character = withCharacter ? &hero : nullptr;
    return request;
  }

  TWorldTestGame game;
  TProjectBuilder build;
  TNarravelleObject scene, chest, key, coin, verbs, look, use, give, heroRow;
  TGCharacter hero;
};

// The table crosses six request kinds with menu or not and with no, a dragged or a held item. A
// menu scene shortens the lists of kinds 1 to 4 and takes the comment away from kind 1; kinds 5
// and 6 stay the same and are marked as enter or leave. The item changes the list of kind 1 only,
// and only outside menus.
TEST_F(ManagedObjectTest, RequestKindsCollectTheirTypesInMatchingOrder) {
  enum TItem { kNone, kDragged, kHeld };
  struct TCase {
    int32_t kind;
    bool menu;
    TItem item;
    std::vector<int32_t> types;
    bool comment, dragged, enterOrLeave;
  };
  // The order inside types is compared as well, since matching tries the types in the order in
  // which they were collected.
  const TCase cases[] = {
      {1, false, kNone, {7, 10, 18}, true, false, false},
      {1, false, kDragged, {7, 3, 25, 20, 26}, true, true, false},
      {1, false, kHeld, {7, 11, 21, 19, 22}, true, false, false},
      {1, true, kNone, {7}, false, false, false},
      {1, true, kDragged, {7}, false, false, false},
      {1, true, kHeld, {7}, false, false, false},
      {2, false, kNone, {0, 16}, false, false, false},
      {2, false, kDragged, {0, 16}, false, false, false},
      {2, false, kHeld, {0, 16}, false, false, false},
      {2, true, kNone, {16}, false, false, false},
      {2, true, kDragged, {16}, false, false, false},
      {2, true, kHeld, {16}, false, false, false},
      {3, false, kNone, {12, 13}, false, false, false},
      {3, false, kDragged, {12, 13}, false, false, false},
      {3, false, kHeld, {12, 13}, false, false, false},
      {3, true, kNone, {13}, false, false, false},
      {3, true, kDragged, {13}, false, false, false},
      {3, true, kHeld, {13}, false, false, false},
      {4, false, kNone, {14, 15}, false, false, false},
      {4, false, kDragged, {14, 15}, false, false, false},
      {4, false, kHeld, {14, 15}, false, false, false},
      {4, true, kNone, {15}, false, false, false},
      {4, true, kDragged, {15}, false, false, false},
      {4, true, kHeld, {15}, false, false, false},
      {5, false, kNone, {1}, false, false, true},
      {5, false, kDragged, {1}, false, false, true},
      {5, false, kHeld, {1}, false, false, true},
      {5, true, kNone, {1}, false, false, true},
      {5, true, kDragged, {1}, false, false, true},
      {5, true, kHeld, {1}, false, false, true},
      {6, false, kNone, {2}, false, false, true},
      {6, false, kDragged, {2}, false, false, true},
      {6, false, kHeld, {2}, false, false, true},
      {6, true, kNone, {2}, false, false, true},
      {6, true, kDragged, {2}, false, false, true},
      {6, true, kHeld, {2}, false, false, true},
  };
  TTestElement element(chest, kHere, false);
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " menu " << c.menu << " item " << c.item);
    scene.SetBool(kSceneFieldIsMenu, c.menu, kSetModeQuiet);
    std::vector<int32_t> types;
    TCommandOutcome outcome;
    // The hero stands at the element and Use is not the standard command, so neither distance nor
    // a bare standard command can suppress the comment here.
    element.CollectExecutionTypes(Request(c.kind, use, c.item == kNone ? TNarravelleObject() : key, c.item == kDragged),
                                  types, outcome);
    EXPECT_EQ(types, c.types);
    EXPECT_EQ(outcome.comment, c.comment);
    EXPECT_EQ(outcome.draggedItem, c.dragged);
    EXPECT_EQ(outcome.enterOrLeave, c.enterOrLeave);
    EXPECT_TRUE(outcome.reached);
  }
}

// Comments are possible once the element is reached, by position or because it is walk-free. The
// standard command without an item is the exception: Look on its own at kHere is reached but gives
// no comment, while Look with the key does.
TEST_F(ManagedObjectTest, CommentNeedsTheCharacterHereAndNoBareStandardCommand) {
  struct TCase {
    bool walkFree;
    TPoint heroAt;
    bool standard;
    bool withItem;
    bool reached, comment;
  };
  const TCase cases[] = {
      {false, kHere, false, false, true, true},       {false, TPoint(0, 0), false, false, false, false},
      {true, TPoint(0, 0), false, false, true, true}, {false, kHere, true, false, true, false},
      {false, kHere, true, true, true, true},
  };
  for (const TCase& c : cases) {
    TTestElement element(chest, kHere, c.walkFree);
    hero.SetPosition(c.heroAt);
    std::vector<int32_t> types;
    TCommandOutcome outcome;
    element.CollectExecutionTypes(Request(1, c.standard ? look : use, c.withItem ? key : TNarravelleObject()), types,
                                  outcome);
    EXPECT_EQ(outcome.reached, c.reached);
    EXPECT_EQ(outcome.comment, c.comment);
  }
}

// Each case puts one action on a fresh object and matches it against a list of types. The result
// is a start, a wish to walk first, or nothing.
TEST_F(ManagedObjectTest, ActionsMatchByTypeCommandAndItem) {
  // The group is linked to Use, so an action that asks for the group has to accept a request that
  // names Use, one of its buttons.
  TNarravelleObject group = Command("Handle", 0);
  group.SetInt(kButtonFieldKind, 5, kSetModeQuiet);
  group.SetLink(kButtonFieldGroupButtons, use, false);
  enum TItem { kNoItem, kKey, kCoin, kAny };
  enum TCommand { kNoCommand, kUse, kLook, kGroup };
  struct TCase {
    int32_t actionType;
    TCommand command;
    TItem item;
    std::vector<int32_t> types;
    bool requestWithKey;
    bool reached;
    bool started, walkFirst, anyItem;
  };
  // Type 6 is found through the collected types 10 and 11 and needs the character to be there: not
  // reached, it asks for a walk. Type 17 is found through 18 and 19 and starts from a distance. An
  // action for any item that would need a walk gives neither a start nor a walk, as the row with
  // type 6, kAny and reached false shows.
  const TCase cases[] = {
      // Command types: 10/18 want no item, 11/19 the request's item or any.
      {6, kUse, kNoItem, {10}, false, true, true, false, false},
      {6, kUse, kNoItem, {10}, false, false, false, true, false},
      {6, kLook, kNoItem, {10}, false, true, false, false, false},
      {6, kGroup, kNoItem, {10}, false, true, true, false, false},
      {6, kUse, kKey, {10}, false, true, false, false, false},
      {6, kUse, kAny, {10}, false, true, false, false, false},
      {6, kUse, kKey, {11}, true, true, true, false, false},
      {6, kUse, kCoin, {11}, true, true, false, false, false},
      {6, kUse, kAny, {11}, true, true, true, false, false},
      {6, kUse, kAny, {11}, true, false, false, false, false},
      {17, kUse, kNoItem, {18}, false, false, true, false, false},
      {17, kUse, kKey, {19}, true, false, true, false, false},
      // Item types need no command; the "both" and "other" kinds mark any.
      {3, kNoCommand, kKey, {3}, true, true, true, false, false},
      {3, kNoCommand, kKey, {3}, true, false, false, true, false},
      {20, kNoCommand, kCoin, {20}, true, true, false, false, false},
      {25, kNoCommand, kAny, {25}, true, true, true, false, true},
      {26, kNoCommand, kAny, {26}, true, false, true, false, true},
      {21, kUse, kAny, {21}, true, true, true, false, true},
      {21, kLook, kKey, {21}, true, true, false, false, false},
      {24, kUse, kKey, {24}, true, false, true, false, false},
      // Every other type matches by type alone.
      {7, kNoCommand, kNoItem, {7}, false, false, true, false, false},
      {0, kLook, kCoin, {0, 16}, false, false, false, true, false},
      {16, kNoCommand, kNoItem, {0, 16}, false, false, true, false, false},
      {12, kNoCommand, kNoItem, {7, 10, 18}, false, true, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.actionType << " command " << c.command << " item " << c.item
                                    << " first collected " << c.types[0] << " reached " << c.reached);
    // A new owner for each case keeps the actions of earlier cases out of the list; it is deleted
    // again at the end of the loop.
    TNarravelleObject owner = build.Object(scene, "Owner");
    // Both arrays are indexed by the enums above, so their order must follow the enumerators. The
    // entry for kAny is empty because that choice is passed on as a flag.
    const TNarravelleObject commands[] = {TNarravelleObject(), use, look, group};
    const TNarravelleObject items[] = {TNarravelleObject(), key, coin, TNarravelleObject()};
    const TNarravelleObject action =
        Action(owner, "Matched", c.actionType, commands[c.command], items[c.item], c.item == kAny);
    TTestElement element(owner, kHere, false);
    hero.SetPosition(c.reached ? kHere : TPoint(0, 0));
    const TCommandRequest request = Request(1, use, c.requestWithKey ? key : TNarravelleObject());
    TObjectList actions;
    element.GetActions(actions);
    TCommandOutcome outcome;
    // Filled in by hand, since CollectExecutionTypes, which decides this for a real command, is
    // not called here.
    outcome.reached = c.reached;
    element.StartMatchingAction(actions, c.types, request, outcome);
    EXPECT_EQ(outcome.started, c.started);
    EXPECT_EQ(outcome.walkFirst, c.walkFirst);
    EXPECT_EQ(outcome.anyItem, c.anyItem);
    // Checks the running actions too, so that a started flag without a start, or a start without
    // the flag, is noticed.
    EXPECT_EQ(RunningActionNames(), c.started ? std::vector<std::string>{"Matched"} : std::vector<std::string>{});
    if (c.started || c.walkFirst) {
      // The outcome reports the action's own type, not the collected one: an action of type 6
      // matched through 10 gives 6.
      EXPECT_EQ(outcome.matchedType, c.actionType);
    }
    ClearRunningActions();
    owner.Delete();
  }
}

// The search goes through the actions in list order and tries the collected types on each. The
// first match that can be accepted ends it.
TEST_F(ManagedObjectTest, TheFirstAcceptedMatchWinsAndAnyItemWalkingActionsAreSkipped) {
  struct TCase {
    const char* description;
    std::vector<int32_t> types;
    bool reached;
    std::string started;
    bool walkFirst;
  };
  // In list order: "Use any" (type 6, any item), "Click" (7), "Use key" (6, the key).
  Action(chest, "Use any", 6, use, {}, true);
  Action(chest, "Click", 7);
  Action(chest, "Use key", 6, use, key);
  // For {7, 11} the type 7 comes first but belongs to the second action, so "Use any" still wins.
  // From a distance "Use any" is passed over: with {11} the search goes on to "Use key", which
  // asks for a walk, and with {11, 7} it stops earlier at "Click", which needs no walk.
  const TCase cases[] = {
      {"the first action in list order", {7, 11}, true, "Use any", false},
      {"types in collected order for each action", {11, 7}, true, "Use any", false},
      {"an any-item action that needs a walk is skipped", {11}, false, "", true},
      {"then the immediate click", {11, 7}, false, "Click", false},
  };
  TTestElement element(chest, kHere, false);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    hero.SetPosition(c.reached ? kHere : TPoint(0, 0));
    TObjectList actions;
    element.GetActions(actions);
    TCommandOutcome outcome;
    outcome.reached = c.reached;
    element.StartMatchingAction(actions, c.types, Request(1, use, key), outcome);
    EXPECT_EQ(RunningActionNames(),
              c.started.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.started});
    EXPECT_EQ(outcome.walkFirst, c.walkFirst);
    ClearRunningActions();
  }
}

// With the game's flag set, a start through 13, 15, 16, 18, 19 or 20 first turns the character to
// the element. Types 7 and 12 do not turn him, and without the flag 13 does not either.
TEST_F(ManagedObjectTest, TurningBeforeImmediateActionsStopsTheCharacterAndFacesTheElement) {
  struct TCase {
    int32_t type;
    bool turnFlag;
    bool anyItem;
    bool turns;
  };
  const TCase cases[] = {
      {13, true, false, true},  {15, true, false, true},   {16, true, false, true}, {18, true, false, true},
      {19, true, false, true},  {20, true, false, true},   {20, true, true, true},  {7, true, false, false},
      {12, true, false, false}, {13, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.type);
    Game().SetBool(kGameFieldTurnBeforeImmediateActions, c.turnFlag, kSetModeQuiet);
    TNarravelleObject owner = build.Object(scene, "Owner");
    // 18 and 19 are collected types whose action has type 17; the other types in the table are
    // looked up under their own number.
    const int32_t actionType = c.type == 18 ? 17 : c.type == 19 ? 17 : c.type;
    // Types 19 and 20 look at the item, so their action names the key. Where anyItem is set as
    // well, the helper links any item instead.
    Action(owner, "Immediate", actionType, use, c.type == 19 || c.type == 20 ? key : TNarravelleObject(), c.anyItem);
    // The hero stands left of the element and was heading elsewhere.
    hero.SetPosition(TPoint(0, 200));
    hero.SetInt(kCharacterFieldDirection, 90, kSetModeQuiet);
    hero.SetPoint(kCharacterFieldDestination, TPoint(5, 5), kSetModeQuiet);
    TTestElement element(owner, kHere, false);
    TObjectList actions;
    element.GetActions(actions);
    TCommandOutcome outcome;
    element.StartMatchingAction(actions, {c.type}, Request(1, use, key, c.type == 20), outcome);
    // The element at (100, 200) lies straight to the right of the hero at (0, 200), which is
    // stored as 360 here.
    EXPECT_EQ(hero.GetInt(kCharacterFieldDirection), c.turns ? 360 : 90);
    // The hero is stopped by making his own position his destination, so he does not walk on to
    // (5, 5) during the action.
    EXPECT_EQ(hero.GetPoint(kCharacterFieldDestination), c.turns ? TPoint(0, 200) : TPoint(5, 5));
    ClearRunningActions();
    owner.Delete();
  }
}

// Follows ExecuteCommand when the first search finds nothing. Kind 3 collects 12 and 13 and kind 4
// collects 14 and 15; the chest has none of them, so its action of type 7 runs. A right click must
// find nothing.
TEST_F(ManagedObjectTest, UnmatchedClicksFallBackToTheLeftClickAndThenToTheItemsOwnActions) {
  struct TCase {
    const char* description;
    int32_t kind;
    bool withKey;
    bool variants;
    std::string started;
  };
  Action(chest, "Left click", 7);
  // Both actions belong to the key and differ in the object they name, so a start also shows that
  // the object clicked on was compared.
  Action(key, "Key on chest", 23, use, chest);
  Action(key, "Key on coin", 23, use, coin);
  const TCase cases[] = {
      {"a double click without its own action", 3, false, true, "Left click"},
      {"a release after a hold without its own action", 4, false, true, "Left click"},
      {"a right click has no fallback", 2, false, true, ""},
  };
  TTestElement element(chest, kHere, false);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    element.ExecuteCommand(Request(c.kind, use, c.withKey ? key : TNarravelleObject()));
    EXPECT_EQ(RunningActionNames(),
              c.started.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.started});
    ClearRunningActions();
  }

  // The key used on the coin, which has no action for it: the key's own
  // action for the coin runs; without item variants nothing does.
  struct TItemCase {
    bool variants;
    std::string started;
  };
  for (const TItemCase& c : {TItemCase{true, "Key on coin"}, TItemCase{false, ""}}) {
    // The coin has no actions of its own, which leaves the item's actions as the only source of a
    // start.
    TTestElement onCoin(coin, kHere, false);
    onCoin.SetItemVariants(c.variants);
    onCoin.ExecuteCommand(Request(1, use, key));
    EXPECT_EQ(RunningActionNames(),
              c.started.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.started});
    ClearRunningActions();
  }
}

// Calls FinishCommand with outcomes set by hand and checks its three effects: a walk to the
// element with the command kept for later, the item in use dropped or kept, and the interface's
// active command set back to the standard one.
TEST_F(ManagedObjectTest, FinishingACommandCommentsWalksAndResetsTheCommand) {
  // The values of the game's kGameFieldSetStdCommand, which decides whether a used command is
  // given up.
  enum TMode { kAlways = 0, kNever = 1, kOnSuccess = 2 };
  struct TCase {
    const char* description;
    bool started, comment, reached, dragged, enterOrLeave, anyItem;
    int32_t mode;
    bool withItem;
    // What follows.
    bool walks;
    bool itemKept;
    bool commandReset;
  };
  // Enter and leave requests change nothing, started or not. Otherwise an outcome that is neither
  // reached nor started leads to a walk and keeps command and item. A start or a comment gives
  // them up, except with mode never or, for a comment, after a match with any item.
  const TCase cases[] = {
      {"comment without walk", false, true, true, false, false, false, kAlways, false, false, true, true},
      {"comment keeps an unused command with mode never", false, true, true, false, false, false, kNever, false, false,
       true, false},
      {"not reached: walk", false, false, false, false, false, false, kAlways, false, true, true, false},
      {"not reached with an item: walk keeps it", false, false, false, false, false, false, kAlways, true, true, true,
       false},
      {"enter or leave never walks", false, false, false, false, true, false, kAlways, false, false, true, false},
      {"reached without comment: nothing", false, false, true, false, false, false, kAlways, false, false, true, false},
      {"started with mode always", true, false, true, false, false, false, kAlways, true, false, false, true},
      {"started with mode on success", true, false, true, false, false, false, kOnSuccess, true, false, false, true},
      {"started with mode never keeps the command", true, false, true, false, false, false, kNever, true, false, false,
       false},
      {"started with a dragged item drops it", true, false, true, true, false, false, kAlways, true, false, false,
       true},
      {"started by an enter request: nothing", true, false, true, false, true, false, kAlways, true, false, true,
       false},
      {"comment after an any-item match keeps the command", false, true, true, false, false, true, kAlways, false,
       false, true, false},
      {"comment with an undragged item drops it", false, true, true, false, false, false, kAlways, true, false, false,
       true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    // Hides the fixture's member of the same name: inside this loop game is the row that stores
    // the settings and the pending command.
    TNarravelleObject game = Game();
    game.SetInt(kGameFieldSetStdCommand, c.mode, kSetModeQuiet);
    game.SetLink(kGameFieldActiveCommand, use, false);
    // Clears what a walk of an earlier case has stored, so that the pending fields checked below
    // come from this case.
    game.ClearLink(kGameFieldPendingCommand, false);
    game.ClearLink(kGameFieldPendingItem, false);
    game.SetInt(kGameFieldPendingRequestKind, 0, kSetModeQuiet);
    if (c.withItem) {
      game.SetLink(kGameFieldItemInUse, key, false);
    } else {
      game.ClearLink(kGameFieldItemInUse, false);
    }
    game.SetBool(kGameFieldItemDragged, c.dragged, kSetModeQuiet);
    // Use is active before the call, so that a reset shows as Look and a missing reset as Use.
    verbs.SetLink(kInterfaceFieldActiveCommand, use, false);
    hero.ClearLink(kCharacterFieldWalkTarget, false);

    TTestElement element(chest, kHere, false);
    TCommandOutcome outcome;
    outcome.started = c.started;
    outcome.comment = c.comment;
    outcome.reached = c.reached;
    outcome.draggedItem = c.dragged;
    outcome.enterOrLeave = c.enterOrLeave;
    outcome.anyItem = c.anyItem;
    // Kind 5 is one of the two kinds that collecting marks as enter or leave, so request and
    // outcome agree.
    element.FinishCommand(Request(c.enterOrLeave ? 5 : 1, use, c.withItem ? key : TNarravelleObject(), c.dragged),
                          outcome);

    EXPECT_EQ(hero.GetLinkedObject(kCharacterFieldWalkTarget) == chest, c.walks);
    // A walk has to store the entire request, or the command could not be carried out on arrival:
    // command, item, whether the item was dragged, and the request kind, which is 1 in each case
    // that walks.
    if (c.walks) {
      EXPECT_EQ(game.GetLinkedObject(kGameFieldPendingCommand), use);
      EXPECT_EQ(game.GetLinkedObject(kGameFieldPendingItem), c.withItem ? key : TNarravelleObject());
      EXPECT_EQ(game.GetBool(kGameFieldPendingItemDragged), c.dragged);
      EXPECT_EQ(game.GetInt(kGameFieldPendingRequestKind), 1);
    }
    // Cases without an item have nothing to keep, so their itemKept column is not looked at.
    if (c.withItem) {
      EXPECT_EQ(game.GetLinkedObject(kGameFieldItemInUse) == key, c.itemKept);
    }
    EXPECT_EQ(verbs.GetLinkedObject(kInterfaceFieldActiveCommand), c.commandReset ? look : use);
  }
}

// ReceiveItem is asked when a comment is due and the request has an item that was either given
// with Give or dragged. Using the key does not ask, and Give without an item has nothing to offer.
TEST_F(ManagedObjectTest, ACommentAsksTheElementToReceiveAGivenOrDraggedItem) {
  struct TCase {
    const char* description;
    bool giveCommand, dragged, withItem;
    int32_t asked;
  };
  const TCase cases[] = {
      {"given", true, false, true, 1},
      {"dragged", false, true, true, 1},
      {"used", false, false, true, 0},
      {"given without an item", true, false, false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    // A new element for each case starts its count at 0.
    TTestElement element(chest, kHere, false);
    TCommandOutcome outcome;
    outcome.comment = true;
    outcome.reached = true;
    outcome.draggedItem = c.dragged;
    element.FinishCommand(Request(1, c.giveCommand ? give : use, c.withItem ? key : TNarravelleObject(), c.dragged),
                          outcome);
    EXPECT_EQ(element.receiveAsked, c.asked);
  }
}

// The chest has no actions and the hero stands away from it, so a walk target can only come from
// finishing the command. The first case proves that the walk happens at all; the other two change
// one setting each and must not get there.
TEST_F(ManagedObjectTest, MenuScenesAndTheNoFinishFlagNeverFinish) {
  struct TCase {
    bool menu, noFinish;
    bool walks;
  };
  for (const TCase& c : {TCase{false, false, true}, TCase{true, false, false}, TCase{false, true, false}}) {
    scene.SetBool(kSceneFieldIsMenu, c.menu, kSetModeQuiet);
    hero.SetPosition(TPoint(0, 0));
    // The walk of the first case would otherwise still be there and look like a walk of the later
    // ones.
    hero.ClearLink(kCharacterFieldWalkTarget, false);
    TTestElement element(chest, kHere, false);
    element.SetNoFinish(c.noFinish);
    element.ExecuteCommand(Request(1, use));
    EXPECT_EQ(hero.GetLinkedObject(kCharacterFieldWalkTarget) == chest, c.walks);
  }
}

// Everything else speaks for a turn: the flag is set, the action is immediate and the hero stands
// elsewhere. The hero is still the control's current character, so the test also shows that the
// request's character counts and not the control's.
TEST_F(ManagedObjectTest, ARequestWithoutCharacterNeitherWalksNorTurns) {
  Game().SetBool(kGameFieldTurnBeforeImmediateActions, true, kSetModeQuiet);
  // Type 17 starts without being reached, so the command can succeed although nobody is there to
  // walk.
  Action(chest, "Look", 17, use);
  hero.SetPosition(TPoint(0, 0));
  hero.SetInt(kCharacterFieldDirection, 90, kSetModeQuiet);
  TTestElement element(chest, kHere, false);
  element.ExecuteCommand(Request(1, use, {}, false, false));
  EXPECT_EQ(RunningActionNames(), std::vector<std::string>{"Look"});
  EXPECT_EQ(hero.GetInt(kCharacterFieldDirection), 90);
  EXPECT_TRUE(hero.GetLinkedObject(kCharacterFieldWalkTarget).IsEmpty());
}

// One point list can hold several rings, split at the dividing point. A point is inside when an
// odd number of rings surrounds it: (10, 10) lies in one, (30, 30) in two and so in the hole, (50,
// 50) in three and so inside again.
TEST_F(ManagedObjectTest, PolygonsSplitAtSeparatorsAndCountEvenOdd) {
  const TPoint sep = kDividingPoint;
  // An outer square with a hole, and a square inside the hole.
  const TPointList rings = {{0, 0},   {100, 0}, {100, 100}, {0, 100}, sep,      {20, 20}, {80, 20},
                            {80, 80}, {20, 80}, sep,        {40, 40}, {60, 40}, {60, 60}, {40, 60}};
  TTestElement element(chest, kHere, false);
  element.SetPolygon(rings);
  // Corners count as pixels of the rectangle, so 0 to 100 is 101 wide. The dividing points must
  // not enter the calculation.
  EXPECT_EQ(element.GetBoundingRect(), TRect(0, 0, 101, 101));
  struct TCase {
    TPoint point;
    bool hit;
  };
  const TCase cases[] = {
      {{10, 10}, true}, {{30, 30}, false}, {{50, 50}, true}, {{150, 50}, false}, {{-1, 50}, false}, {{99, 99}, true},
  };
  const TCommandTargetFilter filter;
  for (const TCase& c : cases) {
    EXPECT_EQ(element.IsHit(c.point, filter), c.hit) << c.point.x << ", " << c.point.y;
  }
  // An invisible element is not hit even where its polygon covers the point.
  element.SetVisible(false);
  EXPECT_FALSE(element.IsHit(TPoint(10, 10), filter));

  // Without a polygon there is nothing to hit, and the rectangle is empty instead of the 1 x 1
  // that the inclusive corners would give for a single point.
  TTestElement bare(chest, kHere, false);
  EXPECT_FALSE(bare.IsHit(TPoint(0, 0), filter));
  EXPECT_EQ(bare.GetBoundingRect(), TRect(0, 0, 0, 0));
}

// The first ring has two points and encloses no area. That is worth a warning, which names the
// object with its scene, but the list is still used.
TEST_F(ManagedObjectTest, AnIllegalPolygonIsLoggedWithItsAncestorsAndKept) {
  TNarravelleObject region = build.Scene("Valley");
  TNarravelleObject lid = build.Object(region, "Lid");
  // Starts capturing after the rows are built, so the warning of SetPolygon is the one entry
  // expected.
  TLogCapture log;
  TTestElement element(lid, kHere, false);
  element.SetPolygon({{0, 0}, {10, 0}, kDividingPoint, {0, 0}, {50, 0}, {50, 50}, {0, 50}});
  EXPECT_EQ(log.Warnings(), std::vector<std::string>{wxString::Format("Illegal polygon border for object "
                                                                      "'Valley: Lid' (id: %d)",
                                                                      lid.GetId().objectId)
                                                         .ToStdString()});
  // The square behind the illegal ring still works, so a bad ring does not cost the element its
  // other ones.
  EXPECT_TRUE(element.IsHit(TPoint(25, 25), TCommandTargetFilter()));
  EXPECT_EQ(element.GetBoundingRect(), TRect(0, 0, 51, 51));
}

TEST_F(ManagedObjectTest, FadesRunOnTheClock) {
  struct TCase {
    const char* description;
    int32_t target, time;
    // The times are steps from the entry before, not from the start: 500, 499 and 1 add up to the
    // full 1000 ms, and the last entry checks that the alpha then stays at 0.
    std::vector<std::pair<int64_t, float>> alphas;  // after ms, the alpha drawn
  };
  const TCase cases[] = {
      {"above 100 at once", 150, 0, {{0, 1.0f}}},
      {"below 0 over a second", -5, 1000, {{0, 1.0f}, {500, 0.5f}, {499, 0.001f}, {1, 0.0f}, {1000, 0.0f}}},
      {"half at once", 50, 0, {{0, 0.5f}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    TTestElement element(chest, kHere, false);
    element.StartFade(c.target, c.time);
    for (const auto& [ms, alpha] : c.alphas) {
      game.Clock().Advance(ms);
      // Advancing the clock does not touch the element; the alpha is worked out again here.
      element.UpdateFade();
      EXPECT_NEAR(element.GetAlpha(), alpha, 1e-6);
    }
  }
}

// Adds a current 640 x 480 paint control to the shared world, for the tests that draw. The
// recording renderer turns each drawn picture into a line of text that can be compared.
class ManagedObjectDrawTest : public ManagedObjectTest {
 protected:
  ManagedObjectDrawTest() {
    view.Reset(640, 480);
    view.MakeCurrent();
  }
  // The pictures drawn since the last call, by their destination, alpha and colour.
  std::vector<std::string> Drawn() { return TakeDrawnPictures(game.Renderer()); }
  // A single frame of the given width and height 5. The widths differ from the picture's 8 x 4, so
  // the size in a recorded draw tells which of them was drawn.
  TNarravelleObject Animation(const TNarravelleObject& owner, const wxString& name, int32_t width) {
    TNarravelleObject animation = build.Animation(owner, kObjectFieldAnimations, name, {0xFF}, width, 5);
    animation.SetInt(kAnimationFieldLoops, 0, kSetModeQuiet);
    return animation;
  }
  TPaintControl view;
};

// The picture takes its place from itself and its alpha and colour from the element. A current
// animation replaces the picture but is drawn with the same 0.50 and FF808080.
TEST_F(ManagedObjectDrawTest, ThePictureOrTheCurrentFrameIsDrawnWithAlphaAndColour) {
  TPictureIO picture(TSprite(wxFileName(build.Picture("Lid", 8, 4, 0xFF))), false);
  picture.SetPosition(TPoint(30, 40));
  TTestElement element(chest, kHere, false);
  element.SetPicture(&picture);
  element.SetColour(0xFF808080);
  element.StartFade(50, 0);
  element.Draw();
  EXPECT_EQ(Drawn(), std::vector<std::string>{"30,40 8x4 0.50 FF808080"});

  // The own animation, once current, is drawn instead of the picture.
  const TNarravelleObject own = Animation(chest, "Own", 6);
  // The link has to be there before AttachAnimation: it marks this animation as the object's own,
  // which makes it the current one instead of one in the list.
  chest.SetLink(kObjectFieldAnimation, own, false);
  TGAnimation* animation = StartAnimation(own, &element, false, 100);
  ASSERT_NE(animation, nullptr);
  element.AttachAnimation(animation);
  EXPECT_EQ(element.GetCurrentAnimation(), animation);
  // Gives the animation a place that differs from the picture's. With -1 as size it keeps its 6 x
  // 5, as the draw below shows.
  animation->SetPositionAndSize(TPoint(1, 2), -1);
  element.Draw();
  EXPECT_EQ(Drawn(), std::vector<std::string>{"1,2 6x5 0.50 FF808080"});
}

TEST_F(ManagedObjectDrawTest, AHiddenElementDrawsOnlyItsListedAnimationsAtFullAlpha) {
  TPictureIO picture(TSprite(wxFileName(build.Picture("Lid", 8, 4, 0xFF))), false);
  TTestElement element(chest, kHere, false);
  element.SetPicture(&picture);
  element.StartFade(20, 0);
  // The chest's row has no link to this animation as its own, so attaching puts it in the list.
  const TNarravelleObject sparkle = Animation(chest, "Sparkle", 3);
  TGAnimation* animation = StartAnimation(sparkle, &element, false, 100);
  ASSERT_NE(animation, nullptr);
  element.AttachAnimation(animation);
  ASSERT_EQ(element.GetAnimations(), std::vector<TGAnimation*>{animation});
  animation->SetPositionAndSize(TPoint(7, 9), -1);
  element.Draw();
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"0,0 8x4 0.20 FFFFFFFF", "7,9 3x5 1.00 FFFFFFFF"}));
  element.SetVisible(false);
  element.Draw();
  EXPECT_EQ(Drawn(), std::vector<std::string>{"7,9 3x5 1.00 FFFFFFFF"});
}

// Two ways of letting go are compared. HideAnimations gives up the element's hold and lets an
// animation end that nobody else holds; the destructor gives up the hold but leaves the animation
// running.
TEST_F(ManagedObjectDrawTest, HidingOrDestroyingKeepsAnimationsOtherOwnersHold) {
  const TNarravelleObject sparkle = Animation(chest, "Sparkle", 3);
  const TNarravelleObject glow = Animation(chest, "Glow", 3);
  TTestElement other(chest, kHere, false);
  {
    TTestElement element(chest, kHere, false);
    TGAnimation* shared = StartAnimation(sparkle, &element, false, 100);
    TGAnimation* alone = StartAnimation(glow, &element, false, 100);
    // Sparkle is also started for the other element, which is what keeps it running when the first
    // one hides its animations.
    other.AttachAnimation(StartAnimation(sparkle, &other, false, 100));
    element.AttachAnimation(shared);
    element.AttachAnimation(alone);
    element.HideAnimations();
    EXPECT_TRUE(element.GetAnimations().empty());
    EXPECT_TRUE(IsAnimationRunning(sparkle));
    EXPECT_EQ(FindRunningAnimation(sparkle)->GetOwners(), std::vector<TAnimationOwner*>{&other});
    // An animation without an owner does not vanish inside HideAnimations but with the next
    // update, so the check on Glow has to follow this call.
    UpdateRunningAnimations();
    EXPECT_FALSE(IsAnimationRunning(glow));

    // The destructor leaves the listed animations running without this owner.
    alone = StartAnimation(glow, &element, false, 100);
    element.AttachAnimation(alone);
  }
  UpdateRunningAnimations();
  ASSERT_TRUE(IsAnimationRunning(glow));
  // The element is gone by now. Its address must have left the owner list, or the running
  // animation would keep a pointer to a destroyed object.
  EXPECT_TRUE(FindRunningAnimation(glow)->GetOwners().empty());
  EXPECT_TRUE(IsAnimationRunning(sparkle));
}

// Animations can be playing before an element for their row exists. Attaching finds those that
// belong to the element's row and sorts them as usual: the linked one becomes current, the other
// goes into the list, and the key's animation is left alone.
TEST_F(ManagedObjectTest, AnimationsOfTheRowPlayingBeforeTheElementAttachToIt) {
  const TNarravelleObject own = build.Animation(chest, kObjectFieldAnimations, "Own", {0xFF}, 2, 2);
  const TNarravelleObject spark = build.Animation(chest, kObjectFieldAnimations, "Spark", {0xFF}, 2, 2);
  const TNarravelleObject elsewhere = build.Animation(key, kObjectFieldAnimations, "Elsewhere", {0xFF}, 2, 2);
  chest.SetLink(kObjectFieldAnimation, own, false);
  // Started without an owner, so the owners found at the end come from the attaching alone.
  TGAnimation* ownAnimation = StartAnimation(own, nullptr, false, 100);
  TGAnimation* sparkAnimation = StartAnimation(spark, nullptr, false, 100);
  StartAnimation(elsewhere, nullptr, false, 100);
  TTestElement element(chest, kHere, false);
  AttachRunningAnimationsToOwner(&element);
  // The second call must change nothing: the lists below hold one entry each, where a repeated
  // attach would leave two.
  AttachRunningAnimationsToOwner(&element);
  EXPECT_EQ(element.GetCurrentAnimation(), ownAnimation);
  EXPECT_EQ(element.GetAnimations(), std::vector<TGAnimation*>{sparkAnimation});
  EXPECT_EQ(ownAnimation->GetOwners(), std::vector<TAnimationOwner*>{&element});
  EXPECT_EQ(sparkAnimation->GetOwners(), std::vector<TAnimationOwner*>{&element});
  EXPECT_TRUE(FindRunningAnimation(elsewhere)->GetOwners().empty());
}

}  // namespace
