#include "demo_garden.h"

#include "data/narravelle_object.h"
#include "demo_canvas.h"
#include "demo_interfaces.h"
#include "demo_sounds.h"
#include "demo_video.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include <jpeglib.h>
#include <wx/log.h>

namespace {

constexpr int32_t kJpegQuality = 90;

// Scene-change effect and its duration.
constexpr int32_t kSceneChangeMs = 600;

constexpr int32_t kDoorDirection = 90;

// The chest's actions: a dropped item, at once (execution type 20), or a
// command used with an item once the character stands at the chest (21),
// sets its condition true (action part 139 with 0).
constexpr int32_t kSetConditionTrue = 0;
// An open chest is not opened again: 'If condition' (140, 0 asks for true),
// 'Else' (5) and 'End if' (6).
constexpr int32_t kIfConditionTrue = 0;
// Then the lid fades in (111) while the chest creaks (24) and the intro video
// plays again (66).
constexpr int32_t kLidFadeMs = 800;
constexpr int32_t kCreakVolume = 90;
// The garden's brightness: at the beginning of the scene (execution type 31),
// action part 115 on the shown scene.
constexpr int32_t kSetValueAdd = 1;
// The doormat's actions: entering the area (execution type 29) and leaving
// it (30), in each of which the Wanderer says a line (action part 23).
// The lid is drawn above the chest.
constexpr int32_t kChestDrawOrder = 10;
constexpr int32_t kLidDrawOrder = 11;
// The tree's swaying animation is marked, so the draw list places it by its
// key among the other objects, which keep their list order: after the bush
// (key 5) and before the open lid (key 11).
constexpr int32_t kBushDrawOrder = 5;
constexpr int32_t kTreeDrawOrder = 10;
constexpr int32_t kTreeFrameDelayMs = 400;

const TDemoColour kStone{150, 140, 125};
const TDemoColour kDarkStone{115, 105, 95};
const TDemoColour kRoof{140, 70, 50};
const TDemoColour kLeaves{60, 120, 50};
const TDemoColour kBark{95, 65, 40};
const TDemoColour kSoil{100, 70, 45};
const TDemoColour kDoorWood{125, 80, 45};
const TDemoColour kDoorFrame{80, 50, 30};
const TDemoColour kBrass{200, 170, 80};
const TDemoColour kChestWood{150, 95, 50};
const TDemoColour kChestDark{90, 55, 30};
const TDemoColour kChestInside{60, 40, 25};
const TDemoColour kBush{70, 130, 60};
// The brightness map: the lawn's light, the path's brighter light and the
// shade under the trees.
const TDemoColour kLawnLight{205, 205, 195};
const TDemoColour kPathLight{255, 245, 225};
const TDemoColour kTreeShade{75, 85, 95};

// The lawn with the flower bed's block cut out of it, and the way points on
// it: from the door across the lawn to the front, and behind the bed.
// The lawn runs on to the far side, where the well stands.
// Every way point lies above the command bar docked at the bottom (its top
// at y 436), so that a character walking through them is never behind it.
const TPointList kLawnOutline = {{0, 345},   {1280, 345}, {1280, 480}, {0, 480},  kDividingPoint,
                                 {440, 392}, {580, 392},  {580, 424},  {440, 424}};
const TDemoWayPoint kWayPoints[] = {
    {"By the door", {328, 362}, 78},           {"Lawn", {250, 425}, 94},
    {"Before the flower bed", {510, 432}, 98}, {"Behind the flower bed", {510, 375}, 82},
    {"By the well", kDemoFarLawnPoint, 96},
};
const int32_t kWayLinks[][2] = {{0, 1}, {1, 2}, {0, 3}, {2, 4}, {3, 4}};

void DrawGarden(TDemoCanvas& canvas) {
  const int32_t width = kDemoGardenSize.width;
  canvas.FillVerticalGradient(TRect(0, 0, width, 345), {150, 195, 240}, {215, 230, 245});
  canvas.FillEllipse(TRect(-120, 250, 520, 160), {120, 165, 100});
  canvas.FillEllipse(TRect(300, 260, 480, 140), {105, 150, 90});
  canvas.FillEllipse(TRect(700, 240, 640, 170), {115, 160, 95});
  canvas.FillVerticalGradient(TRect(0, 340, width, 140), {95, 160, 70}, {60, 120, 45});
  // The back of the workshop; the door picture stands in its wall.
  canvas.FillRect(TRect(200, 170, 260, 176), kStone);
  for (int32_t y = 186; y < 346; y += 16) {
    canvas.FillRect(TRect(200, y, 260, 1), kDarkStone);
  }
  canvas.FillPolygon({{185, 172}, {475, 172}, {430, 110}, {230, 110}}, kRoof);
  canvas.FillRect(TRect(380, 210, 50, 40), {170, 200, 230});
  canvas.FillRect(TRect(403, 210, 4, 40), kDarkStone);
  // The stone path from the door to the front.
  canvas.FillPolygon({{302, 346}, {354, 346}, {400, 480}, {250, 480}}, {175, 165, 145});
  // The tree on the left.
  canvas.FillRect(TRect(72, 220, 26, 140), kBark);
  canvas.FillEllipse(TRect(20, 120, 130, 130), kLeaves);
  canvas.FillEllipse(TRect(50, 100, 90, 90), {75, 140, 60});
  // The flower bed that the way system keeps the character out of.
  canvas.FillEllipse(TRect(430, 386, 160, 44), kSoil);
  const TDemoColour flowers[] = {{220, 60, 70}, {240, 200, 60}, {230, 230, 240}};
  for (int32_t i = 0; i < 12; ++i) {
    canvas.FillEllipse(TRect(452 + 10 * i, 394 + (i % 3) * 9, 8, 8), flowers[i % 3]);
  }
  // The well on the far side: a stone ring under a little roof.
  const TRect& well = kDemoWellRect;
  canvas.FillRect(TRect(well.x + 8, well.y + 10, 6, 40), kBark);
  canvas.FillRect(TRect(well.x + well.width - 14, well.y + 10, 6, 40), kBark);
  canvas.FillPolygon(
      {{well.x, well.y + 14}, {well.x + well.width, well.y + 14}, {well.x + well.width / 2, well.y - 10}}, kRoof);
  canvas.FillEllipse(TRect(well.x, well.y + 44, well.width, 36), kDarkStone);
  canvas.FillEllipse(TRect(well.x + 8, well.y + 48, well.width - 16, 20), kStone);
}

// An arched door in its frame: the corners above the arch are transparent.
void DrawDoor(TDemoCanvas& canvas) {
  const int32_t w = kDemoDoorSize.width;
  const int32_t h = kDemoDoorSize.height;
  canvas.FillEllipse(TRect(0, 0, w, 56), kDoorFrame);
  canvas.FillRect(TRect(0, 28, w, h - 28), kDoorFrame);
  canvas.FillEllipse(TRect(5, 5, w - 10, 46), kDoorWood);
  canvas.FillRect(TRect(5, 28, w - 10, h - 28), kDoorWood);
  for (int32_t x = 18; x < w - 5; x += 12) {
    canvas.FillRect(TRect(x, 8, 1, h - 8), kDoorFrame);
  }
  canvas.FillEllipse(TRect(w - 16, 60, 7, 7), kBrass);
}

// A wooden chest with iron bands and a brass lock.
void DrawChest(TDemoCanvas& canvas) {
  const int32_t w = kDemoChestSize.width;
  const int32_t h = kDemoChestSize.height;
  canvas.FillRect(TRect(0, 0, w, h), kChestDark);
  canvas.FillRect(TRect(2, 2, w - 4, h - 4), kChestWood);
  canvas.FillRect(TRect(10, 0, 4, h), kChestDark);
  canvas.FillRect(TRect(w - 14, 0, 4, h), kChestDark);
  canvas.FillRect(TRect(w / 2 - 4, 4, 8, 10), kBrass);
}

// The open lid seen from the front: its dark inside with the wooden rim.
void DrawChestLid(TDemoCanvas& canvas) {
  const int32_t w = kDemoChestLidSize.width;
  const int32_t h = kDemoChestLidSize.height;
  canvas.FillEllipse(TRect(0, 0, w, 20), kChestDark);
  canvas.FillRect(TRect(0, 10, w, h - 10), kChestDark);
  canvas.FillRect(TRect(3, 10, w - 6, h - 12), kChestInside);
}

// A brass key: a ring, the shaft and two teeth; the rest is transparent.
void DrawKey(TDemoCanvas& canvas) {
  canvas.FillEllipse(TRect(0, 0, 12, 12), kBrass);
  canvas.FillEllipse(TRect(4, 4, 4, 4), TDemoColour{0, 0, 0, 0});
  canvas.FillRect(TRect(11, 5, 17, 3), kBrass);
  canvas.FillRect(TRect(21, 8, 2, 4), kBrass);
  canvas.FillRect(TRect(25, 8, 2, 3), kBrass);
}

// A round bush, transparent around it.
void DrawBush(TDemoCanvas& canvas) {
  canvas.FillEllipse(TRect(0, 0, kDemoBushSize.width, kDemoBushSize.height), kBush);
  canvas.FillEllipse(TRect(12, 4, 20, 12), {90, 150, 75});
}

// The tree beside the path: its trunk and crown, the crown moved by sway
// pixels to the right.
void DrawTree(TDemoCanvas& canvas, int32_t sway) {
  canvas.FillRect(TRect(29, 70, 12, 60), kBark);
  canvas.FillEllipse(TRect(sway, 0, kDemoTreeSize.width - 4, 84), kLeaves);
  canvas.FillEllipse(TRect(sway + 14, 10, 36, 36), {75, 140, 60});
}

// The brightness map at a quarter of the background's size: shade under the
// tree on the left and under the tree beside the path, the path lit.
void DrawGardenLight(TDemoCanvas& canvas) {
  canvas.FillRect(TRect(0, 0, kDemoGardenLightSize.width, kDemoGardenLightSize.height), kLawnLight);
  canvas.FillEllipse(TRect(0, 50, 42, 42), kTreeShade);
  canvas.FillEllipse(TRect(47, 82, 30, 25), kTreeShade);
  canvas.FillPolygon({{75, 86}, {88, 86}, {100, 120}, {62, 120}}, kPathLight);
}

// Writes the canvas as a baseline RGB JPEG; its transparency is dropped.
bool WriteJpeg(const TDemoCanvas& canvas, const wxFileName& path) {
  std::FILE* file = std::fopen(path.GetFullPath().fn_str(), "wb");
  if (file == nullptr) {
    wxLogError("Cannot write the picture '%s'.", path.GetFullPath());
    return false;
  }
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = JDIMENSION(canvas.GetWidth());
  info.image_height = JDIMENSION(canvas.GetHeight());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kJpegQuality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(size_t(canvas.GetWidth()) * 3);
  while (info.next_scanline < info.image_height) {
    for (int32_t x = 0; x < canvas.GetWidth(); ++x) {
      const TDemoColour c = canvas.GetPixel(x, int32_t(info.next_scanline));
      row[size_t(x) * 3] = c.red;
      row[size_t(x) * 3 + 1] = c.green;
      row[size_t(x) * 3 + 2] = c.blue;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  if (std::ferror(file) != 0 || std::fclose(file) != 0) {
    wxLogError("Cannot write the picture '%s'.", path.GetFullPath());
    return false;
  }
  return true;
}

wxFileName InDirectory(const wxFileName& directory, const wxString& relativePath) {
  wxFileName target(relativePath);
  target.MakeAbsolute(directory.GetFullPath());
  return target;
}

// The key the player carries: an item of the game, not of a scene.
TNarravelleObject SetUpKey(TNarravelleGame& game, TNarravelleObject& gameObject, const TNarravelleObject& language,
                           const TDemoPathMap& pathOf) {
  TNarravelleObject key = CreateNamed(game, kTableObjects, gameObject, kGameFieldObjects, "Key");
  SetText(key.GetLinkedObject(kObjectFieldNameText), language, "key");
  key.SetBool(kObjectFieldIsItem, true, kSetModeChanged);
  key.GetLinkedObject(kObjectFieldSprite)
      .SetSprite(kSpriteFieldSprite, MakeSprite(pathOf, kDemoKeyPath, TPoint(0, 0)), kSetModeChanged);
  return key;
}

// An action of the chest, of the execution type and for the item, that opens
// it and has the Wanderer say what he found; an open chest only gets a word.
TNarravelleObject AddOpeningAction(TNarravelleGame& game, TNarravelleObject& chest, const wxString& name,
                                   int32_t executionType, const TNarravelleObject& key, const TNarravelleObject& open,
                                   const TNarravelleObject& lid, const TNarravelleObject& wanderer,
                                   const TNarravelleObject& language, const TDemoPathMap& pathOf) {
  TNarravelleObject action = CreateNamed(game, kTableActions, chest, kObjectFieldActions, name);
  action.SetInt(kActionFieldExecutionType, executionType, kSetModeChanged);
  action.SetLink(kActionFieldObject, key, false);
  TNarravelleObject isOpen = AddDemoPart(game, action, kPartIfCondition);
  isOpen.SetLink(kActionPartFieldObject1, open, false);
  isOpen.SetInt(kActionPartFieldInt1, kIfConditionTrue, kSetModeChanged);
  AddDemoSayPart(game, action, wanderer, language, kDemoChestOpenAlreadyLine);
  AddDemoPart(game, action, kPartElse);
  TNarravelleObject part = AddDemoPart(game, action, kPartSetCondition);
  part.SetLink(kActionPartFieldObject1, open, false);
  part.SetInt(kActionPartFieldInt1, kSetConditionTrue, kSetModeChanged);
  // The lid turns transparent at once, then fades in.
  for (const auto& [alpha, ms] : {std::pair(0, 0), std::pair(100, kLidFadeMs)}) {
    TNarravelleObject fade = AddDemoPart(game, action, kPartFadeObject);
    fade.SetLink(kActionPartFieldObject1, lid, false);
    fade.SetInt(kActionPartFieldInt1, alpha, kSetModeChanged);
    fade.SetInt(kActionPartFieldInt2, ms, kSetModeChanged);
  }
  TNarravelleObject creak = AddDemoPart(game, action, kPartPlaySound);
  creak.SetPath(kActionPartFieldPath, pathOf(kDemoCreakPath), kSetModeChanged);
  creak.SetInt(kActionPartFieldInt1, kCreakVolume, kSetModeChanged);
  // The packed game names its numbered copy (SetUpDemoVideo).
  TNarravelleObject video = AddDemoPart(game, action, kPartPlayVideo);
  video.SetPath(kActionPartFieldPath, wxFileName(kDemoIntroVideoPath), kSetModeChanged);
  AddDemoSayPart(game, action, wanderer, language, kDemoChestFoundLine);
  AddDemoPart(game, action, kPartEndIf);
  return action;
}

// The chest, and its open lid shown while the condition "Chest open" holds;
// dropping the key on the chest, or using the key with it, opens it.
void SetUpChest(TNarravelleGame& game, TNarravelleObject& scene, const TNarravelleObject& key,
                const TNarravelleObject& use, const TNarravelleObject& wanderer, const TNarravelleObject& language,
                const TDemoPathMap& pathOf) {
  TNarravelleObject open = CreateNamed(game, kTableConditions, scene, kSceneFieldConditions, "Chest open");
  open.SetBool(kConditionFieldPlain, true, kSetModeChanged);
  open.SetBool(kConditionFieldValue, false, kSetModeChanged);

  TNarravelleObject chest = CreateNamed(game, kTableObjects, scene, kSceneFieldObjects, "Chest");
  SetText(chest.GetLinkedObject(kObjectFieldNameText), language, "chest");
  chest.GetLinkedObject(kObjectFieldSprite)
      .SetSprite(kSpriteFieldSprite, MakeSprite(pathOf, kDemoChestPath, kDemoChestPosition), kSetModeChanged);
  const int32_t x = kDemoChestPosition.x;
  const int32_t y = kDemoChestPosition.y;
  chest.SetPointList(kObjectFieldPolygons,
                     {{x, y},
                      {x + kDemoChestSize.width, y},
                      {x + kDemoChestSize.width, y + kDemoChestSize.height},
                      {x, y + kDemoChestSize.height}},
                     kSetModeChanged);
  chest.SetPoint(kObjectFieldPosition, kWayPoints[1].position, kSetModeChanged);
  chest.SetInt(kObjectFieldDrawOrder, kChestDrawOrder, kSetModeChanged);

  TNarravelleObject lid = CreateNamed(game, kTableObjects, scene, kSceneFieldObjects, "Open lid");
  lid.GetLinkedObject(kObjectFieldSprite)
      .SetSprite(kSpriteFieldSprite, MakeSprite(pathOf, kDemoChestLidPath, kDemoChestLidPosition), kSetModeChanged);
  lid.SetLink(kObjectFieldCondition, open, false);
  lid.SetBool(kObjectFieldVisibleWhenConditionFalse, false, kSetModeChanged);
  lid.SetInt(kObjectFieldDrawOrder, kLidDrawOrder, kSetModeChanged);

  AddOpeningAction(game, chest, "Open the chest", eExecutionTypeFixtureDroppedIm, key, open, lid, wanderer, language,
                   pathOf);
  AddOpeningAction(game, chest, "Unlock the chest", eExecutionTypeActionCommandBoth, key, open, lid, wanderer, language,
                   pathOf)
      .SetLink(kActionFieldCommand, use, false);
}

// The brightness is running state that a new game resets, so the garden
// dims itself when it is shown: a beginning-of-scene action sets the shown
// scene's brightness.
void SetUpDusk(TNarravelleGame& game, TNarravelleObject& scene) {
  TNarravelleObject action = CreateNamed(game, kTableActions, scene, kSceneFieldActions, "Dusk");
  action.SetInt(kActionFieldExecutionType, eAtBeginningOfScene, kSetModeChanged);
  TNarravelleObject part = AddDemoPart(game, action, kPartSetSceneBrightness);
  part.SetInt(kActionPartFieldInt1, kDemoGardenBrightness, kSetModeChanged);
}

// The garden counts its visits in its value "Visits", with a second
// beginning-of-scene action after the dusk.
void SetUpVisits(TNarravelleGame& game, TNarravelleObject& scene) {
  TNarravelleObject visits = CreateNamed(game, kTableValues, scene, kSceneFieldValues, "Visits");
  visits.SetInt(kValueFieldValue, 0, kSetModeChanged);
  TNarravelleObject action = CreateNamed(game, kTableActions, scene, kSceneFieldActions, "Count the visit");
  action.SetInt(kActionFieldExecutionType, eAtBeginningOfScene, kSetModeChanged);
  TNarravelleObject part = AddDemoPart(game, action, kPartSetValue);
  part.SetLink(kActionPartFieldObject1, visits, false);
  part.SetInt(kActionPartFieldInt1, kSetValueAdd, kSetModeChanged);
  part.SetInt(kActionPartFieldInt2, 1, kSetModeChanged);
}

// An action of the area for the character, of the execution type, in which
// the character says the line.
void AddAreaAction(TNarravelleGame& game, TNarravelleObject& area, const TNarravelleObject& character,
                   const TNarravelleObject& language, const wxString& name, int32_t executionType,
                   const wxString& line) {
  TNarravelleObject areaAction = game.CreateObject(kTableAreaActions, area, kActionAreaFieldAreaActions);
  areaAction.SetName(name);
  areaAction.SetLink(kAreaActionFieldCharacter, character, false);
  TNarravelleObject action = areaAction.GetLinkedObject(kAreaActionFieldAction);
  if (action.IsEmpty()) {
    action = game.CreateObject(kTableActions, areaAction, kAreaActionFieldAction);
  }
  action.SetName(name);
  action.SetInt(kActionFieldExecutionType, executionType, kSetModeChanged);
  AddDemoSayPart(game, action, character, language, line);
}

// The doormat in front of the door: the Wanderer reads it as he steps on it
// and says a word as he steps off.
void SetUpDoormat(TNarravelleGame& game, TNarravelleObject& scene, const TNarravelleObject& wanderer,
                  const TNarravelleObject& language) {
  TNarravelleObject mat = CreateNamed(game, kTableActionAreas, scene, kSceneFieldActionAreas, "Doormat");
  mat.SetPointList(kActionAreaFieldOutline, kDemoDoormatOutline, kSetModeChanged);
  AddAreaAction(game, mat, wanderer, language, "Step on the doormat", eExecutionTypeCharacterEntersArea,
                "The doormat says WELCOME, in faded letters.");
  AddAreaAction(game, mat, wanderer, language, "Step off the doormat", eExecutionTypeCharacterLeavesArea,
                "Off into the garden, then.");
}

// A bush by the house, drawn in list order.
void SetUpBush(TNarravelleGame& game, TNarravelleObject& scene, const TDemoPathMap& pathOf) {
  TNarravelleObject bush = CreateNamed(game, kTableObjects, scene, kSceneFieldObjects, "Bush");
  bush.GetLinkedObject(kObjectFieldSprite)
      .SetSprite(kSpriteFieldSprite, MakeSprite(pathOf, kDemoBushPath, kDemoBushPosition), kSetModeChanged);
  bush.SetInt(kObjectFieldDrawOrder, kBushDrawOrder, kSetModeChanged);
}

// The tree beside the path sways endlessly; its animation is marked for the
// draw list.
void SetUpTree(TNarravelleGame& game, TNarravelleObject& scene, const TDemoPathMap& pathOf) {
  TNarravelleObject tree = CreateNamed(game, kTableObjects, scene, kSceneFieldObjects, "Tree");
  tree.GetLinkedObject(kObjectFieldSprite)
      .SetSprite(kSpriteFieldSprite, MakeSprite(pathOf, kDemoTreeFramePaths[0], kDemoTreePosition), kSetModeChanged);
  tree.SetInt(kObjectFieldDrawOrder, kTreeDrawOrder, kSetModeChanged);
  TNarravelleObject sway = CreateNamed(game, kTableAnimations, tree, kObjectFieldAnimations, "Sway");
  TSpriteList frames;
  for (const char* path : kDemoTreeFramePaths) {
    frames.push_back(MakeSprite(pathOf, path, kDemoTreePosition));
  }
  sway.SetSpriteList(kAnimationFieldFrames, frames, kSetModeChanged);
  sway.SetInt(kAnimationFieldLoops, 0, kSetModeChanged);
  sway.SetInt(kAnimationFieldFrameDelay, kTreeFrameDelayMs, kSetModeChanged);
  sway.SetBool(kAnimationFieldMarked, true, kSetModeChanged);
  tree.SetLink(kObjectFieldAnimation, sway, false);
}

}  // namespace

bool WriteDemoGardenPictures(const wxFileName& directory, std::vector<wxString>& paths) {
  TDemoCanvas background(kDemoGardenSize.width, kDemoGardenSize.height);
  DrawGarden(background);
  if (!WriteJpeg(background, InDirectory(directory, kDemoGardenBackgroundPath))) {
    return false;
  }
  paths.push_back(kDemoGardenBackgroundPath);
  TDemoCanvas door(kDemoDoorSize.width, kDemoDoorSize.height);
  DrawDoor(door);
  if (!door.WritePNG(InDirectory(directory, kDemoDoorPath))) {
    return false;
  }
  paths.push_back(kDemoDoorPath);
  struct TPicture {
    const char* path;
    TSize size;
    void (*draw)(TDemoCanvas&);
  };
  const TPicture pictures[] = {
      {kDemoChestPath, kDemoChestSize, DrawChest},
      {kDemoChestLidPath, kDemoChestLidSize, DrawChestLid},
      {kDemoKeyPath, kDemoKeySize, DrawKey},
      {kDemoBushPath, kDemoBushSize, DrawBush},
      {kDemoTreeFramePaths[0], kDemoTreeSize, [](TDemoCanvas& canvas) { DrawTree(canvas, 0); }},
      {kDemoTreeFramePaths[1], kDemoTreeSize, [](TDemoCanvas& canvas) { DrawTree(canvas, 4); }},
      {kDemoGardenLightPath, kDemoGardenLightSize, DrawGardenLight},
  };
  for (const TPicture& picture : pictures) {
    TDemoCanvas canvas(picture.size.width, picture.size.height);
    picture.draw(canvas);
    if (!canvas.WritePNG(InDirectory(directory, picture.path))) {
      return false;
    }
    paths.push_back(picture.path);
  }
  return true;
}

// The door's hit polygon follows the arch, so the transparent corners above
// it are not part of the door.
TNarravelleObject AddDemoDoor(TNarravelleGame& game, TNarravelleObject& scene, const TNarravelleObject& language,
                              const TDemoPathMap& pathOf, const char* name, const TPoint& position,
                              const TPoint& standPoint, int32_t direction) {
  TNarravelleObject door = CreateNamed(game, kTableObjects, scene, kSceneFieldObjects, name);
  SetText(door.GetLinkedObject(kObjectFieldNameText), language, "door");
  door.GetLinkedObject(kObjectFieldSprite)
      .SetSprite(kSpriteFieldSprite, MakeSprite(pathOf, kDemoDoorPath, position), kSetModeChanged);
  const int32_t x = position.x;
  const int32_t y = position.y;
  const int32_t w = kDemoDoorSize.width;
  const int32_t h = kDemoDoorSize.height;
  door.SetPointList(
      kObjectFieldPolygons,
      {{x, y + 28}, {x + 8, y + 8}, {x + w / 2, y}, {x + w - 8, y + 8}, {x + w, y + 28}, {x + w, y + h}, {x, y + h}},
      kSetModeChanged);
  door.SetPoint(kObjectFieldPosition, standPoint, kSetModeChanged);
  door.SetInt(kObjectFieldDirection, direction, kSetModeChanged);
  return door;
}

void AddDemoGarden(TNarravelleGame& game, TNarravelleObject& gameObject, const TNarravelleObject& language,
                   const TNarravelleObject& use, const TNarravelleObject& wanderer, const TDemoPathMap& pathOf) {
  TNarravelleObject scene = CreateNamed(game, kTableScenes, gameObject, kGameFieldScenes, "Garden");
  SetText(scene.GetLinkedObject(kSceneFieldNameText), language, "Garden");
  scene.SetSprite(kSceneFieldBackground, MakeSprite(pathOf, kDemoGardenBackgroundPath, TPoint(0, 0)), kSetModeChanged);
  AddDemoWaySystem(game, scene, "Lawn", kLawnOutline, kWayPoints, kWayLinks);
  AddDemoDoor(game, scene, language, pathOf, "Door", kDemoDoorPosition, kWayPoints[0].position, kDoorDirection);
  const TNarravelleObject key = SetUpKey(game, gameObject, language, pathOf);
  SetUpChest(game, scene, key, use, wanderer, language, pathOf);
  SetUpBush(game, scene, pathOf);
  SetUpTree(game, scene, pathOf);
  scene.SetPath(kSceneFieldBrightnessMap, pathOf(kDemoGardenLightPath), kSetModeChanged);
  SetUpDusk(game, scene);
  SetUpVisits(game, scene);
  scene.SetPath(kSceneFieldMusic, pathOf(kDemoGardenMusicPath), kSetModeChanged);
  scene.SetInt(kSceneFieldMusicVolume, kDemoMusicVolume, kSetModeChanged);
  SetUpDoormat(game, scene, wanderer, language);
  // The view follows the Wanderer over the wide lawn, and the mouse at the
  // screen's edge scrolls it.
  scene.SetBool(kSceneFieldBorderScrolling, true, kSetModeChanged);
  SetDemoSceneScrollArea(scene, kDemoGardenSize.width);
  gameObject.SetInt(kGameFieldSceneChangeEffect, eFadeToNew, kSetModeChanged);
  gameObject.SetInt(kGameFieldSceneChangeDuration, kSceneChangeMs, kSetModeChanged);
}
