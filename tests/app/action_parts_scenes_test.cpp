// The action parts of scene changes, interfaces, buttons and the cursor, and
// the if commands on characters, through the interpreter of the test game.
#include "app/action_parts_fixture.h"
#include "app/game_control.h"
#include "data/trace_flags.h"
#include "schema/action_part_commands.h"
#include "schema/record_callbacks.h"
#include "schema/table_ids.h"
#include "support/game_records.h"
#include "support/log_capture.h"
#include "world/g_character.h"
#include "world/g_interface.h"
#include "world/m_button.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The Wanderer (current) stands in the shown scene "Hall", the Gardener in
// "Garden"; the menu scene "Journal" has the object "Page" and the cursor
// "Quill". The Wanderer's interfaces are "Verbs" (class "Bar") and "Bag"
// (class "Pocket"); "Satchel" (class "Pocket") is not his.
class SceneParts : public ActionPartsFixture {
 protected:
  // The initialisers run in the order in which the members are declared, so `journal` exists
  // before `page` is put into it. `build`, `game` and `scene` belong to the base fixture and are
  // ready by then.
  SceneParts()
      : garden(Scene("Garden", 0x00FF00)),
        journal(Scene("Journal", 0xFF0000)),
        page(build.Object(journal, "Page")),
        quill(AddRecord(game.Game(), kTableCursors, GameRecord(), kGameFieldCursors, "Quill")) {
    scene.SetSprite(kSceneFieldBackground, TSprite(wxFileName(build.Picture("Hall", 64, 48, 0xFF))), kSetModeQuiet);
    journal.SetBool(kSceneFieldIsMenu, true, kSetModeQuiet);
    journal.SetLink(kSceneFieldMenuCursor, quill, false);
    wanderer = &Make("Wanderer", scene);
    gardener = &Make("Gardener", garden);
    // The current character is kept twice, as a pointer in the control and as a link in the game
    // record. Both are set to the Wanderer so that code reading either one finds the same
    // character.
    Control().SetCurrentCharacter(wanderer);
    GameRecord().SetLink(kGameFieldCurrentCharacter, *wanderer, false);
    bar = Class("Bar");
    pocket = Class("Pocket");
    verbs = Interface("Verbs", bar);
    bag = Interface("Bag", pocket);
    satchel = Interface("Satchel", pocket);
    // The order matters: the replacement test reads this list back and expects Verbs before Bag.
    // Satchel is left out so that an interface of Bag's class exists that the current character
    // doesn't own.
    TObjectList own;
    own.Append(verbs.row);
    own.Append(bag.row);
    TNarravelleObject(*wanderer).SetLinkedObjects(kCharacterFieldInterfaces, own, false);
    // Makes Hall the current scene, the starting point that the scene tests compare
    // `kGameFieldCurrentScene` with.
    Control().GetScene().ShowScene(scene, false);
  }
  // This body runs before the base fixture is torn down, so the control can still be used. Actions
  // are cleared first, then the control lets go of its pointer to the Wanderer.
  ~SceneParts() override {
    ClearRunningActions();
    Control().SetCurrentCharacter(nullptr);
  }

  TNarravelleObject Scene(const wxString& name, uint32_t colour) {
    TNarravelleObject made = build.Scene(name);
    made.SetSprite(kSceneFieldBackground, TSprite(wxFileName(build.Picture(name, 64, 48, colour))), kSetModeQuiet);
    return made;
  }
  // Creates the record, resets its state, wraps it in a run-time character standing in `where`,
  // and hands that to the control. The returned reference stays good only as long as the control
  // keeps the character.
  THCharacter& Make(const wxString& name, const TNarravelleObject& where) {
    TNarravelleObject row = build.Character(name);
    ResetCharacterState(row);
    auto character = std::make_unique<THCharacter>(row, where);
    // Taken before the move, because `character` is null once the control has received it.
    THCharacter& made = *character;
    game.Control().AddCharacter(std::move(character));
    made.ApplyData();
    made.PlaceInScene(where, TPoint(10, 10), 270);
    return made;
  }
  TNarravelleObject Class(const wxString& name) {
    return AddRecord(game.Game(), kTableInterfaceClasses, GameRecord(), kGameFieldInterfaceClasses, name);
  }
  // A run-time interface of the game, of the class.
  struct TInterface {
    // Not owned: the control holds the interface. `operator->` lets tests write
    // `bag->GetBool(...)` for the run-time side, while `row` serves as the argument of action
    // parts and links.
    THInterface* interface;
    TNarravelleObject row;
    THInterface* operator->() const { return interface; }
  };
  // The class link is written to the record before the run-time interface is built from it. The
  // pointer is fetched before the move, which empties `made`.
  TInterface Interface(const wxString& name, const TNarravelleObject& interfaceClass) {
    TNarravelleObject row = build.Interface(name);
    row.SetLink(kInterfaceFieldInterfaceClass, interfaceClass, false);
    auto made = std::make_unique<THInterface>(row);
    THInterface* interface = made.get();
    game.Control().AddInterface(std::move(made));
    return {interface, row};
  }
  // Reads the names in stored order, so a comparison checks the position of each interface as well
  // as its presence.
  std::vector<wxString> WandererInterfaces() {
    TObjectList rows;
    TNarravelleObject(*wanderer).GetLinkedObjects(kCharacterFieldInterfaces, kSortStored, rows);
    std::vector<wxString> names;
    for (const auto& row : rows) {
      names.push_back(row->GetName());
    }
    return names;
  }
  // Runs the program with the action trace on and returns the warnings;
  // dataId: the program's id.
  std::vector<std::string> TracedWarnings(const std::vector<TStep>& steps, const wxString& name, int32_t& dataId) {
    // The trace is on for this one program and frame, and is switched off again before the
    // warnings are returned, so later steps of the test run without it.
    SetTraceFlags(kTraceActions);
    TLogCapture log;
    const TNarravelleObject action = Program(steps, name);
    // The messages quote this id, which is known only once the program's record exists. That is
    // why it goes back to the caller through a reference.
    dataId = action.GetId().objectId;
    StartAction(action);
    game.RunFrame(0);
    SetTraceFlags(0);
    return log.Warnings();
  }

  // Keep `journal` ahead of `page`: the constructor builds `page` from it, and members are
  // initialised in declaration order.
  TNarravelleObject garden, journal, page, quill, bar, pocket;
  THCharacter* wanderer = nullptr;
  THCharacter* gardener = nullptr;
  TInterface verbs{}, bag{}, satchel{};
};

TEST_F(SceneParts, SceneChangesDuringASetUpOnlyTellTheTraceAndDoNotWait) {
  TSettingUpScene settingUp;
  // Marks a scene set-up as in progress for all three cases. The pointer refers to a local object,
  // so it has to be cleared before the test returns.
  Control().settingUpScene = &settingUp;
  const struct {
    int32_t command;
    const char* partName;
  } cases[] = {
      {kPartChangeScene, "Change scene"}, {kPartShowScene, "Show scene"}, {kPartShowCharacterScene, "Show character"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.partName);
    ResetProbes();
    const wxString name = wxString("During ") + c.partName;
    int32_t id = 0;
    const std::vector<std::string> warnings =
        TracedWarnings({{c.command, {.object1 = c.command == kPartChangeScene ? page : journal}}, Count(1)}, name, id);
    EXPECT_EQ(warnings, std::vector<std::string>{std::string(wxString::Format(
                            "'%s' action part of action '%s' (data id: %d) was not executed because scene is "
                            "currently faded.",
                            c.partName, name, id))});
    // Just one frame was run, so the count of 1 shows that the refused part let the action go
    // straight on to its next step.
    EXPECT_EQ(Probes()[0], 1);
    EXPECT_EQ(GameRecord().GetLinkedObject(kGameFieldCurrentScene), scene);
  }
  Control().settingUpScene = nullptr;
}

TEST_F(SceneParts, AChangeToAMenuSceneLetsOnlyTheActionThatAskedForItGoOn) {
  // The long wait keeps this action unfinished through the whole test, so `waiting` can still be
  // asked for its state after the other two programs have run.
  THAction* waiting = Run({{kPartWait, {.int1 = 10000}}, Count(2)}, "Waiting");
  Run({{kPartChangeScene, {.object1 = page}}, Count(1)}, "Opener");
  EXPECT_EQ(GameRecord().GetLinkedObject(kGameFieldCurrentScene), journal);
  EXPECT_TRUE(Control().GetScene().IsMenuActive());
  // Opener's step after the scene change has run although the menu is open, while Waiting, which
  // didn't ask for the menu, is suspended.
  EXPECT_EQ(Probes()[0], 1);
  EXPECT_TRUE(waiting->IsSuspended());

  // Going back to the playable Hall ends the suspension. Closer counts in the third probe, apart
  // from the counters of the other two programs.
  Run({{kPartShowScene, {.object1 = scene}}, Count(3)}, "Closer");
  EXPECT_EQ(GameRecord().GetLinkedObject(kGameFieldCurrentScene), scene);
  EXPECT_EQ(Probes()[2], 1);
  EXPECT_FALSE(waiting->IsSuspended());
}

TEST_F(SceneParts, ShowingACharactersSceneShowsWhereItStands) {
  // The part is given a character, not a scene. The scene shown is the one `Make` placed the
  // Gardener in, Garden.
  Run({{kPartShowCharacterScene, {.object1 = *gardener}}});
  EXPECT_EQ(GameRecord().GetLinkedObject(kGameFieldCurrentScene), garden);
}

TEST_F(SceneParts, SkippedSceneChangesFillTheContextInsteadOfShowing) {
  struct TCase {
    const char* description;
    TStep step;
    TNarravelleObject expected;
  };
  // The order of the cases matters. The last one moves the Gardener to Journal, so the case that
  // expects his scene to be Garden has to come before it.
  const TCase cases[] = {
      {"54 takes the character's scene", {kPartShowCharacterScene, {.object1 = *gardener}}, garden},
      {"46", {kPartShowScene, {.object1 = garden}}, garden},
      {"10 takes the object's scene",
       {kPartChangeScene, {.object1 = page, .object2 = *gardener, .int2 = 180}},
       journal},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    TSkipContext context;
    // Starts at Hall, which no case expects, so a part that left the context alone would fail. The
    // game's current scene must remain Hall throughout.
    context.scene = scene;
    Skip({c.step}, context);
    EXPECT_EQ(context.scene, c.expected);
    EXPECT_EQ(GameRecord().GetLinkedObject(kGameFieldCurrentScene), scene);
  }
  // 10 puts the character at the object in its scene.
  EXPECT_EQ(gardener->GetLinkedObject(kCharacterFieldScene), journal);
  // `Make` placed him with direction 270, so 180 can only come from the part's `int2`.
  EXPECT_EQ(gardener->GetInt(kCharacterFieldDirection), 180);
}

TEST_F(SceneParts, ShowingAndHidingTheCurrentCharactersInterfaceOfAClass) {
  struct TCase {
    int32_t mode;
    bool before;
    bool after;
  };
  // Mode 0 shows, 1 hides and 2 toggles, tried from both states. With 7 a shown interface stays
  // shown.
  const TCase cases[] = {{0, false, true}, {1, true, false}, {2, true, false}, {2, false, true}, {7, true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.mode);
    bag->SetBool(kInterfaceFieldShown, c.before, kSetModeQuiet);
    // Satchel has the same class as Bag but isn't the Wanderer's. Starting hidden, it would give
    // itself away in the showing cases if the part picked interfaces by class alone.
    satchel->SetBool(kInterfaceFieldShown, false, kSetModeQuiet);
    Run({{kPartShowHideInterface, {.object1 = pocket, .int1 = c.mode}}});
    EXPECT_EQ(bag->GetBool(kInterfaceFieldShown), c.after);
    EXPECT_FALSE(satchel->GetBool(kInterfaceFieldShown));
  }
  // Toggled twice: as it was.
  Run({{kPartShowHideInterface, {.object1 = pocket, .int1 = 2}},
       {kPartShowHideInterface, {.object1 = pocket, .int1 = 2}}});
  EXPECT_TRUE(bag->GetBool(kInterfaceFieldShown));
}

TEST_F(SceneParts, InterfacesOfAnUnknownClassAreReportedToTheTrace) {
  // A class that no interface is linked to, so the search fails by class. The other case passes an
  // empty record, which the message names "Empty".
  const TNarravelleObject stray = Class("Stray");
  const struct {
    TNarravelleObject interfaceClass;
    const char* className;
  } cases[] = {{stray, "Stray"}, {TNarravelleObject(), "Empty"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    const wxString name = wxString("Find ") + c.className;
    int32_t id = 0;
    const std::vector<std::string> warnings = TracedWarnings(
        {{kPartShowHideInterface, {.object1 = c.interfaceClass}}, {kPartFadeInterface, {.object1 = c.interfaceClass}}},
        name, id);
    // The whole list is compared, so both parts must have run, in program order, with one warning
    // each. The texts differ: the first names the current character, the second stops after the id
    // and keeps a trailing space.
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  std::string(wxString::Format("Could not find interface with class '%s' for action part "
                                               "SHOW_HIDE_INTERFACE in action '%s' (data id: %d). Current character "
                                               "is 'Wanderer' (id: %d).",
                                               c.className, name, id, wanderer->GetId().objectId)),
                  std::string(wxString::Format("Could not find interface with class '%s' for action part "
                                               "FADE_INTERFACE in action '%s' (data id: %d). ",
                                               c.className, name, id))}));
  }
}

TEST_F(SceneParts, FadingAShownInterfaceTakesTheTimeBeforeTheTarget) {
  // Both are of class Pocket and Satchel comes first. The fade is expected on Satchel though it
  // isn't the Wanderer's, so this part goes by the shown interfaces, unlike showing and hiding,
  // which goes by the character's own.
  game.Control().SetShownInterfaces({satchel.interface, bag.interface});
  TChangedFields changes(satchel.row);
  Run({{kPartFadeInterface, {.object1 = pocket, .int1 = 40, .int2 = 900}}});
  EXPECT_EQ(satchel->GetInt(kInterfaceFieldFadeTarget), 40);
  EXPECT_EQ(satchel->GetInt(kInterfaceFieldFadeTime), 900);
  // The new time of 900 is stored but doesn't appear among the recorded changes; the target does.
  // Whatever reacts to the target's change can therefore already read the time that belongs to it.
  EXPECT_EQ(changes.fields, std::vector<int32_t>{kInterfaceFieldFadeTarget});
  EXPECT_NE(bag->GetInt(kInterfaceFieldFadeTarget), 40);
}

TEST_F(SceneParts, ReplacingAnInterfaceSwapsTheOneOfItsClass) {
  // Satchel and Bag share the class Pocket, so Satchel takes Bag's place in the list and Verbs, of
  // another class, stays first.
  Run({{kPartReplaceInterface, {.object1 = satchel.row}}});
  EXPECT_EQ(WandererInterfaces(), (std::vector<wxString>{"Verbs", "Satchel"}));

  // A class the character has none of: appended, the offset its own.
  const TInterface compass = Interface("Compass", Class("Needle"));
  compass->SetInt(kInterfaceFieldItemOffset, 5, kSetModeQuiet);
  Run({{kPartReplaceInterface, {.object1 = compass.row}}});
  EXPECT_EQ(WandererInterfaces(), (std::vector<wxString>{"Verbs", "Satchel", "Compass"}));
  EXPECT_EQ(compass->GetInt(kInterfaceFieldItemOffset), 5);
}

TEST_F(SceneParts, TheActiveCommandOfAnInterfaceStaysSelected) {
  const TNarravelleObject look = build.Button(verbs.row, "Look");
  const TNarravelleObject take = build.Button(verbs.row, "Take");
  for (TNarravelleObject button : {look, take}) {
    button.SetInt(kButtonFieldKind, 3, kSetModeQuiet);
  }
  // The run-time buttons are built from the records, so both buttons and their kind must be in
  // place first; `FindObject` below looks them up by record.
  verbs->BuildButtons();
  verbs->SetLink(kInterfaceFieldActiveCommand, look, false);
  game.Control().SetShownInterfaces({verbs.interface});
  auto* lookButton = static_cast<TMButton*>(verbs->FindObject(look));
  auto* takeButton = static_cast<TMButton*>(verbs->FindObject(take));
  ASSERT_NE(lookButton, nullptr);
  ASSERT_NE(takeButton, nullptr);
  // A button counts as selected when its current picture is the very same object as its active
  // picture; addresses are compared, not contents.
  auto selected = [](TMButton* button) { return button->GetCurrentPicture() == &button->GetActivePicture(); };
  // Both start out selected, so the following deselection has something to undo on each. Look, the
  // active command, must resist it, while Take must give way.
  lookButton->SetSelected(true);
  takeButton->SetSelected(true);
  Run({{kPartSelectButton, {.object1 = look, .int1 = 0}}, {kPartSelectButton, {.object1 = take, .int1 = 0}}});
  EXPECT_TRUE(selected(lookButton));
  EXPECT_FALSE(selected(takeButton));
  Run({{kPartSelectButton, {.object1 = take, .int1 = 1}}});
  EXPECT_TRUE(selected(takeButton));
}

TEST_F(SceneParts, TheCursorPartPicksACursorOrTheMenusOrTheCommands) {
  using TChoice = TRecordingControl::TCursorChoice;
  const TNarravelleObject look = build.Button(verbs.row, "Look");
  Run({{kPartSetCursor, {.object1 = quill}}});
  // Each recorded choice pairs an id with a flag, which is true for a cursor record and false for
  // a command button, as the later checks show.
  EXPECT_EQ(Control().cursors, (std::vector<TChoice>{{quill.GetId().objectId, true}}));

  // An empty cursor on a playable scene: the active command's, if any.
  Control().cursors.clear();
  Run({{kPartSetCursor}});
  EXPECT_TRUE(Control().cursors.empty());
  // Until now no command was active and the empty part chose nothing. With Look linked, the same
  // part picks that button's id.
  GameRecord().SetLink(kGameFieldActiveCommand, look, false);
  Run({{kPartSetCursor}});
  EXPECT_EQ(Control().cursors, (std::vector<TChoice>{{look.GetId().objectId, false}}));

  // On a menu scene: the menu's cursor.
  Control().GetScene().ShowScene(journal, false);
  // The control's menu flag is set by hand along with showing the scene. Look is still the active
  // command here, so getting Quill shows that the menu's cursor takes precedence.
  Control().menuActive = true;
  Control().cursors.clear();
  Run({{kPartSetCursor}});
  EXPECT_EQ(Control().cursors, (std::vector<TChoice>{{quill.GetId().objectId, true}}));
}

TEST_F(SceneParts, IfCommandsOnTheCurrentCharacterAndTheScene) {
  struct TCase {
    const char* description;
    TStep condition;
    bool holds;
  };
  // A missing character means different things: 79 compares it as nobody and fails, while 84 falls
  // back to the current character. Without a second object, 84 tests against the current scene,
  // Hall.
  const TCase cases[] = {
      {"79 the current character", {kPartIfCurrentCharacter, {.object1 = *wanderer}}, true},
      {"79 another character", {kPartIfCurrentCharacter, {.object1 = *gardener}}, false},
      {"79 nobody", {kPartIfCurrentCharacter}, false},
      {"84 in the current scene", {kPartIfCharacterInScene, {.object1 = *wanderer}}, true},
      {"84 the current character by default", {kPartIfCharacterInScene}, true},
      {"84 in another scene", {kPartIfCharacterInScene, {.object1 = *gardener}}, false},
      {"84 in the named scene", {kPartIfCharacterInScene, {.object1 = *gardener, .object2 = garden}}, true},
      {"84 not in the named scene", {kPartIfCharacterInScene, {.object1 = *wanderer, .object2 = garden}}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    ResetProbes();
    Run({c.condition, Count(1), {kPartElse}, Count(2), {kPartEndIf}}, c.description);
    // Exactly one branch may run: a condition that holds gives {1, 0, 0}, one that fails gives {0,
    // 1, 0}. The third probe isn't used by this program and stays 0.
    EXPECT_EQ(Probes(), (std::vector<int32_t>{c.holds ? 1 : 0, c.holds ? 0 : 1, 0}));
  }
}

}  // namespace
