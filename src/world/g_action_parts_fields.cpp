// The action parts that set fields of the game and of scenes (the active
// command, scrolling, scene-change effects, brightness, scroll ranges, way
// systems, cursor and interface visibility, screen shake, text speed), keep
// scene pictures loaded, fade the scene effect and target elements.
#include <cstdint>

#include "graphics/paint_control.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/table_ids.h"
#include "world/command_state.h"
#include "world/g_action.h"
#include "world/g_scene.h"
#include "world/game_control_interface.h"

namespace {

TGScene* GetSceneControl() { return g_GameControl != nullptr ? g_GameControl->GetSceneControl() : nullptr; }

// The part's scene 180, or the current scene when that is empty.
TNarravelleObject GetPartScene(const TNarravelleObject& part) {
  const TNarravelleObject scene = part.GetLinkedObject(kActionPartFieldObject1);
  return scene.IsEmpty() ? GetControlGameRecord().GetLinkedObject(kGameFieldCurrentScene) : scene;
}

// Sets a from..to range of a scene's scroll area: the start and its length
// (to - from + 1), the other components kept.
void SetScrollRange(const TNarravelleObject& part, bool horizontal) {
  TNarravelleObject scene = GetPartScene(part);
  TRect area = scene.GetRect(kSceneFieldScrollArea);
  const int32_t from = part.GetInt(kActionPartFieldInt1);
  const int32_t length = ToStoredInt(int64_t(part.GetInt(kActionPartFieldInt2)) - from + 1);
  if (horizontal) {
    area.x = from;
    area.width = length;
  } else {
    area.y = from;
    area.height = length;
  }
  scene.SetRect(kSceneFieldScrollArea, area, kSetModeChanged);
}

}  // namespace

bool THAction::ExecuteFieldPart(int32_t command, const TNarravelleObject& part, TCallState& state) {
  TNarravelleObject game = GetControlGameRecord();
  const TNarravelleObject target = part.GetLinkedObject(kActionPartFieldObject1);
  const int32_t int1 = part.GetInt(kActionPartFieldInt1);
  const int32_t int2 = part.GetInt(kActionPartFieldInt2);
  switch (command) {
    case kPartSetActiveCommand:
      if (game.GetLinkedObject(kGameFieldActiveCommand) != target) {
        game.SetLink(kGameFieldActiveCommand, target, true);
      }
      break;
    case kPartScrollToObject: {
      // The object's point at the middle of the view: less half the visible
      // size, each half rounded down.
      const TPaintControl* view = g_GameControl != nullptr ? g_GameControl->GetScenePaintControl() : nullptr;
      const TSize visible = view != nullptr ? view->GetVisibleSize() : TSize();
      const TPoint point = target.GetPoint(kObjectFieldPosition);
      const int64_t x = int64_t(point.x) - (int64_t(visible.width) >> 1);
      const int64_t y = int64_t(point.y) - (int64_t(visible.height) >> 1);
      game.SetPoint(kGameFieldScrollTarget, TPoint(ToStoredInt(x), ToStoredInt(y)), kSetModeAlways);
      break;
    }
    case kPartScrollToPoint:
      game.SetPoint(kGameFieldScrollTarget, TPoint(int1, int2), kSetModeAlways);
      break;
    case kPartTargetHovered:
      if (g_GameControl != nullptr) {
        g_GameControl->GetCommandState().TargetHoveredObject();
      }
      break;
    case kPartApplyToTarget:
      if (g_GameControl != nullptr) {
        g_GameControl->GetCommandState().ApplyCommandToTarget();
      }
      break;
    case kPartClearTarget:
      game.ClearLink(kGameFieldTargetObject, true);
      break;
    case kPartSetSceneChangeEffect:
      game.SetInt(kGameFieldSceneChangeEffect, int1, kSetModeChanged);
      game.SetInt(kGameFieldSceneChangeDuration, int2, kSetModeChanged);
      break;
    case kPartSetSceneBrightnessMap:
      GetPartScene(part).SetPath(kSceneFieldBrightnessMap, part.GetPath(kActionPartFieldPath), kSetModeChanged);
      break;
    case kPartSetSceneBrightness:
      GetPartScene(part).SetInt(kSceneFieldBrightness, int1, kSetModeChanged);
      break;
    case kPartSetHorizontalScrollRange:
    case kPartSetVerticalScrollRange:
      SetScrollRange(part, command == kPartSetHorizontalScrollRange);
      break;
    case kPartKeepScenesLoaded:
      if (TGScene* scene = GetSceneControl()) {
        // One more than the count: the set-up that follows uses one.
        scene->KeepLoaded(int1, ToStoredInt(int64_t(int2) + 1));
      }
      break;
    case kPartSetWaySystem: {
      TNarravelleObject scene = target.GetParent();
      if (target.GetId().tableId == kTableWaySystems && scene.GetId().tableId == kTableScenes &&
          scene.GetLinkedObject(kSceneFieldWaySystem) != target) {
        scene.SetLink(kSceneFieldWaySystem, target, true);
      }
      break;
    }
    case kPartSetTextSpeed:
      game.SetInt(kGameFieldTextSpeed, ValueOrNumber(part, kActionPartFieldObject1, kActionPartFieldInt1),
                  kSetModeChanged);
      break;
    case kPartHideCursor:
      game.SetBool(kGameFieldCursorHidden, int1 == 1, kSetModeChanged);
      break;
    case kPartHideInterfaces:
      game.SetBool(kGameFieldInterfacesHidden, int1 == 1, kSetModeChanged);
      break;
    case kPartShakeScreen:
      if (int1 != 0) {
        game.SetBool(kGameFieldScreenShake, false, kSetModeAlways);
      } else if (int2 >= 1) {
        game.SetInt(kGameFieldShakeAmplitude, int2, kSetModeQuiet);
        game.SetInt(kGameFieldShakePeriod, part.GetInt(kActionPartFieldInt3), kSetModeQuiet);
        game.SetBool(kGameFieldScreenShake, true, kSetModeAlways);
      }
      break;
    case kPartPageSavegames:
      if (TGScene* scene = GetSceneControl()) {
        scene->ScrollSavegames(int1 != 0);
      }
      break;
    case kPartFadeSceneEffect:
      if (TGScene* scene = GetSceneControl()) {
        if (int1 != 0) {
          scene->StartEffectFade(false, int2);
        } else if (!state.skip) {
          scene->StartEffectFade(true, int2);
        }
        scene->UpdateEffectFade();
      }
      break;
    default:
      return false;
  }
  return true;
}
