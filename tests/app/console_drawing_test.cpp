// The open console drawn over the game: the command line with its scrolling
// and blinking cursor, the output page by page, the views.

#include "app/console_drawing_fixture.h"
#include "world/animation_listings.h"
#include "world/running_animations.h"

namespace {

// Top margin 10 at these widths; the command line is the row at 10, the area
// below it begins at 18.
constexpr int32_t kCommandRow = 10;
constexpr int32_t kAreaTop = 18;

class ConsoleDrawing : public ConsoleDrawingFixture {
 protected:
  // Output of 27 lines: the header and one line per value.
  void FillOutput() {
    for (int32_t i = 0; i < 26; ++i) {
      build.Value(build.GameRecord(), wxString::Format("v%02d", i), i);
    }
    Run("SET CONSOLETEXTWRAP OFF");
    ASSERT_EQ(Run("PRINT VALUES").size(), 27u);
  }
  ~ConsoleDrawing() override { ClearRunningAnimations(); }
};

TEST_F(ConsoleDrawing, AClosedConsoleDrawsNothing) {
  const TDrawing drawing = Frame();
  EXPECT_TRUE(drawing.texts.empty());
  EXPECT_TRUE(drawing.rects.empty());
}

TEST_F(ConsoleDrawing, OutputPagesShowTheirLinesAndIndicator) {
  // (220 - 8 - 10) / 8 = 25 lines per page.
  Resize(320, 220);
  FillOutput();
  const struct {
    int32_t key;
    int32_t modifiers;
    const char* indicator;
    int32_t lines;
    const char* firstLine;
    int32_t page;
  } steps[] = {
      {0, 0, "Page 1/2", 25, "All Values:", 0},
      {SDLK_END, KMOD_LCTRL, "Page 2/2", 2, "Value: \"v24\"", 1},
      {SDLK_PAGEUP, 0, "Page 1/2", 25, "All Values:", 0},
      // Paging past the end comes back to the last page.
      {SDLK_PAGEDOWN, 0, "Page 2/2", 2, "Value: \"v24\"", 1},
      {SDLK_PAGEDOWN, 0, "Page 2/2", 2, "Value: \"v24\"", 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.indicator);
    if (step.key != 0) {
      Press(0, step.key, step.modifiers);
    }
    const TDrawing drawing = Frame();
    EXPECT_EQ(Console().GetOutputPage(), step.page);
    const TDrawnText* indicator = drawing.Find(step.indicator);
    ASSERT_NE(indicator, nullptr);
    // Right-aligned to end at W - left margin.
    EXPECT_EQ(indicator->at,
              TPoint(320 - 10 - (int32_t(std::string(step.indicator).size()) * kAdvance - 1), kCommandRow));
    int32_t lines = 0;
    for (const TDrawnText& text : drawing.texts) {
      lines += text.at.y >= kAreaTop && text.at.x == 10 ? 1 : 0;
    }
    EXPECT_EQ(lines, step.lines);
    ASSERT_FALSE(drawing.Row(kAreaTop).empty());
    EXPECT_TRUE(drawing.Row(kAreaTop).front().starts_with(step.firstLine)) << drawing.Row(kAreaTop).front();
    const std::string fill = "FillRect(0, 18, 320, " + std::to_string(step.lines * kLineHeight) + ", 0x00FF0000, 0.6)";
    EXPECT_NE(std::find(drawing.rects.begin(), drawing.rects.end(), fill), drawing.rects.end()) << fill;
  }
}

TEST_F(ConsoleDrawing, AnEmptyOutputDrawsOnlyTheCommandLine) {
  Open();
  Press(27, SDLK_ESCAPE);
  ASSERT_EQ(Console().GetMatchCount(), 0);
  Console().SetCommandLine("help");
  const TDrawing drawing = Frame();
  EXPECT_EQ(drawing.rects, std::vector<std::string>{"FillRect(0, 10, 320, 8, 0x00A00000, 0.7)"});
  EXPECT_EQ(drawing.Row(kCommandRow), (std::vector<std::string>{">", "help", "_"}));
  EXPECT_FALSE(drawing.HasTextStartingWith("Page"));
  const TDrawnText* prompt = drawing.Find(">");
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->at, TPoint(10, kCommandRow));
  EXPECT_FLOAT_EQ(prompt->alpha, 1.0f);
  // The line begins after the width of "> ", the cursor right after the text.
  EXPECT_EQ(drawing.Find("help")->at.x, 10 + 9);
  EXPECT_EQ(drawing.Find("_")->at.x, 10 + 9 + 4 * kAdvance - 1);
}

TEST_F(ConsoleDrawing, TheCommandLineScrollsByHalfTheWidth) {
  Open();
  Press(27, SDLK_ESCAPE);
  // 52 characters are 259 wide, past 0.8 x 320 = 256; 51 are 254.
  const struct {
    const char* step;
    int32_t length;
    int32_t cursor;
    int32_t scroll;
  } steps[] = {
      {"51 characters stay", 51, 51, 0},
      {"the 52nd scrolls", 52, 52, 160},
      {"once per frame", 52, 52, 160},
      {"far right scrolls on", 120, 120, 320},
      {"and on", 120, 120, 480},
      {"still past 0.2 W stays", 120, 120, 480},
      {"below 0.2 W scrolls back", 120, 108, 320},
      {"back to the start", 120, 0, 160},
      {"never below 0", 120, 0, 0},
      {"stays at 0", 120, 0, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    if (int32_t(Console().GetCommandLine().length()) != step.length) {
      Console().SetCommandLine(wxString(size_t(step.length), 'a'));
    }
    while (Console().GetCursor() > step.cursor) {
      Press(0, SDLK_LEFT);
    }
    if (step.cursor == 0) {
      Press(0, SDLK_HOME);
    }
    const TDrawing drawing = Frame();
    EXPECT_EQ(Console().GetScroll(), step.scroll);
    // A prompt scrolled off the screen is not drawn.
    if (step.scroll == 0) {
      ASSERT_NE(drawing.Find(">"), nullptr);
      EXPECT_EQ(drawing.Find(">")->at.x, 10);
    }
  }
}

TEST_F(ConsoleDrawing, AFontTallForTheGameShowsOneLinePerPageAndOnePopupRow) {
  // (24 - 8 - 10) / 8 leaves no whole output line, (24 - 24 - 10) / 8 no
  // popup row: one of each is laid out all the same. The glyphs below the
  // game's edge are not drawn, the rectangles are.
  Resize(320, 24);
  ASSERT_EQ(Console().GetPopupRows(), 1);
  for (int32_t i = 0; i < 2; ++i) {
    build.Value(build.GameRecord(), wxString::Format("v%02d", i), i);
  }
  ASSERT_EQ(Run("PRINT VALUES").size(), 3u);
  const struct {
    int32_t key;
    int32_t modifiers;
    const char* indicator;
  } steps[] = {
      {0, 0, "Page 1/3"},
      {SDLK_PAGEDOWN, 0, "Page 2/3"},
      {SDLK_END, KMOD_LCTRL, "Page 3/3"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.indicator);
    if (step.key != 0) {
      Press(0, step.key, step.modifiers);
    }
    const TDrawing drawing = Frame();
    EXPECT_NE(drawing.Find(step.indicator), nullptr);
    // The background of one line.
    EXPECT_EQ(drawing.rects, (std::vector<std::string>{"FillRect(0, 10, 320, 8, 0x00A00000, 0.7)",
                                                       "FillRect(0, 18, 320, 8, 0x00FF0000, 0.6)"}));
  }
  // The command words offered on an emptied line: the row of ADD ("ADD" is
  // 14 wide), then the grey row of "...".
  Type("x\b");
  ASSERT_EQ(Console().GetMatchCount(), 9);
  const TDrawing drawing = Frame();
  const std::vector<std::string> popup(drawing.rects.end() - 3, drawing.rects.end());
  EXPECT_EQ(popup, (std::vector<std::string>{"DrawRect(18, 19, 16, 18, 0x00A0A0A0, 1)",
                                             "FillRect(19, 28, 14, 8, 0x00A0A0A0, 0.7)",
                                             "FillRect(19, 20, 14, 8, 0x000000D0, 0.9)"}));
}

TEST_F(ConsoleDrawing, TheCursorBlinksAfterMoreThan400Ms) {
  Open();
  Frame();
  const struct {
    int64_t ms;
    bool shown;
  } steps[] = {{400, true}, {1, false}, {300, false}, {101, true}, {401, false}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.ms);
    const TDrawing drawing = Frame(step.ms);
    EXPECT_EQ(drawing.Find("_") != nullptr, step.shown);
    EXPECT_EQ(Console().IsCursorShown(), step.shown);
  }
}

TEST_F(ConsoleDrawing, TheAnimationViewWithoutAnimationsShowsNoneOfNone) {
  Run("SHOW ANIMATIONDETAILS ON");
  const TDrawing drawing = Frame();
  EXPECT_EQ(drawing.Row(kAreaTop), std::vector<std::string>{"Animation: 0/0"});
  EXPECT_EQ(drawing.Row(kAreaTop + kLineHeight), std::vector<std::string>{"Invalid Animation"});
  EXPECT_TRUE(drawing.Row(kAreaTop + 2 * kLineHeight).empty());
  ASSERT_EQ(drawing.Row(kAreaTop + 3 * kLineHeight).size(), 1u);
  EXPECT_TRUE(drawing.Row(kAreaTop + 3 * kLineHeight)[0].starts_with("Total size of all active animations"));
}

TEST_F(ConsoleDrawing, TheAnimationViewShowsTheIndexedAnimationsDetails) {
  const TNarravelleObject hall = build.Scene("Hall");
  const TNarravelleObject door = build.Object(hall, "Door");
  for (const char* name : {"one", "two"}) {
    StartAnimation(build.Animation(door, kObjectFieldAnimations, name, {0xFF}, 4, 4), nullptr, false, 100);
  }
  Run("SHOW ANIMATIONDETAILS ON");
  // The popup offering SHOW would lie over the picture.
  Press(0x1B, SDLK_ESCAPE);
  Press(0, SDLK_PAGEDOWN);
  const TDrawing drawing = Frame();
  EXPECT_EQ(drawing.Row(kAreaTop), std::vector<std::string>{"Animation: 2/2"});
  // The frame around the 256 x 256 picture in the background colour; the
  // information lines below it.
  EXPECT_NE(std::find(drawing.rects.begin(), drawing.rects.end(), "FillRect(9, 25, 258, 258, 0x00FF0000, 0.6)"),
            drawing.rects.end());
  for (const TDrawnText& text : drawing.texts) {
    if (text.at.y > kAreaTop) {
      EXPECT_GE(text.at.y, kAreaTop + kLineHeight + 256) << text.text;
    }
  }
}

TEST_F(ConsoleDrawing, TheTextureViewShowsTheIndexOrAnEmptyPage) {
  Run("SHOW TEXTURES ON");
  Press(0, SDLK_END, KMOD_LCTRL);
  const TDrawing drawing = Frame();
  const int32_t pages = GetGraphicsInterface()->GetTexturePageCount();
  const int32_t index = std::max(pages - 1, 0);
  EXPECT_EQ(drawing.Row(kAreaTop),
            std::vector<std::string>{std::string(wxString::Format("Texture Index: %d/%d", index + 1, pages))});
  if (pages == 0) {
    EXPECT_EQ(drawing.Row(kAreaTop + kLineHeight), std::vector<std::string>{"Texture Is Empty"});
  }
}

}  // namespace
