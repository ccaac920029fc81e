// The game's reactions when actions, scripts or the console change a field of
// the game record: character and scene changes, scrolling, language, cursor
// visibility, the active command and screen shake.
#include "app/cursor_control.h"
#include "app/game_control.h"
#include "app/player.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "world/g_character.h"

void THGameControl::RegisterFieldHandler() {
  TNarravelleObject game = m_game != nullptr ? m_game->GetGameObject() : TNarravelleObject();
  if (!game.IsEmpty()) {
    game.RegisterEventHandler(this, kEventFieldChanged);
  }
}

void THGameControl::OnFieldChanged(int32_t eventType, int32_t fieldId, TNarravelleObject*) {
  if (eventType != kEventFieldChanged || m_game == nullptr) {
    return;
  }
  TNarravelleObject game = m_game->GetGameObject();
  switch (fieldId) {
    case kGameFieldScrollSpeed:
      m_scrollSpeed = float(game.GetInt(kGameFieldScrollSpeed)) / 1000.0f;
      break;
    case kGameFieldLanguage:
      TTText::SetCurrentLanguage(game.GetLinkedObject(kGameFieldLanguage));
      break;
    case kGameFieldHoldTime:
      // The main loop hands it to the input at the next frame.
      HoldTime = game.GetInt(kGameFieldHoldTime);
      break;
    case kGameFieldCurrentCharacter:
      ChangeCharacter(game.GetLinkedObject(kGameFieldCurrentCharacter), true, TNarravelleObject());
      break;
    case kGameFieldCurrentScene:
      GetScene().ShowScene(game.GetLinkedObject(kGameFieldCurrentScene), true);
      break;
    case kGameFieldScrollPosition: {
      const TPoint position = game.GetPoint(kGameFieldScrollPosition);
      GetScene().SetScrollX(float(position.x));
      GetScene().SetScrollY(float(position.y));
      break;
    }
    case kGameFieldScrollTarget:
      // The view's scroll step moves towards the target from the next frame
      // on; the mouse at the border does not scroll meanwhile.
      game.SetBool(kGameFieldScrollRequest, true, kSetModeQuiet);
      GetScene().SetBorderScrolling(false);
      break;
    case kGameFieldBlockingText:
    case kGameFieldCursorHidden:
      // The set-up decides the cursor's visibility itself at its end.
      if (!GetScene().IsInitializing()) {
        GetCursorControl()->SetVisible(game.GetLinkedObject(kGameFieldBlockingText).IsEmpty() &&
                                       !game.GetBool(kGameFieldCursorHidden));
      }
      break;
    case kGameFieldInterfacesHidden:
      UpdateInterfaceLayout(false, nullptr);
      break;
    case kGameFieldTargetObject:
      GetCommandState().UpdateTargetObject();
      break;
    case kGameFieldActiveCommand: {
      const TNarravelleObject command = game.GetLinkedObject(kGameFieldActiveCommand);
      TNarravelleObject interface = command.GetParent();
      if (!command.IsEmpty() && !interface.IsEmpty()) {
        interface.SetLink(kInterfaceFieldActiveCommand, command, true);
      }
      GetCursorControl()->SelectCursorKeepState(command.GetId().objectId, false);
      GetCommandState().ClearUsedItem();
      break;
    }
    case kGameFieldFollowedCharacter: {
      const TNarravelleObject followed = game.GetLinkedObject(kGameFieldFollowedCharacter);
      m_followedCharacter = GetCharacter(followed);
      ScrollWithCharacter(followed);
      break;
    }
    case kGameFieldScreenShake:
    case kGameFieldShakeAmplitude:
    case kGameFieldShakePeriod:
      if (game.GetBool(kGameFieldScreenShake)) {
        StartScreenShake(game.GetInt(kGameFieldShakeAmplitude), game.GetInt(kGameFieldShakePeriod));
      } else {
        StopScreenShake();
      }
      break;
    default:
      break;
  }
}
