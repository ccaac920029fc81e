// Dialogs: which parts are offered and how, scrolling with the arrows, the
// highlighted line, and the dialog action a chosen line becomes.
#include "app/text_fixture.h"
#include "graphics/picture_io.h"
#include "schema/action_part_commands.h"
#include "world/g_dialog.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The Wanderer (current character) talks with the Gardener, whose dialog
// "Main" leads through its part "Ask" to the dialog "Talk". The Wanderer's
// layout: the 5 x 20 font "Tall" for entries, the 6 x 20 font "Bright" for the
// hovered one, the area (0, 100, 320, 60), 5 pixels between entries.
class DialogTest : public TextTest {
 public:
  // Members are initialised in the order of their declaration at the end of the class, whatever
  // the order here. That order matters: the dialog needs the Gardener's row, its part needs the
  // dialog, and the sub-dialog needs the part.
  DialogTest()
      : tall(build.BitmapFont("Tall", "abcdefghijklmnopqrstuvwxyz", 5, 20, 0xFFFFFF)),
        bright(build.BitmapFont("Bright", "abcdefghijklmnopqrstuvwxyz", 6, 20, 0xFFFF)),
        gardenerRow(Character("Gardener")),
        main(build.Dialog(gardenerRow, "Main")),
        ask(build.DialogPart(main, "ask")),
        talk(AddRecord(game.Game(), kTableDialogs, ask, kDialogPartFieldSubDialog, "Talk")) {
    // Comes after the two fonts' rows have been made, since they are among the fonts to load.
    game.LoadFonts();
    build.DialogLayout(row, bright, tall, TRect(0, 100, 320, 60), 5);
    wanderer = &Make(row, garden);
    game.Elements().SetCurrentCharacter(wanderer);
    Make(gardenerRow, garden);
    // Gives the display a screen of 320 x 200, the size the tests expect where the dialog falls
    // back to the whole screen.
    Control().Reset(320, 200);
  }

  TGDialog& Display() { return Control().GetDialogDisplay(); }
  // Moves the mouse to the middle of the entry and clicks.
  void Choose(size_t entry) {
    // The rectangles include entries scrolled out of view. An index past the last entry throws
    // here instead of clicking somewhere else.
    const TRect& rect = Display().GetLineRects().at(entry);
    Display().UpdateHover(TPoint(rect.x + 1, rect.y + rect.height / 2));
    // The click carries no position: it acts on what the last hover update found, so the hover has
    // to come first.
    Display().HandleClick();
  }
  // The same for an arrow, aimed just inside its top left corner.
  void ClickPicture(TGDialog::TPicture picture) {
    const TRect& rect = Display().GetPicture(picture).GetScreenRect();
    Display().UpdateHover(TPoint(rect.x + 1, rect.y + 1));
    Display().HandleClick();
  }
  // The glyphs of the last paint of the dialog: their tops, and the number
  // drawn in the highlight font (6 wide).
  struct TPainted {
    std::vector<int32_t> tops;
    int32_t highlighted = 0;
    bool upArrow = false;
    bool downArrow = false;
  };
  TPainted Paint() {
    // Only the calls of this one paint are to be counted.
    game.Renderer().ClearCalls();
    Control().MakeCurrent();
    EXPECT_TRUE(Control().PaintDialog());
    TPainted painted;
    for (const TRenderCall& call : game.Renderer().Calls()) {
      if (call.kind != TRenderCall::eDrawPicture) {
        continue;
      }
      // Glyphs are told from other pictures by their source size: 20 high, and 5 wide in the entry
      // font or 6 in the highlight font.
      if (call.source.height == 20 && (call.source.width == 5 || call.source.width == 6)) {
        // The glyphs of one line share their top, which is noted once. The entries "one" and "two"
        // at 100 and 125 give two tops, not six.
        if (painted.tops.empty() || painted.tops.back() != call.destination.y) {
          painted.tops.push_back(call.destination.y);
        }
        painted.highlighted += call.source.width == 6 ? 1 : 0;
      }
      // An arrow counts as shown in its plain or its hovered picture. The null check keeps a draw
      // without textures from matching a picture that has none.
      for (TGDialog::TPicture up : {TGDialog::kUp, TGDialog::kUpHovered}) {
        painted.upArrow |= call.textures != nullptr && call.textures == Display().GetPicture(up).GetTextures();
      }
      for (TGDialog::TPicture down : {TGDialog::kDown, TGDialog::kDownHovered}) {
        painted.downArrow |= call.textures != nullptr && call.textures == Display().GetPicture(down).GetTextures();
      }
    }
    return painted;
  }

  // Keep this order, since the constructor builds each of the last three from an earlier one.
  TNarravelleObject tall, bright, gardenerRow, main, ask, talk;
  // Not owned; set from the character that Make returns.
  THCharacter* wanderer = nullptr;
};

// Eight parts are set up and five are offered. "used" is not available, "notyes" negates a
// condition that holds, and "no" has one that does not.
TEST_F(DialogTest, OnlyAvailablePartsWhoseConditionAllowsAreOfferedWithTheirTextBeforeAPause) {
  const TNarravelleObject yes = build.Condition(garden, "Yes", true);
  const TNarravelleObject no = build.Condition(garden, "No", false);
  build.Value(garden, "Count", 7);
  struct TPart {
    const char* line;
    bool available;
    TNarravelleObject condition;
    bool negate;
  } parts[] = {
      {"plain", true, {}, false},         {"used", false, {}, false},      {"yes", true, yes, false},
      {"notyes", true, yes, true},        {"no", true, no, false},         {"notno", true, no, true},
      {"hello<p2>rest", true, {}, false}, {"n<v=Count>", true, {}, false},
  };
  for (const TPart& p : parts) {
    TNarravelleObject part = build.DialogPart(talk, p.line);
    part.SetBool(kDialogPartFieldAvailable, p.available, kSetModeQuiet);
    // A part without a condition keeps an empty link, which does not hold it back.
    if (!p.condition.IsEmpty()) {
      part.SetLink(kDialogPartFieldCondition, p.condition, false);
    }
    part.SetBool(kDialogPartFieldNegateCondition, p.negate, kSetModeQuiet);
  }
  Control().StartDialog(talk);
  // The text of "hello<p2>rest" ends at the pause tag, and "n<v=Count>" takes in the value 7. The
  // order is that in which the parts were made.
  EXPECT_EQ(Display().GetLineTexts(), (std::vector<wxString>{"plain", "yes", "notno", "hello", "n7"}));
  EXPECT_EQ(Display().GetParts().size(), 5u);
  EXPECT_EQ(Control().GetDialog(), talk);
  // A shown dialog counts as busy even before a line is chosen.
  EXPECT_FALSE(Control().IsFreeOfTextAndDialog());
}

// In an area 40 wide, two words of four letters at 5 pixels each already take up 40 without the
// space between them, so each word gets its own line. On the whole screen, 320 wide, all three fit
// on one.
TEST_F(DialogTest, LongLinesWrapToTheAreaAndAnAreaWithoutHeightIsTheWholeScreen) {
  build.DialogPart(talk, "aaaa bbbb cccc");
  struct TCase {
    TRect area;
    TRect used;
    wxString text;
  } cases[] = {
      {TRect(10, 100, 40, 60), TRect(10, 100, 40, 60), "aaaa\nbbbb\ncccc"},
      {TRect(10, -1, 40, 60), TRect(0, 0, 320, 200), "aaaa bbbb cccc"},
      {TRect(10, 100, 40, 1), TRect(0, 0, 320, 200), "aaaa bbbb cccc"},
      {TRect(10, 100, 40, 0), TRect(0, 0, 320, 200), "aaaa bbbb cccc"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area.y << " " << c.area.height);
    row.SetRect(kCharacterFieldDialogRect, c.area, kSetModeQuiet);
    // The area is taken when a dialog starts, and a start while one is shown changes nothing, so
    // the dialog of the previous case has to end first.
    Control().EndDialog();
    Control().StartDialog(talk);
    EXPECT_EQ(Display().GetArea(), c.used);
    ASSERT_EQ(Display().GetLineTexts().size(), 1u);
    EXPECT_EQ(Display().GetLineTexts()[0], c.text);
  }
}

TEST_F(DialogTest, TheArrowsScrollByOneEntryAndTheHighlightNeedsNoArrowHovered) {
  for (const char* line : {"one", "two", "three", "four"}) {
    build.DialogPart(talk, line);
  }
  Control().StartDialog(talk);
  ASSERT_EQ(Display().GetLineRects().size(), 4u);
  // Each entry takes 20 pixels and a gap of 5, so the tops are 100, 125, 150 and 175.
  EXPECT_EQ(Display().GetLineRects()[3].y, 175);
  TPainted painted = Paint();
  // The area ends at 160. The third entry would reach from 150 to 170, so only two are painted.
  EXPECT_EQ(painted.tops, (std::vector<int32_t>{100, 125}));
  EXPECT_FALSE(painted.upArrow);
  EXPECT_TRUE(painted.downArrow);

  ClickPicture(TGDialog::kDownHovered);
  // One step moves the entries up by 25 pixels: the first goes to 75, above the area, and the last
  // to 150.
  EXPECT_EQ(Display().GetFirstVisibleEntry(), 1);
  EXPECT_EQ(Display().GetLineRects()[0].y, 75);
  EXPECT_EQ(Display().GetLineRects()[3].y, 150);
  painted = Paint();
  // The same two tops as before, but now they belong to "two" and "three".
  EXPECT_EQ(painted.tops, (std::vector<int32_t>{100, 125}));
  EXPECT_TRUE(painted.upArrow);
  // The mouse is still on the arrow that was clicked.
  EXPECT_EQ(painted.highlighted, 0);

  ClickPicture(TGDialog::kUpHovered);
  EXPECT_EQ(Display().GetFirstVisibleEntry(), 0);
  EXPECT_EQ(Display().GetLineRects()[0].y, 100);
  // The first entry under the mouse is drawn in the highlight font; with
  // the mouse on an arrow, no entry is.
  Display().UpdateHover(TPoint(2, 110));
  EXPECT_TRUE(Display().IsLineHovered());
  // All three letters of "one" are drawn in the wider font.
  EXPECT_EQ(Paint().highlighted, 3);
  ClickPicture(TGDialog::kDownHovered);
  // The arrow's place is read again after the scroll, and the mouse put back on it before the
  // paint.
  const TRect& down = Display().GetPicture(TGDialog::kDownHovered).GetScreenRect();
  Display().UpdateHover(TPoint(down.x + 1, down.y + 1));
  EXPECT_EQ(Paint().highlighted, 0);
}

// The parts of the game's dialog action, each as "command object speaker".
std::vector<std::string> DialogActionParts(const TNarravelleObject& game) {
  TObjectList parts;
  // The sorted list gives the parts in the order in which the action runs them.
  game.GetLinkedObject(kGameFieldDialogAction).GetSortedLinkedObjects(kActionFieldParts, parts);
  std::vector<std::string> described;
  for (const auto& part : parts) {
    std::string text = std::to_string(part->GetInt(kActionPartFieldCommand));
    for (int32_t field : {kActionPartFieldObject1, kActionPartFieldObject2}) {
      const TNarravelleObject linked = part->GetLinkedObject(field);
      // A missing object adds nothing, so a part without objects is described by its number alone,
      // such as "70".
      if (!linked.IsEmpty()) {
        text += " " + std::string(linked.GetName().utf8_str());
      }
    }
    described.push_back(text);
  }
  return described;
}

// Each case sets up the same part of "Talk" anew, chooses it and compares the parts of the action
// that results. The spoken lines come first, then the parts of the chosen line's own action, then
// the start of the next dialog or the end of this one.
TEST_F(DialogTest, AChosenLineBecomesTheDialogActionThatSaysItAndGoesOn) {
  // The first two put an action with part 70 or 71 into the matching field of the dialog part. The
  // last leaves the part without one, but gives the game a dialog action from before.
  enum TActionKind { kOwnAction, kSecondAction, kNoAction, kEarlierDialogAction };
  struct TCase {
    const char* name;
    TActionKind action;
    bool answer;       // 286 set
    bool alternative;  // 466: say the alternative line
    // 0 returns to the same dialog, 1 to the upper one and 2 ends it. A dialog with nothing left
    // to offer is not returned to: from "Talk" the way then leads to "Main", and if that is used
    // up too, the dialog ends.
    int32_t returnMode;
    // The part is used up once chosen, which counts when looking for what is left: with the other
    // part unavailable as well, "Talk" is empty.
    bool once;
    bool otherAvailable;  // another part of "Talk" is available
    bool upperAvailable;  // "Main" has an available part
    // A sub-dialog with something to offer goes before the return mode, even before an end; a used
    // up one is passed over.
    int32_t subDialog;    // 0 none, 1 with an available part, 2 used up
    // The action's own start of a dialog replaces the end that mode 2 would add.
    bool actionStartsDialog;
    // Command 23 says the text by the speaker, 13 starts the named dialog and 14 ends it.
    std::vector<std::string> expected;
  } cases[] = {
      {"own action, answer, return to the same dialog",
       kOwnAction,
       true,
       false,
       0,
       false,
       true,
       true,
       0,
       false,
       {"23 line Wanderer", "23 answer Gardener", "70", "13 Talk"}},
      {"second action, the last part used up: back to the upper dialog",
       kSecondAction,
       false,
       false,
       0,
       true,
       false,
       true,
       0,
       false,
       {"23 line Wanderer", "71", "13 Main"}},
      {"no action, return to the upper dialog",
       kNoAction,
       true,
       false,
       1,
       false,
       true,
       true,
       0,
       false,
       {"23 line Wanderer", "23 answer Gardener", "13 Main"}},
      {"return to the upper dialog, which is used up",
       kNoAction,
       false,
       false,
       1,
       false,
       true,
       false,
       0,
       false,
       {"23 line Wanderer", "14 Talk"}},
      {"return to the same dialog, nothing left anywhere",
       kNoAction,
       false,
       false,
       0,
       true,
       false,
       false,
       0,
       false,
       {"23 line Wanderer", "14 Talk"}},
      {"end the dialog", kNoAction, false, false, 2, false, true, true, 0, false, {"23 line Wanderer", "14 Talk"}},
      {"end, but a sub-dialog with a part left",
       kNoAction,
       false,
       false,
       2,
       false,
       true,
       true,
       1,
       false,
       {"23 line Wanderer", "13 Deeper"}},
      {"end, the sub-dialog used up",
       kNoAction,
       false,
       false,
       2,
       false,
       true,
       true,
       2,
       false,
       {"23 line Wanderer", "14 Talk"}},
      {"end, but the action starts a dialog",
       kOwnAction,
       false,
       false,
       2,
       false,
       true,
       true,
       0,
       true,
       {"23 line Wanderer", "70", "13 Main"}},
      {"the alternative line",
       kNoAction,
       false,
       true,
       2,
       false,
       true,
       true,
       0,
       false,
       {"23 alternative Wanderer", "14 Talk"}},
      {"an earlier dialog action is emptied",
       kEarlierDialogAction,
       false,
       false,
       2,
       false,
       true,
       true,
       0,
       false,
       {"23 line Wanderer", "14 Talk"}},
  };
  TNarravelleObject record = GameRecord();
  TNarravelleObject part = build.DialogPart(talk, "line");
  TNarravelleObject other = build.DialogPart(talk, "other");
  // The expected strings show the names of the text rows, so these are named after their texts.
  part.GetLinkedObject(kDialogPartFieldText).SetName("line");
  build.Text(part, kDialogPartFieldAlternativeText, "alternative");
  part.GetLinkedObject(kDialogPartFieldAlternativeText).SetName("alternative");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows are shared by all cases, so what the previous one linked or started is removed
    // first.
    ClearRunningActions();
    record.ClearLink(kGameFieldDialogAction, false);
    part.ClearLink(kDialogPartFieldAction, false);
    part.ClearLink(kDialogPartFieldSecondAction, false);
    part.ClearLink(kDialogPartFieldSubDialog, false);
    part.ClearLink(kDialogPartFieldAnswerText, false);
    if (c.action == kOwnAction || c.action == kSecondAction) {
      const int32_t field = c.action == kOwnAction ? kDialogPartFieldAction : kDialogPartFieldSecondAction;
      TNarravelleObject action = AddRecord(game.Game(), kTableActions, part, field, "Chosen");
      build.Part(action, c.action == kOwnAction ? 70 : 71);
      if (c.actionStartsDialog) {
        build.Part(action, kPartStartDialog, {.object1 = main});
      }
    } else if (c.action == kEarlierDialogAction) {
      // This part must not show up in the expected list: the earlier action is emptied before the
      // new parts go in.
      TNarravelleObject earlier = AddRecord(game.Game(), kTableActions, record, kGameFieldDialogAction, "Earlier");
      build.Part(earlier, kPartTargetHovered);
    }
    if (c.answer) {
      build.Text(part, kDialogPartFieldAnswerText, "answer").SetName("answer");
    }
    if (c.subDialog != 0) {
      TNarravelleObject deeper = AddRecord(game.Game(), kTableDialogs, part, kDialogPartFieldSubDialog, "Deeper");
      // With 2 the sub-dialog exists, but its one part is not available.
      build.DialogPart(deeper, "deeper").SetBool(kDialogPartFieldAvailable, c.subDialog == 1, kSetModeQuiet);
    }
    part.SetBool(kDialogPartFieldSayAlternative, c.alternative, kSetModeQuiet);
    part.SetInt(kDialogPartFieldReturnTo, c.returnMode, kSetModeQuiet);
    part.SetBool(kDialogPartFieldOnce, c.once, kSetModeQuiet);
    // Set anew in each round, because a case with "once" has made the part unavailable.
    part.SetBool(kDialogPartFieldAvailable, true, kSetModeQuiet);
    other.SetBool(kDialogPartFieldAvailable, c.otherAvailable, kSetModeQuiet);
    // This is the part of "Main" that leads to "Talk", so it decides whether "Main" still has
    // something to offer.
    ask.SetBool(kDialogPartFieldAvailable, c.upperAvailable, kSetModeQuiet);

    // Started after all the settings, since the offered parts are gathered at the start.
    Control().StartDialog(talk);
    // Makes sure that the first entry, which is clicked next, is the part under test.
    ASSERT_EQ(Display().GetParts().at(0), part);
    Choose(0);
    // The choice closes the dialog at once. If it goes on, that is left to the action's part with
    // command 13.
    EXPECT_TRUE(Control().GetDialog().IsEmpty());
    EXPECT_EQ(DialogActionParts(record), c.expected);
    EXPECT_EQ(part.GetBool(kDialogPartFieldAvailable), !c.once);
    // The action runs.
    const TNarravelleObject action = record.GetLinkedObject(kGameFieldDialogAction);
    EXPECT_FALSE(game.Game().GetActiveObject(kTableActiveActions, action).IsEmpty());
  }
}

// The answer's row is linked in both cases. Once it has an empty text in the current language,
// once no text at all, and neither may leave a silent speaking part in the action.
TEST_F(DialogTest, AnAnswerWithoutTextInTheLanguageIsNotSaid) {
  TNarravelleObject record = GameRecord();
  TNarravelleObject part = build.DialogPart(talk, "line");
  part.GetLinkedObject(kDialogPartFieldText).SetName("line");
  // Ends the dialog after the line, so the expected action stays short.
  part.SetInt(kDialogPartFieldReturnTo, 2, kSetModeQuiet);
  struct TCase {
    const char* name;
    bool inTheLanguage;  // the answer row has a text of the current language
  };
  const TCase cases[] = {{"empty in the language", true}, {"no text of the language", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRunningActions();
    record.ClearLink(kGameFieldDialogAction, false);
    part.ClearLink(kDialogPartFieldAnswerText, false);
    if (c.inTheLanguage) {
      build.Text(part, kDialogPartFieldAnswerText, "");
    } else {
      AddRecord(game.Game(), kTableTexts, part, kDialogPartFieldAnswerText, "answer");
    }
    // Without a linked answer the test would pass for the wrong reason.
    ASSERT_FALSE(part.GetLinkedObject(kDialogPartFieldAnswerText).IsEmpty());

    Control().StartDialog(talk);
    ASSERT_EQ(Display().GetParts().at(0), part);
    Choose(0);
    EXPECT_EQ(DialogActionParts(record), (std::vector<std::string>{"23 line Wanderer", "14 Talk"}));
  }
}

TEST_F(DialogTest, AClickWithoutAHoveredLineOrOnAnEmptyDialogDoesNothing) {
  // The dialog's one part is not available, so it is shown without lines.
  build.DialogPart(talk, "line").SetBool(kDialogPartFieldAvailable, false, kSetModeQuiet);
  Control().StartDialog(talk);
  EXPECT_TRUE(Display().GetLineTexts().empty());
  // This point would lie on the first entry if there were one.
  Display().UpdateHover(TPoint(2, 110));
  Display().HandleClick();
  // An empty dialog stays the current one until it is ended.
  EXPECT_EQ(Control().GetDialog(), talk);
  EXPECT_TRUE(GameRecord().GetLinkedObject(kGameFieldDialogAction).IsEmpty());

  Control().EndDialog();
  // Added between end and start, so that the new start finds it.
  build.DialogPart(talk, "two");
  Control().StartDialog(talk);
  ASSERT_EQ(Display().GetLineTexts().size(), 1u);
  // Above the dialog's area, which begins at row 100, so no line is hovered.
  Display().UpdateHover(TPoint(300, 5));
  Display().HandleClick();
  EXPECT_EQ(Control().GetDialog(), talk);
  EXPECT_TRUE(GameRecord().GetLinkedObject(kGameFieldDialogAction).IsEmpty());
  // A second start while one is shown changes nothing.
  Control().StartDialog(main);
  EXPECT_EQ(Control().GetDialog(), talk);
}

TEST_F(DialogTest, ASavegameShowsTheDialogAgain) {
  build.DialogPart(talk, "line");
  Control().StartDialog(talk);
  // Saved while the dialog is open. After loading, both the dialog and its offered lines must be
  // back.
  ASSERT_TRUE(game.SaveAndLoadState());
  EXPECT_EQ(Control().GetDialog(), talk);
  EXPECT_EQ(Display().GetLineTexts(), std::vector<wxString>{"line"});
  Control().EndDialog();
  // The second round saves with no dialog open, and loading must not bring the earlier one back.
  ASSERT_TRUE(game.SaveAndLoadState());
  EXPECT_TRUE(Control().GetDialog().IsEmpty());
}

}  // namespace
