// The script host of the running player, which reaches the game control, the renderer, the window and the running
// lists.
#include "app/game_script_host.h"

#include "app/game_control.h"
#include "app/player.h"
#include "graphics/graphics_interface.h"
#include "graphics/picture_io.h"
#include "mmedialib/sound_interface.h"
#include "mmedialib/steam_sdk.h"
#include "script/script_host.h"
#include "world/g_action.h"
#include "world/g_animation.h"
#include "world/g_text.h"
#include "world/owner_animation.h"
#include "world/running_animations.h"

#include <SDL.h>

namespace {

// Passes what scripts ask for to the game control, the renderer, the sound, Steam and the running
// lists, and turns their results into plain values for the script side. The services are looked up
// when a command runs, not stored, so the host can stay installed while they come and go. A
// missing service makes a command do nothing or return a fallback such as an empty object, 0, -1
// or false. Handlers and hooks are passed on by name to the lists or the control that keep them.
TSoundInterface* Sound() {
  TGameControl* control = GetGameControl();
  return control != nullptr ? control->GetSoundInterface() : nullptr;
}

// Null both without a game control and when the control has no Steam interface, so callers need a
// single check.
TSteamSDK* Steam() {
  TGameControl* control = GetGameControl();
  return control != nullptr ? control->GetSteamSDK() : nullptr;
}

// Adds no data of its own, which is why one static instance is enough for installing it
// repeatedly.
class TGameScriptHost : public TScriptHost {
 public:
  // The global function must be named with the two colons, since the plain name would find this
  // method. The cast copies only the data object out of the running action, so the script holds no
  // pointer to it. An action that did not start gives an empty object.
  TNarravelleObject StartAction(const TNarravelleObject& action) override {
    const THAction* started = ::StartAction(action);
    return started != nullptr ? TNarravelleObject(static_cast<const TNarravelleObject&>(*started))
                              : TNarravelleObject();
  }

  void StopAction(const TNarravelleObject& action) override { ::StopAction(action, true); }

  // As with actions, the script gets a copy of the started animation's data object, or an empty
  // one when nothing started.
  TNarravelleObject StartAnimation(const TNarravelleObject& animation, bool reverse) override {
    const TGAnimation* started = StartAnimationForOwner(animation, reverse);
    return started != nullptr ? TNarravelleObject(static_cast<const TNarravelleObject&>(*started))
                              : TNarravelleObject();
  }

  void StopAnimation(const TNarravelleObject& animation) override { StopAnimationForOwner(animation); }

  // Types other than music and sound read the speech volume. A result of 0 can also mean that
  // there is no sound interface.
  int32_t GetVolume(int32_t type) override {
    const TSoundInterface* sound = Sound();
    if (sound == nullptr) {
      return 0;
    }
    switch (type) {
      case kScriptVolumeMusic:
        return sound->GetMusicVolume();
      case kScriptVolumeSound:
        return sound->GetSoundVolume();
      default:
        return sound->GetSpeechVolume();
    }
  }

  // The three volumes are set together, so a script that changes one must pass the current values
  // of the other two.
  void SetVolumes(int32_t music, int32_t sound, int32_t speech) override {
    if (TSoundInterface* interface = Sound()) {
      interface->SetVolumes(music, sound, speech);
    }
  }

  // Gives the position the control has recorded, without asking SDL. Without a control it is (-1,
  // -1), the same value that the input uses for no position.
  TPoint GetCursorPosition() override {
    TGameControl* control = GetGameControl();
    return control != nullptr ? control->GetLastMousePosition() : TPoint(-1, -1);
  }

  TRect GetGameViewport() override { return GameViewport; }

  TSize GetWindowSize() override {
    const SDL_Surface* screen = SDL_GetVideoSurface();
    // SDL has no video surface until a video mode is set, so the size falls back to the default
    // one.
    return screen != nullptr ? TSize(screen->w, screen->h) : TSize();
  }

  void WarpMouse(int32_t x, int32_t y) override {
    if (SDL_GetVideoSurface() != nullptr) {
      // SDL takes 16-bit unsigned coordinates and the cast keeps only the low 16 bits, so callers
      // must pass 0 to 65535: -1 would become 65535.
      SDL_WarpMouse(Uint16(x), Uint16(y));
    }
  }

  // The two failures are kept apart: a missing renderer or a failed capture never reaches the
  // file, while a failed save means that the picture existed but could not be written.
  TScreenshotResult SaveScreenshot(const wxString& path) override {
    TGraphicsInterface* graphics = GetGraphicsInterface();
    TPictureIO picture;
    if (graphics == nullptr || !graphics->TakeScreenshot(picture)) {
      return TScreenshotResult::kCaptureFailed;
    }
    return picture.SavePNG(wxFileName(path)) ? TScreenshotResult::kSaved : TScreenshotResult::kSaveFailed;
  }

  // The renderer keeps this picture until ReleaseScreenshot, unlike SaveScreenshot, whose picture
  // is local and ends with the call.
  void KeepScreenshot() override {
    if (TGraphicsInterface* graphics = GetGraphicsInterface()) {
      graphics->CaptureScreen(true);
    }
  }

  void ReleaseScreenshot() override {
    if (TGraphicsInterface* graphics = GetGraphicsInterface()) {
      graphics->ReleaseCapturedPicture(true);
    }
  }

  // The animation and text handlers are set even without a game control. The main loop and mouse
  // handlers belong to the control, so without one they are dropped. The codes matter only for the
  // mouse event.
  void SetEventHandler(TScriptEvent event, const wxString& name, const std::vector<int32_t>& codes) override {
    TGameControl* control = GetGameControl();
    switch (event) {
      case kScriptEventAnimationStarted:
        SetAnimationStartedHandler(name);
        break;
      case kScriptEventAnimationStopped:
        SetAnimationStoppedHandler(name);
        break;
      case kScriptEventTextStarted:
        SetTextStartedHandler(name);
        break;
      case kScriptEventTextStopped:
        SetTextStoppedHandler(name);
        break;
      case kScriptEventMainLoop:
        if (control != nullptr) {
          control->SetMainLoopHandler(name);
        }
        break;
      case kScriptEventMouse:
        if (control != nullptr) {
          control->SetMouseEventHandler(name, codes);
        }
        break;
    }
  }

  // Any hook other than the text position is taken as the action text hook, so a new kind of hook
  // needs its own branch here.
  void SetHookFunction(TScriptHook hook, const wxString& name) override {
    if (hook == kScriptHookTextPosition) {
      SetTextPositionHook(name);
    } else if (TGameControl* control = GetGameControl()) {
      control->SetActionTextHook(name);
    }
  }

  // Without Steam the result is -1, which a script cannot tell from a stat that holds -1.
  int32_t GetSteamStat(const wxString& name) override {
    TSteamSDK* steam = Steam();
    return steam != nullptr ? steam->GetStat(name) : -1;
  }

  bool SetSteamStat(const wxString& name, int32_t value) override {
    TSteamSDK* steam = Steam();
    return steam != nullptr && steam->SetStat(name, value);
  }

  bool ResetSteamStats(bool achievementsToo) override {
    TSteamSDK* steam = Steam();
    return steam != nullptr && steam->ResetAllStats(achievementsToo);
  }

  // False means either that Steam reports no achievement or that there is no Steam interface.
  bool GetSteamAchievement(const wxString& name) override {
    TSteamSDK* steam = Steam();
    return steam != nullptr && steam->GetAchievement(name);
  }

  bool SetSteamAchievement(const wxString& name) override {
    TSteamSDK* steam = Steam();
    return steam != nullptr && steam->SetAchievement(name);
  }

  bool ClearSteamAchievement(const wxString& name) override {
    TSteamSDK* steam = Steam();
    return steam != nullptr && steam->ClearAchievement(name);
  }
};

// Static, because the script side is given its address and may use it until the host is removed.
TGameScriptHost g_gameScriptHost;

}  // namespace

void InstallGameScriptHost() { SetScriptHost(&g_gameScriptHost); }

// The host goes first, then the empty names replace those of script functions in the animation and
// text lists, which would otherwise outlast the script state. Handlers held by the game control
// are not touched here.
void RemoveGameScriptHost() {
  SetScriptHost(nullptr);
  SetAnimationStartedHandler(wxString());
  SetAnimationStoppedHandler(wxString());
  SetTextStartedHandler(wxString());
  SetTextStoppedHandler(wxString());
  SetTextPositionHook(wxString());
}
