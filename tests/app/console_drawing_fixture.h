#pragma once

#include "app/console_fixture.h"
#include "graphics/paint_control.h"
#include "harness/recording_renderer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// The console drawn on the recording renderer with a fixed-size font: every
// printable ASCII character but the blank is a 4 x 8 glyph, a character
// advances by 5 and a line by 8. The drawn texts are read back from the
// glyphs' places in the font's sheet.
class ConsoleDrawingFixture : public ConsoleFixture {
 protected:
  static constexpr int32_t kGlyphWidth = 4;
  static constexpr int32_t kLineHeight = 8;
  static constexpr int32_t kAdvance = kGlyphWidth + 1;

  ConsoleDrawingFixture() {
    for (char c = '!'; c <= '~'; ++c) {
      m_alphabet += c;
    }
    build.BitmapFont("Console", m_alphabet, kGlyphWidth, kLineHeight, 0xFFFFFF);
    game.LoadFonts();
    // The overlays' screen, which loading a game sizes.
    static_cast<TPaintControl&>(Control()).Reset(320, 200);
  }

  // A game of another size, laid out again as at a game start.
  void Resize(int32_t width, int32_t height) {
    build.GameRecord().SetPoint(kGameFieldResolution, TPoint(width, height), kSetModeQuiet);
    Control().SetGameSize(width, height);
    static_cast<TPaintControl&>(Control()).Reset(width, height);
    Console().InitLayout();
  }

  // One run of glyphs drawn side by side, blanks put back from the gaps.
  struct TDrawnText {
    TPoint at;
    std::string text;
    float alpha;
  };
  struct TDrawing {
    std::vector<TDrawnText> texts;
    // FillRect and DrawRect calls as the renderer writes them.
    std::vector<std::string> rects;

    const TDrawnText* Find(const std::string& text) const {
      const auto found = std::find_if(texts.begin(), texts.end(), [&](const TDrawnText& t) { return t.text == text; });
      return found != texts.end() ? &*found : nullptr;
    }
    bool HasTextStartingWith(const std::string& prefix) const {
      return std::any_of(texts.begin(), texts.end(), [&](const TDrawnText& t) { return t.text.starts_with(prefix); });
    }
    // The texts drawn in the row at y, left to right.
    std::vector<std::string> Row(int32_t y) const {
      std::vector<const TDrawnText*> row;
      for (const TDrawnText& text : texts) {
        if (text.at.y == y) {
          row.push_back(&text);
        }
      }
      std::sort(row.begin(), row.end(), [](const TDrawnText* a, const TDrawnText* b) { return a->at.x < b->at.x; });
      std::vector<std::string> result;
      for (const TDrawnText* text : row) {
        result.push_back(text->text);
      }
      return result;
    }
  };

  // Runs one frame ms after the last and reads what it drew.
  TDrawing Frame(int64_t ms = 0) {
    game.Renderer().ClearCalls();
    game.RunFrame(ms);
    TDrawing drawing;
    TDrawnText* run = nullptr;
    int32_t lastX = 0;
    for (const TRenderCall& call : game.Renderer().Calls()) {
      if (call.kind == TRenderCall::eFillRect || call.kind == TRenderCall::eDrawRect) {
        drawing.rects.push_back(call.ToString());
        run = nullptr;
        continue;
      }
      if (call.kind != TRenderCall::eDrawPicture || call.source.width != kGlyphWidth ||
          call.source.height != kLineHeight) {
        continue;
      }
      const char c = char(m_alphabet[size_t(call.source.x / kGlyphWidth)]);
      const int32_t x = call.destination.x;
      const int32_t gap = x - lastX;
      // A blank is as wide as a glyph; a wider gap or a step back starts a
      // new run.
      if (run != nullptr && run->at.y == call.destination.y && gap >= kAdvance && gap % kAdvance == 0 &&
          gap <= 3 * kAdvance) {
        run->text.append(size_t(gap / kAdvance - 1), ' ');
        run->text += c;
      } else {
        drawing.texts.push_back({TPoint(x, call.destination.y), std::string(1, c), call.alpha});
        run = &drawing.texts.back();
      }
      lastX = x;
    }
    return drawing;
  }

 private:
  std::string m_alphabet;
};
