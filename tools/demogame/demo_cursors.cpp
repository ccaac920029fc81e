#include "demo_cursors.h"

#include "demo_canvas.h"
#include "demo_project.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <utility>

namespace {

// Button behaviours of the game record.
constexpr int32_t kBehaviourStandardActionFirst = 4;

wxFileName InDirectory(const wxFileName& directory, const wxString& relativePath) {
  wxFileName target(relativePath);
  target.MakeAbsolute(directory.GetFullPath());
  return target;
}

// An eye: white with its iris, outlined; dim, it is half shut.
void DrawEye(TDemoCanvas& canvas, bool active) {
  const TDemoColour outline{40, 30, 20};
  const TDemoColour white = active ? TDemoColour{255, 255, 240} : TDemoColour{150, 150, 140};
  const TDemoColour iris = active ? TDemoColour{40, 140, 220} : TDemoColour{70, 90, 110};
  canvas.FillEllipse(TRect(0, 4, 24, 16), outline);
  canvas.FillEllipse(TRect(2, 6, 20, 12), white);
  canvas.FillEllipse(TRect(8, 7, 8, 10), iris);
  canvas.FillEllipse(TRect(10, 10, 4, 4), outline);
  if (!active) {
    canvas.FillRect(TRect(1, 4, 22, 7), outline);
  }
}

// A hand pointing up and left: the finger from the hot spot, the fist below.
void DrawHand(TDemoCanvas& canvas, bool active) {
  const TDemoColour outline{40, 30, 20};
  const TDemoColour skin = active ? TDemoColour{250, 210, 170} : TDemoColour{150, 130, 110};
  canvas.FillPolygon({{0, 0}, {8, 0}, {8, 10}, {22, 10}, {22, 24}, {4, 24}, {0, 16}}, outline);
  canvas.FillPolygon({{2, 2}, {6, 2}, {6, 12}, {20, 12}, {20, 22}, {5, 22}, {2, 15}}, skin);
}

// A game action that runs the Lua code.
TNarravelleObject AddLuaAction(TNarravelleGame& game, TNarravelleObject& gameObject, const wxString& name,
                               const wxString& code) {
  TNarravelleObject action = CreateNamed(game, kTableActions, gameObject, kGameFieldActions, name);
  TNarravelleObject part = AddDemoPart(game, action, kPartRunLua);
  part.SetString(kActionPartFieldString, code, kSetModeChanged);
  return action;
}

// A key action of the game: the game's actions are its key actions, each
// one's key code in its execution type.
void AddKeyAction(TNarravelleGame& game, TNarravelleObject& gameObject, const wxString& name, int32_t key,
                  int32_t command) {
  TNarravelleObject action = CreateNamed(game, kTableActions, gameObject, kGameFieldActions, name);
  action.SetInt(kActionFieldExecutionType, key, kSetModeChanged);
  TNarravelleObject part = AddDemoPart(game, action, command);
}

// A cursor named after the command, with its two one-frame animations.
void AddCursor(TNarravelleGame& game, TNarravelleObject& gameObject, TNarravelleObject& command,
               const wxString& activePath, const wxString& inactivePath, const TDemoPathMap& pathOf) {
  TNarravelleObject cursor = CreateNamed(game, kTableCursors, gameObject, kGameFieldCursors, command.GetName());
  for (const auto& [field, path] :
       {std::pair(kCursorFieldFirstAnimation, activePath), std::pair(kCursorFieldSecondAnimation, inactivePath)}) {
    TNarravelleObject animation = cursor.GetLinkedObject(field);
    if (animation.IsEmpty()) {
      animation = game.CreateObject(kTableAnimations, cursor, field);
    }
    animation.SetSpriteList(kAnimationFieldFrames, TSpriteList{MakeSprite(pathOf, path, TPoint(0, 0))},
                            kSetModeChanged);
    game.CreateObject(kTableAnimationFrames, animation, kAnimationFieldFrameRecords)
        .SetInt(kAnimationFrameFieldIndex, 0, kSetModeChanged);
  }
  command.SetLink(kButtonFieldCursor, cursor, false);
}

}  // namespace

bool WriteDemoCursorPictures(const wxFileName& directory, std::vector<wxString>& paths) {
  const struct {
    const char* path;
    bool eye;
    bool active;
  } pictures[] = {{kDemoLookCursorActivePath, true, true},
                  {kDemoLookCursorInactivePath, true, false},
                  {kDemoUseCursorActivePath, false, true},
                  {kDemoUseCursorInactivePath, false, false}};
  for (const auto& picture : pictures) {
    TDemoCanvas canvas(kDemoCursorSize, kDemoCursorSize);
    if (picture.eye) {
      DrawEye(canvas, picture.active);
    } else {
      DrawHand(canvas, picture.active);
    }
    if (!canvas.WritePNG(InDirectory(directory, picture.path))) {
      return false;
    }
    paths.push_back(picture.path);
  }
  return true;
}

void AddDemoInput(TNarravelleGame& game, TNarravelleObject& gameObject, TNarravelleObject& look, TNarravelleObject& use,
                  const TDemoPathMap& pathOf) {
  AddCursor(game, gameObject, look, kDemoLookCursorActivePath, kDemoLookCursorInactivePath, pathOf);
  AddCursor(game, gameObject, use, kDemoUseCursorActivePath, kDemoUseCursorInactivePath, pathOf);

  AddKeyAction(game, gameObject, "Quit", kDemoQuitKey, kPartQuit);
  AddKeyAction(game, gameObject, "Skip the text", kDemoSkipTextKey, kPartSkipText);

  // The double click's standard action counts the double clicks for scripts
  // before the element's own double-click actions run.
  const TNarravelleObject counted =
      AddLuaAction(game, gameObject, "Count a double click", "doubleClicks = (doubleClicks or 0) + 1");
  // Not a key action: the execution type of a game action is its key.
  TNarravelleObject(counted).SetInt(kActionFieldExecutionType, -1, kSetModeChanged);
  gameObject.SetInt(kGameFieldDoubleClickBehaviour, kBehaviourStandardActionFirst, kSetModeChanged);
  gameObject.SetLink(kGameFieldDoubleClickAction, counted, false);
  gameObject.SetInt(kGameFieldRightClickBehaviour, eActivateNextCommand, kSetModeChanged);
}
