// What an author types into the debug console: the input, read as UTF-8 (or
// byte by byte when it is not), is typed key by key into the open console of
// a small running game (a scene with objects, a menu scene, a character with
// two outfits and an item, a condition, a combined condition, a value, a
// waiting action and a running and a preloaded animation, and two fonts, the
// second tall). A line feed is Return, so every line is parsed and executed
// or takes the popup's candidate; a few control characters stand for the
// editing, history, paging and popup keys and for a game too small for the
// font, each key is released again, and the rest insert themselves. The
// console draws itself on the recording renderer after every key, so the
// completion popup is filled, filtered and drawn as typing changes it. Lua is not
// started (script text has its own target) and no log file is named, so EXEC
// and the log commands answer with their failure lines.
#include "app/console.h"

#include "app/game_control.h"
#include "discard_log.h"
#include "fuzz_renderer.h"
#include "harness/element_test_control.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/running_animations.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

#include <SDL_keysym.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

constexpr size_t kMaxInput = 4096;

struct TKey {
  int32_t character;
  int32_t key;
  int32_t modifiers;
};

// The key a typed character stands for.
TKey KeyOf(uint32_t c) {
  switch (c) {
    case '\n':
      return {'\r', SDLK_RETURN, 0};
    case '\t':
      return {'\t', SDLK_TAB, 0};
    case 0x1B:
      return {0x1B, SDLK_ESCAPE, 0};
    case 0x08:
      return {0x08, SDLK_BACKSPACE, 0};
    case 0x7F:
      return {0x7F, SDLK_DELETE, 0};
    case 0x01:
      return {0, SDLK_LEFT, 0};
    case 0x02:
      return {0, SDLK_RIGHT, 0};
    case 0x03:
      return {0, SDLK_HOME, 0};
    case 0x04:
      return {0, SDLK_END, KMOD_LCTRL};
    case 0x05:
      return {0, SDLK_UP, KMOD_LALT};
    case 0x06:
      return {0, SDLK_DOWN, KMOD_LALT};
    case 0x0E:
      return {0, SDLK_PAGEUP, 0};
    case 0x0F:
      return {0, SDLK_PAGEDOWN, 0};
    case 0x10:
      return {0, SDLK_UP, 0};
    case 0x11:
      return {0, SDLK_DOWN, 0};
    default:
      return {int32_t(c & 0xFFFF), c < 128 ? int32_t(c) : 0, 0};
  }
}

// The directory of the game's pictures, written by the project's build and
// kept for the process.
const TTempDir* g_pictures = nullptr;
// The game's project, built once per process and copied into the game of
// every input: building it took a quarter of each input.
const TNarravelleGame* g_project = nullptr;

void BuildProject(TElementTestGame& game) {
  TProjectBuilder build(game.Game(), g_pictures->Path());
  TNarravelleObject record = build.GameRecord();
  record.SetPoint(kGameFieldResolution, TPoint(320, 200), kSetModeQuiet);
  build.BitmapFont("Small", "ab", 4, 6, 0xFFFFFF);
  build.BitmapFont("Tall", "ab", 4, 40, 0xFFFFFF);
  TNarravelleObject hall = build.Scene("Hall");
  TNarravelleObject door = build.Object(hall, "Door");
  door.SetPoint(kObjectFieldPosition, TPoint(20, 150), kSetModeQuiet);
  TNarravelleObject lamp = build.Object(hall, "Lamp");
  TNarravelleObject key = build.Object(hall, "Key");
  key.SetBool(kObjectFieldIsItem, true, kSetModeQuiet);
  TNarravelleObject menu = build.Scene("Menu");
  menu.SetBool(kSceneFieldIsMenu, true, kSetModeQuiet);
  build.Object(menu, "Slot");
  build.Scene("Cellar");
  record.SetLink(kGameFieldCurrentScene, hall, false);
  TNarravelleObject heroRow = build.Character("Hero");
  game.Game().CreateObject(kTableOutfits, heroRow, kCharacterFieldOutfits).SetName("Travel");
  build.Animation(heroRow.GetLinkedObject(kCharacterFieldOutfit), kOutfitFieldTalkAnimations, "Wave", {0xFF}, 4, 4);
  const TNarravelleObject open = build.Condition(hall, "Door Open", false);
  build.CombinedCondition(hall, "Both", open, open, 0);
  build.Value(hall, "Count", 5);
  build.Object(hall, "Big Sign");
  build.Animation(door, kObjectFieldAnimations, "Swing", {0xFF, 0xFF00}, 4, 4);
  build.Animation(lamp, kObjectFieldAnimations, "Glow", {0xFF}, 4, 4);
  TNarravelleObject action = build.Action(hall, "waiting");
  build.Part(action, kPartWait, {.int1 = 100000});
}

// The running game on a copy of the project: its fonts, the hero in the
// hall, the waiting action, the swinging door and the preloaded glow.
void StartGame(TElementTestGame& game) {
  game.Game().CopyContentsFrom(*g_project);
  TNarravelleGame& project = game.Game();
  game.Elements().SetGameSize(320, 200);
  game.LoadFonts();
  TNarravelleObject hall;
  TNarravelleObject heroRow;
  TNarravelleObject swing;
  TNarravelleObject glow;
  TNarravelleObject action;
  project.GetObjectByName("Hall", kTableScenes, hall);
  project.GetObjectByName("Hero", kTableCharacters, heroRow);
  project.GetObjectByName("Swing", kTableAnimations, swing);
  project.GetObjectByName("Glow", kTableAnimations, glow);
  project.GetObjectByName("waiting", kTableActions, action);
  auto hero = std::make_unique<THCharacter>(heroRow, hall);
  TGCharacter* running = hero.get();
  game.Control().AddCharacter(std::move(hero));
  running->ApplyData();
  running->PlaceInScene(hall, TPoint(5, 5), 270);
  game.Elements().SetCurrentCharacter(running);
  game.Control().GetScene().ShowScene(hall, false);
  StartAction(action);
  StartAnimation(swing, nullptr, false, 100);
  PreloadAnimation(glow);
  game.Control().GetConsole().InitLayout();
}

// Switches between the game's size and a game lower than the tall font, laid
// out again as at a game start.
void ToggleSmallGame(TElementTestGame& game, bool& small) {
  small = !small;
  const TPoint size(320, small ? 12 : 200);
  game.Game().GetGameObject().SetPoint(kGameFieldResolution, size, kSetModeQuiet);
  game.Elements().SetGameSize(size.x, size.y);
  game.Control().GetConsole().InitLayout();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  static wxInitializer initializer;
  static const TTempDir pictures;
  g_pictures = &pictures;
  TProjectBuilder::KeepWrittenPictures();
  delete wxLog::SetActiveTarget(new TDiscardLog);
  // Built in a game as the inputs' games are made, then kept on its own.
  static TNarravelleGame project(TNarravelleGame::TInstance::kScratch);
  {
    const TFuzzRendererReset resetRenderer;
    TElementTestGame game(FuzzRenderer());
    BuildProject(game);
    if (!project.CopyContentsFrom(game.Game())) {
      std::abort();
    }
  }
  g_project = &project;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) {
    return 0;
  }
  const TFuzzRendererReset resetRenderer;
  TElementTestGame game(FuzzRenderer());
  StartGame(game);
  TGameControl& control = game.Control();
  control.HandleKey('\t', SDLK_TAB, 0);
  const char* bytes = reinterpret_cast<const char*>(data);
  // What is not UTF-8 is typed byte by byte.
  wxString text = wxString::FromUTF8(bytes, size);
  if (text.empty()) {
    text = wxString::From8BitData(bytes, size);
  }
  bool small = false;
  for (const wxUniChar c : text) {
    if (c == 0x12) {
      ToggleSmallGame(game, small);
      continue;
    }
    const TKey key = KeyOf(c.GetValue());
    control.HandleKey(key.character, key.key, key.modifiers);
    control.HandleKeyRelease(key.character, key.key, key.modifiers);
    // A closed console opens again, so that the rest is typed into it.
    if (!control.GetConsole().IsOpen()) {
      control.HandleKey('\t', SDLK_TAB, 0);
    }
    // Only the console's own drawing: a whole frame per key would run the
    // game as well and slow the target down.
    control.GetConsole().Draw();
    game.Renderer().ClearCalls();
  }
  control.HandleKey('\r', SDLK_RETURN, 0);
  game.RunFrame(16);
  ClearRunningActions();
  ClearRunningAnimations();
  return 0;
}
