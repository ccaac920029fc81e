/*
 * Draws a small built-in pixel font onto a canvas and notes where each character ended up. The
 * glyph table drives everything: a glyph's index gives its cell on the sheet, its place in the
 * alphabet and its rectangle, so these stay in step. Callers first ask for the sheet size, create
 * a canvas of that size and then draw. The normal and the subtitle font share this path and differ
 * only in scale. The subtitle font stores only rectangles and relies on the alphabet that
 * DrawDemoFont puts into the same TDemoFont.
 */
#include "demo_pictures.h"

#include <algorithm>
#include <iterator>

namespace {

// A glyph on a grid of 5 columns and 8 rows: capitals and digits use rows 0
// to 6, the last row holds descenders. '#' is ink.
struct TGlyph {
  // Must be unique in the table for a lookup in the alphabet to be unambiguous.
  char character;
  // The drawing loops read eight rows of five characters without checking lengths, so each row
  // must be given and be at least that long.
  const char* rows[8];
};

// The order here is the order of the alphabet and of the cells. Each glyph needs at least one ink
// dot, because the width of its rectangle is measured from the ink; that is why a space cannot
// simply be added as a blank entry. The 72 glyphs fill four rows of 16 and half of a fifth.
const TGlyph kGlyphs[] = {
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####", "....."}},
    {'b', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "####.", "....."}},
    {'c', {".....", ".....", ".###.", "#....", "#....", "#...#", ".###.", "....."}},
    {'d', {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####", "....."}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###.", "....."}},
    {'f', {"..##.", ".#..#", ".#...", "###..", ".#...", ".#...", ".#...", "....."}},
    {'g', {".....", ".....", ".####", "#...#", "#...#", ".####", "....#", ".###."}},
    {'h', {"#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#", "....."}},
    {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###.", "....."}},
    {'j', {"...#.", ".....", "..##.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'k', {"#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "....."}},
    {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###.", "....."}},
    {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#", "....."}},
    {'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#", "....."}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###.", "....."}},
    {'p', {".....", ".....", "####.", "#...#", "#...#", "####.", "#....", "#...."}},
    {'q', {".....", ".....", ".####", "#...#", "#...#", ".####", "....#", "....#"}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#....", "....."}},
    {'s', {".....", ".....", ".###.", "#....", ".###.", "....#", "####.", "....."}},
    {'t', {".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##.", "....."}},
    {'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#", "....."}},
    {'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#..", "....."}},
    {'w', {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#.", "....."}},
    {'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "....."}},
    {'y', {".....", ".....", "#...#", "#...#", "#...#", ".####", "....#", ".###."}},
    {'z', {".....", ".....", "#####", "...#.", "..#..", ".#...", "#####", "....."}},
    {'A', {"..#..", ".#.#.", "#...#", "#...#", "#####", "#...#", "#...#", "....."}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####.", "....."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###.", "....."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####.", "....."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####", "....."}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#....", "....."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###.", "....."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", "....."}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###.", "....."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##..", "....."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#", "....."}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####", "....."}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#", "....."}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#", "....."}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###.", "....."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#....", "....."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#", "....."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#", "....."}},
    {'S', {".###.", "#...#", "#....", ".###.", "....#", "#...#", ".###.", "....."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#..", "....."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###.", "....."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#..", "....."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#", "....."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#", "....."}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#..", "....."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####", "....."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###.", "....."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###.", "....."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####", "....."}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###.", "....."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#.", "....."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###.", "....."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###.", "....."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#...", "....."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###.", "....."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##..", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##..", "....."}},
    {',', {".....", ".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#..", "....."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#..", "....."}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", ".....", "....."}},
    {'-', {".....", ".....", ".....", ".###.", ".....", ".....", ".....", "....."}},
    {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", ".....", "....."}},
    // The debug console's page counter, prompt and cursor.
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#....", "....."}},
    {'>', {".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#...", "....."}},
    {'_', {".....", ".....", ".....", ".....", ".....", ".....", "#####", "....."}},
};

// These two must agree with the strings in the table and with the size of the rows array in
// TGlyph.
constexpr int32_t kGlyphColumns = 5;
constexpr int32_t kGlyphRows = 8;
constexpr int32_t kGlyphsPerRow = 16;

const TDemoColour kInk{255, 250, 235};
const TDemoColour kShadow{40, 30, 25};

// The sizes of a sheet drawn at a scale: every length grows with it, so
// everything measured in the larger font is that many times as wide.
struct TSheetMetrics {
  // The later members are computed from the earlier ones, and C++ initialises members in the order
  // of their declaration, so dotSize and shadowOffset must stay declared first. Scale 1 gives dots
  // of 2 pixels, a shadow of 1 and cells of 12 x 18; scale 2 doubles each of these.
  explicit TSheetMetrics(int32_t scale)
      : dotSize(2 * scale),
        shadowOffset(scale),
        cellWidth(kGlyphColumns * dotSize + shadowOffset + scale),
        cellHeight(kGlyphRows * dotSize + shadowOffset + scale) {}
  // Each grid dot becomes a square of this many pixels.
  int32_t dotSize;
  // The shadow below and right of the ink.
  int32_t shadowOffset;
  // Beyond the glyph and its shadow a cell has a gap of scale pixels, so that a rectangle never
  // touches the neighbouring glyph.
  int32_t cellWidth;
  int32_t cellHeight;
};

// Paints only the ink dots and leaves the rest of the cell as it is. That lets DrawSheet call it
// twice for one glyph, with the shadow remaining visible around the ink. With a dot size of 2,
// column 3 of row 1 becomes a 2 x 2 square at (left + 6, top + 2).
void DrawGlyph(TDemoCanvas& canvas, const TGlyph& glyph, int32_t left, int32_t top, int32_t dotSize,
               const TDemoColour& colour) {
  for (int32_t row = 0; row < kGlyphRows; ++row) {
    for (int32_t column = 0; column < kGlyphColumns; ++column) {
      if (glyph.rows[row][column] == '#') {
        canvas.FillRect(TRect(left + column * dotSize, top + row * dotSize, dotSize, dotSize), colour);
      }
    }
  }
}

// The columns with ink, so that narrow letters take little room.
void InkedColumns(const TGlyph& glyph, int32_t& first, int32_t& last) {
  // Both start outside the grid, so that the first ink dot replaces them. For the letter i the
  // result is 1 and 3. A glyph without ink would keep 5 and -1, which DrawSheet would turn into a
  // negative width.
  first = kGlyphColumns;
  last = -1;
  for (const char* row : glyph.rows) {
    for (int32_t column = 0; column < kGlyphColumns; ++column) {
      if (row[column] == '#') {
        first = std::min(first, column);
        last = std::max(last, column);
      }
    }
  }
}

TSize GetSheetSize(int32_t scale) {
  const TSheetMetrics metrics(scale);
  // Rounds up so that a partly filled last row counts: (72 + 15) / 16 = 5 rows, which makes 192 x
  // 90 pixels at scale 1.
  const int32_t rows = (int32_t(std::size(kGlyphs)) + kGlyphsPerRow - 1) / kGlyphsPerRow;
  return TSize(kGlyphsPerRow * metrics.cellWidth, rows * metrics.cellHeight);
}

// Expects a canvas of at least GetSheetSize for the same scale. Entry i of alphabet and of rects
// both describe glyph i.
void DrawSheet(TDemoCanvas& canvas, int32_t scale, wxString& alphabet, TRectList& rects) {
  const TSheetMetrics metrics(scale);
  const int32_t glyphCount = int32_t(std::size(kGlyphs));
  // Clearing both lets a font be drawn again without its entries doubling.
  alphabet.clear();
  rects.clear();
  for (int32_t i = 0; i < glyphCount; ++i) {
    const TGlyph& glyph = kGlyphs[i];
    // Fills the sheet row by row. Glyph 17, the letter r, is in column 1 of row 1, at (12, 18) for
    // scale 1.
    const int32_t left = (i % kGlyphsPerRow) * metrics.cellWidth;
    const int32_t top = (i / kGlyphsPerRow) * metrics.cellHeight;
    // The shadow goes first, moved right and down; in the other order it would cover parts of the
    // ink.
    DrawGlyph(canvas, glyph, left + metrics.shadowOffset, top + metrics.shadowOffset, metrics.dotSize, kShadow);
    DrawGlyph(canvas, glyph, left, top, metrics.dotSize, kInk);
    int32_t first = 0;
    int32_t last = 0;
    InkedColumns(glyph, first, last);
    alphabet += wxUniChar(glyph.character);
    // Trims the cell to the inked columns but keeps the height equal for all glyphs, so that
    // letters share a baseline whether or not they have descenders. The letter i, glyph 8, gets x
    // 96 + 2 = 98, width 3 * 2 + 1 = 7 and height 17 at scale 1; the extra pixel is the shadow.
    rects.push_back(TRect(left + first * metrics.dotSize, top,
                          (last - first + 1) * metrics.dotSize + metrics.shadowOffset,
                          kGlyphRows * metrics.dotSize + metrics.shadowOffset));
  }
}

}  // namespace

TSize GetDemoFontSheetSize() { return GetSheetSize(1); }

// Replaces the alphabet and the normal rectangles of font and leaves its subtitle rectangles
// alone.
void DrawDemoFont(TDemoCanvas& canvas, TDemoFont& font) { DrawSheet(canvas, 1, font.alphabet, font.rects); }

TSize GetDemoSubtitleFontSheetSize() { return GetSheetSize(kDemoSubtitleFontScale); }

void DrawDemoSubtitleFont(TDemoCanvas& canvas, TDemoFont& font) {
  // Dropped after drawing: both sheets come from the same table in the same order, so the alphabet
  // would equal the one DrawDemoFont stores.
  wxString alphabet;
  DrawSheet(canvas, kDemoSubtitleFontScale, alphabet, font.subtitleRects);
}
