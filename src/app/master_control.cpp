// The master control: the game's services and interfaces, its messages, mouse events, painting the overlays and the
// action text, videos, screen shake and the loading screen.
#include "app/master_control.h"

#include "app/cursor_control.h"
#include "graphics/font.h"
#include "graphics/graphics_interface.h"
#include "mmedialib/movie_ffmpeg.h"
#include "mmedialib/sound_interface.h"
#include "mmedialib/steam_sdk.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/narravelle_game.h"
#include "script/lua_glue.h"
#include "world/g_interface.h"

#include <algorithm>
#include <cstdlib>

#include <wx/filename.h>

namespace {

// Action-text modes of game int 588.
// Video kinds of PlayVideo.
constexpr int32_t kVideoResumeSounds = 1;
constexpr int32_t kVideoStopSounds = 2;

// An empty record stands in for a missing game, so callers can test IsEmpty instead of a pointer.
TNarravelleObject GameRecordOf(const TNarravelleGame* game) {
  return game != nullptr ? game->GetGameObject() : TNarravelleObject();
}

}  // namespace

// A sound system passed in is taken over; with null the control creates its own.
TMasterControl::TMasterControl(std::unique_ptr<TSoundInterface> sound)
    : m_cursorControl(std::make_unique<TCursorControl>()),
      m_loadingControl(std::make_unique<TLoadingControl>()),
      m_sound(sound != nullptr ? std::move(sound) : CreateSoundSystem()),
      m_fontManager(std::make_unique<TFontManager>()),
      m_steam(std::make_unique<TSteamSDK>()) {}

TMasterControl::~TMasterControl() {
  // The explicit resets set the order of destruction here, whatever the order in which the members
  // are declared. The interfaces go last.
  m_cursorControl.reset();
  m_loadingControl.reset();
  m_fontManager.reset();
  m_sound.reset();
  m_steam.reset();
  DeleteInterfaces();
}

void TMasterControl::AddInterface(std::unique_ptr<THInterface> interface) {
  if (interface == nullptr) {
    return;
  }
  // m_interfaces owns the objects, while this list holds plain pointers to them. The pointer must
  // be taken before the move below, which leaves the parameter null.
  m_interfaceList.push_back(interface.get());
  m_interfaces.push_back(std::move(interface));
}

void TMasterControl::DeleteInterfaces() {
  // The lists of plain pointers are emptied before the owning one, so neither is left pointing at
  // a deleted interface.
  m_shownInterfaces.clear();
  m_interfaceList.clear();
  m_interfaces.clear();
}

void TMasterControl::HandleSignal(const TSignalMessage& message, TSignalMessage& reply) {
  reply.id = 0;
  switch (message.id) {
    case eSigLoadingProgress:
      if (m_loadingControl != nullptr) {
        // The parameters are the steps done and their total. The screen is painted at once, as a
        // frame of its own, because the load that sends this message is still running.
        m_loadingControl->SetProgress(message.param0, message.param1);
        TGraphicsInterface* graphics = GetGraphicsInterface();
        if (graphics != nullptr) {
          graphics->BeginFrame();
        }
        m_loadingControl->Paint();
        if (graphics != nullptr) {
          graphics->EndFrame();
        }
      }
      break;
    case eSigUpdate:
      Update();
      break;
    case eSigPaintInterfaces:
      PaintInterfaces();
      break;
    case eSigPaintScene:
      // No frame is begun or ended here, unlike for the loading progress above.
      Paint(false);
      break;
    default:
      break;
  }
}

void TMasterControl::HandleMouseEvent(int32_t code, const TPoint& point) {
  if (!m_mouseEventHandler.empty() &&
      std::find(m_mouseEventCodes.begin(), m_mouseEventCodes.end(), code) != m_mouseEventCodes.end()) {
    // The handler runs in addition to the built-in handling below, not instead of it. It is called
    // before m_mousePosition changes, so the new point is passed as an argument.
    CallLuaMouseHandler(m_mouseEventHandler, code, point);
  }
  m_mousePosition = point;
  switch (code) {
    case eEvtMouseMove:
      OnMouseMove(point);
      break;
    case eEvtMouseLeftButtonDoubleClick:
      OnMouseClick(point, eClickLeftDouble);
      break;
    case eEvtMouseLeftButtonDown:
      OnMouseDown(point, 0);
      break;
    case eEvtMouseLeftButtonUp:
      OnMouseClick(point, eClickLeft);
      break;
    case eEvtMouseLeftButtonHold:
      OnMouseClick(point, eClickLeftAfterHold);
      break;
    case eEvtMouseLeftButtonHolding:
      OnMouseHolding(point);
      break;
    case eEvtMouseRightButtonDown:
      OnMouseDown(point, 1);
      break;
    case eEvtMouseRightButtonUp:
      OnMouseClick(point, eClickRight);
      break;
    default:
      // Middle button, wheel and right double click reach only the Lua handler.
      break;
  }
}

void TMasterControl::Paint(bool beginAndEnd) {
  // The shake moves only the painted scene; between frames its scroll
  // position is the unshaken one.
  const bool shaking = m_shakeActive && m_scenePaintControl != nullptr;
  TPoint unshaken;
  double exactX = 0.0, exactY = 0.0;
  if (shaking) {
    unshaken = m_scenePaintControl->GetScrollPosition();
    // The exact position is saved beside the whole-pixel one because restoring only the latter
    // would lose the fraction of a scroll in progress.
    m_scenePaintControl->GetExactScrollPosition(exactX, exactY);
    // The offset changes only once the period has passed; frames in between reuse the last one.
    if (m_shakeStopwatch.GetElapsed() > m_shakePeriod) {
      DrawShakeOffset();
      m_shakeStopwatch.Restart();
    }
    m_scenePaintControl->SetScrollPosition(TPoint(unshaken.x - m_shakeOffset.x, unshaken.y - m_shakeOffset.y));
  }
  TGraphicsInterface* graphics = GetGraphicsInterface();
  if (beginAndEnd && graphics != nullptr) {
    graphics->BeginFrame();
  }
  if (m_scenePaintControl != nullptr) {
    m_scenePaintControl->Paint();
  }
  PaintInterfaces();
  bool actionTextPainted = false;
  // When PaintTexts returns true, neither the dialog nor the action text is painted, and the
  // console and cursor follow further down.
  if (m_scenePaintControl != nullptr && m_scenePaintControl->IsVisible() && !PaintTexts()) {
    MakeCurrent();
    const TNarravelleObject game = GameRecordOf(m_game);
    // Without a game there is nothing to name.
    const int32_t mode = game.IsEmpty() ? eDrawNoActionText : game.GetInt(kGameFieldActionTextMode);
    // PaintDialog stands first so that the dialog is painted even when the action text is off or
    // the cursor hidden. A painted dialog suppresses the action text.
    if (!PaintDialog() && mode != eDrawNoActionText && IsCursorShown()) {
      PaintActionText(game, mode);
      actionTextPainted = true;
    }
  }
  // PaintActionText paints the console and the cursor itself, so the flag keeps them from being
  // painted twice in a frame.
  if (!actionTextPainted) {
    MakeCurrent();
    PaintConsole();
    if (IsCursorShown()) {
      PaintCursor();
    }
  }
  if (beginAndEnd && graphics != nullptr) {
    graphics->EndFrame();
  }
  if (shaking) {
    // The shake offset is taken back here; without this step each frame would start from the
    // shaken position and the scene would drift.
    m_scenePaintControl->SetExactScrollPosition(exactX, exactY);
  }
}

void TMasterControl::PaintActionText(const TNarravelleObject& game, int32_t mode) {
  // The console and the cursor choose fonts of their own, so the action
  // text's font is chosen only after them.
  PaintConsole();
  // The visibility needs no test here, since Paint calls this method only while the cursor is
  // shown.
  PaintCursor();
  m_fontManager->SelectFont(game.GetLinkedObject(kGameFieldActionTextFont));
  // A Lua hook, when one is set, replaces the text built from the command state.
  const wxString text = m_actionTextHook.empty() ? m_commandState.BuildActionText()
                                                 : CallLuaStringHook(m_actionTextHook, m_mousePosition);
  const TSize size = m_fontManager->GetTextSize(text);
  TPoint position;
  if (mode == eDrawActionTextAtCurrentPos) {
    position = GetActionTextPosition();
    // Text that would run past the right or bottom edge is moved back to end there: at 700 with a
    // width of 200 in a game 800 wide, it starts at 600.
    if (position.x + size.width > m_gameWidth) {
      position.x = m_gameWidth - size.width;
    }
    if (position.y + size.height > m_gameHeight) {
      position.y = m_gameHeight - size.height;
    }
  } else if (mode == eDrawActionTextAtRect) {
    const TRect rect = game.GetRect(kGameFieldActionTextRect);
    // The text is centred across the rectangle and starts at its top: x 100, width 400 and a text
    // of 150 give 100 + 200 - 75 = 225.
    position = TPoint(rect.x + (rect.width >> 1) - (size.width >> 1), rect.y);
  }
  m_fontManager->DrawText(text, 0, position, 1.0f);
}

bool TMasterControl::IsCursorShown() const { return m_cursorControl->IsVisible(); }

void TMasterControl::PaintCursor() { m_cursorControl->Paint(); }

TPoint TMasterControl::GetActionTextPosition() const { return m_cursorControl->GetActionTextPosition(); }

void TMasterControl::PaintInterfaces() {
  const TNarravelleObject game = GameRecordOf(m_game);
  if (game.IsEmpty() || game.GetBool(kGameFieldInterfacesHidden)) {
    return;
  }
  const TNarravelleObject scene = game.GetLinkedObject(kGameFieldCurrentScene);
  // Without a current scene no interface is drawn. The menu flag of a scene counts only if the
  // game asks for interfaces to be hidden on menus.
  if (scene.IsEmpty() || (game.GetBool(kGameFieldHideInterfacesOnMenu) && scene.GetBool(kSceneFieldIsMenu))) {
    return;
  }
  // The first of the list is drawn last, on top. A copy, so that a paint
  // that changes the shown list cannot break the walk.
  const std::vector<TGInterface*> shown = m_shownInterfaces;
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    (*it)->Paint();
  }
}

bool TMasterControl::PlayVideo(const wxFileName& file, bool flag, int32_t kind) {
  // This test comes before any side effect, so a refused video leaves the sounds and the picture
  // alone.
  if (!m_videosEnabled || file.GetFullPath().empty()) {
    return false;
  }
  PrepareVideoPlayer();
  // The last game frame stays behind the video.
  TGraphicsInterface* graphics = GetGraphicsInterface();
  if (graphics != nullptr) {
    graphics->BeginFrame();
  }
  if (m_scenePaintControl != nullptr) {
    m_scenePaintControl->Paint();
  }
  PaintInterfaces();
  MakeCurrent();
  const TNarravelleObject game = GameRecordOf(m_game);
  TNarravelleObject font = game.GetLinkedObject(kGameFieldSubtitleFont);
  // A game without a subtitle font shows its subtitles in the action text font.
  if (font.IsEmpty()) {
    font = game.GetLinkedObject(kGameFieldActionTextFont);
  }
  m_fontManager->SelectFont(font);
  const TPoint subtitlePosition = game.GetPoint(kGameFieldSubtitlePosition);
  if (m_sound != nullptr) {
    // Kind 2 stops the sounds for good and the others pause them. Only kind 1 resumes them
    // afterwards; after any other kind this method leaves them paused.
    if (kind == kVideoStopSounds) {
      m_sound->StopAll();
    } else {
      m_sound->PauseAll();
    }
  }
  const bool result =
      RunVideoPlayer(file, m_sound.get(), m_fontManager.get(), subtitlePosition.x, subtitlePosition.y,
                     game.GetString(kGameFieldSubtitleLanguage), game.GetString(kGameFieldAudioLanguage),
                     game.GetBool(kGameFieldVideosScrambled), true, flag);
  if (m_sound != nullptr && kind == kVideoResumeSounds) {
    m_sound->ResumeAll();
  }
  // Closing the window while a video plays ends the game as well.
  if (TakeVideoPlayerQuit()) {
    RequestQuit();
  }
  return result;
}

void TMasterControl::StartScreenShake(int32_t amplitude, int32_t period) {
  m_shakeAmplitude = amplitude;
  m_shakeActive = true;
  m_shakePeriod = period > 0 ? period : 1;
  // The first offset is drawn at once, so the shake shows from the next painted frame and not only
  // after a full period.
  DrawShakeOffset();
  m_shakeStopwatch.Restart();
}

void TMasterControl::DrawShakeOffset() {
  // The range is twice the amplitude; without one there is no range to take
  // a remainder of.
  if (m_shakeAmplitude <= 0) {
    m_shakeOffset = TPoint(0, 0);
    return;
  }
  // Doubling is capped because a large amplitude would overflow. An amplitude of 5 gives a range
  // of 10 and offsets from -5 to 4.
  const int32_t range = m_shakeAmplitude > INT32_MAX / 2 ? INT32_MAX : 2 * m_shakeAmplitude;
  const int32_t x = std::rand() % range - m_shakeAmplitude;
  const int32_t y = std::rand() % range - m_shakeAmplitude;
  m_shakeOffset = TPoint(x, y);
}

void TMasterControl::StartLoadingScreen() {
  if (m_loadingControl == nullptr) {
    return;
  }
  // The size is filled in only now because the settings are read before the game's resolution is
  // applied. LoadGame therefore sets the game size before it calls this, or the pictures would be
  // centred on an old size.
  m_loadingScreen.screenWidth = m_gameWidth;
  m_loadingScreen.screenHeight = m_gameHeight;
  m_loadingControl->Setup(m_loadingScreen, m_sound.get());
}

bool TMasterControl::TakeDiscardMouseEvent() {
  const bool discard = m_discardNextMouseEvent;
  // Reading clears the flag, so one request discards the click of one frame at most.
  m_discardNextMouseEvent = false;
  return discard;
}

void TMasterControl::SetMouseEventHandler(const wxString& name, const std::vector<int32_t>& codes) {
  // The new name and codes replace the earlier ones, so one handler is in force at a time; an
  // empty name turns it off.
  m_mouseEventHandler = name;
  m_mouseEventCodes = codes;
}
