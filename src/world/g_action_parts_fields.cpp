// The action parts that set fields of the game and of scenes (the active
// command, scrolling, scene-change effects, brightness, scroll ranges, way
// systems, cursor and interface visibility, screen shake, text speed), keep
// scene pictures loaded, fade the scene effect and target elements.
#include "graphics/paint_control.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/table_ids.h"
#include "world/command_state.h"
#include "world/g_action.h"
#include "world/g_scene.h"
#include "world/game_control_interface.h"

#include <cstdint>

namespace {

TGScene* GetSceneControl() { return g_GameControl != nullptr ? g_GameControl->GetSceneControl() : nullptr; }

// The part's scene, or the current scene when that is empty.
TNarravelleObject GetPartScene(const TNarravelleObject& scene) {
  return scene.IsEmpty() ? GetControlGameRecord().GetLinkedObject(kGameFieldCurrentScene) : scene;
}

// Sets a from..to range of a scene's scroll area: the start and its length
// (to - from + 1), the other components kept.
void SetScrollRange(TNarravelleObject scene, int32_t from, int32_t to, bool horizontal) {
  TRect area = scene.GetRect(kSceneFieldScrollArea);
  const int32_t length = ToStoredInt(int64_t(to) - from + 1);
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

void THAction::ExecuteFieldPart(int32_t command, const TPartArgs& args, TCallState& state) {
  TNarravelleObject game = GetControlGameRecord();
  switch (command) {
    case kPartSetActiveCommand:
      if (game.GetLinkedObject(kGameFieldActiveCommand) != args.target) {
        game.SetLink(kGameFieldActiveCommand, args.target, true);
      }
      break;
    case kPartScrollToObject: {
      // The object's point at the middle of the view: less half the visible
      // size, each half rounded down.
      const TPaintControl* view = g_GameControl != nullptr ? g_GameControl->GetScenePaintControl() : nullptr;
      const TSize visible = view != nullptr ? view->GetVisibleSize() : TSize();
      const TPoint point = args.target.GetPoint(kObjectFieldPosition);
      const int64_t x = int64_t(point.x) - (int64_t(visible.width) >> 1);
      const int64_t y = int64_t(point.y) - (int64_t(visible.height) >> 1);
      game.SetPoint(kGameFieldScrollTarget, TPoint(ToStoredInt(x), ToStoredInt(y)), kSetModeAlways);
      break;
    }
    case kPartScrollToPoint:
      game.SetPoint(kGameFieldScrollTarget, TPoint(args.int1, args.int2), kSetModeAlways);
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
      game.SetInt(kGameFieldSceneChangeEffect, args.int1, kSetModeChanged);
      game.SetInt(kGameFieldSceneChangeDuration, args.int2, kSetModeChanged);
      break;
    case kPartSetSceneBrightnessMap:
      GetPartScene(args.target)
          .SetPath(kSceneFieldBrightnessMap, args.part.GetPath(kActionPartFieldPath), kSetModeChanged);
      break;
    case kPartSetSceneBrightness:
      GetPartScene(args.target).SetInt(kSceneFieldBrightness, args.int1, kSetModeChanged);
      break;
    case kPartSetHorizontalScrollRange:
    case kPartSetVerticalScrollRange:
      SetScrollRange(GetPartScene(args.target), args.int1, args.int2, command == kPartSetHorizontalScrollRange);
      break;
    case kPartKeepScenesLoaded:
      if (TGScene* scene = GetSceneControl()) {
        // One more than the count: the set-up that follows uses one.
        scene->KeepLoaded(args.int1, ToStoredInt(int64_t(args.int2) + 1));
      }
      break;
    case kPartSetWaySystem: {
      TNarravelleObject scene = args.target.GetParent();
      if (args.target.GetId().tableId == kTableWaySystems && scene.GetId().tableId == kTableScenes &&
          scene.GetLinkedObject(kSceneFieldWaySystem) != args.target) {
        scene.SetLink(kSceneFieldWaySystem, args.target, true);
      }
      break;
    }
    case kPartSetTextSpeed:
      game.SetInt(kGameFieldTextSpeed, ValueOrNumber(args.part, kActionPartFieldObject1, kActionPartFieldInt1),
                  kSetModeChanged);
      break;
    case kPartHideCursor:
      game.SetBool(kGameFieldCursorHidden, args.int1 == 1, kSetModeChanged);
      break;
    case kPartHideInterfaces:
      game.SetBool(kGameFieldInterfacesHidden, args.int1 == 1, kSetModeChanged);
      break;
    case kPartShakeScreen:
      if (args.int1 != 0) {
        game.SetBool(kGameFieldScreenShake, false, kSetModeAlways);
      } else if (args.int2 >= 1) {
        game.SetInt(kGameFieldShakeAmplitude, args.int2, kSetModeQuiet);
        game.SetInt(kGameFieldShakePeriod, args.int3, kSetModeQuiet);
        game.SetBool(kGameFieldScreenShake, true, kSetModeAlways);
      }
      break;
    case kPartPageSavegames:
      if (TGScene* scene = GetSceneControl()) {
        scene->ScrollSavegames(args.int1 != 0);
      }
      break;
    case kPartFadeSceneEffect:
      if (TGScene* scene = GetSceneControl()) {
        if (args.int1 != 0) {
          scene->StartEffectFade(false, args.int2);
        } else if (!state.skip) {
          scene->StartEffectFade(true, args.int2);
        }
        scene->UpdateEffectFade();
      }
      break;
    default:
      break;
  }
}
