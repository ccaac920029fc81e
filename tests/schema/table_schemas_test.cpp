/*
 * Sets up the table descriptions for many file versions and checks which fields they register, how
 * they flag them and how they lay them out. SetupAllTableDescriptions takes the version of a file
 * and the current version and changes process-wide descriptions, which the getters in kTables then
 * return; most tests go through that list after a setup. The fixture puts the current version back
 * before and after each test, because a setup stays in force until the next one. A text dump of
 * the schemas lets them be compared between setups.
 */
#include "schema/table_schemas.h"

#include "data/table_description.h"
#include "data/value.h"
#include "schema/field_ids.h"
#include "schema/record_callbacks.h"
#include "schema/table_ids.h"
#include "support/log_capture.h"

#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The cases below that use versions 150 to 153, or fields that end at 154, are tied to this value:
// a new current version changes which fields count as obsolete or absent.
constexpr int32_t kCurrentVersion = 154;

using TGetter = TTableDescription& (*)();

// Holds a getter rather than a reference, so each use asks for the description of the latest
// setup. The getter's address also identifies the table where the name callbacks are compared.
struct TTableCase {
  const char* name;
  TGetter description;
  // Counted over all file versions together, since one version alone need not register each field.
  size_t fieldCount;
};

// Every description with the number of fields its schema lists.
const TTableCase kTables[] = {
    {"Game", GetGameTableDescription, 121},
    {"Characters", GetCharactersTableDescription, 50},
    {"Interfaces", GetInterfacesTableDescription, 25},
    {"Buttons", GetButtonsTableDescription, 19},
    {"Fonts", GetFontsTableDescription, 9},
    {"Scenes", GetScenesTableDescription, 24},
    {"Points", GetPointsTableDescription, 3},
    {"Objects", GetObjectsTableDescription, 24},
    {"Actions", GetActionsTableDescription, 4},
    {"ActionParts", GetActionPartsTableDescription, 8},
    {"Animations", GetAnimationsTableDescription, 19},
    {"Conditions", GetConditionsTableDescription, 8},
    {"Dialogs", GetDialogsTableDescription, 1},
    {"DialogParts", GetDialogPartsTableDescription, 13},
    {"Sprites", GetSpritesTableDescription, 1},
    {"Texts", GetTextsTableDescription, 1},
    {"Cursors", GetCursorsTableDescription, 5},
    {"CommentSets", GetCommentSetsTableDescription, 2},
    {"Outfits", GetOutfitsTableDescription, 25},
    {"Languages", GetLanguagesTableDescription, 0},
    {"TextLanguages", GetTextLanguagesTableDescription, 3},
    {"Values", GetValuesTableDescription, 6},
    {"Loadings", GetLoadingsTableDescription, 4},
    {"Particles", GetParticlesTableDescription, 53},
    {"ParticleContainers", GetParticleContainersTableDescription, 4},
    {"ActiveTexts", GetActiveTextsTableDescription, 12},
    {"ActiveActions", GetActiveActionsTableDescription, 6},
    {"ActiveAnimations", GetActiveAnimationsTableDescription, 16},
    {"CommentSetEntries", GetCommentSetEntriesTableDescription, 2},
    {"AnimationFrames", GetAnimationFramesTableDescription, 5},
    {"WaySystems", GetWaySystemsTableDescription, 2},
    {"Scripts", GetScriptsTableDescription, 2},
    {"InterfaceClasses", GetInterfaceClassesTableDescription, 1},
    {"ActionAreas", GetActionAreasTableDescription, 2},
    {"AreaActions", GetAreaActionsTableDescription, 3},
    {"ScriptVariables", GetScriptVariablesTableDescription, 5},
    {"Models", GetModelsTableDescription, 2},
    {"Spare", GetSpareTableDescription, 3},
};

// Walks the registered fields and returns null for an unknown id. A lookup such as GetFieldType
// logs a warning in that case, so it is unsuited to asking whether a field is there.
const TFieldDescription* FindRegistered(const TTableDescription& description, int32_t fieldId) {
  for (size_t i = 0; i < description.GetFieldCount(); ++i) {
    if (description.GetFieldAt(i).GetFieldId() == fieldId) {
      return &description.GetFieldAt(i);
    }
  }
  return nullptr;
}

// Everything the descriptions show, as text, to compare whole schemas.
std::string DescribeSchemas() {
  // Includes what a reused description could carry over from earlier use: the selected fields, the
  // permuted flag, both layouts and the offsets. Callbacks go in as 1 or 0, for set or null.
  std::ostringstream out;
  for (const TTableCase& table : kTables) {
    const TTableDescription& d = table.description();
    out << table.name << " versions " << d.GetFileVersion() << "/" << d.GetCurrentVersion() << " blocks "
        << d.GetCurrentBlockSize() << "," << d.GetCurrentValueSize() << "," << d.GetObsoleteBlockSize() << " permuted "
        << d.IsPermuted() << " selected " << d.GetSelectedFields().size() << " names "
        << (d.GetDefaultNameCallback() != nullptr) << (d.GetDisplayNameCallback() != nullptr) << "\n layout";
    for (const TSlotLayoutEntry& slot : d.GetCurrentLayout()) {
      out << " " << slot.type << "@" << slot.offset << "/" << slot.valueOffset;
    }
    out << "\n obsolete";
    if (const auto obsolete = d.GetObsoleteLayout()) {
      for (const TSlotLayoutEntry& slot : *obsolete) {
        out << " " << slot.type << "@" << slot.offset;
      }
    }
    out << "\n fields";
    for (size_t i = 0; i < d.GetFieldCount(); ++i) {
      const TFieldDescription& field = d.GetFieldAt(i);
      // Each entry reads id:type:linked table:storage@offset, followed by "o" for obsolete and "p"
      // for in the file version. "!index" is added when the lookup by id does not lead back to
      // this same entry.
      out << " " << field.GetFieldId() << ":" << field.GetValueType() << ":" << field.GetLinkedTableId() << ":"
          << field.GetStorageKind() << "@" << field.GetOffset() << (field.IsObsolete() ? "o" : "")
          << (field.IsInFileVersion() ? "p" : "") << (d.LookUpField(field.GetFieldId()) == &field ? "" : "!index");
    }
    out << "\n";
  }
  return out.str();
}

// The descriptions are process-wide: every test starts and ends with them set
// up for the current version, as the game project keeps them.
class TableSchemas : public testing::Test {
 protected:
  void SetUp() override { SetupAllTableDescriptions(kCurrentVersion, kCurrentVersion); }
  // Tests leave old versions set up, and the next test in the process may belong to another suite.
  void TearDown() override { SetupAllTableDescriptions(kCurrentVersion, kCurrentVersion); }
};

}  // namespace

TEST_F(TableSchemas, EveryTableRegistersTheFieldsOfItsSchema) {
  // No single file version has every field; over all versions each table
  // registers each of its fields.
  std::vector<std::set<int32_t>> seen(std::size(kTables));
  for (int32_t version = 1; version <= kCurrentVersion; ++version) {
    SetupAllTableDescriptions(version, kCurrentVersion);
    for (size_t t = 0; t < std::size(kTables); ++t) {
      const TTableDescription& description = kTables[t].description();
      for (size_t i = 0; i < description.GetFieldCount(); ++i) {
        // A set, so a field registered by many versions counts once.
        seen[t].insert(description.GetFieldAt(i).GetFieldId());
      }
    }
  }
  size_t total = 0;
  for (size_t t = 0; t < std::size(kTables); ++t) {
    EXPECT_EQ(seen[t].size(), kTables[t].fieldCount) << kTables[t].name;
    total += seen[t].size();
  }
  // The counts from Game to Models add up to 490; the other 3 are the fields of Spare, which
  // shares its table id with the game record.
  EXPECT_EQ(total, 490u + 3u);
}

TEST_F(TableSchemas, ClassifiesFieldsByFileVersion) {
  // Two questions make the four classes: does the file version have the field, and does the
  // current version? Both is present, the current one alone is not in file, the file alone is
  // obsolete, neither is absent.
  enum TClass { kAbsent, kPresent, kNotInFile, kObsolete };
  struct Case {
    int32_t fileVersion;
    TGetter description;
    int32_t fieldId;
    TClass expected;
  };
  // Ranges in the row comments include their start and leave out their end: a field of 23 to 32 is
  // obsolete at 31 and absent at 32. With two ranges the later start decides, so 99 and 116 give
  // not in file at 100 and present at 116. A field that ends at 154 is obsolete for a file of
  // version 153 and absent for a current one.
  const Case cases[] = {
      {kCurrentVersion, GetCharactersTableDescription, kCharacterFieldTexts, kAbsent},  // project 23 to 32
      {30, GetCharactersTableDescription, kCharacterFieldTexts, kObsolete},
      {31, GetCharactersTableDescription, kCharacterFieldTexts, kObsolete},
      {32, GetCharactersTableDescription, kCharacterFieldTexts, kAbsent},
      {kCurrentVersion, GetCharactersTableDescription, kCharacterFieldNameText, kPresent},
      {22, GetCharactersTableDescription, kCharacterFieldNameText, kNotInFile},
      // Project and savegame files: the later of the two starts counts.
      {kCurrentVersion, GetGameTableDescription, kGameFieldSceneChangeDuration, kPresent},  // 17 and 47
      {30, GetGameTableDescription, kGameFieldSceneChangeDuration, kNotInFile},
      {46, GetGameTableDescription, kGameFieldSceneChangeDuration, kNotInFile},
      {47, GetGameTableDescription, kGameFieldSceneChangeDuration, kPresent},
      {100, GetGameTableDescription, kGameFieldActionTextMode, kNotInFile},  // 99 and 116
      {116, GetGameTableDescription, kGameFieldActionTextMode, kPresent},
      {148, GetCharactersTableDescription, kCharacterFieldInteractionPoint, kNotInFile},  // 149 and 148
      {149, GetCharactersTableDescription, kCharacterFieldInteractionPoint, kPresent},
      {150, GetGameTableDescription, kGameFieldSubtitleFont, kNotInFile},  // 151 and 150 to 151
      {151, GetGameTableDescription, kGameFieldSubtitleFont, kPresent},
      {99, GetInterfacesTableDescription, kInterfaceField586, kAbsent},  // 99 to 114 and 100 to 114
      {100, GetInterfacesTableDescription, kInterfaceField586, kObsolete},
      {113, GetInterfacesTableDescription, kInterfaceField586, kObsolete},
      {kCurrentVersion, GetInterfacesTableDescription, kInterfaceField586, kAbsent},
      // Fields that end just before the current version.
      {150, GetGameTableDescription, kGameFieldTexturePagesFirst, kAbsent},  // 151 to 154
      {153, GetGameTableDescription, kGameFieldTexturePagesFirst, kObsolete},
      {kCurrentVersion, GetGameTableDescription, kGameFieldTexturePagesFirst, kAbsent},
      {153, GetGameTableDescription, kGameFieldTexturePages, kNotInFile},
      {141, GetOutfitsTableDescription, kOutfitField709, kObsolete},
      {kCurrentVersion, GetOutfitsTableDescription, kOutfitField709, kAbsent},
      {151, GetParticlesTableDescription, kParticleFieldOldSourceX, kObsolete},
      {151, GetParticlesTableDescription, kParticleFieldSourceX, kNotInFile},
      {152, GetParticlesTableDescription, kParticleFieldSourceX, kPresent},
      // Savegame-only fields follow their savegame range.
      {50, GetGameTableDescription, kGameField475, kObsolete},  // savegames before 99
      {kCurrentVersion, GetGameTableDescription, kGameField475, kAbsent},
      {40, GetValuesTableDescription, kValueField376, kObsolete},  // savegames 37 to 43
      {43, GetValuesTableDescription, kValueField376, kAbsent},
      {132, GetScriptVariablesTableDescription, kScriptVariableFieldValue, kNotInFile},
      {133, GetScriptVariablesTableDescription, kScriptVariableFieldValue, kPresent},
      // Models: its fields stay current although the table ends at 143.
      {100, GetModelsTableDescription, kModelFieldFile, kNotInFile},
      {kCurrentVersion, GetModelsTableDescription, kModelFieldFile, kPresent},
      {kCurrentVersion, GetSpareTableDescription, kSpareField38, kPresent},
  };
  for (const Case& c : cases) {
    SetupAllTableDescriptions(c.fileVersion, kCurrentVersion);
    const TFieldDescription* field = FindRegistered(c.description(), c.fieldId);
    TClass actual = kAbsent;
    if (field != nullptr) {
      // Obsolete is asked first, so a field with both flags counts as obsolete.
      actual = field->IsObsolete() ? kObsolete : (field->IsInFileVersion() ? kPresent : kNotInFile);
    }
    EXPECT_EQ(actual, c.expected) << "field " << c.fieldId << " in version " << c.fileVersion;
  }
}

TEST_F(TableSchemas, CurrentVersionAfterAnOldOneLeavesNoObsoleteField) {
  SetupAllTableDescriptions(30, kCurrentVersion);
  // Makes sure the old version really leaves something to clear: version 30 still has the
  // character texts field. Otherwise the zero sizes below would prove nothing.
  EXPECT_GT(GetCharactersTableDescription().GetObsoleteBlockSize(), 0);

  SetupAllTableDescriptions(kCurrentVersion, kCurrentVersion);
  for (const TTableCase& table : kTables) {
    const TTableDescription& description = table.description();
    EXPECT_EQ(description.GetObsoleteBlockSize(), 0) << table.name;
    for (size_t i = 0; i < description.GetFieldCount(); ++i) {
      const TFieldDescription& field = description.GetFieldAt(i);
      EXPECT_FALSE(field.IsObsolete()) << table.name << " field " << field.GetFieldId();
      // With equal file and current versions no field can be in one and missing from the other, so
      // each registered field must be in the file.
      EXPECT_TRUE(field.IsInFileVersion()) << table.name << " field " << field.GetFieldId();
    }
  }
}

TEST_F(TableSchemas, EveryFieldIsFoundByIdOnItsOwnDescription) {
  // Descriptions that share a table id (the game record and the spare one,
  // Scripts and ScriptVariables) must still find each of their own fields.
  for (int32_t version : {40, 100, kCurrentVersion}) {
    // Versions 40 and 100 have obsolete fields registered as well, such as kValueField376 at 40
    // and kInterfaceField586 at 100, so the lookup is tried on these too.
    SetupAllTableDescriptions(version, kCurrentVersion);
    TLogCapture log;
    for (const TTableCase& table : kTables) {
      const TTableDescription& description = table.description();
      for (size_t i = 0; i < description.GetFieldCount(); ++i) {
        const TFieldDescription& field = description.GetFieldAt(i);
        // Compares addresses, since a lookup that strayed to a description with the same table id
        // could still return a field of the right id.
        EXPECT_EQ(&description.GetField(field.GetFieldId()), &field) << table.name << " field " << field.GetFieldId();
      }
    }
    EXPECT_TRUE(log.Warnings().empty()) << "version " << version;
  }
}

TEST_F(TableSchemas, ScriptVariablesUseTheTableIdOfScripts) {
  const TTableDescription& variables = GetScriptVariablesTableDescription();
  EXPECT_EQ(variables.GetTableId(), kTableScripts);
  EXPECT_EQ(variables.GetXMLNameId(), 693);
  // The table id cannot tell the two descriptions apart, so each must resolve its own field: the
  // value here, the script text on Scripts below.
  EXPECT_EQ(variables.GetFieldType(kScriptVariableFieldValue), eValueString);
  EXPECT_EQ(GetScriptsTableDescription().GetFieldType(kScriptFieldText), eValueString);
}

TEST_F(TableSchemas, SpareDescriptionSharesTheGameRecordsTableId) {
  const TTableDescription& spare = GetSpareTableDescription();
  EXPECT_EQ(spare.GetTableId(), kTableGame);
  EXPECT_EQ(spare.GetXMLNameId(), 37);
  EXPECT_EQ(spare.GetFieldType(kSpareField38), eValueLinkList);
  EXPECT_EQ(spare.GetFieldType(kSpareField57), eValueInt);

  TLogCapture log;
  // The field id that Spare resolves is unknown to the game description, although both have
  // kTableGame. An unknown field gives the type -1 and one warning rather than a failure.
  EXPECT_EQ(GetGameTableDescription().GetFieldType(kSpareField38), -1);
  EXPECT_EQ(log.Warnings(), std::vector<std::string>{"Tried to access invalid field. Field T38 (id: 38) does not exist "
                                                     "in table T116 (id: 116)."});
}

TEST_F(TableSchemas, OnlyTextsActionPartsAndLanguagesCarryNameCallbacks) {
  for (const TTableCase& table : kTables) {
    const TTableDescription& description = table.description();
    TDisplayNameCallback display = description.GetDisplayNameCallback();
    TDefaultNameCallback defaultName = description.GetDefaultNameCallback();
    // The callbacks themselves are compared, not just whether one is set, so swapping the two
    // display functions would fail.
    if (table.description == GetTextsTableDescription) {
      EXPECT_EQ(display, GetTextDisplayName);
    } else if (table.description == GetActionPartsTableDescription) {
      EXPECT_EQ(display, GetActionPartDisplayName);
    } else {
      EXPECT_EQ(display, nullptr) << table.name;
    }
    EXPECT_EQ(defaultName, table.description == GetLanguagesTableDescription ? GetLanguageDefaultName : nullptr)
        << table.name;
  }
}

TEST_F(TableSchemas, EachVersionGetsBackTheDescriptionsItsSetupBuilt) {
  // Drops descriptions kept from earlier setups, the one in SetUp included, so the first loop
  // records freshly built ones as the reference.
  ForgetKeptTableDescriptionsForTesting();
  const int32_t versions[] = {30, 113, 140, kCurrentVersion};
  std::map<int32_t, std::string> built;
  for (int32_t version : versions) {
    SetupAllTableDescriptions(version, kCurrentVersion);
    // Kept as text because the next setup changes the process-wide descriptions; a reference would
    // show the later version.
    built[version] = DescribeSchemas();
  }
  // Loads of one version and another in turn, each leaving its descriptions
  // with fields selected and permuted (as writing a file does).
  for (int32_t version : {113, 30, kCurrentVersion, 140, 113, 140, 30}) {
    SetupAllTableDescriptions(version, kCurrentVersion);
    // Compared before the fields are selected and permuted, so the changes made on one visit are
    // met on the next visit to that version. 113, 30 and 140 come up twice: the second time, the
    // leftovers must be gone.
    EXPECT_EQ(DescribeSchemas(), built[version]) << "version " << version;
    for (const TTableCase& table : kTables) {
      table.description().SelectFields(false, false, false);
      table.description().PermuteFields(table.description().GetXMLNameId());
    }
  }
  // If the dump could not tell versions apart, the comparisons above would pass whatever the setup
  // did.
  EXPECT_NE(built[30], built[113]);
  EXPECT_NE(built[113], built[140]);
}
