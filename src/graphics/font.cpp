// Bitmap fonts: reading the alphabet, glyph rectangles and kerning, measuring, aligning, wrapping and drawing text, and
// the font manager's messages.
#include "graphics/font.h"

#include "data/sprite.h"
#include "data/value.h"
#include "graphics/graphics_interface.h"
#include "graphics/picture_io.h"
#include "schema/field_ids.h"

#include <algorithm>
#include <limits>

#include <wx/log.h>

namespace {

// Turns a font object into a table of glyphs with their advances, and measures, wraps and draws
// text with it. The constructor fills the table, the indices by character code and the kerning
// maps, and the later methods just look things up there. Measuring and drawing share one walk over
// the characters, so measured widths match what is drawn; wrapping keeps its own running width by
// the same kerning rules. The font manager owns the fonts and the index of the selected one, and
// passes calls on to that font. With no font selected it gives zero sizes and draws nothing.
constexpr uint32_t kSpaceCode = 32;

static_assert(wxUSE_UNICODE_WCHAR, "texts are read as the wide characters wxString holds");

bool IsBreak(wchar_t c) { return c == L'\n' || c == L'\r'; }

// Breaks of a text as measuring sees them: CR LF or LF CR is one break.
// Gives back the position after the break that starts at i.
size_t SkipBreak(const wchar_t* text, size_t length, size_t i) {
  // The two characters must differ to count as one break: CR LF moves on by 2, while LF LF moves
  // on by 1 and so leaves an empty line between.
  if (i + 1 < length && IsBreak(text[i + 1]) && text[i + 1] != text[i]) {
    return i + 2;
  }
  return i + 1;
}

// Splits at sep; an empty piece after the last separator does not count.
std::vector<wxString> SplitPieces(const wxString& text, wxUniChar sep) {
  std::vector<wxString> pieces;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    if (at == wxString::npos) {
      // "a|b|" gives two pieces, and an empty text gives one empty piece, so the result has at
      // least one. "a=" gives just "a", which ReadKerning then refuses for not having two parts.
      if (start < text.length() || pieces.empty()) {
        pieces.push_back(text.substr(start));
      }
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// A base-10 integer using the whole text and fitting in 32 bits.
bool ParseKerningValue(const wxString& text, int32_t& value) {
  const std::wstring digits = text.ToStdWstring();
  size_t i = 0;
  if (i < digits.size() && (digits[i] == L'-' || digits[i] == L'+')) {
    ++i;
  }
  if (i == digits.size()) {
    return false;
  }
  int64_t magnitude = 0;
  for (; i < digits.size(); ++i) {
    if (digits[i] < L'0' || digits[i] > L'9') {
      return false;
    }
    magnitude = magnitude * 10 + (digits[i] - L'0');
    // The limit is 2147483648, one above the largest int32, because that magnitude is valid with a
    // minus; the signed check below refuses it without one. Stopping here also keeps a long row of
    // digits from overflowing the 64-bit product.
    if (magnitude > int64_t(std::numeric_limits<int32_t>::max()) + 1) {
      return false;
    }
  }
  const int64_t signedValue = digits[0] == L'-' ? -magnitude : magnitude;
  if (signedValue > std::numeric_limits<int32_t>::max() || signedValue < std::numeric_limits<int32_t>::min()) {
    return false;
  }
  value = int32_t(signedValue);
  return true;
}

// The earlier character takes the high half, so the pairs "AV" and "VA" get different keys.
uint64_t PairKey(uint32_t previous, uint32_t current) { return (uint64_t(previous) << 32) | current; }

}  // namespace

TCFont::TCFont(const TNarravelleObject& font) : TNarravelleObject(&font), m_sheet(std::make_unique<TPictureIO>()) {
  m_sheet->Assign(GetSprite(kFontFieldPicture));
  const wxString alphabet = GetString(kFontFieldAlphabet);
  TRectList rects;
  GetRectList(kFontFieldRects, rects);
  const std::wstring codes = alphabet.ToStdWstring();
  // If alphabet and rectangles differ in number, the surplus of the longer one is left out and the
  // font still works with the pairs that match.
  const size_t pairs = std::min(codes.size(), rects.size());
  m_characters.reserve(pairs + 1);
  for (size_t i = 0; i < pairs; ++i) {
    // A glyph's advance starts out as the width of its rectangle; the gap to the next character is
    // added during the walk.
    m_characters.push_back({uint32_t(codes[i]), rects[i], rects[i].width});
  }
  if (codes.size() != rects.size()) {
    wxLogMessage(
        "Font \"%s\" (Id: %d): Number of font characters does not match with alphabet. Alphabet has %d "
        "characters, but there are %d characters in the font picture.",
        GetName(), GetId().objectId, int(codes.size()), int(rects.size()));
  }
  if (rects.empty()) {
    wxLogMessage("Font '%s' (id: %d) does not have a single character.", GetName(), GetId().objectId);
  } else {
    // The first rectangle sets the height for the whole font, and line heights are computed from
    // it.
    m_characterHeight = rects[0].height;
  }
  // The space has an advance but an empty rectangle. Adding it here, before the indices are built,
  // also means the table is not empty, which FindCharacter relies on when it falls back to the
  // first entry.
  m_characters.push_back({kSpaceCode, TRect(), GetInt(kFontFieldSpaceWidth)});
  m_smallIndex.fill(kNoCharacter);
  for (size_t i = 0; i < m_characters.size(); ++i) {
    const uint32_t code = m_characters[i].code;
    if (code < m_smallIndex.size()) {
      // The first entry for a code wins, as with emplace below. A space in the alphabet therefore
      // takes precedence over the one added above, along with its advance.
      if (m_smallIndex[code] == kNoCharacter) {
        m_smallIndex[code] = uint32_t(i);
      }
    } else {
      m_index.emplace(code, uint32_t(i));
    }
  }
  ReadKerning();
}

TCFont::~TCFont() = default;

// Entries look like "AV=3|T=2": two characters before the sign set the kerning of that pair, one
// sets it for whatever follows that character. A repeated key keeps its last value.
void TCFont::ReadKerning() {
  const wxString kerning = GetString(kFontFieldKerning);
  if (kerning.empty()) {
    return;
  }
  for (const wxString& entry : SplitPieces(kerning, '|')) {
    const std::vector<wxString> parts = SplitPieces(entry, '=');
    if (parts.size() != 2) {
      wxLogWarning("Invalid kerning for font '%s' (id: %d). Kerning is ignored.", GetName(), GetId().objectId);
      // An entry that does not split into two parts discards what was read before it too, so the
      // font falls back to plain spacing. A bad key or number further down costs just its own
      // entry.
      m_singleKerning.clear();
      m_pairKerning.clear();
      return;
    }
    const std::wstring key = parts[0].ToStdWstring();
    int32_t value = 0;
    if (key.empty() || key.size() > 2 || !ParseKerningValue(parts[1], value)) {
      wxLogWarning("Invalid kerning value in font '%s' (id: %d) for '%s'.", GetName(), GetId().objectId, entry);
      continue;
    }
    if (key.size() == 1) {
      m_singleKerning[uint32_t(key[0])] = value;
    } else {
      m_pairKerning[PairKey(uint32_t(key[0]), uint32_t(key[1]))] = value;
    }
  }
}

// A code the font does not know gets the first entry: the first glyph of the alphabet, or the
// space if there are no glyphs. The reference points into m_characters, so that table must not
// change while it is in use.
const TCFont::TCharacter& TCFont::FindCharacter(uint32_t code) const {
  if (code < m_smallIndex.size()) {
    const uint32_t index = m_smallIndex[code];
    return index != kNoCharacter ? m_characters[index] : m_characters.front();
  }
  const auto found = m_index.find(code);
  return found != m_index.end() ? m_characters[found->second] : m_characters.front();
}

int32_t TCFont::GetSpacing() const { return GetInt(kFontFieldSpacing); }

int32_t TCFont::GetLineSpacing() const { return GetInt(kFontFieldLineSpacing); }

int32_t TCFont::GetKerning(uint32_t current, uint32_t previous) const {
  return KerningOr(current, previous, GetSpacing());
}

// A pair entry beats a single entry for the previous character, and either one replaces the
// spacing instead of adding to it. The stored value is negated: 3 moves the current character 3
// pixels to the left. Widening before the negation matters because the negative of -2147483648
// does not fit in 32 bits and has to be clamped.
int32_t TCFont::KerningOr(uint32_t current, uint32_t previous, int32_t spacing) const {
  if (!m_pairKerning.empty()) {
    const auto pair = m_pairKerning.find(PairKey(previous, current));
    if (pair != m_pairKerning.end()) {
      return ClampToInt32(-int64_t(pair->second));
    }
  }
  if (!m_singleKerning.empty()) {
    const auto single = m_singleKerning.find(previous);
    if (single != m_singleKerning.end()) {
      return ClampToInt32(-int64_t(single->second));
    }
  }
  return spacing;
}

int32_t TCFont::GetLineHeight() const { return ClampToInt32(int64_t(GetLineSpacing()) + m_characterHeight); }

namespace {

// The lines of a text as measuring breaks them, as [begin, end) positions.
struct TLineRange {
  size_t begin;
  size_t end;
};

// Calls line(begin, end) with each line of a text as measuring breaks it.
template <typename Line>
void ForEachMeasuredLine(const wchar_t* text, size_t length, Line line) {
  size_t start = 0;
  size_t i = 0;
  while (i < length) {
    if (IsBreak(text[i])) {
      line(start, i);
      i = SkipBreak(text, length, i);
      start = i;
    } else {
      ++i;
    }
  }
  // The rest after the last break is reported even when empty, so an empty text has one line and
  // "a" with a break after it has two.
  line(start, length);
}

// Keeps the positions for DrawText, which goes over the lines twice: once for the widths and once
// to draw.
std::vector<TLineRange> SplitMeasuredLines(const wchar_t* text, size_t length) {
  std::vector<TLineRange> lines;
  ForEachMeasuredLine(text, length, [&lines](size_t begin, size_t end) { lines.push_back({begin, end}); });
  return lines;
}

}  // namespace

TSize TCFont::GetTextSize(const wxString& text) const {
  return MeasureText(text.wx_str(), text.length(), GetSpacing(), GetLineSpacing());
}

TSize TCFont::MeasureText(const wchar_t* chars, size_t length, int32_t spacing, int32_t lineSpacing) const {
  int64_t widest = 0;
  int64_t lineCount = 0;
  ForEachMeasuredLine(chars, length, [&](size_t begin, size_t end) {
    widest = std::max(widest, RangeWidth(chars + begin, chars + end, spacing));
    ++lineCount;
  });
  const int64_t lineStep = int64_t(lineSpacing) + m_characterHeight;
  // Line spacing counts between lines but not after the last: with glyph height 10, line spacing 2
  // and three lines, the height is 10 + 2 * 12 = 34.
  const int64_t height = m_characterHeight + (lineCount - 1) * lineStep;
  return TSize(ClampToInt32(widest), ClampToInt32(height));
}

// Calls place with the left edge of each character and gives back the position after the last
// advance. Kerning is added before a character and not before the first, so with advances 5 and 6
// and spacing 1 the edges are 0 and 6 and the result is 12. The position is 64-bit so that long
// texts do not overflow; callers clamp it.
template <typename Place>
int64_t TCFont::WalkRange(const wchar_t* begin, const wchar_t* end, int64_t x, int32_t spacing, Place place) const {
  bool hasPrevious = false;
  uint32_t previous = 0;
  for (const wchar_t* c = begin; c != end; ++c) {
    const uint32_t code = uint32_t(*c);
    if (hasPrevious) {
      x += KerningOr(code, previous, spacing);
    }
    const TCharacter& character = FindCharacter(code);
    place(code, character, x);
    x += character.advance;
    previous = code;
    hasPrevious = true;
  }
  return x;
}

int64_t TCFont::RangeWidth(const wchar_t* begin, const wchar_t* end, int32_t spacing) const {
  // Starting at 0 makes the end position the width.
  return WalkRange(begin, end, 0, spacing, [](uint32_t, const TCharacter&, int64_t) {});
}

TSize TCFont::GetLinesSize(const wxArrayString& lines) const {
  // An empty array has no height, unlike an empty text, which measures as one line.
  if (lines.empty()) {
    return TSize(0, 0);
  }
  int32_t width = 0;
  int64_t height = 0;
  const int32_t spacing = GetSpacing();
  const int32_t lineSpacing = GetLineSpacing();
  for (size_t i = 0; i < lines.size(); ++i) {
    const TSize size = MeasureText(lines[i].wx_str(), lines[i].length(), spacing, lineSpacing);
    width = std::max(width, size.width);
    // The spacing goes between entries, so single-line entries add up to the same height as one
    // text with breaks in MeasureText.
    height += int64_t(size.height) + (i > 0 ? lineSpacing : 0);
  }
  return TSize(width, ClampToInt32(height));
}

// With x 100, width 40 and block width 60, the results in the order of the cases are 100, 60, 80,
// 70, 90 and 110. The block width is that of the widest line, so the cases using it place the
// lines within a common block. An unknown alignment gives 0 and not x.
int32_t TCFont::AlignX(int32_t alignment, int32_t x32, int32_t width32, int32_t blockWidth32) const {
  const int64_t x = x32;
  const int64_t width = width32;
  const int64_t blockWidth = blockWidth32;
  // Rounds down for negative values too: Half(-3) is -2, where plain division would give -1.
  // Blocks narrower than the line thus shift by the same rule as wider ones.
  const auto Half = [](int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
  switch (alignment) {
    case eAlignLeft:
      return x32;
    case eAlignRight:
      return ClampToInt32(x - width);
    case eAlignCentered:
      return ClampToInt32(x - Half(width));
    case eAlignLeftWithCenterPos:
      return ClampToInt32(x - Half(blockWidth));
    case eAlignRightWithCenterPos:
      return ClampToInt32(x + Half(blockWidth) - width);
    case eAlignCenteredWithLeftPos:
      return ClampToInt32(x + Half(blockWidth - width));
    default:
      return 0;
  }
}

void TCFont::DrawRange(const wchar_t* begin, const wchar_t* end, TPoint start, float opacity, int32_t spacing) const {
  WalkRange(begin, end, start.x, spacing, [&](uint32_t code, const TCharacter& character, int64_t x) {
    // A glyph without area shows nothing, so it does not make the sheet load.
    if (code != kSpaceCode && character.rect.width > 0 && character.rect.height > 0) {
      m_sheet->SetPosition(TPoint(ClampToInt32(x), start.y));
      m_sheet->DrawPart(character.rect, opacity, kColourWhite);
    }
  });
}

void TCFont::DrawText(const wxString& text, int32_t alignment, const TPoint& point, float opacity) const {
  const wchar_t* chars = text.wx_str();
  // The ranges are positions in chars, which belongs to text, so text has to stay unchanged until
  // the last line is drawn.
  const std::vector<TLineRange> lines = SplitMeasuredLines(chars, text.length());
  const int32_t lineStep = GetLineHeight();
  // The spacing is read once for the whole text, which is measured and drawn
  // line by line without copying its lines.
  const int32_t spacing = GetSpacing();
  int32_t blockWidth = 0;
  std::vector<int32_t> widths(lines.size(), 0);
  // Left alignment uses neither width, so the measuring is skipped and the zeros stay in place.
  if (alignment != eAlignLeft) {
    for (size_t i = 0; i < lines.size(); ++i) {
      widths[i] = ClampToInt32(RangeWidth(chars + lines[i].begin, chars + lines[i].end, spacing));
      blockWidth = std::max(blockWidth, widths[i]);
    }
  }
  TPoint pen(0, point.y);
  for (size_t i = 0; i < lines.size(); ++i) {
    pen.x = AlignX(alignment, point.x, widths[i], blockWidth);
    DrawRange(chars + lines[i].begin, chars + lines[i].end, pen, opacity, spacing);
    pen.y = ClampToInt32(int64_t(pen.y) + lineStep);
  }
}

void TCFont::DrawLines(const wxArrayString& lines, const std::vector<int32_t>& widths, int32_t alignment,
                       const TPoint& point, float opacity) const {
  int32_t blockWidth = 0;
  // Widths without a matching line do not widen the block. A line without a width is aligned as if
  // it were 0 wide.
  for (size_t i = 0; i < lines.size() && i < widths.size(); ++i) {
    blockWidth = std::max(blockWidth, widths[i]);
  }
  const int32_t lineStep = GetLineHeight();
  const int32_t spacing = GetSpacing();
  TPoint pen(0, point.y);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int32_t width = i < widths.size() ? widths[i] : 0;
    pen.x = AlignX(alignment, point.x, width, blockWidth);
    const wchar_t* chars = lines[i].wx_str();
    // The line is drawn as it stands: a break inside it would be looked up like any other
    // character and not start a new line.
    DrawRange(chars, chars + lines[i].length(), pen, opacity, spacing);
    pen.y = ClampToInt32(int64_t(pen.y) + lineStep);
  }
}

// Appends to lines without clearing it. Characters are added until the width reaches maxWidth,
// then the line is cut at its last space. With advances of 10, spacing 0 and maxWidth 50, "aaa bb
// cc" reaches 50 at the first b and is cut to "aaa"; "bb" and "cc" follow in the same way.
void TCFont::WrapText(const wxString& text, wxArrayString& lines, int32_t maxWidth) const {
  const wchar_t* chars = text.wx_str();
  const size_t length = text.length();
  constexpr size_t kNone = std::numeric_limits<size_t>::max();
  size_t lineStart = 0;
  size_t lastSpace = kNone;
  int64_t width = 0;
  const int32_t spacing = GetSpacing();
  bool hasPrevious = false;
  uint32_t previous = 0;
  size_t i = 0;
  while (i < length) {
    const uint32_t code = uint32_t(chars[i]);
    if (hasPrevious) {
      width += KerningOr(code, previous, spacing);
    }
    width += FindCharacter(code).advance;
    previous = code;
    hasPrevious = true;
    // A width equal to maxWidth is already too wide, and -1 means no limit. Without a space to cut
    // at, the line goes on, so a long word stays whole and may stick out.
    if (width < maxWidth || maxWidth == -1 || lastSpace == kNone) {
      if (IsBreak(chars[i])) {
        lines.push_back(wxString(chars + lineStart, i - lineStart));
        // Two neighbouring break characters count as one here even if they are equal, unlike in
        // SkipBreak: "a" and "b" with two LF between them give two lines and not three.
        if (i + 1 < length && IsBreak(chars[i + 1])) {
          ++i;
        }
        lineStart = i + 1;
        width = 0;
        hasPrevious = false;
        // A space of the finished line must not break the next one.
        lastSpace = kNone;
      } else if (code == kSpaceCode) {
        lastSpace = i;
      }
      ++i;
    } else {
      lines.push_back(wxString(chars + lineStart, lastSpace - lineStart));
      // Goes back to the character after the space, so the start of the next line is measured
      // again from 0. The space itself belongs to neither line, and since it lies at or after
      // lineStart, the loop moves forward with every cut.
      i = lastSpace + 1;
      lineStart = i;
      lastSpace = kNone;
      width = 0;
      hasPrevious = false;
    }
  }
  // Adds the remainder even if it is empty, so an empty text gives one empty line.
  lines.push_back(wxString(chars + lineStart, length - lineStart));
}

void TCFont::WrapToFontWidth(const wxString& text, wxArrayString& lines) const {
  // With wrapping switched off in the font, -1 lifts the limit and the text is split at its own
  // breaks alone.
  WrapText(text, lines, GetBool(kFontFieldWrapLines) ? GetInt(kFontFieldMaxLineWidth) : -1);
}

TFontManager::TFontManager() = default;

TFontManager::~TFontManager() = default;

void TFontManager::LoadFonts(const TObjectList& fonts) {
  for (const auto& font : fonts) {
    // Fonts are added behind those already loaded, so existing indices and the selection stay
    // valid. Holding them by pointer keeps a font at its address while the vector grows.
    m_fonts.push_back(std::make_unique<TCFont>(*font));
  }
}

void TFontManager::SelectFont(const TNarravelleObject& font) {
  // Cleared first, so a font that is not among the loaded ones leaves none selected and not the
  // previous one.
  m_current = -1;
  for (size_t i = 0; i < m_fonts.size(); ++i) {
    if (*m_fonts[i] == font) {
      m_current = int32_t(i);
      return;
    }
  }
}

// The caller's index is corrected along with the selection: with three fonts, 4 becomes 1 and any
// negative value becomes 2, the last. With no fonts it is left as it was.
void TFontManager::SelectFontByIndex(int32_t& index) {
  if (m_fonts.empty()) {
    m_current = -1;
    return;
  }
  const int32_t count = GetFontCount();
  if (index < 0) {
    index = count - 1;
  } else if (index >= count) {
    index %= count;
  }
  m_current = index;
}

// Null while nothing is selected, which the forwarding methods below test for.
TCFont* TFontManager::GetCurrentFont() const { return m_current >= 0 ? m_fonts[size_t(m_current)].get() : nullptr; }

TSize TFontManager::GetTextSize(const wxString& text) const {
  const TCFont* font = GetCurrentFont();
  return font != nullptr ? font->GetTextSize(text) : TSize(0, 0);
}

TSize TFontManager::GetLinesSize(const wxArrayString& lines) const {
  const TCFont* font = GetCurrentFont();
  return font != nullptr ? font->GetLinesSize(lines) : TSize(0, 0);
}

int32_t TFontManager::GetLineHeight() const {
  const TCFont* font = GetCurrentFont();
  return font != nullptr ? font->GetLineHeight() : 0;
}

void TFontManager::DrawText(const wxString& text, int32_t alignment, const TPoint& point, float opacity) const {
  const TCFont* font = GetCurrentFont();
  if (font != nullptr && !text.empty()) {
    font->DrawText(text, alignment, point, opacity);
  }
}

void TFontManager::DrawLines(const wxArrayString& lines, const std::vector<int32_t>& widths, int32_t alignment,
                             const TPoint& point, float opacity) const {
  if (const TCFont* font = GetCurrentFont()) {
    font->DrawLines(lines, widths, alignment, point, opacity);
  }
}

void TFontManager::WrapText(const wxString& text, wxArrayString& lines) const {
  if (const TCFont* font = GetCurrentFont()) {
    font->WrapToFontWidth(text, lines);
  }
}

// Wraps to the caller's width and not to the font's own limit. Without a font the lines stay as
// they are.
void TFontManager::WrapLines(wxArrayString& lines, int32_t maxWidth) const {
  const TCFont* font = GetCurrentFont();
  if (font == nullptr) {
    return;
  }
  wxArrayString result;
  for (const wxString& line : lines) {
    wxArrayString pieces;
    font->WrapText(line, pieces, maxWidth);
    // A single piece means nothing was cut, so it equals the line and the original can be taken.
    if (pieces.size() >= 2) {
      for (const wxString& piece : pieces) {
        result.push_back(piece);
      }
    } else {
      result.push_back(line);
    }
  }
  // The new lines are collected separately because the loop above is still reading the old ones.
  lines.swap(result);
}

void TFontManager::HandleSignal(const TSignalMessage& message, TSignalMessage& reply) {
  // Stays 0 for a message that is neither of the two handled here; otherwise the reply carries the
  // id of the message.
  reply.id = 0;
  const TPoint at(message.param0, message.param1);
  if (message.id == eSigDrawText) {
    DrawText(message.text, eAlignCentered, at, 1.0f);
    reply.id = eSigDrawText;
  } else if (message.id == eSigDrawLines) {
    wxArrayString lines;
    std::vector<int32_t> widths;
    size_t start = 0;
    const wxString& text = message.text;
    while (start <= text.length()) {
      size_t end = text.find('\n', start);
      if (end == wxString::npos) {
        end = text.length();
      }
      // Empty lines are dropped and take up no height when drawn. Text and width are added
      // together, so the two lists match index by index as DrawLines needs.
      if (end > start) {
        lines.push_back(text.substr(start, end - start));
        widths.push_back(GetTextSize(lines.back()).width);
      }
      // After the last line this is the length plus one, which ends the loop.
      start = end + 1;
    }
    DrawLines(lines, widths, eAlignCentered, at, 1.0f);
    reply.id = eSigDrawLines;
  }
}
