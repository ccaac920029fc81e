#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "data/sprite.h"
#include "data/value.h"
#include "gl_test_window.h"
#include "graphics/font.h"
#include "graphics/paint_control.h"
#include "picture_test_support.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/game_records.h"
#include "support/test_environment.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/string.h>

// Text drawn through the OpenGL renderer and read back from the window: the
// ink of each line lands where its alignment puts it.
namespace {

constexpr TRGB kBlack{0, 0, 0};
constexpr TRGB kRed{255, 0, 0};
constexpr TRGB kGreen{0, 255, 0};

// A 40 x 12 sheet on a transparent ground: "a" a red block of 6 x 12 at 0,
// "b" a green block of 8 x 12 at 10.
void WriteSheet(const std::string& path) {
  std::vector<uint32_t> pixels(40 * 12, RGBA(0, 0, 0, 0));
  for (int32_t y = 0; y < 12; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      pixels[size_t(y) * 40 + x] = RGBA(255, 0, 0);
    }
    for (int32_t x = 10; x < 18; ++x) {
      pixels[size_t(y) * 40 + x] = RGBA(0, 255, 0);
    }
  }
  ASSERT_TRUE(WriteRGBAPNG(path, 40, 12, pixels));
}

// The first and last inked column of a window row, with their colours.
struct TInk {
  int32_t first = -1;
  int32_t last = -1;
  TRGB firstColour;
  TRGB lastColour;
  bool operator==(const TInk&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TInk& ink) {
  return out << "ink " << ink.first << ".." << ink.last << " from " << ink.firstColour << " to " << ink.lastColour;
}

TInk InkOfRow(int32_t y) {
  const std::vector<TRGB> row = ReadWindow(0, y, TGLTestWindow::kWidth, 1);
  TInk ink;
  for (int32_t x = 0; x < TGLTestWindow::kWidth; ++x) {
    if (row[size_t(x)] != kBlack) {
      if (ink.first < 0) {
        ink.first = x;
        ink.firstColour = row[size_t(x)];
      }
      ink.last = x;
      ink.lastColour = row[size_t(x)];
    }
  }
  return ink;
}

// The smallest rectangle holding every inked pixel of the window; empty
// when nothing is inked.
TRect InkBounds() {
  const std::vector<TRGB> window = ReadWindow(0, 0, TGLTestWindow::kWidth, TGLTestWindow::kHeight);
  int32_t left = TGLTestWindow::kWidth, top = TGLTestWindow::kHeight, right = -1, bottom = -1;
  for (int32_t y = 0; y < TGLTestWindow::kHeight; ++y) {
    for (int32_t x = 0; x < TGLTestWindow::kWidth; ++x) {
      if (window[size_t(y) * TGLTestWindow::kWidth + x] != kBlack) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  return right < 0 ? TRect() : TRect(left, top, right - left + 1, bottom - top + 1);
}

// The renderer of the test is the one pictures draw through while this lives.
class TCurrentRenderer {
 public:
  explicit TCurrentRenderer(TGraphicsInterface* renderer) : m_previous(GetGraphicsInterface()) {
    SetGraphicsInterface(renderer);
  }
  ~TCurrentRenderer() { SetGraphicsInterface(m_previous); }

 private:
  TGraphicsInterface* m_previous;
};

}  // namespace

TEST_F(GLTest, TextInkLandsWhereTheAlignmentPutsEachLine) {
  struct TLine {
    int32_t y;
    TInk ink;
  };
  struct TCase {
    const char* text;
    int32_t alignment;
    TPoint at;
    std::vector<TLine> lines;
  };
  // "ab" is 6 + 1 + 8 = 15 px wide, "b" 8 px; lines are 12 + 3 px apart.
  const TCase cases[] = {
      // Centred: each line's ink centred on x by its own width.
      {"ab\nb", 2, {200, 100}, {{100, {193, 207, kRed, kGreen}}, {126, {196, 203, kGreen, kGreen}}}},
      // Lines centred inside a block that starts at x.
      {"ab\nb", 5, {300, 100}, {{111, {300, 314, kRed, kGreen}}, {115, {303, 310, kGreen, kGreen}}}},
      // "z" is not in the alphabet and draws as "a".
      {"zb", 0, {50, 200}, {{205, {50, 64, kRed, kGreen}}}},
  };
  MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight));
  m_renderer->SetTextureFilter(1, 1);
  TCurrentRenderer current(m_renderer.get());
  TPaintControl control;
  control.Reset(TGLTestWindow::kWidth, TGLTestWindow::kHeight);
  control.MakeCurrent();
  TTempDir dir;
  WriteSheet(dir.File("sheet.png"));

  TNarravelleGame game;
  TNarravelleObject record = AddRecord(game, kTableFonts, game.GetGameObject(), kGameFieldFonts, "Blocks");
  record.SetSprite(kFontFieldPicture, TSprite(wxFileName(dir.File("sheet.png"))), kSetModeChanged);
  record.SetString(kFontFieldAlphabet, "ab", kSetModeChanged);
  record.SetRectList(kFontFieldRects, {TRect(0, 0, 6, 12), TRect(10, 0, 8, 12)}, kSetModeChanged);
  record.SetInt(kFontFieldSpacing, 1, kSetModeChanged);
  record.SetInt(kFontFieldLineSpacing, 3, kSetModeChanged);
  {
    TCFont font(record);
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.text) + " alignment " + std::to_string(c.alignment));
      m_renderer->BeginFrame();
      font.DrawText(c.text, c.alignment, c.at, 1.0f);
      m_renderer->EndFrame();
      for (const TLine& line : c.lines) {
        EXPECT_EQ(InkOfRow(line.y), line.ink) << "row " << line.y;
      }
      // Nothing above the first line or below the last.
      EXPECT_EQ(InkOfRow(c.at.y - 1), TInk());
      EXPECT_EQ(InkOfRow(c.at.y + int32_t(c.lines.size()) * 15 - 3), TInk());
    }
  }
  EXPECT_TRUE(m_log.Errors().empty());
}

// The demo's two fonts load their sheets through the project's picture paths
// and draw "The lamp glows" (capitals, descenders and the glyphs' shadows
// reach every edge) with its ink filling exactly the size they measure.
TEST_F(GLTest, DemoFontsInkFillsTheMeasuredSize) {
  MakeRenderer(TSize(TGLTestWindow::kWidth, TGLTestWindow::kHeight));
  m_renderer->SetTextureFilter(1, 1);
  TCurrentRenderer current(m_renderer.get());
  TPaintControl control;
  control.Reset(TGLTestWindow::kWidth, TGLTestWindow::kHeight);
  control.MakeCurrent();
  TWorkingDirectory inGameDirectory(NAR_DEMO_DIR);
  TNarravelleGame game;
  const wxFileName project("demo.ned");
  int32_t version = -1;
  ASSERT_TRUE(game.Load(project, "", false, kLoadQuick, &version, nullptr, nullptr) &&
              game.LoadProject(project, "", kLoadRest, false, nullptr, nullptr));
  for (const int32_t field : {kGameFieldActionTextFont, kGameFieldSubtitleFont}) {
    TCFont font(game.GetGameObject().GetLinkedObject(field));
    SCOPED_TRACE(font.GetName().ToStdString());
    const wxString text = "The lamp glows";
    m_renderer->BeginFrame();
    font.DrawText(text, eAlignLeft, TPoint(20, 50), 1.0f);
    m_renderer->EndFrame();
    const TSize size = font.GetTextSize(text);
    EXPECT_EQ(InkBounds(), TRect(20, 50, size.width, size.height));
  }
  EXPECT_TRUE(m_log.Errors().empty());
}
