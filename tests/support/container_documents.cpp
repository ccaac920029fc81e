/*
 * Saves containers to text and checks loaded ones against the originals, reporting differences as
 * test failures. The comparison walks the expected container: first the game record, then each
 * table that the kind of document stores, object by object and field by field, and last the link
 * records. A separate check needs only one container and rebuilds its link records from the links
 * themselves. Fields and tables that the document kind does not hold are skipped, since a load
 * could not bring them back.
 */
#include "support/container_documents.h"

#include "data/data_group.h"
#include "data/field_description.h"
#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "data/table.h"
#include "data/table_description.h"
#include "data/value.h"
#include "data/xml_writer.h"
#include "support/container_bytes.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Whether a document of the kind holds the field of a table of the description.
bool IsHeld(const TTableDescription& description, const TFieldDescription& field, bool savegame) {
  // The storage kind is tested here as well as in the table loop of ExpectSameContents, because
  // the game record comes here without passing that loop.
  return IsStorageFor(description.GetStorageKind(), savegame) && field.IsStoredIn(savegame) && !field.IsObsolete() &&
         field.IsInFileVersion();
}

// An empty link read from a file carries the id of its field, one that was
// never set carries none: both link nothing.
bool SameLink(const TLink& a, const TLink& b) {
  // A link to anything has no target either, but it is not empty. It therefore falls through to
  // the full comparison and differs from an empty link.
  const bool emptyA = a.GetTarget().IsNone() && !a.IsAny();
  const bool emptyB = b.GetTarget().IsNone() && !b.IsAny();
  return emptyA && emptyB ? true : a == b;
}

// The fields come from the description of expected and are used to address both objects, so both
// must belong to the same table. A failed assertion ends only this call; the caller goes on with
// the next object.
void ExpectSameValues(const TNarravelleObject& expected, const TNarravelleObject& actual, bool savegame) {
  const TTableDescription& description = *expected.GetTableDescription();
  for (size_t i = 0; i < description.GetFieldCount(); ++i) {
    const TFieldDescription& field = description.GetFieldAt(i);
    if (!IsHeld(description, field, savegame)) continue;
    void* a = expected.GetDataGroup()->GetValueAddress(field);
    void* b = actual.GetDataGroup()->GetValueAddress(field);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    // The addresses are untyped, so the value type of the field decides how they may be read.
    // Links are taken out first because CompareValues would not get the tolerance for empty links
    // that SameLink gives.
    if (field.GetValueType() == eValueLink) {
      EXPECT_TRUE(SameLink(GetLinkValue(a), GetLinkValue(b))) << "field " << field.GetFieldId();
    } else if (field.GetValueType() == eValueLinkList) {
      // In stored order, not only as the same set.
      EXPECT_TRUE(GetLinkListValue(a) == GetLinkListValue(b)) << "field " << field.GetFieldId();
    } else {
      EXPECT_EQ(CompareValues(field.GetValueType(), a, b), 0) << "field " << field.GetFieldId();
    }
  }
}

std::vector<TLinkRecord> Sorted(std::vector<TLinkRecord> records) {
  std::sort(records.begin(), records.end());
  return records;
}

}  // namespace

std::string SaveDocument(TNarravelle& container, bool savegame) {
  TXMLStringWriter writer;
  // A failed save is reported without stopping, so the caller still gets whatever text the writer
  // holds.
  EXPECT_TRUE(container.Save(savegame, writer, nullptr));
  const TMemoryBuffer& buffer = writer.GetBuffer();
  return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

std::string WriteDocument(const std::string& path, const std::string& text) {
  WriteFileBytes(path, TBytes(text.begin(), text.end()));
  return path;
}

void ExpectSameContents(const TNarravelle& expected, const TNarravelle& actual, bool savegame) {
  {
    SCOPED_TRACE("game record");
    ExpectSameValues(expected.GetGameObject(), actual.GetGameObject(), savegame);
  }
  if (!savegame) {
    EXPECT_EQ(actual.GetRootValue53(), expected.GetRootValue53());
    EXPECT_EQ(actual.GetRootValue54(), expected.GetRootValue54());
  }
  for (const TTable* table : expected.GetOrderedTables()) {
    if (!IsStorageFor(table->GetDescription()->GetStorageKind(), savegame)) continue;
    TTable* other = nullptr;
    ASSERT_TRUE(actual.GetTable(table->GetTableId(), other));
    if (!savegame) {
      EXPECT_EQ(other->GetStoredMark(), table->GetStoredMark());
    }
    TObjectList objects;
    table->GetObjects(objects, false);
    // Objects are looked up from the expected side only, so surplus ones in actual show up just
    // through this count. For a savegame it is compared for runtime tables alone; in other tables
    // actual may hold a different number.
    if (!savegame || table->IsRuntimeTable()) {
      EXPECT_EQ(other->GetObjectCount(), table->GetObjectCount());
    }
    for (const auto& object : objects) {
      SCOPED_TRACE(testing::Message() << "table " << table->GetTableId() << ", object " << object->GetId().objectId);
      TNarravelleObject read;
      // Objects are matched by id and not by position. A missing one ends the whole comparison, as
      // there is nothing to read the values from.
      ASSERT_TRUE(other->GetObject(object->GetId().objectId, read, true));
      EXPECT_EQ(read.GetName(), object->GetName());
      EXPECT_EQ(read.GetSortIndex(), object->GetSortIndex());
      EXPECT_EQ(read.GetParentId(), object->GetParentId());
      EXPECT_EQ(read.GetParentFieldId(), object->GetParentFieldId());
      ExpectSameValues(*object, read, savegame);
    }
  }
  // Both lists are sorted first, so the order in which a load added the records does not matter,
  // while a missing or doubled record does.
  EXPECT_TRUE(Sorted(actual.GetLinkRecordList()) == Sorted(expected.GetLinkRecordList()));
}

// Owning links are checked against the parent and parent field of their target and must have no
// record. Plain links are collected as source, target and field: two equal links in one field need
// two records.
void ExpectLinkRecordsMatchLinks(const TNarravelle& container) {
  std::vector<TLinkRecord> scanned;
  auto scan = [&scanned, &container](const TNarravelleObject& object) {
    const TTableDescription& description = *object.GetTableDescription();
    for (size_t i = 0; i < description.GetFieldCount(); ++i) {
      const TFieldDescription& field = description.GetFieldAt(i);
      TLinkList links;
      object.GetDataGroup()->GetLinks(field, links);
      for (const TLink& link : links) {
        if (link.IsAny() || link.GetTarget().IsNone()) {
          continue;
        }
        SCOPED_TRACE(testing::Message() << "table " << object.GetId().tableId << ", object " << object.GetId().objectId
                                        << ", field " << field.GetFieldId() << ", target " << link.GetTarget().tableId
                                        << "/" << link.GetTarget().objectId);
        // Every link leads to a live object; an owned one names its holder.
        const TNarravelleObject* target = container.FindObject(link.GetTarget());
        // Reported without stopping, so one run shows every broken link. A plain link to a missing
        // object is still collected below and still needs its record.
        EXPECT_NE(target, nullptr) << (link.IsOwning() ? "owning" : "plain") << " link to a missing object";
        if (link.IsOwning()) {
          if (target != nullptr) {
            EXPECT_EQ(target->GetParentId(), object.GetId());
            EXPECT_EQ(target->GetParentFieldId(), field.GetFieldId());
          }
        } else {
          scanned.push_back({object.GetId(), link.GetTarget(), field.GetFieldId()});
        }
      }
    }
  };
  scan(container.GetGameObject());
  for (const TTable* table : container.GetOrderedTables()) {
    TObjectList objects;
    table->GetObjects(objects, false);
    for (const auto& object : objects) scan(*object);
  }
  // Only the scanned side is sorted, so this also requires the container to keep its own records
  // in sorted order.
  EXPECT_TRUE(Sorted(scanned) == container.GetLinkRecordList());
}
