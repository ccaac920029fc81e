// The running actions and animations, the scene objects and the characters of
// a downloaded game or savegame: the input is loaded into a test game, its
// actions (with every command the interpreter knows) and animations are
// started (a project) or restored (a savegame state of a small fixed
// project), a scene object is built for every Objects row and a character
// for every Characters row, the command state finds its target again, hovers
// and targets each object and replays the stored pending command on it, the
// current scene is shown, and 100 frames run, the animations, objects and
// characters drawn and hit-tested in each, the characters sent walking,
// following and approaching over the way systems and through the action
// areas of their scenes, moved between scenes, the shown scene changed
// through the scene-change set-up with the game's effect, and the shown
// scene's way system switched now and then. The game's interfaces are built,
// each character takes its own and the current character's are shown with
// its items; every frame they are painted and hit-tested, their items
// scrolled and clicked, items handed between characters, comment sets and
// interface lists changed and comments said. Texts are shown (a project's first texts,
// said by its characters, in the background and on an object) or restored (a
// savegame's ActiveTexts rows), updated, skipped, suspended and painted with
// the frames. The game's cursors and key actions are registered, and every
// frame gets mouse events of every code, key presses and releases and a
// cursor choice. The game's first interfaces are shown and laid out, the
// field handler of the game record is registered, and every frame writes
// the game fields it reacts to (characters, scene, scroll, language,
// cursor, command, shake) with notification. The first byte chooses: even, a project
// document whose every action starts; odd, a savegame state document. With
// NAR_WORLD_STATE_SEEDS naming a directory, the target writes seeds of both
// kinds there and ends.
#include "app/cursor_control.h"
#include "app/game_control.h"
#include "data/utilities.h"
#include "data/xml_writer.h"
#include "discard_log.h"
#include "fuzz_input_file.h"
#include "fuzz_renderer.h"
#include "graphics/paint_control.h"
#include "harness/element_test_control.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "harness/way_system_builder.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/game_records.h"
#include "world/command_state.h"
#include "world/g_action.h"
#include "world/g_animation.h"
#include "world/g_character.h"
#include "world/g_dialog.h"
#include "world/g_interface.h"
#include "world/g_scene.h"
#include "world/g_text.h"
#include "world/m_object.h"
#include "world/running_animations.h"
#include "world/scene_action_area.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/init.h>
#include <wx/log.h>

namespace {

constexpr size_t kMaxInput = 64 * 1024;
constexpr int32_t kFrames = 100;
// Frames are long, so that waits of seconds end within the run.
constexpr int64_t kFrameMs = 700;
// More started actions add time, not paths.
constexpr size_t kMaxStartedActions = 64;
// The same for built objects, whose particle effects step with the frames.
constexpr size_t kMaxObjects = 16;
constexpr size_t kMaxCharacters = 8;
constexpr size_t kMaxInterfaces = 4;
// Texts a project input shows: blocking, background and object texts.
constexpr size_t kMaxShownTexts = 6;
// Hit-tested points, spread over and around a small game.
const TPoint kHitPoints[] = {{0, 0}, {5, 5}, {50, 40}, {-3, 7}, {320, 240}, {1000, -1000}};

TFuzzInputFile* g_project = nullptr;
// The fixed project's pictures, written by its build and kept for the
// process.
const TTempDir* g_pictures = nullptr;
// The fixed project as its build leaves it, built once per process and
// copied into the game of every savegame input: building it took a third
// of each input.
const TNarravelleGame* g_fixedProject = nullptr;

// An action with a part of every command that plays, waits for, moves and
// fades animations and objects, plays sounds and videos, changes volumes and
// settings, saves, loads, runs scripts, starts actions, sets game and scene
// fields, shows, skips and removes texts (said by the speaker, in the font,
// on the lamp) and starts and ends the dialog; it waits for one run of an
// animation and for its blocking texts, and ends by loading.
void AddPlayingAction(TProjectBuilder& build, const TNarravelleObject& scene, const TNarravelleObject& lamp,
                      const TNarravelleObject& condition, const TNarravelleObject& command,
                      const TNarravelleObject& speaker, const TNarravelleObject& font,
                      const TNarravelleObject& dialog) {
  TNarravelleObject glow = build.Animation(lamp, kObjectFieldAnimations, "Glow", {0xFF, 0xFF00}, 2, 2);
  glow.SetInt(kAnimationFieldLoops, 1, kSetModeQuiet);
  glow.SetInt(kAnimationFieldFrameDelay, 500, kSetModeQuiet);
  const TNarravelleObject count = build.Value(scene, "Glows", 0);
  const TNarravelleObject plays = build.Action(scene, "Plays");
  const TNarravelleObject echo = build.Action(scene, "Echo");
  build.Part(echo, kPartSetValue, {.object1 = count, .int1 = 1, .int2 = 1});
  build.Part(plays, kPartPlayAnimation, {.object1 = glow, .int2 = 1, .int3 = 1});
  build.Part(plays, kPartWaitForAnimation, {.object1 = glow});
  build.Part(plays, kPartMoveAnimation, {.object1 = glow, .int1 = 5, .int2 = -5, .int3 = 1});
  build.Part(plays, kPartSetFirstFrame, {.object1 = glow, .int1 = 2});
  build.Part(plays, kPartSetLastFrame, {.object1 = glow, .int1 = 9});
  build.Part(plays, kPartPreloadAnimation, {.object1 = glow, .int1 = 1});
  build.Part(plays, kPartFadeObject, {.object1 = lamp, .object2 = count, .int2 = 300});
  build.Part(plays, kPartRandomValue, {.object1 = count, .int1 = 9, .int2 = 1});
  build.Part(plays, kPartPlayLoopedSound, {.int1 = 80, .int2 = 10, .path = "sounds/loop.wav"});
  build.Part(plays, kPartPlaySound, {.int1 = 80, .path = "sounds/bell.wav"});
  build.Part(plays, kPartStopSound, {.path = "sounds/bell.wav"});
  build.Part(plays, kPartWaitForSound, {.path = "sounds/bell.wav"});
  build.Part(plays, kPartSetSoundVolume, {.int1 = 50, .int2 = -20, .path = "sounds/loop.wav"});
  build.Part(plays, kPartSetSceneMusic, {.int1 = 70, .path = "sounds/tune.ogg"});
  build.Part(plays, kPartChangeVolume, {.int1 = 1, .int2 = 1, .int3 = 30});
  build.Part(plays, kPartPlayVideo, {.path = "videos/intro.mkv"});
  build.Part(plays, kPartSetSpeechMode, {.int1 = 2});
  build.Part(plays, kPartRunLua, {.text = "a = 1<br/>b = 2"});
  build.Part(plays, kPartStartAction, {.object1 = echo});
  build.Part(plays, kPartLoadSaveAutosave, {.int1 = 1, .int2 = 3, .int3 = 1});
  build.Part(plays, kPartDeleteSavegame, {.int1 = 1, .int2 = 3});
  build.Part(plays, kPartSetActiveCommand, {.object1 = command});
  build.Part(plays, kPartScrollToObject, {.object1 = lamp});
  build.Part(plays, kPartSetSceneChangeEffect, {.int1 = 4, .int2 = 600});
  build.Part(plays, kPartSetSceneBrightness, {.int1 = 80});
  build.Part(plays, kPartSetHorizontalScrollRange, {.int1 = 0, .int2 = 639});
  build.Part(plays, kPartSetVerticalScrollRange, {.int1 = 0, .int2 = 479});
  build.Part(plays, kPartKeepScenesLoaded, {.int1 = 0, .int2 = 1});
  build.Part(plays, kPartSetTextSpeed, {.object1 = count, .int1 = 120});
  build.Part(plays, kPartShakeScreen, {.int2 = 4, .int3 = 100});
  build.Part(plays, kPartFadeSceneEffect, {.int2 = 200});
  build.Part(plays, kPartTargetHovered);
  build.Part(plays, kPartApplyToTarget);
  build.Part(plays, kPartClearTarget);
  build.Text(build.Part(plays, kPartCharacterText, {.object2 = speaker}), kActionPartFieldObject1, "ah<p1>well");
  build.Text(build.Part(plays, kPartCharacterText, {.object2 = speaker, .int1 = 1}), kActionPartFieldObject1, "hm");
  build.Text(build.Part(plays, kPartText, {.object2 = font, .int1 = 10, .int2 = 20}), kActionPartFieldObject1, "oh");
  build.Text(build.Part(plays, kPartText, {.object2 = font, .int1 = -5, .int3 = 1}), kActionPartFieldObject1, "so");
  build.Part(plays, kPartSkipText);
  build.Text(build.Part(plays, kPartDisplayObjectText, {.object2 = lamp, .int1 = 5, .int2 = 5, .int3 = 1}),
             kActionPartFieldObject1, "lit");
  build.Text(build.Part(plays, kPartDisplayObjectText, {.object2 = lamp, .int3 = 7}), kActionPartFieldObject1, "out");
  build.Part(plays, kPartRemoveObjectText, {.object1 = lamp});
  build.Part(plays, kPartStartDialog, {.object1 = dialog});
  build.Part(plays, kPartEndDialog);
  build.Part(plays, kPartStartDialog, {.object1 = dialog});
  build.Part(plays, kPartSetCondition, {.object1 = condition, .int1 = 0});
  build.Part(plays, kPartStopSound, {.path = "sounds/loop.wav"});
  build.Part(plays, kPartLoadSaveGame, {.int1 = 0});
}

// A button of the interface of the kind, with a square border at x and a
// normal and an active picture.
TNarravelleObject AddButton(TProjectBuilder& build, const TNarravelleObject& interface, const wxString& name,
                            int32_t kind, int32_t x) {
  TNarravelleObject button = build.Button(interface, name);
  button.SetInt(kButtonFieldKind, kind, kSetModeQuiet);
  button.SetPointList(kButtonFieldPolygons, {{x, 0}, {x + 8, 0}, {x + 8, 8}, {x, 8}}, kSetModeQuiet);
  for (const int32_t field : {kButtonFieldFirstSprite, kButtonFieldSecondSprite}) {
    TSprite sprite(wxFileName(build.Picture(name + wxString::Format("%d", field), 8, 8, 0xFF00FF)));
    sprite.SetPosition(TPoint(x, 0));
    button.GetLinkedObject(field).SetSprite(kSpriteFieldSprite, sprite, kSetModeQuiet);
  }
  return button;
}

// The Wanderer's interfaces: the verbs (Use, a command group of Give and
// Look, an action area and a button that a condition hides) and an
// inventory of three slots between scroll buttons, with the action text;
// he carries the key and three more items and comments by command, by
// group and on anything.
void AddInterfaces(TTestGame& game, TProjectBuilder& build, const TNarravelleObject& scene, TNarravelleObject& wanderer,
                   const TNarravelleObject& use, const TNarravelleObject& key, const TNarravelleObject& condition) {
  TNarravelleObject verbs = use.GetParent();
  verbs.SetSprite(kInterfaceFieldBackground, TSprite(wxFileName(build.Picture("Verbs", 60, 10, 0x404040))),
                  kSetModeQuiet);
  TNarravelleObject useRow = use;
  useRow.SetPointList(kButtonFieldPolygons, {{0, 0}, {8, 0}, {8, 8}, {0, 8}}, kSetModeQuiet);
  TNarravelleObject group = AddButton(build, verbs, "Verb group", eButtonCommandGroup, 10);
  TNarravelleObject give = AddButton(build, verbs, "Give", eButtonCommandInGroup, 20);
  give.SetInt(kButtonFieldCommandKind, eButtonGive, kSetModeQuiet);
  TNarravelleObject look = AddButton(build, verbs, "Look", eButtonCommandInGroup, 30);
  TObjectList members;
  members.Append(give);
  members.Append(look);
  group.SetLinkedObjects(kButtonFieldGroupButtons, members, false);
  AddButton(build, verbs, "Area", eButtonActionArea, 40);
  TNarravelleObject hidden = AddButton(build, verbs, "Hidden", 3, 50);
  hidden.SetLink(kButtonFieldCondition, condition, false);
  hidden.SetBool(kButtonFieldNegateCondition, true, kSetModeQuiet);
  verbs.SetLink(kInterfaceFieldStandardCommand, look, false);
  verbs.SetBool(kInterfaceFieldShowActionText, true, kSetModeQuiet);
  verbs.SetRect(kInterfaceFieldActionTextRect, TRect(0, 0, 60, 10), kSetModeQuiet);

  TNarravelleObject inventory = build.Interface("Inventory");
  inventory.SetSprite(kInterfaceFieldBackground, TSprite(wxFileName(build.Picture("Inventory", 60, 10, 0x202020))),
                      kSetModeQuiet);
  inventory.SetPointList(kInterfaceFieldPolygons, {{0, 0}, {60, 0}, {0, 10}}, kSetModeQuiet);
  inventory.SetInt(kInterfaceFieldScrollStep, 2, kSetModeQuiet);
  inventory.SetPoint(kInterfaceFieldPosition, TPoint(5, 40), kSetModeQuiet);
  AddButton(build, inventory, "Up", eButtonScrollUp, 0);
  for (int32_t slot = 0; slot < 3; ++slot) {
    AddButton(build, inventory, wxString::Format("Slot %d", slot), eButtonPlaceholder, 10 + slot * 10);
  }
  AddButton(build, inventory, "Down", eButtonScrollDown, 40);
  TObjectList interfaces;
  interfaces.Append(verbs);
  interfaces.Append(inventory);
  wanderer.SetLinkedObjects(kCharacterFieldInterfaces, interfaces, false);

  TObjectList items;
  items.Append(key);
  for (const char* name : {"Coin", "Rope", "Apple"}) {
    TNarravelleObject item = build.Object(scene, name);
    item.SetBool(kObjectFieldIsItem, true, kSetModeQuiet);
    item.GetLinkedObject(kObjectFieldSprite)
        .SetSprite(kSpriteFieldSprite, TSprite(wxFileName(build.Picture(name, 6, 6, 0x00FFFF))), kSetModeQuiet);
    items.Append(item);
  }
  wanderer.SetLinkedObjects(kCharacterFieldItems, items, false);

  TNarravelleObject comments =
      AddRecord(game.Game(), kTableCommentSets, wanderer, kCharacterFieldCommentSets, "Comments");
  const struct {
    TNarravelleObject command;
    const char* text;
  } entries[] = {{TNarravelleObject(), "no"},
                 {use, "cannot use"},
                 {group, "a verb"},
                 {look, "nothing"},
                 {TNarravelleObject(), "never"}};
  for (const auto& entry : entries) {
    TNarravelleObject row = AddRecord(game.Game(), kTableCommentSetEntries, comments, kCommentSetFieldEntries, "Entry");
    if (!entry.command.IsEmpty()) {
      row.SetLink(kCommentSetEntryFieldCommand, entry.command, false);
    }
    build.Text(row, kCommentSetEntryFieldText, entry.text);
  }
  wanderer.SetLink(kCharacterFieldCommentSet, comments, false);
}

// A cutscene with a part of every command that walks, places, shows, fades,
// dresses and equips characters, changes the current and the followed
// character, hands items over, changes scenes, shows, fades and swaps
// interfaces, selects a button and sets the cursor; it starts itself before
// its first wait, so that a skip reaches it again, and asks whose scene it is.
void AddCharacterCutscene(TProjectBuilder& build, const TNarravelleObject& scene, const TNarravelleObject& yard,
                          const TNarravelleObject& gate, const TNarravelleObject& wanderer,
                          const TNarravelleObject& lamp, const TNarravelleObject& key,
                          const TNarravelleObject& command) {
  const TNarravelleObject gardener = build.Character("Gardener");
  TNarravelleObject(gardener).SetLink(kCharacterFieldStartObject, gate, false);
  const TNarravelleObject apron = gardener.GetLinkedObject(kCharacterFieldOutfit);
  TNarravelleObject pocket =
      AddRecord(build.Game(), kTableInterfaceClasses, build.GameRecord(), kGameFieldInterfaceClasses, "Pocket");
  TNarravelleObject bag = build.Interface("Bag");
  bag.SetLink(kInterfaceFieldInterfaceClass, pocket, false);
  TObjectList interfaces;
  wanderer.GetLinkedObjects(kCharacterFieldInterfaces, kSortStored, interfaces);
  interfaces.Append(bag);
  TNarravelleObject(wanderer).SetLinkedObjects(kCharacterFieldInterfaces, interfaces, false);
  const TNarravelleObject satchel = build.Interface("Satchel");
  TNarravelleObject(satchel).SetLink(kInterfaceFieldInterfaceClass, pocket, false);
  const TNarravelleObject cutscene = build.Action(scene, "Cutscene");
  build.Part(cutscene, kPartCutscene, {.int1 = 0});
  build.Part(cutscene, kPartStartAction, {.object1 = cutscene});
  build.Part(cutscene, kPartWalkToPoint, {.object1 = wanderer, .int1 = 150, .int2 = 90});
  build.Part(cutscene, kPartWalkToObject, {.object1 = wanderer, .object2 = lamp, .int1 = 1});
  build.Part(cutscene, kPartWalkToObjectAlias, {.object2 = lamp});
  build.Part(cutscene, kPartWalkToPointAlias, {.object1 = gardener, .int1 = 20, .int2 = 30, .int3 = 1});
  build.Part(cutscene, kPartWaitForWalk, {.object1 = wanderer});
  build.Part(cutscene, kPartStopWalking, {.object1 = gardener});
  build.Part(cutscene, kPartWalkToObjectAndWait, {.object1 = wanderer, .object2 = lamp});
  build.Part(cutscene, kPartPlaceAtObject, {.object1 = gardener, .object2 = gate, .int1 = -1});
  build.Part(cutscene, kPartSetPosition, {.object1 = gardener, .int1 = 40, .int2 = 50});
  build.Part(cutscene, kPartSetDirection, {.int1 = 90});
  for (int32_t mode = 0; mode < 3; ++mode) {
    build.Part(cutscene, kPartShowOrHideCharacter, {.object1 = gardener, .int1 = mode});
  }
  build.Part(cutscene, kPartFadeCharacter, {.object1 = wanderer, .int1 = 30, .int2 = 400});
  build.Part(cutscene, kPartSetAnimationVariant, {.int1 = 1});
  build.Part(cutscene, kPartIfCurrentCharacter, {.object1 = gardener});
  build.Part(cutscene, kPartChangeCharacter, {.object1 = gardener, .int1 = 1});
  build.Part(cutscene, kPartEndIf);
  build.Part(cutscene, kPartIfCharacterInScene, {.object1 = gardener, .object2 = yard});
  build.Part(cutscene, kPartShowCharacterScene, {.object1 = gardener});
  build.Part(cutscene, kPartEndIf);
  build.Part(cutscene, kPartViewFollowsCharacter, {.object1 = gardener, .int1 = 1});
  build.Part(cutscene, kPartFollowCharacter, {.object1 = gardener, .object2 = cutscene, .int1 = 1, .int2 = 40});
  build.Part(cutscene, kPartStopFollowing);
  build.Part(cutscene, kPartFollowCharacter, {.object1 = gardener, .int2 = 60});
  build.Part(cutscene, kPartChangeOutfit, {.object1 = apron, .int1 = 1});
  build.Part(cutscene, kPartSetWalkSpeed, {.object1 = gardener, .int1 = 90});
  build.Part(cutscene, kPartSetWalkSound, {.object1 = gardener, .path = "sounds/steps.wav"});
  build.Part(cutscene, kPartSetFont, {.object2 = gardener});
  build.Part(cutscene, kPartSetCommentSet, {.object2 = gardener});
  build.Part(cutscene, kPartPreloadCharacter, {.object1 = gardener, .int1 = 0});
  build.Part(cutscene, kPartPreloadCharacter, {.object1 = gardener, .int1 = 1});
  build.Part(cutscene, kPartGiveItem, {.object1 = key, .int2 = 1});
  build.Part(cutscene, kPartSetUsedItem, {.object1 = key, .int1 = 1});
  build.Part(cutscene, kPartGiveItem, {.object1 = key, .object2 = gardener});
  build.Part(cutscene, kPartGiveAllItems, {.object1 = gardener, .object2 = wanderer});
  build.Part(cutscene, kPartTakeAllItems, {.object1 = gardener});
  build.Part(cutscene, kPartShowHideInterface, {.object1 = pocket, .int1 = 2});
  build.Part(cutscene, kPartFadeInterface, {.object1 = pocket, .int1 = 50, .int2 = 300});
  build.Part(cutscene, kPartReplaceInterface, {.object1 = satchel});
  build.Part(cutscene, kPartSelectButton, {.object1 = command, .int1 = 1});
  build.Part(cutscene, kPartSetCursor);
  build.Part(cutscene, kPartWait, {.int1 = 1, .int2 = 1});
  build.Part(cutscene, kPartChangeScene, {.object1 = gate, .object2 = wanderer, .int1 = 1});
  build.Part(cutscene, kPartShowScene, {.object1 = scene});
  build.Part(cutscene, kPartCutscene, {.int1 = 1});
}

// The fixed project that savegame states are restored into: actions that
// wait, loop, branch, jump and count, and one that plays.
void BuildFixedProject(TTestGame& game) {
  TProjectBuilder build(game.Game(), g_pictures->Path());
  const TNarravelleObject scene = build.Scene("Hall");
  const TNarravelleObject value = build.Value(scene, "Count", 0);
  const TNarravelleObject condition = build.Condition(scene, "Open", true);
  const TNarravelleObject waits = build.Action(scene, "Waits");
  build.Part(waits, kPartWait, {.int1 = 2, .int2 = 1});
  build.Part(waits, kPartSetValue, {.object1 = value, .int1 = 1, .int2 = 1});
  build.Part(waits, kPartWait, {.object1 = value, .int2 = 0});
  build.Part(waits, kPartJump, {.int1 = 0, .int2 = -3});
  const TNarravelleObject branches = build.Action(scene, "Branches");
  build.Part(branches, kPartIfValue, {.object1 = value, .int1 = 5, .int2 = 3});
  build.Part(branches, kPartCutscene, {.int1 = 0});
  build.Part(branches, kPartElse);
  build.Part(branches, kPartIfCondition, {.object1 = condition, .int1 = 1});
  build.Part(branches, kPartSetValue, {.object1 = value, .int1 = 4, .int2 = 0});
  build.Part(branches, kPartEndIf);
  build.Part(branches, kPartEndIf);
  build.Part(branches, kPartWait, {.int1 = 1, .int2 = 2});
  build.Part(branches, kPartCutscene, {.int1 = 1});
  build.Part(branches, kPartStopAction);
  build.SetStartAction(waits);
  game.Game().GetGameObject().SetLink(kGameFieldCurrentScene, scene, false);
  // Scenes change with a cross-fade; the hall counts its leavings.
  game.Game().GetGameObject().SetInt(kGameFieldSceneChangeEffect, 4, kSetModeQuiet);
  game.Game().GetGameObject().SetInt(kGameFieldSceneChangeDuration, 1400, kSetModeQuiet);
  const TNarravelleObject leaving = build.Action(scene, "Leaving", 32);
  build.Part(leaving, kPartSetValue, {.object1 = value, .int1 = 1, .int2 = 1});
  build.Part(leaving, kPartWait, {.int1 = 1, .int2 = 1});
  build.Part(leaving, kPartSetValue, {.object1 = value, .int1 = 1, .int2 = 1});
  // A character whose outfit walks, talks and stands in four directions and
  // looks around now and then.
  TNarravelleObject wanderer = build.Character("Wanderer");
  TNarravelleObject coat = wanderer.GetLinkedObject(kCharacterFieldOutfit);
  for (const int32_t list : {kOutfitFieldWalkAnimations, kOutfitFieldStandingAnimations}) {
    coat.SetLinkedObjects(list, TObjectList(), false);
  }
  for (const int32_t list : {kOutfitFieldWalkAnimations, kOutfitFieldTalkAnimations, kOutfitFieldStandingAnimations}) {
    for (int32_t direction = 0; direction < 360; direction += 90) {
      TNarravelleObject animation =
          build.Animation(coat, list, wxString::Format("%d", direction), {0xFF, 0xFF00}, 6, 9);
      animation.SetInt(kAnimationFieldDirection, direction, kSetModeQuiet);
      animation.SetInt(kAnimationFieldFrameDelay, 200, kSetModeQuiet);
    }
  }
  TNarravelleObject look = build.Animation(coat, kOutfitFieldRandomAnimations, "Look", {0xFF0000, 0xFF00}, 6, 9);
  look.SetInt(kAnimationFieldDirection, -1, kSetModeQuiet);
  look.SetInt(kAnimationFieldLoops, 1, kSetModeQuiet);
  // Ground with a pillar in it, way points around the pillar, and a mat at
  // the door that starts an action on entering and one on leaving.
  TWaySystemBuilder ways(game.Game(), scene);
  ways.SetBorder(
      {{0, 0}, {300, 0}, {300, 200}, {0, 200}, kDividingPoint, {100, 50}, {140, 50}, {140, 120}, {100, 120}});
  const size_t above = ways.AddWayPoint(TPoint(120, 30), 60);
  const size_t below = ways.AddWayPoint(TPoint(120, 150), 100);
  const size_t beside = ways.AddWayPoint(TPoint(170, 90), -1);
  ways.Connect(above, beside);
  ways.Connect(beside, below);
  TNarravelleObject(scene).SetLink(kSceneFieldWaySystem, ways.GetWaySystem(), false);
  TNarravelleObject mat = game.Game().CreateObject(kTableActionAreas, scene, kSceneFieldActionAreas);
  mat.SetPointList(kActionAreaFieldOutline, {{10, 20}, {60, 20}, {60, 60}, {10, 60}}, kSetModeQuiet);
  for (const int32_t type : {29, 30}) {
    TNarravelleObject areaAction = game.Game().CreateObject(kTableAreaActions, mat, kActionAreaFieldAreaActions);
    TNarravelleObject action = areaAction.GetLinkedObject(kAreaActionFieldAction);
    action.SetInt(kActionFieldExecutionType, type, kSetModeQuiet);
    build.Part(action, kPartSetValue, {.object1 = value, .int1 = 1, .int2 = 1});
  }
  TNarravelleObject start = build.Object(scene, "Start");
  start.SetPoint(kObjectFieldPosition, TPoint(20, 30), kSetModeQuiet);
  wanderer.SetLink(kCharacterFieldStartObject, start, false);
  game.Game().GetGameObject().SetLink(kGameFieldCurrentCharacter, wanderer, false);
  // A game starts with its first character; a project without one is
  // refused when it loads.
  game.Game().GetGameObject().SetLink(kGameFieldFirstCharacter, wanderer, false);
  // A second scene to move characters to, and a way system in each.
  const TNarravelleObject yard = build.Scene("Yard");
  TNarravelleObject gate = build.Object(yard, "Gate");
  gate.SetPoint(kObjectFieldPosition, TPoint(7, 8), kSetModeQuiet);
  build.Part(build.Action(yard, "Arriving", 31), 70, {.object1 = value, .int1 = 1, .int2 = 1});
  for (const TNarravelleObject& owner : {scene, yard, scene}) {
    TWaySystemBuilder ways(game.Game(), owner);
    ways.SetBorder({{0, 0}, {300, 0}, {300, 200}, {0, 200}});
    ways.Connect(ways.AddWayPoint(TPoint(10, 20), 60), ways.AddWayPoint(TPoint(200, 150), 110));
    TNarravelleObject(owner).SetLink(kSceneFieldWaySystem, ways.GetWaySystem(), false);
  }
  // Animations that step forward, backward and at random, with frame rows
  // that start actions and an end action.
  const TNarravelleObject lamp = build.Object(scene, "Lamp");
  // A clickable lamp with scroll factors, shown by a combined condition.
  TNarravelleObject lampRow = lamp;
  lampRow.SetPointList(kObjectFieldPolygons, {{0, 0}, {40, 0}, {40, 30}, kDividingPoint, {5, 5}, {9, 5}, {9, 9}},
                       kSetModeQuiet);
  lampRow.SetLink(kObjectFieldCondition, build.CombinedCondition(scene, "Shown", condition, condition, 1), false);
  lampRow.SetInt(kObjectFieldScrollFactorX, 50, kSetModeQuiet);
  for (int32_t mode = 0; mode < 3; ++mode) {
    TNarravelleObject animation =
        build.Animation(lamp, kObjectFieldAnimations, wxString::Format("Mode%d", mode), {0xFF, 0xFF00, 0xFF0000}, 2, 2);
    animation.SetInt(kAnimationFieldReplayMode, mode, kSetModeQuiet);
    animation.SetInt(kAnimationFieldLoops, mode, kSetModeQuiet);
    animation.SetInt(kAnimationFieldFrameDelay, 300 * mode, kSetModeQuiet);
    animation.SetBool(kAnimationFieldRandomPauses, mode == 1, kSetModeQuiet);
    TObjectList frames;
    animation.GetLinkedObjects(kAnimationFieldFrameRecords, 0, frames);
    frames[1].SetLink(kAnimationFrameFieldAction, waits, false);
    build.SetEndAction(animation, branches);
  }
  // A command used with an item on the lamp, which states keep pending.
  const TNarravelleObject use = build.Button(build.Interface("Verbs"), "Use");
  TNarravelleObject useRow = use;
  useRow.SetInt(kButtonFieldKind, eButtonCommand, kSetModeQuiet);
  TNarravelleObject key = build.Object(scene, "Key");
  key.SetBool(kObjectFieldIsItem, true, kSetModeQuiet);
  TNarravelleObject unlock = build.Action(lamp, "Unlock", eExecutionTypeActionCommandBoth);
  unlock.SetLink(kActionFieldCommand, use, false);
  unlock.SetLink(kActionFieldObject, key, false);
  build.Part(unlock, kPartSetValue, {.object1 = value, .int1 = 1, .int2 = 1});
  // Lines in a bitmap font, one in parts with a line break, said by the
  // Wanderer, in the background and on the lamp.
  const TNarravelleObject font = build.BitmapFont("Speech", "abcdefghijklmnopqrstuvwxyz", 4, 6, 0xFFFFFF);
  wanderer.SetLink(kCharacterFieldFont, font, false);
  game.Game().GetGameObject().SetLink(kGameFieldObjectTextFont, font, false);
  const TNarravelleObject say = build.Action(scene, "Say");
  build.Text(build.Part(say, kPartCharacterText), kActionPartFieldObject1, "hello<p1>there<br/>friend");
  build.Text(build.Part(say, kPartCharacterText), kActionPartFieldObject1, "hum");
  build.Text(build.Part(say, kPartDisplayObjectText), kActionPartFieldObject1, "lamp<br/>light");
  // A dialog of the Wanderer's with a sub-dialog, laid out in a small area
  // with arrows.
  build.DialogLayout(wanderer, font, font, TRect(0, 20, 60, 20), 2);
  const TNarravelleObject talk = build.Dialog(wanderer, "Talk");
  TNarravelleObject who = build.DialogPart(talk, "who are you<p1>really");
  who.SetBool(kDialogPartFieldOnce, true, kSetModeQuiet);
  build.Text(who, kDialogPartFieldAnswerText, "a gardener");
  TNarravelleObject more = build.DialogPart(talk, "more and more words to wrap");
  build.DialogPart(AddRecord(game.Game(), kTableDialogs, more, kDialogPartFieldSubDialog, "Deeper"), "deeper");
  TNarravelleObject bye = build.DialogPart(talk, "bye");
  bye.SetInt(kDialogPartFieldReturnTo, 2, kSetModeQuiet);
  build.Part(AddRecord(game.Game(), kTableActions, bye, kDialogPartFieldSecondAction, "Again"), 13, {.object1 = talk});
  AddPlayingAction(build, scene, lamp, condition, use, wanderer, font, talk);
  AddInterfaces(game, build, scene, wanderer, use, key, condition);
  AddCharacterCutscene(build, scene, yard, gate, wanderer, lamp, key, use);
  // Cursors for the command and the dialog, key actions (their codes in
  // their execution types) that skip the text and quit, and the button
  // behaviours that run standard actions and switch commands.
  TNarravelleObject record = game.Game().GetGameObject();
  useRow.SetLink(kButtonFieldCursor, build.Cursor("Pointer", 0xFF, 0xFF00, 5, 7), false);
  wanderer.SetLink(kCharacterFieldDialogCursor, build.Cursor("Talk", 0xFF0000, 0xFFFF, 3, 3), false);
  TNarravelleObject skip = build.Action(record, "Skip");
  skip.SetInt(kActionFieldExecutionType, 'a', kSetModeQuiet);
  build.Part(skip, kPartSkipText);
  TNarravelleObject quit = build.Action(record, "Quit");
  quit.SetInt(kActionFieldExecutionType, 10027, kSetModeQuiet);
  build.Part(quit, kPartQuit);
  for (const auto& [behaviour, action] : {std::pair(kGameFieldRightClickBehaviour, kGameFieldStandardAction),
                                          std::pair(kGameFieldDoubleClickBehaviour, kGameFieldDoubleClickAction),
                                          std::pair(kGameFieldHoldBehaviour, kGameFieldHoldAction)}) {
    record.SetInt(behaviour, behaviour == kGameFieldRightClickBehaviour ? 2 : 4, kSetModeQuiet);
    record.SetLink(action, branches, false);
  }
}

// The game's cursors and key actions, as loading a game registers them: a
// key action for every game action, its code its execution type.
void RegisterCursorsAndKeys(TElementTestGame& game) {
  game.Control().RegisterCursors();
  std::vector<TKeyAction> keys;
  TObjectList actions;
  game.Game().GetGameObject().GetLinkedObjects(kGameFieldActions, kSortStored, actions);
  for (size_t i = 0; i < actions.size(); ++i) {
    keys.push_back({actions[i].GetInt(kActionFieldExecutionType), (i & 1) != 0, actions[i]});
  }
  game.Control().SetKeyActions(std::move(keys));
}

// The mouse and the keys of a frame: every mouse event code in turn at the
// points of the hit test, key presses and releases, and the cursors chosen,
// shown and given the item now and then.
void PlayInput(TElementTestGame& game, int32_t frame) {
  TGameControl& control = game.Control();
  const TPoint point = kHitPoints[size_t(frame) % std::size(kHitPoints)];
  control.HandleMouseEvent(eEvtMouseMove, point);
  control.HandleMouseEvent(1 + frame % 13, point);
  const int32_t keys[] = {27, 'a', 0x8001, 0};
  const int32_t key = keys[size_t(frame) % std::size(keys)];
  control.HandleKey(key, key, 0);
  control.HandleKeyRelease(key, key, 0);
  TCursorControl& cursor = *control.GetCursorControl();
  const auto& cursors = cursor.GetCursors();
  if (frame % 10 == 4 && !cursors.empty()) {
    const TCursorEntry& entry = *cursors[size_t(frame / 10) % cursors.size()];
    control.SelectCursor((frame & 1) != 0, entry.commandIds.empty() ? entry.cursorId : entry.commandIds[0],
                         entry.commandIds.empty());
  } else if (frame % 10 == 8) {
    TObjectList objects;
    game.Game().GetObjects(kTableObjects, objects, false);
    if (!objects.empty()) {
      control.GetCommandState().SetUsedItem(objects[size_t(frame) % objects.size()], true);
    }
  }
  control.SetCursorVisible(frame % 17 != 16);
  cursor.GetActionTextPosition();
}

// The game's first dialog, shown for its first character.
void StartFirstDialog(TElementTestGame& game, const std::vector<TGCharacter*>& characters) {
  TObjectList dialogs;
  game.Game().GetObjects(kTableDialogs, dialogs, false);
  if (dialogs.empty()) {
    return;
  }
  game.Elements().SetCurrentCharacter(characters.empty() ? nullptr : characters.front());
  game.Control().StartDialog(dialogs[0]);
}

// The first texts of the game: said by the first character (blocking) and
// the last one (in the background), shown without a speaker and put on the
// Objects rows in turn (on their elements where the control finds them).
void ShowTexts(TTestGame& game, const std::vector<TGCharacter*>& characters) {
  TObjectList texts;
  game.Game().GetObjects(kTableTexts, texts, false);
  TObjectList objects;
  game.Game().GetObjects(kTableObjects, objects, false);
  TGameControl& control = game.Control();
  const TNarravelleObject font = game.Game().GetGameObject().GetLinkedObject(kGameFieldObjectTextFont);
  for (size_t i = 0; i < texts.size() && i < kMaxShownTexts; ++i) {
    TGCharacter* first = characters.empty() ? nullptr : characters.front();
    TGCharacter* last = characters.empty() ? nullptr : characters.back();
    const TPoint at(int32_t(i) * 40 - 20, int32_t(i) * 30 - 10);
    switch (i % 3) {
      case 0:
        control.ShowText(texts[i], first, int32_t(i), font, at);
        break;
      case 1:
        control.ShowBackgroundText(texts[i], last, int32_t(i), font, at);
        control.ShowBackgroundText(texts[i], nullptr, int32_t(i), font, at);
        break;
      default:
        if (!objects.empty()) {
          control.ShowObjectText(texts[i], objects[i % objects.size()], int32_t(i), font, at);
        }
        break;
    }
  }
}

// A state in the middle of using the key on the lamp: the command and the
// item in use and pending, the lamp hovered and targeted.
void SetCommandState(TTestGame& game) {
  TNarravelleObject record = game.Game().GetGameObject();
  TNarravelleObject use, key, lamp;
  game.Game().GetObjectByName("Use", kTableButtons, use);
  game.Game().GetObjectByName("Key", kTableObjects, key);
  game.Game().GetObjectByName("Lamp", kTableObjects, lamp);
  for (const auto& [field, row] : {std::pair(kGameFieldActiveCommand, use), std::pair(kGameFieldPendingCommand, use),
                                   std::pair(kGameFieldItemInUse, key), std::pair(kGameFieldPendingItem, key),
                                   std::pair(kGameFieldHoveredObject, lamp), std::pair(kGameFieldTargetObject, lamp)}) {
    record.SetLink(field, row, false);
  }
  record.SetInt(kGameFieldPendingRequestKind, 1, kSetModeQuiet);
}

void StartEveryAnimation(TTestGame& game) {
  TObjectList animations;
  game.Game().GetObjects(kTableAnimations, animations, false);
  for (size_t i = 0; i < animations.size() && i < kMaxStartedActions; ++i) {
    if (TGAnimation* animation = StartAnimation(animations[i], nullptr, (i & 1) != 0, int32_t(50 * (i % 4)))) {
      animation->SetStartedOnRequest(true);
    }
  }
}

// The running animations are drawn every frame, as their owners will.
void DrawAnimations() {
  for (TGAnimation* animation : GetRunningAnimations()) {
    animation->Draw(1.0f, 0xFFFFFFFF, 0);
  }
}

void StartEveryAction(TTestGame& game) {
  TObjectList actions;
  game.Game().GetObjects(kTableActions, actions, false);
  for (size_t i = 0; i < actions.size() && i < kMaxStartedActions; ++i) {
    StartAction(actions[i]);
  }
  game.Control().StartGameAction();
}

// A scene object for every Objects row, as the scene builds them.
std::vector<std::unique_ptr<THObject>> BuildObjects(TTestGame& game) {
  std::vector<std::unique_ptr<THObject>> objects;
  TObjectList rows;
  game.Game().GetObjects(kTableObjects, rows, false);
  for (size_t i = 0; i < rows.size() && i < kMaxObjects; ++i) {
    objects.push_back(std::make_unique<THObject>(rows[i]));
    AttachRunningAnimationsToOwner(objects.back().get());
  }
  return objects;
}

// The command state as a restored game leaves it: the target row found again,
// then each object hovered, targeted, handed the pending command and the
// target's click, and named in the action text. The objects go later while
// the state still names the last of them.
void ExerciseCommandState(TElementTestGame& game, const std::vector<std::unique_ptr<THObject>>& objects) {
  for (const auto& object : objects) {
    game.Elements().sceneObjects.push_back(object.get());
  }
  TCommandState& state = game.Control().GetCommandState();
  state.UpdateTargetObject();
  state.BuildActionText();
  // The stored command replayed on an element the state may not know yet.
  if (!objects.empty()) {
    state.ExecutePendingCommand(objects.back().get());
  }
  for (const auto& object : objects) {
    state.SetHoveredObject(object.get());
    state.TargetHoveredObject();
    state.ExecutePendingCommand(object.get());
    state.ApplyCommandToTarget();
    state.BuildActionText();
  }
}

// A character for every Characters row, as a new game makes them: in the
// scene of its start object (else the current one), at the object's point
// and direction, standing as the scene shows it.
std::vector<TGCharacter*> BuildCharacters(TTestGame& game) {
  std::vector<TGCharacter*> characters;
  TObjectList rows;
  game.Game().GetObjects(kTableCharacters, rows, false);
  const TNarravelleObject current = game.Game().GetGameObject().GetLinkedObject(kGameFieldCurrentScene);
  for (size_t i = 0; i < rows.size() && i < kMaxCharacters; ++i) {
    const TNarravelleObject start = rows[i].GetLinkedObject(kCharacterFieldStartObject);
    const TNarravelleObject parent = start.GetParent();
    const TNarravelleObject scene = parent.GetId().tableId == kTableScenes ? parent : current;
    auto character = std::make_unique<THCharacter>(rows[i], scene);
    TGCharacter* made = character.get();
    game.Control().AddCharacter(std::move(character));
    made->ApplyData();
    const int32_t direction = start.GetInt(kObjectFieldDirection);
    made->PlaceInScene(scene, start.GetPoint(kObjectFieldPosition), direction == -1 ? 270 : direction);
    made->PlayStandingAnimation();
    characters.push_back(made);
  }
  return characters;
}

// The game's interfaces as a new game builds them: every character takes its
// own, the first is the current character, whose interfaces are shown with
// its items.
void BuildInterfaces(TElementTestGame& game, const std::vector<TGCharacter*>& characters) {
  TObjectList rows;
  game.Game().GetGameObject().GetSortedLinkedObjects(kGameFieldInterfaces, rows);
  for (const auto& row : rows) {
    game.Control().AddInterface(std::make_unique<THInterface>(*row));
  }
  for (TGCharacter* character : characters) {
    character->UpdateInterfaces();
  }
  game.Elements().SetCurrentCharacter(characters.empty() ? nullptr : characters.front());
  game.Control().UpdateShownInterfaces();
  if (!characters.empty()) {
    // Written again with notification, so that the current character's
    // interfaces show the items.
    TObjectList items;
    characters.front()->GetLinkedObjects(kCharacterFieldItems, kSortStored, items);
    characters.front()->SetLinkedObjects(kCharacterFieldItems, items, true);
  }
}

// A frame of the interfaces: each is hit-tested at the point and the element
// there clicked with the active command and the used item; now and then the
// scroll offset is written, items pass between characters, the characters
// say their comments, change their comment sets and keep only the game's
// first interface or take all of them.
void PlayInterfaces(TElementTestGame& game, const std::vector<TGCharacter*>& characters, int32_t frame) {
  const TPoint point = kHitPoints[size_t(frame) % std::size(kHitPoints)];
  const TNarravelleObject record = game.Game().GetGameObject();
  const TNarravelleObject active = record.GetLinkedObject(kGameFieldActiveCommand);
  const TNarravelleObject used = record.GetLinkedObject(kGameFieldItemInUse);
  TGCharacter* current = characters.empty() ? nullptr : characters.front();
  // A copy: a click may change the lists.
  const std::vector<TGInterface*> interfaces = game.Control().GetInterfaces();
  for (TGInterface* interface : interfaces) {
    interface->ContainsPoint(point);
    const TPoint inside(interface->GetScreenPosition().x + frame % 60, interface->GetScreenPosition().y + frame % 10);
    if (TManagedObject* element = interface->GetItemAt(inside)) {
      TCommandRequest request;
      request.kind = 1 + frame % 6;
      request.command = TTButton(&active);
      request.item = TTObject(&used);
      request.character = current;
      element->ExecuteCommand(request);
    }
    if (frame % 10 == 1) {
      interface->SetInt(kInterfaceFieldItemOffset, frame % 7 - 2, kSetModeChanged);
    }
    interface->Paint();
  }
  if (characters.empty() || frame % 10 != 2) {
    return;
  }
  TGCharacter& giver = *characters[size_t(frame / 10) % characters.size()];
  TGCharacter& taker = *characters.back();
  TObjectList items;
  giver.GetLinkedObjects(kCharacterFieldItems, kSortStored, items);
  if (!items.empty()) {
    // Offered with the give command: the taker refuses it when it has no
    // interfaces or is the giver.
    TCommandRequest request;
    request.kind = 1;
    TNarravelleObject give;
    game.Game().GetObjectByName("Give", kTableButtons, give);
    request.command = TTButton(&give);
    request.item = TTObject(&items[size_t(frame) % items.size()]);
    request.character = &giver;
    taker.ExecuteCommand(request);
  }
  if (frame % 20 == 12) {
    TGCharacter::GiveAllItems(taker, giver);
  }
  TObjectList commands;
  game.Game().GetObjects(kTableButtons, commands, false);
  TObjectList sets;
  game.Game().GetObjects(kTableCommentSets, sets, false);
  for (TGCharacter* character : characters) {
    for (size_t i = 0; i < commands.size() && i < 8; ++i) {
      character->SayComment(TTButton(&commands[i]));
    }
    if (!sets.empty()) {
      character->SetLink(kCharacterFieldCommentSet, sets[size_t(frame) % sets.size()], true);
    }
    // Down to the game's first interface, then all of them again.
    TObjectList all;
    record.GetLinkedObjects(kGameFieldInterfaces, kSortStored, all);
    TObjectList interfaces;
    for (size_t i = 0; i < all.size() && (i == 0 || frame % 20 == 12); ++i) {
      interfaces.Append(all[i]);
    }
    character->SetLinkedObjects(kCharacterFieldInterfaces, interfaces, true);
  }
}

// Characters go between the project's scenes: placed at points and objects,
// or sent through their scene field (the current character takes the shown
// scene along); the shown scene keeps some of them loaded and switches its
// way system.
void MoveCharacters(TTestGame& game, const std::vector<TGCharacter*>& characters, int32_t frame) {
  TObjectList scenes;
  TObjectList objects;
  game.Game().GetObjects(kTableScenes, scenes, false);
  game.Game().GetObjects(kTableObjects, objects, false);
  if (scenes.empty()) {
    return;
  }
  THScene& shown = game.Control().GetScene();
  for (size_t i = 0; i < characters.size(); ++i) {
    TGCharacter& character = *characters[i];
    const size_t pick = size_t(frame) + i;
    const TNarravelleObject& scene = scenes[pick % scenes.size()];
    switch (pick % 4) {
      case 0:
        shown.PlaceCharacterInScene(character, scene, kHitPoints[pick % std::size(kHitPoints)]);
        break;
      case 1:
        if (!objects.empty()) {
          shown.PlaceCharacterAtObject(character, objects[pick % objects.size()], int32_t(pick % 5) * 90 - 90);
        }
        break;
      case 2:
        character.SetLink(kCharacterFieldScene, scene, true);
        break;
      default:
        shown.PlaceCharacterInScene(character, scene, TPoint(-1, -1));
        break;
    }
  }
  shown.KeepLoaded(2, frame % 3);
  // The shown scene changes with the game's scene-change effect, shown by
  // itself, with the current character placed, or at an object.
  const size_t change = size_t(frame / 10);
  const TNarravelleObject& next = scenes[change % scenes.size()];
  switch (change % 3) {
    case 0:
      shown.ShowScene(next, true);
      break;
    case 1:
      shown.ShowSceneWithCharacter(TNarravelleObject(), next, true, kHitPoints[change % std::size(kHitPoints)],
                                   int32_t(change % 5) * 90 - 90);
      break;
    default:
      if (!objects.empty()) {
        shown.ShowSceneAtObject(TNarravelleObject(), objects[change % objects.size()], true, -1);
      }
      break;
  }
  if (!shown.IsEmpty()) {
    TObjectList ways;
    shown.GetLinkedObjects(kSceneFieldWaySystems, kSortStored, ways);
    if (size_t(frame) % (ways.size() + 1) == ways.size()) {
      shown.ClearLink(kSceneFieldWaySystem, true);
    } else {
      shown.SetLink(kSceneFieldWaySystem, ways[size_t(frame) % (ways.size() + 1)], true);
    }
  }
}

// The game's first interfaces, shown as the current character's and laid
// out over the scene by their own displacement fields.
void ShowInterfaces(TElementTestGame& game) {
  TObjectList rows;
  game.Game().GetObjects(kTableInterfaces, rows, false);
  std::vector<TGInterface*> shown;
  for (size_t i = 0; i < rows.size() && i < kMaxInterfaces; ++i) {
    auto interface = std::make_unique<THInterface>(rows[i]);
    interface->UpdateButtons(false);
    shown.push_back(interface.get());
    game.Control().AddInterface(std::move(interface));
  }
  game.Control().SetShownInterfaces(shown);
  game.Control().UpdateInterfaceLayout(false, nullptr);
}

// The game record's fields that the game control reacts to, written with
// notification: the input's own values of the plain fields, the characters
// and scenes of the project, and scroll positions in and around the scene.
void ChangeGameFields(TElementTestGame& game, const std::vector<TGCharacter*>& characters, int32_t frame) {
  TNarravelleObject record = game.Game().GetGameObject();
  const int32_t ints[] = {kGameFieldScrollSpeed, kGameFieldHoldTime,      kGameFieldShakeAmplitude,
                          kGameFieldShakePeriod, kGameFieldScrollMarginX, kGameFieldScrollMarginY};
  for (const int32_t field : ints) {
    record.SetInt(field, record.GetInt(field), kSetModeAlways);
  }
  const int32_t bools[] = {kGameFieldScreenShake, kGameFieldInterfacesHidden, kGameFieldCursorHidden};
  for (const int32_t field : bools) {
    record.SetBool(field, (frame / 10 + field) % 3 == 0 ? !record.GetBool(field) : record.GetBool(field),
                   kSetModeAlways);
  }
  const TPoint point = kHitPoints[size_t(frame) % std::size(kHitPoints)];
  record.SetPoint(kGameFieldScrollPosition, TPoint(point.x * 2, point.y * 2), kSetModeAlways);
  record.SetPoint(kGameFieldScrollTarget, (frame & 1) != 0 ? point : record.GetPoint(kGameFieldScrollTarget),
                  kSetModeAlways);
  if (frame % 20 == 9) {
    game.Control().ApplyScrollPosition();
  }
  // Links notify only when they change: each is cleared quietly first.
  const auto relink = [&record](int32_t field, const TNarravelleObject& row) {
    record.ClearLink(field, false);
    if (!row.IsEmpty()) {
      record.SetLink(field, row, true);
    } else {
      record.ClearLink(field, true);
    }
  };
  if (!characters.empty()) {
    const TGCharacter& chosen = *characters[size_t(frame / 10) % characters.size()];
    relink(frame % 20 == 1 ? kGameFieldCurrentCharacter : kGameFieldFollowedCharacter, chosen);
  }
  TObjectList languages;
  game.Game().GetObjects(kTableLanguages, languages, false);
  relink(kGameFieldLanguage, languages.empty() ? TNarravelleObject() : languages[size_t(frame) % languages.size()]);
  relink(kGameFieldActiveCommand, record.GetLinkedObject(kGameFieldActiveCommand));
  relink(kGameFieldTargetObject, record.GetLinkedObject(kGameFieldTargetObject));
  if (frame % 30 == 11) {
    relink(kGameFieldCurrentScene, record.GetLinkedObject(kGameFieldCurrentScene));
  }
  // The shown interfaces are laid out again, one of them after the mouse.
  const auto& shown = game.Control().GetShownInterfaces();
  game.Control().UpdateInterfaceLayout((frame & 2) != 0, shown.empty() ? nullptr : shown[size_t(frame) % shown.size()]);
}

void RunFrames(TElementTestGame& game, const std::vector<std::unique_ptr<THObject>>& objects,
               const std::vector<TGCharacter*>& characters) {
  TPaintControl view;
  view.Reset(640, 480);
  view.MakeCurrent();
  TCommandTargetFilter filter;
  filter.objects = true;
  filter.characters = true;
  for (int32_t frame = 0; frame < kFrames; ++frame) {
    game.RunFrame(kFrameMs);
    DrawAnimations();
    PlayInput(game, frame);
    PlayInterfaces(game, characters, frame);
    if (frame % 10 == 5) {
      game.Control().SkipCurrentText();
    }
    // The mouse over the dialog's lines and arrows, a click now and then,
    // and the dialog painted over the scene.
    TGDialog& dialog = game.Control().GetDialogDisplay();
    if (!dialog.IsEmpty()) {
      dialog.UpdateHover(kHitPoints[size_t(frame) % std::size(kHitPoints)]);
      dialog.UpdateHover(TPoint(55, 25 + frame % 20));
      if (frame % 7 == 2) {
        dialog.HandleClick();
      }
      game.Control().PaintDialog();
    }
    if (frame == kFrames / 4) {
      TGText::SuspendRunningTexts();
    } else if (frame == kFrames / 4 + 3) {
      TGText::ResumeRunningTexts();
      TGText::RestartTalkAnimations(game.Game().GetGameObject().GetLinkedObject(kGameFieldCurrentScene));
    }
    for (TGCharacter* character : characters) {
      character->Draw();
      character->IsHit(kHitPoints[size_t(frame) % std::size(kHitPoints)], filter);
      if (frame % 10 == 3) {
        // Turning restarts the animation of the new direction.
        character->SetInt(kCharacterFieldDirection, frame * 37, kSetModeChanged);
      }
      if (frame == kFrames / 3) {
        characters.front()->TurnCharacterTo(*character);
      }
      if (frame % 10 == 5) {
        // Walks to the points of the hit test, in and around the scene.
        character->SetPoint(kCharacterFieldDestination, kHitPoints[size_t(frame / 10) % std::size(kHitPoints)],
                            kSetModeChanged);
      } else if (frame % 20 == 7) {
        character->SetLink(kCharacterFieldFollowedCharacter, *characters.front(), true);
      } else if (frame % 20 == 17) {
        character->ClearLink(kCharacterFieldFollowedCharacter, true);
        characters.back()->WalkCharacterTo(*character, 1);
      }
    }
    if (frame % 10 == 6) {
      MoveCharacters(game, characters, frame);
    }
    ChangeGameFields(game, characters, frame);
    if (frame == kFrames / 2) {
      game.SaveAndLoadState();
    }
    if (frame == kFrames - 10) {
      game.Control().UpdateAllCharacters();
    }
    for (const auto& object : objects) {
      object->Draw();
      object->IsHit(kHitPoints[size_t(frame) % std::size(kHitPoints)], filter);
      if (frame == kFrames / 2) {
        object->ShowSceneEffectAnimation(true);
      }
    }
  }
}

bool WriteSeed(const std::string& path, char kind, const std::string& document) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    return false;
  }
  std::fputc(kind, out);
  const bool written = std::fwrite(document.data(), 1, document.size(), out) == document.size();
  return std::fclose(out) == 0 && written;
}

void WriteSeeds(const std::string& directory) {
  TElementTestGame game;
  BuildFixedProject(game);
  TXMLStringWriter project;
  game.Game().Save(false, project, nullptr);
  const TMemoryBuffer& buffer = project.GetBuffer();
  WriteSeed(directory + "/project", 0,
            std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength()));
  CreateSceneActionAreas(game.Game());
  game.LoadFonts();
  const std::vector<TGCharacter*> characters = BuildCharacters(game);
  BuildInterfaces(game, characters);
  StartEveryAction(game);
  StartEveryAnimation(game);
  SetCommandState(game);
  // The lines of the action "Say": said by the Wanderer, in the background
  // and on the lamp.
  TNarravelleObject say;
  TNarravelleObject lamp;
  game.Game().GetObjectByName("Say", kTableActions, say);
  game.Game().GetObjectByName("Lamp", kTableObjects, lamp);
  TObjectList parts;
  say.GetSortedLinkedObjects(kActionFieldParts, parts);
  const TNarravelleObject font = game.Game().GetGameObject().GetLinkedObject(kGameFieldObjectTextFont);
  game.Control().ShowText(parts[0].GetLinkedObject(kActionPartFieldObject1), characters.front(), 0, font, TPoint());
  game.Control().ShowBackgroundText(parts[1].GetLinkedObject(kActionPartFieldObject1), nullptr, 2, font,
                                    TPoint(100, 50));
  game.Control().ShowObjectText(parts[2].GetLinkedObject(kActionPartFieldObject1), lamp, 1, font, TPoint(30, 30));
  StartFirstDialog(game, characters);
  for (int32_t frame = 0; frame < 4; ++frame) {
    if (frame == 1 && !characters.empty()) {
      // A state saved in the middle of a walk around the pillar.
      characters.front()->WalkTo(TPoint(200, 100), false);
    }
    game.RunFrame(kFrameMs);
    WriteSeed(directory + "/state" + std::to_string(frame), 1, game.SaveState());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  static wxInitializer initializer;
  static TFuzzInputFile project("nar_world_state_fuzz.ned");
  g_project = &project;
  static const TTempDir pictures;
  g_pictures = &pictures;
  TProjectBuilder::KeepWrittenPictures();
  SetPrepareTables(true);
  if (const char* seeds = std::getenv("NAR_WORLD_STATE_SEEDS")) {
    WriteSeeds(seeds);
    std::exit(0);
  }
  delete wxLog::SetActiveTarget(new TDiscardLog);
  // Built in a game as the inputs' games are made, then kept on its own.
  static TNarravelleGame fixedProject(TNarravelleGame::TInstance::kScratch);
  {
    const TFuzzRendererReset resetRenderer;
    TElementTestGame game(FuzzRenderer());
    BuildFixedProject(game);
    if (!fixedProject.CopyContentsFrom(game.Game())) {
      std::abort();
    }
  }
  g_fixedProject = &fixedProject;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) {
    return 0;
  }
  const TFuzzRendererReset resetRenderer;
  TElementTestGame game(FuzzRenderer());
  // Transitions capture both screens and take as long as frames do.
  game.Renderer().SetCapturesLeft(-1);
  game.Renderer().SetTransitionClock(&game.Clock(), kFrameMs);
  std::vector<std::unique_ptr<THObject>> objects;
  std::vector<TGCharacter*> characters;
  if ((data[0] & 1) == 0) {
    if (!g_project->Write(data + 1, size - 1) || !game.LoadProject(g_project->GetPath())) {
      return 0;
    }
    CreateSceneActionAreas(game.Game());
    characters = BuildCharacters(game);
    BuildInterfaces(game, characters);
    StartEveryAction(game);
    StartEveryAnimation(game);
    objects = BuildObjects(game);
  } else {
    game.Game().CopyContentsFrom(*g_fixedProject);
    CreateSceneActionAreas(game.Game());
    characters = BuildCharacters(game);
    // The restored dialog is laid out for the current character.
    BuildInterfaces(game, characters);
    if (!game.LoadState(std::string(reinterpret_cast<const char*>(data + 1), size - 1))) {
      return 0;
    }
    objects = BuildObjects(game);
  }
  ExerciseCommandState(game, objects);
  RegisterCursorsAndKeys(game);
  // Fonts and the shown scene, so that texts lay out and their speakers can
  // be drawn.
  game.LoadFonts();
  game.Control().GetScene().ShowScene(game.Game().GetGameObject().GetLinkedObject(kGameFieldCurrentScene), false);
  // The game reacts to its fields from here on, as after loading, and lays
  // its interfaces out on a screen of the game's size.
  const TPoint resolution = game.Game().GetGameObject().GetPoint(kGameFieldResolution);
  game.Elements().SetGameSize(std::clamp(resolution.x, 1, 4096), std::clamp(resolution.y, 1, 4096));
  game.Control().RegisterFieldHandler();
  ShowInterfaces(game);
  if ((data[0] & 1) == 0) {
    ShowTexts(game, characters);
    StartFirstDialog(game, characters);
  }
  RunFrames(game, objects, characters);
  // The objects go before the game, as the scene's go before the project.
  game.Elements().sceneObjects.clear();
  objects.clear();
  return 0;
}
