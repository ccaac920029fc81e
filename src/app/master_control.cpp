#include "app/master_control.h"

#include <algorithm>

#include "app/cursor_control.h"
#include "graphics/font.h"
#include "graphics/graphics_interface.h"
#include "mmedialib/sound_interface.h"
#include "schema/narravelle_game.h"
#include "script/lua_glue.h"
#include "world/g_interface.h"

TMasterControl::TMasterControl(std::unique_ptr<TSoundInterface> sound)
    : m_cursorControl(std::make_unique<TCursorControl>()),
      m_sound(sound != nullptr ? std::move(sound) : CreateSoundSystem()),
      m_fontManager(std::make_unique<TFontManager>()) {}

TMasterControl::~TMasterControl() {
  m_cursorControl.reset();
  m_fontManager.reset();
  m_sound.reset();
  DeleteInterfaces();
}

void TMasterControl::AddInterface(std::unique_ptr<THInterface> interface) {
  if (interface == nullptr) {
    return;
  }
  m_interfaceList.push_back(interface.get());
  m_interfaces.push_back(std::move(interface));
}

void TMasterControl::DeleteInterfaces() {
  m_shownInterfaces.clear();
  m_interfaceList.clear();
  m_interfaces.clear();
}

void TMasterControl::HandleSignal(const TSignalMessage& message, TSignalMessage& reply) {
  reply.id = 0;
  switch (message.id) {
    case eSigLoadingProgress:
      // The loading control advances and paints its bar here once it exists.
      break;
    case eSigUpdate:
      Update();
      break;
    case eSigPaintInterfaces:
      PaintInterfaces();
      break;
    case eSigPaintScene:
      Paint(false);
      break;
    default:
      break;
  }
}

void TMasterControl::HandleMouseEvent(int32_t code, const TPoint& point) {
  if (!m_mouseEventHandler.empty() &&
      std::find(m_mouseEventCodes.begin(), m_mouseEventCodes.end(), code) != m_mouseEventCodes.end()) {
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
  TGraphicsInterface* graphics = GetGraphicsInterface();
  if (beginAndEnd && graphics != nullptr) {
    graphics->BeginFrame();
  }
  if (m_scenePaintControl != nullptr) {
    m_scenePaintControl->Paint();
  }
  PaintInterfaces();
  // Layers above the interfaces: the blocking text or the dialog, then the
  // console and the cursor. The action text joins them above the cursor.
  if (m_scenePaintControl != nullptr && m_scenePaintControl->IsVisible() && !PaintTexts()) {
    MakeCurrent();
    PaintDialog();
  }
  MakeCurrent();
  PaintConsole();
  if (m_cursorControl->IsVisible()) {
    m_cursorControl->Paint();
  }
  if (beginAndEnd && graphics != nullptr) {
    graphics->EndFrame();
  }
}

void TMasterControl::PaintInterfaces() {
  // The shown interfaces paint themselves here, the last of the list first,
  // once the game's interfaces exist.
}

bool TMasterControl::TakeDiscardMouseEvent() {
  const bool discard = m_discardNextMouseEvent;
  m_discardNextMouseEvent = false;
  return discard;
}

void TMasterControl::SetMouseEventHandler(const wxString& name, const std::vector<int32_t>& codes) {
  m_mouseEventHandler = name;
  m_mouseEventCodes = codes;
}
