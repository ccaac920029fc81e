// The player started in this process on the demo, in a real OpenGL window
// under the X server of the tests: what its frames show from the loading
// screen to the start scene, and the real loop answering SDL events pushed as
// a user's mouse and keys make them.
#include "app/cursor_control.h"
#include "app/frame_pixel.h"
#include "app/game_control.h"
#include "app/player.h"
#include "app/player_in_process.h"
#include "graphics/graphics_ogl.h"
#include "player_process.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "support/manual_clock.h"
#include "support/test_environment.h"
#include "world/g_character.h"
#include "world/g_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

namespace {

// Called with every frame the player swaps to the screen, while it is set.
std::function<void()> g_swapWatch;

}  // namespace

// Stands in for SDL's swap in this test program, so that a test sees every
// frame the player shows, the ones it paints inside its start-up too; the
// frame is still in the back buffer here. SDL's own swap follows.
extern "C" void SDL_GL_SwapBuffers(void) {
  if (g_swapWatch) {
    g_swapWatch();
  }
  static const auto swap = reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers"));
  if (swap != nullptr) {
    swap();
  }
}

namespace {

// The demo's game size, which the window has with "-w".
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

bool Near(const TPixel& a, const TPixel& b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The frame in the window's back buffer, top row first.
class TFrame {
 public:
  TFrame() : m_rgb(size_t(kWidth) * kHeight * 3) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, m_rgb.data());
  }
  TPixel At(int32_t x, int32_t y) const {
    const uint8_t* p = &m_rgb[(size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 3];
    return TPixel{p[0], p[1], p[2]};
  }
  // Pixels of the rectangle near the colour.
  int32_t Count(const TRect& rect, const TPixel& colour) const {
    int32_t count = 0;
    for (int32_t y = rect.y; y < rect.y + rect.height; ++y) {
      for (int32_t x = rect.x; x < rect.x + rect.width; ++x) {
        count += Near(At(x, y), colour) ? 1 : 0;
      }
    }
    return count;
  }

 private:
  std::vector<uint8_t> m_rgb;
};

// A PNG file's pixels, top row first.
class TPicture {
 public:
  explicit TPicture(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) != 0) {
      image.format = PNG_FORMAT_RGB;
      m_width = int32_t(image.width);
      m_rgb.resize(PNG_IMAGE_SIZE(image));
      if (png_image_finish_read(&image, nullptr, m_rgb.data(), 0, nullptr) == 0) {
        m_rgb.clear();
      }
    }
  }
  bool IsEmpty() const { return m_rgb.empty(); }
  TPixel At(int32_t x, int32_t y) const {
    const uint8_t* p = &m_rgb[(size_t(y) * size_t(m_width) + size_t(x)) * 3];
    return TPixel{p[0], p[1], p[2]};
  }

 private:
  int32_t m_width = 0;
  std::vector<uint8_t> m_rgb;
};

// The demo's loading screen: its 480 x 270 background centred in the game,
// the bar's groove 60, 220 into it and 360 wide; the bar and the groove in
// their colours.
constexpr TPoint kLoadingBackground{(kWidth - 480) / 2, (kHeight - 270) / 2};
constexpr TRect kBarRow{kLoadingBackground.x + 60, kLoadingBackground.y + 229, 360, 1};
const TPixel kBarColour{255, 190, 70};
const TPixel kGrooveColour{30, 30, 60};

// The centre of Look, the second 40 x 40 button of the command bar that
// lies along the bottom edge.
constexpr TPoint kLookButton{4 + 44 + 20, 436 + 2 + 20};

// Points of the start scene where nothing but its background is drawn.
const TPoint kBackgroundPoints[] = {{60, 10}, {320, 10}, {630, 10}, {630, 200}};

// What a frame shows.
enum class TShown { kNothing, kLoading, kScene, kOther };

// The frames shown, one letter each: Nothing, Loading, Scene, Other.
std::string Sequence(const std::vector<TShown>& shown) {
  std::string letters;
  for (const TShown s : shown) {
    letters += "NLSO"[int(s)];
  }
  return letters;
}

// The player in this process on the demo with the options, started in a
// window, its frames watched from the first on; shut down at the end.
class TDemoPlayer {
 public:
  explicit TDemoPlayer(const std::vector<std::string>& options) : m_options(options) {}
  ~TDemoPlayer() { g_swapWatch = nullptr; }

  bool Start() {
    return m_player.StartDemo(m_options) && m_player.Game() == TSize(kWidth, kHeight) &&
           m_player.Window() == m_player.Game();
  }
  TFrameEnd RunFrame() {
    int32_t sleepMs = 0;
    return ::RunFrame(m_loop, sleepMs);
  }

 private:
  std::vector<std::string> m_options;
  TMainLoop m_loop;
  TPlayerInProcess m_player;
};

class DemoPlayer : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PlayerWindowAvailable());
    ASSERT_FALSE(workshop.IsEmpty());
  }

  // What the frame shows: the loading screen (its bar's groove in place),
  // the start scene (its background where nothing stands), nothing (black)
  // or something else.
  TShown Classify(const TFrame& frame) const {
    const TPixel barEnd = frame.At(kBarRow.x + kBarRow.width - 1, kBarRow.y);
    if (Near(frame.At(kBarRow.x, kBarRow.y - 10), TPixel{200, 200, 210}) &&
        (Near(barEnd, kGrooveColour) || Near(barEnd, kBarColour))) {
      return TShown::kLoading;
    }
    bool scene = true;
    for (const TPoint& p : kBackgroundPoints) {
      scene = scene && Near(frame.At(p.x, p.y), workshop.At(p.x, p.y));
    }
    if (scene) {
      return TShown::kScene;
    }
    return frame.Count(TRect(0, 0, kWidth, kHeight), TPixel{0, 0, 0}) == kWidth * kHeight ? TShown::kNothing
                                                                                          : TShown::kOther;
  }

  static void Push(const SDL_Event& event) { ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event*>(&event)), 0); }
  static void PushKey(SDLKey key, Uint16 character) {
    for (Uint8 type : {Uint8(SDL_KEYDOWN), Uint8(SDL_KEYUP)}) {
      SDL_Event event{};
      event.type = type;
      event.key.keysym.sym = key;
      event.key.keysym.unicode = type == SDL_KEYDOWN ? character : 0;
      Push(event);
    }
  }
  static void PushMove(const TPoint& point) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = Uint16(point.x);
    event.motion.y = Uint16(point.y);
    Push(event);
  }
  static void PushClick(const TPoint& point) {
    PushMove(point);
    for (Uint8 type : {Uint8(SDL_MOUSEBUTTONDOWN), Uint8(SDL_MOUSEBUTTONUP)}) {
      SDL_Event event{};
      event.type = type;
      event.button.button = SDL_BUTTON_LEFT;
      event.button.x = Uint16(point.x);
      event.button.y = Uint16(point.y);
      Push(event);
    }
  }
  // The frame the control paints now, read before it is shown.
  static TFrame PaintedFrame() {
    g_Graphics->BeginFrame();
    GetGameControl()->Paint(false);
    TFrame frame;
    g_Graphics->EndFrame();
    return frame;
  }

  const TPicture workshop{DemoFile("pictures/workshop.png")};
};

struct TStartCase {
  const char* name;
  std::vector<std::string> options;
  bool intro;
};

class DemoStart : public DemoPlayer, public testing::WithParamInterface<TStartCase> {};

}  // namespace

// One start each: the data-model globals go at shut-down, as the process ends
// after it.
TEST_P(DemoStart, TheLoadingBarGrowsThenTheStartSceneShowsTheWandererAtHisStartObject) {
  const TStartCase& c = GetParam();
  std::vector<TShown> shown;
  std::vector<int32_t> barWidths;
  g_swapWatch = [&] {
    const TFrame frame;
    shown.push_back(Classify(frame));
    if (shown.back() == TShown::kLoading) {
      barWidths.push_back(frame.Count(kBarRow, kBarColour));
    }
  };
  TDemoPlayer player(c.options);
  ASSERT_TRUE(player.Start());
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(player.RunFrame(), TFrameEnd::kSleep);
  }
  g_swapWatch = nullptr;

  // The bar grows while the game loads: never shorter than before, and
  // partly drawn on the way. The start scene's set-up shows one loading
  // frame of its own at the end, with an empty bar.
  ASSERT_GE(barWidths.size(), 2u) << testing::PrintToString(barWidths);
  EXPECT_EQ(barWidths.back(), 0);
  EXPECT_TRUE(std::is_sorted(barWidths.begin(), barWidths.end() - 1)) << testing::PrintToString(barWidths);
  EXPECT_TRUE(std::any_of(barWidths.begin(), barWidths.end() - 1, [](int32_t w) { return w > 0 && w < kBarRow.width; }))
      << testing::PrintToString(barWidths);

  // The intro, when it plays, comes between the load's frames and the
  // start scene's set-up; nothing else comes between but empty frames, and
  // from the first frame of the start scene on it stays.
  const auto loadEnd = std::find_if(shown.begin(), shown.end(), [](TShown s) { return s != TShown::kLoading; });
  const auto firstScene = std::find(loadEnd, shown.end(), TShown::kScene);
  ASSERT_NE(firstScene, shown.end()) << Sequence(shown);
  EXPECT_EQ(std::count(loadEnd, firstScene, TShown::kOther) > 0, c.intro) << Sequence(shown);
  EXPECT_TRUE(std::all_of(firstScene, shown.end(), [](TShown s) { return s == TShown::kScene; })) << Sequence(shown);

  // The Wanderer stands at his start object: his figure covers the
  // background above his feet.
  const TGCharacter* wanderer = GetGameControl()->GetCurrentCharacter();
  ASSERT_NE(wanderer, nullptr);
  EXPECT_EQ(wanderer->GetName(), "Wanderer");
  const TNarravelleObject start = wanderer->GetLinkedObject(kCharacterFieldStartObject);
  EXPECT_EQ(wanderer->GetLinkedObject(kCharacterFieldScene), start.GetParent());
  const TPoint feet = wanderer->GetPosition();
  const TFrame frame = PaintedFrame();
  int32_t covered = 0;
  for (int32_t y = feet.y - 60; y < feet.y - 10; ++y) {
    covered += Near(frame.At(feet.x, y), workshop.At(feet.x, y)) ? 0 : 1;
  }
  EXPECT_GT(covered, 25) << feet.x << "," << feet.y;
}

INSTANTIATE_TEST_SUITE_P(Cases, DemoStart,
                         testing::Values(TStartCase{"NoVideos", {"-nv"}, false}, TStartCase{"WithIntro", {}, true}),
                         [](const testing::TestParamInfo<TStartCase>& info) { return info.param.name; });

TEST_F(DemoPlayer, TheRealLoopWalksLooksFollowsTheMouseAndQuitsOnF10) {
  TManualClock clock;
  TDemoPlayer player({"-nv"});
  ASSERT_TRUE(player.Start());
  TGameControl& control = *GetGameControl();
  TGCharacter& wanderer = *control.GetCurrentCharacter();
  // Frames of 20 ms; the arrival's cutscene is skipped with Escape, and any
  // line with the space bar.
  PushKey(SDLK_ESCAPE, 27);
  auto frames = [&](int count, const std::function<bool()>& until) {
    for (int i = 0; i < count; ++i) {
      if (until()) {
        return true;
      }
      clock.Advance(20);
      if (player.RunFrame() != TFrameEnd::kSleep) {
        return false;
      }
    }
    return until();
  };
  frames(150, [&] {
    if (control.GetBlockingText() != nullptr) {
      PushKey(SDLK_SPACE, ' ');
    }
    return false;
  });
  ASSERT_EQ(control.GetBlockingText(), nullptr);
  auto activeCommand = [&] {
    return control.GetGame()->GetGameObject().GetLinkedObject(kGameFieldActiveCommand).GetName();
  };
  // The command bar's standard command.
  ASSERT_EQ(activeCommand(), "Walk");

  // A click on the floor, between the bar and the inventory, walks the
  // Wanderer within the next frames.
  PushClick(TPoint(400, 420));
  EXPECT_TRUE(frames(10, [&] { return wanderer.IsWalking(); }));
  ASSERT_TRUE(frames(1000, [&] { return !wanderer.IsWalking(); }));

  // A click on Look, the bar's second button, makes it the active command.
  PushClick(kLookButton);
  frames(2, [] { return false; });
  ASSERT_EQ(activeCommand(), "Look");
  EXPECT_FALSE(wanderer.IsWalking());

  // Its cursor, an eye, follows the mouse: its iris lies 9, 12 into it.
  const TPixel irises[] = {{40, 140, 220}, {70, 90, 110}};
  auto iris = [&](const TFrame& frame, const TPoint& at) {
    const TPixel pixel = frame.At(at.x + 9, at.y + 12);
    return Near(pixel, irises[0]) || Near(pixel, irises[1]);
  };
  for (const TPoint& at : {TPoint(200, 150), TPoint(400, 100)}) {
    SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
    PushMove(at);
    frames(1, [] { return false; });
    EXPECT_EQ(control.GetCursorControl()->GetPosition(), at);
    EXPECT_TRUE(iris(PaintedFrame(), at));
  }
  EXPECT_FALSE(iris(PaintedFrame(), TPoint(200, 150)));

  // Look at the lamp: he walks there, and his line shows in the font's ink.
  const TPixel ink{255, 250, 235};
  const TRect screen(0, 0, kWidth, kHeight);
  const int32_t inkBefore = PaintedFrame().Count(screen, ink);
  PushClick(TPoint(510, 260));
  ASSERT_TRUE(frames(1500, [&] { return control.GetBlockingText() != nullptr; }));
  EXPECT_GT(PaintedFrame().Count(screen, ink), inkBefore + 20);

  // The line holds F10 back until the space bar skips it; then F10 ends the
  // loop after the frame.
  PushKey(SDLK_F10, 0);
  frames(1, [] { return false; });
  ASSERT_TRUE(frames(50, [&] {
    if (control.GetBlockingText() != nullptr) {
      PushKey(SDLK_SPACE, ' ');
    }
    return control.GetBlockingText() == nullptr;
  }));
  PushKey(SDLK_F10, 0);
  clock.Advance(20);
  EXPECT_EQ(player.RunFrame(), TFrameEnd::kLeave);
}

// A window closed while the game loads, before anything reads the window's
// events: the intro, which comes first to read them, ends at once, and the
// loop leaves after its first frame.
TEST_F(DemoPlayer, AWindowClosedWhileTheGameLoadsEndsTheIntroAndTheLoop) {
  std::vector<TShown> shown;
  bool closed = false;
  g_swapWatch = [&] {
    const TFrame frame;
    shown.push_back(Classify(frame));
    if (!closed && shown.back() == TShown::kLoading) {
      closed = CloseWindowByCaption(std::string(GetWindowCaption().utf8_str()), getpid());
    }
  };
  TDemoPlayer player({});
  ASSERT_TRUE(player.Start());
  g_swapWatch = nullptr;
  ASSERT_TRUE(closed);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), TShown::kOther), 0) << Sequence(shown);
  EXPECT_EQ(player.RunFrame(), TFrameEnd::kLeave);
}
