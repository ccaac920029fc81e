// The conversion of projects of versions 99 to 113: what older layouts kept
// in fields that are gone, in other commands or in other records is moved to
// where the current layout keeps it.
#include "data/geometry.h"
#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "data/sprite.h"
#include "data/value.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "schema/version_update_steps.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <utility>

#include <wx/string.h>

namespace {

// Dialog parts' actions run as dialog actions.

// A font without a rectangle for its width character gets this space width.
constexpr int32_t kDefaultSpaceWidth = 10;

// Where one int argument of a remapped action part comes from. The old values
// are all read before any is written, so rows may exchange arguments.
enum class TSource : uint8_t {
  kKeep,           // not written
  kValue,          // the row's constant
  kOldInt1,        // old 242
  kOldInt2,        // old 291
  kOldInt3,        // old 591
  kOneIfInt1Zero,  // 1 when old 242 is 0, else 0
  kFlipInt1,       // old 242 with 0 and 1 exchanged, any other value kept
};

// The value counts only when source is kValue; with any other source it stays 0 and is not looked
// at. A default argument leaves the part's int alone.
struct TArgument {
  TSource source = TSource::kKeep;
  int32_t value = 0;
};

constexpr TArgument Keep() { return {TSource::kKeep, 0}; }
constexpr TArgument Set(int32_t value) { return {TSource::kValue, value}; }
constexpr TArgument OldInt1() { return {TSource::kOldInt1, 0}; }
constexpr TArgument OldInt2() { return {TSource::kOldInt2, 0}; }
constexpr TArgument OldInt3() { return {TSource::kOldInt3, 0}; }
constexpr TArgument OneIfInt1Zero() { return {TSource::kOneIfInt1Zero, 0}; }
constexpr TArgument FlipInt1() { return {TSource::kFlipInt1, 0}; }

// One row of a remap table: parts of the old command get the new command and
// their three int arguments (242, 291, 591) as the row says.
struct TPartRemap {
  // Compared with the command a part has when the pass reaches it, so a number that an earlier
  // step wrote can match here.
  int32_t oldCommand;
  // May equal oldCommand; such a row changes only the arguments.
  int32_t newCommand;
  TArgument int1;
  TArgument int2;
  TArgument int3;
};

constexpr TPartRemap kRemapBefore100[] = {
    {11, 59, Keep(), Keep(), Keep()},
};

// Two commands become one, and the first int tells them apart: 1 and 2 both become 139, with 1 and
// 0. The rows for 139 and 140 in the table for 109 exchange these values later in the same run.
constexpr TPartRemap kRemapBefore101[] = {
    {1, 139, Set(1), Keep(), Keep()},
    {2, 139, Set(0), Keep(), Keep()},
    {3, 140, Set(1), Keep(), Keep()},
    {4, 140, Set(0), Keep(), Keep()},
};

// Commands 31 and 47 keep their number but get a 0 in the argument that tells variants apart. The
// table for 105 later folds 119 and 120 into the same two commands with a 1 there, so this table
// has to run first.
constexpr TPartRemap kRemapBefore102[] = {
    {31, 31, Set(0), Keep(), Keep()},
    {97, 31, Set(0), Keep(), Keep()},
    {47, 47, Keep(), Keep(), Set(0)},
    {96, 47, Keep(), Keep(), Set(0)},
};

// 41 to 44 get their on-or-off style argument here in the sense the table for 106 expects as
// input: 41 becomes 141 with 1, and the 141 row there turns it into 0.
constexpr TPartRemap kRemapBefore105[] = {
    {41, 141, Set(1), Keep(), Keep()}, {42, 141, Set(0), Keep(), Keep()}, {43, 142, Set(1), Keep(), Keep()},
    {44, 142, Set(0), Keep(), Keep()}, {104, 30, Keep(), Keep(), Keep()}, {118, 19, Keep(), Set(1), Keep()},
    {119, 31, Set(1), Keep(), Keep()}, {120, 47, Keep(), Keep(), Set(1)},
};

// Many rows put a new selector in the first int and move the old ints one place on. A part that
// the table for 105 turned from 118 into 19 with a second int of 1 comes out as 19 with 0, its old
// first int, and 1. The rows for 20 and 21 also give 19, but the 19 row does not touch them again,
// because a part takes one row per pass.
constexpr TPartRemap kRemapBefore106[] = {
    {108, 143, Set(0), OldInt1(), OldInt2()},
    {109, 143, Set(1), OldInt1(), OldInt2()},
    {67, 144, Set(0), Keep(), Keep()},
    {68, 144, Set(1), Keep(), Keep()},
    {64, 145, Set(1), OldInt1(), OldInt2()},
    {65, 145, Set(0), OldInt1(), OldInt2()},
    {35, 146, Set(1), OldInt1(), Keep()},
    {36, 146, Set(0), OldInt1(), Keep()},
    {74, 147, Set(0), OldInt1(), OldInt2()},
    {75, 147, Set(1), OldInt1(), OldInt2()},
    {76, 147, Set(2), OldInt1(), OldInt2()},
    {15, 148, Set(0), Keep(), Keep()},
    {93, 148, Set(1), Keep(), Keep()},
    {128, 149, Set(0), Keep(), Keep()},
    {129, 149, Set(1), Keep(), Keep()},
    {17, 150, Set(0), OldInt1(), Keep()},
    {18, 150, Set(1), OldInt1(), Keep()},
    {62, 151, Set(0), Keep(), Keep()},
    {63, 151, Set(1), Keep(), Keep()},
    {23, 23, Set(0), Keep(), Keep()},
    {101, 23, Set(1), Keep(), Keep()},
    {71, 71, Keep(), Keep(), Set(0)},
    {102, 71, Keep(), Keep(), Set(1)},
    {19, 19, Set(0), OldInt1(), OldInt2()},
    {20, 19, Set(1), Set(0), Set(0)},
    {21, 19, Set(1), Set(0), Set(0)},
    {141, 141, OneIfInt1Zero(), Keep(), Keep()},
    {142, 142, OneIfInt1Zero(), Keep(), Keep()},
};

// Both rows reorder arguments. For 56, the ints 1 and 7 become 7 and 0, since the old first int is
// also flipped on its way to second place. For 112 the three rotate: 1, 2, 3 become 3, 1, 2.
constexpr TPartRemap kRemapBefore107[] = {
    {56, 56, OldInt2(), FlipInt1(), Keep()},
    {112, 112, OldInt3(), OldInt1(), OldInt2()},
};

// The first four rows exchange the first two ints, so 5 and 8 become 8 and 5. The rows for 139 and
// 140 invert the selector: an old command 1, made 139 with 1 by the table for 101, ends as 139
// with 0.
constexpr TPartRemap kRemapBefore109[] = {
    {24, 24, OldInt2(), OldInt1(), Keep()},      {59, 59, OldInt2(), OldInt1(), Keep()},
    {72, 72, OldInt2(), OldInt1(), Keep()},      {77, 77, OldInt2(), OldInt1(), Keep()},
    {139, 139, OneIfInt1Zero(), Keep(), Keep()}, {140, 140, OneIfInt1Zero(), Keep(), Keep()},
};

// Returns the int to write, or nothing when the argument must stay as it is. The three ints are
// the part's values from before the remap.
std::optional<int32_t> ArgumentValue(const TArgument& argument, int32_t int1, int32_t int2, int32_t int3) {
  switch (argument.source) {
    case TSource::kKeep:
      return std::nullopt;
    case TSource::kValue:
      return argument.value;
    case TSource::kOldInt1:
      return int1;
    case TSource::kOldInt2:
      return int2;
    case TSource::kOldInt3:
      return int3;
    case TSource::kOneIfInt1Zero:
      // Unlike the flip below, this maps everything to 0 or 1: an old 5 gives 0.
      return int1 == 0 ? 1 : 0;
    case TSource::kFlipInt1:
      // An old 0 gives 1, 1 gives 0, and 5 stays 5.
      return int1 == 0 ? 1 : (int1 == 1 ? 0 : int1);
  }
  // Reached only with a source outside the enumeration; the argument then counts as kept.
  return std::nullopt;
}

// Applies at most one row to each part, the first whose old command matches. Parts with a command
// the table does not name stay untouched. Running a table twice would give wrong results, because
// rows that swap or invert arguments would undo themselves.
void RemapActionParts(TNarravelle& game, std::span<const TPartRemap> remaps) {
  TObjectList parts;
  game.GetObjects(kTableActionParts, parts, false);
  for (const auto& entry : parts) {
    TNarravelleObject& part = *entry;
    // Read once before the rows are searched, so the new command cannot match a later row of the
    // same table.
    const int32_t command = part.GetInt(kActionPartFieldCommand);
    for (const TPartRemap& remap : remaps) {
      if (remap.oldCommand != command) {
        continue;
      }
      // All three are fetched before the first write; a row that exchanges the first two ints
      // would otherwise read back a value it had just stored.
      const int32_t int1 = part.GetInt(kActionPartFieldInt1);
      const int32_t int2 = part.GetInt(kActionPartFieldInt2);
      const int32_t int3 = part.GetInt(kActionPartFieldInt3);
      part.SetInt(kActionPartFieldCommand, remap.newCommand, kSetModeQuiet);
      const std::pair<int32_t, const TArgument*> arguments[] = {{kActionPartFieldInt1, &remap.int1},
                                                                {kActionPartFieldInt2, &remap.int2},
                                                                {kActionPartFieldInt3, &remap.int3}};
      for (const auto& [field, argument] : arguments) {
        // The test asks whether there is a value, not whether it is nonzero, so a 0 from the row
        // is written too.
        if (const std::optional<int32_t> value = ArgumentValue(*argument, int1, int2, int3)) {
          part.SetInt(field, *value, kSetModeQuiet);
        }
      }
      // Ends the search for this part. Without it, the kept copies of the old ints would be
      // applied again by another row with the same old command.
      break;
    }
  }
}

// Makes a link field point where target points: empty, any object, or the object.
void SetLinkTarget(TNarravelleObject& record, int32_t field, const TNarravelleObject& target) {
  // A target that stands for any object has a link form of its own, so it is sorted out before the
  // plain link is set.
  if (target.IsAny()) {
    record.SetLinkAny(field, false);
  } else if (target.IsEmpty()) {
    record.ClearLink(field, false);
  } else {
    record.SetLink(field, target, false);
  }
}

template <class TChange>
void ForEachRecord(TNarravelle& game, int32_t tableId, TChange change) {
  // The list is fetched once, before the first call of change. The steps below rely on this when
  // they create or delete records of other tables inside the loop.
  TObjectList records;
  game.GetObjects(tableId, records, false);
  for (const auto& record : records) {
    change(*record);
  }
}

// Overwrites the fields whatever they held, so it suits only fields that the older layout did not
// fill with meaningful values.
void SetIntOfEveryRecord(TNarravelle& game, int32_t tableId, std::initializer_list<int32_t> fields, int32_t value) {
  ForEachRecord(game, tableId, [&](TNarravelleObject& record) {
    for (const int32_t field : fields) {
      record.SetInt(field, value, kSetModeQuiet);
    }
  });
}

// Older projects had the two object arguments of these commands the other way round.
constexpr int32_t kCommandsWithSwappedObjects[] = {kPartWalkToObject, kPartPlaceAtObject, kPartGiveAllItems,
                                                   kPartWalkToObjectAlias, kPartWalkToObjectAndWait};

// Compares commands as they stand after the remap for version 100, so an old 11 is already seen as
// 59 here.
void MoveObjectArguments(TNarravelle& game) {
  ForEachRecord(game, kTableActionParts, [](TNarravelleObject& part) {
    const int32_t command = part.GetInt(kActionPartFieldCommand);
    // Both links are read before either is written; the exchange below would otherwise put the
    // same object in both arguments.
    const TNarravelleObject first = part.GetLinkedObject(kActionPartFieldObject1);
    const TNarravelleObject second = part.GetLinkedObject(kActionPartFieldObject2);
    // This one had its object in the second argument.
    if (command == kPartTakeAllItems) {
      SetLinkTarget(part, kActionPartFieldObject1, second);
      // The object has moved to the first argument, so the second must not go on naming it.
      part.ClearLink(kActionPartFieldObject2, false);
      return;
    }
    for (const int32_t swapped : kCommandsWithSwappedObjects) {
      if (command == swapped) {
        SetLinkTarget(part, kActionPartFieldObject1, second);
        SetLinkTarget(part, kActionPartFieldObject2, first);
        return;
      }
    }
  });
}

// A space is as wide as an "a" of the font (or its first character).
void SetFontSpaceWidths(TNarravelle& game) {
  ForEachRecord(game, kTableFonts, [](TNarravelleObject& font) {
    // Gives the position of the "a" in the alphabet, which is also the index of its rectangle in
    // the list below.
    const int found = font.GetString(kFontFieldAlphabet).Find(wxUniChar('a'));
    const size_t index = found == wxNOT_FOUND ? 0 : size_t(found);
    TRectList rects;
    font.GetRectList(kFontFieldRects, rects);
    // The bounds check covers a font with no rectangles as well as one with fewer than its
    // alphabet needs. With "a" at index 26, a list of 60 gives the width of entry 26, while a list
    // of 20 gives 10.
    const int32_t width = index < rects.size() ? rects[index].width : kDefaultSpaceWidth;
    font.SetInt(kFontFieldSpaceWidth, width, kSetModeQuiet);
  });
}

// Changes the text in place, at every occurrence. Text that already has the closed form does not
// match and stays as it is.
void ReplaceLineBreakTags(wxString& text) { text.Replace("<br>", "<br/>"); }

// Texts lose the blanks and line feeds they end with; a text is never
// emptied by it.
void TrimTextLanguages(TNarravelle& game) {
  ForEachRecord(game, kTableTextLanguages, [](TNarravelleObject& entry) {
    wxString text = entry.GetString(kTextLanguageFieldText);
    // An empty text has nothing to convert and is not written back.
    if (text.empty()) {
      return;
    }
    ReplaceLineBreakTags(text);
    size_t end = text.length();
    // Stopping at 1 keeps the first character whatever it is: "Hi" followed by a blank and a line
    // feed becomes "Hi", and a text of two blanks becomes one blank.
    while (end > 1 && (text[end - 1] == ' ' || text[end - 1] == '\n')) {
      --end;
    }
    text.Truncate(end);
    entry.SetString(kTextLanguageFieldText, text, kSetModeChanged);
  });
}

// Shared by the hot spot move for version 100 and the frame pause setting for version 107.
const int32_t kCursorAnimationFields[] = {kCursorFieldFirstAnimation, kCursorFieldSecondAnimation};

// The hot spot moved from the cursor to its animations' offsets.
void MoveCursorHotSpots(TNarravelle& game) {
  ForEachRecord(game, kTableCursors, [](TNarravelleObject& cursor) {
    // Both animations get the same point. The step for 113 clears offsets, but spares animations
    // whose parent is a cursor, so the hot spot survives the rest of the run.
    const TPoint hotSpot = cursor.GetPoint(kCursorFieldHotSpot);
    for (const int32_t field : kCursorAnimationFields) {
      TNarravelleObject animation = cursor.GetLinkedObject(field);
      if (!animation.IsEmpty()) {
        animation.SetPoint(kAnimationFieldOffset, hotSpot, kSetModeChanged);
        animation.SetInt(kAnimationFieldLoops, 0, kSetModeChanged);
      }
    }
  });
}

// Fills the fields that the version 100 layout added and moves values whose place changed. The
// command remap has to come before the object arguments are moved, since that works on the new
// command numbers.
void UpdateBefore100(TNarravelle& game) {
  SetIntOfEveryRecord(game, kTableCharacters, {kCharacterFieldVisibility, kCharacterFieldFadeTarget}, 100);
  SetIntOfEveryRecord(game, kTableObjects, {kObjectFieldVisibility, kObjectFieldFadeTarget}, 100);
  SetIntOfEveryRecord(game, kTableScenes, {kSceneFieldBrightness}, 100);
  ForEachRecord(game, kTableButtons, [](TNarravelleObject& button) {
    // All three values are read first because the kind field is both source and target: its old
    // value goes to the command kind, and it then takes the value of the older kind field.
    const int32_t oldKind = button.GetInt(kButtonFieldKind);
    const int32_t olderKind = button.GetInt(kButtonFieldOldKind);
    const bool includeCharacter = button.GetBool(kButtonField387);
    button.SetInt(kButtonFieldCommandKind, oldKind, kSetModeQuiet);
    button.SetInt(kButtonFieldKind, olderKind, kSetModeQuiet);
    button.SetBool(kButtonFieldIncludeCurrentCharacter, includeCharacter, kSetModeQuiet);
  });
  ForEachRecord(game, kTableDialogParts, [](TNarravelleObject& part) {
    // The meaning is inverted on the way: a set 219 leaves the condition plain, a cleared one
    // negates it.
    part.SetBool(kDialogPartFieldNegateCondition, !part.GetBool(kDialogPartField219), kSetModeQuiet);
  });

  RemapActionParts(game, kRemapBefore100);
  MoveObjectArguments(game);
  SetFontSpaceWidths(game);

  TNarravelleObject gameObject = game.GetGameObject();
  for (const int32_t field : {kGameFieldSContainerCount, kGameFieldCContainerCount, kGameFieldVideoCount}) {
    gameObject.SetInt(field, 0, kSetModeQuiet);
  }
  gameObject.SetBool(kGameFieldKeepCharactersDuringMenu, true, kSetModeQuiet);
  ForEachRecord(game, kTableInterfaces,
                [](TNarravelleObject& interface) { interface.SetBool(kInterfaceFieldShown, true, kSetModeQuiet); });
  gameObject.SetBool(kGameFieldHideInterfacesOnMenu, true, kSetModeQuiet);
  // The next step also runs for these projects and sets the field to 0, so this 1 does not outlast
  // the update.
  gameObject.SetInt(kGameFieldBlockClicksDuringAnimations, 1, kSetModeChanged);
  wxString gameText = gameObject.GetString(kGameField125);
  ReplaceLineBreakTags(gameText);
  gameObject.SetString(kGameField125, gameText, kSetModeChanged);

  TrimTextLanguages(game);
  MoveCursorHotSpots(game);
}

void UpdateBefore101(TNarravelle& game) {
  RemapActionParts(game, kRemapBefore101);
  TNarravelleObject gameObject = game.GetGameObject();
  // Applies to projects of version 99 and 100 alike, and replaces the 1 that the step before wrote
  // for version 99.
  gameObject.SetInt(kGameFieldBlockClicksDuringAnimations, 0, kSetModeQuiet);
  // Only the value 3 was renumbered; every other value is kept.
  if (gameObject.GetInt(kGameFieldHoldBehaviour) == 3) {
    gameObject.SetInt(kGameFieldHoldBehaviour, 4, kSetModeQuiet);
  }
}

// Items ran their use and give actions under execution types of objects.
void UpdateBefore103(TNarravelle& game) {
  struct TTypeChange {
    int32_t from;
    int32_t to;
  };
  static constexpr TTypeChange kItemTypes[] = {{eExecutionTypeActionCommand, eExecutionTypeActionCommandIm},
                                               {eExecutionTypeFixtureDropped, eExecutionTypeFixtureDroppedIm}};
  ForEachRecord(game, kTableObjects, [](TNarravelleObject& object) {
    // Actions of objects that are not items keep their execution types.
    if (!object.GetBool(kObjectFieldIsItem)) {
      return;
    }
    TObjectList actions;
    object.GetLinkedObjects(kObjectFieldActions, kSortStored, actions);
    for (const auto& action : actions) {
      const int32_t type = action->GetInt(kActionFieldExecutionType);
      for (const TTypeChange& change : kItemTypes) {
        // Compares the type read before the loop, so an action changed by one row cannot be
        // changed again by the next.
        if (type == change.from) {
          action->SetInt(kActionFieldExecutionType, change.to, kSetModeQuiet);
        }
      }
    }
  });
}

// A dialog part's action moved from field 206 to 655. The part owns its
// action, so the ownership moves with it: emptying 206 must not delete the
// action, which keeps its id, its parts and every reference to it.
void UpdateBefore104(TNarravelle& game) {
  ForEachRecord(game, kTableDialogParts, [](TNarravelleObject& part) {
    TNarravelleObject action = part.GetLinkedObject(kDialogPartFieldAction);
    if (action.IsEmpty()) {
      return;
    }
    // The action takes the name the part has now; the step for 108 renames the parts afterwards
    // but does not touch these actions.
    action.SetName(part.GetName());
    action.SetInt(kActionFieldExecutionType, eExecutionTypeCalledByOtherAction, kSetModeQuiet);
    // When the ownership cannot be moved, the part gets a plain link instead. The new link is set
    // before the old one is cleared, so the part refers to the action throughout.
    if (!part.MoveOwnedObject(kDialogPartFieldAction, kDialogPartFieldSecondAction)) {
      SetLinkTarget(part, kDialogPartFieldSecondAction, action);
      part.ClearLink(kDialogPartFieldAction, false);
    }
  });
}

void UpdateBefore107(TNarravelle& game) {
  TNarravelleObject gameObject = game.GetGameObject();
  const TNarravelleObject firstCharacter = gameObject.GetLinkedObject(kGameFieldFirstCharacter);
  TObjectList interfaces;
  // The action text font is taken from the first interface in sorted order. Without a first
  // character or any interface the game's font link is left as it was; an interface without a font
  // clears it.
  if (!firstCharacter.IsEmpty() && firstCharacter.GetSortedLinkedObjects(kCharacterFieldInterfaces, interfaces) &&
      !interfaces.empty()) {
    SetLinkTarget(gameObject, kGameFieldActionTextFont, interfaces[0].GetLinkedObject(kInterfaceFieldActionTextFont));
  }
  RemapActionParts(game, kRemapBefore107);
  ForEachRecord(game, kTableCursors, [](TNarravelleObject& cursor) {
    for (const int32_t field : kCursorAnimationFields) {
      cursor.GetLinkedObject(field).SetBool(kAnimationFieldUseFramePauses, true, kSetModeQuiet);
    }
  });
}

// Dialog parts are named after their number and line; a sub-dialog after its part.
void UpdateBefore108(TNarravelle& game) {
  // Has to run before the loop over the dialogs, which copies these new names.
  ForEachRecord(game, kTableDialogParts,
                [](TNarravelleObject& part) { part.SetName(TTDialogPart(&part).BuildName()); });
  ForEachRecord(game, kTableDialogs, [](TNarravelleObject& dialog) {
    const TNarravelleObject parent = dialog.GetParent();
    // Dialogs that hang on any other kind of record keep their name.
    if (parent.GetId().tableId == kTableDialogParts) {
      dialog.SetName(parent.GetName());
    }
  });
}

// A wait without an object argument is kept in the largest unit that holds
// its milliseconds exactly (291: 0 milliseconds, 1 seconds, 2 minutes).
void UpdateBefore110(TNarravelle& game) {
  struct TUnit {
    int32_t milliseconds;
    int32_t unit;
  };
  // Ordered from the largest unit down, since the first exact divisor wins. The last row divides
  // everything, so each wait finds a unit.
  static constexpr TUnit kUnits[] = {{60000, 2}, {1000, 1}, {1, 0}};
  ForEachRecord(game, kTableActionParts, [](TNarravelleObject& part) {
    if (part.GetInt(kActionPartFieldCommand) != kPartWait) {
      return;
    }
    if (!part.GetLinkedObject(kActionPartFieldObject1).IsEmpty()) {
      // With an object argument the first int is not converted; only the unit is set to 0.
      part.SetInt(kActionPartFieldInt2, 0, kSetModeQuiet);
      return;
    }
    const int32_t milliseconds = part.GetInt(kActionPartFieldInt1);
    for (const TUnit& unit : kUnits) {
      // 120000 becomes 2 minutes, 90000 leaves a rest for minutes and becomes 90 seconds, and 1500
      // stays 1500 milliseconds. A wait of 0 divides by the first row and is stored as 0 minutes.
      if (milliseconds % unit.milliseconds == 0) {
        part.SetInt(kActionPartFieldInt1, milliseconds / unit.milliseconds, kSetModeQuiet);
        part.SetInt(kActionPartFieldInt2, unit.unit, kSetModeQuiet);
        return;
      }
    }
  });
}

// Reads the outfit's list anew on each call, so it also takes in standing animations created for
// earlier walks.
bool HasAnimationOfDirection(const TNarravelleObject& outfit, int32_t direction) {
  TObjectList standing;
  outfit.GetLinkedObjects(kOutfitFieldStandingAnimations, kSortStored, standing);
  for (const auto& animation : standing) {
    if (animation->GetInt(kAnimationFieldDirection) == direction) {
      return true;
    }
  }
  return false;
}

TNarravelleObject CreateStandingAnimation(TNarravelle& game, TNarravelleObject& outfit, const TNarravelleObject& walk) {
  TNarravelleObject standing = game.CreateObject(kTableAnimations, outfit, kOutfitFieldStandingAnimations);
  standing.SetName(walk.GetName());
  const int32_t direction = walk.GetInt(kAnimationFieldDirection);
  standing.SetInt(kAnimationFieldDirection, direction, kSetModeQuiet);
  // The direction doubles as the sort index, so the new animations line up by direction.
  standing.SetSortIndex(direction);
  return standing;
}

// A walk animation of one picture stood for the standing animation of its
// direction; a mirrored one stands by mirroring the standing animation of the
// direction it mirrors. Walk animations without any picture are dropped.
void UpdateOutfitAnimations(TNarravelle& game, TNarravelleObject& outfit) {
  // The list is fetched once and used by three passes whose order matters: the second mirrors
  // standing animations that the first may have created, and both read pictures from walks that
  // the third may delete.
  TObjectList walks;
  outfit.GetLinkedObjects(kOutfitFieldWalkAnimations, kSortStored, walks);
  for (const auto& walk : walks) {
    const TSprite picture = walk->GetSprite(kAnimationFieldOldPicture);
    // Mirrored walks wait for the second pass, and a direction that already has a standing
    // animation keeps it.
    if (picture.IsEmpty() || !walk->GetLinkedObject(kAnimationFieldMirrorOf).IsEmpty() ||
        HasAnimationOfDirection(outfit, walk->GetInt(kAnimationFieldDirection))) {
      continue;
    }
    TNarravelleObject standing = CreateStandingAnimation(game, outfit, *walk);
    // The single old picture becomes a frame list of one entry.
    standing.SetSpriteList(kAnimationFieldFrames, TSpriteList{picture}, kSetModeQuiet);
    standing.SetPoint(kAnimationFieldOffset, walk->GetPoint(kAnimationFieldOffset), kSetModeQuiet);
    standing.SetInt(kAnimationFieldLoops, 0, kSetModeQuiet);
  }
  for (const auto& walk : walks) {
    const TNarravelleObject mirrored = walk->GetLinkedObject(kAnimationFieldMirrorOf);
    // The old picture of the mirrored walk is what counts here; without it the first pass made no
    // standing animation from that walk.
    if (mirrored.IsEmpty() || mirrored.GetSprite(kAnimationFieldOldPicture).IsEmpty()) {
      continue;
    }
    const int32_t direction = walk->GetInt(kAnimationFieldDirection);
    const int32_t mirroredDirection = mirrored.GetInt(kAnimationFieldDirection);
    TObjectList standing;
    // Fetched again for each walk because this loop itself adds standing animations.
    outfit.GetLinkedObjects(kOutfitFieldStandingAnimations, kSortStored, standing);
    TNarravelleObject mirrorOf;
    bool hasOwnDirection = false;
    for (const auto& animation : standing) {
      const int32_t standingDirection = animation->GetInt(kAnimationFieldDirection);
      // Once true it stays true; the loop still goes on, since it also looks for the animation to
      // mirror.
      hasOwnDirection = hasOwnDirection || standingDirection == direction;
      if (standingDirection == mirroredDirection) {
        mirrorOf = *animation;
      }
    }
    // Either the direction is already covered or there is nothing to mirror.
    if (hasOwnDirection || mirrorOf.IsEmpty()) {
      continue;
    }
    CreateStandingAnimation(game, outfit, *walk).SetLink(kAnimationFieldMirrorOf, mirrorOf, false);
  }
  for (const auto& walk : walks) {
    // The frame list decides, not the old picture: a walk whose only picture was in the old field
    // is deleted too, after the first pass has copied that picture to a standing animation. A
    // mirrored walk may have no frames of its own and stays.
    if (!walk->IsEmpty() && walk->GetListCount(kAnimationFieldFrames) == 0 &&
        walk->GetLinkedObject(kAnimationFieldMirrorOf).IsEmpty()) {
      game.DeleteObject(*walk);
    }
  }
}

// For an object the grandparent is checked as well, so animations of objects held outside a scene
// do not count.
bool IsPlacedInSceneOrButton(const TNarravelleObject& animation) {
  const TNarravelleObject parent = animation.GetParent();
  const int32_t parentTable = parent.GetId().tableId;
  return parentTable == kTableButtons ||
         (parentTable == kTableObjects && parent.GetParent().GetId().tableId == kTableScenes);
}

// Puts a part first among the parts of its action, in one move (a move per
// place would sort the whole list each time). Old files may give parts
// equal sort indices, where exchanging two of them changes nothing: the parts
// are numbered in their order first.
void MovePartToFront(TNarravelleObject& action, TNarravelleObject& part) {
  TObjectList parts;
  action.GetSortedLinkedObjects(kActionFieldParts, parts);
  for (size_t i = 1; i < parts.size(); ++i) {
    // The list is sorted, so equal indices are neighbours and comparing adjacent parts finds them.
    // Indices 0, 0, 1 become 0, 1, 2.
    if (parts[i].GetSortIndex() == parts[i - 1].GetSortIndex()) {
      int32_t sortIndex = 0;
      for (auto& sibling : parts) {
        sibling->SetSortIndex(sortIndex++);
      }
      // One renumbering makes all indices distinct, so no further pair needs checking.
      break;
    }
  }
  part.Move(kMoveToFront);
}

// An animation placed in a scene or on a button whose last frame picture
// stands somewhere else leaves its owner there: the frame's action starts by
// setting that position.
void AddLastFramePosition(TNarravelle& game, TNarravelleObject& animation) {
  TSpriteList frames;
  // Animations with 366 set, with a loop value of 1 or without frames get no position part.
  if (animation.GetBool(kAnimationField366) || animation.GetInt(kAnimationFieldLoops) == 1 ||
      animation.GetSpriteList(kAnimationFieldFrames, frames) == 0) {
    return;
  }
  const TPoint position = frames.back().GetPosition();
  // A last picture at the origin does not shift the owner, so no action is needed.
  if (position == TPoint(0, 0)) {
    return;
  }
  // Frame records count from 0: with five pictures the last has index 4.
  const int32_t lastIndex = int32_t(frames.size()) - 1;
  TObjectList frameRecords;
  animation.GetLinkedObjects(kAnimationFieldFrameRecords, kSortStored, frameRecords);
  TNarravelleObject frame;
  for (const auto& record : frameRecords) {
    if (record->GetInt(kAnimationFrameFieldIndex) == lastIndex) {
      frame = *record;
      break;
    }
  }
  // Frames need no record of their own, so one is made when the last frame has none; an existing
  // record keeps its action and the part is added to it.
  if (frame.IsEmpty()) {
    frame = game.CreateObject(kTableAnimationFrames, animation, kAnimationFieldFrameRecords);
    frame.SetInt(kAnimationFrameFieldIndex, lastIndex, kSetModeQuiet);
  }
  // A damaged file may link records of other tables where these are expected.
  if (frame.GetId().tableId != kTableAnimationFrames) {
    return;
  }
  TNarravelleObject action = frame.GetLinkedObject(kAnimationFrameFieldAction);
  if (action.IsEmpty()) {
    action = game.CreateObject(kTableActions, frame, kAnimationFrameFieldAction);
  }
  if (action.GetId().tableId != kTableActions) {
    return;
  }
  TNarravelleObject part = game.CreateObject(kTableActionParts, action, kActionFieldParts);
  // Written after the last command remap of the run, so it must be the current command number; no
  // later step here translates it.
  part.SetInt(kActionPartFieldCommand, kPartMoveAnimation, kSetModeQuiet);
  part.SetInt(kActionPartFieldInt1, position.x, kSetModeQuiet);
  part.SetInt(kActionPartFieldInt2, position.y, kSetModeQuiet);
  part.SetInt(kActionPartFieldInt3, 1, kSetModeQuiet);
  // Being first, the new part runs ahead of the parts the action already had.
  MovePartToFront(action, part);
}

void UpdateBefore111(TNarravelle& game) {
  // Comes before the loop over the animations, so that loop no longer meets the walks dropped
  // here.
  ForEachRecord(game, kTableOutfits, [&game](TNarravelleObject& outfit) { UpdateOutfitAnimations(game, outfit); });
  ForEachRecord(game, kTableAnimations, [&game](TNarravelleObject& animation) {
    if (IsPlacedInSceneOrButton(animation)) {
      AddLastFramePosition(game, animation);
    }
  });
  TNarravelleObject gameObject = game.GetGameObject();
  const int32_t mode = gameObject.GetInt(kGameFieldActionTextMode);
  // Only 0, 1 and 2 are valid from here on; anything else falls back to 0.
  if (mode < 0 || mode > 2) {
    gameObject.SetInt(kGameFieldActionTextMode, 0, kSetModeQuiet);
  }
}

// Replay mode 656: 2 random, 1 reverse, 0 forward.
void UpdateBefore112(TNarravelle& game) {
  // Random wins when both old flags are set.
  ForEachRecord(game, kTableAnimations, [](TNarravelleObject& animation) {
    const int32_t mode =
        animation.GetBool(kAnimationFieldOldRandom) ? 2 : (animation.GetBool(kAnimationFieldOldReverse) ? 1 : 0);
    animation.SetInt(kAnimationFieldReplayMode, mode, kSetModeQuiet);
  });
}

// Only characters' and cursors' animations keep an offset.
void UpdateBefore113(TNarravelle& game) {
  // Runs after the step for 111, which copies walk offsets to new standing animations; those
  // belong to an outfit and keep theirs.
  ForEachRecord(game, kTableAnimations, [](TNarravelleObject& animation) {
    const int32_t parentTable = animation.GetParentId().tableId;
    if (parentTable != kTableOutfits && parentTable != kTableCursors) {
      animation.SetPoint(kAnimationFieldOffset, TPoint(0, 0), kSetModeQuiet);
    }
  });
}

struct TStep {
  // The step runs for files with a version below this number.
  int32_t before;
  void (*run)(TNarravelle& game);
};

// Must stay in ascending order, because each step expects the layout the earlier ones leave.
// Command 1, for example, becomes 139 in the step for 101, and only then can the step for 109
// invert its argument.
const TStep kSteps[] = {
    {100, UpdateBefore100},
    {101, UpdateBefore101},
    {102, [](TNarravelle& game) { RemapActionParts(game, kRemapBefore102); }},
    {103, UpdateBefore103},
    {104, UpdateBefore104},
    {105, [](TNarravelle& game) { RemapActionParts(game, kRemapBefore105); }},
    {106, [](TNarravelle& game) { RemapActionParts(game, kRemapBefore106); }},
    {107, UpdateBefore107},
    {108, UpdateBefore108},
    {109, [](TNarravelle& game) { RemapActionParts(game, kRemapBefore109); }},
    {110, UpdateBefore110},
    {111, UpdateBefore111},
    {112, UpdateBefore112},
    {113, UpdateBefore113},
};

}  // namespace

// The file's version is compared with every step and is not raised in between. A project of
// version 99 runs all steps, one of version 105 starts with the step for 106, and from version 113
// on nothing happens.
void UpdateVersionBefore114(TNarravelle& game, int32_t fileVersion) {
  for (const TStep& step : kSteps) {
    if (fileVersion < step.before) {
      step.run(game);
    }
  }
}
