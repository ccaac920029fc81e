#include "demo_project.h"

#include "data/narravelle_object.h"
#include "data/sprite.h"
#include "data/value.h"
#include "demo_cursors.h"
#include "demo_cutscene.h"
#include "demo_dialog.h"
#include "demo_garden.h"
#include "demo_interfaces.h"
#include "demo_journal.h"
#include "demo_particles.h"
#include "demo_sounds.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Execution type of an action that a left click with a command and no item
// starts once the character stands at the element.
// Button kind of a command, and the action text drawn at the cursor.
constexpr int32_t kActionTextAtCursor = 1;
// What a command can be used on: 0 is objects and characters alike (a new
// command is for objects only).
constexpr int32_t kUseOnObjectsAndCharacters = 0;
// Kinds of command: one that combines an item with an element, and one that
// gives an item.
// Action-part commands.
// Operations of a 'Set value' part.
constexpr int32_t kSetValueTo = 0;
constexpr int32_t kSetValueAdd = 1;
constexpr int32_t kIfValueEqual = 0;
// A 'Set condition' part's first int: 0 sets the condition true.
constexpr int32_t kSetConditionTrue = 0;
// Script types.

constexpr TPoint kResolution{640, 480};
// The foot point of the character's frames, which lies on its position.
constexpr TPoint kFrameFootPoint{20, 78};
constexpr int32_t kCharacterDirectionFront = 270;
constexpr int32_t kLampDirection = 90;

const wxString kLanguageName = "English";

// The walkable floor with the workbench's block cut out of it, and the way
// points on it: three across the front, linked in a row, and four more around
// the back of the bench from Point 1 to Point 2. The character is smaller at
// the back.
const TPointList kFloorOutline = {{20, 345},  {620, 345}, {635, 475}, {5, 475},  kDividingPoint,
                                  {190, 370}, {300, 370}, {300, 410}, {190, 410}};
const TDemoWayPoint kWayPoints[] = {
    {"Point 1", {100, 420}, 96},     {"Point 2", {320, 430}, 100},         {"Point 3", {480, 400}, 87},
    {"Bench left", {165, 380}, 80},  {"Behind the bench", {215, 355}, 70}, {"Behind the bench, right", {285, 355}, 70},
    {"Bench right", {325, 390}, 84},
};
// Pairs of way points linked both ways.
const int32_t kWayLinks[][2] = {{0, 1}, {1, 2}, {0, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}};

struct TAnimationTiming {
  TDemoAnimation animation;
  int32_t listField;
  int32_t frameDelay;
};
const TAnimationTiming kAnimationTimings[] = {
    {eDemoWalk, kOutfitFieldWalkAnimations, 120},
    {eDemoStand, kOutfitFieldStandingAnimations, 400},
    {eDemoTalk, kOutfitFieldTalkAnimations, 160},
};

// The outfit's animation of that direction in the list, made when missing.
TNarravelleObject DirectionalAnimation(TNarravelleGame& game, TNarravelleObject& outfit, int32_t listField,
                                       TDemoDirection direction) {
  const int32_t degrees = GetDemoDirectionDegrees(direction);
  TObjectList animations;
  outfit.GetLinkedObjects(listField, kSortStored, animations);
  for (auto& animation : animations) {
    if (animation->GetInt(kAnimationFieldDirection) == degrees) {
      // A new outfit's own animations are named after their direction too.
      animation->SetName(GetDemoDirectionName(direction));
      return *animation;
    }
  }
  TNarravelleObject animation = CreateNamed(game, kTableAnimations, outfit, listField, GetDemoDirectionName(direction));
  animation.SetInt(kAnimationFieldDirection, degrees, kSetModeChanged);
  return animation;
}

// The idle animation's frame delay; it plays once each time.
constexpr int32_t kLookAroundFrameDelay = 350;

// The outfit's walk, standing and talk animations in the four directions,
// and its idle animation for any direction.
void SetUpOutfit(TNarravelleGame& game, TNarravelleObject& outfit, TDemoOutfit pictures, const wxString& name,
                 const TDemoPathMap& pathOf) {
  outfit.SetName(name);
  for (const TAnimationTiming& timing : kAnimationTimings) {
    for (TDemoDirection direction : kDemoDirections) {
      TNarravelleObject animation = DirectionalAnimation(game, outfit, timing.listField, direction);
      animation.SetInt(kAnimationFieldFrameDelay, timing.frameDelay, kSetModeChanged);
      animation.SetInt(kAnimationFieldLoops, 0, kSetModeChanged);
      animation.SetPoint(kAnimationFieldOffset, kFrameFootPoint, kSetModeChanged);
      if (IsDemoMirroredAnimation(timing.animation, direction)) {
        // Rebuilt from the walk to the right whenever the game is loaded.
        animation.SetLink(kAnimationFieldMirrorOf, DirectionalAnimation(game, outfit, timing.listField, eDemoRight),
                          false);
        continue;
      }
      TSpriteList frames;
      for (const wxString& path : GetDemoFramePaths(pictures, timing.animation, direction)) {
        frames.push_back(MakeSprite(pathOf, path, TPoint(0, 0)));
      }
      animation.SetSpriteList(kAnimationFieldFrames, frames, kSetModeChanged);
    }
    // The player picks the nearest direction in a list that ascends by
    // direction, and a new outfit's own animations do not.
    for (TDemoDirection direction : {eDemoRight, eDemoBack, eDemoLeft, eDemoFront}) {
      DirectionalAnimation(game, outfit, timing.listField, direction).Move(kMoveToBack);
    }
  }
  TNarravelleObject lookAround =
      CreateNamed(game, kTableAnimations, outfit, kOutfitFieldRandomAnimations, "Looking around");
  lookAround.SetInt(kAnimationFieldDirection, -1, kSetModeChanged);
  lookAround.SetInt(kAnimationFieldFrameDelay, kLookAroundFrameDelay, kSetModeChanged);
  lookAround.SetInt(kAnimationFieldLoops, 1, kSetModeChanged);
  lookAround.SetPoint(kAnimationFieldOffset, kFrameFootPoint, kSetModeChanged);
  TSpriteList frames;
  for (const wxString& path : GetDemoLookAroundFramePaths(pictures)) {
    frames.push_back(MakeSprite(pathOf, path, TPoint(0, 0)));
  }
  lookAround.SetSpriteList(kAnimationFieldFrames, frames, kSetModeChanged);
}

// Pairs of the lettering whose glyphs sit closer than the character spacing,
// by this many pixels at scale 1.
struct TDemoKerningPair {
  const char* pair;
  int32_t pixels;
};
const TDemoKerningPair kDemoKerningPairs[] = {{"AV", 2}, {"VA", 2}, {"Ta", 2}, {"Te", 2},
                                              {"To", 2}, {"m,", 1}, {"t.", 1}};
// Game texts in the lettering wrap at this width (the lamp's line is longer).
constexpr int32_t kDemoFontWrapWidth = 240;

// A font of the lettering drawn at the scale: spacing, line spacing, space
// width and kerning grow with the glyphs, so the font measures every text
// exactly scale times as large.
TNarravelleObject AddDemoFont(TNarravelleGame& game, TNarravelleObject& gameObject, const wxString& name,
                              const wxString& sheetPath, const wxString& alphabet, const TRectList& rects,
                              int32_t scale, const TDemoPathMap& pathOf) {
  TNarravelleObject record = CreateNamed(game, kTableFonts, gameObject, kGameFieldFonts, name);
  record.SetSprite(kFontFieldPicture, MakeSprite(pathOf, sheetPath, TPoint(0, 0)), kSetModeChanged);
  record.SetRectList(kFontFieldRects, rects, kSetModeChanged);
  record.SetString(kFontFieldAlphabet, alphabet, kSetModeChanged);
  record.SetInt(kFontFieldSpacing, 1 * scale, kSetModeChanged);
  record.SetInt(kFontFieldLineSpacing, 3 * scale, kSetModeChanged);
  record.SetInt(kFontFieldSpaceWidth, kDemoFontSpaceWidth * scale, kSetModeChanged);
  wxString kerning;
  for (const TDemoKerningPair& entry : kDemoKerningPairs) {
    kerning += wxString::Format("%s%s=%d", kerning.empty() ? "" : "|", entry.pair, entry.pixels * scale);
  }
  record.SetString(kFontFieldKerning, kerning, kSetModeChanged);
  return record;
}

TNarravelleObject SetUpFont(TNarravelleGame& game, TNarravelleObject& gameObject, const TDemoFont& font,
                            const TDemoPathMap& pathOf) {
  TNarravelleObject record =
      AddDemoFont(game, gameObject, "Lettering", kDemoFontPath, font.alphabet, font.rects, 1, pathOf);
  record.SetBool(kFontFieldWrapLines, true, kSetModeChanged);
  record.SetInt(kFontFieldMaxLineWidth, kDemoFontWrapWidth, kSetModeChanged);
  return record;
}

// The font of the intro video's subtitles: the lettering at twice the size.
void SetUpSubtitleFont(TNarravelleGame& game, TNarravelleObject& gameObject, const TDemoFont& font,
                       const TDemoPathMap& pathOf) {
  TNarravelleObject record = AddDemoFont(game, gameObject, "Large lettering", kDemoSubtitleFontPath, font.alphabet,
                                         font.subtitleRects, kDemoSubtitleFontScale, pathOf);
  gameObject.SetLink(kGameFieldSubtitleFont, record, false);
}

// Where the character enters: its picture record stays empty and it has no
// position of its own, so every load drops the one and places it on the
// first way point.
TNarravelleObject SetUpStartObject(TNarravelleGame& game, TNarravelleObject& scene) {
  TNarravelleObject object = CreateNamed(game, kTableObjects, scene, kSceneFieldObjects, "Entrance");
  object.SetPoint(kObjectFieldPosition, TPoint(-1, -1), kSetModeChanged);
  object.SetInt(kObjectFieldDirection, kCharacterDirectionFront, kSetModeChanged);
  return object;
}

// A Scripts record; projects store line breaks of script text as "<br/>".
TNarravelleObject AddScript(TNarravelleGame& game, TNarravelleObject& gameObject, const wxString& name, int32_t type,
                            const std::vector<wxString>& lines) {
  TNarravelleObject script = CreateNamed(game, kTableScripts, gameObject, kGameFieldScripts, name);
  wxString text;
  for (const wxString& line : lines) {
    text += (text.empty() ? "" : "<br/>") + line;
  }
  script.SetString(kScriptFieldText, text, kSetModeChanged);
  script.SetInt(kScriptFieldType, type, kSetModeChanged);
  return script;
}

// The definition script runs when the game starts; the execution script runs
// from the lamp's action.
TNarravelleObject SetUpScripts(TNarravelleGame& game, TNarravelleObject& gameObject) {
  AddScript(game, gameObject, "Definitions", eScriptTypeDefinition,
            {
                "-- Values and helpers for the game's other scripts.",
                "lampLooks = 0",
                "workshopName = \"Workshop\"",
                "lampColour = {red = 255, green = 214, blue = 140}",
                "function describeLamp()",
                "  return \"The lamp has been looked at \" .. lampLooks .. \" times.\"",
                "end",
                "-- An object the game may or may not have; nil, and nothing logged, when it is missing.",
                "function findOptional(path)",
                "  local object = getObject(path, false)",
                "  if object:isEmpty() then return nil end",
                "  return object",
                "end",
                "lampShade = findOptional(\"Scenes[Workshop].T136[Lamp shade]\")",
                "-- The game's event handlers: frames and spoken lines are counted, and the",
                "-- mouse wheel turns the music up and down.",
                "frames = 0",
                "function countFrame()",
                "  frames = frames + 1",
                "end",
                "registerEventHandler(\"mainLoop\", \"countFrame\")",
                "function turnMusic(event, position)",
                "  local step = 10",
                "  if event == eEvtMouseWheelDown then step = -10 end",
                "  setVolume(eMusicVolume, math.max(0, math.min(100, getVolume(eMusicVolume) + step)))",
                "end",
                "registerEventHandler(\"mouseEvent\", \"turnMusic\", {eEvtMouseWheelUp, eEvtMouseWheelDown})",
                "spokenLines = 0",
                "function countSpokenLine(text)",
                "  spokenLines = spokenLines + 1",
                "end",
                "registerEventHandler(\"textStarted\", \"countSpokenLine\")",
                "print(\"Welcome to Lamplight!\")",
            });
  // The lamp's value Looks is counted by the action; the script only reads it.
  return AddScript(game, gameObject, "Look at the lamp", eScriptTypeExecution,
                   {
                       "lampLooks = lampLooks + 1",
                       "if firstLookTime == nil then firstLookTime = getTime() end",
                       "startAnimation(\"Scenes[Workshop].T136[Lamp].T176[Flicker]\")",
                       "-- False without a Steam library; the game goes on either way.",
                       "if lampLooks == 1 then lampAchieved = setSteamAchievement(\"LAMP_LOOKED\") end",
                       "local looks = getObject(\"Scenes[Workshop].T136[Lamp].T333[Looks]\")",
                       "print(describeLamp() .. \" Looks says \" .. looks:getInt(T328) .. \".\")",
                   });
}

// Gives the text's entry in the language its speech file.
void SetSpeech(const TNarravelleObject& text, const TNarravelleObject& language, const wxFileName& speech) {
  TObjectList entries;
  text.GetLinkedObjects(kTextFieldTextLanguages, kSortStored, entries);
  for (auto& entry : entries) {
    if (entry->GetLinkedObject(kTextLanguageFieldLanguage) == language) {
      entry->SetPath(kTextLanguageFieldSpeech, speech, kSetModeChanged);
    }
  }
}

// A command button of the interface with its name text and the word that
// follows the used item in the action text.
TNarravelleObject AddCommand(TNarravelleGame& game, TNarravelleObject& interface, const TNarravelleObject& language,
                             const wxString& name, const wxString& connecting) {
  TNarravelleObject command = CreateNamed(game, kTableButtons, interface, kInterfaceFieldButtons, name);
  command.SetInt(kButtonFieldKind, eButtonCommand, kSetModeChanged);
  for (const auto& [field, text] :
       {std::pair(kButtonFieldNameText, name), std::pair(kButtonFieldConnectingText, connecting)}) {
    if (command.GetLinkedObject(field).IsEmpty()) {
      game.CreateObject(kTableTexts, command, field);
    }
    SetText(command.GetLinkedObject(field), language, text);
  }
  return command;
}

struct TDemoCommands {
  TNarravelleObject look;
  TNarravelleObject use;
};

// The character's command bar with the commands Walk, Look, Use ("Use key
// with chest") and Give ("Give key to Gardener"); the interfaces draw them
// (demo_interfaces.h).
TDemoCommands SetUpCommandBar(TNarravelleGame& game, TNarravelleObject& gameObject, TNarravelleObject& character,
                              const TNarravelleObject& language) {
  TNarravelleObject bar = CreateNamed(game, kTableInterfaces, gameObject, kGameFieldInterfaces, "Command bar");
  TDemoCommands commands;
  AddCommand(game, bar, language, "Walk", "");
  commands.look = AddCommand(game, bar, language, "Look", "");
  commands.use = AddCommand(game, bar, language, "Use", "with");
  TNarravelleObject give = AddCommand(game, bar, language, "Give", "to");
  // Doors and chests are used, and so is the Gardener, to talk to him; items
  // are given to him. A click on an item with Use or Give takes it in hand
  // for the next click: "Use key with chest", "Give key to gardener".
  for (TNarravelleObject* command : {&commands.use, &give}) {
    command->SetInt(kButtonFieldUseOn, kUseOnObjectsAndCharacters, kSetModeChanged);
  }
  commands.use.SetInt(kButtonFieldCommandKind, eButtonCombined, kSetModeChanged);
  give.SetInt(kButtonFieldCommandKind, eButtonGive, kSetModeChanged);
  character.SetLink(kCharacterFieldInterfaces, bar, false);
  return commands;
}

void SetUpLampAction(TNarravelleGame& game, TNarravelleObject& lamp, TNarravelleObject& character,
                     const TNarravelleObject& look, const TNarravelleObject& language,
                     const TNarravelleObject& lookScript, const TDemoPathMap& pathOf) {
  TNarravelleObject action = CreateNamed(game, kTableActions, lamp, kObjectFieldActions, "Look at the lamp");
  action.SetInt(kActionFieldExecutionType, eExecutionTypeActionCommand, kSetModeChanged);
  action.SetLink(kActionFieldCommand, look, false);

  TNarravelleObject walk = AddDemoPart(game, action, kPartWalkToObjectAndWait);
  walk.SetLink(kActionPartFieldObject1, character, false);
  walk.SetLink(kActionPartFieldObject2, lamp, false);

  // The lamp glows up, and the look waits for it, before the Wanderer says
  // anything; the glow is linked once the lamp's animations exist.
  TNarravelleObject play = AddDemoPart(game, action, kPartPlayAnimation);
  play.SetInt(kActionPartFieldInt3, 1, kSetModeChanged);

  // The looks are counted in the lamp's value Looks; the first look gets the
  // lamp's own line, every later one a second line.
  TNarravelleObject looks;
  lamp.FindLinkedObject("Looks", kObjectFieldValues, looks);
  TNarravelleObject count = AddDemoPart(game, action, kPartSetValue);
  count.SetLink(kActionPartFieldObject1, looks, false);
  count.SetInt(kActionPartFieldInt1, kSetValueAdd, kSetModeChanged);
  count.SetInt(kActionPartFieldInt2, 1, kSetModeChanged);

  // The lamp counts as seen from the first look on.
  TNarravelleObject seen;
  lamp.FindLinkedObject("Lamp seen", kObjectFieldConditions, seen);
  TNarravelleObject see = AddDemoPart(game, action, kPartSetCondition);
  see.SetLink(kActionPartFieldObject1, seen, false);
  see.SetInt(kActionPartFieldInt1, kSetConditionTrue, kSetModeChanged);

  TNarravelleObject firstLook = AddDemoPart(game, action, kPartIfValue);
  firstLook.SetLink(kActionPartFieldObject1, looks, false);
  firstLook.SetInt(kActionPartFieldInt1, kIfValueEqual, kSetModeChanged);
  firstLook.SetInt(kActionPartFieldInt2, 1, kSetModeChanged);

  TNarravelleObject say =
      AddDemoSayPart(game, action, character, language, "The lamp glows with a warm, steady light.");
  SetSpeech(say.GetLinkedObject(kActionPartFieldObject1), language, pathOf(kDemoLampSpeechPath));

  AddDemoPart(game, action, kPartElse);
  AddDemoSayPart(game, action, character, language, "Still the same warm light. It has not moved.");
  AddDemoPart(game, action, kPartEndIf);

  TNarravelleObject script = AddDemoPart(game, action, kPartRunScript);
  script.SetLink(kActionPartFieldObject1, lookScript, false);
  TNarravelleObject lua = AddDemoPart(game, action, kPartRunLua);
  lua.SetString(kActionPartFieldString, "lastLookTime = getTime()", kSetModeChanged);

  AddDemoSayPart(game, action, character, language, "I have looked at it <v=Looks> times.");
}

TNarravelleObject SetUpLamp(TNarravelleGame& game, TNarravelleObject& scene, const TNarravelleObject& language,
                            const TDemoPathMap& pathOf) {
  TNarravelleObject lamp = CreateNamed(game, kTableObjects, scene, kSceneFieldObjects, "Lamp");
  SetText(lamp.GetLinkedObject(kObjectFieldNameText), language, "lamp");
  lamp.GetLinkedObject(kObjectFieldSprite)
      .SetSprite(kSpriteFieldSprite, MakeSprite(pathOf, kDemoLampPath, kDemoLampPosition), kSetModeChanged);
  const TPoint& p = kDemoLampPosition;
  const TSize& size = kDemoLampSize;
  lamp.SetPointList(kObjectFieldPolygons,
                    {p, {p.x + size.width, p.y}, {p.x + size.width, p.y + size.height}, {p.x, p.y + size.height}},
                    kSetModeChanged);
  lamp.SetPoint(kObjectFieldPosition, kWayPoints[2].position, kSetModeChanged);
  lamp.SetInt(kObjectFieldDirection, kLampDirection, kSetModeChanged);
  TNarravelleObject looks = CreateNamed(game, kTableValues, lamp, kObjectFieldValues, "Looks");
  looks.SetInt(kValueFieldValue, 0, kSetModeChanged);
  TNarravelleObject seen = CreateNamed(game, kTableConditions, lamp, kObjectFieldConditions, "Lamp seen");
  seen.SetBool(kConditionFieldPlain, true, kSetModeChanged);
  seen.SetBool(kConditionFieldValue, false, kSetModeChanged);
  return lamp;
}

// An animation of the lamp drawn over its place, one frame per path.
TNarravelleObject AddLampAnimation(TNarravelleGame& game, TNarravelleObject& lamp, const wxString& name,
                                   const std::vector<wxString>& framePaths, int32_t loops, int32_t delay,
                                   const TDemoPathMap& pathOf) {
  TNarravelleObject animation = CreateNamed(game, kTableAnimations, lamp, kObjectFieldAnimations, name);
  TSpriteList frames;
  for (const wxString& path : framePaths) {
    frames.push_back(MakeSprite(pathOf, path, kDemoLampPosition));
  }
  animation.SetSpriteList(kAnimationFieldFrames, frames, kSetModeChanged);
  animation.SetInt(kAnimationFieldLoops, loops, kSetModeChanged);
  animation.SetInt(kAnimationFieldFrameDelay, delay, kSetModeChanged);
  return animation;
}

TNarravelleObject AddSetValuePart(TNarravelleGame& game, TNarravelleObject& action, const TNarravelleObject& value,
                                  int32_t operation, int32_t operand) {
  TNarravelleObject part = AddDemoPart(game, action, kPartSetValue);
  part.SetLink(kActionPartFieldObject1, value, false);
  part.SetInt(kActionPartFieldInt1, operation, kSetModeChanged);
  part.SetInt(kActionPartFieldInt2, operand, kSetModeChanged);
  return part;
}

// The workshop counts how often it was left in its value "Leavings", with
// an action at the end of the scene.
void SetUpLeaving(TNarravelleGame& game, TNarravelleObject& scene) {
  TNarravelleObject leavings = CreateNamed(game, kTableValues, scene, kSceneFieldValues, "Leavings");
  leavings.SetInt(kValueFieldValue, 0, kSetModeChanged);
  TNarravelleObject action = CreateNamed(game, kTableActions, scene, kSceneFieldActions, "Leave the workshop");
  action.SetInt(kActionFieldExecutionType, eAtEndOfScene, kSetModeChanged);
  AddSetValuePart(game, action, leavings, kSetValueAdd, 1);
}

// The lamp's own animation "Flicker" flickers endlessly, its frames in random
// order; "Glow" plays once, counts in Glows at its second frame and sets
// Glowed when it ends.
void SetUpLampAnimations(TNarravelleGame& game, TNarravelleObject& lamp, const TDemoPathMap& pathOf) {
  std::vector<wxString> flickerPaths;
  for (int32_t i = 0; i < kDemoFlickerFrames; ++i) {
    flickerPaths.push_back(GetDemoFlickerFramePath(i));
  }
  TNarravelleObject flicker = AddLampAnimation(game, lamp, "Flicker", flickerPaths, 0, 120, pathOf);
  flicker.SetInt(kAnimationFieldReplayMode, eReplayRandom, kSetModeChanged);
  lamp.SetLink(kObjectFieldAnimation, flicker, false);

  std::vector<wxString> glowPaths;
  for (int32_t i = 0; i < kDemoGlowFrames; ++i) {
    glowPaths.push_back(GetDemoGlowFramePath(i));
  }
  TNarravelleObject glow = AddLampAnimation(game, lamp, "Glow", glowPaths, 1, 150, pathOf);
  TNarravelleObject glows = CreateNamed(game, kTableValues, lamp, kObjectFieldValues, "Glows");
  glows.SetInt(kValueFieldValue, 0, kSetModeChanged);
  TNarravelleObject glowed = CreateNamed(game, kTableValues, lamp, kObjectFieldValues, "Glowed");
  glowed.SetInt(kValueFieldValue, 0, kSetModeChanged);

  TNarravelleObject count = CreateNamed(game, kTableActions, lamp, kObjectFieldActions, "Count a glow");
  AddSetValuePart(game, count, glows, kSetValueAdd, 1);
  TNarravelleObject frameRow = game.CreateObject(kTableAnimationFrames, glow, kAnimationFieldFrameRecords);
  frameRow.SetInt(kAnimationFrameFieldIndex, 1, kSetModeChanged);
  frameRow.SetLink(kAnimationFrameFieldAction, count, false);

  TNarravelleObject ended = CreateNamed(game, kTableActions, lamp, kObjectFieldActions, "Glow ended");
  AddSetValuePart(game, ended, glowed, kSetValueTo, 1);
  glow.SetLink(kAnimationFieldEndAction, ended, false);
}

// The look's part that plays an animation plays the glow.
void LetTheLookPlayTheGlow(TNarravelleObject& lamp) {
  TNarravelleObject look, glow;
  lamp.FindLinkedObject("Look at the lamp", kObjectFieldActions, look);
  lamp.FindLinkedObject("Glow", kObjectFieldAnimations, glow);
  TObjectList parts;
  look.GetLinkedObjects(kActionFieldParts, kSortStored, parts);
  for (auto& part : parts) {
    if (part->GetInt(kActionPartFieldCommand) == kPartPlayAnimation) {
      part->SetLink(kActionPartFieldObject1, glow, false);
    }
  }
}

}  // namespace

void AddDemoWaySystem(TNarravelleGame& game, TNarravelleObject& scene, const wxString& name, const TPointList& outline,
                      std::span<const TDemoWayPoint> wayPoints, std::span<const int32_t[2]> links) {
  TNarravelleObject waySystem = CreateNamed(game, kTableWaySystems, scene, kSceneFieldWaySystems, name);
  waySystem.SetPointList(kWaySystemFieldOutline, outline, kSetModeChanged);
  std::vector<TNarravelleObject> points;
  for (const TDemoWayPoint& wayPoint : wayPoints) {
    TNarravelleObject point = CreateNamed(game, kTablePoints, waySystem, kWaySystemFieldPoints, wayPoint.name);
    point.SetPoint(kPointFieldPosition, wayPoint.position, kSetModeChanged);
    point.SetInt(kPointFieldScale, wayPoint.scale, kSetModeChanged);
    points.push_back(point);
  }
  for (const auto& [a, b] : links) {
    points[size_t(a)].SetLink(kPointFieldNeighbours, points[size_t(b)], false);
    points[size_t(b)].SetLink(kPointFieldNeighbours, points[size_t(a)], false);
  }
  scene.SetLink(kSceneFieldWaySystem, waySystem, false);
}

TNarravelleObject CreateNamed(TNarravelleGame& game, int32_t tableId, TNarravelleObject& parent, int32_t field,
                              const wxString& name) {
  TNarravelleObject record = game.CreateObject(tableId, parent, field);
  record.SetName(name);
  return record;
}

TNarravelleObject AddDemoPart(TNarravelleGame& game, TNarravelleObject& action, int32_t command) {
  TNarravelleObject part = game.CreateObject(kTableActionParts, action, kActionFieldParts);
  part.SetInt(kActionPartFieldCommand, command, kSetModeChanged);
  return part;
}

TNarravelleObject AddDemoSayPart(TNarravelleGame& game, TNarravelleObject& action, const TNarravelleObject& character,
                                 const TNarravelleObject& language, const wxString& line) {
  TNarravelleObject say = AddDemoPart(game, action, kPartCharacterText);
  SetText(game.CreateObject(kTableTexts, say, kActionPartFieldObject1), language, line);
  say.SetLink(kActionPartFieldObject2, character, false);
  say.SetInt(kActionPartFieldInt1, 0, kSetModeChanged);
  return say;
}

void SetText(const TNarravelleObject& text, const TNarravelleObject& language, const wxString& content) {
  TObjectList entries;
  text.GetLinkedObjects(kTextFieldTextLanguages, kSortStored, entries);
  for (auto& entry : entries) {
    if (entry->GetLinkedObject(kTextLanguageFieldLanguage) == language) {
      entry->SetString(kTextLanguageFieldText, content, kSetModeChanged);
    }
  }
}

TSprite MakeSprite(const TDemoPathMap& pathOf, const wxString& relativePath, const TPoint& position) {
  TSprite sprite(pathOf(relativePath));
  sprite.SetPosition(position);
  return sprite;
}

void BuildDemoProject(TNarravelleGame& game, const TDemoFont& font, const TDemoPathMap& pathOf) {
  TNarravelleObject gameObject = game.GetGameObject();
  gameObject.SetName("Lamplight");
  // A fixed project number keeps the built files the same from build to build.
  gameObject.SetString(kGameFieldProjectNumber, "1", kSetModeChanged);
  gameObject.SetPoint(kGameFieldResolution, kResolution, kSetModeChanged);
  // Company and title: the player keeps the demo's settings, log and
  // savegames in the per-user directory.
  gameObject.SetString(kGameFieldSavegameDirectoryFirst, "Narravelle", kSetModeChanged);
  gameObject.SetString(kGameFieldSavegameDirectorySecond, "Lamplight", kSetModeChanged);
  TNarravelleObject language = gameObject.GetLinkedObject(kGameFieldLanguage);
  language.SetName(kLanguageName);
  TNarravelleObject fontRecord = SetUpFont(game, gameObject, font, pathOf);
  gameObject.SetLink(kGameFieldActionTextFont, fontRecord, false);
  gameObject.SetInt(kGameFieldActionTextMode, kActionTextAtCursor, kSetModeChanged);
  gameObject.SetLink(kGameFieldObjectTextFont, fontRecord, false);
  SetUpSubtitleFont(game, gameObject, font, pathOf);

  TNarravelleObject scene = CreateNamed(game, kTableScenes, gameObject, kGameFieldScenes, "Workshop");
  SetText(scene.GetLinkedObject(kSceneFieldNameText), language, "Workshop");
  scene.SetSprite(kSceneFieldBackground, MakeSprite(pathOf, kDemoBackgroundPath, TPoint(0, 0)), kSetModeChanged);
  // The workshop's background is the screen's size.
  SetDemoSceneScrollArea(scene, kResolution.x);
  AddDemoWaySystem(game, scene, "Floor", kFloorOutline, kWayPoints, kWayLinks);
  TNarravelleObject entrance = SetUpStartObject(game, scene);
  TNarravelleObject lamp = SetUpLamp(game, scene, language, pathOf);
  gameObject.SetLink(kGameFieldStartScene, scene, false);

  TNarravelleObject character = CreateNamed(game, kTableCharacters, gameObject, kGameFieldCharacters, "Wanderer");
  SetText(character.GetLinkedObject(kCharacterFieldNameText), language, "Wanderer");
  TNarravelleObject outfit = character.GetLinkedObject(kCharacterFieldOutfit);
  SetUpOutfit(game, outfit, eDemoTravellingClothes, "Travelling clothes", pathOf);
  TNarravelleObject coat = CreateNamed(game, kTableOutfits, character, kCharacterFieldOutfits, "Coat");
  SetUpOutfit(game, coat, eDemoCoat, "Coat", pathOf);
  character.SetLink(kCharacterFieldFont, fontRecord, false);
  character.SetLink(kCharacterFieldStartObject, entrance, false);
  gameObject.SetLink(kGameFieldFirstCharacter, character, false);

  TDemoCommands commands = SetUpCommandBar(game, gameObject, character, language);
  AddDemoInput(game, gameObject, commands.look, commands.use, pathOf);
  AddDemoInterfaces(game, gameObject, character, language, fontRecord, pathOf);
  const TNarravelleObject lookScript = SetUpScripts(game, gameObject);
  SetUpLampAction(game, lamp, character, commands.look, language, lookScript, pathOf);
  // After the look, which stays the lamp's first action.
  SetUpLampAnimations(game, lamp, pathOf);
  LetTheLookPlayTheGlow(lamp);

  scene.SetPath(kSceneFieldMusic, pathOf(kDemoMusicPath), kSetModeChanged);
  scene.SetInt(kSceneFieldMusicVolume, kDemoMusicVolume, kSetModeChanged);
  SetUpLeaving(game, scene);
  character.SetPath(kCharacterFieldWalkSound, pathOf(kDemoWalkSoundPath), kSetModeChanged);
  TNarravelleObject loading = gameObject.GetLinkedObject(kGameFieldLoading);
  if (loading.IsEmpty()) {
    loading = game.CreateObject(kTableLoadings, gameObject, kGameFieldLoading);
  }
  loading.SetPath(kLoadingFieldMusic, pathOf(kDemoLoadingMusicPath), kSetModeChanged);
  loading.SetSprite(kLoadingFieldBackground, MakeSprite(pathOf, kDemoLoadingBackgroundPath, TPoint(0, 0)),
                    kSetModeChanged);
  loading.SetSprite(kLoadingFieldBar, MakeSprite(pathOf, kDemoLoadingBarPath, kDemoLoadingBarOffset), kSetModeChanged);
  // The bar grows from its left end.
  loading.SetBool(kLoadingFieldBarMode, false, kSetModeChanged);
  AddDemoParticles(game, gameObject, scene, lamp, pathOf);

  AddDemoGarden(game, gameObject, language, commands.use, character, pathOf);
  // After the garden, which makes the key he gives.
  AddDemoGardener(game, gameObject, scene, character, language, font, fontRecord, commands.use, pathOf);
  AddDemoJournal(game, gameObject, language, fontRecord, pathOf);
  AddDemoCutscene(game, gameObject, language, commands.use, pathOf);
}
