// libFuzzer target: a savegame document loaded as the player loads one. The
// first byte chooses the way (even: the document is read into a project of
// its own and its script variables are set in a fresh Lua state, saved from
// it and set again; odd: the document is the savegame entry of a bookmark
// file that the harness's running game loads from its slot, checked first,
// then restored, run for three frames, saved to another slot and loaded back
// from there); the rest is the document. Each odd input starts from the same
// running game: a bookmark saved at start-up is loaded first, unless the
// input before left the game as that load makes it. With
// NAR_SAVEGAME_LOAD_SEEDS naming a directory, the target writes that
// bookmark's document in both ways as seeds, then ends.
#include "app/game_control.h"
#include "data/composed_file.h"
#include "data/memory_buffer.h"
#include "data/player_settings.h"
#include "data/xml_writer.h"
#include "discard_log.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_callbacks.h"
#include "schema/table_ids.h"
#include "script/lua_glue.h"
#include "script/lua_limits.h"
#include "script/lua_savegame.h"
#include "support/game_records.h"
#include "world/m_savegame.h"
#include "world/savegame_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

constexpr size_t kMaxInput = 64 * 1024;

TTestGame* g_game = nullptr;
std::string g_directory;
// Whether the running game may differ from what loading the start-up
// bookmark makes of it: an input that the game took (or that changed its
// rows in a failed load) and an input whose own project replaced the script
// state leave it so. An input that left it as the bookmark made it is
// followed by no load of the bookmark, which took most of each input.
bool g_gameChanged = true;

// Two scenes, a character with an outfit and a dialog, two languages, a
// font, and script globals of every stored kind.
void SetUpGame() {
  TNarravelleGame& project = g_game->Game();
  TProjectBuilder build(project, g_directory);
  AddLanguage(project, "German");
  TNarravelleObject garden = build.Scene("Garden");
  garden.SetSprite(kSceneFieldBackground, TSprite(wxFileName(build.Picture("lawn", 64, 20, 0xFF00))), kSetModeQuiet);
  build.Scene("Hall");
  TNarravelleObject font = build.BitmapFont("Plain", "abcdefghijklmnopqrstuvwxyz", 3, 5, 0xFFFFFF);
  TNarravelleObject character = build.Character("Wanderer");
  ResetCharacterState(character);
  character.SetLink(kCharacterFieldFont, font, false);
  TNarravelleObject outfit = AddRecord(project, kTableOutfits, character, kCharacterFieldOutfits, "coat");
  for (int32_t list : {kOutfitFieldWalkAnimations, kOutfitFieldTalkAnimations, kOutfitFieldStandingAnimations}) {
    outfit.SetLinkedObjects(list, TObjectList(), false);
    build.Animation(outfit, list, wxString::Format("coat %d", list), {0xFF}, 4, 4);
  }
  character.SetLink(kCharacterFieldOutfit, outfit, false);
  TNarravelleObject dialog = build.Dialog(character, "Chat");
  build.DialogPart(dialog, "hello");
  TNarravelleObject gate = build.Object(garden, "Gate");
  gate.SetPoint(kObjectFieldPosition, TPoint(20, 15), kSetModeQuiet);
  character.SetLink(kCharacterFieldStartObject, gate, false);
  project.GetGameObject().SetLink(kGameFieldFirstCharacter, character, false);
  g_game->Control().CreateCharacters();
  g_game->LoadFonts();
  g_game->StartScripts();
  RunLuaString("count = 3; name = 'lamp'; lit = true; notes = {1, 2.5, {x = 'y'}, [7] = false}");
  g_game->Control().GetScene().ShowScene(garden, false);
  const TNarravelleObject say = build.Part(build.Action(garden, "Say"), 23);
  const TNarravelleObject text = build.Text(say, kActionPartFieldObject1, "a line");
  g_game->Control().ShowText(text, g_game->Control().GetCurrentCharacter(), 0, font, TPoint());
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    return false;
  }
  const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
  return std::fclose(out) == 0 && written;
}

// The document as the savegame entry of bookmark slot.
void WriteBookmark(int32_t slot, const uint8_t* data, size_t size) {
  TMemoryBuffer document;
  if (size > 0 && !document.Append(data, uint32_t(size))) {
    return;
  }
  TComposedFile built;
  built.Init(-1, kContainerSavegame, true);
  wxFileName code;
  built.AddBuffer(document, wxFileName("ntp_savedata.xml"), code, kEntryFlagScrambled);
  built.Write(TSavegameFile(true, slot).GetFileName(), kDefaultSavegamePassword);
}

void WriteSeeds(const std::string& seeds) {
  g_game->Control().PrepareSaveState();
  TXMLStringWriter writer;
  g_game->Game().Save(true, writer, nullptr);
  const TMemoryBuffer& buffer = writer.GetBuffer();
  for (uint8_t way : {0, 1}) {
    std::string seed(1, char(way));
    seed.append(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
    WriteFile(seeds + (way == 0 ? "/project" : "/running"), reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  static wxInitializer initializer;
  g_game = new TTestGame();
  g_directory = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/nar_savegame_load_fuzz_" +
                std::to_string(getpid());
  mkdir(g_directory.c_str(), 0700);
  SetSavegameDirNextToGame(wxFileName(wxString::FromUTF8(g_directory.c_str()), "game.ned"));
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_directory, ignored);
  });
  if (std::getenv("NAR_SAVEGAME_LOAD_SEEDS") == nullptr) {
    delete wxLog::SetActiveTarget(new TDiscardLog);
  }
  SetUpGame();
  // The game goes before the running lists it uses, which setting it up made.
  std::atexit([] {
    delete g_game;
    g_game = nullptr;
  });
  if (const char* seeds = std::getenv("NAR_SAVEGAME_LOAD_SEEDS")) {
    WriteSeeds(seeds);
    std::exit(0);
  }
  g_game->Control().SaveGameToSlot(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxInput) {
    return 0;
  }
  const bool intoRunningGame = (data[0] & 1) != 0;
  ++data;
  --size;
  if (!intoRunningGame) {
    const std::string path = g_directory + "/document.xml";
    if (!WriteFile(path, data, size)) {
      return 0;
    }
    TNarravelleGame project(TNarravelleGame::TInstance::kScratch);
    if (project.LoadSavegame(wxFileName(wxString::FromUTF8(path.c_str())), wxString())) {
      InitLua(&project, wxString());
      RestoreLuaVariables(project);
      SaveLuaVariables(project);
      RestoreLuaVariables(project);
      CloseLua();
      // The running game's scripts again, without the bookmark's variables
      // until the next load of it.
      InitLua(&g_game->Game(), wxString());
      g_gameChanged = true;
    }
    return 0;
  }
  TGameControl& control = g_game->Control();
  if (g_gameChanged) {
    control.LoadSavegameFromSlot(0);
    g_gameChanged = false;
  }
  WriteBookmark(1, data, size);
  // A document the check refuses leaves the running game as the bookmark
  // made it, and the frames, the save and the load back would run the same
  // for every such input: they run only when the game took something over
  // (a failed load into the game itself still changes its rows).
  const TNarravelleGame& game = g_game->Game();
  const uint64_t linkGeneration = game.GetLinkGeneration();
  const uint64_t sortGeneration = game.GetSortGeneration();
  if (control.LoadSavegame(TMSavegame(true, 1, 0, 0)) || game.GetLinkGeneration() != linkGeneration ||
      game.GetSortGeneration() != sortGeneration) {
    g_gameChanged = true;
    for (int frame = 0; frame < 3; ++frame) {
      g_game->RunFrame(100);
    }
    control.SaveGameToSlot(2);
    control.LoadSavegameFromSlot(2);
  }
  // The recorded drawing and sound calls would otherwise pile up over the run,
  // and the script state's garbage would be freed by a later input: the input
  // ends holding the blocks it started with, so libFuzzer does not run it again
  // to look for a leak.
  g_game->Renderer().ClearCalls();
  g_game->Sound().ClearRecordedCalls();
  CollectLuaGarbage(GetLuaState());
  return 0;
}
