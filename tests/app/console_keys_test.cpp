// The console's keys: opening it only in a plain game, taking every key while
// open, editing the line, the history and the paging keys.
#include "app/console.h"
#include "app/console_fixture.h"
#include "data/composed_file_manager.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/table_ids.h"
#include "world/g_action.h"
#include "world/running_animations.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/log.h>

namespace {

// While alive the game counts as started from a packed container.
class TPackedGame {
 public:
  // Writes a file headed NAR3 and makes it the main container. The container set here is static
  // state of TComposedFileManager, not of one object, so the change lasts until another
  // InitMainContainer call. The wxLogNull keeps log messages about the unusable content out of the
  // test output.
  explicit TPackedGame(const TTempDir& directory) : m_directory(directory) {
    std::ofstream(m_directory.File("game.nar"), std::ios::binary) << "NAR3 and nothing a container needs";
    wxLogNull quiet;
    TComposedFileManager::InitMainContainer(wxFileName(m_directory.File("game.nar")), wxString());
  }
  // Points the static container at a plain file, so the code after the scope and later tests in
  // this process no longer count as packed.
  ~TPackedGame() {
    std::ofstream(m_directory.File("game.ned"), std::ios::binary) << "<plain/>";
    wxLogNull quiet;
    TComposedFileManager::InitMainContainer(wxFileName(m_directory.File("game.ned")), wxString());
  }

 private:
  // Held by reference, so the directory must outlive this object; the fixture's game owns it and
  // outlives the test body.
  const TTempDir& m_directory;
};

class ConsoleKeys : public ConsoleFixture {
 protected:
  // A game key action on the code that starts a waiting action of the name.
  void BindKey(int32_t code, const wxString& name) {
    // The long wait keeps the action running after the key press, so a test can find its name
    // among the running actions.
    TNarravelleObject action = build.Action(build.GameRecord(), name);
    build.Part(action, kPartWait, {.int1 = 100000});
    // The current bindings are copied, extended and set as a whole; setting only the new one would
    // lose those from earlier calls.
    std::vector<TKeyAction> keys = Control().GetKeyActions();
    keys.push_back(TKeyAction{code, false, action});
    Control().SetKeyActions(std::move(keys));
  }
  // Running actions are not held by the fixture. This body runs before the base class destroys the
  // game, so they are gone before the records they came from.
  ~ConsoleKeys() override { ClearRunningActions(); }
};

}  // namespace

TEST_F(ConsoleKeys, TabInAPackedGameIsTheGamesKey) {
  BindKey('\t', "tab action");
  {
    // The inner scope limits the packed state: it ends before the last part of the test, where the
    // same key has to open the console.
    TPackedGame packed(game.Directory());
    ASSERT_TRUE(TComposedFileManager::IsPackedGame());
    // The direct call shows that the console declines the key; the call through the control then
    // shows that the declined key reaches the bound action.
    EXPECT_FALSE(Console().HandleKey('\t', SDLK_TAB, 0));
    Control().HandleKey('\t', SDLK_TAB, 0);
    EXPECT_FALSE(Console().IsOpen());
    EXPECT_EQ(RunningActionNames(), std::vector<std::string>{"tab action"});
  }
  // The action from the packed part is still waiting. Without this the final check would find it
  // and could not tell whether Tab started it again.
  ClearRunningActions();
  Control().HandleKey('\t', SDLK_TAB, 0);
  EXPECT_TRUE(Console().IsOpen());
  EXPECT_TRUE(RunningActionNames().empty());
}

TEST_F(ConsoleKeys, AnOpenConsoleTakesEveryKeyAndNoKeyActionRuns) {
  // All three bound codes occur in the table below, so each would start its action if the open
  // console let it through.
  BindKey('a', "a action");
  BindKey(27, "escape action");
  BindKey(SDLK_F1, "f1 action");
  Open();
  const struct {
    int32_t character;
    int32_t key;
    int32_t modifiers;
  } keys[] = {
      {'a', 'a', 0},           {'a' + 10000, 'a' + 10000, 0}, {27, SDLK_ESCAPE, 0}, {0, SDLK_F1, 0},
      {0, SDLK_F1 + 10000, 0}, {0, SDLK_UP, KMOD_LALT},       {0, SDLK_LSHIFT, 0},  {0xFFFF, 0, 0},
      {'\r', SDLK_RETURN, 0},
  };
  for (const auto& key : keys) {
    SCOPED_TRACE(key.key);
    // Each key is handled twice: directly for the return value, then through the control, the
    // route on which a key action could start.
    EXPECT_TRUE(Console().HandleKey(key.character, key.key, key.modifiers));
    Control().HandleKey(key.character, key.key, key.modifiers);
  }
  EXPECT_TRUE(Console().IsOpen());
  EXPECT_TRUE(RunningActionNames().empty());
}

TEST_F(ConsoleKeys, KeysEditTheLineAtTheCursor) {
  struct TKey {
    int32_t character;
    int32_t key;
  };
  const TKey left{0, SDLK_LEFT}, right{0, SDLK_RIGHT}, home{0, SDLK_HOME}, end{0, SDLK_END};
  const TKey backspace{8, SDLK_BACKSPACE}, del{127, SDLK_DELETE};
  const struct {
    const char* name;
    std::vector<TKey> keys;  // after typing "abc"
    std::string line;
    int32_t cursor;
  } cases[] = {
      {"typed", {}, "abc", 3},
      {"backspace before the cursor", {left, backspace}, "ac", 1},
      {"delete at the cursor", {home, del}, "bc", 0},
      {"insert at the cursor", {home, right, {'x', 'x'}}, "axbc", 2},
      {"end", {home, end}, "abc", 3},
      {"nothing before the start", {home, backspace, left}, "abc", 0},
      {"nothing after the end", {del, right}, "abc", 3},
      {"keypad plus", {{'+', TInputEvent::kKeypadPlus}}, "abc+", 4},
      {"a character beyond 0x7FFF", {{0x8000, 0}, {0xFFFF, 0}}, "abc", 3},
      {"a key without a character", {{0, SDLK_F1}, {0, SDLK_LCTRL}}, "abc", 3},
      {"a character above 0xFF", {{0x20AC, 0}}, "abc\xE2\x82\xAC", 4},
      {"escape empties the line", {{27, SDLK_ESCAPE}}, "", 0},
  };
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties what the previous case left, so each case starts from "abc" with the cursor at 3.
    // For the insert case, Home gives 0, Right 1, and the x lands before the b: "axbc", cursor 2.
    Press(27, SDLK_ESCAPE);
    Type("abc");
    for (const TKey& key : c.keys) {
      Press(key.character, key.key);
    }
    EXPECT_EQ(Console().GetCommandLine().ToStdString(wxConvUTF8), c.line);
    // The cursor counts characters, not bytes: the euro sign takes three bytes in the UTF-8 line
    // but moves the cursor only from 3 to 4.
    EXPECT_EQ(Console().GetCursor(), c.cursor);
    EXPECT_TRUE(Console().IsOpen());
  }
}

TEST_F(ConsoleKeys, TabClosesAndTheOutputStaysUntilTheNextOpening) {
  EXPECT_EQ(Run("HELP").size(), 48u);
  Press('\t', SDLK_TAB);
  EXPECT_FALSE(Console().IsOpen());
  EXPECT_EQ(Console().GetOutput().size(), 48u);
  // The old output is dropped on opening, not on closing, which is why the 48 lines were still
  // readable above.
  Press('\t', SDLK_TAB);
  EXPECT_TRUE(Console().IsOpen());
  EXPECT_TRUE(Console().GetOutput().empty());
}

TEST_F(ConsoleKeys, TheTwentySixthLinePushesTheFirstOut) {
  for (int32_t i = 1; i <= 26; ++i) {
    Run(wxString::Format("line %d", i));
  }
  ASSERT_EQ(Console().GetHistory().size(), TConsole::kHistorySize);
  EXPECT_EQ(Console().GetHistory().front(), "line 2");
  EXPECT_EQ(Console().GetHistory().back(), "line 26");
}

TEST_F(ConsoleKeys, HistoryKeysStepFromTheOldestEntryAndWrapRound) {
  // Each step: a line to run, or a history key (true Alt+Up, false Alt+Down)
  // with the line it shows.
  const struct {
    const char* run;
    bool back;
    const char* shown;
  } steps[] = {
      {"only", false, nullptr},
      {nullptr, true, "only"},
      {nullptr, false, "only"},
      {"second", false, nullptr},
      {"third", false, nullptr},
      // Right after a command Alt+Down shows the second-oldest entry.
      {nullptr, false, "second"},
      {nullptr, false, "third"},
      {nullptr, false, "only"},
      {nullptr, true, "third"},
      {nullptr, true, "second"},
      // Right after a command Alt+Up shows that command.
      {"fourth", false, nullptr},
      {nullptr, true, "fourth"},
  };
  // Running a line puts the position back on the oldest entry, and the keys move before they show.
  // With three entries Alt+Down goes from 0 to 1, 2 and round to 0, and Alt+Up then to 2 and 1.
  // After "fourth" the position is 0 again, so Alt+Up wraps to 3.
  for (const auto& step : steps) {
    if (step.run != nullptr) {
      Run(step.run);
      continue;
    }
    SCOPED_TRACE(step.shown);
    Press(0, step.back ? SDLK_UP : SDLK_DOWN, KMOD_LALT);
    EXPECT_EQ(Console().GetCommandLine(), step.shown);
    EXPECT_EQ(Console().GetCursor(), int32_t(Console().GetCommandLine().length()));
  }
}

TEST_F(ConsoleKeys, AltGrIsNotAlt) {
  Run("remembered");
  for (const int32_t modifiers : {int32_t(KMOD_RALT), int32_t(KMOD_MODE), int32_t(KMOD_LCTRL)}) {
    Press(0, SDLK_UP, modifiers);
    Press(0, SDLK_DOWN, modifiers);
    EXPECT_EQ(Console().GetCommandLine(), "");
  }
  // Left Alt counts even with Shift held, so the modifiers are tested by bit and not compared as a
  // whole.
  Press(0, SDLK_UP, KMOD_LALT | KMOD_LSHIFT);
  EXPECT_EQ(Console().GetCommandLine(), "remembered");
}

TEST_F(ConsoleKeys, PageKeysMoveThroughTheOutputAndTheViews) {
  Run("HELP");
  const struct {
    int32_t key;
    int32_t modifiers;
    int32_t page;
  } outputSteps[] = {
      {SDLK_PAGEUP, 0, 0},        {SDLK_PAGEDOWN, 0, 1},         {SDLK_PAGEDOWN, 0, 2},
      {SDLK_HOME, KMOD_RCTRL, 0}, {SDLK_END, KMOD_LCTRL, 65535},
  };
  // Ctrl+End stores 65535 instead of working out the last page. It is drawing a frame that brings
  // the page back into range, and no frame is drawn here.
  for (const auto& step : outputSteps) {
    Press(0, step.key, step.modifiers);
    EXPECT_EQ(Console().GetOutputPage(), step.page);
  }
  // Home and End without Ctrl move the cursor only.
  Press(0, SDLK_HOME);
  EXPECT_EQ(Console().GetOutputPage(), 65535);
  // Without running animations the animation view stays on its first index.
  Run("SHOW ANIMATIONDETAILS ON");
  // With no animations a last index of count minus one would be -1, so the expected 0 covers the
  // lower bound too.
  for (const int32_t key : {SDLK_PAGEDOWN, SDLK_END, SDLK_PAGEUP}) {
    Press(0, key, KMOD_CTRL);
    EXPECT_EQ(Console().GetViewIndex(), 0);
  }
}

TEST_F(ConsoleKeys, ShowSwitchesTheViewAndPagesStepThroughRunningAnimations) {
  const TNarravelleObject hall = build.Scene("Hall");
  const TNarravelleObject door = build.Object(hall, "Door");
  for (const char* name : {"one", "two", "three"}) {
    StartAnimation(build.Animation(door, kObjectFieldAnimations, name, {0xFF}, 4, 4), nullptr, false, 100);
  }
  const struct {
    const char* line;
    std::vector<std::string> output;
    TConsoleView view;
  } steps[] = {
      {"SHOW TEXTURES ON", {}, TConsoleView::kTextures},
      {"SHOW TEXTURES MAYBE", {"Invalid Command Value"}, TConsoleView::kTextures},
      {"SHOW ANIMATIONDETAILS ON", {}, TConsoleView::kAnimationDetails},
  };
  // The order matters: the rejected value comes while the texture view is on, which shows that an
  // error leaves the view as it was.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.line);
    EXPECT_EQ(Run(step.line), step.output);
    EXPECT_EQ(Console().GetView(), step.view);
  }
  const struct {
    int32_t key;
    int32_t modifiers;
    int32_t index;
  } pages[] = {
      {SDLK_PAGEDOWN, 0, 1}, {SDLK_PAGEDOWN, 0, 2},     {SDLK_PAGEDOWN, 0, 2}, {SDLK_HOME, KMOD_LCTRL, 0},
      {SDLK_PAGEUP, 0, 0},   {SDLK_END, KMOD_RCTRL, 2}, {SDLK_PAGEUP, 0, 1},
  };
  // Three animations give the indices 0 to 2. Paging stops at both ends instead of wrapping as the
  // history does.
  for (const auto& page : pages) {
    Press(0, page.key, page.modifiers);
    EXPECT_EQ(Console().GetViewIndex(), page.index);
  }
  EXPECT_EQ(Run("SHOW ANIMATIONDETAILS OFF"), std::vector<std::string>{});
  EXPECT_EQ(Console().GetView(), TConsoleView::kOutput);
  // The fixture's destructor clears only actions, so the animations started here must be cleared
  // by the test itself.
  ClearRunningAnimations();
}
