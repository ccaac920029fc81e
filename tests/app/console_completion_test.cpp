// The completion popup of the console, driven by keys as an author types and
// read back as the popup's contents.

#include "app/console_drawing_fixture.h"
#include "schema/action_part_commands.h"
#include "schema/table_ids.h"
#include "world/animation_listings.h"
#include "world/g_action.h"
#include "world/running_animations.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using TWords = std::vector<std::string>;

// The prompt "> " ends here: left margin 10 and "> " 9 wide.
constexpr int32_t kLineX = 19;

// The Hall (current scene) with the Door and the Lamp, both animated, and the
// items Key and Coin; the Garden with the Tree and the Bench; the Attic with
// names of mixed case; Bob with the outfits Travel and Plain, Ann; the
// conditions Lit and "Door Open", the value Count; a running action and a
// running animation.
class ConsoleCompletion : public ConsoleDrawingFixture {
 protected:
  ConsoleCompletion() {
    const TNarravelleObject hall = build.Scene("Hall");
    const TNarravelleObject garden = build.Scene("Garden");
    const TNarravelleObject attic = build.Scene("Attic");
    const TNarravelleObject door = build.Object(hall, "Door");
    const TNarravelleObject lamp = build.Object(hall, "Lamp");
    for (const char* name : {"Key", "Coin"}) {
      build.Object(hall, name).SetBool(kObjectFieldIsItem, true, kSetModeQuiet);
    }
    build.Object(garden, "Tree");
    build.Object(garden, "Bench");
    for (const char* name : {"alpha", "Beta", "alps", "Apple", "Big Sign"}) {
      build.Object(attic, name);
    }
    const TNarravelleObject swing = build.Animation(door, kObjectFieldAnimations, "Swing", {0xFF}, 4, 4);
    build.Animation(lamp, kObjectFieldAnimations, "Glow", {0xFF}, 4, 4);
    build.Animation(lamp, kObjectFieldAnimations, "Flicker", {0xFF}, 4, 4);
    const TNarravelleObject bob = build.Character("Bob");
    build.Character("Ann");
    // Bob's own outfits only, without the one every character starts with.
    TObjectList outfits;
    bob.GetSortedLinkedObjects(kCharacterFieldOutfits, outfits);
    for (const auto& outfit : outfits) {
      outfit->Delete();
    }
    const TNarravelleObject travel = Outfit(bob, "Travel");
    const TNarravelleObject plain = Outfit(bob, "Plain");
    build.Animation(travel, kOutfitFieldWalkAnimations, "walk", {0xFF}, 4, 4);
    build.Animation(travel, kOutfitFieldStandingAnimations, "Stand", {0xFF}, 4, 4);
    build.Animation(plain, kOutfitFieldTalkAnimations, "Talk", {0xFF}, 4, 4);
    build.Animation(plain, kOutfitFieldRandomAnimations, "Yawn", {0xFF}, 4, 4);
    build.Condition(hall, "Lit", false);
    build.Condition(hall, "Door Open", false);
    build.Value(hall, "Count", 5);
    build.GameRecord().SetLink(kGameFieldCurrentScene, hall, false);
    TNarravelleObject waiting = build.Action(hall, "waiting");
    build.Part(waiting, kPartWait, {.int1 = 100000});
    StartAction(waiting);
    StartAnimation(swing, nullptr, false, 100);
    // As at a game start: (200 - 3 * 8 - 10) / 8 = 20 popup rows.
    Console().InitLayout();
  }
  ~ConsoleCompletion() override {
    ClearRunningActions();
    ClearRunningAnimations();
  }

  TNarravelleObject Outfit(const TNarravelleObject& character, const wxString& name) {
    TNarravelleObject outfit = game.Game().CreateObject(kTableOutfits, character, kCharacterFieldOutfits);
    outfit.SetName(name);
    return outfit;
  }

  // Types the keys of a script: printable characters are typed; \b
  // Backspace, \x7f Delete, \t TAB, \r Return, \x1b Escape, \x01 Home,
  // \x05 End, \x02 Left, \x06 Right, \x10 Up, \x0e Down.
  void Keys(const std::string& script) {
    for (const char c : script) {
      switch (c) {
        case '\x01':
          Press(0, SDLK_HOME);
          break;
        case '\x05':
          Press(0, SDLK_END);
          break;
        case '\x02':
          Press(0, SDLK_LEFT);
          break;
        case '\x06':
          Press(0, SDLK_RIGHT);
          break;
        case '\x10':
          Press(0, SDLK_UP);
          break;
        case '\x0e':
          Press(0, SDLK_DOWN);
          break;
        default:
          Press(c, c);
          break;
      }
    }
  }

  // An empty line with the command words offered, as after opening: the
  // line is emptied by Backspace.
  void FreshLine() {
    Console().Reset();
    Keys("x\b");
    ASSERT_EQ(Console().GetMatchCount(), 9);
  }

  // The candidates the popup shows now.
  TWords Popup() {
    TWords shown;
    const auto& candidates = Console().GetCandidates();
    for (int32_t i = 0; i < Console().GetMatchCount(); ++i) {
      shown.push_back(candidates.at(size_t(Console().GetFirstMatch() + i)).ToStdString());
    }
    return shown;
  }

  static bool HasRect(const TDrawing& drawing, const std::string& rect) {
    return std::find(drawing.rects.begin(), drawing.rects.end(), rect) != drawing.rects.end();
  }
};

const TWords kCommandWords{"ADD", "CHANGE", "CLEAR", "EXEC", "HELP", "PRINT", "REMOVE", "SET", "SHOW"};
const TWords kPrintWords{"ANIMATIONS",          "ACTIONS", "CACHE",  "CHARACTERS", "CONDITIONS", "LOG",
                         "PRELOADEDANIMATIONS", "SCENES",  "SOUNDS", "TEXTURES",   "VALUES"};

TEST_F(ConsoleCompletion, OpeningOffersTheCommandWordsRightAfterThePrompt) {
  Open();
  EXPECT_EQ(Popup(), kCommandWords);
  const TDrawing drawing = Frame();
  EXPECT_EQ(Console().GetPopupX(), kLineX);
  // The popup begins 2 below the command line's row, one candidate per row.
  const TDrawnText* add = drawing.Find("ADD");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->at, TPoint(kLineX, 20));
  EXPECT_FLOAT_EQ(add->alpha, 1.0f);
  EXPECT_EQ(drawing.Row(20 + 8 * kLineHeight), TWords{"SHOW"});
  // "CHANGE" is the widest: 29; nine rows. Grey outline at alpha 1, the
  // dark-red first row, black below it.
  EXPECT_TRUE(HasRect(drawing, "DrawRect(18, 19, 31, 74, 0x00A0A0A0, 1)"));
  EXPECT_TRUE(HasRect(drawing, "FillRect(19, 20, 29, 8, 0x000000D0, 0.9)"));
  EXPECT_TRUE(HasRect(drawing, "FillRect(19, 28, 29, 64, 0x00000000, 0.7)"));
}

TEST_F(ConsoleCompletion, TypingFiltersTheCandidatesAndAWholeWordCloses) {
  Open();
  const struct {
    const char* keys;
    TWords popup;
  } steps[] = {
      {"p", {"PRINT"}},
      {"r", {"PRINT"}},
      {"int", {}},
      {" ", kPrintWords},
      {"c", {"CACHE", "CHARACTERS", "CONDITIONS"}},
      {"h", {"CHARACTERS"}},
      {"\b", {"CACHE", "CHARACTERS", "CONDITIONS"}},
      {"\b", kPrintWords},
      {"x", {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::PrintToString(step.keys));
    Keys(step.keys);
    EXPECT_EQ(Popup(), step.popup);
    if (std::string(step.keys) == " ") {
      // The sub-commands open at the cursor: after "print ".
      Frame();
      EXPECT_EQ(Console().GetPopupX(), kLineX + 6 * kAdvance - 1);
    }
  }
}

// What the command typed so far offers for the next word.
TEST_F(ConsoleCompletion, TheCommandTypedSoFarChoosesTheCandidates) {
  const TWords colours{"BLACK",     "BLUE",    "CYAN",   "GRAY", "GREEN", "DARKBLUE",
                       "DARKGREEN", "DARKRED", "PURPLE", "RED",  "WHITE", "YELLOW"};
  const TWords percentages{"0", "20", "40", "60", "80", "100"};
  const TWords scenes{"Attic", "Garden", "Hall"};
  const TWords characters{"Ann", "Bob"};
  const struct {
    const char* line;
    TWords popup;
  } cases[] = {
      {"CHANGE ", {"CHARACTER", "SCENE"}},
      {"change character ", characters},
      {"CHANGE SCENE ", scenes},
      {"CHANGE SCENE Garden ", {"Bench", "Tree"}},
      {"SET ",
       {"CHARACTERTOOBJECT", "CHARACTERTOSCENE", "CHARACTERTOSCENEOBJECT", "CONDITION", "CONSOLEALPHA",
        "CONSOLEBGCOLOR", "CONSOLEBGALPHA", "CONSOLECOMMANDBGCOLOR", "CONSOLECOMMANDBGALPHA", "CONSOLEFONT",
        "CONSOLETEXTWRAP", "OUTFIT", "TRACE", "VALUE"}},
      {"SET CONDITION ", {"Door Open", "Lit"}},
      {"SET CONDITION Lit ", {"FALSE", "TRUE"}},
      {"SET CONDITION Lit TRUE ", {}},
      {"SET VALUE Count ", percentages},
      {"SET CONSOLEBGALPHA ", percentages},
      {"SET CONSOLEFONT ", {}},
      {"SET CONSOLECOMMANDBGCOLOR ", colours},
      {"SET CONSOLETEXTWRAP ", {"OFF", "ON"}},
      {"SET TRACE ", {"ACTION", "ANIMATION"}},
      {"SET TRACE ACTION ", {"OFF", "ON"}},
      {"SET OUTFIT Bob ", {"Plain", "Travel"}},
      {"SET CHARACTERTOOBJECT Bob ",
       {"Apple", "Bench", "Beta", "Big Sign", "Coin", "Door", "Key", "Lamp", "Tree", "alpha", "alps"}},
      {"SET CHARACTERTOSCENE Bob ", scenes},
      // The quoted name counts as one word.
      {"SET CHARACTERTOSCENEOBJECT \"Old Bob\" Garden ", {"Bench", "Tree"}},
      {"SET CHARACTERTOSCENEOBJECT Bob Nowhere ", {}},
      {"PRINT ", kPrintWords},
      {"PRINT VALUES ", {}},
      {"SHOW ", {"ANIMATIONDETAILS", "CHARACTER", "CHARACTERANIMATION", "OBJECTANIMATION", "SCENE", "TEXTURES"}},
      // Both outfits' four lists together, each outfit with its four
      // directions in two of them.
      {"SHOW CHARACTERANIMATION Bob ",
       {"Stand", "Talk", "Yawn", "back", "back", "back",  "back",  "front", "front", "front",
        "front", "left", "left", "left", "left", "right", "right", "right", "right", "walk"}},
      {"SHOW OBJECTANIMATION ", {"Door", "Lamp"}},
      {"SHOW OBJECTANIMATION Lamp ", {"Flicker", "Glow"}},
      {"SHOW SCENE ", scenes},
      {"SHOW CHARACTER ", characters},
      {"SHOW TEXTURES ", {"OFF", "ON"}},
      {"CLEAR ", {"LOG", "TRACE"}},
      {"CLEAR TRACE ", {"ACTION", "ANIMATION"}},
      {"CLEAR LOG ", {}},
      {"ADD ", {"ITEM"}},
      {"ADD ITEM ", {"Coin", "Key"}},
      {"REMOVE ", {"ACTION", "ANIMATION", "ITEM"}},
      {"REMOVE ITEM ", {"Coin", "Key"}},
      {"REMOVE ACTION ", {"waiting"}},
      {"REMOVE ANIMATION ", {"Swing"}},
      {"EXEC ", {}},
      {"HELP ", {}},
      {"JUMP ", {}},
  };
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Console().Reset();
    Keys(c.line);
    EXPECT_EQ(Popup(), c.popup);
  }
}

TEST_F(ConsoleCompletion, NamesSortCaseSensitivelyAndTheRunStopsAtTheFirstMisfit) {
  Open();
  Keys("SET CHARACTERTOSCENEOBJECT Bob Attic ");
  EXPECT_EQ(Popup(), (TWords{"Apple", "Beta", "Big Sign", "alpha", "alps"}));
  // Beta does not fit and ends the run before alpha and alps.
  Keys("a");
  EXPECT_EQ(Popup(), TWords{"Apple"});
  Keys("l");
  EXPECT_EQ(Popup(), (TWords{"alpha", "alps"}));
  Keys("\b\bB");
  EXPECT_EQ(Popup(), (TWords{"Beta", "Big Sign"}));
  // A name with a blank goes in quotes.
  Keys("\x0e\r");
  EXPECT_EQ(Console().GetCommandLine(), "SET CHARACTERTOSCENEOBJECT Bob Attic \"Big Sign\"");
  EXPECT_EQ(Console().GetCursor(), int32_t(Console().GetCommandLine().length()));
  EXPECT_EQ(Console().GetMatchCount(), 0);
}

TEST_F(ConsoleCompletion, AnAcceptedCandidateReplacesOnlyItsWord) {
  const struct {
    const char* keys;
    const char* line;
    int32_t cursor;
  } cases[] = {
      {"SET CONDITION \"door o\t", "SET CONDITION \"Door Open\"", 25},
      // A blank typed before TRUE opens the conditions; the text after the
      // word stays exactly as it was.
      {"SET CONDITION TRUE\x01\x06\x06\x06\x06\x06\x06\x06\x06\x06\x06\x06\x06\x06\x06 \x02"
       "Do\t",
       "SET CONDITION \"Door Open\" TRUE", 25},
      {"SET CONDITION TRUE\x01\x06\x06\x06\x06\x06\x06\x06\x06\x06\x06\x06\x06\x06\x06 \x02"
       "l\r",
       "SET CONDITION Lit TRUE", 17},
      {"cl\t", "CLEAR", 5},
      {"SHOW CHARACTER \x0e\x0e\t", "SHOW CHARACTER Bob", 18},
  };
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    FreshLine();
    Keys(c.keys);
    EXPECT_EQ(Console().GetCommandLine(), c.line);
    EXPECT_EQ(Console().GetCursor(), c.cursor);
    EXPECT_EQ(Console().GetMatchCount(), 0);
  }
}

TEST_F(ConsoleCompletion, EscapeClosesThePopupThenEmptiesTheLine) {
  Open();
  Keys("s");
  ASSERT_EQ(Popup(), (TWords{"SET", "SHOW"}));
  Keys("e");
  ASSERT_EQ(Popup(), TWords{"SET"});
  Keys("\x1b");
  EXPECT_EQ(Console().GetMatchCount(), 0);
  EXPECT_EQ(Console().GetCommandLine(), "se");
  Keys("\x1b");
  EXPECT_EQ(Console().GetCommandLine(), "");
  EXPECT_EQ(Console().GetMatchCount(), 0);
  // Typing on a fresh line offers nothing until a blank or an emptied line.
  Keys("s");
  EXPECT_EQ(Console().GetMatchCount(), 0);
  Keys("\b");
  EXPECT_EQ(Popup(), kCommandWords);
  Frame();
  EXPECT_EQ(Console().GetPopupX(), kLineX);
}

TEST_F(ConsoleCompletion, MovingTheCursorOrRecallingALineClosesThePopup) {
  Run("SET CONSOLEALPHA 100");
  ASSERT_EQ(Popup(), kCommandWords);
  const struct {
    const char* name;
    int32_t key;
    int32_t modifiers;
  } keys[] = {{"Alt+Up", SDLK_UP, KMOD_LALT}, {"Left", SDLK_LEFT, 0}, {"Right", SDLK_RIGHT, 0}};
  for (const auto& key : keys) {
    SCOPED_TRACE(key.name);
    Press(0, SDLK_ESCAPE);
    Run("SET CONSOLEALPHA 100");
    ASSERT_EQ(Popup(), kCommandWords);
    if (key.key != SDLK_UP) {
      Keys("s");
    }
    Press(0, key.key, key.modifiers);
    EXPECT_EQ(Console().GetMatchCount(), 0);
  }
}

TEST_F(ConsoleCompletion, TheSelectionStopsAtTheLastShownRow) {
  // (200 - 24 - 10) / 8 = 20 rows; 25 values.
  for (int32_t i = 0; i < 25; ++i) {
    build.Value(build.GameRecord(), wxString::Format("v%02d", i), 0);
  }
  Open();
  Keys("SET VALUE ");
  ASSERT_EQ(Console().GetPopupRows(), 20);
  ASSERT_EQ(Console().GetMatchCount(), 26);
  Keys(std::string(30, '\x0e'));
  EXPECT_EQ(Console().GetSelectedRow(), 19);
  const TDrawing drawing = Frame();
  // The grey "..." row closes the popup below the 20 shown rows.
  const TDrawnText* more = drawing.Find("...");
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->at.y, 20 + 20 * kLineHeight);
  EXPECT_FLOAT_EQ(more->alpha, 1.0f);
  EXPECT_TRUE(HasRect(drawing, "FillRect(" + std::to_string(Console().GetPopupX()) + ", 180, 24, 8, 0x00A0A0A0, 0.7)"));
  EXPECT_EQ(drawing.Find("v20"), nullptr);
  // The rest is reached by typing more.
  Keys("v2");
  EXPECT_EQ(Popup(), (TWords{"v20", "v21", "v22", "v23", "v24"}));
  EXPECT_EQ(Console().GetSelectedRow(), 0);
}

TEST_F(ConsoleCompletion, OtherViewsOfferOnlyShow) {
  Run("SHOW ANIMATIONDETAILS ON");
  ASSERT_EQ(Console().GetView(), TConsoleView::kAnimationDetails);
  EXPECT_EQ(Popup(), TWords{"SHOW"});
  Keys("SHOW ");
  EXPECT_EQ(Popup(), (TWords{"ANIMATIONDETAILS", "TEXTURES"}));
  Keys("\x1b\x1b");
  Run("SHOW TEXTURES ON");
  ASSERT_EQ(Console().GetView(), TConsoleView::kTextures);
  // SHOW TEXTURES leaves the popup closed; an emptied line offers again.
  EXPECT_EQ(Console().GetMatchCount(), 0);
  Keys("x\b");
  EXPECT_EQ(Popup(), TWords{"SHOW"});
}

}  // namespace
