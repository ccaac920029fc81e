// The action parts that play, stop and move animations, fade objects, pick
// random values, play sounds, music and videos, change volumes and settings,
// save, load and delete games, run Lua code and start or stop actions.
#include "data/narravelle.h"
#include "data/trace_flags.h"
#include "mmedialib/sound_interface.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "script/lua_glue.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/g_scene.h"
#include "world/game_control_interface.h"
#include "world/owner_animation.h"
#include "world/running_animations.h"

#include <algorithm>
#include <cstdint>

#include <wx/filename.h>
#include <wx/log.h>

namespace {

// Bookmark slots a load or save part may name; -1 is the savegame selected
// on the menu scene.
constexpr int32_t kFirstBookmarkSlot = 0;
constexpr int32_t kLastBookmarkSlot = 99;
// Lies outside the bookmark range on purpose of the checks below: IsBookmarkSlot is false for it,
// so code that accepts it has to test the command as well.
constexpr int32_t kSelectedSavegameSlot = -1;

// The highest value of the speech output modes (text and speech, only
// speech, only text).

TSoundInterface* GetSound() { return g_GameControl != nullptr ? g_GameControl->GetSoundInterface() : nullptr; }

// Empty when the game has no current scene; kPartSetSceneMusic tests for that before it writes.
TNarravelleObject GetCurrentScene() { return GetControlGameRecord().GetLinkedObject(kGameFieldCurrentScene); }

bool IsSceneInitializing() {
  const TGScene* scene = g_GameControl != nullptr ? g_GameControl->GetSceneControl() : nullptr;
  return scene != nullptr && scene->IsInitializing();
}

// The running state (ActiveAnimations row) of an animation; empty when it
// has none.
TNarravelleObject GetActiveAnimation(const TNarravelleObject& animation) {
  TNarravelle* container = animation.GetOwner();
  if (animation.IsEmpty() || container == nullptr) {
    return TNarravelleObject();
  }
  return container->GetActiveObject(kTableActiveAnimations, animation);
}

bool IsBookmarkSlot(int32_t slot) { return slot >= kFirstBookmarkSlot && slot <= kLastBookmarkSlot; }

}  // namespace

// Second half of a waiting part. The caller raises the part-started flag and then asks here: busy
// pauses and leaves the flag up, so the next pass doesn't start the thing again; not busy lowers
// it for the next waiting part. A pause set earlier in the call is not taken back.
void THAction::WaitWhile(bool busy, TCallState& state) {
  if (busy) {
    state.pause = true;
  } else {
    SetBool(kActiveActionFieldPartStarted, false, kSetModeChanged);
  }
}

// Changes the action's own state around the save, because the savegame takes it up as it stands at
// that moment. Without the continue flag the action is finished for good; with it, the part index
// is moved on for the save and put back afterwards.
void THAction::SaveAtPart(int32_t slot, bool continued, int64_t count) {
  if (g_GameControl == nullptr) {
    return;
  }
  if (!continued) {
    // A finished action is left out of the savegame.
    m_finished = true;
    g_GameControl->SaveGameToSlot(slot);
    return;
  }
  // Saved behind this part, so that a loaded game goes on after it.
  const int32_t current = GetInt(kActiveActionFieldPartIndex);
  // With 5 parts, a save at index 2 stores 3. At index 4 the next would be 5, past the last part,
  // so the action counts as finished. The sum is made in 64 bits so that it can't overflow.
  const int64_t next = int64_t(current) + 1;
  SetInt(kActiveActionFieldPartIndex, ToStoredInt(next), kSetModeChanged);
  if (next >= count) {
    m_finished = true;
  }
  g_GameControl->SaveGameToSlot(slot);
  // The running action goes on from its own index. m_finished is not put back here; the bookmark
  // case of ExecuteSavegamePart does that itself.
  SetInt(kActiveActionFieldPartIndex, current, kSetModeChanged);
}

void THAction::RunScript(wxString code) {
  // Break tags become real line ends, which Lua needs: a line comment would otherwise swallow all
  // the code after it. The code is taken by value because it is changed here.
  code.Replace("<br/>", "\n");
  SetLuaGlobalObject("currentAction", *this);
  RunLuaString(code);
  // The script may have ended or removed this action meanwhile; the global
  // is emptied all the same.
  SetLuaGlobalObject("currentAction", TNarravelleObject());
}

void THAction::ExecuteAnimationPart(int32_t command, const TPartArgs& args, TCallState& state) {
  switch (command) {
    case kPartPlayAnimation: {
      // Nonzero int1 stops instead of plays, and this works during a skip too. The target's table
      // decides how: an animation through its owner, a character through its run-time object,
      // anything else not at all.
      if (args.int1 != 0) {
        if (args.target.GetId().tableId == kTableAnimations) {
          StopAnimationForOwner(args.target);
        } else if (args.target.GetId().tableId == kTableCharacters && g_GameControl != nullptr) {
          TGCharacter* character = g_GameControl->GetCharacter(args.target);
          // A character is stopped only if it plays an action animation; whatever else it is
          // showing goes on.
          if (character != nullptr && character->IsPlayingActionAnimation()) {
            character->StopCharacterAnimation(true);
          }
        }
        break;
      }
      if (state.skip) {
        break;
      }
      const bool wait = args.int3 != 0;
      // Same pattern as in WalkCharacter: a waiting part starts the animation on its first pass
      // only, while one that doesn't wait starts it each time it runs.
      if (!wait || !GetBool(kActiveActionFieldPartStarted)) {
        StartAnimationForOwner(args.target, args.int2 == 1);
      }
      if (wait) {
        // Has to come before WaitWhile, which lowers the flag again when the animation is not or
        // no longer busy.
        SetBool(kActiveActionFieldPartStarted, true, kSetModeChanged);
        WaitWhile(IsAnimationBusy(args.target), state);
      }
      break;
    }
    case kPartWaitForAnimation:
      if (!state.skip && IsAnimationBusy(args.target)) {
        state.pause = true;
      }
      break;
    case kPartPreloadAnimation:
      // Unloading is carried out during a skip, preloading is not.
      if (args.int1 != 0) {
        UnloadAnimation(args.target);
      } else if (!state.skip) {
        PreloadAnimation(args.target);
      }
      break;
    case kPartSetFirstFrame:
    case kPartSetLastFrame:
      GetActiveAnimation(args.target)
          .SetInt(command == kPartSetFirstFrame ? kActiveAnimationFieldFirstFrame : kActiveAnimationFieldLastFrame,
                  args.int1, kSetModeChanged);
      break;
    case kPartMoveAnimation: {
      TNarravelleObject animation = args.target;
      if (animation.IsEmpty()) {
        // An action of an animation frame moves the frame's own animation.
        const TNarravelleObject frame = m_dataAction.GetParent();
        if (frame.GetId().tableId == kTableAnimationFrames) {
          animation = frame.GetParent();
        }
      }
      TNarravelleObject active = GetActiveAnimation(animation);
      // Only an animation with a running state has a position to move; for any other the part does
      // nothing.
      if (active.IsEmpty()) {
        break;
      }
      const TPoint position = active.GetPoint(kActiveAnimationFieldPosition);
      // Held in 64 bits, since adding or subtracting two 32-bit values can leave their range;
      // ToStoredInt brings the result back for storing.
      int64_t x = position.x;
      int64_t y = position.y;
      // From (100, 50) with int1 10 and int2 -5, mode 0 gives (10, -5), mode 1 gives (110, 45) and
      // mode 2 gives (90, 55). Any other mode keeps the position.
      switch (args.int3) {
        case 0:
          x = args.int1;
          y = args.int2;
          break;
        case 1:
          x += args.int1;
          y += args.int2;
          break;
        case 2:
          x -= args.int1;
          y -= args.int2;
          break;
        default:
          break;
      }
      active.SetPoint(kActiveAnimationFieldPosition, TPoint(ToStoredInt(x), ToStoredInt(y)), kSetModeChanged);
      break;
    }
    default:
      break;
  }
}

void THAction::ExecuteObjectValuePart(int32_t command, const TPartArgs& args, TCallState& /*state*/) {
  switch (command) {
    case kPartFadeObject: {
      TNarravelleObject object = args.target;
      // Written quietly and before the target, as in kPartFadeCharacter, so that the fade started
      // by the target's change finds its time.
      object.SetInt(kObjectFieldFadeTime, args.int2, kSetModeQuiet);
      object.SetInt(kObjectFieldFadeTarget, ValueOrNumber(args.part, kActionPartFieldObject2, kActionPartFieldInt1),
                    kSetModeChanged);
      break;
    }
    case kPartRandomValue:
      TTValue(&args.target).SetRandomValue(args.int1, args.int2);
      break;
    default:
      break;
  }
}

void THAction::ExecuteSoundPart(int32_t command, const TPartArgs& args, TCallState& state) {
  switch (command) {
    case kPartPlaySound:
    case kPartPlayLoopedSound: {
      TSoundInterface* sound = GetSound();
      if (state.skip || sound == nullptr) {
        break;
      }
      const wxFileName& file = args.part.GetPath(kActionPartFieldPath);
      // The sound is kept only if it really started and int3 is 0; any other int3 leaves it to
      // fade out with the scene.
      if (sound->PlaySound(file, args.int1, args.int2, command == kPartPlayLoopedSound, eSoundVolume, false) &&
          args.int3 == 0) {
        // Not faded out with the scene's sounds.
        sound->KeepSound(file);
      }
      break;
    }
    case kPartStopSound:
      if (TSoundInterface* sound = GetSound()) {
        sound->Stop(args.part.GetPath(kActionPartFieldPath));
      }
      break;
    case kPartWaitForSound:
      if (TSoundInterface* sound = GetSound(); sound != nullptr && !state.skip) {
        if (sound->IsPlaying(args.part.GetPath(kActionPartFieldPath))) {
          state.pause = true;
        }
      }
      break;
    case kPartSetSoundVolume: {
      TSoundInterface* sound = GetSound();
      if (sound == nullptr) {
        break;
      }
      const wxFileName& file = args.part.GetPath(kActionPartFieldPath);
      // A file that is the current scene's music is measured against the music volume, any other
      // against the sound volume, and the same choice is passed on as its kind.
      const bool music = file.SameAs(GetCurrentScene().GetPath(kSceneFieldMusic));
      const int64_t base = music ? sound->GetMusicVolume() : sound->GetSoundVolume();
      // int1 is a percentage of the base: 50 at a base of 80 gives 40. Multiplying comes first
      // because base / 100 in whole numbers would be 0 for any base below 100; the 64-bit base
      // keeps the product from overflowing.
      sound->SetVolume(file, ToStoredInt(base * args.int1 / 100), args.int2, music ? eMusicVolume : eSoundVolume);
      break;
    }
    case kPartSetSceneMusic: {
      TNarravelleObject scene = args.target.IsEmpty() ? GetCurrentScene() : args.target;
      if (scene.IsEmpty()) {
        break;
      }
      // Volume and balance go in quietly before the path, so that the handler which the path's
      // change calls finds them already set.
      scene.SetInt(kSceneFieldMusicVolume, args.int1, kSetModeQuiet);
      scene.SetInt(kSceneFieldMusicBalance, args.int2, kSetModeQuiet);
      const wxFileName& file = args.part.GetPath(kActionPartFieldPath);
      if (!state.skip) {
        // The scene's field handler plays it.
        scene.SetPath(kSceneFieldMusic, file, kSetModeChanged);
        break;
      }
      // The same music needs no new start, so the scene is not noted for the end of the skip; its
      // new volume and balance are stored all the same.
      if (file.SameAs(scene.GetPath(kSceneFieldMusic))) {
        break;
      }
      // The skip starts the music of the scene it ends on, once, at its end.
      if (state.context != nullptr) {
        auto& scenes = state.context->musicScenes;
        // Several parts may set music for one scene during a skip. The search keeps the scene in
        // the list once, and the path stored last is the one that counts.
        if (std::find(scenes.begin(), scenes.end(), scene) == scenes.end()) {
          scenes.push_back(scene);
        }
      }
      // Quiet, so that the field handler does not start music in the middle of the skip.
      scene.SetPath(kSceneFieldMusic, file, kSetModeQuiet);
      break;
    }
    case kPartChangeVolume: {
      TSoundInterface* sound = GetSound();
      // Kinds outside 0 to 2 must be turned away here, because the choice below takes everything
      // that is neither 0 nor 1 for speech.
      if (sound == nullptr || args.int1 < 0 || args.int1 > 2) {
        break;
      }
      // Kinds in the part's order: sound, music, speech.
      int64_t volume = args.int1 == 0   ? sound->GetSoundVolume()
                       : args.int1 == 1 ? sound->GetMusicVolume()
                                        : sound->GetSpeechVolume();
      switch (args.int2) {
        case 0:
          volume = args.int3;
          break;
        case 1:
          volume += args.int3;
          break;
        case 2:
          volume -= args.int3;
          break;
        default:
          break;
      }
      // Keeps the result between 0 and 100: 90 raised by 20 gives 100, and 10 lowered by 30 gives
      // 0.
      const int32_t clamped = int32_t(std::clamp<int64_t>(volume, 0, 100));
      // The arguments stand in the order music, sound, speech, which is not the order of the
      // part's kinds. The two kinds not meant get -1.
      sound->SetVolumes(args.int1 == 1 ? clamped : -1, args.int1 == 0 ? clamped : -1, args.int1 == 2 ? clamped : -1);
      break;
    }
    case kPartPlayVideo:
      if (state.skip || g_GameControl == nullptr) {
        break;
      }
      g_GameControl->PlayVideo(args.part.GetPath(kActionPartFieldPath), args.int1 != 0, args.int2);
      // With int2 at 0 the caller is also told, through the state, to resume the sounds.
      if (args.int2 == 0) {
        state.resumeSounds = true;
      }
      break;
    default:
      break;
  }
}

void THAction::ExecuteSavegamePart(int32_t command, const TPartArgs& args, TCallState& state) {
  switch (command) {
    case kPartLoadSaveAutosave:
    case kPartLoadSaveGame: {
      // The same check as in ChangeCurrentCharacter; it holds for loading and saving alike, and
      // only the warning depends on tracing.
      if (IsSceneInitializing()) {
        if (IsTracing(kTraceActions)) {
          wxLogWarning(command == kPartLoadSaveAutosave
                           ? "'Load/Save autosave' action part of action '%s' (data id: %d) was not executed because "
                             "scene is currently faded."
                           : "'Load/Save game' action part of action '%s' (data id: %d) was not executed because "
                             "scene is currently faded.",
                       m_dataAction.GetName(), m_dataAction.GetId().objectId);
        }
        break;
      }
      const bool save = args.int1 != 0;
      // The two commands use their numbers differently: the autosave has its slot in int2 and the
      // continue flag in int3, the savegame has no slot number and its continue flag in int2.
      const int32_t slot = command == kPartLoadSaveAutosave ? args.int2 : kSelectedSavegameSlot;
      const bool continued = (command == kPartLoadSaveAutosave ? args.int3 : args.int2) != 0;
      if (save) {
        if (command == kPartLoadSaveGame) {
          // Without the continue flag the action ends after saving.
          SaveAtPart(slot, continued, state.count);
        } else if (IsBookmarkSlot(slot)) {
          // The action goes on after a bookmark. An action stopped earlier
          // in this call stays stopped.
          const bool finished = m_finished;
          SaveAtPart(slot, continued, state.count);
          // SaveAtPart marks the action finished without the continue flag or at its last part.
          // That mark is meant for the savegame only, so the earlier value returns once the save
          // is done.
          m_finished = finished;
        }
        break;
      }
      // The load replaces the running actions; nothing touches this row after it.
      state.pause = true;
      // Set before the load, since this object must not be touched after it. The action therefore
      // ends here even if the slot is out of range and no load follows.
      m_finished = true;
      // The command is tested first because the selected savegame's slot, -1, is no bookmark slot.
      if (g_GameControl != nullptr && (command == kPartLoadSaveGame || IsBookmarkSlot(slot))) {
        g_GameControl->LoadSavegameFromSlot(slot);
      }
      break;
    }
    case kPartDeleteSavegame:
      if (g_GameControl != nullptr) {
        g_GameControl->DeleteSavegame(args.int1 != 0 ? args.int2 : kSelectedSavegameSlot);
      }
      break;
    default:
      break;
  }
}

void THAction::ExecuteGamePart(int32_t command, const TPartArgs& args, TCallState& state) {
  switch (command) {
    case kPartSetLanguage: {
      // The game's field handler makes it the current language.
      TNarravelleObject game = GetControlGameRecord();
      if (game.GetLinkedObject(kGameFieldLanguage) != args.target) {
        game.SetLink(kGameFieldLanguage, args.target, true);
      }
      break;
    }
    case kPartSetSpeechMode:
      // A mode outside the range is ignored and the stored one stays.
      if (args.int1 >= 0 && args.int1 <= eOnlyTextOutput) {
        GetControlGameRecord().SetInt(kGameFieldTextOutputMode, args.int1, kSetModeChanged);
      }
      break;
    case kPartRunScript:
      // Takes the code from the linked script row, while kPartRunLua takes it from the part
      // itself; both run through RunScript.
      if (!args.target.IsEmpty()) {
        RunScript(args.target.GetString(kScriptFieldText));
      }
      break;
    case kPartRunLua:
      RunScript(args.part.GetString(kActionPartFieldString));
      break;
    case kPartStartAction: {
      if (args.int1 != 0) {
        StopAction(args.target, true);
        break;
      }
      THAction* started = StartAction(args.target);
      // During a skip the started action's parts are run at once, in skip mode and with the same
      // context, so that the characters, scenes and music they change are gathered with those of
      // this action. Otherwise starting it is all that happens here.
      if (state.skip && started != nullptr) {
        started->ExecuteActionParts(true, state.context);
      }
      break;
    }
    default:
      break;
  }
}
