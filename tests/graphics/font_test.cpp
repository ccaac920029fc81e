/*
 * Checks how fonts built from game records measure, wrap, kern and place text, and how the font
 * manager picks a current font and passes work to it. Apart from the one that loads the demo
 * project, the tests add a small record with AddFont, build a TCFont or TFontManager from it and
 * compare the results with values worked out by hand. Tests that look at drawn glyphs also use
 * TSheetDrawing, which must be declared before the fonts so that it outlives them.
 */
#include "graphics/font.h"

#include "data/geometry.h"
#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "data/signal_slot.h"
#include "data/sprite.h"
#include "data/value.h"
#include "graphics/paint_control.h"
#include "harness/recording_renderer.h"
#include "picture_test_support.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/game_records.h"
#include "support/log_capture.h"
#include "support/string_lists.h"
#include "support/test_environment.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/string.h>

namespace {

// Glyphs of 12 px height side by side on the sheet, 10 px apart.
TRectList SheetRects(const std::vector<int32_t>& widths) {
  // Widths up to 10 keep neighbours from overlapping. Widths {6, 8} give (0, 0, 6, 12) and (10, 0,
  // 8, 12), the same as kGlyphA and kGlyphB.
  TRectList rects;
  for (size_t i = 0; i < widths.size(); ++i) {
    rects.push_back(TRect(int32_t(i) * 10, 0, widths[i], 12));
  }
  return rects;
}

// "abcd" with a = 6, b = 8, c = 6, d = 6 px; spacing 1, line spacing 3,
// space 4: small numbers that show every term of a measurement.
TNarravelleObject AddFont(TNarravelleGame& game, const wxString& name, const wxString& alphabet = "abcd",
                          const TRectList& rects = SheetRects({6, 8, 6, 6}), const wxString& kerning = wxString()) {
  TNarravelleObject font = AddRecord(game, kTableFonts, game.GetGameObject(), kGameFieldFonts, name);
  font.SetString(kFontFieldAlphabet, alphabet, kSetModeChanged);
  font.SetRectList(kFontFieldRects, rects, kSetModeChanged);
  font.SetInt(kFontFieldSpacing, 1, kSetModeChanged);
  font.SetInt(kFontFieldLineSpacing, 3, kSetModeChanged);
  font.SetInt(kFontFieldSpaceWidth, 4, kSetModeChanged);
  font.SetString(kFontFieldKerning, kerning, kSetModeChanged);
  return font;
}

// One glyph as the back end received it: the part of the sheet, the screen
// point of its top left and the opacity.
struct TDraw {
  TRect part;
  TPoint at;
  float opacity;
  bool operator==(const TDraw&) const = default;
};

// Leaves out the y and height of the part, so draws that differ only there print alike although
// operator== tells them apart.
std::ostream& operator<<(std::ostream& out, const TDraw& d) {
  return out << "part(" << d.part.x << "," << d.part.width << ") at (" << d.at.x << "," << d.at.y << ") " << d.opacity;
}

// Fonts draw their sheet picture through the recording back end, against a
// current paint control that shows the whole 640 x 480 screen. Fonts made
// with the sheet must go before this does.
class TSheetDrawing {
 public:
  TSheetDrawing() {
    EXPECT_TRUE(WriteRGBAPNG(m_dir.File("sheet.png"), 40, 12, std::vector<uint32_t>(40 * 12, RGBA(255, 255, 255))));
    m_control.Reset(640, 480);
    m_control.MakeCurrent();
  }

  void SetSheet(TNarravelleObject& font) const {
    font.SetSprite(kFontFieldPicture, TSprite(wxFileName(m_dir.File("sheet.png"))), kSetModeChanged);
  }

  // The glyphs drawn since the last call, each drawn whole and untinted.
  std::vector<TDraw> TakeDraws() {
    std::vector<TDraw> draws;
    for (const TRenderCall& call : m_renderer.Calls()) {
      if (call.kind == TRenderCall::eDrawPicture) {
        // Checked here because TDraw keeps only the top left of the destination: a scaled or
        // tinted glyph would go unnoticed in the callers' comparisons.
        EXPECT_EQ(call.destination.width, call.source.width);
        EXPECT_EQ(call.destination.height, call.source.height);
        EXPECT_EQ(call.colour, kColourWhite);
        draws.push_back({call.source, TPoint(call.destination.x, call.destination.y), call.alpha});
      }
    }
    m_renderer.ClearCalls();
    return draws;
  }

 private:
  // Members are destroyed in reverse order: the paint control first, then the renderer, and the
  // sheet's directory last.
  TTempDir m_dir;
  TRecordingRenderer m_renderer;
  TPaintControl m_control;
};

const TRect kGlyphA(0, 0, 6, 12);
const TRect kGlyphB(10, 0, 8, 12);

}  // namespace

// An entry is a key of one or two characters, '=' and an integer; the negated value replaces the
// font spacing of 1 after that character or between that pair. So "AV=2" gives -2 between A and V,
// while A before x stays at 1. An empty entry in the middle or a missing value drops the whole
// list with one warning; a bad key or number drops only its own entry.
TEST(Font, KerningTextGivesSpacingOrWarns) {
  struct TCase {
    const char* kerning;
    std::vector<std::string> warnings;
    // (previous, current, expected spacing)
    std::vector<std::tuple<char, char, int32_t>> pairs;
  };
  // A trailing '|' is accepted, and the later of two entries for A wins, so -5 gives 5.
  // 99999999999 does not fit 32 bits and is refused; negating -2147483648 would overflow, so the
  // result stops at 2147483647.
  const TCase cases[] = {
      {"AV=2|V=1", {}, {{'A', 'V', -2}, {'V', 'A', -1}, {'V', 'x', -1}, {'A', 'x', 1}, {'x', 'A', 1}}},
      {"a=1||b=2", {"Invalid kerning for font 'F' (id: %d). Kerning is ignored."}, {{'a', 'x', 1}, {'b', 'x', 1}}},
      {"A=1|V=", {"Invalid kerning for font 'F' (id: %d). Kerning is ignored."}, {{'A', 'x', 1}}},
      {"x=abc|abc=1|A=3",
       {"Invalid kerning value in font 'F' (id: %d) for 'x=abc'.",
        "Invalid kerning value in font 'F' (id: %d) for 'abc=1'."},
       {{'x', 'A', 1}, {'A', 'x', -3}}},
      {"A=3|", {}, {{'A', 'x', -3}}},
      {"A=3|A=-5", {}, {{'A', 'x', 5}}},
      {"A=99999999999|V=2147483647|x=-2147483648",
       {"Invalid kerning value in font 'F' (id: %d) for 'A=99999999999'."},
       {{'A', 'x', 1}, {'V', 'x', -2147483647}, {'x', 'A', 2147483647}}},
      {"A= 3|V=3x",
       {"Invalid kerning value in font 'F' (id: %d) for 'A= 3'.",
        "Invalid kerning value in font 'F' (id: %d) for 'V=3x'."},
       {{'A', 'x', 1}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.kerning);
    TNarravelleGame game;
    TNarravelleObject record = AddFont(game, "F", "AVx", SheetRects({6, 6, 6}), c.kerning);
    TLogCapture log;
    TCFont font(record);
    std::vector<std::string> expected;
    for (const std::string& w : c.warnings) {
      expected.push_back(wxString::Format(wxString(w), record.GetId().objectId).ToStdString());
    }
    EXPECT_EQ(log.Warnings(), expected);
    for (const auto& [previous, current, spacing] : c.pairs) {
      // GetKerning takes the current character first and the previous one second, the reverse of
      // the order in the table.
      EXPECT_EQ(font.GetKerning(uint32_t(current), uint32_t(previous)), spacing) << previous << current;
    }
  }
}

// Width is the widest line's advances plus 1 px between neighbours: "a b" is 6 + 1 + 4 + 1 + 8 =
// 20. Height is 12 per line plus 3 between lines, so three lines give 36 + 6 = 42. CR LF and LF CR
// are one break each, but a doubled CR or LF is two, and a trailing break adds an empty line. "z"
// has no glyph and measures as "a".
TEST(Font, MeasuresLinesWithSpacingBetweenNeighboursOnly) {
  struct TCase {
    const char* text;
    TSize size;
  };
  const TCase cases[] = {
      {"", {0, 12}},          {"a", {6, 12}},         {"ab", {15, 12}},       {"a b", {20, 12}},
      {" a", {11, 12}},       {"ab\r\ncd", {15, 27}}, {"ab\n\rcd", {15, 27}}, {"ab\n\ncd", {15, 42}},
      {"ab\r\rcd", {15, 42}}, {"cd\nab", {15, 27}},   {"zz", {13, 12}},       {"a\n", {6, 27}},
  };
  TNarravelleGame game;
  TCFont font(AddFont(game, "F"));
  for (const TCase& c : cases) {
    EXPECT_EQ(font.GetTextSize(c.text), c.size) << c.text;
  }
  EXPECT_EQ(font.GetLineHeight(), 15);
  wxArrayString lines;
  // No lines at all measure 0 x 0, unlike the empty text above, which counts as one line of 12 px.
  EXPECT_EQ(font.GetLinesSize(lines), TSize(0, 0));
  lines.push_back("ab");
  lines.push_back("");
  lines.push_back("c");
  EXPECT_EQ(font.GetLinesSize(lines), TSize(15, 12 * 3 + 3 * 2));
}

// A line breaks once its width equals or passes the maximum, so "ab cd", 34 px wide, splits at 34
// but not at 35. The space at the break is dropped, and a line without a space stays too long.
// With -1 only line breaks in the text count. Unlike measuring, wrapping drops the empty line
// between two feeds, but it keeps the one after a final feed.
TEST(Font, WrapsAtTheLastSpaceOnceTheMaximumIsReached) {
  struct TCase {
    const char* text;
    int32_t maxWidth;
    std::vector<std::string> lines;
  };
  // "ab cd" grows 6, 15, 20, 27, 34 px character by character.
  const TCase cases[] = {
      {"", -1, {""}},
      {"x\n", -1, {"x", ""}},
      {"ab\n\ncd", -1, {"ab", "cd"}},
      {"ab\r\ncd", -1, {"ab", "cd"}},
      {"ab cd", 34, {"ab", "cd"}},
      {"ab cd", 35, {"ab cd"}},
      {"ab cd", -1, {"ab cd"}},
      {"abcdabcd", 10, {"abcdabcd"}},
      {"a b c d", 12, {"a", "b", "c", "d"}},
      {"a b\ncdcdcdcd", 12, {"a", "b", "cdcdcdcd"}},
  };
  TNarravelleGame game;
  TCFont font(AddFont(game, "F"));
  for (const TCase& c : cases) {
    wxArrayString lines;
    font.WrapText(c.text, lines, c.maxWidth);
    EXPECT_EQ(ToStdStrings(lines), c.lines) << c.text << " at " << c.maxWidth;
  }
}

// One TCFont is used throughout while its record changes, so values copied at construction would
// fail here. At a maximum of 30, "ab cd" reaches 34 and breaks at the space; with spacing 0, "ab"
// is 6 + 8 = 14.
TEST(Font, WrapToFontWidthReadsTheRecordAtEachUse) {
  TNarravelleGame game;
  TNarravelleObject record = AddFont(game, "F");
  TCFont font(record);
  wxArrayString lines;
  font.WrapToFontWidth("ab cd", lines);
  EXPECT_EQ(ToStdStrings(lines), (std::vector<std::string>{"ab cd"}));
  record.SetBool(kFontFieldWrapLines, true, kSetModeChanged);
  record.SetInt(kFontFieldMaxLineWidth, 30, kSetModeChanged);
  lines.clear();
  font.WrapToFontWidth("ab cd", lines);
  EXPECT_EQ(ToStdStrings(lines), (std::vector<std::string>{"ab", "cd"}));
  record.SetInt(kFontFieldSpacing, 0, kSetModeChanged);
  EXPECT_EQ(font.GetTextSize("ab").width, 14);
}

TEST(Font, LogsCountMismatchAndFontWithoutCharacters) {
  TNarravelleGame game;
  TNarravelleObject mismatched = AddFont(game, "Short", "abc", SheetRects({6, 8}));
  TNarravelleObject empty = AddFont(game, "Empty", "ab", TRectList());
  TSheetDrawing drawing;
  // The empty font gets a sheet so that its lack of draws below comes from having no glyphs, not
  // from a missing picture.
  drawing.SetSheet(empty);
  TLogCapture log;
  TCFont shortFont(mismatched);
  TCFont emptyFont(empty);
  const int32_t shortId = mismatched.GetId().objectId;
  const int32_t emptyId = empty.GetId().objectId;
  EXPECT_EQ(log.Messages(),
            (std::vector<std::string>{
                wxString::Format("Font \"Short\" (Id: %d): Number of font characters does not match with alphabet. "
                                 "Alphabet has 3 characters, but there are 2 characters in the font picture.",
                                 shortId)
                    .ToStdString(),
                wxString::Format("Font \"Empty\" (Id: %d): Number of font characters does not match with alphabet. "
                                 "Alphabet has 2 characters, but there are 0 characters in the font picture.",
                                 emptyId)
                    .ToStdString(),
                wxString::Format("Font 'Empty' (id: %d) does not have a single character.", emptyId).ToStdString()}));
  // The pairs that exist still work; a character without a rectangle is the first.
  EXPECT_EQ(shortFont.FindCharacter('b').rect, kGlyphB);
  EXPECT_EQ(shortFont.FindCharacter('c').rect, kGlyphA);
  // With no glyphs, each character falls back to a space record of code 32, 4 px wide and without
  // height: 4 + 1 + 4 + 1 + 4 = 14.
  EXPECT_EQ(emptyFont.GetTextSize("a a"), TSize(14, 0));
  EXPECT_EQ(emptyFont.FindCharacter('a').code, 32u);
  emptyFont.DrawText("a a", eAlignLeft, TPoint(10, 10), 1.0f);
  EXPECT_TRUE(drawing.TakeDraws().empty());
}

// The advances 200 and 150 and the height 240 are all past 127, so keeping them in a signed byte
// would spoil the sum of 552.
TEST(Font, WideGlyphsAndSpacesKeepTheirAdvance) {
  TNarravelleGame game;
  TNarravelleObject record = AddFont(game, "Big", "a", TRectList{TRect(0, 0, 200, 240)});
  record.SetInt(kFontFieldSpaceWidth, 150, kSetModeChanged);
  TCFont font(record);
  EXPECT_EQ(font.GetTextSize("a a"), TSize(200 + 1 + 150 + 1 + 200, 240));
}

// 0x1F600 and 0xF600 share their low 16 bits, so a lookup that cut codes to 16 bits would confuse
// them. A measured width of 8, not 6, shows that the full code reaches the lookup from a text as
// well.
TEST(Font, CodesAboveTheBasicPlaneDoNotAliasOthers) {
  TNarravelleGame game;
  wxString alphabet;
  alphabet << wxUniChar(0xF600) << wxUniChar(0x1F600);
  TCFont font(AddFont(game, "Emoji", alphabet, SheetRects({6, 8})));
  EXPECT_EQ(font.FindCharacter(0x1F600).rect, kGlyphB);
  EXPECT_EQ(font.FindCharacter(0xF600).rect, kGlyphA);
  wxString text;
  text << wxUniChar(0x1F600);
  EXPECT_EQ(font.GetTextSize(text).width, 8);
}

TEST(Font, EachCodeFindsItsFirstRecordOrTheFirstOfAll) {
  TNarravelleGame game;
  // Codes below 256 and above, each given twice; a space of its own.
  wxString alphabet;
  for (const uint32_t code : {uint32_t('a'), 0xFFu, 0x100u, uint32_t('a'), 0x100u, 0xFFu, uint32_t(' '), 0x1F600u}) {
    alphabet << wxUniChar(code);
  }
  // The widths 1 to 8 number the records, so an advance tells which one was found: 0x100 stands
  // third and fifth and must give 3. The space has a glyph of its own in seventh place, which wins
  // over the space width of 4.
  TCFont font(AddFont(game, "Both", alphabet, SheetRects({1, 2, 3, 4, 5, 6, 7, 8})));
  const struct {
    uint32_t code;
    int32_t advance;
  } cases[] = {
      {'a', 1},
      {0xFF, 2},
      {0x100, 3},
      {' ', 7},
      {0x1F600, 8},
      // Codes without a record of their own, on both sides of 256.
      {'z', 1},
      {0, 1},
      {0xFE, 1},
      {0x101, 1},
      {0x1F601, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(font.FindCharacter(c.code).advance, c.advance) << "code " << c.code;
    wxString text;
    text << wxUniChar(c.code);
    EXPECT_EQ(font.GetTextSize(text).width, c.advance) << "code " << c.code;
  }
}

// Alignment 0 starts lines at x, 1 ends them there, and 2 centres each by its own width: 100 - 15
// / 2 = 93 and 100 - 8 / 2 = 96. 3 and 4 centre the block on x, with lines flush left in 3 and
// flush right in 4, where both end at 107. 5 starts the block at x and centres lines inside it,
// the second at 100 + (15 - 8) / 2 = 103. The values 9 and -1 put both lines at 0.
TEST(Font, DrawTextPlacesEachLineByTheAlignment) {
  struct TCase {
    int32_t alignment;
    int32_t firstX;
    int32_t secondX;
  };
  // "ab\nb": the first line is 15 px wide, the second 8, the block 15.
  const TCase cases[] = {{0, 100, 100}, {1, 85, 92},   {2, 93, 96}, {3, 93, 93},
                         {4, 92, 99},   {5, 100, 103}, {9, 0, 0},   {-1, 0, 0}};
  TNarravelleGame game;
  TSheetDrawing drawing;
  TNarravelleObject record = AddFont(game, "F");
  drawing.SetSheet(record);
  TCFont font(record);
  for (const TCase& c : cases) {
    // Alignments that place a line at x = 0 draw it at the screen's left edge.
    font.DrawText("ab\nb", c.alignment, TPoint(100, 50), 0.5f);
    // Within a line the next glyph is 6 + 1 = 7 px on; the next line is 12 + 3 = 15 px lower.
    const std::vector<TDraw> expected = {
        {kGlyphA, {c.firstX, 50}, 0.5f}, {kGlyphB, {c.firstX + 7, 50}, 0.5f}, {kGlyphB, {c.secondX, 65}, 0.5f}};
    EXPECT_EQ(drawing.TakeDraws(), expected) << "alignment " << c.alignment;
  }
}

TEST(Font, DrawLinesHalvesTowardMinusInfinityAndDrawsMissingAsFirst) {
  TNarravelleGame game;
  TSheetDrawing drawing;
  TNarravelleObject record = AddFont(game, "F");
  drawing.SetSheet(record);
  TCFont font(record);
  // Widths come from the caller: -7 halves to -4, 7 to 3. "z" is not in the
  // alphabet and draws as "a"; a line feed inside a line is a character too.
  wxArrayString lines;
  lines.push_back("z");
  lines.push_back("b");
  lines.push_back("\nb");
  // The passed widths set the position, not the measured text: x is 100 minus half the width,
  // giving 104, 97 and 96. Plain integer division would halve -7 to -3 and put the first glyph at
  // 103.
  font.DrawLines(lines, {-7, 7, 8}, 2, TPoint(100, 10), 1.0f);
  EXPECT_EQ(drawing.TakeDraws(), (std::vector<TDraw>{{kGlyphA, {104, 10}, 1.0f},
                                                     {kGlyphB, {97, 25}, 1.0f},
                                                     {kGlyphA, {96, 40}, 1.0f},
                                                     {kGlyphB, {96 + 6 + 1, 40}, 1.0f}}));
}

// The demo's lettering and its subtitle font, drawn at twice the size, build
// from the project without a message, kern their pairs and measure every
// text at exactly twice the size in the larger font.
TEST(Font, DemoFontsMeasureTheSameTextAtTwiceTheSize) {
  // The player reads its project in the game's directory.
  TWorkingDirectory inGameDirectory(NAR_DEMO_DIR);
  TNarravelleGame game;
  const wxFileName project("demo.ned");
  TLogCapture log;
  int32_t version = -1;
  ASSERT_TRUE(game.Load(project, "", false, kLoadQuick, &version, nullptr, nullptr) &&
              game.LoadProject(project, "", kLoadRest, false, nullptr, nullptr))
      << (log.GetEntries().empty() ? std::string() : log.GetEntries().front().text);
  const TNarravelleObject lettering = game.GetGameObject().GetLinkedObject(kGameFieldActionTextFont);
  const TNarravelleObject subtitles = game.GetGameObject().GetLinkedObject(kGameFieldSubtitleFont);
  ASSERT_EQ(lettering.GetName(), "Lettering");
  ASSERT_EQ(subtitles.GetName(), "Large lettering");
  // Messages from loading are dropped, so the check after the two constructions covers the fonts
  // alone.
  log.Clear();
  TCFont small(lettering);
  TCFont large(subtitles);
  EXPECT_TRUE(log.GetEntries().empty()) << log.GetEntries().front().text;

  // T, o, A, V and A are 11 px wide, the space 6, the full stop 5; spacing 1
  // except for the kerned pairs To, AV and VA, which sit at -2.
  EXPECT_EQ(small.GetTextSize("To AVA."), TSize(11 + 11 + 6 + 11 + 11 + 11 + 5 - 2 + 1 + 1 - 2 - 2 + 1, 17));
  const wxString lampLine = "The lamp glows with a warm, steady light.";
  ASSERT_GT(small.GetTextSize(lampLine).width, 240);
  wxArrayString lines;
  small.WrapToFontWidth(lampLine, lines);
  EXPECT_EQ(ToStdStrings(lines), (std::vector<std::string>{"The lamp glows with a", "warm, steady light."}));
  // The texts cover kerned pairs, a long line and a line break, so kerning, spacing and line
  // spacing must all double. "To AVA." is 63 x 17 in the small font and so 126 x 34 in the large
  // one.
  for (const wxString& text : {wxString("To AVA."), lampLine, wxString("Tea at ten.\nVAT")}) {
    const TSize size = small.GetTextSize(text);
    EXPECT_EQ(large.GetTextSize(text), TSize(size.width * 2, size.height * 2)) << text;
  }
}

// The index is adjusted in place. One past the end is reduced by the font count, 7 to 7 - 6 = 1,
// but both negative cases go to the last font: -5 gives 2, where a true modulo would give 1.
// Without fonts the index is left alone, and loading fonts selects none.
TEST(FontManager, SelectFontByIndexWrapsAround) {
  TNarravelleGame game;
  TObjectList records;
  records.Append(AddFont(game, "A"));
  records.Append(AddFont(game, "B"));
  records.Append(AddFont(game, "C"));
  TFontManager manager;
  int32_t index = 1;
  manager.SelectFontByIndex(index);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(manager.GetCurrentFont(), nullptr);
  manager.LoadFonts(records);
  EXPECT_EQ(manager.GetFontCount(), 3);
  EXPECT_EQ(manager.GetCurrentFont(), nullptr);
  struct TCase {
    int32_t index;
    int32_t adjusted;
  };
  for (const TCase c : {TCase{-1, 2}, TCase{3, 0}, TCase{7, 1}, TCase{0, 0}, TCase{-5, 2}}) {
    index = c.index;
    manager.SelectFontByIndex(index);
    EXPECT_EQ(index, c.adjusted) << c.index;
    ASSERT_NE(manager.GetCurrentFont(), nullptr);
    EXPECT_EQ(*manager.GetCurrentFont(), records[size_t(c.adjusted)]);
  }
  manager.SelectFont(records[1]);
  EXPECT_EQ(*manager.GetCurrentFont(), records[1]);
  TNarravelleObject other = AddFont(game, "Other");
  // Selecting a record that was not loaded clears the current font instead of keeping the previous
  // one.
  manager.SelectFont(other);
  EXPECT_EQ(manager.GetCurrentFont(), nullptr);
}

// Loading selects nothing, so the manager holds a font but has no current one. Sizes are then zero
// and the line arrays stay as they were; the signal still gets its reply id, though nothing is
// drawn.
TEST(FontManager, WithoutCurrentFontEveryOperationDoesNothing) {
  TNarravelleGame game;
  TSheetDrawing drawing;
  TNarravelleObject record = AddFont(game, "A");
  drawing.SetSheet(record);
  TObjectList records;
  records.Append(record);
  TFontManager manager;
  manager.LoadFonts(records);
  wxArrayString lines;
  lines.push_back("ab cd");
  EXPECT_EQ(manager.GetTextSize("ab"), TSize(0, 0));
  EXPECT_EQ(manager.GetLinesSize(lines), TSize(0, 0));
  EXPECT_EQ(manager.GetLineHeight(), 0);
  manager.DrawText("ab", 0, TPoint(), 1.0f);
  manager.DrawLines(lines, {20}, 0, TPoint(), 1.0f);
  wxArrayString wrapped;
  manager.WrapText("ab cd", wrapped);
  manager.WrapLines(lines, 10);
  TSignalMessage reply;
  TSignalMessage message(eSigDrawLines);
  message.text = "ab";
  manager.HandleSignal(message, reply);
  EXPECT_EQ(reply.id, eSigDrawLines);
  EXPECT_TRUE(drawing.TakeDraws().empty());
  EXPECT_TRUE(wrapped.empty());
  EXPECT_EQ(ToStdStrings(lines), (std::vector<std::string>{"ab cd"}));
}

// The parts of a broken line take its place, so the order is kept. "ab cd" is exactly 34 wide and
// splits, "abcd" is 29 and stays, and "x\n" splits at its feed into "x" and an empty line.
TEST(FontManager, WrapLinesReplacesOnlyLinesThatBreak) {
  TNarravelleGame game;
  TObjectList records;
  records.Append(AddFont(game, "A"));
  TFontManager manager;
  manager.LoadFonts(records);
  int32_t index = 0;
  manager.SelectFontByIndex(index);
  wxArrayString lines;
  lines.push_back("ab cd");
  lines.push_back("abcd");
  lines.push_back("x\n");
  manager.WrapLines(lines, 34);
  EXPECT_EQ(ToStdStrings(lines), (std::vector<std::string>{"ab", "cd", "abcd", "x", ""}));
}

TEST(FontManager, DrawSignalsPlaceLinesByTheFontMetrics) {
  TNarravelleGame game;
  TSheetDrawing drawing;
  TNarravelleObject record = AddFont(game, "A");
  drawing.SetSheet(record);
  TObjectList records;
  records.Append(record);
  TFontManager manager;
  manager.LoadFonts(records);
  int32_t index = 0;
  manager.SelectFontByIndex(index);

  TSignalMessage lines(eSigDrawLines);
  // Lines are centred on param0, with param1 as the top: "a" goes to 100 - 6 / 2 = 97. Empty lines
  // are skipped, so "b" is drawn one line down at 50 + 15 = 65, not at 80.
  lines.text = "a\n\nb\n";
  lines.param0 = 100;
  lines.param1 = 50;
  TSignalMessage reply;
  // A value the handler has to overwrite: each draw signal is answered with its own id, and the
  // paint signal at the end with 0.
  reply.id = 77;
  manager.HandleSignal(lines, reply);
  EXPECT_EQ(reply.id, eSigDrawLines);
  EXPECT_EQ(drawing.TakeDraws(), (std::vector<TDraw>{{kGlyphA, {97, 50}, 1.0f}, {kGlyphB, {96, 65}, 1.0f}}));

  TSignalMessage text(eSigDrawText);
  text.text = "ab\nb";
  text.param0 = 100;
  text.param1 = 50;
  manager.HandleSignal(text, reply);
  EXPECT_EQ(reply.id, eSigDrawText);
  EXPECT_EQ(drawing.TakeDraws(),
            (std::vector<TDraw>{{kGlyphA, {93, 50}, 1.0f}, {kGlyphB, {100, 50}, 1.0f}, {kGlyphB, {96, 65}, 1.0f}}));

  TSignalMessage other(eSigPaintScene);
  manager.HandleSignal(other, reply);
  EXPECT_EQ(reply.id, 0);
}
