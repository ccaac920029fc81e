// Bitmap fonts (TCFont), the game's font manager and the alignments of a text block.
#pragma once

#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "data/signal_slot.h"
#include "schema/field_values.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

class TPictureIO;

// A bitmap font: a handle on its Fonts record that measures, wraps and draws
// text. The alphabet, rectangles, space width and kerning are read once when
// it is built; spacing, line spacing and wrapping are read at each use, so an
// edited record takes effect at once. Character codes are whole code points.
// Glyphs are parts of the character sheet picture, which the font owns and
// loads on its first draw; measuring and wrapping need no renderer.
class TCFont : public TNarravelleObject {
 public:
  struct TCharacter {
    uint32_t code = 0;
    TRect rect;
    // 32 bits, so glyphs and spaces of 128 px or more keep their width.
    int32_t advance = 0;
  };

  explicit TCFont(const TNarravelleObject& font);
  ~TCFont() override;

  // The first record with the code; the first record of all when none has it.
  const TCharacter& FindCharacter(uint32_t code) const;
  // The spacing between a previous and a current character.
  int32_t GetKerning(uint32_t current, uint32_t previous) const;
  int32_t GetLineHeight() const;
  TSize GetTextSize(const wxString& text) const;
  TSize GetLinesSize(const wxArrayString& lines) const;
  void DrawText(const wxString& text, int32_t alignment, const TPoint& point, float opacity) const;
  // One width per line, from the caller; a line never breaks here.
  void DrawLines(const wxArrayString& lines, const std::vector<int32_t>& widths, int32_t alignment, const TPoint& point,
                 float opacity) const;
  // maxWidth -1 means no limit. A line breaks at its last space once its width
  // reaches the maximum; a line without a space never breaks.
  void WrapText(const wxString& text, wxArrayString& lines, int32_t maxWidth) const;
  void WrapToFontWidth(const wxString& text, wxArrayString& lines) const;

  const std::vector<TCharacter>& GetCharacters() const { return m_characters; }

 private:
  void ReadKerning();
  int32_t GetSpacing() const;
  // GetKerning with the character spacing already read.
  int32_t KerningOr(uint32_t current, uint32_t previous, int32_t spacing) const;
  int32_t GetLineSpacing() const;
  int32_t AlignX(int32_t alignment, int32_t x, int32_t width, int32_t blockWidth) const;
  // Walks characters of which none is a line break from the pen's x on,
  // kerning and the given spacing included: place(code, character, x) gets
  // each character with its pen position. Returns the pen after the last.
  template <typename Place>
  int64_t WalkRange(const wchar_t* begin, const wchar_t* end, int64_t x, int32_t spacing, Place place) const;
  // The width of characters of which none is a line break.
  int64_t RangeWidth(const wchar_t* begin, const wchar_t* end, int32_t spacing) const;
  // Draws the characters from the pen on with the given spacing; nothing here
  // is a line break.
  void DrawRange(const wchar_t* begin, const wchar_t* end, TPoint pen, float opacity, int32_t spacing) const;

  // The text measured with the spacings given.
  TSize MeasureText(const wchar_t* text, size_t length, int32_t spacing, int32_t lineSpacing) const;

  std::vector<TCharacter> m_characters;
  // Each code's first record, so per-frame text looks characters up in O(1):
  // the codes below 256, which most texts are made of, in a table, the
  // others in the map.
  static constexpr uint32_t kNoCharacter = UINT32_MAX;
  std::array<uint32_t, 256> m_smallIndex;
  std::unordered_map<uint32_t, uint32_t> m_index;
  int32_t m_characterHeight = 0;
  // Kerning by previous character, and by previous and current together.
  std::unordered_map<uint32_t, int32_t> m_singleKerning;
  std::unordered_map<uint64_t, int32_t> m_pairKerning;
  // Drawing moves the sheet to each glyph, so a const font still changes it.
  std::unique_ptr<TPictureIO> m_sheet;
};

// All fonts of the game with one current font; the receiver of the text
// drawing messages. Owned by the master control. Without a current font every
// operation does nothing or answers 0.
class TFontManager : public TSignalSlot {
 public:
  TFontManager();
  ~TFontManager();

  void LoadFonts(const TObjectList& fonts);
  int32_t GetFontCount() const { return int32_t(m_fonts.size()); }
  void SelectFont(const TNarravelleObject& font);
  // A negative index selects the last font, one past the end wraps around; the
  // index used is given back. With no fonts nothing changes.
  void SelectFontByIndex(int32_t& index);
  TCFont* GetCurrentFont() const;

  TSize GetTextSize(const wxString& text) const;
  TSize GetLinesSize(const wxArrayString& lines) const;
  int32_t GetLineHeight() const;
  void DrawText(const wxString& text, int32_t alignment, const TPoint& point, float opacity) const;
  void DrawLines(const wxArrayString& lines, const std::vector<int32_t>& widths, int32_t alignment, const TPoint& point,
                 float opacity) const;
  void WrapText(const wxString& text, wxArrayString& lines) const;
  // Replaces each line that wraps into two or more pieces by its pieces.
  void WrapLines(wxArrayString& lines, int32_t maxWidth) const;

  void HandleSignal(const TSignalMessage& message, TSignalMessage& reply) override;

 private:
  std::vector<std::unique_ptr<TCFont>> m_fonts;
  int32_t m_current = -1;
};
