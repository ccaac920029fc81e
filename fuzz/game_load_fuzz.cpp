// A downloaded game loaded and started as the player does, in the tests'
// harness game (manual clock, recording renderer and sound, the real game
// control without a window): the input is a plain project document that the
// game control pre-loads (the game record, the loading screen's settings),
// then loads whole while the loading screen follows the reader's progress,
// and sets a new game up (the start scene, the characters at their start
// objects, the fonts, the key actions; the definition scripts meet no Lua
// state). A game that starts shows its scene, starts its start action and
// runs a few frames, painted in every layer, with the mouse moved and a
// screen shake. The game's directory holds the pictures the seeds name.
// With NAR_GAME_LOAD_SEEDS naming a directory, the target writes its seeds
// there and ends.
#include "app/game_control.h"
#include "data/utilities.h"
#include "data/xml_writer.h"
#include "discard_log.h"
#include "fuzz_renderer.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

constexpr size_t kMaxInput = 64 * 1024;
constexpr int32_t kFrames = 4;
constexpr int64_t kFrameMs = 40;

// The pictures of the game's directory: path, size and colour. The loading
// screen's are small, as every input decodes them twice; the hall fills the
// game, so that its scene scrolls.
struct TSeedPicture {
  const char* path;
  int32_t width, height;
  uint32_t colour;
};
const TSeedPicture kPictures[] = {
    {"pictures/loading.png", 24, 14, 0x603020},
    {"pictures/loading_bar.png", 18, 3, 0x40B0FF},
    {"pictures/hall.png", 320, 200, 0x808080},
};

std::string g_directory;

// A private game directory with the seeds' pictures, in memory-backed
// storage when there is one.
std::string MakeGameDirectory() {
  std::string directory = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/nar_game_load_fuzz_" +
                          std::to_string(getpid());
  mkdir(directory.c_str(), 0700);
  mkdir((directory + "/pictures").c_str(), 0700);
  for (const TSeedPicture& picture : kPictures) {
    WriteSolidPicture(wxString::FromUTF8((directory + "/" + picture.path).c_str()), picture.width, picture.height,
                      picture.colour);
  }
  return directory;
}

void RemoveGameDirectory() {
  for (const TSeedPicture& picture : kPictures) {
    unlink((g_directory + "/" + picture.path).c_str());
  }
  unlink((g_directory + "/game.ned").c_str());
  rmdir((g_directory + "/pictures").c_str());
  rmdir(g_directory.c_str());
}

TSprite PictureAt(const char* path, const TPoint& position) {
  TSprite sprite{wxFileName(path)};
  sprite.SetPosition(position);
  return sprite;
}

// A small game of two scenes, two characters at start objects, a font,
// action-text settings, a loading screen with music, key actions that skip
// texts or not, scripts of both kinds and a start action; emptying is the
// loading bar's mode.
void BuildSeed(TProjectBuilder& build, bool emptyingBar) {
  TNarravelleObject record = build.GameRecord();
  record.SetPoint(kGameFieldResolution, TPoint(320, 200), kSetModeQuiet);
  const TNarravelleObject hall = build.Scene("Hall");
  TNarravelleObject(hall).SetSprite(kSceneFieldBackground, PictureAt("pictures/hall.png", TPoint(0, 0)), kSetModeQuiet);
  const TNarravelleObject yard = build.Scene("Yard");
  TNarravelleObject door = build.Object(hall, "Door");
  door.SetPoint(kObjectFieldPosition, TPoint(100, 150), kSetModeQuiet);
  door.SetInt(kObjectFieldDirection, 90, kSetModeQuiet);
  TNarravelleObject gate = build.Object(yard, "Gate");
  gate.SetPoint(kObjectFieldPosition, TPoint(10, 20), kSetModeQuiet);
  gate.SetInt(kObjectFieldDirection, -1, kSetModeQuiet);
  TNarravelleObject ada = build.Character("Ada");
  ada.SetLink(kCharacterFieldStartObject, door, false);
  TNarravelleObject bo = build.Character("Bo");
  bo.SetLink(kCharacterFieldStartObject, gate, false);
  record.SetLink(kGameFieldFirstCharacter, ada, false);
  record.SetLink(kGameFieldStartScene, hall, false);
  const TNarravelleObject font = build.BitmapFont("Small", "ab", 4, 6, 0x00FFFF);
  record.SetLink(kGameFieldActionTextFont, font, false);
  record.SetInt(kGameFieldActionTextMode, 2, kSetModeQuiet);
  record.SetRect(kGameFieldActionTextRect, TRect(10, 180, 300, 12), kSetModeQuiet);
  TNarravelleObject loading = record.GetLinkedObject(kGameFieldLoading);
  loading.SetSprite(kLoadingFieldBackground, PictureAt("pictures/loading.png", TPoint(0, 0)), kSetModeQuiet);
  loading.SetSprite(kLoadingFieldBar, PictureAt("pictures/loading_bar.png", TPoint(30, 110)), kSetModeQuiet);
  loading.SetBool(kLoadingFieldBarMode, emptyingBar, kSetModeQuiet);
  loading.SetPath(kLoadingFieldMusic, wxFileName("sounds/loading.mod"), kSetModeQuiet);
  build.Part(build.Action(record, "Skip", 32), 107);
  build.Part(build.Action(record, "Skip or not", 27), 153, {.int1 = 1});
  const TNarravelleObject start = build.Action(record, "Start");
  build.Part(start, 20);
  build.SetStartAction(start);
  for (const int32_t type : {1, 0}) {
    TNarravelleObject script = build.Game().CreateObject(kTableScripts, record, kGameFieldScripts);
    script.SetInt(kScriptFieldType, type, kSetModeQuiet);
    script.SetString(kScriptFieldText, "x = 1<br/>y = x + 1", kSetModeQuiet);
  }
}

void WriteSeeds(const std::string& directory) {
  for (const bool emptying : {false, true}) {
    TTestGame game;
    TProjectBuilder build(game.Game(), game.Directory().Path());
    BuildSeed(build, emptying);
    TXMLStringWriter writer;
    if (!game.Game().Save(false, writer, nullptr)) {
      std::fprintf(stderr, "The seed project could not be written.\n");
      std::exit(1);
    }
    const TMemoryBuffer& buffer = writer.GetBuffer();
    const std::string path = directory + (emptying ? "/emptying.ned" : "/growing.ned");
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr || std::fwrite(buffer.GetData(), 1, buffer.GetLength(), out) != buffer.GetLength()) {
      std::fprintf(stderr, "Cannot write %s\n", path.c_str());
      std::exit(1);
    }
    std::fclose(out);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  static wxInitializer initializer;
  SetPrepareTables(true);
  if (const char* seeds = std::getenv("NAR_GAME_LOAD_SEEDS")) {
    WriteSeeds(seeds);
    std::exit(0);
  }
  g_directory = MakeGameDirectory();
  std::atexit(RemoveGameDirectory);
  delete wxLog::SetActiveTarget(new TDiscardLog);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) {
    return 0;
  }
  const std::string path = g_directory + "/game.ned";
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    return 0;
  }
  const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
  if (std::fclose(out) != 0 || !written) {
    return 0;
  }
  const TFuzzRendererReset resetRenderer;
  TTestGame game(nullptr, FuzzRenderer());
  THGameControl& control = game.Control();
  wxString gameFile = wxString::FromUTF8(path.c_str());
  wxString password;
  if (!control.PreLoad(gameFile, password, true) || !control.LoadGame(gameFile, password, wxString())) {
    return 0;
  }
  control.StopSoundsAndShowScene();
  control.StartGameAction();
  control.StartScreenShake(3, 0);
  for (int32_t frame = 0; frame < kFrames; ++frame) {
    control.HandleMouseEvent(1, TPoint(frame * 90, frame * 60));
    game.RunFrame(kFrameMs);
  }
  control.StopScreenShake();
  // A scene set-up's loading screen, over the game's loaded scene.
  control.StartLoadingScreen();
  control.PaintLoadingScreen();
  control.StopLoadingScreen();
  return 0;
}
