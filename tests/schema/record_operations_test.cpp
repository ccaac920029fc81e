/*
 * Exercises the operations that the record classes offer on buttons, interfaces, names, action
 * numbers, animations and dialog parts. The tests build small trees of records, call an operation
 * through a handle on one of them, and check its result or read the changed fields back. Text
 * lookups depend on a current language that is static and so shared between tests; the fixture
 * sets it before a test body runs. Several tests also call the operations on empty handles, which
 * must give false or an empty string.
 */
#include "data/sprite.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_callbacks.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "support/game_records.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/string.h>

namespace {

// A game with one language, the current one.
class RecordOperationsTest : public testing::Test {
 protected:
  // The members are initialised before this body runs, so m_language already refers to a record.
  // The setting outlives a test, and one test switches it to German, so it is set anew for each
  // fixture object.
  RecordOperationsTest() { TTText::SetCurrentLanguage(m_language); }

  TNarravelleObject AddButton(TNarravelleObject& interface, const wxString& name, int32_t kind) {
    TNarravelleObject button = AddRecord(m_game, kTableButtons, interface, kInterfaceFieldButtons, name);
    button.SetInt(kButtonFieldKind, kind, kSetModeChanged);
    return button;
  }

  // A plain condition of the scene, linked as the button's condition.
  void SetButtonCondition(TNarravelleObject& button, bool value, bool negate) {
    TNarravelleObject condition = AddRecord(m_game, kTableConditions, m_scene, kSceneFieldConditions, "c");
    condition.SetBool(kConditionFieldPlain, true, kSetModeChanged);
    condition.SetBool(kConditionFieldValue, value, kSetModeChanged);
    button.SetLink(kButtonFieldCondition, condition, false);
    button.SetBool(kButtonFieldNegateCondition, negate, kSetModeChanged);
  }

  // Must stay first: the language and the scene below are created in it during initialisation.
  TNarravelleGame m_game;
  TNarravelleObject m_language = AddLanguage(m_game, "English");
  TNarravelleObject m_scene = AddRecord(m_game, kTableScenes, m_game.GetGameObject(), kGameFieldScenes, "Hall");
};

}  // namespace

TEST_F(RecordOperationsTest, ButtonTests) {
  TNarravelleObject interface =
      AddRecord(m_game, kTableInterfaces, m_game.GetGameObject(), kGameFieldInterfaces, "Verbs");
  // Kinds 3 and 6 both count as commands and kind 0 does not. Being the standard command depends
  // on the interface's link instead, which is why grouped is a command but not the standard one.
  TNarravelleObject look = AddButton(interface, "look", 3);
  TNarravelleObject grouped = AddButton(interface, "grouped", 6);
  TNarravelleObject slot = AddButton(interface, "slot", 0);
  interface.SetLink(kInterfaceFieldStandardCommand, look, false);

  EXPECT_TRUE(TTButton(&look).IsStandardCommand());
  EXPECT_FALSE(TTButton(&grouped).IsStandardCommand());
  EXPECT_FALSE(TTButton().IsStandardCommand());
  EXPECT_TRUE(TTButton(&look).IsCommand());
  EXPECT_TRUE(TTButton(&grouped).IsCommand());
  EXPECT_FALSE(TTButton(&slot).IsCommand());

  struct Case {
    bool hasCondition, value, negate;
    bool enabled;
  };
  // A button is enabled when its condition's value differs from the negate flag. Without a
  // condition the value counts as true, so in the second case the flag alone disables the button.
  const Case cases[] = {
      {false, false, false, true}, {false, false, true, false}, {true, true, false, true},
      {true, false, false, false}, {true, false, true, true},   {true, true, true, false},
  };
  for (const Case& c : cases) {
    TNarravelleObject button = AddButton(interface, "b", 3);
    if (c.hasCondition) {
      SetButtonCondition(button, c.value, c.negate);
    } else {
      button.SetBool(kButtonFieldNegateCondition, c.negate, kSetModeChanged);
    }
    EXPECT_EQ(TTButton(&button).IsEnabled(), c.enabled) << c.hasCondition << " " << c.value << " " << c.negate;
  }

  TNarravelleObject nameText = GetOrAddText(m_game, look, kButtonFieldNameText);
  SetTextIn(m_game, nameText, m_language, "Look at");
  TNarravelleObject connectingText = GetOrAddText(m_game, look, kButtonFieldConnectingText);
  SetTextIn(m_game, connectingText, m_language, "with");
  EXPECT_EQ(TTButton(&look).GetNameText(), "Look at");
  EXPECT_EQ(TTButton(&look).GetConnectingText(), "with");
  // An empty handle gives an empty string, so a caller can ask for the name without checking for a
  // button first.
  EXPECT_EQ(TTButton().GetNameText(), "");
}

TEST_F(RecordOperationsTest, SelectNextCommandSkipsDisabledCommandsAndWraps) {
  TNarravelleObject interface =
      AddRecord(m_game, kTableInterfaces, m_game.GetGameObject(), kGameFieldInterfaces, "Verbs");
  TNarravelleObject walk = AddButton(interface, "walk", 3);
  TNarravelleObject slot = AddButton(interface, "slot", 0);
  TNarravelleObject take = AddButton(interface, "take", 6);
  TNarravelleObject locked = AddButton(interface, "locked", 3);
  SetButtonCondition(locked, false, false);
  TNarravelleObject open = AddButton(interface, "open", 3);
  // The list's sort order, not its stored order, decides: "open" comes before "locked".
  open.SetSortIndex(locked.GetSortIndex() - 1);

  TTInterface verbs(&interface);
  // Follows the link afresh at each call, so it shows what the latest SelectNextCommand stored.
  const auto activeName = [&interface]() { return interface.GetLinkedObject(kInterfaceFieldActiveCommand).GetName(); };

  interface.SetLink(kInterfaceFieldActiveCommand, walk, false);
  verbs.SelectNextCommand();
  // The slot was created between walk and take; it is passed over because kind 0 is not a command.
  EXPECT_EQ(activeName(), "take");
  verbs.SelectNextCommand();
  EXPECT_EQ(activeName(), "open");
  // After the last enabled command the search wraps to the front.
  verbs.SelectNextCommand();
  // The search comes to locked after open, skips it because its condition is false, and goes on
  // from the front of the list.
  EXPECT_EQ(activeName(), "walk");

  // The only enabled command stays active.
  SetButtonCondition(take, false, false);
  // A true condition that is negated disables open, just as a false one disables take. With locked
  // disabled from the start, walk has no enabled rival left.
  SetButtonCondition(open, true, true);
  verbs.SelectNextCommand();
  EXPECT_EQ(activeName(), "walk");

  // An active command that is not one of the interface's buttons, or none.
  TNarravelleObject other = AddRecord(m_game, kTableInterfaces, m_game.GetGameObject(), kGameFieldInterfaces, "Other");
  TNarravelleObject foreign = AddButton(other, "foreign", 3);
  interface.SetLink(kInterfaceFieldActiveCommand, foreign, false);
  verbs.SelectNextCommand();
  // The foreign button has no place in this interface's list from which to search on, so the link
  // is left as it was. Likewise an empty link stays empty below, and no first command is picked.
  EXPECT_EQ(activeName(), "foreign");
  interface.ClearLink(kInterfaceFieldActiveCommand, false);
  verbs.SelectNextCommand();
  EXPECT_TRUE(interface.GetLinkedObject(kInterfaceFieldActiveCommand).IsEmpty());
  EXPECT_FALSE(slot.IsEmpty());
}

TEST_F(RecordOperationsTest, NameTextsInTheCurrentLanguage) {
  TNarravelleObject german = AddLanguage(m_game, "German");
  TNarravelleObject sceneText = GetOrAddText(m_game, m_scene, kSceneFieldNameText);
  SetTextIn(m_game, sceneText, m_language, "Hall");
  SetTextIn(m_game, sceneText, german, "Halle");
  TNarravelleObject lamp = AddRecord(m_game, kTableObjects, m_scene, kSceneFieldObjects, "lamp_01");
  TNarravelleObject lampText = GetOrAddText(m_game, lamp, kObjectFieldNameText);
  // The lamp gets a German text but none in English, so that one object can show both the fallback
  // and the translated name.
  SetTextIn(m_game, lampText, german, "Lampe");

  EXPECT_EQ(TTScene(&m_scene).GetNameText(), "Hall");
  // Without a text in the language the object shows its own name.
  EXPECT_EQ(TTObject(&lamp).GetNameText(), "lamp_01");
  TTText::SetCurrentLanguage(german);
  // No record has changed since the English check; switching the static language is enough to
  // change the answers.
  EXPECT_EQ(TTScene(&m_scene).GetNameText(), "Halle");
  EXPECT_EQ(TTObject(&lamp).GetNameText(), "Lampe");

  EXPECT_EQ(TTScene().GetNameText(), "");
  EXPECT_EQ(TTObject().GetNameText(), "");
}

TEST(RecordOperations, ExecutionTypesAndIfCommands) {
  const std::vector<int32_t> immediate = {1, 2, 7, 13, 15, 16, 18, 19, 20, 22, 24, 26, 28};
  const std::vector<int32_t> ifCommands = {69, 79, 84, 92, 95, 103, 123, 140};
  std::vector<int32_t> foundImmediate;
  std::vector<int32_t> foundIf;
  // The scan runs past both ends of the two lists, so a number accepted by mistake shows up as
  // well as one that is missing.
  for (int32_t n = -1; n <= 200; ++n) {
    if (TTAction::IsImmediateExecutionType(n)) {
      foundImmediate.push_back(n);
    }
    if (TTActionPart::IsIfCommand(n)) {
      foundIf.push_back(n);
    }
  }
  EXPECT_EQ(foundImmediate, immediate);
  EXPECT_EQ(foundIf, ifCommands);
}

TEST_F(RecordOperationsTest, AnimationModelAndMirroredFrames) {
  TNarravelleObject character =
      AddRecord(m_game, kTableCharacters, m_game.GetGameObject(), kGameFieldCharacters, "Hero");
  TNarravelleObject outfit = AddRecord(m_game, kTableOutfits, character, kCharacterFieldOutfits, "3D");
  TNarravelleObject walk = AddRecord(m_game, kTableAnimations, outfit, kOutfitFieldWalkAnimations, "walk");
  TNarravelleObject lamp = AddRecord(m_game, kTableObjects, m_scene, kSceneFieldObjects, "lamp");
  TNarravelleObject flicker = AddRecord(m_game, kTableAnimations, lamp, kObjectFieldAnimations, "flicker");

  // The model file is a field of the outfit that owns the walk animation, so the answer changes
  // below although the animation's own record is not touched. The flicker animation belongs to a
  // scene object and has no outfit to ask.
  EXPECT_FALSE(TTAnimation(&walk).HasModel());
  outfit.SetPath(kOutfitFieldModelFile, wxFileName("models/hero.x"), kSetModeChanged);
  EXPECT_TRUE(TTAnimation(&walk).HasModel());
  // A directory alone names no model file.
  outfit.SetPath(kOutfitFieldModelFile, wxFileName("models/"), kSetModeChanged);
  EXPECT_FALSE(TTAnimation(&walk).HasModel());
  EXPECT_FALSE(TTAnimation(&flicker).HasModel());
  EXPECT_FALSE(TTAnimation().HasModel());

  TSpriteList frames(3);
  // One of the three frames starts out mirrored, so an implementation that flips each frame would
  // fail: the call has to give them all the same state.
  frames[1].SetMirrored(true);
  flicker.SetSpriteList(kAnimationFieldFrames, frames, kSetModeChanged);
  TTAnimation(&flicker).SetFramesMirrored(true);
  TSpriteList read;
  // The count is asserted first, because the loop below would pass without checking anything if
  // the list were empty.
  ASSERT_EQ(flicker.GetSpriteList(kAnimationFieldFrames, read), 3);
  for (const TSprite& frame : read) {
    EXPECT_TRUE(frame.IsMirrored());
  }
  TTAnimation(&flicker).SetFramesMirrored(false);
  flicker.GetSpriteList(kAnimationFieldFrames, read);
  for (const TSprite& frame : read) {
    EXPECT_FALSE(frame.IsMirrored());
  }
}

TEST_F(RecordOperationsTest, DialogPartNameNumbersEveryLevelAndCutsItsText) {
  // Hero's dialog; its second part opens a dialog whose first part opens one
  // more, with three parts.
  TNarravelleObject hero = AddRecord(m_game, kTableCharacters, m_game.GetGameObject(), kGameFieldCharacters, "Hero");
  TNarravelleObject dialog = AddRecord(m_game, kTableDialogs, hero, kCharacterFieldDialogs, "talk");
  AddRecord(m_game, kTableDialogParts, dialog, kDialogFieldParts, "1");
  TNarravelleObject second = AddRecord(m_game, kTableDialogParts, dialog, kDialogFieldParts, "2");
  TNarravelleObject subDialog = AddRecord(m_game, kTableDialogs, second, kDialogPartFieldSubDialog, "sub");
  TNarravelleObject subFirst = AddRecord(m_game, kTableDialogParts, subDialog, kDialogFieldParts, "2.1");
  TNarravelleObject subSubDialog = AddRecord(m_game, kTableDialogs, subFirst, kDialogPartFieldSubDialog, "subsub");
  TNarravelleObject parts[3];
  for (TNarravelleObject& part : parts) {
    // The three parts share one record name, so the 3 in the expected "2.1.3." has to come from
    // the part's position in its dialog and not from its name.
    part = AddRecord(m_game, kTableDialogParts, subSubDialog, kDialogFieldParts, "2.1.x");
  }

  const std::string eighty(80, 'a');
  // This string has 80 characters (77 + 3) and the case below adds "f" to make 81. A text of 80 is
  // kept whole; a longer one keeps its first 77 and gets three dots, which makes 80 again.
  const std::string eightyOne = std::string(77, 'b') + "cde";
  struct Case {
    std::string text;
    std::string expected;
  };
  // The number is built from the outermost level inwards: second part, then first, then third. An
  // empty text still leaves the number and the space after it.
  const Case cases[] = {
      {"Who are you?", "2.1.3. Who are you?"},
      {"", "2.1.3. "},
      {eighty, "2.1.3. " + eighty},
      {eightyOne + "f", "2.1.3. " + std::string(77, 'b') + "..."},
  };
  TNarravelleObject text = GetOrAddText(m_game, parts[2], kDialogPartFieldText);
  for (const Case& c : cases) {
    SetTextIn(m_game, text, m_language, wxString(c.text));
    EXPECT_EQ(TTDialogPart(&parts[2]).BuildName(), c.expected) << c.text;
  }
  // These two parts were given no text, so just the number before the first space is compared. It
  // has one figure for each dialog level down to the part.
  EXPECT_EQ(TTDialogPart(&second).BuildName().BeforeFirst(' '), "2.");
  EXPECT_EQ(TTDialogPart(&subFirst).BuildName().BeforeFirst(' '), "2.1.");
}

TEST_F(RecordOperationsTest, DialogNamesEndWhenADamagedFileMakesOwnershipGoRound) {
  // A dialog owned (as read from a damaged file) by the part of its own
  // sub-dialog: the walks up the owners that name a dialog part and its
  // line stop where the owners come round.
  TNarravelleObject hero = AddRecord(m_game, kTableCharacters, m_game.GetGameObject(), kGameFieldCharacters, "Hero");
  TNarravelleObject dialog = AddRecord(m_game, kTableDialogs, hero, kCharacterFieldDialogs, "talk");
  TNarravelleObject part = AddRecord(m_game, kTableDialogParts, dialog, kDialogFieldParts, "1");
  TNarravelleObject subDialog = AddRecord(m_game, kTableDialogs, part, kDialogPartFieldSubDialog, "sub");
  TNarravelleObject subPart = AddRecord(m_game, kTableDialogParts, subDialog, kDialogFieldParts, "1.1");
  // This closes the ring: going up from subPart the owners are subDialog, part, dialog and then
  // subPart again, so a walk that waits for an owner outside the dialogs would not end.
  dialog.SetParentId(subPart.GetId(), kDialogPartFieldSubDialog);
  TNarravelleObject text = GetOrAddText(m_game, subPart, kDialogPartFieldText);
  SetTextIn(m_game, text, m_language, wxString("Round and round"));

  // The number has two figures, one for subPart and one for part; the walk adds no third when it
  // is back where it began.
  EXPECT_EQ(TTDialogPart(&subPart).BuildName(), "1.1. Round and round");
  wxString name;
  // The display name keeps the first ten characters of this text, "Round and " with its space, and
  // adds three dots. Just the end is compared, so what stands before it is left open here.
  EXPECT_TRUE(GetTextDisplayName(name, text).EndsWith("Round and ...")) << name;
}
