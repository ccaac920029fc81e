// The game control's texts: the blocking text, background texts and texts
// attached to elements, how they replace each other, end, are skipped and
// painted.
#include "app/text_fixture.h"
#include "world/managed_object.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Counts rows in the active texts table, to show that a text which goes takes its record with it.
int32_t TextRows(TTestGame& game) { return game.Game().GetObjectCount(kTableActiveTexts); }

// A blocking text removes the background text of its own speaker and leaves those of others alone.
// A new blocking text ends the old one, whoever spoke it.
TEST_F(TextTest, ANewBlockingTextReplacesTheOldOneAndTheSpeakersBackgroundText) {
  THCharacter& wanderer = Make(row, garden);
  THCharacter& gardener = Make(Character("Gardener"), garden);
  Control().ShowBackgroundText(Line("ab"), &wanderer, eAlignLeft, TNarravelleObject(), TPoint());
  Control().ShowBackgroundText(Line("cd"), &gardener, eAlignLeft, TNarravelleObject(), TPoint());
  const TNarravelleObject first = Line("ef");
  Control().ShowText(first, &wanderer, eAlignLeft, TNarravelleObject(), TPoint());
  // The wanderer's "ab" has gone and the gardener's "cd" is left, so the table holds two rows,
  // "cd" and the blocking "ef". The size is asserted because front() needs a list that isn't
  // empty.
  ASSERT_EQ(Control().GetBackgroundTexts().size(), 1u);
  EXPECT_EQ(Control().GetBackgroundTexts().front()->GetCharacter(), &gardener);
  EXPECT_TRUE(Control().IsCurrentTextOf(first));
  EXPECT_EQ(TextRows(game), 2);

  const TNarravelleObject second = Line("gh");
  Control().ShowText(second, &gardener, eAlignLeft, TNarravelleObject(), TPoint());
  // The gardener speaks "gh", so the background text "cd" goes as "ab" did, and "ef" is replaced.
  // Of four texts made, one row remains.
  EXPECT_TRUE(Control().GetBackgroundTexts().empty());
  EXPECT_FALSE(Control().IsCurrentTextOf(first));
  EXPECT_TRUE(Control().IsCurrentTextOf(second));
  EXPECT_EQ(GameRecord().GetLinkedObject(kGameFieldBlockingText), *Control().GetBlockingText());
  // The old text stopped as it went: its speaker no longer talks.
  EXPECT_EQ(Kind(wanderer), TGCharacter::kAnimationStanding);
  EXPECT_EQ(TextRows(game), 1);
}

// A text with no characters is over once it is made. The change counter shows that the link stayed
// untouched throughout; a link set and cleared again would also read as empty afterwards.
TEST_F(TextTest, ATextThatHasEndedWhenItIsMadeNeverBlocks) {
  TNarravelleObject record = GameRecord();
  TFieldChangeCounter changes(kGameFieldBlockingText);
  record.RegisterEventHandler(&changes, 1);
  Control().ShowText(Line(""), nullptr, eAlignLeft, font, TPoint(10, 10));
  record.UnregisterEventHandler(&changes);
  EXPECT_EQ(Control().GetBlockingText(), nullptr);
  EXPECT_TRUE(record.GetLinkedObject(kGameFieldBlockingText).IsEmpty());
  EXPECT_EQ(changes.m_count, 0);
  EXPECT_EQ(TextRows(game), 0);
  EXPECT_TRUE(Control().IsFreeOfTextAndDialog());
}

TEST_F(TextTest, AnEndedBackgroundTextGoesAtTheNextPaintAndCountsUntilThen) {
  THCharacter& speaker = Make(row, garden);
  Control().ShowBackgroundText(Line("ab"), &speaker, eAlignLeft, TNarravelleObject(), TPoint());
  EXPECT_TRUE(Control().HasTextOf(speaker));
  EXPECT_TRUE(Control().IsFreeOfTextAndDialog());
  // "ab" lasts 260 clock units. UpdateTexts switches the text off but leaves it in the list, so
  // the speaker still counts as speaking until PaintTexts takes it out together with its row.
  game.Clock().Advance(260);
  Control().UpdateTexts();
  ASSERT_EQ(Control().GetBackgroundTexts().size(), 1u);
  EXPECT_FALSE(Control().GetBackgroundTexts().front()->IsActive());
  EXPECT_TRUE(Control().HasTextOf(speaker));
  Control().PaintTexts();
  EXPECT_TRUE(Control().GetBackgroundTexts().empty());
  EXPECT_FALSE(Control().HasTextOf(speaker));
  EXPECT_EQ(TextRows(game), 0);
}

TEST_F(TextTest, NoBackgroundTextForASpeakerWhoSpeaksAlready) {
  struct TCase {
    const char* name;
    bool blocking;
  } cases[] = {{"a blocking text", true}, {"a background text", false}};
  THCharacter& speaker = Make(row, garden);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts the second case without the text of the first. The count before is then 0 in the
    // blocking case and 1 in the background case, and the refused "cd" must add neither an entry
    // nor a row.
    Control().ClearAllTexts();
    if (c.blocking) {
      Control().ShowText(Line("ab"), &speaker, eAlignLeft, TNarravelleObject(), TPoint());
    } else {
      Control().ShowBackgroundText(Line("ab"), &speaker, eAlignLeft, TNarravelleObject(), TPoint());
    }
    const size_t before = Control().GetBackgroundTexts().size();
    Control().ShowBackgroundText(Line("cd"), &speaker, eAlignLeft, TNarravelleObject(), TPoint());
    EXPECT_EQ(Control().GetBackgroundTexts().size(), before);
    EXPECT_EQ(TextRows(game), 1);
  }
}

TEST_F(TextTest, ASecondObjectTextReplacesTheFirstAndTheElementDrawsItWithItsAlpha) {
  const TNarravelleObject lampRow = build.Object(garden, "Lamp");
  TManagedObject lamp(lampRow);
  game.Elements().sceneObjects.push_back(&lamp);
  // The fade to 50 takes effect without the clock being advanced, and comes out as a glyph alpha
  // of 0.5 below.
  lamp.StartFade(50, 0);
  Control().ShowObjectText(Line("ab"), lampRow, eAlignLeft, font, TPoint(30, 40));
  const TNarravelleObject second = Line("c");
  Control().ShowObjectText(second, lampRow, eAlignLeft, font, TPoint(30, 40));
  ASSERT_EQ(Control().GetObjectTexts().size(), 1u);
  const THText* text = Control().GetObjectTexts().front().get();
  EXPECT_EQ(text->GetTextRecord(), second);
  EXPECT_EQ(lamp.GetText(), text);
  EXPECT_EQ(TextRows(game), 1);

  // Drops the glyphs recorded so far, so that the next call returns those of lamp.Draw() alone.
  // One glyph is expected because "c" replaced "ab", which would have drawn two.
  TakeGlyphs();
  // Elements draw while the scene paints.
  Control().GetScene().MakeCurrent();
  lamp.Draw();
  const std::vector<TGlyph> glyphs = TakeGlyphs();
  ASSERT_EQ(glyphs.size(), 1u);
  EXPECT_EQ(glyphs[0].at, TPoint(30, 40));
  EXPECT_FLOAT_EQ(glyphs[0].alpha, 0.5f);

  Control().RemoveObjectText(lampRow);
  EXPECT_EQ(lamp.GetText(), nullptr);
  EXPECT_EQ(TextRows(game), 0);
  game.Elements().sceneObjects.clear();
}

TEST_F(TextTest, AfterASceneChangeEveryObjectTextOfTheNewSceneShows) {
  const TNarravelleObject rows[] = {build.Object(hall, "Lamp"), build.Object(hall, "Clock")};
  for (const TNarravelleObject& row : rows) {
    // The texts are made before ShowScene shows hall, so the control has to keep them and attach
    // them to the elements that FindObject returns afterwards.
    Control().ShowObjectText(Line("ab"), row, eAlignLeft, font, TPoint(30, 40));
  }
  ASSERT_EQ(Control().GetObjectTexts().size(), 2u);
  Control().GetScene().ShowScene(hall, false);
  auto text = Control().GetObjectTexts().begin();
  for (const TNarravelleObject& row : rows) {
    SCOPED_TRACE(row.GetName().ToStdString());
    const TManagedObject* element = Control().GetScene().FindObject(row);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetText(), text->get());
    ++text;
  }
}

// The mark between "ab" and "cd" splits the text in two parts, so a skip that works moves on to
// "cd". One of the four combinations refuses it, a hidden cursor without the permission flag, and
// there the part stays "ab".
TEST_F(TextTest, SkippingNeedsAShownCursorOrPermission) {
  struct TCase {
    bool cursorHidden;  // 480
    bool skipHidden;    // 565
    const char* part;   // the part after the skip
  } cases[] = {{false, false, "cd"}, {true, false, "ab"}, {true, true, "cd"}, {false, true, "cd"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cursorHidden << c.skipHidden);
    GameRecord().SetBool(kGameFieldCursorHidden, c.cursorHidden, kSetModeQuiet);
    GameRecord().SetBool(kGameFieldSkipTextWhileCursorHidden, c.skipHidden, kSetModeQuiet);
    Control().ShowText(Line("ab<p5>cd"), nullptr, eAlignLeft, font, TPoint());
    Control().SkipCurrentText();
    ASSERT_NE(Control().GetBlockingText(), nullptr);
    EXPECT_EQ(Control().GetBlockingText()->GetString(kActiveTextFieldPart), c.part);
  }
  // Skipping the last part ends the text.
  GameRecord().SetBool(kGameFieldCursorHidden, false, kSetModeQuiet);
  // The loop's last case left the text at "cd", and skipping goes on from there.
  Control().SkipCurrentText();
  Control().SkipCurrentText();
  EXPECT_EQ(Control().GetBlockingText(), nullptr);
  EXPECT_TRUE(GameRecord().GetLinkedObject(kGameFieldBlockingText).IsEmpty());
}

TEST_F(TextTest, TheUpdateEndsTheBlockingTextAndClearsItsLink) {
  THCharacter& speaker = Make(row, garden);
  Control().ShowText(Line("ab"), &speaker, eAlignLeft, TNarravelleObject(), TPoint());
  EXPECT_FALSE(GameRecord().GetLinkedObject(kGameFieldBlockingText).IsEmpty());
  EXPECT_FALSE(Control().IsFreeOfTextAndDialog());
  EXPECT_TRUE(Control().HasTextOf(speaker));
  // Tests both sides of the text's end: after 259 clock units Update keeps it, and one unit more
  // ends it.
  game.Clock().Advance(259);
  Control().Update();
  EXPECT_NE(Control().GetBlockingText(), nullptr);
  game.Clock().Advance(1);
  Control().Update();
  EXPECT_EQ(Control().GetBlockingText(), nullptr);
  EXPECT_TRUE(GameRecord().GetLinkedObject(kGameFieldBlockingText).IsEmpty());
  EXPECT_TRUE(Control().IsFreeOfTextAndDialog());
  EXPECT_FALSE(Control().HasTextOf(speaker));
}

}  // namespace
