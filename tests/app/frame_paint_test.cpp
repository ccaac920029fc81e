// Painting a frame through the master control: the layers in their order,
// the action text and its place, screen shake, and videos over the last game
// frame.
#include "app/cursor_control.h"
#include "app/game_control.h"
#include "graphics/font.h"
#include "graphics/graphics_interface.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "script/lua_glue.h"
#include "support/recording_sound.h"
#include "world/g_interface.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Colours by which the recorded fills name the layers the control paints.
constexpr uint32_t kTextColour = 0x7E;
constexpr uint32_t kDialogColour = 0xD1;
// Layers() compares fills with the two colours above and reports a fill of any other colour as
// "console", so a layer added with a new colour would appear under that name.
constexpr uint32_t kConsoleColour = 0xC0;
// Widths by which the recorded pictures name the interfaces and the cursor.
constexpr int32_t kFirstInterfaceWidth = 40;
constexpr int32_t kSecondInterfaceWidth = 50;
// Layers() tells pictures apart by width alone, so these widths must differ from each other, from
// the 320 of the background and from the 4 of the action font's glyphs.
constexpr int32_t kCursorWidth = 7;

// A game control whose text, dialog and console layers fill a rectangle of
// their own colour, so that the renderer's record tells every layer's place.
// It keeps the scene's scroll position as it was while the frame was painted.
class TLayerControl : public THGameControl {
 public:
  explicit TLayerControl(std::unique_ptr<TSoundInterface> sound) : THGameControl(std::move(sound)) {}

  // The result matters as much as the fill: when it is true, the control leaves out the action
  // text, which the cases of LayersFromBottomToTop rely on.
  bool PaintTexts() override {
    // Recorded before the branch, so there is one entry for each call, with or without a text. By
    // the time Paint returns, a shake's offset has been taken back and could no longer be read.
    paintedScroll.push_back(GetScenePaintControl()->GetScrollPosition());
    if (blockingText) {
      GetGraphicsInterface()->FillRect(TRect(0, 0, 1, 1), kTextColour, 1.0f);
    }
    return blockingText;
  }
  // As with PaintTexts, a true result keeps the action text out of the frame.
  bool PaintDialog() override {
    if (dialog) {
      GetGraphicsInterface()->FillRect(TRect(0, 0, 1, 1), kDialogColour, 1.0f);
    }
    return dialog;
  }
  // As the real console does, an open console chooses a font of its own.
  void PaintConsole() override {
    GetGraphicsInterface()->FillRect(TRect(0, 0, 1, 1), kConsoleColour, 1.0f);
    // An empty consoleFont leaves the selected font as it was; only the test of the action text's
    // font sets one.
    if (!consoleFont.IsEmpty()) {
      GetFontManager()->SelectFont(consoleFont);
    }
  }
  // The game size and the overlays' screen, which loading a game sets.
  void SetGameSize(int32_t width, int32_t height) {
    m_gameWidth = width;
    m_gameHeight = height;
    Reset(width, height);
  }

  // Both flags keep their value from one Paint to the next, so a test with several cases has to
  // set them for each.
  bool blockingText = false;
  bool dialog = false;
  TNarravelleObject consoleFont;
  // Grows with each call of PaintTexts and is not emptied here; a test that compares the whole
  // list clears it first.
  std::vector<TPoint> paintedScroll;
};

// A 320 x 200 game showing a scene with a 320 x 200 background; the action
// text's font draws "a" and "b" as 4 x 6 glyphs, and the script's hook names
// "ab" (9 pixels wide).
class FramePaint : public testing::Test {
 protected:
  FramePaint()
      : game([](std::unique_ptr<TSoundInterface> sound) { return std::make_unique<TLayerControl>(std::move(sound)); }),
        build(game.Game(), game.Directory().Path()) {
    TNarravelleObject record = build.GameRecord();
    record.SetPoint(kGameFieldResolution, TPoint(320, 200), kSetModeQuiet);
    // The font is built and linked before LoadFonts runs. A test that adds another font later
    // calls LoadFonts again.
    const TNarravelleObject font = build.BitmapFont("Action", "ab", 4, 6, 0x00FFFF);
    record.SetLink(kGameFieldActionTextFont, font, false);
    record.SetInt(kGameFieldActionTextMode, 1, kSetModeQuiet);
    game.LoadFonts();
    Control().SetGameSize(320, 200);
    scene = build.Scene("Hall");
    scene.SetSprite(kSceneFieldBackground, TSprite(wxFileName(build.Picture("hall", 320, 200, 0x808080))),
                    kSetModeQuiet);
    game.Control().GetScene().ShowScene(scene, false);
    game.StartScripts();
    // The hook is given by name, so the function is a Lua global, defined once the scripts are
    // started. It ignores its argument and names "ab" whatever the cursor is over.
    RunLuaString("function actionText(p) return 'ab' end");
    Control().SetActionTextHook("actionText");
    // Drops whatever the setup drew, so that the tests start from an empty record.
    game.Renderer().ClearCalls();
  }

  // The cast holds because the factory passed to the game in the constructor makes a
  // TLayerControl.
  TLayerControl& Control() { return static_cast<TLayerControl&>(game.Control()); }

  // The layers of the last frame, each named once where it begins.
  std::vector<std::string> Layers() {
    std::vector<std::string> layers;
    for (const TRenderCall& call : game.Renderer().LastFrame()) {
      std::string layer;
      if (call.kind == TRenderCall::eFillRect) {
        // This branch sees fills only; calls that are neither fills nor pictures leave the name
        // empty and are skipped below.
        layer = call.colour == kTextColour ? "text" : call.colour == kDialogColour ? "dialog" : "console";
      } else if (call.kind == TRenderCall::eDrawPicture) {
        switch (call.destination.width) {
          case 320:
            layer = "scene";
            break;
          case kFirstInterfaceWidth:
            layer = "first interface";
            break;
          case kSecondInterfaceWidth:
            layer = "second interface";
            break;
          case kCursorWidth:
            layer = "cursor";
            break;
          // The glyphs end up here, as does a picture of any width not listed above.
          default:
            layer = "action text";
            break;
        }
      }
      // Only neighbours are merged: the two glyphs of "ab" give one "action text", while a layer
      // interrupted by another would be listed twice and fail the comparison.
      if (!layer.empty() && (layers.empty() || layers.back() != layer)) {
        layers.push_back(layer);
      }
    }
    return layers;
  }

  // Where the action text's first glyph was drawn in the last frame.
  TPoint ActionTextAt() {
    for (const TRenderCall& call : game.Renderer().LastFrame()) {
      if (call.kind == TRenderCall::eDrawPicture && call.destination.width == 4) {
        return TPoint(call.destination.x, call.destination.y);
      }
    }
    // No case expects a negative position, so a missing text cannot pass for a placed one, not
    // even for the text expected at (0, 0).
    return TPoint(-1, -1);
  }

  // Members are initialised in the order of declaration, and build takes the game's data and
  // directory, so game has to stay first.
  TTestGame game;
  TProjectBuilder build;
  TNarravelleObject scene;
};

}  // namespace

// The fixture adds neither interfaces nor a cursor, so the lists here lack them. A blocking text,
// a dialog or mode 0 each removes the action text, but the console is painted in all cases.
TEST_F(FramePaint, LayersFromBottomToTop) {
  struct TCase {
    const char* name;
    int32_t mode;
    bool blockingText, dialog;
    std::vector<std::string> layers;
  };
  const TCase cases[] = {
      {"action text", 1, false, false, {"scene", "console", "action text"}},
      {"blocking text", 1, true, false, {"scene", "text", "console"}},
      {"dialog", 1, false, true, {"scene", "dialog", "console"}},
      {"mode 0", 0, false, false, {"scene", "console"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    build.GameRecord().SetInt(kGameFieldActionTextMode, c.mode, kSetModeQuiet);
    Control().blockingText = c.blockingText;
    Control().dialog = c.dialog;
    Control().Paint(true);
    EXPECT_EQ(Layers(), c.layers);
  }
  // A hidden scene paints neither texts nor the action text.
  game.Control().GetScene().SetVisible(false);
  Control().blockingText = false;
  Control().dialog = false;
  // The last case left mode 0, which by itself drops the action text. With mode 1 and no blocking
  // text or dialog, only the hidden scene can be the reason that it is missing.
  build.GameRecord().SetInt(kGameFieldActionTextMode, 1, kSetModeQuiet);
  Control().Paint(true);
  EXPECT_EQ(Layers(), std::vector<std::string>{"console"});
}

TEST_F(FramePaint, InterfacesLieOverTheSceneWithTheFirstOnTopUnlessTheGameHidesThem) {
  TNarravelleObject record = build.GameRecord();
  // The interfaces need this link as well as a shown scene: the case that clears it expects them
  // to be hidden.
  record.SetLink(kGameFieldCurrentScene, scene, false);
  for (const auto& [name, width] :
       {std::pair("First", kFirstInterfaceWidth), std::pair("Second", kSecondInterfaceWidth)}) {
    TNarravelleObject interface = build.Interface(name);
    interface.SetBool(kInterfaceFieldShown, true, kSetModeQuiet);
    interface.SetSprite(kInterfaceFieldBackground, TSprite(wxFileName(build.Picture(name, width, 10, 0x404040))),
                        kSetModeQuiet);
    // The control takes ownership of the interface. "First" is added first and is expected to be
    // painted last, on top of "Second".
    Control().AddInterface(std::make_unique<THInterface>(interface));
  }
  Control().SetShownInterfaces(Control().GetInterfaces());
  const TNarravelleObject pointer = build.Cursor("Pointer", 0xFF0000, 0xFFFF00, kCursorWidth, kCursorWidth);
  Control().RegisterCursors();
  // The cursor is selected by the object id of its record, so the record is built and registered
  // beforehand.
  Control().GetCursorControl()->SelectCursor(false, pointer.GetId().objectId, true);

  const std::vector<std::string> shown = {"scene",   "second interface", "first interface",
                                          "console", "cursor",           "action text"};
  const std::vector<std::string> hidden = {"scene", "console", "cursor", "action text"};
  // A blocking text removes the action text but neither the interfaces, which it covers, nor the
  // cursor.
  const std::vector<std::string> underText = {"scene", "second interface", "first interface",
                                              "text",  "console",          "cursor"};
  // interfacesHidden and noScene each hide the interfaces alone; menuHides and menuScene do so
  // only together, which is why each of those two also has a case without the other.
  struct TCase {
    const char* name;
    bool interfacesHidden;  // 479
    bool noScene;           // game link 469 empty
    bool menuHides;         // 628
    bool menuScene;         // the scene's 292
    bool blockingText;
    std::vector<std::string> layers;
  };
  const TCase cases[] = {
      {"shown", false, false, false, false, false, shown},
      {"under a blocking text", false, false, false, false, true, underText},
      {"hidden", true, false, false, false, false, hidden},
      {"no current scene", false, true, false, false, false, hidden},
      {"a menu scene of a game that hides them there", false, false, true, true, false, hidden},
      {"a menu scene of a game that shows them", false, false, false, true, false, shown},
      {"hidden on menu scenes, not a menu", false, false, true, false, false, shown},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    record.SetBool(kGameFieldInterfacesHidden, c.interfacesHidden, kSetModeQuiet);
    if (c.noScene) {
      record.ClearLink(kGameFieldCurrentScene, false);
    } else {
      // Linked anew for each case, since the case without a current scene clears the link and the
      // later ones need it.
      record.SetLink(kGameFieldCurrentScene, scene, false);
    }
    record.SetBool(kGameFieldHideInterfacesOnMenu, c.menuHides, kSetModeQuiet);
    scene.SetBool(kSceneFieldIsMenu, c.menuScene, kSetModeQuiet);
    Control().blockingText = c.blockingText;
    Control().Paint(true);
    EXPECT_EQ(Layers(), c.layers);
  }
}

// Mode 1 follows the mouse but keeps the whole text on screen, mode 2 centres it across the
// rectangle at the rectangle's top, and another mode draws it at (0, 0).
TEST_F(FramePaint, ActionTextStaysOnScreenAtTheCursorOrIsCentredOnItsRectangle) {
  struct TCase {
    const char* name;
    int32_t mode;
    TPoint mouse;
    TRect rect;
    TPoint at;
  };
  // The text is 9 x 6. At x 315 it would reach 324, past 320, so it moves back to 311; at y 197 it
  // would reach 203, so it moves up to 194. On the even width, 30 + 20 - 4 gives 46.
  const TCase cases[] = {
      {"at the mouse", 1, TPoint(10, 20), TRect(), TPoint(10, 20)},
      {"right edge", 1, TPoint(315, 20), TRect(), TPoint(320 - 9, 20)},
      {"bottom edge", 1, TPoint(10, 197), TRect(), TPoint(10, 200 - 6)},
      // 100 + 201 / 2 - 9 / 2, both halvings rounding down.
      {"centred", 2, TPoint(10, 20), TRect(100, 50, 201, 20), TPoint(196, 50)},
      {"centred on an even width", 2, TPoint(10, 20), TRect(30, 7, 40, 20), TPoint(46, 7)},
      {"other mode", 3, TPoint(10, 20), TRect(100, 50, 201, 20), TPoint(0, 0)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    build.GameRecord().SetInt(kGameFieldActionTextMode, c.mode, kSetModeQuiet);
    build.GameRecord().SetRect(kGameFieldActionTextRect, c.rect, kSetModeQuiet);
    // The mouse is also moved in the cases that do not use it, so a text wrongly placed at the
    // cursor would show up at (10, 20).
    Control().HandleMouseEvent(eEvtMouseMove, c.mouse);
    Control().Paint(true);
    EXPECT_EQ(ActionTextAt(), c.at);
  }
}

// The console is painted before the action text and selects its own font, so the control must
// select the action font again afterwards. Otherwise the glyphs would be 6 wide instead of 4.
TEST_F(FramePaint, TheActionTextKeepsItsFontWhileTheConsoleIsOpen) {
  // The console's font draws "a" and "b" 6 pixels wide.
  Control().consoleFont = build.BitmapFont("Console", "ab", 6, 8, 0xFFFF00);
  game.LoadFonts();
  Control().HandleMouseEvent(eEvtMouseMove, TPoint(10, 20));
  Control().Paint(true);
  std::vector<int32_t> glyphWidths;
  for (const TRenderCall& call : game.Renderer().LastFrame()) {
    // Keeps the pictures on the text's row from the mouse rightwards, whatever their width, so
    // that glyphs of the wrong font are caught too; the background at y 0 is left out.
    if (call.kind == TRenderCall::eDrawPicture && call.destination.x >= 10 && call.destination.y == 20) {
      glyphWidths.push_back(call.destination.width);
    }
  }
  EXPECT_EQ(glyphWidths, (std::vector<int32_t>{4, 4}));
  EXPECT_EQ(ActionTextAt(), TPoint(10, 20));
}

TEST_F(FramePaint, ShakeMovesTheSceneOnlyWhileItIsPainted) {
  // The offsets the shake draws, each coordinate from -amplitude up to
  // amplitude - 1, in the C library's sequence of the seed.
  auto offsets = [](unsigned seed, int32_t amplitude, int count) {
    // Seeds the generator itself and uses it up, so the expected offsets must be computed before
    // the seed is set for the painting.
    std::srand(seed);
    std::vector<TPoint> points;
    for (int i = 0; i < count; ++i) {
      // With amplitude 6 the remainder is 0 to 11 and the offset -6 to 5; a draw of 14 gives 2 - 6
      // = -4, and so a scroll of 4. The x is drawn before the y, in separate statements, because
      // the order decides which number each gets.
      const int32_t x = std::rand() % (2 * amplitude) - amplitude;
      const int32_t y = std::rand() % (2 * amplitude) - amplitude;
      points.push_back(TPoint(-x, -y));
    }
    return points;
  };
  struct TCase {
    const char* name;
    int32_t amplitude, period, frameMs;
    // Indices into the seed's offsets, one per frame; -1: no offset.
    std::vector<int> offsetOfFrame;
  };
  // The first offset is in effect from the start. With period 100 and frames of 40 ms, the frames
  // at 40 and 80 ms keep offset 0, and the one at 120 ms draws offset 1. With period 0 the first
  // frame, at 2 ms, has already moved on to offset 1.
  const TCase cases[] = {
      // Period 0 is 1 ms: every frame after more than 1 ms draws anew.
      {"period 0", 6, 0, 2, {1, 2, 3}},
      {"long period", 6, 100, 40, {0, 0, 1}},
      {"amplitude 0", 0, 0, 2, {-1, -1, -1}},
      {"negative amplitude", -3, 0, 2, {-1, -1, -1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a positive amplitude no offsets are computed, which also avoids a remainder by zero;
    // such cases use only the index -1. Four offsets cover the highest index, 3.
    const std::vector<TPoint> expected = c.amplitude > 0 ? offsets(17, c.amplitude, 4) : std::vector<TPoint>{};
    Control().paintedScroll.clear();
    // Seeded before the shake starts, because starting it already accounts for the first offset of
    // the sequence.
    std::srand(17);
    Control().StartScreenShake(c.amplitude, c.period);
    for (size_t frame = 0; frame < c.offsetOfFrame.size(); ++frame) {
      // Time passes before the paint, so the first frame is already frameMs into the shake.
      game.Clock().Advance(c.frameMs);
      Control().Paint(true);
      // Between frames the scene is where it was.
      EXPECT_EQ(game.Control().GetScene().GetScrollPosition(), TPoint(0, 0));
    }
    std::vector<TPoint> wanted;
    for (const int index : c.offsetOfFrame) {
      wanted.push_back(index < 0 ? TPoint(0, 0) : expected[size_t(index)]);
    }
    // Comparing whole lists also checks that the texts were painted exactly once per frame.
    EXPECT_EQ(Control().paintedScroll, wanted);
    Control().StopScreenShake();
    Control().Paint(true);
    EXPECT_EQ(Control().paintedScroll.back(), TPoint(0, 0));
  }
}

// Kind 0 pauses the playing sound, kind 1 leaves it alone and kind 2 stops it. A request that is
// refused, because videos are disabled or the name is empty, changes no sound and draws nothing.
TEST_F(FramePaint, VideosPauseResumeOrStopTheSoundsByKind) {
  TRecordingSound& sound = game.Sound();
  struct TCase {
    const char* name;
    bool enabled;
    wxString file;
    int32_t kind;
    bool result;
    bool paused, stopped;
  };
  const TCase cases[] = {
      {"disabled", false, "videos/none.mkv", 1, false, false, false},
      {"no name", true, wxString(), 1, false, false, false},
      {"kind 0", true, "videos/none.mkv", 0, true, true, false},
      {"kind 1", true, "videos/none.mkv", 1, true, false, false},
      {"kind 2", true, "videos/none.mkv", 2, true, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the sound left by the previous case and lifts the pause that kind 0 leaves behind,
    // so that each case begins with a single playing sound.
    sound.StopAll();
    sound.ResumeAll();
    // Asserted, because without a playing sound the case that expects an empty list would pass for
    // no reason.
    ASSERT_TRUE(sound.PlaySound(wxFileName(wxString(c.name) + ".ogg"), 100, 0, true, eMusicVolume, false));
    game.Renderer().ClearCalls();
    Control().SetVideosEnabled(c.enabled);
    // The qualified name calls the base class's version directly, bypassing any override in a
    // derived control.
    EXPECT_EQ(Control().TMasterControl::PlayVideo(wxFileName(c.file), false, c.kind), c.result);
    if (!c.result) {
      EXPECT_TRUE(game.Renderer().Calls().empty());
    }
    const std::vector<TRecordedSound> sounds = sound.GetSounds();
    if (c.stopped) {
      EXPECT_TRUE(sounds.empty());
    } else {
      ASSERT_EQ(sounds.size(), 1u);
      EXPECT_EQ(sounds[0].paused, c.paused);
    }
  }
}
