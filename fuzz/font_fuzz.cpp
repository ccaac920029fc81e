// A bitmap font made of arbitrary bytes, as a damaged game file could hold it:
// rectangles, spacing values, an alphabet and a kerning text. The font
// measures, wraps and lays out the rest of the input as text with every
// alignment, and the font manager answers both text drawing messages.
//
// Bytes: rectangle count, the rectangles (x, y, width, height as int32 each),
// spacing, line spacing, space width and maximum line width (int32 each), a
// flags byte (bit 0 wrap at the maximum), then three texts separated by zero
// bytes: the alphabet, the kerning text and the text (UTF-8, else Latin-1).
#include "graphics/font.h"

#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "data/signal_slot.h"
#include "data/value.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <cstdint>
#include <cstring>

#include <wx/arrstr.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

class TBytes {
 public:
  TBytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint8_t Byte() { return m_position < m_size ? m_data[m_position++] : 0; }
  int32_t Int32() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      value = (value << 8) | Byte();
    }
    return int32_t(value);
  }
  // The bytes up to the next zero byte (or the end).
  wxString Text() {
    const size_t start = m_position;
    while (m_position < m_size && m_data[m_position] != 0) {
      ++m_position;
    }
    const char* begin = reinterpret_cast<const char*>(m_data + start);
    const size_t length = m_position - start;
    if (m_position < m_size) {
      ++m_position;
    }
    wxString text = wxString::FromUTF8(begin, length);
    return text.empty() && length > 0 ? wxString(begin, wxConvISO8859_1, length) : text;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_position = 0;
};

TNarravelleGame* g_game = nullptr;
TNarravelleObject* g_font = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  static wxInitializer initializer;
  wxLog::EnableLogging(false);
  static TNarravelleGame game;
  static TNarravelleObject font = game.CreateObject(kTableFonts, game.GetGameObject(), kGameFieldFonts);
  g_game = &game;
  g_font = &font;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBytes bytes(data, size);
  TRectList rects(bytes.Byte() % 64);
  for (TRect& rect : rects) {
    rect.x = bytes.Int32();
    rect.y = bytes.Int32();
    rect.width = bytes.Int32();
    rect.height = bytes.Int32();
  }
  g_font->SetRectList(kFontFieldRects, rects, kSetModeQuiet);
  g_font->SetInt(kFontFieldSpacing, bytes.Int32(), kSetModeQuiet);
  g_font->SetInt(kFontFieldLineSpacing, bytes.Int32(), kSetModeQuiet);
  g_font->SetInt(kFontFieldSpaceWidth, bytes.Int32(), kSetModeQuiet);
  const int32_t maxWidth = bytes.Int32();
  g_font->SetInt(kFontFieldMaxLineWidth, maxWidth, kSetModeQuiet);
  g_font->SetBool(kFontFieldWrapLines, (bytes.Byte() & 1) != 0, kSetModeQuiet);
  g_font->SetString(kFontFieldAlphabet, bytes.Text(), kSetModeQuiet);
  g_font->SetString(kFontFieldKerning, bytes.Text(), kSetModeQuiet);
  const wxString text = bytes.Text();

  TCFont font(*g_font);
  font.GetTextSize(text);
  wxArrayString lines;
  font.WrapText(text, lines, maxWidth);
  font.GetLinesSize(lines);
  lines.clear();
  font.WrapToFontWidth(text, lines);
  std::vector<int32_t> widths;
  for (const wxString& line : lines) {
    widths.push_back(font.GetTextSize(line).width);
  }
  // The width's negative, wrapping as the two's complement does, so that
  // INT32_MIN stays a position instead of an overflow in the harness.
  const int32_t mirrored = int32_t(0u - uint32_t(maxWidth));
  for (int32_t alignment = -1; alignment <= 6; ++alignment) {
    font.DrawText(text, alignment, TPoint(maxWidth, maxWidth), 1.0f);
    font.DrawLines(lines, widths, alignment, TPoint(maxWidth, mirrored), 1.0f);
  }

  TFontManager manager;
  TObjectList fonts;
  fonts.Append(*g_font);
  manager.LoadFonts(fonts);
  int32_t index = maxWidth;
  manager.SelectFontByIndex(index);
  manager.WrapLines(lines, maxWidth);
  for (const int32_t code : {int32_t(eSigDrawText), int32_t(eSigDrawLines)}) {
    TSignalMessage message(code);
    message.text = text;
    message.param0 = maxWidth;
    message.param1 = 1;
    TSignalMessage reply;
    manager.HandleSignal(message, reply);
    if (reply.id != code) {
      __builtin_trap();
    }
  }
  return 0;
}
