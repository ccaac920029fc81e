// The debug console's state and keys: layout, the command line and its history, running a line and paging through the
// result lines.
#include "app/console.h"

#include "data/composed_file_manager.h"
#include "graphics/font.h"
#include "graphics/graphics_interface.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "world/animation_listings.h"
#include "world/game_control_interface.h"

#include <algorithm>

#include <SDL_keysym.h>

namespace {

// A key release arrives with its key code raised by this.
constexpr int32_t kReleaseOffset = 10000;
// Ctrl+End asks for this page; the drawing shows the last one there is.
constexpr int32_t kLastOutputPage = 65535;

// The game's resolution; (0, 0) without a game.
TPoint GameResolution(const TGameControlInterface& control) {
  const TNarravelleGame* game = control.GetGame();
  return game != nullptr ? game->GetGameObject().GetPoint(kGameFieldResolution) : TPoint(0, 0);
}

}  // namespace

TConsole::TConsole(TGameControlInterface& control) : m_control(control) { Reset(); }

TConsole::~TConsole() = default;

void TConsole::InitLayout() {
  const int32_t width = GameResolution(m_control).x;
  if (width >= 1024) {
    m_leftMargin = m_topMargin = 30;
  } else if (width >= 800) {
    m_leftMargin = m_topMargin = 20;
  }
  UpdatePopupRows();
}

void TConsole::UpdatePopupRows() {
  int32_t lineHeight = 0;
  if (TFontManager* fonts = m_control.GetFontManager()) {
    int32_t font = m_font;
    fonts->SelectFontByIndex(font);
    lineHeight = fonts->GetLineHeight();
  }
  const int32_t height = GameResolution(m_control).y;
  // A font tall for the game leaves no row below the command line, or less
  // than none; the popup still shows one.
  m_popupRows = lineHeight > 0 ? (height - 3 * lineHeight - m_topMargin) / lineHeight : 0;
  m_popupRows = std::max(m_popupRows, 1);
}

void TConsole::Reset() {
  m_commandLine.clear();
  m_cursor = 0;
  m_scroll = 0;
  m_blinkStopwatch.Restart();
  m_cursorShown = true;
  m_parse = TConsoleParse();
  m_outputPage = 0;
  m_candidateArgument = 0;
  m_sceneArgument = -1;
  m_candidateKinds.assign(1, 0);
  // A fresh line offers nothing until the command words are offered again.
  m_candidates.clear();
  m_matchCount = 0;
  m_firstMatch = 0;
  m_selectedRow = 0;
  m_popupX = m_cursor;
  m_takePopupX = true;
}

void TConsole::SetCommandLine(const wxString& line) {
  m_commandLine = line;
  m_cursor = int32_t(m_commandLine.length());
}

bool TConsole::HandleKey(int32_t character, int32_t key, int32_t modifiers) {
  if (!m_open) {
    if (key != SDLK_TAB || TComposedFileManager::IsPackedGame()) {
      return false;
    }
    m_open = true;
    Reset();
    m_output.Clear();
    OfferCommandWords();
    return true;
  }
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  // Only the left Alt: the right one is AltGr on many keyboards, which types
  // characters.
  const bool alt = (modifiers & KMOD_LALT) != 0;
  const bool popup = m_matchCount != 0;
  const int32_t length = int32_t(m_commandLine.length());
  const wxString before = m_commandLine;
  bool accept = false;
  bool insertedBlank = false;
  // A line brought back from the history arrives with the popup closed; it is
  // not filtered as if it had been typed.
  bool recalled = false;
  switch (key) {
    case SDLK_BACKSPACE:
      if (m_cursor > 0) {
        m_commandLine.erase(size_t(m_cursor - 1), 1);
        --m_cursor;
      }
      break;
    case SDLK_DELETE:
      if (m_cursor < length) {
        m_commandLine.erase(size_t(m_cursor), 1);
      }
      break;
    case SDLK_TAB:
      if (popup) {
        accept = true;
      } else {
        m_open = false;
      }
      break;
    case SDLK_RETURN:
      if (popup) {
        accept = true;
      } else {
        ExecuteLine();
      }
      break;
    case SDLK_ESCAPE:
      if (popup) {
        ClosePopup();
      } else {
        Reset();
      }
      break;
    case SDLK_UP:
      if (alt) {
        StepHistory(true);
        recalled = true;
      } else if (m_selectedRow > 0) {
        --m_selectedRow;
      }
      break;
    case SDLK_DOWN:
      if (alt) {
        StepHistory(false);
        recalled = true;
      } else if (m_selectedRow + 1 < m_matchCount && m_selectedRow + 1 < m_popupRows) {
        ++m_selectedRow;
      }
      break;
    case SDLK_RIGHT:
      m_cursor = std::min(m_cursor + 1, length);
      ClosePopup();
      break;
    case SDLK_LEFT:
      m_cursor = std::max(m_cursor - 1, 0);
      ClosePopup();
      break;
    case SDLK_HOME:
      if (ctrl) {
        ShowFirstPage();
      } else {
        m_cursor = 0;
      }
      break;
    case SDLK_END:
      if (ctrl) {
        ShowLastPage();
      } else {
        m_cursor = length;
      }
      break;
    case SDLK_PAGEUP:
      ShowPreviousPage();
      break;
    case SDLK_PAGEDOWN:
      ShowNextPage();
      break;
    default:
      // The character as a signed 16-bit number: those above U+7FFF insert
      // nothing.
      if (key < kReleaseOffset && int16_t(uint16_t(character & 0xFFFF)) >= 1) {
        m_commandLine.insert(size_t(m_cursor), 1, wxUniChar(uint32_t(character)));
        ++m_cursor;
        insertedBlank = character == ' ';
      }
      break;
  }
  UpdateCompletion(key, !recalled && m_commandLine != before, insertedBlank, accept);
  return true;
}

void TConsole::ExecuteLine() {
  ParseCommandWord();
  ExecuteCommand();
  m_history.push_back(m_commandLine);
  if (m_history.size() > kHistorySize) {
    m_history.pop_front();
  }
  m_historyPosition = 0;
  const TConsoleCommand command = m_parse.command;
  const TConsoleSubCommand subCommand = m_parse.subCommand;
  Reset();
  const bool keepsPopupClosed = command == TConsoleCommand::kPrint || command == TConsoleCommand::kHelp ||
                                (command == TConsoleCommand::kShow && subCommand == TConsoleSubCommand::kTextures);
  if (!keepsPopupClosed) {
    OfferCommandWords();
  }
}

void TConsole::StepHistory(bool back) {
  if (m_history.empty()) {
    return;
  }
  const size_t count = m_history.size();
  if (back) {
    m_historyPosition = m_historyPosition == 0 || m_historyPosition > count ? count - 1 : m_historyPosition - 1;
  } else {
    m_historyPosition = m_historyPosition + 1 >= count ? 0 : m_historyPosition + 1;
  }
  SetCommandLine(m_history[m_historyPosition]);
  ClosePopup();
}

void TConsole::ShowFirstPage() {
  if (m_view == TConsoleView::kOutput) {
    m_outputPage = 0;
  } else {
    m_viewIndex = 0;
  }
}

void TConsole::ShowLastPage() {
  switch (m_view) {
    case TConsoleView::kOutput:
      m_outputPage = kLastOutputPage;
      break;
    case TConsoleView::kTextures: {
      TGraphicsInterface* graphics = GetGraphicsInterface();
      m_viewIndex = std::max(graphics != nullptr ? graphics->GetTexturePageCount() - 1 : 0, 0);
      break;
    }
    case TConsoleView::kAnimationDetails:
      m_viewIndex = std::max(GetRunningAnimationCount() - 1, 0);
      break;
  }
}

void TConsole::ShowPreviousPage() {
  int32_t& page = m_view == TConsoleView::kOutput ? m_outputPage : m_viewIndex;
  page = std::max(page - 1, 0);
}

void TConsole::ShowNextPage() {
  switch (m_view) {
    case TConsoleView::kOutput:
      // The drawing brings a page past the end back to the last one.
      if (m_outputPage < kLastOutputPage) {
        ++m_outputPage;
      }
      break;
    case TConsoleView::kTextures: {
      TGraphicsInterface* graphics = GetGraphicsInterface();
      if (graphics != nullptr && m_viewIndex + 1 < graphics->GetTexturePageCount()) {
        ++m_viewIndex;
      }
      break;
    }
    case TConsoleView::kAnimationDetails:
      if (m_viewIndex + 1 < GetRunningAnimationCount()) {
        ++m_viewIndex;
      }
      break;
  }
}
