// The change from the shown scene to another: the show operations, the
// set-up with its scene-change effect, the scene settings with the switch
// between playable and menu scenes, and the scene music.
#include "graphics/graphics_interface.h"
#include "graphics/picture_io.h"
#include "graphics/texture_page.h"
#include "mmedialib/sound_interface.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/g_scene.h"
#include "world/g_text.h"
#include "world/game_control_interface.h"
#include "world/running_animations.h"

#include <wx/log.h>

namespace {

// Screen transitions of the renderer.
constexpr int32_t kTransitionFromBlack = 1;
constexpr int32_t kTransitionToBlack = 2;
constexpr int32_t kTransitionClosingCircle = 8;
constexpr int32_t kTransitionOpeningCircle = 9;

// The longest scene-change effect. Each half runs a frame loop of its own
// for its whole duration, so a damaged duration of days would freeze the
// game; no author means more than a minute.
constexpr int32_t kMaxEffectMs = 60000;

// The renderer's effect with its own frame loop; it frees both screens.
void RunTransition(int32_t kind, int32_t durationMs, TPictureTextures* oldScreen, TPictureTextures* newScreen) {
  TGraphicsInterface* graphics = GetGraphicsInterface();
  if (graphics == nullptr || g_GameControl == nullptr) {
    return;
  }
  graphics->Transition(kind, durationMs, oldScreen, newScreen, g_GameControl->GetSoundInterface(),
                       g_GameControl->GetFrameReceiver());
}

// Null is accepted, so callers may pass a screen that was never captured or was already handed to
// RunTransition.
void FreeScreen(TPictureTextures* screen) {
  TGraphicsInterface* graphics = GetGraphicsInterface();
  if (graphics != nullptr && screen != nullptr) {
    graphics->FreePictureTextures(screen);
  }
}

// A music field without a file name counts as silence; FinishTransition and PlayMusic then stop
// the music.
bool HasMusicFile(const TNarravelleObject& scene) { return !scene.GetPath(kSceneFieldMusic).GetName().empty(); }

}  // namespace

// The empty character row keeps EnterScene from placing anyone, so the point and the direction
// passed along go unused.
void TGScene::ShowScene(const TNarravelleObject& scene, bool transition) {
  if (scene.IsEmpty()) {
    return;
  }
  SetUp(transition, scene, TNarravelleObject(), TPoint(0, 0), -1);
  if (g_GameControl != nullptr) {
    // Scrolling comes last because ApplySettings sets the scroll area and may centre the view; an
    // earlier scroll could be overwritten there.
    g_GameControl->ScrollWithCharacter(GetControlGameRecord().GetLinkedObject(kGameFieldFollowedCharacter));
  }
}

void TGScene::ShowSceneWithCharacter(const TNarravelleObject& character, const TNarravelleObject& scene,
                                     bool transition, const TPoint& point, int32_t direction) {
  if (scene.IsEmpty()) {
    return;
  }
  // An empty character stands for the game's current one. If that link is empty too, the scene is
  // entered without placing anybody.
  const TNarravelleObject placed =
      character.IsEmpty() ? GetControlGameRecord().GetLinkedObject(kGameFieldCurrentCharacter) : character;
  SetUp(transition, scene, placed, point, direction);
}

void TGScene::ShowSceneAtObject(const TNarravelleObject& character, const TNarravelleObject& object, bool transition,
                                int32_t direction) {
  // The scene to show is the parent of the object; an object without a parent changes nothing.
  const TNarravelleObject scene = object.GetParent();
  if (scene.IsEmpty()) {
    return;
  }
  const TPoint point = object.GetPoint(kObjectFieldPosition);
  // A direction given by the caller wins. Only -1 makes the character turn opposite to the
  // object's own direction.
  if (direction == -1) {
    // An object without a direction leaves the character's own: -1 is no
    // angle to turn round.
    const int32_t objectDirection = object.GetInt(kObjectFieldDirection);
    if (objectDirection != -1) {
      direction = TGCharacter::GetOppositeDirection(objectDirection);
    }
  }
  const TNarravelleObject placed =
      character.IsEmpty() ? GetControlGameRecord().GetLinkedObject(kGameFieldCurrentCharacter) : character;
  SetUp(transition, scene, placed, point, direction);
}

// State of one scene change, passed from LeaveShownScene, which captures the old screen, to
// FinishTransition, which captures the new one. It is local to SetUp, so a nested set-up has its
// own. The pointers own their screens until RunTransition takes them or FreeScreen releases them.
struct TGScene::TSceneTransition {
  int32_t effect = eFadeNo;
  int32_t duration = 0;
  // Length of each part of an effect that closes before the change and opens after it. The
  // division drops a remainder: 1001 ms gives two parts of 500 ms.
  int32_t half = 0;
  // An effect is set and the change asked for a transition.
  bool on = false;
  // The old screen was captured where the effect needs it.
  bool captured = true;
  // Screens of a skipped transition are freed at the end.
  TPictureTextures* firstScreen = nullptr;
  // Filled by FinishTransition, once the new scene has been painted.
  TPictureTextures* secondScreen = nullptr;
};

// The order carries the effect: the old scene is faded or captured while still attached, then the
// new one is attached and painted, and only then does the opening part of the effect run.
void TGScene::SetUp(bool transition, const TNarravelleObject& scene, const TNarravelleObject& character,
                    const TPoint& point, int32_t direction) {
  TNarravelleObject game = GetControlGameRecord();
  TSceneTransition change;
  change.effect = game.IsEmpty() ? int32_t(eFadeNo) : game.GetInt(kGameFieldSceneChangeEffect);
  change.duration = game.IsEmpty() ? 0 : game.GetInt(kGameFieldSceneChangeDuration);
  // A duration of 90000 ms is cut to 60000, so an effect in two parts gets 30000 ms for each.
  if (change.duration > kMaxEffectMs) {
    wxLogWarning("The scene-change effect's duration of %d ms is too long; it lasts %d ms.", change.duration,
                 kMaxEffectMs);
    change.duration = kMaxEffectMs;
  }
  change.half = change.duration / 2;
  // With transition false the effect itself stays in change.effect: PaintForTransition and the
  // sound fades in FinishTransition still go by it.
  change.on = change.effect != eFadeNo && transition;
  // A set-up started from within another (by whatever the game does during
  // a transition) leaves the flag set for the outer one.
  const bool wasInitializing = m_initializing;
  m_initializing = true;
  TGameControlInterface* control = g_GameControl;
  TSoundInterface* sound = control != nullptr ? control->GetSoundInterface() : nullptr;

  // Read from the new row directly, because this object stays attached to the old scene until
  // EnterScene.
  const bool newIsMenu = scene.GetBool(kSceneFieldIsMenu);
  LeaveShownScene(scene, newIsMenu, change);
  if (!newIsMenu && control != nullptr) {
    TGraphicsInterface* graphics = GetGraphicsInterface();
    // One frame of the loading screen is painted before EnterScene loads the background and builds
    // the objects. Menu scenes go without it.
    control->StartLoadingScreen();
    if (graphics != nullptr) {
      graphics->BeginFrame();
    }
    control->PaintLoadingScreen();
    if (graphics != nullptr) {
      graphics->EndFrame();
    }
  }
  EnterScene(scene, character, point, direction, game);
  // FinishTransition captures this picture as the new screen, so it has to be painted first.
  PaintForTransition(change.effect);
  if (control != nullptr) {
    control->StopLoadingScreen();
  }
  if (sound != nullptr) {
    // Ends the fade begun for the old scene before FinishTransition starts the one for the new
    // scene.
    sound->FinishFade();
  }
  FinishTransition(change);
  if (sound != nullptr) {
    sound->FinishFade();
  }
  if (control != nullptr) {
    // LeaveShownScene hid the cursor; it comes back only if the game has not hidden it.
    control->SetCursorVisible(!game.GetBool(kGameFieldCursorHidden));
  }
  m_initializing = wasInitializing;
  if (control != nullptr) {
    control->DiscardNextMouseEvent();
  }
}

// Runs while this object is still the old scene: the unqualified getters read the row being left,
// the parameter is the row to come.
void TGScene::LeaveShownScene(const TNarravelleObject& scene, bool newIsMenu, TSceneTransition& change) {
  TGraphicsInterface* graphics = GetGraphicsInterface();
  TGameControlInterface* control = g_GameControl;
  TSoundInterface* sound = control != nullptr ? control->GetSoundInterface() : nullptr;
  if (control != nullptr) {
    control->SetCursorVisible(false);
  }
  if (sound != nullptr) {
    // Decided before any fade starts. A scene that continues the music keeps what is playing; any
    // other keeps it only where its own music file is the current one.
    if (scene.GetBool(kSceneFieldContinueMusic)) {
      sound->KeepMusic();
    } else {
      sound->KeepMusicIfCurrent(scene.GetPath(kSceneFieldMusic));
    }
  }
  // Nothing shown yet counts as no menu. From one menu to the next no new capture is made, so the
  // picture of the playable scene survives.
  const bool shownIsMenu = !IsEmpty() && GetBool(kSceneFieldIsMenu);
  // The snapshot of a savegame written from the menu shows the playable scene.
  if (!shownIsMenu && newIsMenu && graphics != nullptr) {
    graphics->CaptureScreen(false);
  }
  if (!change.on) {
    return;
  }
  if (sound != nullptr) {
    sound->FinishFade();
  }
  switch (change.effect) {
    // A fade-in does its work after the change, in FinishTransition.
    case eFadeIn:
      break;
    case eFadeOut:
      if (sound != nullptr) {
        sound->StartFade(eFadeOut, change.duration, true);
      }
      // This takes the whole duration, as no second part follows after the change.
      RunTransition(kTransitionToBlack, change.duration, nullptr, nullptr);
      break;
    case eFadeInAndOut:
    case eTunnelEffect:
      if (sound != nullptr) {
        sound->StartFade(eFadeOut, change.half, true);
      }
      // The first of two parts: of 1000 ms, 500 close the old scene here and 500 open the new one
      // in FinishTransition.
      RunTransition(change.effect == eTunnelEffect ? kTransitionClosingCircle : kTransitionToBlack, change.half,
                    nullptr, nullptr);
      break;
    default:
      // The remaining effects need both pictures. The old one has to be taken now, since the
      // screen is painted over later; if that fails, FinishTransition skips the effect.
      change.captured = graphics != nullptr && graphics->CaptureScreenTextures(change.firstScreen);
      break;
  }
}

void TGScene::EnterScene(const TNarravelleObject& scene, const TNarravelleObject& character, const TPoint& point,
                         int32_t direction, TNarravelleObject& game) {
  if (!IsEmpty()) {
    const TNarravelleObject& shown = *this;
    // The closing actions run before Attach, while this object still holds the old scene. On the
    // first scene there is nothing to end.
    StartSceneActions(TNarravelleObject(shown), eAtEndOfScene);
  }
  // From here on the inherited getters read the new scene, which the steps below rely on.
  Attach(&scene);
  if (!game.IsEmpty()) {
    game.SetLink(kGameFieldCurrentScene, scene, false);
  }
  if (!character.IsEmpty()) {
    // Placed before ApplySettings, which may centre the view on the current character and would
    // otherwise use the old place.
    PlaceCharacter(character, point, direction, scene);
  }
  ApplySettings();
  BuildObjects();
  if (g_GameControl != nullptr) {
    g_GameControl->AttachObjectTexts();
  }
  SetParticles(GetLinkedObject(kSceneFieldParticleContainer));
  m_effectFadeState = 0;
  UpdateRunningAnimations();
  // The opening actions come last, so that they find the settings, objects and links of the new
  // scene in place.
  StartSceneActions(scene, eAtBeginningOfScene);
}

void TGScene::FinishTransition(TSceneTransition& change) {
  TGraphicsInterface* graphics = GetGraphicsInterface();
  TSoundInterface* sound = g_GameControl != nullptr ? g_GameControl->GetSoundInterface() : nullptr;
  const int32_t effect = change.effect;
  if (effect == eFadeOut) {
    // The fade to black is the whole effect: the new scene and its music
    // come at once. Without the transition no fade-out marked the old
    // sounds; they end now, or the old tune would loop on beside the new.
    if (sound != nullptr && !change.on) {
      sound->StartFade(eFadeOut, 0, true);
    }
    if (sound != nullptr && !GetBool(kSceneFieldContinueMusic)) {
      if (HasMusicFile(*this)) {
        // PlayMusic passes true as the last argument, since a fade follows there; none follows in
        // this branch.
        sound->PlaySound(GetPath(kSceneFieldMusic), GetInt(kSceneFieldMusicVolume), GetInt(kSceneFieldMusicBalance),
                         true, eMusicVolume, false);
      } else {
        sound->StopMusic(false);
      }
    }
  } else {
    // The music starts first so that the fade started next can take in the new tune.
    PlayMusic();
    if (sound != nullptr) {
      if (effect == eShiftLeft || effect == eShiftRight) {
        sound->StartFade(eFadeToNew, change.duration, true);
      } else if (effect == eFadeInAndOut || effect == eTunnelEffect) {
        // Only the opening part is left, so the sound gets half the duration, like the picture.
        sound->StartFade(eFadeIn, change.half, true);
      } else {
        // The effect's number serves as the kind of sound fade as well, eFadeNo included.
        sound->StartFade(effect, change.duration, true);
      }
    }
    // The sound fade has to be started before this point: RunTransition returns only when the
    // effect is over, so a later fade would lag behind the picture.
    if (change.on) {
      switch (effect) {
        case eFadeIn:
          RunTransition(kTransitionFromBlack, change.duration, nullptr, nullptr);
          break;
        case eFadeInAndOut:
          RunTransition(kTransitionFromBlack, change.half, nullptr, nullptr);
          break;
        case eTunnelEffect:
          RunTransition(kTransitionOpeningCircle, change.half, nullptr, nullptr);
          break;
        default: {
          const bool capturedNew = graphics != nullptr && graphics->CaptureScreenTextures(change.secondScreen);
          // The effect needs both screens. If one capture failed, the new scene simply appears and
          // the other screen is freed below.
          if (change.captured && capturedNew) {
            RunTransition(effect, change.duration, change.firstScreen, change.secondScreen);
            // RunTransition has freed both screens; without clearing the pointers FreeScreen would
            // free them a second time.
            change.firstScreen = nullptr;
            change.secondScreen = nullptr;
          }
          break;
        }
      }
    }
  }
  // Screens of a skipped transition.
  FreeScreen(change.firstScreen);
  FreeScreen(change.secondScreen);
}

// Goes through the scene's linked actions by sort index and starts those of the given execution
// type, so the sort index decides which action starts first.
void TGScene::StartSceneActions(const TNarravelleObject& scene, int32_t executionType) {
  TObjectList actions;
  scene.GetLinkedObjects(kSceneFieldActions, kSortBySortIndex, actions);
  for (size_t i = 0; i < actions.GetCount(); ++i) {
    const TNarravelleObject& action = actions[i];
    if (action.IsEmpty() || action.GetInt(kActionFieldExecutionType) != executionType) {
      continue;
    }
    // StartAction may return null; such an action has no parts to execute.
    if (THAction* running = StartAction(action)) {
      running->ExecuteActionParts(false, nullptr);
    }
  }
}

// On entry m_menuActive tells whether a menu was shown before, while the local menu flag describes
// the new scene. Playable to menu suspends the game, menu to playable resumes it, and between
// scenes of the same kind neither happens.
void TGScene::ApplySettings() {
  TNarravelleObject game = GetControlGameRecord();
  TGameControlInterface* control = g_GameControl;
  // Kept before the background and scroll area change below. GetSaveState hands out this position
  // while a menu is shown.
  if (!m_menuActive) {
    m_playableScroll = GetScrollPosition();
  }
  LoadBackground();
  LoadBrightnessMap();
  // The field is a percentage: 100 becomes 1.0 and 50 becomes 0.5.
  SetBrightness(static_cast<float>(GetInt(kSceneFieldBrightness)) / 100.0f);
  int32_t width = 0;
  int32_t height = 0;
  if (control != nullptr) {
    control->GetGameSize(width, height);
  }
  SetVisibleSize(width, height);
  // Has to follow LoadBackground, because it takes the size of the new background.
  SetScrollArea(GetRect(kSceneFieldScrollArea), m_background->GetWidth(), m_background->GetHeight());
  SetBorderScrolling(GetBool(kSceneFieldBorderScrolling));

  const bool menu = !IsEmpty() && GetBool(kSceneFieldIsMenu);
  if (menu) {
    // Only the first menu suspends. Restarting the stopwatch for a second menu would lose the
    // pause time counted so far.
    if (!m_menuActive) {
      MenuStopwatch().Restart();
      SuspendRunningActions();
      SuspendRunningAnimations();
      TGText::SuspendRunningTexts();
      const TNarravelleObject dialog = control != nullptr ? control->GetDialog() : TNarravelleObject();
      if (!game.IsEmpty()) {
        // The running dialog is noted before EndDialog, for the return to restart it. With none
        // running the link is cleared, or an older dialog would start instead.
        if (dialog.IsEmpty()) {
          game.ClearLink(kGameFieldInterruptedDialog, true);
        } else {
          game.SetLink(kGameFieldInterruptedDialog, dialog, true);
        }
      }
      if (!dialog.IsEmpty() && control != nullptr) {
        control->EndDialog();
      }
      if (game.GetBool(kGameFieldKeepCharactersDuringMenu)) {
        // This menu's set-up and one more keep the playable scene's
        // characters loaded.
        for (TGCharacter* character : m_characters) {
          // A countdown that is already running is left as it is.
          if (character->GetUnloadCountdown() <= 0) {
            character->SetUnloadCountdown(3);
          }
        }
      }
      // Uses the copy made at the top, since the menu's scroll area has been applied by now.
      m_savedScroll = m_playableScroll;
      m_menuActive = true;
    }
  } else {
    if (m_menuActive) {
      ResumeRunningActions();
      ResumeRunningAnimations();
      TGText::ResumeRunningTexts();
      if (control != nullptr) {
        // A copy: resuming touches no list, but the list is the control's.
        const std::vector<TGCharacter*> characters = control->GetCharacters();
        for (TGCharacter* character : characters) {
          character->ResumeAfterPause();
        }
      }
      if (TGraphicsInterface* graphics = GetGraphicsInterface()) {
        // The captured picture served savegames written from the menu and is not needed in a
        // playable scene.
        graphics->ReleaseCapturedPicture(false);
      }
      const TNarravelleObject dialog = game.GetLinkedObject(kGameFieldInterruptedDialog);
      if (!dialog.IsEmpty()) {
        if (control != nullptr) {
          control->StartDialog(dialog);
        }
        // Cleared after use, so that the next return from a menu does not start the same dialog
        // again.
        game.ClearLink(kGameFieldInterruptedDialog, true);
      }
      m_menuActive = false;
    }
    // Updated by playable scenes only, so under a menu it still names the scene GetSaveState has
    // to save.
    m_playableScene = *this;
  }

  // The saved position waits under menu scenes for the playable scene it
  // belongs to; taken by the menu, the return would centre instead.
  if (!menu && m_savedScroll == TPoint(-1, -1)) {
    // The position (-1, -1) means none is saved, as in a change between two playable scenes.
    if (control != nullptr) {
      control->CenterOnCurrentCharacter();
    }
  } else if (!menu) {
    SetScrollX(static_cast<float>(m_savedScroll.x));
    SetScrollY(static_cast<float>(m_savedScroll.y));
    // The position is used once: one of (120, 0) saved when the menu opened is restored here, and
    // the next change centres again.
    m_savedScroll = TPoint(-1, -1);
  }
  TGText::RestartTalkAnimations(*this);
  if (control == nullptr) {
    return;
  }
  control->UpdateInterfaceLayout(false, nullptr);
  if (menu) {
    const TNarravelleObject cursor = GetLinkedObject(kSceneFieldMenuCursor);
    control->SelectCursor(false, cursor.GetId().objectId, true);
  } else {
    // Brings back the cursor of the command in use; without an active command the cursor is left
    // alone.
    const TNarravelleObject command = game.GetLinkedObject(kGameFieldActiveCommand);
    if (!command.IsEmpty()) {
      control->SelectCursor(false, command.GetId().objectId, false);
    }
  }
}

// Continuing goes before the scene's own file, and a scene with neither is silenced. The true
// arguments fit the fade FinishTransition starts right after.
void TGScene::PlayMusic() {
  TSoundInterface* sound = g_GameControl != nullptr ? g_GameControl->GetSoundInterface() : nullptr;
  if (sound == nullptr) {
    return;
  }
  if (GetBool(kSceneFieldContinueMusic)) {
    sound->KeepMusic();
  } else if (HasMusicFile(*this)) {
    sound->PlaySound(GetPath(kSceneFieldMusic), GetInt(kSceneFieldMusicVolume), GetInt(kSceneFieldMusicBalance), true,
                     eMusicVolume, true);
  } else {
    sound->StopMusic(true);
  }
}

void TGScene::PaintForTransition(int32_t effect) {
  if (TGraphicsInterface* graphics = GetGraphicsInterface()) {
    graphics->BeginFrame();
  }
  Paint();
  if (g_GameControl == nullptr) {
    return;
  }
  // The shift effects move the captured picture; interfaces painted here would slide along with
  // the scene.
  if (effect != eShiftLeft && effect != eShiftRight) {
    g_GameControl->PaintInterfaces();
  }
  g_GameControl->PaintTexts();
}

// Must run before the base class attaches the new scene: unregistering works on the row this
// object still holds, and afterwards the old row would keep the handler.
void THScene::MoveRegistration(const TNarravelleObject& scene) {
  if (!IsEmpty()) {
    UnregisterEventHandler(this);
  }
  // Registers through a copy of the row, since the parameter is const.
  TNarravelleObject row = scene;
  row.RegisterEventHandler(this, kEventFieldChanged);
}

void THScene::ShowScene(const TNarravelleObject& scene, bool transition) {
  // Checked here as well as in the base class, which would keep the old scene while the
  // registration had already moved away from it.
  if (scene.IsEmpty()) {
    return;
  }
  MoveRegistration(scene);
  TGScene::ShowScene(scene, transition);
}

void THScene::ShowSceneWithCharacter(const TNarravelleObject& character, const TNarravelleObject& scene,
                                     bool transition, const TPoint& point, int32_t direction) {
  if (scene.IsEmpty()) {
    return;
  }
  MoveRegistration(scene);
  TGScene::ShowSceneWithCharacter(character, scene, transition, point, direction);
}

void THScene::ShowSceneAtObject(const TNarravelleObject& character, const TNarravelleObject& object, bool transition,
                                int32_t direction) {
  // Found the same way as in the base class, so the handler is registered on the very row that
  // gets attached.
  const TNarravelleObject scene = object.GetParent();
  if (scene.IsEmpty()) {
    return;
  }
  MoveRegistration(scene);
  TGScene::ShowSceneAtObject(character, object, transition, direction);
}
