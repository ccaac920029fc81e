// Drawing the debug console over the game: the command line with its cursor, the result pages, the texture and
// animation views and the completion popup.
#include "app/console.h"
#include "graphics/font.h"
#include "graphics/graphics_interface.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/narravelle_game.h"
#include "world/animation_listings.h"
#include "world/game_control_interface.h"

#include <algorithm>

namespace {

// The popup's colours, red in the low byte.
constexpr uint32_t kPopupBackground = 0x00000000;
constexpr uint32_t kPopupSelection = 0x000000D0;
constexpr uint32_t kPopupGrey = 0x00A0A0A0;
constexpr float kPopupAlpha = 0.7f;
constexpr float kSelectionAlpha = 0.9f;
// The cursor shows and hides again after this long.
constexpr int32_t kBlinkMs = 400;
// Left-aligned text.

int32_t TextWidth(const TFontManager& fonts, const wxString& text) { return fonts.GetTextSize(text).width; }

}  // namespace

void TConsole::Draw() {
  if (!m_open) {
    return;
  }
  TFontManager* fonts = m_control.GetFontManager();
  TGraphicsInterface* graphics = GetGraphicsInterface();
  const TNarravelleGame* game = m_control.GetGame();
  if (fonts == nullptr || graphics == nullptr || game == nullptr) {
    return;
  }
  // The caller has made the full-screen layer current, as for every overlay.
  int32_t font = m_font;
  fonts->SelectFontByIndex(font);
  // Without a font there are no lines to step by; one pixel keeps the page
  // arithmetic defined.
  const int32_t h = std::max(fonts->GetLineHeight(), 1);
  const TPoint size = game->GetGameObject().GetPoint(kGameFieldResolution);
  DrawCommandLine(*fonts, *graphics, size.x, h);
  switch (m_view) {
    case TConsoleView::kOutput:
      DrawOutput(*fonts, *graphics, size.x, size.y, h);
      break;
    case TConsoleView::kTextures:
      DrawTextureView(*fonts, *graphics, h);
      break;
    case TConsoleView::kAnimationDetails:
      DrawAnimationView(*fonts, h);
      break;
  }
  if (m_matchCount != 0) {
    DrawPopup(*fonts, *graphics, h);
  }
}

void TConsole::DrawCommandLine(TFontManager& fonts, TGraphicsInterface& graphics, int32_t width, int32_t h) {
  const wxString beforeCursor = m_commandLine.Left(size_t(std::max(m_cursor, 0)));
  const int32_t textWidth = TextWidth(fonts, beforeCursor);
  // The line moves by half a screen when the cursor nears the right edge, and
  // back when it returns towards the left, never past the line's start.
  if (textWidth - m_scroll > int32_t(0.8 * width)) {
    m_scroll += width / 2;
  } else if (textWidth - m_scroll < int32_t(0.2 * width)) {
    if (m_scroll > 0) {
      m_scroll -= width / 2;
    }
    m_scroll = std::max(m_scroll, 0);
  }
  graphics.FillRect(TRect(0, m_topMargin, width, h), m_commandBackgroundColour, m_commandBackgroundAlpha);
  const int32_t promptX = m_leftMargin - m_scroll;
  fonts.DrawText(">", eAlignLeft, TPoint(promptX, m_topMargin), m_textAlpha);
  const int32_t lineX = promptX + TextWidth(fonts, "> ");
  fonts.DrawText(m_commandLine, eAlignLeft, TPoint(lineX, m_topMargin), m_textAlpha);
  if (m_blinkStopwatch.GetElapsed() > kBlinkMs) {
    m_blinkStopwatch.Restart();
    m_cursorShown = !m_cursorShown;
  }
  const int32_t cursorX = lineX + textWidth;
  if (m_cursorShown) {
    fonts.DrawText("_", eAlignLeft, TPoint(cursorX, m_topMargin), m_textAlpha);
  }
  if (m_takePopupX) {
    m_popupX = cursorX;
    m_takePopupX = false;
  }
}

void TConsole::DrawOutput(TFontManager& fonts, TGraphicsInterface& graphics, int32_t width, int32_t height, int32_t h) {
  const int32_t top = m_topMargin + h;
  // A font tall for the game leaves no whole line; one line per page keeps
  // the output readable page by page.
  const int64_t perPage = std::max<int64_t>((height - h - m_topMargin) / h, 1);
  const int64_t count = int64_t(m_output.GetCount());
  // Ctrl+End and paging past the end land here on the last page.
  if (perPage * m_outputPage >= count) {
    m_outputPage = int32_t(std::max<int64_t>((count - 1) / perPage, 0));
  }
  if (count == 0) {
    return;
  }
  const wxString indicator = wxString::Format("Page %d/%lld", m_outputPage + 1, (count + perPage - 1) / perPage);
  fonts.DrawText(indicator, eAlignLeft, TPoint(width - m_leftMargin - TextWidth(fonts, indicator), m_topMargin),
                 m_textAlpha);
  const int64_t first = perPage * m_outputPage;
  const int64_t shown = std::min(count - first, perPage);
  graphics.FillRect(TRect(0, top, width, int32_t(shown * h)), m_backgroundColour, m_backgroundAlpha);
  for (int64_t i = 0; i < shown; ++i) {
    fonts.DrawText(m_output[size_t(first + i)], eAlignLeft, TPoint(m_leftMargin, top + int32_t(i) * h), m_textAlpha);
  }
}

void TConsole::DrawTextureView(TFontManager& fonts, TGraphicsInterface& graphics, int32_t h) {
  TPoint position(m_leftMargin, m_topMargin + h);
  fonts.DrawText(wxString::Format("Texture Index: %d/%d", m_viewIndex + 1, graphics.GetTexturePageCount()), eAlignLeft,
                 position, m_textAlpha);
  position.y += h;
  wxString statistics;
  if (graphics.DrawTexturePage(m_viewIndex, position, m_backgroundColour, m_backgroundAlpha, statistics)) {
    fonts.DrawText(statistics, eAlignLeft, position, m_textAlpha);
  } else {
    fonts.DrawText("Texture Is Empty", eAlignLeft, position, m_textAlpha);
  }
}

void TConsole::DrawAnimationView(TFontManager& fonts, int32_t h) {
  const int32_t count = GetRunningAnimationCount();
  if (m_viewIndex >= count) {
    m_viewIndex = count - 1;
  }
  TPoint position(m_leftMargin, m_topMargin + h);
  fonts.DrawText(wxString::Format("Animation: %d/%d", m_viewIndex + 1, count), eAlignLeft, position, m_textAlpha);
  position.y += h;
  wxArrayString lines;
  DrawRunningAnimationDetails(m_viewIndex, position, m_backgroundColour, m_backgroundAlpha, lines, true);
  lines.Add(wxString());
  lines.Add(ConsoleAnimationMemoryLine());
  for (const wxString& line : lines) {
    fonts.DrawText(line, eAlignLeft, position, m_textAlpha);
    position.y += h;
  }
}

void TConsole::DrawPopup(TFontManager& fonts, TGraphicsInterface& graphics, int32_t h) {
  const int32_t available = std::max(int32_t(m_candidates.size()) - m_firstMatch, 0);
  const int32_t rows = std::min({m_matchCount, m_popupRows, available});
  if (rows <= 0 || m_firstMatch < 0) {
    return;
  }
  const bool more = m_matchCount > m_popupRows;
  int32_t width = 0;
  for (int32_t i = 0; i < rows; ++i) {
    width = std::max(width, TextWidth(fonts, m_candidates[size_t(m_firstMatch + i)]));
  }
  const int32_t height = h * rows + (more ? h : 0);
  const int32_t x0 = m_popupX;
  const int32_t y0 = m_topMargin + h + 2;
  graphics.DrawRect(TRect(x0 - 1, y0 - 1, width + 2, height + 2), kPopupGrey, 1.0f);
  const int32_t selected = std::clamp(m_selectedRow, 0, rows - 1);
  if (selected > 0) {
    graphics.FillRect(TRect(x0, y0, width, selected * h), kPopupBackground, kPopupAlpha);
  }
  if (selected + 1 < rows) {
    graphics.FillRect(TRect(x0, y0 + (selected + 1) * h, width, (rows - selected - 1) * h), kPopupBackground,
                      kPopupAlpha);
  }
  if (more) {
    graphics.FillRect(TRect(x0, y0 + rows * h, width, h), kPopupGrey, kPopupAlpha);
    fonts.DrawText("...", eAlignLeft, TPoint(x0, y0 + rows * h), 1.0f);
  }
  graphics.FillRect(TRect(x0, y0 + selected * h, width, h), kPopupSelection, kSelectionAlpha);
  for (int32_t i = 0; i < rows; ++i) {
    fonts.DrawText(m_candidates[size_t(m_firstMatch + i)], eAlignLeft, TPoint(x0, y0 + i * h), 1.0f);
  }
}
