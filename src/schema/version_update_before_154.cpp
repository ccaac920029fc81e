// The conversion of projects of versions 114 to 153: interfaces move from
// the characters to the game and get classes, and later layouts add settings
// that older files lack or keep elsewhere.
#include "data/geometry.h"
#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "data/value.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "schema/version_update_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include <wx/log.h>
#include <wx/string.h>

namespace {

// The interface classes in the order the game lists them.
const char* const kInterfaceClassNames[] = {"MainInterface", "Inventory", "SecondaryInterface", "OptionsInterface",
                                            "Miscellaneous"};
// These index the vector of created classes in UpdateBefore114, so they must match the order of
// the names above.
constexpr size_t kMainInterfaceClass = 0;
constexpr size_t kInventoryClass = 1;
constexpr size_t kMiscellaneousClass = 4;

// Commands whose first object argument names a button of an interface.
constexpr int32_t kButtonCommands[] = {kPartSetActiveCommand, kPartIfActiveCommand, kPartSelectButton};
// Commands whose first object argument names an interface.
constexpr int32_t kInterfaceCommands[] = {kPartShowHideInterface, kPartReplaceInterface, kPartFadeInterface};

constexpr char kTempMirroredAnimationName[] = "<TempMirroredAnimation>";

// The records are collected before the first call of change, so change may create or delete
// records of the same table without disturbing the walk.
template <class TChange>
void ForEachRecord(TNarravelle& game, int32_t tableId, TChange change) {
  TObjectList records;
  game.GetObjects(tableId, records, false);
  for (const auto& record : records) {
    change(*record);
  }
}

bool Contains(const int32_t* begin, const int32_t* end, int32_t value) { return std::find(begin, end, value) != end; }

template <size_t N>
bool Contains(const int32_t (&values)[N], int32_t value) {
  return Contains(values, values + N, value);
}

// Callers compute in 64 bits and narrow here, so 2147483647 + 1 stays 2147483647 instead of
// wrapping to a negative number.
int32_t SaturatedInt(int64_t value) {
  return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A file's float as an int: toward zero, held to the int range; NaN is 0.
int32_t TruncatedInt(float value) {
  // NaN fails both range comparisons below and would reach the cast, whose result is then
  // undefined.
  if (std::isnan(value)) {
    return 0;
  }
  // The bound is 2 to the power 31, because the largest int has no exact float. The next smaller
  // float, 2147483520, fits and goes on to the cast.
  if (value >= 2147483648.0f) {
    return std::numeric_limits<int32_t>::max();
  }
  if (value <= -2147483648.0f) {
    return std::numeric_limits<int32_t>::min();
  }
  // The cast drops the fraction, so 3.9 gives 3 and -3.9 gives -3.
  return int32_t(value);
}

// Orders ids by table first and by object second, so that records of different tables with the
// same object number stay separate keys in the map.
struct TLessId {
  bool operator()(const TObjectId& a, const TObjectId& b) const {
    return a.tableId != b.tableId ? a.tableId < b.tableId : a.objectId < b.objectId;
  }
};

// What moves when a character's interface is copied to the game: the
// original's buttons, conditions and values, each with its counterpart at
// the same sorted index of the copy (empty when the copy's list is shorter).
struct TInterfaceCopy {
  // Kinds of moved records, by the list they come from.
  enum TKind { kButton, kCondition, kValue };

  TNarravelleObject original;
  TNarravelleObject copy;
  // Keyed by the id of the original's record. The kind is kept beside the counterpart because
  // IsRepointed decides by it which fields may change.
  std::map<TObjectId, std::pair<TKind, TNarravelleObject>, TLessId> moved;
};

// Pairs the two lists by index. With three originals and two copies, the third original is still
// entered, with an empty counterpart, so that RepointGroupButtons can recognise and drop it.
void CollectMoved(TInterfaceCopy& copy, int32_t field, TInterfaceCopy::TKind kind) {
  TObjectList originals;
  TObjectList copies;
  copy.original.GetSortedLinkedObjects(field, originals);
  copy.copy.GetSortedLinkedObjects(field, copies);
  for (size_t i = 0; i < originals.size(); ++i) {
    // emplace keeps an existing entry, so a record found in more than one list keeps the kind of
    // the list collected first.
    copy.moved.emplace(originals[i].GetId(),
                       std::make_pair(kind, i < copies.size() ? TNarravelleObject(copies[i]) : TNarravelleObject()));
  }
}

// Whether the row of the re-pointing that covers the holder's field takes a
// record of this kind from the original's lists.
bool IsRepointed(const TNarravelleObject& holder, int32_t field, TInterfaceCopy::TKind kind) {
  switch (holder.GetId().tableId) {
    case kTableActionParts:
      // Object1 can name a button under several commands, so the command decides here. Conditions
      // and values need no such test and are accepted below in either object field, whatever the
      // command.
      if (field == kActionPartFieldObject1 && kind == TInterfaceCopy::kButton) {
        return Contains(kButtonCommands, holder.GetInt(kActionPartFieldCommand));
      }
      return (field == kActionPartFieldObject1 || field == kActionPartFieldObject2) && kind != TInterfaceCopy::kButton;
    case kTableActions:
      return field == kActionFieldCommand && kind == TInterfaceCopy::kButton;
    case kTableInterfaces:
      return field == kInterfaceFieldStandardCommand && kind == TInterfaceCopy::kButton;
    case kTableObjects:
      return field == kObjectFieldCondition && kind == TInterfaceCopy::kCondition;
    case kTableButtons:
      return field == kButtonFieldCondition && kind == TInterfaceCopy::kCondition;
    default:
      return false;
  }
}

// A group's button list: every element from the original's buttons becomes
// the copy's button at its index (or is dropped), the rest stay; the list is
// written back only when an element moved.
void RepointGroupButtons(TNarravelleObject& button, const TInterfaceCopy& copy) {
  TObjectList buttons;
  // The stored order is read and rebuilt, so buttons that stay keep their places relative to the
  // replaced ones.
  button.GetLinkedObjects(kButtonFieldGroupButtons, kSortStored, buttons);
  TObjectList changed;
  bool found = false;
  for (const auto& element : buttons) {
    const auto moved = copy.moved.find(element->GetId());
    // A condition or value of the original can share the map but does not count as a button, so
    // such an element is kept as it is.
    if (moved == copy.moved.end() || moved->second.first != TInterfaceCopy::kButton) {
      changed.Append(*element);
      continue;
    }
    found = true;
    if (!moved->second.second.IsEmpty()) {
      changed.Append(moved->second.second);
    }
  }
  // For a list A, X, B where A and B belong to the original and only A has a counterpart, the
  // result is the copy of A followed by X.
  if (found) {
    button.SetLinkedObjects(kButtonFieldGroupButtons, changed, false);
  }
}

// Points every reference to the original interface and to what it owns at
// the copy. The container's reverse links give the holders, so only the
// records that refer to the interface are visited.
void RepointReferences(TNarravelle& game, TInterfaceCopy& copy) {
  // The map has to be complete before links are followed, since both the single links and the
  // group lists are resolved through it.
  CollectMoved(copy, kInterfaceFieldButtons, TInterfaceCopy::kButton);
  CollectMoved(copy, kInterfaceFieldConditions, TInterfaceCopy::kCondition);
  CollectMoved(copy, kInterfaceFieldValues, TInterfaceCopy::kValue);

  std::vector<TLinkRecord> links;
  // The links are copied into a vector first, so setting a link on a holder does not change the
  // sequence being walked.
  game.GetLinkRecords(copy.original.GetId(), links);
  for (const TLinkRecord& link : links) {
    TNarravelleObject holder;
    // Links to the interface itself are moved only in the first object of action parts whose
    // command takes an interface. Links from other holders are left alone here.
    if (link.fieldId == kActionPartFieldObject1 && game.GetObject(link.source, holder, false) &&
        link.source.tableId == kTableActionParts &&
        Contains(kInterfaceCommands, holder.GetInt(kActionPartFieldCommand))) {
      holder.SetLink(kActionPartFieldObject1, copy.copy, false);
    }
  }

  // Button groups are gathered now and rewritten after the loop. A group holding three of the
  // original's buttons turns up three times, but one pass over its list replaces all of them.
  std::vector<TObjectId> groupHolders;
  for (const auto& [id, moved] : copy.moved) {
    links.clear();
    game.GetLinkRecords(id, links);
    for (const TLinkRecord& link : links) {
      TNarravelleObject holder;
      if (!game.GetObject(link.source, holder, false)) {
        continue;
      }
      if (link.source.tableId == kTableButtons && link.fieldId == kButtonFieldGroupButtons) {
        groupHolders.push_back(link.source);
      } else if (IsRepointed(holder, link.fieldId, moved.first) && !moved.second.IsEmpty() &&
                 holder.GetFieldType(link.fieldId) == eValueLink) {
        holder.SetLink(link.fieldId, moved.second, false);
      }
    }
  }
  // Comparing object numbers is enough because the ids gathered here are all from the button
  // table. Sorting brings equal ids together, which std::unique needs.
  std::sort(groupHolders.begin(), groupHolders.end(),
            [](const TObjectId& a, const TObjectId& b) { return a.objectId < b.objectId; });
  groupHolders.erase(std::unique(groupHolders.begin(), groupHolders.end()), groupHolders.end());
  for (const TObjectId& id : groupHolders) {
    TNarravelleObject holder;
    if (game.GetObject(id, holder, false)) {
      RepointGroupButtons(holder, copy);
    }
  }
}

// Interfaces belonged to characters; now the game holds them and each names
// its class, chosen by its place in the character's list.
void UpdateBefore114(TNarravelle& game) {
  TNarravelleObject gameObject = game.GetGameObject();
  std::vector<TNarravelleObject> classes;
  for (const char* name : kInterfaceClassNames) {
    TNarravelleObject interfaceClass =
        game.CreateObject(kTableInterfaceClasses, gameObject, kGameFieldInterfaceClasses);
    interfaceClass.SetString(kInterfaceClassFieldName, name, kSetModeChanged);
    classes.push_back(interfaceClass);
  }
  // Positions count from 1: the first is the main interface, the second the inventory, and any
  // other number, 0 and negatives included, falls to the miscellaneous class. The same rule serves
  // list places and the old numbers in action parts.
  auto classOfPosition = [&classes](int64_t position) -> const TNarravelleObject& {
    return classes[position == 1 ? kMainInterfaceClass : (position == 2 ? kInventoryClass : kMiscellaneousClass)];
  };

  ForEachRecord(game, kTableCharacters, [&](TNarravelleObject& character) {
    TObjectList interfaces;
    character.GetSortedLinkedObjects(kCharacterFieldInterfaces, interfaces);
    TObjectList kept;
    int64_t position = 0;
    for (auto& entry : interfaces) {
      // Counted before the test for an empty entry, so a gap keeps its place. In a list of A, a
      // gap and C, C has position 3 and not 2.
      ++position;
      TNarravelleObject original(*entry);
      if (original.IsEmpty()) {
        continue;  // went with an interface copied before
      }
      TNarravelleObject interface = original;
      // An interface that no longer has a character as parent is not copied again. It keeps its
      // identity, stays in the list and only has its class set.
      const bool ownedByCharacter = original.GetParentId().tableId == kTableCharacters;
      if (ownedByCharacter) {
        game.CopyObject(interface, original, gameObject, kGameFieldInterfaces);
      }
      kept.Append(interface);
      interface.SetLink(kInterfaceFieldInterfaceClass, classOfPosition(position), false);
      if (ownedByCharacter) {
        TInterfaceCopy copy{original, interface, {}};
        // Must come before the deletion, because the references are found through the original's
        // links and its lists of buttons, conditions and values.
        RepointReferences(game, copy);
        game.DeleteObject(original);
      }
    }
    // Written once after the loop. The list then names the interfaces now in use, in the old order
    // and without the empty entries.
    character.SetLinkedObjects(kCharacterFieldInterfaces, kept, false);
  });

  ForEachRecord(game, kTableActionParts, [&](TNarravelleObject& part) {
    const int32_t command = part.GetInt(kActionPartFieldCommand);
    if (command == kPartReplaceInterface) {
      // This command keeps its interface in the first object. The second object and the first
      // number are reset, and the part skips the shifting of numbers below.
      part.ClearLink(kActionPartFieldObject2, false);
      part.SetInt(kActionPartFieldInt1, 0, kSetModeQuiet);
      return;
    }
    if (command != kPartShowHideInterface && command != kPartFadeInterface) {
      return;
    }
    // All three numbers are read before any is written, because they move down one place. A fade
    // with 2, 500, 1 and no interface gets the inventory class and the numbers 500, 1, 0.
    const int32_t int1 = part.GetInt(kActionPartFieldInt1);
    const int32_t int2 = part.GetInt(kActionPartFieldInt2);
    const int32_t int3 = part.GetInt(kActionPartFieldInt3);
    const TNarravelleObject interface = part.GetLinkedObject(kActionPartFieldObject1);
    // Without an interface, the first number is taken as the position that selects the class. A
    // link meaning any interface is not treated as missing and goes to the other branch.
    if (interface.IsEmpty() && !interface.IsAny()) {
      part.SetLink(kActionPartFieldObject1, classOfPosition(int1), false);
    } else {
      // The class can be read only from a real interface record. For an any link or a record of
      // another table the result stays empty, which selects the miscellaneous class below.
      const TNarravelleObject interfaceClass = interface.IsAny() || interface.GetId().tableId != kTableInterfaces
                                                   ? TNarravelleObject()
                                                   : interface.GetLinkedObject(kInterfaceFieldInterfaceClass);
      part.SetLink(kActionPartFieldObject1,
                   interfaceClass.IsEmpty() || interfaceClass.IsAny() ? classes[kMiscellaneousClass] : interfaceClass,
                   false);
    }
    part.SetInt(kActionPartFieldInt1, int2, kSetModeQuiet);
    // Only a fade has a third number to carry over. For show and hide, 1, 7, 9 becomes 7, 0, 0.
    part.SetInt(kActionPartFieldInt2, command == kPartFadeInterface ? int3 : 0, kSetModeQuiet);
    part.SetInt(kActionPartFieldInt3, 0, kSetModeQuiet);
  });
}

void SetGameInt(TNarravelle& game, int32_t field, int32_t value) {
  game.GetGameObject().SetInt(field, value, kSetModeQuiet);
}

// The mode of command 123 counts from 1 where it counted from 0.
void UpdateModeCommands(TNarravelle& game, bool onlyOnOff) {
  // Files below 122 pass through both variants in turn: the first turns any mode other than 0 into
  // 2, and the second raises that to 3. A file of version 122 gets the second alone, so 1 becomes
  // 2. Mode 0 stays 0 in both.
  ForEachRecord(game, kTableActionParts, [onlyOnOff](TNarravelleObject& part) {
    if (part.GetInt(kActionPartFieldCommand) != kPartIfSavegameExists) {
      return;
    }
    const int32_t mode = part.GetInt(kActionPartFieldInt1);
    if (onlyOnOff && mode != 0) {
      part.SetInt(kActionPartFieldInt1, 2, kSetModeQuiet);
    } else if (!onlyOnOff && mode > 0) {
      part.SetInt(kActionPartFieldInt1, SaturatedInt(int64_t(mode) + 1), kSetModeQuiet);
    }
  });
}

// IF_CURRENT_OBJECT took a kind and a detail; now one value names both.
// Combinations that never made sense become -1 with a warning for the author.
void UpdateIfCurrentObject(TNarravelle& game) {
  ForEachRecord(game, kTableActionParts, [&game](TNarravelleObject& part) {
    if (part.GetInt(kActionPartFieldCommand) != kPartIfHoveredElement) {
      return;
    }
    const int32_t a = part.GetInt(kActionPartFieldInt1);
    const int32_t b = part.GetInt(kActionPartFieldInt2);
    // Only 1 to 3 count as a detail, and they map to 2 to 4. For a kind of 0 or 1 with detail 2,
    // the new value is 3.
    const bool detailed = b >= 1 && b <= 3;
    int32_t value = a;
    bool invalid = false;
    // Kind 0 needs a detail, kind 1 becomes 0 without one, and kind 2 becomes 1 but must not have
    // one. Any other kind keeps its number and is not reported.
    if (a == 0) {
      invalid = !detailed;
      value = detailed ? b + 1 : -1;
    } else if (a == 1) {
      value = detailed ? b + 1 : 0;
    } else if (a == 2) {
      invalid = detailed;
      value = detailed ? -1 : 1;
    }
    part.SetInt(kActionPartFieldInt1, value, kSetModeQuiet);
    part.SetInt(kActionPartFieldInt2, 0, kSetModeQuiet);
    if (!invalid) {
      return;
    }
    // The names and ids for the message come from going up twice, from the part to its action and
    // from there to the record that holds the action.
    const TNarravelleObject action = part.GetParent();
    const TNarravelleObject holder = action.GetParent();
    const wxString tableName = holder.IsEmpty() ? wxString() : game.GetTableSingularName(holder.GetId().tableId, false);
    wxLogWarning(
        "IF_CURRENT_OBJECT action part (id: %d) of action '%s' (id: %d) contains invalid settings. Action is stored "
        "in '%s' (id %d, table: %s). Please correct this settings.",
        part.GetId().objectId, action.GetName(), action.GetId().objectId, holder.GetName(), holder.GetId().objectId,
        tableName);
  });
}

// A way point's neighbours are distinct way points.
void CleanPointNeighbours(TNarravelle& game) {
  ForEachRecord(game, kTablePoints, [](TNarravelleObject& point) {
    TObjectList neighbours;
    point.GetLinkedObjects(kPointFieldNeighbours, kSortStored, neighbours);
    // The comparison below uses the stored count, so an entry that is absent from the fetched list
    // also causes a rewrite.
    const size_t stored = size_t(point.GetListCount(kPointFieldNeighbours));
    TObjectList cleaned;
    std::vector<TObjectId> seen;
    for (const auto& neighbour : neighbours) {
      const TObjectId id = neighbour->GetId();
      // The first occurrence wins and the order is kept: 5, 7, 5 becomes 5, 7. Links to other
      // tables are dropped.
      if (id.tableId == kTablePoints && std::find(seen.begin(), seen.end(), id) == seen.end()) {
        seen.push_back(id);
        cleaned.Append(*neighbour);
      }
    }
    if (cleaned.size() != stored) {
      point.SetLinkedObjects(kPointFieldNeighbours, cleaned, false);
    }
  });
}

void DeleteTempMirroredAnimations(TNarravelle& game) {
  ForEachRecord(game, kTableAnimations, [&game](TNarravelleObject& animation) {
    if (!animation.IsEmpty() && animation.GetName() == kTempMirroredAnimationName) {
      game.DeleteObject(animation);
    }
  });
}

// Frame records of frames the animation does not have.
void DeleteStrayFrameRecords(TNarravelle& game) {
  ForEachRecord(game, kTableAnimations, [&game](TNarravelleObject& animation) {
    TObjectList frames;
    if (!animation.GetLinkedObjects(kAnimationFieldFrameRecords, kSortStored, frames)) {
      return;
    }
    const int32_t pictures = animation.GetListCount(kAnimationFieldFrames);
    // With no pictures, every index would be out of range and all frame records would go, so such
    // an animation is left untouched.
    if (pictures == 0) {
      return;
    }
    for (const auto& frame : frames) {
      if (frame->IsEmpty() || frame->GetId().tableId != kTableAnimationFrames) {
        continue;
      }
      const int32_t index = frame->GetInt(kAnimationFrameFieldIndex);
      // Indexes count from 0. With four pictures, records 0 to 3 stay and records -1 and 4 are
      // deleted.
      if (index < 0 || index >= pictures) {
        game.DeleteObject(*frame);
      }
    }
  });
}

// Writes the same values to each outfit without looking at what it held. The steps for 140, 142
// and 144 set different fields, so a file of version 142 or 143 gets just the ambient colour.
void SetOutfitModelDefaults(TNarravelle& game) {
  ForEachRecord(game, kTableOutfits, [](TNarravelleObject& outfit) {
    outfit.SetInt(kOutfitFieldCameraHeightOffset, 0, kSetModeChanged);
    outfit.SetInt(kOutfitFieldCameraPitch, 0, kSetModeChanged);
    outfit.SetFloat(kOutfitFieldLightX, 1.0f, kSetModeChanged);
    outfit.SetFloat(kOutfitFieldLightY, 1.0f, kSetModeChanged);
    outfit.SetFloat(kOutfitFieldLightZ, 1.0f, kSetModeChanged);
    outfit.SetInt(kOutfitFieldDiffuseColour, 0x99998E, kSetModeChanged);
  });
}

void SetOutfitShadingDefaults(TNarravelle& game) {
  ForEachRecord(game, kTableOutfits, [](TNarravelleObject& outfit) {
    outfit.SetInt(kOutfitFieldModelScale, 100, kSetModeChanged);
    outfit.SetBool(kOutfitFieldShadow, true, kSetModeChanged);
    outfit.SetInt(kOutfitFieldShadowTranslucency, 20, kSetModeChanged);
    outfit.SetBool(kOutfitFieldToonShading, false, kSetModeChanged);
    outfit.SetInt(kOutfitFieldToonLevels, 3, kSetModeChanged);
    outfit.SetBool(kOutfitFieldContour, true, kSetModeChanged);
    outfit.SetInt(kOutfitFieldContourColour, 0, kSetModeChanged);
    outfit.SetInt(kOutfitFieldContourWidth, 20, kSetModeChanged);
  });
}

// Particle sources moved from float to int fields.
void ConvertParticleSources(TNarravelle& game) {
  ForEachRecord(game, kTableParticles, [](TNarravelleObject& particle) {
    // The old float fields are only read and keep their contents. A source at 12.9 becomes 12 and
    // one at -0.5 becomes 0.
    particle.SetInt(kParticleFieldSourceX, TruncatedInt(particle.GetFloat(kParticleFieldOldSourceX)), kSetModeQuiet);
    particle.SetInt(kParticleFieldSourceY, TruncatedInt(particle.GetFloat(kParticleFieldOldSourceY)), kSetModeQuiet);
  });
}

struct TStep {
  // The step runs for file versions strictly below this number, so a file of exactly this version
  // already has the change.
  int32_t before;
  void (*run)(TNarravelle& game);
};

// The table is run from top to bottom, so entries must stay in ascending order: a step may build
// on an earlier one, as 123 does on 122. A file of version 130 starts at the step for 131.
const TStep kSteps[] = {
    {114, UpdateBefore114},
    {115,
     [](TNarravelle& game) {
       ForEachRecord(game, kTableCharacters, [](TNarravelleObject& character) {
         character.SetInt(kCharacterFieldTintColour, -1, kSetModeQuiet);
       });
     }},
    {118, [](TNarravelle& game) { SetGameInt(game, kGameFieldPictureCacheSize, 40); }},
    {119, [](TNarravelle& game) { SetGameInt(game, kGameFieldIContainerCount, 0); }},
    {121, [](TNarravelle& game) { SetGameInt(game, kGameFieldOContainerCount, 0); }},
    {122, [](TNarravelle& game) { UpdateModeCommands(game, true); }},
    {123, [](TNarravelle& game) { UpdateModeCommands(game, false); }},
    {124, UpdateIfCurrentObject},
    {127, CleanPointNeighbours},
    {129, [](TNarravelle& game) { game.SortOutfitAnimations(); }},
    {131, DeleteTempMirroredAnimations},
    {134, [](TNarravelle& game) { game.GetGameObject().SetBool(kGameFieldVideosScrambled, true, kSetModeQuiet); }},
    {135, DeleteStrayFrameRecords},
    {137, [](TNarravelle& game) { SetGameInt(game, kGameFieldObjectTextOutputMode, 0); }},
    {140, SetOutfitModelDefaults},
    {142, SetOutfitShadingDefaults},
    {144,
     [](TNarravelle& game) {
       ForEachRecord(game, kTableOutfits, [](TNarravelleObject& outfit) {
         outfit.SetInt(kOutfitFieldAmbientColour, 0x7F7F66, kSetModeQuiet);
       });
     }},
    {147,
     [](TNarravelle& game) {
       SetGameInt(game, kGameField731, 3);
       SetGameInt(game, kGameFieldPreloadBufferSize, 16384);
       SetGameInt(game, kGameFieldPictureBufferSize, 40000);
     }},
    {149,
     [](TNarravelle& game) {
       ForEachRecord(game, kTableCharacters, [](TNarravelleObject& character) {
         character.SetPoint(kCharacterFieldInteractionPoint, TPoint(-1, -1), kSetModeQuiet);
       });
     }},
    {152, ConvertParticleSources},
};

// Versions 151 to 153 kept the texture pages to preallocate in two fields.
constexpr int32_t kFirstSplitTexturePagesVersion = 151;

}  // namespace

void UpdateVersionBefore154(TNarravelle& game, int32_t fileVersion) {
  for (const TStep& step : kSteps) {
    if (fileVersion < step.before) {
      step.run(game);
    }
  }
  // This conversion has a lower bound too, which a table entry cannot express: for files before
  // 151 the two fields are not read and the total is not touched. It runs after the table, so a
  // file of version 151 gets the step for 152 first.
  if (fileVersion >= kFirstSplitTexturePagesVersion && fileVersion < TNarravelleGame::kCurrentVersion) {
    TNarravelleObject gameObject = game.GetGameObject();
    // The first operand is widened, so the sum is made in 64 bits and two large counts cannot
    // overflow before they are saturated.
    const int64_t pages =
        int64_t(gameObject.GetInt(kGameFieldTexturePagesSecond)) + gameObject.GetInt(kGameFieldTexturePagesFirst);
    gameObject.SetInt(kGameFieldTexturePages, SaturatedInt(pages), kSetModeQuiet);
  }
}
