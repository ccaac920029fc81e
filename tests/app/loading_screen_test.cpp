// The loading screen: the background centred on the screen, the bar that
// follows the reader's progress, its music, and the frames that progress
// messages paint.
#include "app/game_control.h"
#include "app/loading_control.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/container_bytes.h"
#include "support/log_capture.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The game control of a loaded 640 x 360 game.
class TSizedControl : public THGameControl {
 public:
  explicit TSizedControl(std::unique_ptr<TSoundInterface> sound) : THGameControl(std::move(sound)) {
    m_gameWidth = 640;
    m_gameHeight = 360;
  }
};

// A 640 x 360 game whose loading screen has a 320 x 200 background and a
// 200 x 10 bar 20 pixels right of and 150 below the background's corner.
class LoadingScreen : public testing::Test {
 protected:
  LoadingScreen()
      : game([](std::unique_ptr<TSoundInterface> sound) { return std::make_unique<TSizedControl>(std::move(sound)); }),
        build(game.Game(), game.Directory().Path()) {
    game.Game().GetGameObject().SetPoint(kGameFieldResolution, TPoint(640, 360), kSetModeQuiet);
    loading = game.Game().GetGameObject().GetLinkedObject(kGameFieldLoading);
    loading.SetSprite(kLoadingFieldBackground, TSprite(wxFileName(build.Picture("background", 320, 200, 0x0000FF))),
                      kSetModeQuiet);
    TSprite bar(wxFileName(build.Picture("bar", 200, 10, 0x00FF00)));
    // Counted from the background's corner. The 320 x 200 background centred on 640 x 360 has its
    // corner at (160, 80), so the bar stands at (180, 230).
    bar.SetPosition(TPoint(20, 150));
    loading.SetSprite(kLoadingFieldBar, bar, kSetModeQuiet);
  }

  // The settings of the game's Loadings row for the game size.
  TLoadingScreen Settings() const {
    // Read anew from the row on each call, so a test has to change the row before it asks for the
    // settings. The screen size is not taken from the row but filled in here.
    TLoadingScreen settings;
    TGameControl::ReadLoadingScreen(settings, loading);
    settings.screenWidth = 640;
    settings.screenHeight = 360;
    return settings;
  }

  // Takes the pictures out of the recording and empties it, frame marks included, so FrameMarks
  // has to be asked first when a test wants both.
  std::vector<std::string> Drawn() { return TakeDrawnPictures(game.Renderer()); }
  // The frames' begins and ends among the recorded calls, which stay.
  std::vector<std::string> FrameMarks() {
    std::vector<std::string> marks;
    for (const TRenderCall& call : game.Renderer().Calls()) {
      if (call.kind == TRenderCall::eBeginFrame || call.kind == TRenderCall::eEndFrame) {
        marks.push_back(call.ToString());
      }
    }
    return marks;
  }

  TTestGame game;
  TProjectBuilder build;
  TNarravelleObject loading;
};

}  // namespace

TEST_F(LoadingScreen, BarFollowsTheProgressFromItsPlaceInTheCentredBackground) {
  const std::string background = "160,80 320x200 1.00 FFFFFFFF";
  struct TCase {
    bool emptying;
    int32_t done, total;
    // Empty when the bar has no width: then no picture is drawn for it.
    std::vector<std::string> drawn;  // after the background
  };
  // The width is 200 * done / total with the fraction cut off, so 1 of 3 gives 66. An emptying bar
  // loses that width on the left: at 50 of 100 it starts at 180 + 100 = 280 and is 100 wide.
  const TCase cases[] = {
      // A growing bar starts empty and fills from its left end.
      {false, 0, 100, {}},
      {false, 50, 100, {"180,230 100x10 1.00 FFFFFFFF"}},
      {false, 100, 100, {"180,230 200x10 1.00 FFFFFFFF"}},
      {false, 1, 3, {"180,230 66x10 1.00 FFFFFFFF"}},
      // An emptying bar starts full and shrinks from its left end, its right
      // end staying put.
      {true, 0, 100, {"180,230 200x10 1.00 FFFFFFFF"}},
      {true, 50, 100, {"280,230 100x10 1.00 FFFFFFFF"}},
      {true, 100, 100, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.emptying ? "emptying " : "growing ") << c.done << "/" << c.total);
    loading.SetBool(kLoadingFieldBarMode, c.emptying, kSetModeQuiet);
    TLoadingControl control;
    control.Reset(640, 360);
    control.Setup(Settings(), nullptr);
    control.SetProgress(c.done, c.total);
    Drawn();
    control.Paint();
    std::vector<std::string> expected{background};
    expected.insert(expected.end(), c.drawn.begin(), c.drawn.end());
    EXPECT_EQ(Drawn(), expected);
  }
}

TEST_F(LoadingScreen, BarFarOffTheScreenStaysAtTheEdgeOfTheRange) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct TCase {
    TPoint bar;
    bool emptying;
    TPoint at;  // where the bar picture stands at half progress
  };
  // The background's corner adds (160, 80), and an emptying bar at half progress another 100 to x.
  // In the second case kMax - 200 + 160 + 100 would be 60 past the largest number, so x stops at
  // kMax instead of wrapping round. In the third the sum is in range and comes out exactly as kMin
  // + 260.
  const TCase cases[] = {
      {TPoint(kMax, kMax), false, TPoint(kMax, kMax)},
      {TPoint(kMax - 200, kMax), true, TPoint(kMax, kMax)},
      {TPoint(kMin, kMin), true, TPoint(kMin + 260, kMin + 80)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bar.x << "," << c.bar.y << (c.emptying ? " emptying" : " growing"));
    TSprite bar = loading.GetSprite(kLoadingFieldBar);
    bar.SetPosition(c.bar);
    // The moved sprite has to be written back, because the settings are read from the row.
    loading.SetSprite(kLoadingFieldBar, bar, kSetModeQuiet);
    loading.SetBool(kLoadingFieldBarMode, c.emptying, kSetModeQuiet);
    TLoadingControl control;
    control.Reset(640, 360);
    control.Setup(Settings(), nullptr);
    control.SetProgress(50, 100);
    EXPECT_EQ(control.GetBarPicturePosition(), c.at);
  }
}

TEST_F(LoadingScreen, TotalOfZeroOrBelowLeavesTheBarAsItWas) {
  for (const bool emptying : {false, true}) {
    loading.SetBool(kLoadingFieldBarMode, emptying, kSetModeQuiet);
    TLoadingControl control;
    control.Reset(640, 360);
    control.Setup(Settings(), nullptr);
    // A quarter is neither the empty nor the full bar, so a reset to either end would show, and so
    // would taking over the 10 passed below.
    control.SetProgress(25, 100);
    const TRect part = control.GetBarPart();
    const TPoint at = control.GetBarPicturePosition();
    for (const int32_t total : {0, -5}) {
      control.SetProgress(10, total);
      EXPECT_EQ(control.GetBarPart(), part) << total;
      EXPECT_EQ(control.GetBarPicturePosition(), at) << total;
    }
  }
}

TEST_F(LoadingScreen, DamagedBackgroundIsLoggedAndLeftOut) {
  const std::string damaged = game.Directory().File("damaged.png");
  WriteFileBytes(damaged, MakeBytes(600, 5));
  loading.SetSprite(kLoadingFieldBackground, TSprite(wxFileName(wxString::FromUTF8(damaged.c_str()))), kSetModeQuiet);
  TLogCapture log;
  TLoadingControl control;
  control.Reset(640, 360);
  control.Setup(Settings(), nullptr);
  // Setup already reads the background: the error is there before anything is painted.
  EXPECT_FALSE(log.Errors().empty());
  control.SetProgress(100, 100);
  Drawn();
  // The bar stands at (320 + 20, 180 + 150) = (340, 330), and the full progress draws its whole
  // width of 200.
  control.Paint();
  // Without a background size the bar keeps its offset from the screen's
  // centre.
  EXPECT_EQ(Drawn(), std::vector<std::string>{"340,330 200x10 1.00 FFFFFFFF"});
}

TEST_F(LoadingScreen, MusicPlaysUntilItIsStopped) {
  loading.SetPath(kLoadingFieldMusic, wxFileName("loading.ogg"), kSetModeQuiet);
  TLoadingControl control;
  control.Setup(Settings(), &game.Sound());
  const std::vector<TRecordedSound> sounds = game.Sound().GetSounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].name, "loading.ogg");
  EXPECT_EQ(sounds[0].kind, eMusicVolume);
  EXPECT_TRUE(sounds[0].loop);
  // The music loops and so does not end by itself; the sound interface that plays it has to be
  // passed again to stop it.
  control.StopMusic(&game.Sound());
  EXPECT_TRUE(game.Sound().GetSounds().empty());
}

TEST_F(LoadingScreen, ProgressMessagesPaintOneFrameOfTheLoadingScreenEach) {
  THGameControl& control = game.Control();
  // The settings have to be there before the start, as the loading control paints from them.
  control.SetLoadingScreen(Settings());
  control.StartLoadingScreen();
  ASSERT_NE(control.GetLoadingControl(), nullptr);
  game.Renderer().ClearCalls();
  TSignalMessage progress(eSigLoadingProgress);
  // Progress messages carry the part done in param0 and the total in param1; 50 of 100 gives the
  // 100 wide bar below.
  progress.param0 = 50;
  progress.param1 = 100;
  TSignalMessage reply;
  control.HandleSignal(progress, reply);
  EXPECT_EQ(reply.id, 0);
  EXPECT_EQ(FrameMarks(), (std::vector<std::string>{"BeginFrame", "EndFrame"}));
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"160,80 320x200 1.00 FFFFFFFF", "180,230 100x10 1.00 FFFFFFFF"}));

  // A paint message for a sender that begins and ends the frame itself.
  control.HandleSignal(TSignalMessage(eSigPaintScene), reply);
  // Drawn has emptied the recording, so an empty list here means that the paint message itself
  // began and ended no frame.
  EXPECT_TRUE(FrameMarks().empty());

  // Without a loading control progress paints nothing.
  control.StopLoadingScreen();
  EXPECT_EQ(control.GetLoadingControl(), nullptr);
  game.Renderer().ClearCalls();
  control.HandleSignal(progress, reply);
  // The same message now leaves no trace at all, not even an empty frame.
  EXPECT_TRUE(game.Renderer().Calls().empty());
}

TEST_F(LoadingScreen, GameWithoutLoadingsRowsClearsAndSwapsAnEmptyFramePerMessage) {
  game.Game().GetGameObject().ClearLink(kGameFieldLoading, false);
  TObjectList rows;
  // Holds when the table cannot be read or has no rows; a leftover row would mean that the game
  // still has a loading screen to offer.
  ASSERT_FALSE(game.Game().GetObjects(kTableLoadings, rows, false) && !rows.empty());
  THGameControl& control = game.Control();
  // These default settings name neither a background nor a bar, so each message leads to a begun
  // and ended frame without pictures.
  control.SetLoadingScreen(TLoadingScreen());
  control.StartLoadingScreen();
  game.Renderer().ClearCalls();
  TSignalMessage progress(eSigLoadingProgress);
  TSignalMessage reply;
  for (int32_t done = 0; done < 2; ++done) {
    progress.param0 = done;
    progress.param1 = 2;
    control.HandleSignal(progress, reply);
  }
  EXPECT_EQ(FrameMarks(), (std::vector<std::string>{"BeginFrame", "EndFrame", "BeginFrame", "EndFrame"}));
  EXPECT_TRUE(Drawn().empty());
}
