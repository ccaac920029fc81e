// The action parts of texts and dialogs, run by the interpreter against a
// game control that records its text and dialog operations.
#include "app/action_parts_fixture.h"
#include "schema/action_part_commands.h"
#include "support/log_capture.h"
#include "world/g_character.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

class TextParts : public ActionPartsFixture {
 protected:
  // The text is built on the lamp, so lamp has to stay declared before text.
  TextParts() : lamp(build.Object(scene, "Lamp")), text(build.Text(lamp, kObjectFieldNameText, "Hello")) {
    TNarravelleObject annRow = build.Character("Ann");
    auto character = std::make_unique<THCharacter>(annRow, scene);
    // The plain pointer is taken before the character is handed to the control; the tests need it
    // to compare speakers.
    ann = character.get();
    Control().AddCharacter(std::move(character));
    ann->ApplyData();
    // For a character text object2 is the speaker. For a plain text it is the font, and int1 and
    // int2 are the position.
    annText = {kPartCharacterText, {.object1 = text, .object2 = annRow}};
    font = build.Font("Plain");
    plainText = {kPartText, {.object1 = text, .object2 = font, .int1 = 40, .int2 = -7}};
    // The two alignments differ, so the recorded calls show which setting was used: 2 for a text
    // with a speaker, 1 for one without.
    GameRecord().SetInt(kGameFieldSpeechTextAlignment, 2, kSetModeQuiet);
    GameRecord().SetInt(kGameFieldPlainTextAlignment, 1, kSetModeQuiet);
  }

  std::vector<std::string> Operations() {
    std::vector<std::string> operations;
    for (const TTextCall& call : Control().textCalls) {
      operations.push_back(call.operation);
    }
    return operations;
  }

  TNarravelleObject lamp;
  TNarravelleObject text;
  TNarravelleObject font;
  // Not owned here; the character was moved to the control.
  TGCharacter* ann = nullptr;
  TStep annText;
  TStep plainText;
};

TEST_F(TextParts, ABlockingTextIsShownOnceAndWaitedForUntilItEnds) {
  struct TCase {
    const char* name;
    TStep part;
    TTextCall shown;
  };
  // The fields of an expected call are operation, text, speaker, alignment, font and position. A
  // spoken text comes without font or position.
  const std::vector<TCase> cases = {
      {"said by a character", annText, {"show", text, ann, 2, {}, {0, 0}}},
      {"without a speaker", plainText, {"show", text, nullptr, 1, font, {40, -7}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Control().textCalls.clear();
    ResetProbes();
    // The text is still shown after this frame, so the action stays at its part and P1 is not
    // counted yet.
    THAction* action = Run({c.part, Count(1)});
    EXPECT_EQ(Control().textCalls, std::vector<TTextCall>{c.shown});
    EXPECT_TRUE(action->GetBool(kActiveActionFieldPartStarted));
    game.RunFrame(100);
    game.RunFrame(100);
    EXPECT_EQ(Control().textCalls.size(), 1u) << "the text is shown only on the part's first run";
    EXPECT_EQ(Probes()[0], 0);
    EXPECT_FALSE(action->IsFinished());
    // The text ends: the action goes on in the frame's call.
    Control().shownText = TNarravelleObject();
    game.RunFrame(100);
    EXPECT_EQ(Probes()[0], 1);
    EXPECT_EQ(Control().textCalls.size(), 1u);
    EXPECT_TRUE(GetRunningActions().empty());
  }
}

TEST_F(TextParts, ABackgroundTextNeverWaitsAndIsNotShownWhenSkipped) {
  struct TCase {
    const char* name;
    TStep part;
    TTextCall shown;
  };
  // Each part is made a background text by a different argument: int1 = 1 for the character text,
  // int3 = -1 for the plain one.
  TStep annBackground = annText;
  annBackground.arguments.int1 = 1;
  TStep plainBackground = plainText;
  plainBackground.arguments.int3 = -1;
  const std::vector<TCase> cases = {
      {"said by a character", annBackground, {"background", text, ann, 2, {}, {0, 0}}},
      {"without a speaker", plainBackground, {"background", text, nullptr, 1, font, {40, -7}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Control().textCalls.clear();
    ResetProbes();
    Run({c.part, Count(1)});
    EXPECT_EQ(Control().textCalls, std::vector<TTextCall>{c.shown});
    // The count ran in the same frame as the text, so the part did not pause.
    EXPECT_EQ(Probes()[0], 1);

    Control().textCalls.clear();
    TSkipContext context;
    // The second program counts P2, so that the 1 in P1 from the normal run cannot be mistaken for
    // its result.
    Skip({c.part, Count(2)}, context);
    EXPECT_TRUE(Control().textCalls.empty());
    EXPECT_EQ(Probes()[1], 1);
    ClearRunningActions();
  }
}

TEST_F(TextParts, SkippingAShownBlockingTextStopsItAndGoesOn) {
  for (const TStep& part : {annText, plainText}) {
    SCOPED_TRACE(part.command);
    Control().textCalls.clear();
    ResetProbes();
    THAction* action = Run({part, Count(1)});
    // Skipping has something to stop only while the text is current, so the rest of the test would
    // mean nothing without this.
    ASSERT_TRUE(Control().IsCurrentTextOf(text));
    TSkipContext context;
    // The waiting action is run again in skip mode: the part stops its text, and the count behind
    // it follows in the same call.
    action->ExecuteActionParts(true, &context);
    EXPECT_EQ(Operations(), (std::vector<std::string>{"show", "stop"}));
    EXPECT_EQ(Control().textCalls.back().text, text);
    EXPECT_FALSE(Control().IsCurrentTextOf(text));
    EXPECT_EQ(Probes()[0], 1);
    ClearRunningActions();

    // Skipped before it was shown: nothing is shown or stopped.
    Control().textCalls.clear();
    Skip({part, Count(2)}, context);
    EXPECT_TRUE(Control().textCalls.empty());
    EXPECT_EQ(Probes()[1], 1);
    ClearRunningActions();
  }
}

TEST_F(TextParts, AnObjectTextMapsItsAlignmentAndWarnsOfBadOnesAndAMissingFont) {
  struct TCase {
    int32_t alignment;
    bool withFont;
    int32_t shownAlignment;
    bool alignmentWarning;
  };
  // Alignments 1 and 2 are swapped on the way to the control and 0 stays 0. Values outside this
  // range, here 5 and -1, become 0 with a warning.
  const std::vector<TCase> cases = {
      {0, true, 0, false}, {1, true, 2, false}, {2, true, 1, false},
      {5, true, 0, true},  {-1, true, 0, true}, {1, false, 2, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.alignment << (c.withFont ? " with font" : " without font"));
    Control().textCalls.clear();
    if (c.withFont) {
      GameRecord().SetLink(kGameFieldObjectTextFont, font, false);
    } else {
      // The link is cleared because the font of the earlier cases is still set in the game record.
      GameRecord().ClearLink(kGameFieldObjectTextFont, false);
    }
    const TNarravelleObject action = Program(
        {{kPartDisplayObjectText, {.object1 = text, .object2 = lamp, .int1 = 3, .int2 = 4, .int3 = c.alignment}}});
    // Name and id are taken from the action's row before it runs, for use in the expected
    // warnings.
    const std::string name(action.GetQualifiedName(3).utf8_str());
    const std::string id = std::to_string(action.GetId().objectId);
    TLogCapture log;
    StartAction(action);
    game.RunFrame(0);
    const TTextCall shown{"object", text, nullptr, c.shownAlignment, c.withFont ? font : TNarravelleObject(),
                          {3, 4},   lamp};
    // The text is handed on without a font as well, with an empty font in the call; the warning
    // does not replace it.
    EXPECT_EQ(Control().textCalls, std::vector<TTextCall>{shown});
    std::vector<std::string> warnings;
    if (c.alignmentWarning) {
      warnings.push_back("Invalid alignment for text in 'Display object text' action part of action '" + name +
                         "' (data id: " + id + ").");
    }
    if (!c.withFont) {
      warnings.push_back("No object font set. The text in 'Display object text' action part of action '" + name +
                         "' (data id: " + id + ") will not be visible.");
    }
    EXPECT_EQ(log.Warnings(), warnings);
  }
}

TEST_F(TextParts, SkippingTheCurrentTextAndRemovingAnObjectTextAreHandedOn) {
  Run({{kPartSkipText}, {kPartRemoveObjectText, {.object1 = lamp}}, Count(1)});
  EXPECT_EQ(Control().textCalls,
            (std::vector<TTextCall>{{.operation = "skip"}, {.operation = "remove", .object = lamp}}));
  // Neither part pauses, so the count is reached in the first frame.
  EXPECT_EQ(Probes()[0], 1);
}

TEST_F(TextParts, ADialogEndedEarlierInTheSameCallIsNotStarted) {
  const TNarravelleObject dialog = build.Dialog(build.Character("Bo"), "Chat");
  const TStep start{kPartStartDialog, {.object1 = dialog}};
  const TStep end{kPartEndDialog};
  const TTextCall started{.operation = "start dialog", .text = dialog};
  const TTextCall ended{.operation = "end dialog"};
  struct TCase {
    const char* name;
    std::vector<TStep> steps;
    std::vector<TTextCall> calls;
  };
  // Ending a dialog blocks a start that follows in the same call, so "end then start" records the
  // end alone. In the other order both are recorded.
  const std::vector<TCase> cases = {
      {"start", {start}, {started}},
      {"end then start", {end, start}, {ended}},
      {"start then end", {start, end}, {started, ended}},
      // The flag holds for one call only: after a wait the start works.
      {"end, wait, start", {end, {kPartWait, {.int1 = 1}}, start}, {ended, started}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Control().textCalls.clear();
    Run(c.steps);
    // 5 ms exceed the 1 ms wait of the last case, whose start then falls into a new call. The
    // other cases must record nothing more in this frame.
    game.RunFrame(5);
    EXPECT_EQ(Control().textCalls, c.calls);
    ClearRunningActions();
  }
}

}  // namespace
