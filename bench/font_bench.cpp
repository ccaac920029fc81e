// Game text in a bitmap font: drawing a 500-character text of 10 centred
// lines through the OpenGL renderer in a window (Xvfb in CI) beside a plain
// loop that draws the same glyph rectangles at the same places with
// TPictureIO::DrawPart, in the same run; and measuring and wrapping 2,000
// characters, which need no window.
#include "graphics/font.h"

#include "bench_window.h"
#include "data/narravelle_object.h"
#include "data/sprite.h"
#include "data/value.h"
#include "graphics/graphics_ogl.h"
#include "graphics/paint_control.h"
#include "graphics/picture_format.h"
#include "graphics/picture_io.h"
#include "graphics/picture_mem.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/test_environment.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <wx/arrstr.h>
#include <wx/filename.h>

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 400;

// 40 glyphs of 7 to 10 x 14 px in four rows of a 128 x 64 sheet.
const wchar_t kAlphabet[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
constexpr int32_t kGlyphCount = 40;
constexpr int32_t kSheetWidth = 128;
constexpr int32_t kSheetHeight = 64;
constexpr int32_t kGlyphHeight = 14;

TRect GlyphRect(int32_t i) { return TRect((i % 10) * 12, (i / 10) * 16, 7 + i % 4, kGlyphHeight); }

// The sheet, in a private temporary directory that goes at exit with the
// static that holds it.
struct TSheetFile {
  TSheetFile() : file(dir.File("sheet.png")) {
    std::vector<uint8_t> pixels(size_t(kSheetWidth) * kSheetHeight * 4, 0);
    for (int32_t i = 0; i < kGlyphCount; ++i) {
      const TRect r = GlyphRect(i);
      for (int32_t y = r.y; y < r.y + r.height; ++y) {
        for (int32_t x = r.x; x < r.x + r.width; ++x) {
          uint8_t* p = &pixels[(size_t(y) * kSheetWidth + x) * 4];
          p[0] = p[1] = p[2] = 255;
          p[3] = (x + y) % 3 == 0 ? 0 : 255;
        }
      }
    }
    TPictureMEM picture;
    picture.AttachPixels(pixels.data(), kSheetWidth, kSheetHeight, true, true, false);
    TPicturePNG writer;
    writer.Write(wxFileName(file), picture, kSheetWidth, kSheetHeight, 4, true);
  }
  TTempDir dir;
  std::string file;
};

const std::string& SheetPath() {
  static const TSheetFile sheet;
  return sheet.file;
}

// A game with one font on the sheet: spacing 1, line spacing 3, space 5,
// two kerned pairs.
struct TBenchFont {
  TBenchFont() {
    record = game.CreateObject(kTableFonts, game.GetGameObject(), kGameFieldFonts);
    record.SetSprite(kFontFieldPicture, TSprite(wxFileName(SheetPath())), kSetModeChanged);
    TRectList rects;
    for (int32_t i = 0; i < kGlyphCount; ++i) {
      rects.push_back(GlyphRect(i));
    }
    record.SetRectList(kFontFieldRects, rects, kSetModeChanged);
    record.SetString(kFontFieldAlphabet, wxString(kAlphabet), kSetModeChanged);
    record.SetInt(kFontFieldSpacing, 1, kSetModeChanged);
    record.SetInt(kFontFieldLineSpacing, 3, kSetModeChanged);
    record.SetInt(kFontFieldSpaceWidth, 5, kSetModeChanged);
    record.SetString(kFontFieldKerning, "AV=2|Ta=1", kSetModeChanged);
  }
  TNarravelleGame game;
  TNarravelleObject record;
};

// Words of 2 to 8 letters separated by spaces, `count` characters long.
wxString Words(size_t count, uint32_t seed) {
  wxString text;
  while (text.length() < count) {
    const uint32_t length = 2 + seed % 7;
    for (uint32_t i = 0; i < length && text.length() < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      text += wxUniChar(kAlphabet[(seed >> 16) % kGlyphCount]);
    }
    if (text.length() < count) {
      text += ' ';
    }
  }
  return text;
}

// Ten lines of 50 characters.
wxString DrawnText() {
  wxString text;
  for (uint32_t line = 0; line < 10; ++line) {
    text += (line > 0 ? "\n" : "") + Words(50, line + 1);
  }
  return text;
}

// Where each glyph of the centred text goes, worked out once from the
// font's measurements for the reference loop.
struct TPlacedGlyph {
  TRect part;
  TPoint at;
};

std::vector<TPlacedGlyph> PlaceGlyphs(const TCFont& font, const wxString& text, const TPoint& centre) {
  std::vector<TPlacedGlyph> glyphs;
  wxArrayString lines = wxSplit(text, '\n', 0);
  int32_t y = centre.y;
  for (const wxString& line : lines) {
    const int32_t width = font.GetTextSize(line).width;
    int32_t x = centre.x - width / 2;
    uint32_t previous = 0;
    for (size_t i = 0; i < line.length(); ++i) {
      const uint32_t code = uint32_t(line[i].GetValue());
      if (i > 0) {
        x += font.GetKerning(code, previous);
      }
      const TCFont::TCharacter& character = font.FindCharacter(code);
      if (code != ' ') {
        glyphs.push_back({character.rect, TPoint(x, y)});
      }
      x += character.advance;
      previous = code;
    }
    y += font.GetLineHeight();
  }
  return glyphs;
}

// DrawText with alignment 2 beside the plain DrawPart loop, alternating
// which goes first; the counter "ratio" is font time over loop time.
void BM_DrawCentredText(benchmark::State& state) {
  if (!OpenBenchWindow(kWidth, kHeight)) {
    state.SkipWithError("no OpenGL window (no display)");
    return;
  }
  auto renderer = std::make_unique<TGraphicsOGL>(nullptr, false, false, 0, 0, 1024, 1, 1024);
  TRect viewport;
  renderer->Initialize(TSize(kWidth, kHeight), TSize(kWidth, kHeight), viewport);
  SetGraphicsInterface(renderer.get());
  {
    TPaintControl control;
    control.Reset(kWidth, kHeight);
    control.MakeCurrent();
    TBenchFont bench;
    TCFont font(bench.record);
    TPictureIO sheet;
    sheet.Assign(bench.record.GetSprite(kFontFieldPicture));
    const wxString text = DrawnText();
    const TPoint centre(kWidth / 2, 40);
    const std::vector<TPlacedGlyph> glyphs = PlaceGlyphs(font, text, centre);

    const auto drawFont = [&] {
      renderer->BeginFrame();
      font.DrawText(text, eAlignCentered, centre, 1.0f);
      renderer->EndFrame();
      glFinish();
    };
    const auto drawLoop = [&] {
      renderer->BeginFrame();
      for (const TPlacedGlyph& glyph : glyphs) {
        sheet.SetPosition(glyph.at);
        sheet.DrawPart(glyph.part, 1.0f, kColourWhite);
      }
      renderer->EndFrame();
      glFinish();
    };
    // Both load the sheet (shared through the sprite cache) before timing.
    drawFont();
    drawLoop();
    double fontSeconds = 0.0;
    double loopSeconds = 0.0;
    bool fontFirst = true;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      fontFirst ? drawFont() : drawLoop();
      const auto middle = std::chrono::steady_clock::now();
      fontFirst ? drawLoop() : drawFont();
      const auto end = std::chrono::steady_clock::now();
      const double first = std::chrono::duration<double>(middle - start).count();
      const double second = std::chrono::duration<double>(end - middle).count();
      fontSeconds += fontFirst ? first : second;
      loopSeconds += fontFirst ? second : first;
      state.SetIterationTime(fontFirst ? first : second);
      fontFirst = !fontFirst;
    }
    state.counters["glyphs"] = double(glyphs.size());
    state.counters["reference_ms"] = loopSeconds * 1000.0 / double(state.iterations());
    state.counters["ratio"] = fontSeconds / loopSeconds;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.length()));
  }
  SetGraphicsInterface(nullptr);
}
BENCHMARK(BM_DrawCentredText)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MeasureText(benchmark::State& state) {
  TBenchFont bench;
  TCFont font(bench.record);
  const wxString text = Words(2000, 7);
  for (auto _ : state) {
    benchmark::DoNotOptimize(font.GetTextSize(text));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.length()));
}
BENCHMARK(BM_MeasureText)->Unit(benchmark::kMicrosecond);

// The 2,000 characters wrapped at 300 px, about 45 lines.
void BM_WrapText(benchmark::State& state) {
  TBenchFont bench;
  TCFont font(bench.record);
  const wxString text = Words(2000, 7);
  for (auto _ : state) {
    wxArrayString lines;
    font.WrapText(text, lines, 300);
    benchmark::DoNotOptimize(lines.size());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.length()));
}
BENCHMARK(BM_WrapText)->Unit(benchmark::kMicrosecond);

}  // namespace
