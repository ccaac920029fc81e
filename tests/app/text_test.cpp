// Displayed texts: layout, placement above or beside the speaker, the
// script's placement hook, speakers that walk or are elsewhere, menus, the
// start and stop events and savegames.
#include "app/text_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST_F(TextTest, LineBreakTagsSplitThePartIntoLinesWithTheFontsWidths) {
  Control().ShowBackgroundText(Line("foo<br/>barbaz"), nullptr, eAlignLeft, font, TPoint(20, 30));
  ASSERT_EQ(Control().GetBackgroundTexts().size(), 1u);
  const THText& text = *Control().GetBackgroundTexts().front();
  ASSERT_EQ(text.GetLines().size(), 2u);
  EXPECT_EQ(text.GetLines()[0], "foo");
  EXPECT_EQ(text.GetLines()[1], "barbaz");
  EXPECT_EQ(text.GetLineWidths(), (std::vector<int32_t>{17, 35}));

  TakeGlyphs();
  EXPECT_FALSE(Control().PaintTexts());
  const std::vector<TGlyph> glyphs = TakeGlyphs();
  ASSERT_EQ(glyphs.size(), 9u);
  EXPECT_EQ(glyphs[0].at, TPoint(20, 30));
  EXPECT_EQ(glyphs[2].at, TPoint(32, 30));
  EXPECT_EQ(glyphs[3].at, TPoint(20, 40));
  EXPECT_EQ(glyphs[8].at, TPoint(50, 40));
}

TEST_F(TextTest, TheBlockIsPlacedAboveTheSpeakerOrBesideItWithinTheArea) {
  const wxString wide(54, 'a');  // 323 pixels, wider than the 320 visible
  struct TCase {
    const char* name;
    TRect frame;
    wxString text;
    bool background;
    int32_t scrollX;
    TPoint expected;  // field 523: centre x of the block, its top
  } cases[] = {
      {"room above: centred, halves by shift", TRect(100, 50, 21, 40), "ab", false, 0, TPoint(110, 40)},
      {"no room above, more on the left", TRect(200, 10, 20, 40), "a<br/>a<br/>a<br/>a", false, 0, TPoint(197, 10)},
      {"no room above, more on the right", TRect(50, 10, 20, 40), "a<br/>a<br/>a<br/>a", false, 0, TPoint(71, 10)},
      {"no room above, a tie goes right", TRect(150, 10, 20, 40), "a<br/>a<br/>a<br/>a", false, 0, TPoint(171, 10)},
      {"wider than the area, from the left", TRect(10, 50, 20, 40), wide, false, 0, TPoint(161, 40)},
      {"wider than the area, to the right", TRect(300, 50, 20, 40), wide, false, 0, TPoint(157, 40)},
      {"blocking: kept in the visible area", TRect(330, 50, 20, 40), "ab", false, 0, TPoint(313, 40)},
      {"background: kept in the scroll area", TRect(330, 50, 20, 40), "ab", true, 0, TPoint(340, 40)},
      {"blocking: kept above the bottom", TRect(100, 250, 21, 40), "ab", false, 0, TPoint(110, 189)},
      {"blocking: the visible area scrolls", TRect(10, 50, 20, 40), "ab", false, 80, TPoint(85, 40)},
      {"background: the whole scroll area", TRect(10, 50, 20, 40), "ab", true, 80, TPoint(20, 40)},
  };
  TFramedCharacter& speaker = Make<TFramedCharacter>(row, garden);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Control().ClearAllTexts();
    Control().GetScene().SetScrollX(float(c.scrollX));
    speaker.frame = c.frame;
    if (c.background) {
      Control().ShowBackgroundText(Line(c.text), &speaker, eAlignLeft, TNarravelleObject(), TPoint());
      ASSERT_EQ(Control().GetBackgroundTexts().size(), 1u);
    } else {
      Control().ShowText(Line(c.text), &speaker, eAlignLeft, TNarravelleObject(), TPoint());
      ASSERT_NE(Control().GetBlockingText(), nullptr);
    }
    Control().PaintTexts();
    const THText& text = c.background ? *Control().GetBackgroundTexts().front() : *Control().GetBlockingText();
    EXPECT_EQ(text.GetPoint(kActiveTextFieldPosition), c.expected);
    EXPECT_TRUE(text.IsPlaced());
  }
}

TEST_F(TextTest, APositionHookThatAnswersTrueKeepsTheScriptsPositionAndIsAskedEveryFrame) {
  game.StartScripts();
  Script(
      "calls = 0\n"
      "function placeTrue(text) calls = calls + 1; return true end\n"
      "function placeFalse(text) calls = calls + 1; return false end\n"
      "function placeText(text) calls = calls + 1; return 'yes' end\n");
  struct TCase {
    const char* hook;
    TPoint expected;
    const char* calls;
  } cases[] = {
      {"placeTrue", TPoint(7, 7), "3"},
      // The engine places the text once; the hook is asked again only
      // while the text is not placed.
      {"placeFalse", TPoint(110, 40), "1"},
      {"placeText", TPoint(110, 40), "1"},
  };
  TFramedCharacter& speaker = Make<TFramedCharacter>(row, garden);
  speaker.frame = TRect(100, 50, 21, 40);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.hook);
    Script("calls = 0");
    SetTextPositionHook(c.hook);
    Control().ShowText(Line("ab"), &speaker, eAlignLeft, TNarravelleObject(), TPoint());
    ASSERT_NE(Control().GetBlockingText(), nullptr);
    Control().GetBlockingText()->SetPoint(kActiveTextFieldPosition, TPoint(7, 7), kSetModeQuiet);
    for (int frame = 0; frame < 3; ++frame) {
      Control().PaintTexts();
    }
    EXPECT_EQ(Control().GetBlockingText()->GetPoint(kActiveTextFieldPosition), c.expected);
    EXPECT_EQ(LuaGlobal("calls"), c.calls);
  }
}

TEST_F(TextTest, OnlyABlockingTextStopsAWalkingSpeakerAndMakesItTalk) {
  THCharacter& speaker = Make(row, garden);
  SetWalking(speaker);
  Control().ShowBackgroundText(Line("ab"), &speaker, eAlignLeft, TNarravelleObject(), TPoint());
  ASSERT_EQ(Control().GetBackgroundTexts().size(), 1u);
  EXPECT_TRUE(speaker.IsWalking());
  EXPECT_NE(Kind(speaker), TGCharacter::kAnimationTalk);

  Control().ShowText(Line("cd"), &speaker, eAlignLeft, TNarravelleObject(), TPoint());
  EXPECT_FALSE(speaker.IsWalking());
  EXPECT_EQ(Kind(speaker), TGCharacter::kAnimationTalk);
  // The text ends: the speaker stands again.
  game.Clock().Advance(260);
  Control().UpdateTexts();
  EXPECT_EQ(Control().GetBlockingText(), nullptr);
  EXPECT_EQ(Kind(speaker), TGCharacter::kAnimationStanding);
}

TEST_F(TextTest, ASpeakerInAnotherSceneIsNotDrawnButItsTextRunsOut) {
  THCharacter& speaker = Make(Character("Gardener"), hall);
  Control().ShowText(Line("ab"), &speaker, eAlignLeft, TNarravelleObject(), TPoint());
  ASSERT_NE(Control().GetBlockingText(), nullptr);
  TakeGlyphs();
  Control().PaintTexts();
  EXPECT_TRUE(TakeGlyphs().empty());
  game.Clock().Advance(260);
  Control().UpdateTexts();
  EXPECT_EQ(Control().GetBlockingText(), nullptr);
  EXPECT_TRUE(GameRecord().GetLinkedObject(kGameFieldBlockingText).IsEmpty());
}

TEST_F(TextTest, AMenuHidesTheTextAndItsTimeDoesNotCount) {
  THCharacter& speaker = Make(row, garden);
  Control().ShowText(Line("ab"), &speaker, eAlignLeft, TNarravelleObject(), TPoint());
  game.Clock().Advance(100);
  TGText::SuspendRunningTexts();
  speaker.StopTalkAnimation();
  game.Clock().Advance(5000);
  TakeGlyphs();
  Control().PaintTexts();
  EXPECT_TRUE(TakeGlyphs().empty());

  TGText::ResumeRunningTexts();
  EXPECT_EQ(Kind(speaker), TGCharacter::kAnimationTalk);
  Control().PaintTexts();
  EXPECT_EQ(TakeGlyphs().size(), 2u);
  game.Clock().Advance(159);
  Control().UpdateTexts();
  ASSERT_NE(Control().GetBlockingText(), nullptr);
  game.Clock().Advance(1);
  Control().UpdateTexts();
  EXPECT_EQ(Control().GetBlockingText(), nullptr);
}

TEST_F(TextTest, EveryTextSendsOneStartAndOneStopEvent) {
  game.StartScripts();
  Script(
      "log = ''\n"
      "function started(text) log = log .. '+' end\n"
      "function stopped(text) log = log .. '-' end\n");
  SetTextStartedHandler("started");
  SetTextStoppedHandler("stopped");
  THCharacter& speaker = Make(row, garden);
  struct TCase {
    const char* name;
    void (*run)(TextTest& test, THCharacter& speaker);
    const char* log;
  } cases[] = {
      {"runs out",
       [](TextTest& t, THCharacter& s) {
         t.Control().ShowText(t.Line("ab"), &s, eAlignLeft, TNarravelleObject(), TPoint());
         t.game.Clock().Advance(260);
         t.Control().UpdateTexts();
       },
       "+-"},
      {"skipped",
       [](TextTest& t, THCharacter& s) {
         t.Control().ShowText(t.Line("ab"), &s, eAlignLeft, TNarravelleObject(), TPoint());
         t.Control().SkipCurrentText();
       },
       "+-"},
      {"replaced by a new blocking text",
       [](TextTest& t, THCharacter& s) {
         t.Control().ShowText(t.Line("ab"), &s, eAlignLeft, TNarravelleObject(), TPoint());
         t.Control().ShowText(t.Line("cd"), &s, eAlignLeft, TNarravelleObject(), TPoint());
         t.Control().EndText();
       },
       "+-+-"},
      {"a background text replaced by the speaker's blocking text",
       [](TextTest& t, THCharacter& s) {
         t.Control().ShowBackgroundText(t.Line("ab"), &s, eAlignLeft, TNarravelleObject(), TPoint());
         t.Control().ShowText(t.Line("cd"), &s, eAlignLeft, TNarravelleObject(), TPoint());
         t.Control().ClearAllTexts();
       },
       "+-+-"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Script("log = ''");
    c.run(*this, speaker);
    EXPECT_EQ(LuaGlobal("log"), c.log);
  }
}

TEST_F(TextTest, ASavegameKeepsThePartsElapsedTimeTheSpeakerAndTheBlockingText) {
  GameRecord().SetInt(kGameFieldSpeechTextAlignment, eAlignCentered, kSetModeQuiet);
  GameRecord().SetInt(kGameFieldPlainTextAlignment, eAlignRight, kSetModeQuiet);
  THCharacter& speaker = Make(row, garden);
  const TNarravelleObject said = Line("ab<p1>cd");
  Control().ShowText(said, &speaker, eAlignLeft, TNarravelleObject(), TPoint());
  Control().ShowBackgroundText(Line("ef"), nullptr, eAlignLeft, font, TPoint(5, 5));
  game.Clock().Advance(1000);
  Control().UpdateTexts();
  ASSERT_EQ(Control().GetBlockingText()->GetString(kActiveTextFieldPart), "cd");
  game.Clock().Advance(100);

  ASSERT_TRUE(game.SaveAndLoadState());
  THText* restored = Control().GetBlockingText();
  ASSERT_NE(restored, nullptr);
  EXPECT_TRUE(Control().IsCurrentTextOf(said));
  EXPECT_EQ(GameRecord().GetLinkedObject(kGameFieldBlockingText), *restored);
  EXPECT_EQ(restored->GetCharacter(), &speaker);
  EXPECT_EQ(restored->GetAlignment(), eAlignCentered);
  ASSERT_EQ(Control().GetBackgroundTexts().size(), 1u);
  EXPECT_EQ(Control().GetBackgroundTexts().front()->GetAlignment(), eAlignRight);
  // The text starts again from its first part, which has 900 ms left.
  EXPECT_EQ(restored->GetString(kActiveTextFieldPart), "ab");
  game.Clock().Advance(899);
  Control().UpdateTexts();
  EXPECT_EQ(restored->GetString(kActiveTextFieldPart), "ab");
  game.Clock().Advance(1);
  Control().UpdateTexts();
  EXPECT_EQ(restored->GetString(kActiveTextFieldPart), "cd");
  // A restored text is hidden under a menu like a new one.
  TGText::SuspendRunningTexts();
  EXPECT_TRUE(restored->IsSuspended());
  TGText::ResumeRunningTexts();
}

}  // namespace
