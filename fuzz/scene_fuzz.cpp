// The scene control on a downloaded game: the input, a project document, is
// loaded into a test game, and its first scenes are shown by the game
// control's scene in turn, each one kept loaded for a count of changes, with
// frames run (draw order, effect fade, paint), points hit-tested, light
// colours read, a menu scene's savegame slots paged, picked and made, and the
// row's fields written back with notification, as action parts and scripts
// change them. With NAR_SCENE_SEEDS naming a directory, the target writes
// seeds there and ends.
#include "app/game_control.h"
#include "data/utilities.h"
#include "data/xml_writer.h"
#include "discard_log.h"
#include "fuzz_input_file.h"
#include "fuzz_renderer.h"
#include "graphics/picture_io.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "world/g_scene.h"
#include "world/m_savegame.h"
#include "world/running_animations.h"
#include "world/savegame_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

constexpr size_t kMaxInput = 64 * 1024;
// More scenes add time, not paths.
constexpr size_t kMaxScenes = 6;
constexpr int32_t kFramesPerScene = 6;
constexpr int64_t kFrameMs = 40;
const TPoint kPoints[] = {{0, 0}, {5, 5}, {50, 40}, {-3, 7}, {320, 240}, {1000, -1000}, {-2147483647, 2147483647}};

TFuzzInputFile* g_project = nullptr;

// Pictures that projects name by relative path: a background, a brightness
// map and an object picture, in the directory the target works in.
void WritePictures(TTestGame& game, const std::string& directory) {
  TProjectBuilder build(game.Game(), directory);
  build.Picture("back", 64, 48, 0x808080);
  build.Picture("light", 16, 12, 0x4080C0);
  build.Picture("thing", 8, 8, 0x0000FF);
}

// Savegames for a menu scene's slots in the directory's "Savegames": three
// real ones and a damaged one.
void WriteSavegames(TTestGame& game, const std::string& directory) {
  SetSavegameDirNextToGame(wxFileName(wxString::FromUTF8((directory + "/game.ned").c_str())));
  auto capture = std::make_unique<TPictureIO>();
  capture->SetSize(8, 6);
  if (!capture->AllocatePixels(false)) {
    return;
  }
  game.Renderer().SetCapturedPicture(std::move(capture));
  for (int32_t slot : {1, 2, 5}) {
    TXMLStringWriter writer;
    if (game.Game().WriteSaveGame(writer)) {
      TMSavegame(false, slot, 16, 12).SaveGame(writer);
    }
  }
  if (FILE* damaged = std::fopen((directory + "/Savegames/savegame07.dat").c_str(), "wb")) {
    std::fputs("not a savegame", damaged);
    std::fclose(damaged);
  }
}

TNarravelleObject AddObject(TProjectBuilder& build, const TNarravelleObject& scene, const wxString& name,
                            int32_t drawOrder) {
  TNarravelleObject object = build.Object(scene, name);
  TNarravelleObject sprite = object.GetLinkedObject(kObjectFieldSprite);
  if (sprite.IsEmpty()) {
    sprite = build.Game().CreateObject(kTableSprites, object, kObjectFieldSprite);
  }
  TSprite picture(wxFileName("thing.png"));
  picture.SetPosition(TPoint(drawOrder, drawOrder));
  sprite.SetSprite(kSpriteFieldSprite, picture, kSetModeQuiet);
  object.SetPointList(kObjectFieldPolygons, {{0, 0}, {40, 0}, {40, 30}}, kSetModeQuiet);
  object.SetInt(kObjectFieldDrawOrder, drawOrder, kSetModeQuiet);
  object.SetInt(kObjectFieldVisibility, 100, kSetModeQuiet);
  return object;
}

// Two scenes with backgrounds, brightness maps, scroll areas, particles and
// objects, one with a marked animation and one listed twice; a menu scene
// with two savegame areas, paging by one.
void WriteSeeds(const std::string& directory) {
  TTestGame game;
  TProjectBuilder build(game.Game(), directory);
  game.Game().GetGameObject().SetPoint(kGameFieldResolution, TPoint(32, 24), kSetModeQuiet);
  TNarravelleObject container =
      game.Game().CreateObject(kTableParticleContainers, game.Game().GetGameObject(), kGameFieldParticleContainers);
  const char* names[] = {"Hall", "Yard", "Menu"};
  for (int32_t i = 0; i < 3; ++i) {
    TNarravelleObject scene = build.Scene(names[i]);
    scene.SetSprite(kSceneFieldBackground, TSprite(wxFileName("back.png")), kSetModeQuiet);
    scene.SetPath(kSceneFieldBrightnessMap, wxFileName(i == 1 ? "missing.png" : "light.png"), kSetModeQuiet);
    scene.SetRect(kSceneFieldScrollArea, TRect(0, 0, 64, 48), kSetModeQuiet);
    scene.SetBool(kSceneFieldIsMenu, i == 2, kSetModeQuiet);
    scene.SetBool(kSceneFieldBorderScrolling, i == 0, kSetModeQuiet);
    if (i == 0) {
      scene.SetLink(kSceneFieldParticleContainer, container, false);
    }
    if (i == 2) {
      scene.SetRectList(kSceneFieldSavegameAreas, {TRect(0, 0, 16, 12), TRect(20, 0, 16, 12)}, kSetModeQuiet);
      scene.SetInt(kSceneFieldSavegamePagingStep, 1, kSetModeQuiet);
    }
    TNarravelleObject a = AddObject(build, scene, "A", 100);
    AddObject(build, scene, "B", 50);
    TNarravelleObject marked = AddObject(build, scene, "M", 80);
    TNarravelleObject sway = build.Animation(marked, kObjectFieldAnimations, "Sway", {0xFF, 0xFF00}, 4, 4);
    sway.SetBool(kAnimationFieldMarked, true, kSetModeQuiet);
    sway.SetInt(kAnimationFieldLoops, 0, kSetModeQuiet);
    marked.SetLink(kObjectFieldAnimation, sway, false);
    scene.SetLink(kSceneFieldObjects, a, false);
  }
  TXMLStringWriter project;
  game.Game().Save(false, project, nullptr);
  const TMemoryBuffer& buffer = project.GetBuffer();
  FILE* out = std::fopen((directory + "/scenes").c_str(), "wb");
  if (out != nullptr) {
    std::fwrite(buffer.GetData(), 1, buffer.GetLength(), out);
    std::fclose(out);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  static wxInitializer initializer;
  static TFuzzInputFile project("nar_scene_fuzz.ned");
  g_project = &project;
  SetPrepareTables(true);
  if (const char* seeds = std::getenv("NAR_SCENE_SEEDS")) {
    WriteSeeds(seeds);
    std::exit(0);
  }
  // The pictures the seeds name, in a directory of this process.
  static std::string directory = "/tmp/nar_scene_fuzz_" + std::to_string(getpid());
  if (!wxFileName::Mkdir(directory, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL) || chdir(directory.c_str()) != 0) {
    return 1;
  }
  {
    TTestGame game;
    WritePictures(game, directory);
    WriteSavegames(game, directory);
  }
  delete wxLog::SetActiveTarget(new TDiscardLog);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) {
    return 0;
  }
  const TFuzzRendererReset resetRenderer;
  TTestGame game(nullptr, FuzzRenderer());
  if (!g_project->Write(data, size) || !game.LoadProject(g_project->GetPath())) {
    return 0;
  }
  THScene& scene = game.Control().GetScene();
  TObjectList scenes;
  game.Game().GetObjects(kTableScenes, scenes, false);
  for (size_t i = 0; i < scenes.size() && i < kMaxScenes; ++i) {
    TNarravelleObject row = scenes[i];
    scene.ShowScene(row, false);
    scene.StartEffectFade((i & 1) == 0, int32_t(100 * i));
    for (int32_t frame = 0; frame < kFramesPerScene; ++frame) {
      game.RunFrame(kFrameMs * frame);
      const TPoint& point = kPoints[size_t(frame) % std::size(kPoints)];
      scene.GetObjectAt(point);
      scene.GetLightColour(point);
      scene.SetScrollX(float(point.x));
      scene.SelectSavegameAt(point);
      scene.GetSavegameAt(point);
      scene.ScrollSavegames((frame & 1) != 0);
    }
    // A save into the selected area makes its slot once; the slot goes
    // again as after its file was deleted.
    scene.GetSelectedSavegame(true);
    scene.GetSelectedSavegame(true);
    scene.DeleteSelectedSavegame();
    // What action parts and scripts write, with the reactions they cause.
    const wxFileName map = row.GetPath(kSceneFieldBrightnessMap);
    const TRect area = row.GetRect(kSceneFieldScrollArea);
    row.SetInt(kSceneFieldBrightness, row.GetInt(kSceneFieldBrightness), kSetModeAlways);
    row.SetPath(kSceneFieldBrightnessMap, map, kSetModeAlways);
    row.SetRect(kSceneFieldScrollArea, area, kSetModeAlways);
    row.SetInt(kSceneFieldMusicVolume, row.GetInt(kSceneFieldMusicVolume), kSetModeAlways);
    game.RunFrame(kFrameMs);
    scene.KeepLoaded(int32_t(i % 3), int32_t(i % 4) - 1);
  }
  scene.DeleteObjects();
  ClearRunningAnimations();
  return 0;
}
