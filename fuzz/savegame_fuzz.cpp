// libFuzzer target: a whole savegame file as a menu's slot reads it: opened
// with the savegame password, its title read through a scratch project and
// measured in the menu's title font, its snapshot loaded (trying the savegame
// password, then none) and drawn with the title, on the harness's game with
// its recording renderer. With NAR_SAVEGAME_SEEDS
// naming a directory, the target writes a savegame, a bookmark and a file
// written without a password there as seeds, then ends.
#include "app/game_control.h"
#include "data/composed_file.h"
#include "data/composed_file_manager.h"
#include "data/file.h"
#include "data/player_settings.h"
#include "data/xml_writer.h"
#include "discard_log.h"
#include "graphics/font.h"
#include "graphics/paint_control.h"
#include "graphics/picture_io.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "world/m_savegame.h"
#include "world/savegame_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

// Snapshots of real slots are small; larger inputs only slow the run.
constexpr size_t kMaxInput = 128 * 1024;

TTestGame* g_game = nullptr;
TPaintControl* g_view = nullptr;
std::string g_directory;

// A menu scene whose savegame titles are drawn in a font of a few glyphs,
// so that a title of any characters is measured and drawn.
void SetUpMenu() {
  TProjectBuilder build(g_game->Game(), g_directory);
  TNarravelleObject font = build.Font("Titles");
  font.SetString(kFontFieldAlphabet, "aH .:", kSetModeQuiet);
  font.SetRectList(
      kFontFieldRects,
      {TRect(0, 0, 6, 12), TRect(8, 0, 8, 12), TRect(16, 0, 4, 12), TRect(20, 0, 2, 12), TRect(24, 0, 2, 12)},
      kSetModeQuiet);
  font.SetSprite(kFontFieldPicture, TSprite(wxFileName(build.Picture("sheet", 32, 12, 0xFFFFFF))), kSetModeQuiet);
  TObjectList fonts;
  fonts.Append(font);
  g_game->Control().GetFontManager()->LoadFonts(fonts);
  TNarravelleObject menu = build.Scene("Journal");
  menu.SetBool(kSceneFieldIsMenu, true, kSetModeQuiet);
  menu.SetLink(kSceneFieldSavegameTitleFont, font, false);
  g_game->Game().GetGameObject().SetLink(kGameFieldCurrentScene, menu, false);
  g_view = new TPaintControl;
  g_view->Reset(640, 480);
  g_view->MakeCurrent();
}

std::unique_ptr<TPictureIO> MakeCapture(int32_t width, int32_t height) {
  auto picture = std::make_unique<TPictureIO>();
  picture->SetSize(width, height);
  if (!picture->AllocatePixels(false)) {
    return nullptr;
  }
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* pixel = picture->GetRow(y);
    for (int32_t x = 0; x < width; ++x) {
      pixel = picture->WritePixel(pixel, uint8_t(x * 4), uint8_t(y * 4), uint8_t(x ^ y), 255);
    }
  }
  return picture;
}

void CopyFile(const wxString& from, const std::string& to) {
  std::FILE* in = std::fopen(from.utf8_str(), "rb");
  std::FILE* out = std::fopen(to.c_str(), "wb");
  if (in != nullptr && out != nullptr) {
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), in)) > 0) {
      std::fwrite(buffer, 1, got, out);
    }
  }
  if (in != nullptr) std::fclose(in);
  if (out != nullptr) std::fclose(out);
}

void WriteSeeds(const std::string& seeds) {
  g_game->Renderer().SetCapturedPicture(MakeCapture(64, 48));
  g_game->Game().GetGameObject().SetString(kGameFieldSavegameTitle, "Harbour 3.3.2021, 9:05h", kSetModeQuiet);
  for (bool bookmark : {false, true}) {
    TXMLStringWriter writer;
    g_game->Game().WriteSaveGame(writer);
    TMSavegame file(bookmark, 1, 64, 48);
    if (file.SaveGame(writer)) {
      CopyFile(file.GetFileName().GetFullPath(), seeds + (bookmark ? "/bookmark" : "/savegame"));
    }
  }
  // The savegame's entries again, in a container without a password.
  TComposedFile read;
  if (read.Open(TMSavegame(false, 1, 64, 48).GetFileName(), kDefaultSavegamePassword, -1)) {
    wxFileName document;
    wxFileName snapshot;
    if (read.ExtractEntry(0, document, "seed_document", "xml") && read.ExtractEntry(1, snapshot, "seed", "png")) {
      TComposedFile built;
      built.Init(-1, kContainerSavegame, true);
      wxFileName code;
      built.AddFile(document, code, 0, false);
      built.AddFile(snapshot, code, 0, false);
      built.Write(wxFileName(wxString::FromUTF8((seeds + "/unprotected").c_str())), "");
    }
    DeleteTempFiles();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  static wxInitializer initializer;
  g_game = new TTestGame();
  g_directory = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/nar_savegame_fuzz_" +
                std::to_string(getpid());
  mkdir(g_directory.c_str(), 0700);
  SetSavegameDirNextToGame(wxFileName(wxString::FromUTF8(g_directory.c_str()), "game.ned"));
  if (const char* seeds = std::getenv("NAR_SAVEGAME_SEEDS")) {
    WriteSeeds(seeds);
    std::exit(0);
  }
  delete wxLog::SetActiveTarget(new TDiscardLog);
  std::atexit([] {
    unlink((g_directory + "/Savegames/savegame00.dat").c_str());
    rmdir((g_directory + "/Savegames").c_str());
    unlink((g_directory + "/sheet.png").c_str());
    rmdir(g_directory.c_str());
  });
  mkdir((g_directory + "/Savegames").c_str(), 0700);
  SetUpMenu();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) {
    return 0;
  }
  const std::string path = g_directory + "/Savegames/savegame00.dat";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    return 0;
  }
  const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
  if (std::fclose(out) != 0 || !written) {
    return 0;
  }
  {
    TMSavegame slot(false, 0, 64, 48);
    slot.SetVisible(true);
    slot.SetRect(TRect(100, 50, 64, 48));
    slot.Draw();
    slot.Draw();
    slot.SetVisible(false);
    // An input's snapshot must not be found in the cache by the next one;
    // the title font's sheet stays cached and drawn.
    g_game->Renderer().ReleaseCachedSprite(slot.GetView().GetSnapshot().GetCacheKey());
  }
  // The recorded drawing calls would otherwise pile up over the run.
  g_game->Renderer().ClearCalls();
  return 0;
}
