/*
 * Checks how TTableDescription turns registered fields into a row layout and chooses fields for a
 * file. Reset sets the file version and the current version and has to come before AddField, which
 * uses both to place a field in the current block, place it in the obsolete block or leave it out.
 * Lookup by id, the seeded permutation, SelectFields and IsStoredIn are tested on descriptions
 * built this way. A version range includes its start and excludes its end, and -1 leaves a side
 * open.
 */
#include "data/table_description.h"

#include "data/file.h"
#include "data/value.h"
#include "support/log_capture.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The cases below depend on this number: a range that ends at 154 is already over in the current
// version.
constexpr int32_t kCurrentVersion = 154;

// Reads the fields by position, so it shows the order that PermuteFields leaves behind.
std::vector<int32_t> FieldOrder(const TTableDescription& description) {
  std::vector<int32_t> ids;
  for (size_t i = 0; i < description.GetFieldCount(); ++i) {
    ids.push_back(description.GetFieldAt(i).GetFieldId());
  }
  return ids;
}

// Shows the result of the last SelectFields call, which therefore has to come first.
std::vector<int32_t> SelectedIds(const TTableDescription& description) {
  std::vector<int32_t> ids;
  for (const TFieldDescription* field : description.GetSelectedFields()) {
    ids.push_back(field->GetFieldId());
  }
  return ids;
}

}  // namespace

TEST(TableDescription, AddFieldClassifiesByFileVersion) {
  // The four outcomes of asking whether a field belongs to the file version and to the current
  // one. A field from 1 to 50 is obsolete for a file of version 40, since only the file has it,
  // and absent for one of version 60, since neither has it.
  enum TState { kAbsent, kCurrentPresent, kCurrentNotPresent, kObsolete };
  struct Case {
    const char* what;
    int32_t fileVersion;
    TFieldDescription field;
    TState expected;
  };
  // With two ranges the first is for projects and the second for savegames, and a field of one
  // kind uses only its own. A field of both kinds merges them: starts 1 and 43 give 43, so version
  // 30 is too early and 43 is in. If either start or either end is open, that side of the merged
  // range is open.
  const Case cases[] = {
      {"open range", 40, TFieldDescription(600, eValueInt, -1, -1), kCurrentPresent},
      {"dropped before the current version", 40, TFieldDescription(600, eValueInt, 1, 50), kObsolete},
      {"dropped before the file version too", 60, TFieldDescription(600, eValueInt, 1, 50), kAbsent},
      {"added after the file version", 40, TFieldDescription(600, eValueInt, 60, -1), kCurrentNotPresent},
      {"until the current version", 153, TFieldDescription(600, eValueInt, 1, 154), kObsolete},
      {"kind 2 takes the later start", 30, TFieldDescription(600, eValueInt, eStorageBoth, 1, -1, 43, -1),
       kCurrentNotPresent},
      {"kind 2 after the later start", 43, TFieldDescription(600, eValueInt, eStorageBoth, 1, -1, 43, -1),
       kCurrentPresent},
      {"kind 2 open when one start is open", 10, TFieldDescription(600, eValueInt, eStorageBoth, -1, -1, 43, -1),
       kCurrentPresent},
      {"kind 2 takes the later end", 40, TFieldDescription(600, eValueInt, eStorageBoth, 1, 50, 1, 60), kObsolete},
      {"kind 2 open end wins", 40, TFieldDescription(600, eValueInt, eStorageBoth, 1, 50, 1, -1), kCurrentPresent},
      {"savegame range for kind 1", 40, TFieldDescription(600, eValueInt, eStorageSavegame, 1, 20, 30, -1),
       kCurrentPresent},
      {"project range for kind 0", 40, TFieldDescription(600, eValueInt, eStorageProject, 1, 20, 30, -1), kAbsent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTableDescription description(500, 90, 1, -1);
    description.Reset(c.fileVersion, kCurrentVersion);
    // Registered first so that the int needs padding in the current block: the bool takes byte 0,
    // the int starts at 4 and the block ends at 8. An obsolete int leaves the bool alone in a
    // block of 1 byte.
    description.AddField(TFieldDescription(601, eValueBool, -1, -1));
    description.AddField(c.field);
    if (c.expected == kAbsent) {
      // Only the bool is left. Looking up field 600 would give no real field, so the case ends
      // here.
      EXPECT_EQ(description.GetFieldCount(), 1u);
      continue;
    }
    ASSERT_EQ(description.GetFieldCount(), 2u);
    const TFieldDescription& field = description.GetField(600);
    EXPECT_EQ(field.GetFieldId(), 600);
    EXPECT_EQ(field.IsObsolete(), c.expected == kObsolete);
    EXPECT_EQ(field.IsInFileVersion(), c.expected != kCurrentNotPresent);
    // The int lives after the bool in the current block, or alone in the
    // obsolete block.
    EXPECT_EQ(field.GetOffset(), c.expected == kObsolete ? 0 : 4);
    EXPECT_EQ(description.GetCurrentBlockSize(), c.expected == kObsolete ? 1 : 8);
    EXPECT_EQ(description.GetObsoleteBlockSize(), c.expected == kObsolete ? 4 : 0);
    // Without an obsolete field there is no obsolete layout, and a caller must be ready for null.
    EXPECT_EQ(description.GetObsoleteLayout() != nullptr, c.expected == kObsolete);
  }
}

TEST(TableDescription, SlotsAreAlignedForTheirType) {
  TTableDescription description(500, 90, 1, -1);
  description.Reset(kCurrentVersion, kCurrentVersion);
  // A bool stands before each wider type up to the rectangle, so a layout that simply put the
  // slots end to end would break their alignment.
  const int32_t types[] = {eValueBool, eValueString, eValueBool, eValuePoint, eValueBool, eValueRect, eValueInt};
  int32_t fieldId = 600;
  for (int32_t type : types) {
    description.AddField(TFieldDescription(fieldId++, type, -1, -1));
  }
  int32_t end = 0;
  for (size_t i = 0; i < description.GetFieldCount(); ++i) {
    const TFieldDescription& field = description.GetFieldAt(i);
    SCOPED_TRACE(field.GetFieldId());
    EXPECT_EQ(field.GetOffset() % GetValueAlignment(field.GetValueType()), 0);
    // Padding may leave a gap between two slots, but a slot must not begin before the previous one
    // has ended.
    EXPECT_GE(field.GetOffset(), end);
    end = field.GetOffset() + GetValueSize(field.GetValueType());
  }
  // The block ends with its last slot; no padding is added behind it.
  EXPECT_EQ(description.GetCurrentBlockSize(), end);
  EXPECT_EQ(description.GetCurrentLayout().size(), 7u);
}

TEST(TableDescription, LookupOfAFieldItDoesNotHoldWarns) {
  TTableDescription scripts(650, 30, 100, -1);
  TTableDescription variables(693, 30, eStorageSavegame, -1, -1, 133, -1);
  scripts.Reset(kCurrentVersion, kCurrentVersion);
  scripts.AddField(TFieldDescription(651, eValueString, -1, -1));
  scripts.AddField(TFieldDescription(652, eValueInt, -1, -1));
  variables.Reset(kCurrentVersion, kCurrentVersion);
  variables.AddField(TFieldDescription(696, eValueInt, eStorageSavegame, -1, -1, -1, -1));
  variables.AddField(TFieldDescription(697, eValueString, eStorageSavegame, -1, -1, -1, -1));

  // Both descriptions carry table id 30: each still finds only its own fields.
  EXPECT_EQ(variables.GetField(696).GetFieldId(), 696);
  EXPECT_EQ(scripts.GetFieldType(652), eValueInt);

  struct Case {
    int32_t fieldId;
    std::string warning;
  };
  // Field 697 exists, but only in the other description with the same table id, so it has to be
  // missing here. An id outside the known names, such as -1 or 100000, leaves the name empty,
  // which explains the two spaces in the text.
  const Case cases[] = {
      {697, "Tried to access invalid field. Field T697 (id: 697) does not exist in table T650 (id: 650)."},
      {696, "Tried to access invalid field. Field T696 (id: 696) does not exist in table T650 (id: 650)."},
      {-1, "Tried to access invalid field. Field  (id: -1) does not exist in table T650 (id: 650)."},
      {744, "Tried to access invalid field. Field T744 (id: 744) does not exist in table T650 (id: 650)."},
      {100000, "Tried to access invalid field. Field  (id: 100000) does not exist in table T650 (id: 650)."},
  };
  for (const Case& c : cases) {
    TLogCapture log;
    // A failed lookup still returns a field that can be read. Its type, id and offset are all -1,
    // so a caller has to check one of them before using it.
    const TFieldDescription& field = scripts.GetField(c.fieldId);
    EXPECT_EQ(field.GetValueType(), -1);
    EXPECT_EQ(field.GetFieldId(), -1);
    EXPECT_EQ(field.GetLinkedTableId(), -2);
    EXPECT_EQ(field.GetOffset(), -1);
    EXPECT_EQ(scripts.GetFieldType(c.fieldId), -1);
    // The same text comes twice because GetField and GetFieldType each warn once.
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{c.warning, c.warning}));
  }
}

TEST(TableDescription, PermuteFieldsWithKnownSeeds) {
  struct Case {
    int32_t seed;
    std::vector<int32_t> registered;
    std::vector<int32_t> permuted;
  };
  // The expected orders are fixed results for given seeds, so a change to the way fields are
  // shuffled fails here. Lists with one field or none keep their order but still count as
  // permuted.
  const Case cases[] = {
      {104, {145, 146, 147}, {147, 146, 145}},
      {0, {610, 611, 612, 613}, {612, 613, 610, 611}},
      {7, {620, 621}, {621, 620}},
      {7, {630}, {630}},
      {7, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    TTableDescription description(500, 90, 1, -1);
    description.Reset(kCurrentVersion, kCurrentVersion);
    for (int32_t id : c.registered) {
      description.AddField(TFieldDescription(id, eValueInt, -1, -1));
    }
    description.PermuteFields(c.seed);
    EXPECT_TRUE(description.IsPermuted());
    EXPECT_EQ(FieldOrder(description), c.permuted);
    // A second call changes nothing, even with another seed; the order is settled until the next
    // Reset.
    description.PermuteFields(c.seed + 1);
    EXPECT_EQ(FieldOrder(description), c.permuted);
    // Lookups by id follow the new positions.
    TLogCapture log;
    // The fields have moved, so a lookup that still used the registration positions would return
    // the wrong id or warn.
    for (int32_t id : c.registered) {
      EXPECT_EQ(description.GetField(id).GetFieldId(), id);
    }
    EXPECT_TRUE(log.Warnings().empty());
    description.Reset(kCurrentVersion, kCurrentVersion);
    EXPECT_FALSE(description.IsPermuted());
  }
}

TEST(TableDescription, SelectFieldsByFileKindAndVersion) {
  TTableDescription both(500, 90, 1, -1);
  // With file version 40, field 644 (1 to 50) is obsolete, and field 645 (from 60) is current but
  // not in the file. That is why 645 appears in none of the selections below.
  both.Reset(40, kCurrentVersion);
  both.AddField(TFieldDescription(640, eValueInt, -1, -1));                             // project
  both.AddField(TFieldDescription(641, eValueLink, 3, -1, -1));                         // project link
  both.AddField(TFieldDescription(642, eValueInt, eStorageSavegame, -1, -1, -1, -1));   // savegame
  both.AddField(TFieldDescription(643, eValueLinkList, eStorageBoth, -1, -1, -1, -1));  // both
  both.AddField(TFieldDescription(644, eValueString, 1, 50));                           // obsolete
  both.AddField(TFieldDescription(645, eValueInt, eStorageBoth, 60, -1, 60, -1));       // not in version 40

  struct Case {
    bool savegame;
    bool linksOnly;
    bool withoutObsolete;
    std::vector<int32_t> selected;
  };
  // The three flags narrow the choice together. A project takes 640, 641, 643 and the obsolete
  // 644; links only leaves 641 and 643. A savegame takes 642 and 643, of which only 643 is a link.
  const Case cases[] = {
      {false, false, false, {640, 641, 643, 644}},
      {false, false, true, {640, 641, 643}},
      {false, true, false, {641, 643}},
      {true, false, false, {642, 643}},
      {true, true, true, {643}},
  };
  for (const Case& c : cases) {
    // The same description serves all cases, so each call has to start its selection afresh.
    both.SelectFields(c.savegame, c.linksOnly, c.withoutObsolete);
    EXPECT_EQ(SelectedIds(both), c.selected) << c.savegame << c.linksOnly << c.withoutObsolete;
  }

  // The table's own kind comes before that of its fields: field 646 is marked for both, yet a
  // savegame gets nothing from a project table.
  TTableDescription projectOnly(501, 91, eStorageProject, -1, -1, -1, -1);
  projectOnly.Reset(kCurrentVersion, kCurrentVersion);
  projectOnly.AddField(TFieldDescription(646, eValueInt, eStorageBoth, -1, -1, -1, -1));
  projectOnly.SelectFields(true, false, false);
  EXPECT_TRUE(projectOnly.GetSelectedFields().empty());
  projectOnly.SelectFields(false, false, false);
  EXPECT_EQ(SelectedIds(projectOnly), (std::vector<int32_t>{646}));
}

TEST(TableDescription, TableIsStoredByKindAndRange) {
  // The first pair of versions is for projects and the second for savegames. So 143 is already too
  // late for a project, while a savegame still holds the table at 144.
  TTableDescription models(705, 35, eStorageBoth, 140, 143, 140, 145);
  TTableDescription runtime(531, 24, eStorageSavegame, -1, -1, -1, -1);
  struct Case {
    const TTableDescription* table;
    bool savegame;
    int32_t version;
    bool stored;
  };
  const Case cases[] = {
      {&models, false, 142, true}, {&models, false, 143, false}, {&models, true, 144, true},
      {&models, true, 139, false}, {&runtime, true, 154, true},  {&runtime, false, 154, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.table->IsStoredIn(c.savegame, c.version), c.stored) << c.table->GetTableId() << " " << c.version;
    // The overload for a file takes the kind and the version from the file object and has to agree
    // with the direct call.
    TNedFile file;
    file.SetSavegame(c.savegame);
    file.SetVersions(c.version, -1);
    EXPECT_EQ(c.table->IsStoredIn(file), c.stored) << c.table->GetTableId() << " " << c.version;
  }
}
