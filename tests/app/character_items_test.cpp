// Characters with interfaces, items and comments: which run-time interfaces
// a character has, the items they show, items handed between characters and
// the comments said when a command finds nothing to do.
#include "harness/character_test_control.h"
#include "harness/project_builder.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_callbacks.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "support/game_records.h"
#include "world/command_state.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/g_interface.h"
#include "world/m_button.h"
#include "world/m_object.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Records what characters ask of the game control's interface layout and
// which comments are shown, then shows them as the control does.
class TItemsTestControl : public TCharacterTestControl {
 public:
  using TCharacterTestControl::TCharacterTestControl;

  // Passed to TTestGame as the factory of its control. Control() below casts back to this class
  // and depends on that.
  static std::unique_ptr<THGameControl> Make(std::unique_ptr<TSoundInterface> sound) {
    return std::make_unique<TItemsTestControl>(std::move(sound));
  }

  // Counted and not passed on, like the layout requests below, so a test sees how often a
  // character asks without an actual layout taking place.
  void UpdateShownInterfaces() override { ++shownUpdates; }
  void UpdateInterfaceLayout(bool followMouse, TGInterface* interface) override {
    layouts.push_back({followMouse, interface});
  }
  void ShowText(const TNarravelleObject& text, TGCharacter* speaker, int32_t alignment, const TNarravelleObject& font,
                const TPoint& position) override {
    // Recorded before the call is passed on. The base call is still needed: it makes the text the
    // control's current one, which the comment test checks with IsCurrentTextOf.
    shown.push_back({text, speaker, alignment});
    TCharacterTestControl::ShowText(text, speaker, alignment, font, position);
  }

  struct TLayout {
    bool followMouse;
    TGInterface* interface;
  };
  struct TShown {
    TNarravelleObject text;
    TGCharacter* speaker;
    int32_t alignment;
  };
  int32_t shownUpdates = 0;
  std::vector<TLayout> layouts;
  std::vector<TShown> shown;
};

// The Wanderer (the current character) and the Butler stand side by side in
// the shown scene "Hall"; the items are objects of the scene "Shelf". Every
// interface made is one of the game control's run-time interfaces.
class CharacterItemsTest : public ::testing::Test {
 protected:
  CharacterItemsTest()
      : game(&TItemsTestControl::Make),
        build(game.Game(), game.Directory().Path()),
        hall(build.Scene("Hall")),
        shelf(build.Scene("Shelf")),
        wandererRow(CharacterRow("Wanderer")),
        butlerRow(CharacterRow("Butler")),
        wanderer(Make(wandererRow, TPoint(100, 200))),
        butler(Make(butlerRow, TPoint(110, 200))) {
    Game().SetLink(kGameFieldCurrentScene, hall, false);
    // Set on the control alone; the game row's link to the current character is written by the
    // test that needs it.
    Control().SetCurrentCharacter(&wanderer);
    // A fixed seed keeps random choices the same from run to run.
    std::srand(7);
  }
  // Runs before the members are destroyed, so the actions are cleared while the game and its rows
  // still exist.
  ~CharacterItemsTest() override { ClearRunningActions(); }

  TNarravelleObject Game() { return game.Game().GetGameObject(); }
  TItemsTestControl& Control() { return static_cast<TItemsTestControl&>(game.Control()); }

  TNarravelleObject CharacterRow(const wxString& name) {
    TNarravelleObject row = build.Character(name);
    ResetCharacterState(row);
    return row;
  }
  THCharacter& Make(const TNarravelleObject& row, const TPoint& point) {
    auto character = std::make_unique<THCharacter>(row, hall);
    // The reference is taken before the pointer is moved away. From then on the game control owns
    // the character, and the reference is good for as long as the control keeps it.
    THCharacter& made = *character;
    game.Control().AddCharacter(std::move(character));
    made.ApplyData();
    made.PlaceInScene(hall, point, 270);
    return made;
  }
  // A run-time interface of a new row with these buttons (name and kind).
  THInterface& Interface(const wxString& name, const std::vector<std::pair<wxString, int32_t>>& buttons = {}) {
    // The buttons are put into the row before the run-time interface is made from it. Tests rely
    // on the result: with Walk and Look added in that order, Walk is the active command right
    // after this call.
    TNarravelleObject row = build.Interface(name);
    for (const auto& [buttonName, kind] : buttons) {
      build.Button(row, buttonName).SetInt(kButtonFieldKind, kind, kSetModeQuiet);
    }
    return Make(row);
  }
  THInterface& Make(const TNarravelleObject& row) {
    auto interface = std::make_unique<THInterface>(row);
    THInterface& made = *interface;
    game.Control().AddInterface(std::move(interface));
    return made;
  }
  // A button row of the interface, by name.
  static TNarravelleObject ButtonRow(const TGInterface& interface, const wxString& name) {
    TNarravelleObject found;
    interface.FindLinkedObject(name, kInterfaceFieldButtons, found);
    return found;
  }
  TNarravelleObject Item(const wxString& name) {
    TNarravelleObject item = build.Object(shelf, name);
    // The name text equals the object's name, so a test can expect the action text "key" for the
    // item "key".
    build.Text(item, kObjectFieldNameText, name);
    return item;
  }
  static TObjectList List(const std::vector<TNarravelleObject>& rows) {
    TObjectList list;
    for (const TNarravelleObject& row : rows) {
      list.Append(row);
    }
    return list;
  }
  static std::vector<TNarravelleObject> Rows(const TNarravelleObject& row, int32_t field) {
    TObjectList list;
    // Read in stored order, so that comparisons also check the order in which items were added.
    row.GetLinkedObjects(field, kSortStored, list);
    std::vector<TNarravelleObject> rows;
    for (const auto& entry : list) {
      rows.push_back(*entry);
    }
    return rows;
  }
  static std::vector<TNarravelleObject> ShownItems(const TGInterface& interface) {
    std::vector<TNarravelleObject> rows;
    for (size_t i = 0; i < interface.GetItemCount(); ++i) {
      rows.push_back(*interface.GetItem(i));
    }
    return rows;
  }
  // With notify the running character takes over the new interfaces at once. Without it they wait
  // for a call of UpdateInterfaces, which lets a test prepare a state without setting off the
  // handling of commands and layout.
  static void SetInterfaces(TNarravelleObject character, const std::vector<const TGInterface*>& interfaces,
                            bool notify) {
    std::vector<TNarravelleObject> rows;
    for (const TGInterface* interface : interfaces) {
      rows.push_back(*interface);
    }
    character.SetLinkedObjects(kCharacterFieldInterfaces, List(rows), notify);
  }
  // A comment set of the character whose entries answer the commands (an
  // empty row for any command) with the texts.
  TNarravelleObject CommentSet(const std::vector<std::pair<TNarravelleObject, wxString>>& entries) {
    TNarravelleObject set = AddRecord(game.Game(), kTableCommentSets, wandererRow, kCharacterFieldCommentSets, "Set");
    for (const auto& [command, text] : entries) {
      TNarravelleObject entry = AddRecord(game.Game(), kTableCommentSetEntries, set, kCommentSetFieldEntries, text);
      if (!command.IsEmpty()) {
        entry.SetLink(kCommentSetEntryFieldCommand, command, false);
      }
      build.Text(entry, kCommentSetEntryFieldText, text);
    }
    return set;
  }
  // The texts of the comments shown since the last call.
  std::vector<wxString> TakeShownComments() {
    std::vector<wxString> texts;
    for (const auto& shown : Control().shown) {
      texts.push_back(TTText(&shown.text).GetText());
    }
    // Emptying the record is also a use of its own: tests call this and drop the result to discard
    // comments left from their preparations.
    Control().shown.clear();
    return texts;
  }

  // The order of these members matters, as they are initialised in it: the rows are built in the
  // game through the builder, and the two references at the end bind to characters made from those
  // rows and placed in the Hall.
  TTestGame game;
  TProjectBuilder build;
  TNarravelleObject hall, shelf, wandererRow, butlerRow;
  THCharacter& wanderer;
  THCharacter& butler;
};

TEST_F(CharacterItemsTest, InterfacesAreTheRunTimeOnesOfTheRowsInSortOrder) {
  THInterface& bar = Interface("Bar");
  THInterface& inventory = Interface("Inventory");
  // A row alone, with no run-time interface made from it, so it has to be missing from the
  // character's list.
  TNarravelleObject unbuilt = build.Interface("Unbuilt");
  // Linked with Inventory ahead of Bar, while the expected result has Bar first: the stored order
  // of the links does not decide.
  wandererRow.SetLinkedObjects(kCharacterFieldInterfaces, List({inventory, unbuilt, bar}), false);
  wanderer.UpdateInterfaces();
  EXPECT_EQ(wanderer.GetInterfaces(), (std::vector<TGInterface*>{&bar, &inventory}));
  EXPECT_TRUE(butler.GetInterfaces().empty());
}

TEST_F(CharacterItemsTest, NewInterfacesKeepTheActiveCommandOfOneOfThemElseTheFirstCommandIsAppliedAgain) {
  THInterface& bar = Interface("Bar", {{"Walk", eButtonCommand}, {"Look", eButtonCommand}});
  THInterface& inventory = Interface("Inventory", {{"Slot", eButtonPlaceholder}});
  THInterface& tools = Interface("Tools", {{"Use", eButtonCommand}});
  const TNarravelleObject walk = ButtonRow(bar, "Walk");
  const TNarravelleObject look = ButtonRow(bar, "Look");
  const TNarravelleObject use = ButtonRow(tools, "Use");
  ASSERT_EQ(bar.GetLinkedObject(kInterfaceFieldActiveCommand), walk);

  struct TCase {
    const char* name;
    TNarravelleObject active;  // the character's active command before
    std::vector<const TGInterface*> interfaces;
    TNarravelleObject expected;  // the game's active command after
  };
  // Look is kept in the first case because Bar holds it, although Walk comes first. Use belongs to
  // Tools, which is dropped, so Bar's Walk takes its place, as it does when no command was active.
  // Inventory has just a placeholder, so in the last case nothing is applied and the game's
  // command stays as it was.
  const TCase cases[] = {
      {"held by a new interface", look, {&bar, &inventory}, look},
      {"held by an old interface", use, {&bar, &inventory}, walk},
      {"none", TNarravelleObject(), {&bar, &inventory}, walk},
      {"no interface has a command", look, {&inventory}, look},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Back to Tools without notification, so that each case starts from the same old interfaces
    // and the earlier case leaves no trace.
    SetInterfaces(wandererRow, {&tools}, false);
    wanderer.UpdateInterfaces();
    wandererRow.SetLink(kCharacterFieldActiveCommand, c.active, false);
    // The game starts with Look in each case, so finding Walk there afterwards proves that it was
    // applied anew.
    Game().SetLink(kGameFieldActiveCommand, look, false);
    bar.SetLink(kInterfaceFieldActiveCommand, walk, false);
    Control().shownUpdates = 0;
    Control().layouts.clear();

    SetInterfaces(wandererRow, c.interfaces, true);
    std::vector<TGInterface*> expected;
    for (const TGInterface* interface : c.interfaces) {
      expected.push_back(const_cast<TGInterface*>(interface));
    }
    EXPECT_EQ(wanderer.GetInterfaces(), expected);
    EXPECT_EQ(Game().GetLinkedObject(kGameFieldActiveCommand), c.expected);
    // One change of the list asks for one update and one layout, however many interfaces it holds.
    EXPECT_EQ(Control().shownUpdates, 1);
    ASSERT_EQ(Control().layouts.size(), 1u);
    EXPECT_FALSE(Control().layouts[0].followMouse);
    EXPECT_EQ(Control().layouts[0].interface, nullptr);
  }
}

TEST_F(CharacterItemsTest, ItemsReachTheCurrentCharactersInterfacesAndEveryCharactersAfterALoad) {
  THInterface& pocket = Interface("Pocket", {{"Slot", eButtonPlaceholder}});
  THInterface& tray = Interface("Tray", {{"Slot", eButtonPlaceholder}});
  SetInterfaces(wandererRow, {&pocket}, true);
  SetInterfaces(butlerRow, {&tray}, true);
  const TNarravelleObject key = Item("key");
  const TNarravelleObject cup = Item("cup");

  ASSERT_TRUE(TTCharacter(&wandererRow).AddItem(key, false));
  ASSERT_TRUE(TTCharacter(&butlerRow).AddItem(cup, false));
  // The Wanderer is current, so his pocket shows the key at once. The Butler's row holds the cup
  // too, but his tray stays empty until the load.
  EXPECT_EQ(ShownItems(pocket), std::vector<TNarravelleObject>{key});
  EXPECT_TRUE(ShownItems(tray).empty());

  // Loading restores the interfaces of both characters, so the tray catches up with the cup its
  // owner already had.
  ASSERT_TRUE(game.SaveAndLoadState());
  EXPECT_EQ(ShownItems(pocket), std::vector<TNarravelleObject>{key});
  EXPECT_EQ(ShownItems(tray), std::vector<TNarravelleObject>{cup});
}

TEST_F(CharacterItemsTest, ASharedInterfaceShowsTheCurrentCharactersItemsAfterALoad) {
  // The Wanderer's state is restored first, the Butler's last.
  THInterface& pocket = Interface("Pocket", {{"Slot", eButtonPlaceholder}});
  SetInterfaces(wandererRow, {&pocket}, true);
  SetInterfaces(butlerRow, {&pocket}, true);
  const TNarravelleObject key = Item("key");
  const TNarravelleObject cup = Item("cup");
  ASSERT_TRUE(TTCharacter(&wandererRow).AddItem(key, false));
  ASSERT_TRUE(TTCharacter(&butlerRow).AddItem(cup, false));

  struct TCase {
    const char* name;
    THCharacter& current;
    TNarravelleObject shown;
  };
  // Both orders are needed. If the character restored last simply filled the pocket, the second
  // case would still pass, but the first would show the Butler's cup in place of the key.
  const TCase cases[] = {{"current restored first", wanderer, key}, {"current restored last", butler, cup}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The control and the game row are switched together, so that they agree on the current
    // character when the state is saved.
    Control().SetCurrentCharacter(&c.current);
    Game().SetLink(kGameFieldCurrentCharacter, c.current, false);
    ASSERT_TRUE(game.SaveAndLoadState());
    EXPECT_EQ(ShownItems(pocket), std::vector<TNarravelleObject>{c.shown});
  }
}

TEST_F(CharacterItemsTest, AnotherCharactersNewInterfacesLeaveThePlayersCommandAlone) {
  THInterface& bar = Interface("Bar", {{"Walk", eButtonCommand}, {"Look", eButtonCommand}});
  const TNarravelleObject walk = ButtonRow(bar, "Walk");
  const TNarravelleObject look = ButtonRow(bar, "Look");
  ASSERT_EQ(bar.GetLinkedObject(kInterfaceFieldActiveCommand), walk);
  // Linked quietly and then updated by hand, so the preparation does not go through the handling
  // of a changed list.
  SetInterfaces(wandererRow, {&bar}, false);
  wanderer.UpdateInterfaces();
  // Look differs from Walk, the command active in Bar itself, so a command wrongly applied for the
  // Butler would show in either of these two rows.
  wandererRow.SetLink(kCharacterFieldActiveCommand, look, false);
  Game().SetLink(kGameFieldActiveCommand, look, false);

  // The Butler has no active command: as the current character, his new
  // interface would apply its Walk again.
  SetInterfaces(butlerRow, {&bar}, true);
  EXPECT_EQ(butler.GetInterfaces(), std::vector<TGInterface*>{&bar});
  EXPECT_EQ(Game().GetLinkedObject(kGameFieldActiveCommand), look);
  EXPECT_EQ(wandererRow.GetLinkedObject(kCharacterFieldActiveCommand), look);
}

TEST_F(CharacterItemsTest, AGivenItemMovesUnlessTheTakerIsTheGiverOrHasNoInterfaces) {
  THInterface& pocket = Interface("Pocket", {{"Slot", eButtonPlaceholder}});
  THInterface& bar = Interface("Bar", {{"Give", eButtonCommand}});
  TNarravelleObject give = ButtonRow(bar, "Give");
  give.SetInt(kButtonFieldCommandKind, 2, kSetModeQuiet);
  // An entry without a command answers whatever was tried, so a refusal can be heard whichever
  // command caused it.
  wanderer.SetCommentSet(CommentSet({{TNarravelleObject(), "That won't work."}}));
  SetInterfaces(wandererRow, {&pocket}, true);
  const TNarravelleObject key = Item("key");

  struct TCase {
    const char* name;
    bool butlerHasInterfaces;
    bool toButler;  // else to the Wanderer himself
    bool moved;
  };
  // The item moves in the first case alone. In the second the Butler has no interface to show it
  // in, and in the third giver and taker are the same, so the key stays where it is.
  const TCase cases[] = {
      {"to another character", true, true, true},
      {"to a character without interfaces", false, true, false},
      {"to oneself", true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The key is put back and the Butler emptied before each case, since the first case really
    // moves it.
    wandererRow.SetLinkedObjects(kCharacterFieldItems, List({key}), true);
    butlerRow.SetLinkedObjects(kCharacterFieldItems, TObjectList(), true);
    SetInterfaces(butlerRow,
                  c.butlerHasInterfaces ? std::vector<const TGInterface*>{&pocket} : std::vector<const TGInterface*>{},
                  true);
    // Drops whatever was said before the command, so that the check below sees this case's
    // comments alone.
    TakeShownComments();

    TCommandRequest request;
    request.kind = eRequestLeftClick;
    request.command = TTButton(&give);
    request.item = TTObject(&key);
    // The request names the giver, while ExecuteCommand is called on the taker. For "to oneself"
    // both are the Wanderer.
    request.character = &wanderer;
    (c.toButler ? static_cast<TGCharacter&>(butler) : wanderer).ExecuteCommand(request);

    EXPECT_EQ(Rows(wandererRow, kCharacterFieldItems).empty(), c.moved);
    EXPECT_EQ(Rows(butlerRow, kCharacterFieldItems),
              c.moved ? std::vector<TNarravelleObject>{key} : std::vector<TNarravelleObject>{});
    // A refused item has the giver comment on the command.
    EXPECT_EQ(TakeShownComments(), c.moved ? std::vector<wxString>{} : std::vector<wxString>{"That won't work."});
  }
  // Without a taker or without an item the transfer reports false.
  EXPECT_FALSE(TGCharacter::TransferItem(wandererRow, TNarravelleObject(), key));
  EXPECT_FALSE(TGCharacter::TransferItem(wandererRow, butlerRow, TNarravelleObject()));
}

TEST_F(CharacterItemsTest, ATargetedItemGivenAwayIsNeverReadAgain) {
  THInterface& pocket = Interface("Pocket", {{"Slot", eButtonPlaceholder}});
  SetInterfaces(wandererRow, {&pocket}, true);
  const TNarravelleObject key = Item("key");
  ASSERT_TRUE(TTCharacter(&wandererRow).AddItem(key, false));
  ASSERT_EQ(pocket.GetItemCount(), 1u);
  TCommandState& state = Control().GetCommandState();
  // Hovering is just the way to make the item the target. The hover is cleared afterwards, so the
  // action text "key" can come from the target alone.
  state.SetHoveredObject(pocket.GetItem(0));
  state.TargetHoveredObject();
  state.ClearHoveredObject();
  ASSERT_EQ(state.GetTargetElement(), pocket.GetItem(0));
  EXPECT_EQ(state.BuildActionText(), "key");

  // Succeeds although the Butler has no interfaces here: the refusal in the test of given items
  // belongs to ExecuteCommand, not to TransferItem.
  ASSERT_TRUE(TGCharacter::TransferItem(wandererRow, butlerRow, key));
  EXPECT_EQ(pocket.GetItemCount(), 0u);
  // The pocket's run-time item is gone once the key leaves, so the state must have let go of its
  // pointer by now; the empty action text below follows from that.
  EXPECT_EQ(state.GetTargetElement(), nullptr);
  // Read every frame; ASan reports a freed item read here.
  EXPECT_EQ(state.BuildActionText(), "");
}

TEST_F(CharacterItemsTest, GiveAllItemsAddsInSortOrderWithoutDuplicatesAndEmptiesTheGiver) {
  const TNarravelleObject a = Item("a");
  const TNarravelleObject b = Item("b");
  const TNarravelleObject c = Item("c");
  // Stored as c, a, b to tell the two orders apart: in sort order a comes before c.
  wandererRow.SetLinkedObjects(kCharacterFieldItems, List({c, a, b}), false);
  butlerRow.SetLinkedObjects(kCharacterFieldItems, List({b}), false);
  TFieldChangeCounter changes(kCharacterFieldItems);
  wandererRow.RegisterEventHandler(&changes, kEventFieldChanged);

  // With no taker nothing is given: the giver keeps his items in their stored order and no change
  // is reported.
  TGCharacter::GiveAllItems(wandererRow, TNarravelleObject());
  EXPECT_EQ(Rows(wandererRow, kCharacterFieldItems), (std::vector<TNarravelleObject>{c, a, b}));
  EXPECT_EQ(changes.m_count, 0);

  TGCharacter::GiveAllItems(wandererRow, butlerRow);
  // The Butler's own b stays in front and is not added twice; a and c follow in sort order.
  EXPECT_EQ(Rows(butlerRow, kCharacterFieldItems), (std::vector<TNarravelleObject>{b, a, c}));
  EXPECT_TRUE(Rows(wandererRow, kCharacterFieldItems).empty());
  // The giver's list is emptied in one step, so three items make one notification.
  EXPECT_EQ(changes.m_count, 1);
  // The counter is a local object while the row belongs to the fixture, so it has to be
  // unregistered before it goes out of scope.
  wandererRow.UnregisterEventHandler(&changes);
}

TEST_F(CharacterItemsTest, CommentsAnswerTheirCommandTheirGroupsCommandsOrAnyOther) {
  THInterface& bar = Interface("Bar", {{"Walk", eButtonCommand},
                                       {"Look", eButtonCommand},
                                       {"Verbs", eButtonCommandGroup},
                                       {"Take", eButtonCommandInGroup},
                                       {"Give", eButtonCommandInGroup}});
  const TNarravelleObject walk = ButtonRow(bar, "Walk");
  const TNarravelleObject look = ButtonRow(bar, "Look");
  TNarravelleObject verbs = ButtonRow(bar, "Verbs");
  const TNarravelleObject take = ButtonRow(bar, "Take");
  const TNarravelleObject give = ButtonRow(bar, "Give");
  // Take and Give become members of Verbs, so an entry for Verbs also answers either of them.
  verbs.SetLinkedObjects(kButtonFieldGroupButtons, List({take, give}), false);
  const TNarravelleObject any;
  // Set to a known value so the check below can tell that a comment is shown with the game's
  // speech alignment.
  Game().SetInt(kGameFieldSpeechTextAlignment, 3, kSetModeQuiet);

  struct TCase {
    const char* name;
    std::vector<std::pair<TNarravelleObject, wxString>> entries;
    TNarravelleObject command;
    std::vector<wxString> said;
  };
  // Give has no entry of its own and gets "Verb!" through its group, ahead of the default. Take
  // matches both its own entry and the group's, and there the earlier entry wins, so swapping the
  // two swaps the answer. Walk matches nothing: it gets "No." where a default exists and silence
  // where none does.
  const TCase cases[] = {
      {"every entry names a command", {{look, "Look!"}, {take, "Take!"}}, walk, {}},
      {"the command's own entry", {{look, "Look!"}, {any, "No."}}, look, {"Look!"}},
      {"the default", {{look, "Look!"}, {any, "No."}}, walk, {"No."}},
      {"a group answers its commands", {{verbs, "Verb!"}, {any, "No."}}, give, {"Verb!"}},
      {"an earlier entry of the command", {{take, "Take!"}, {verbs, "Verb!"}}, take, {"Take!"}},
      {"an earlier group entry", {{verbs, "Verb!"}, {take, "Take!"}}, take, {"Verb!"}},
      {"no comment set", {}, walk, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A case without entries stands for a character without a comment set, not for an empty set.
    TNarravelleObject set = c.entries.empty() ? TNarravelleObject() : CommentSet(c.entries);
    // The row's comment set takes effect at once.
    if (set.IsEmpty()) {
      wandererRow.ClearLink(kCharacterFieldCommentSet, true);
    } else {
      wandererRow.SetLink(kCharacterFieldCommentSet, set, true);
    }
    TakeShownComments();
    wanderer.SayComment(TTButton(&c.command));
    // Asserted before the first shown comment is read, which would not exist if nothing had been
    // said.
    ASSERT_EQ(Control().shown.size(), c.said.size());
    if (!c.said.empty()) {
      EXPECT_EQ(Control().shown[0].speaker, &wanderer);
      EXPECT_EQ(Control().shown[0].alignment, 3);
      EXPECT_TRUE(Control().IsCurrentTextOf(Control().shown[0].text));
    }
    EXPECT_EQ(TakeShownComments(), c.said);
  }
}

TEST_F(CharacterItemsTest, AGroupOfSeveralCommentsSaysOneOfThemAtRandom) {
  const TNarravelleObject any;
  TNarravelleObject look = build.Button(build.Interface("Bar"), "Look");
  // The Look entry sits between the entries for any command, which shows that a group gathers
  // entries that are not neighbours: two groups result, the first with three texts.
  TNarravelleObject set = CommentSet({{any, "No."}, {look, "Look!"}, {any, "Never."}, {any, "Not now."}});
  wanderer.SetCommentSet(set);
  ASSERT_EQ(wanderer.GetCommentGroups().size(), 2u);
  EXPECT_EQ(wanderer.GetCommentGroups()[0].texts.size(), 3u);

  std::set<wxString> said;
  // Each seed gives one comment. Over thirty of them all three texts have to turn up, and the
  // fixed seeds make the outcome repeatable.
  for (unsigned seed = 1; seed <= 30; ++seed) {
    std::srand(seed);
    // An empty button stands for no particular command, so the group of the default comments
    // answers.
    wanderer.SayComment(TTButton());
    for (const wxString& text : TakeShownComments()) {
      said.insert(text);
    }
  }
  // Comparing whole sets checks both sides: no default text is missing, and "Look!" was never
  // said.
  EXPECT_EQ(said, (std::set<wxString>{"No.", "Never.", "Not now."}));
}

TEST_F(CharacterItemsTest, TheCommentSetComesBackWithALoad) {
  TNarravelleObject set = CommentSet({{TNarravelleObject(), "No."}});
  // Linked quietly, so the row has the set when the state is saved, without the running character
  // being told.
  wandererRow.SetLink(kCharacterFieldCommentSet, set, false);
  const std::string document = game.SaveState();
  wandererRow.ClearLink(kCharacterFieldCommentSet, true);
  wanderer.SayComment(TTButton());
  // Silence here proves that the cleared link reached the character, so the "No." after the load
  // can come from the restored state alone.
  EXPECT_TRUE(TakeShownComments().empty());
  ASSERT_TRUE(game.LoadState(document));
  wanderer.SayComment(TTButton());
  EXPECT_EQ(TakeShownComments(), std::vector<wxString>{"No."});
}

}  // namespace
