// The data container: its tables, creating, copying and destroying objects, the link records, resetting run-time
// tables, and loading and saving documents.
#include "data/narravelle.h"

#include "data/composed_file_manager.h"
#include "data/data_group.h"
#include "data/file.h"
#include "data/load_save_progress_event.h"
#include "data/load_stop.h"
#include "data/project_file_reader.h"
#include "data/project_file_writer.h"
#include "data/table_description.h"
#include "data/utilities.h"
#include "data/xml_names.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include <wx/log.h>

namespace {

int32_t NextInstanceNumber() {
  static int32_t counter = 0;
  return ++counter;
}

// The target comes before the source, so that all records pointing at one object lie side by side
// and GetLinkRecords can find them by binary search. The tuple holds references into r and must
// not outlive it.
auto RecordKey(const TLinkRecord& r) {
  return std::tie(r.target.tableId, r.target.objectId, r.source.tableId, r.source.objectId, r.fieldId);
}

// The leading part of RecordKey. A list sorted by the whole key is therefore also sorted by this
// one; changing the order of one without the other breaks the search in GetLinkRecords.
auto TargetKey(const TObjectId& target) { return std::make_tuple(target.tableId, target.objectId); }

// Position of a table in the fixed save order; a table not in it sorts first.
int32_t SavePosition(int32_t tableId) {
  const auto* end = std::end(kFixedTableOrder);
  const auto* found = std::find(std::begin(kFixedTableOrder), end, tableId);
  return found == end ? -1 : int32_t(found - std::begin(kFixedTableOrder));
}

}  // namespace

// One object of a subtree to be copied, with the owned objects below it. It holds ids, so CopyNode
// looks each source up again when its turn comes.
struct TNarravelle::TCopyNode {
  TObjectId source;
  std::vector<TCopyNode> children;
};

bool operator<(const TLinkRecord& a, const TLinkRecord& b) { return RecordKey(a) < RecordKey(b); }

// The game record is not made here but by the first Reset. Until then Save fails and
// CopyContentsFrom refuses to work.
TNarravelle::TNarravelle(TTableDescription* gameDescription, int32_t currentVersion)
    : m_instanceNumber(NextInstanceNumber()), m_currentVersion(currentVersion), m_gameDescription(gameDescription) {}

TNarravelle::~TNarravelle() {
  Clear();
  // Clear has just set the flag back to false. It is raised again so that DeleteObject refuses any
  // call made while the tables and the game record are destroyed.
  m_clearing = true;
  // These are plain pointers to tables that m_tables owns, so they go first.
  m_orderedTables.clear();
  m_tables.clear();
  m_tableNames.clear();
  m_gameObject.reset();
}

// Has to run before AddTable, which refuses ids without a slot. A negative count is taken as 0.
void TNarravelle::SetTableCount(int32_t count) {
  m_tables.resize(size_t(std::max(count, 0)));
  m_tableNames.resize(m_tables.size());
  m_orderedTables.reserve(m_tables.size());
}

bool TNarravelle::AddTable(int32_t elementId, int32_t tableId, const wxString& eName, const wxString& singularName,
                           const wxString& pluralName, TTableDescription* description, int32_t activeObjectField) {
  if (tableId < 0 || tableId >= GetTableCount()) {
    wxLogError("TNarravelle::AddTable: table '%s' (id: %d) has no slot", eName, tableId);
    return false;
  }
  if (m_tables[tableId]) {
    wxLogError("TNarravelle::AddTable: table '%s' (id: %d) already exists", eName, tableId);
    return false;
  }
  m_tables[tableId] = std::make_unique<TTable>(this, elementId, tableId, eName, description, activeObjectField);
  // Tables stand here in the order they were added until PrepareTables sorts them; loops that save
  // or clear go through this list, lookups by id through m_tables.
  m_orderedTables.push_back(m_tables[tableId].get());
  m_tableIdsByPluralName[pluralName] = tableId;
  m_tableNames[tableId] = std::make_unique<TTableNames>(TTableNames{eName, singularName, pluralName});
  return true;
}

// The table ids -1 (game) and -2 (unknown) fail the range check like any other bad id, so results
// of the id lookups can be passed in untested. On failure table is null.
bool TNarravelle::GetTable(int32_t tableId, TTable*& table) const {
  table = nullptr;
  if (tableId < 0 || tableId >= GetTableCount()) {
    return false;
  }
  table = m_tables[tableId].get();
  return table != nullptr;
}

// The game record has no table slot and answers to -1, which keeps it apart from -2 for an unknown
// name.
int32_t TNarravelle::GetTableIdByPluralName(const wxString& pluralName, bool log) const {
  if (pluralName == "Game") {
    return -1;
  }
  auto it = m_tableIdsByPluralName.find(pluralName);
  if (it != m_tableIdsByPluralName.end()) {
    return it->second;
  }
  if (log) {
    wxLogWarning("Invalid table name (plural): %s", pluralName);
  }
  return -2;
}

int32_t TNarravelle::GetTableIdByElementId(int32_t elementId, bool log) const {
  for (const auto& table : m_tables) {
    if (table && table->GetElementId() == elementId) {
      return table->GetTableId();
    }
  }
  if (log) {
    wxLogWarning("Invalid table description: %d", elementId);
  }
  return -2;
}

// The names stay owned by the container. A slot that exists but was never filled by AddTable
// counts as invalid, just as an id out of range does.
bool TNarravelle::GetTableNames(int32_t tableId, bool log, const TTableNames*& names) const {
  names = nullptr;
  if (tableId >= 0 && tableId < GetTableCount()) {
    names = m_tableNames[tableId].get();
  }
  if (names == nullptr && log) {
    wxLogWarning("Invalid identifier: %d", tableId);
  }
  return names != nullptr;
}

wxString TNarravelle::GetTableEnumName(int32_t tableId, bool log) const {
  const TTableNames* names = nullptr;
  // Answered before the lookup, which would fail for the game record and log it as an invalid
  // identifier.
  if (tableId == -1) {
    return "eGame";
  }
  return GetTableNames(tableId, log, names) ? names->eName : wxString();
}

wxString TNarravelle::GetTableSingularName(int32_t tableId, bool log) const {
  const TTableNames* names = nullptr;
  if (tableId == -1) {
    return "Game";
  }
  return GetTableNames(tableId, log, names) ? names->singularName : wxString();
}

wxString TNarravelle::GetTablePluralName(int32_t tableId, bool log) const {
  const TTableNames* names = nullptr;
  if (tableId == -1) {
    return "Game";
  }
  return GetTableNames(tableId, log, names) ? names->pluralName : wxString();
}

// Returns -1 when there is no such table, so that 0 can mean an empty one.
int32_t TNarravelle::GetObjectCount(int32_t tableId) const {
  TTable* table = nullptr;
  return GetTable(tableId, table) ? table->GetObjectCount() : -1;
}

TNarravelleObject TNarravelle::GetGameObject() const { return TNarravelleObject(m_gameObject.get()); }

// Hands out the stored object itself and not a handle of the caller's own, so the pointer must not
// be kept beyond the object's deletion.
TNarravelleObject* TNarravelle::FindObject(const TObjectId& id) const {
  if (id == kGameObjectId) {
    return m_gameObject.get();
  }
  TTable* table = nullptr;
  return GetTable(id.tableId, table) ? table->FindObject(id.objectId) : nullptr;
}

bool TNarravelle::GetObject(const TObjectId& id, TNarravelleObject& out, bool log) const {
  // Attaching replaces what out held, so it is emptied only on a miss.
  if (id == kGameObjectId) {
    out.Attach(m_gameObject.get());
    return m_gameObject != nullptr;
  }
  TTable* table = nullptr;
  if (GetTable(id.tableId, table) && table->GetObject(id.objectId, out, !log)) {
    return true;
  }
  out.Attach(nullptr);
  return false;
}

bool TNarravelle::GetObjectByName(const wxString& name, int32_t tableId, TNarravelleObject& out) const {
  out.Attach(nullptr);
  TTable* table = nullptr;
  return GetTable(tableId, table) && table->GetObjectByName(name, out);
}

bool TNarravelle::GetObjects(int32_t tableId, TObjectList& out, bool sorted) const {
  TTable* table = nullptr;
  return GetTable(tableId, table) && table->GetObjects(out, sorted);
}

TNarravelleObject& TNarravelle::CreateObject(TNarravelleObject& out, int32_t tableId, const TNarravelleObject& parent,
                                             int32_t parentFieldId) {
  TTable* table = nullptr;
  if (!GetTable(tableId, table)) {
    out.Attach(nullptr);
    return out;
  }
  // Set only once the table is known, so a failed call does not mark the project as changed.
  SetModified(true);
  return table->CreateObject(out, parent, parentFieldId, true);
}

TNarravelleObject TNarravelle::CreateObject(int32_t tableId, const TNarravelleObject& parent, int32_t parentFieldId) {
  TNarravelleObject out;
  CreateObject(out, tableId, parent, parentFieldId);
  return out;
}

// Unlike CreateObject, this does not itself mark the project as modified.
TNarravelleObject& TNarravelle::CreateSaveGameObject(TNarravelleObject& out, int32_t tableId,
                                                     const TNarravelleObject& dataObject) {
  TTable* table = nullptr;
  if (!GetTable(tableId, table)) {
    out.Attach(nullptr);
    return out;
  }
  return table->CreateSaveGameObject(out, dataObject);
}

TNarravelleObject TNarravelle::CreateSaveGameObject(int32_t tableId, const TNarravelleObject& dataObject) {
  TNarravelleObject out;
  CreateSaveGameObject(out, tableId, dataObject);
  return out;
}

TNarravelleObject& TNarravelle::GetActiveObject(TNarravelleObject& out, int32_t tableId,
                                                const TNarravelleObject& dataObject) {
  // Emptied before dataObject is read, so the two must not be the same handle.
  out.Attach(nullptr);
  TTable* table = nullptr;
  if (GetTable(tableId, table)) {
    table->GetActiveObject(dataObject.GetId(), out);
  }
  return out;
}

TNarravelleObject TNarravelle::GetActiveObject(int32_t tableId, const TNarravelleObject& dataObject) {
  TNarravelleObject out;
  GetActiveObject(out, tableId, dataObject);
  return out;
}

// Works in two passes: CollectCopyNodes writes down the ids of the subtree, then CopyNode creates
// objects from that plan. The root does not take over the source's sort index, while everything
// below it does. As out is emptied first, it must be a different handle from source.
TNarravelleObject& TNarravelle::CopyObject(TNarravelleObject& out, const TNarravelleObject& source,
                                           const TNarravelleObject& parent, int32_t parentFieldId) {
  out.Attach(nullptr);
  TTable* table = nullptr;
  if (source.IsEmpty() || !GetTable(source.GetId().tableId, table)) {
    return out;
  }
  // The whole subtree is taken before anything is created: a copy made under
  // the source must not be copied again, and an ownership cycle read from a
  // damaged file must not recurse forever.
  TCopyNode root;
  std::vector<TObjectId> visited;
  CollectCopyNodes(source, root, visited);
  CopyNode(root, out, parent, parentFieldId, false);
  return out;
}

// Walks the owned objects depth first, with one visited list for the whole walk. If A owns B and B
// owns A, the plan is A with child B: the second meeting with A returns false and adds no node. An
// object with two owners is thus copied once, under the first owner reached.
bool TNarravelle::CollectCopyNodes(const TNarravelleObject& source, TCopyNode& node,
                                   std::vector<TObjectId>& visited) const {
  const TObjectId id = source.GetId();
  if (std::find(visited.begin(), visited.end(), id) != visited.end()) {
    return false;
  }
  // Entered before the children are walked, since otherwise a cycle would not be noticed.
  visited.push_back(id);
  node.source = id;
  TObjectList owned;
  source.GetOwnedObjects(owned);
  for (const auto& child : owned) {
    TCopyNode childNode;
    if (CollectCopyNodes(*child, childNode, visited)) {
      node.children.push_back(std::move(childNode));
    }
  }
  return true;
}

// Creates the copy of one node under parent and then those of its children under the new copy. If
// the source can no longer be found, out stays empty and the whole branch is left out.
void TNarravelle::CopyNode(const TCopyNode& node, TNarravelleObject& out, const TNarravelleObject& parent,
                           int32_t parentFieldId, bool keepSortIndex) {
  out.Attach(nullptr);
  TNarravelleObject source;
  TTable* table = nullptr;
  if (!GetObject(node.source, source, false) || !GetTable(node.source.tableId, table)) {
    return;
  }
  table->CreateObject(out, parent, parentFieldId, false);
  out.CopyValues(source, true);
  // Gives copied children the order they have under the source.
  if (keepSortIndex) {
    out.SetSortIndex(source.GetSortIndex());
  }
  for (const TCopyNode& child : node.children) {
    TNarravelleObject childSource;
    // Without a new parent the children would have nowhere to go, so they are skipped when
    // creation failed.
    if (out.IsEmpty() || !GetObject(child.source, childSource, false)) {
      continue;
    }
    TNarravelleObject childCopy;
    // Each child is attached through the same field that holds it in the source.
    CopyNode(child, childCopy, out, childSource.GetParentFieldId(), true);
  }
}

// An object with a parent is deleted by removing the parent's link to it, so that no link to a
// deleted object stays in the parent's field. Only an object without a parent, or whose parent
// cannot be found, goes straight to DestroyObject. Refused while the container is being cleared,
// when whole tables are emptied at once.
bool TNarravelle::DeleteObject(const TNarravelleObject& object) {
  if (object.IsEmpty() || m_clearing) {
    return false;
  }
  SetModified(true);
  const TObjectId id = object.GetId();
  TNarravelleObject parent;
  if (!object.GetParentId().IsNone() && GetObject(object.GetParentId(), parent, false)) {
    return parent.GetDataGroup()->RemoveLink(object.GetParentFieldId(), id, false);
  }
  TTable* table = nullptr;
  // The game record belongs to no table and is not destroyed here.
  if (id.tableId == -1 || !GetTable(id.tableId, table)) {
    return false;
  }
  return DestroyObject(object);
}

// Deletes what the object owns, field by field, and removes the object from its table last,
// because its links are read through it until then. Links that do not own their target leave the
// target alone.
bool TNarravelle::DestroyObject(const TNarravelleObject& object) {
  // Our own handle: object may be the master, which dies at the end.
  const TNarravelleObject self(&object);
  if (self.IsEmpty()) {
    return false;
  }
  const TTableDescription* description = self.GetTableDescription();
  for (size_t i = 0; i < description->GetFieldCount(); ++i) {
    const TFieldDescription& field = description->GetFieldAt(i);
    const int32_t type = field.GetValueType();
    if (type != eValueLink && type != eValueLinkList) {
      continue;
    }
    void* slot = self.GetDataGroup()->GetValueAddress(field);
    if (slot == nullptr) {
      continue;
    }
    if (type == eValueLink) {
      // Works on a copy of the link, because deleting the target may change the slot the link is
      // stored in.
      DeleteOwnedObject(TLink(GetLinkValue(slot)));
    } else {
      // Every deletion changes the list: scan again from the start until a
      // whole scan deletes nothing.
      bool deleted = true;
      while (deleted && !self.IsEmpty()) {
        deleted = false;
        // Also a copy, so that the loop does not run over a list that a deletion is changing. With
        // three owned objects, three scans delete one each and the fourth finds nothing and ends
        // the loop.
        const TLinkList links = GetLinkListValue(slot);
        for (const TLink& link : links) {
          if (DeleteOwnedObject(link)) {
            deleted = true;
            break;
          }
        }
      }
    }
    // A nested deletion may already have taken this object; its handle is then empty and there is
    // nothing left to remove.
    if (self.IsEmpty()) {
      return false;
    }
  }
  TTable* table = nullptr;
  return GetTable(self.GetId().tableId, table) && table->RemoveObject(self);
}

// Returns false for a link that does not own its target and for a target already gone. The scan in
// DestroyObject relies on this to come to an end even if such links stay in the list.
bool TNarravelle::DeleteOwnedObject(const TLink& link) {
  TNarravelleObject target;
  if (!link.IsOwning() || link.GetTarget().IsNone() || !GetObject(link.GetTarget(), target, false)) {
    return false;
  }
  return DeleteObject(target);
}

bool TNarravelle::MoveObject(const TNarravelleObject& object, int32_t direction) {
  TTable* table = nullptr;
  // Only an object with a parent can be moved.
  if (object.IsEmpty() || object.GetParentId().IsNone() || !GetTable(object.GetId().tableId, table)) {
    return false;
  }
  bool moved = false;
  switch (direction) {
    case kMoveUp:
      moved = table->MoveObjectUp(object);
      break;
    case kMoveDown:
      moved = table->MoveObjectDown(object);
      break;
    case kMoveToFront:
      moved = table->MoveObjectToFront(object);
      break;
    case kMoveToBack:
      moved = table->MoveObjectToBack(object);
      break;
    default:
      return false;
  }
  // A move that changes nothing, as reported by the table, leaves the project unmodified.
  if (moved) {
    SetModified(true);
  }
  return moved;
}

bool TNarravelle::Reset() {
  // Made once and reused by later resets, which only put its values back.
  if (!m_gameObject) {
    m_gameObject =
        std::make_unique<TNarravelleObject>(kGameObjectId.objectId, 1, kGameObjectId.tableId, this, m_gameDescription);
  }
  Clear();
  // Clear resets only the values a project stores; the game record's
  // savegame values of the project before (a loaded savegame's among them)
  // must not pass into the new one either.
  if (m_gameDescription != nullptr) {
    m_gameDescription->SelectFields(true, false, false);
    m_gameObject->GetDataGroup()->Reset();
  }
  m_currentFileName.Clear();
  m_modified = false;
  return true;
}

// Empties the game record, the tables and the link records without deleting objects one by one;
// m_clearing makes DeleteObject refuse meanwhile. The record itself and the tables stay.
// SelectFields comes before each reset because it chooses the fields that the reset covers.
void TNarravelle::Clear() {
  m_clearing = true;
  if (m_gameObject && m_gameDescription != nullptr) {
    m_gameDescription->SelectFields(false, false, false);
    m_gameObject->GetDataGroup()->Reset();
    // An older version's values that a start load kept belong to the project that goes.
    m_gameObject->GetDataGroup()->DeleteObsoleteValues();
  }
  for (TTable* table : m_orderedTables) {
    if (TTableDescription* description = table->GetDescription()) {
      description->SelectFields(false, false, false);
      table->Clear();
    }
  }
  m_linkRecords.clear();
  m_batchAdded.clear();
  m_batchRemoved.clear();
  // No unsorted tail is left: -1 says that the whole list is in order, which holds for an empty
  // one.
  m_sortedLinkCount = -1;
  m_clearing = false;
}

// Replaces the contents with a copy of the source's. All conditions are checked before the first
// change, so a false result leaves this container as it was. Both must use the very same table
// descriptions, compared by address, and neither may be in a link batch, whose pending changes
// would not be copied.
bool TNarravelle::CopyContentsFrom(const TNarravelle& source) {
  if (&source == this || !m_gameObject || !source.m_gameObject || m_gameDescription != source.m_gameDescription ||
      m_tables.size() != source.m_tables.size() || m_orderedTables.size() != source.m_orderedTables.size() ||
      m_linkBatch || source.m_linkBatch) {
    return false;
  }
  for (size_t i = 0; i < m_tables.size(); ++i) {
    const TTable* table = m_tables[i].get();
    const TTable* from = source.m_tables[i].get();
    if ((table == nullptr) != (from == nullptr) ||
        (table != nullptr &&
         (table->GetDescription() != from->GetDescription() || table->GetTableId() != from->GetTableId()))) {
      return false;
    }
  }
  Clear();
  // Parent records still waiting from a read name objects that Clear has just removed.
  m_parentRecords.clear();
  m_gameObject->GetDataGroup()->CopyRowFrom(*source.m_gameObject->GetDataGroup());
  for (size_t i = 0; i < m_tables.size(); ++i) {
    if (m_tables[i]) {
      m_tables[i]->CopyRowsFrom(*source.m_tables[i]);
    }
  }
  // The save order the source's tables were put in.
  for (size_t i = 0; i < m_orderedTables.size(); ++i) {
    // The source's pointers lead to its own tables, so each is translated by table id: the source
    // order 4, 1, 3 becomes this container's tables 4, 1 and 3.
    m_orderedTables[i] = m_tables[size_t(source.m_orderedTables[i]->GetTableId())].get();
  }
  // Records hold only ids and can be copied as they are, but the sorted count has to come along,
  // since it says how much of the list may be searched.
  m_linkRecords = source.m_linkRecords;
  m_sortedLinkCount = source.m_sortedLinkCount;
  m_rootValue53 = source.m_rootValue53;
  m_rootValue54 = source.m_rootValue54;
  m_projectFileName = source.m_projectFileName;
  m_currentFileName = source.m_currentFileName;
  m_modified = source.m_modified;
  OnSortOrderChanged();
  return true;
}

void TNarravelle::ClearRuntimeTables() {
  for (TTable* table : m_orderedTables) {
    table->ClearIfRuntime();
  }
}

void TNarravelle::ClearRuntimeTable(int32_t tableId) {
  TTable* table = nullptr;
  if (GetTable(tableId, table)) {
    table->ClearIfRuntime();
  }
}

// The game record is not among the ordered tables and is handled on its own, here and in
// DeleteObsoleteValues.
void TNarravelle::CreateObsoleteValues() {
  if (m_gameObject && m_gameObject->GetDataGroup() != nullptr) {
    m_gameObject->GetDataGroup()->CreateObsoleteValues();
  }
  for (TTable* table : m_orderedTables) {
    table->CreateObsoleteValues();
  }
}

void TNarravelle::DeleteObsoleteValues() {
  if (m_gameObject && m_gameObject->GetDataGroup() != nullptr) {
    m_gameObject->GetDataGroup()->DeleteObsoleteValues();
  }
  for (TTable* table : m_orderedTables) {
    table->DeleteObsoleteValues();
  }
}

// End of the part of the list that binary searches may use. A negative count means that all of it
// is sorted; a count of 10 in a list of 14 means that the last four records were appended during a
// read and are not yet in order.
std::vector<TLinkRecord>::iterator TNarravelle::SortedLinkEnd() {
  return m_sortedLinkCount < 0 ? m_linkRecords.end() : m_linkRecords.begin() + m_sortedLinkCount;
}

std::vector<TLinkRecord>::const_iterator TNarravelle::SortedLinkEnd() const {
  return m_sortedLinkCount < 0 ? m_linkRecords.end() : m_linkRecords.begin() + m_sortedLinkCount;
}

// Adds in one of three ways: appended unchecked, noted in the open batch, or inserted in order.
// Appending is for reading documents, where Load calls BeginUnsortedLinkRecords first and
// SortLinks at the end; it is also the only way that lets equal records into the list.
void TNarravelle::AddLinkRecord(const TObjectId& source, const TObjectId& target, int32_t fieldId, bool keepSorted) {
  const TLinkRecord record{source, target, fieldId};
  if (!keepSorted) {
    m_linkRecords.push_back(record);
    return;
  }
  if (m_linkBatch) {
    // As outside a batch: nothing when a copy is there, else the record comes
    // back (one removed copy is kept after all) or is added.
    const auto copies = std::equal_range(m_linkRecords.begin(), SortedLinkEnd(), record);
    const size_t removed = m_batchRemoved.count(record);
    // With two copies in the list and both marked as removed, 2 > 2 is false, so the record counts
    // as absent and one mark is taken back below.
    if (size_t(copies.second - copies.first) > removed || m_batchAdded.count(record) > 0) {
      return;
    }
    if (removed > 0) {
      // Erased by iterator to take back a single mark; erasing by value would drop the marks of
      // all equal records.
      m_batchRemoved.erase(m_batchRemoved.find(record));
    } else {
      m_batchAdded.insert(record);
    }
    return;
  }
  // Inserted into the sorted part, which then grows by one; records appended
  // during a read stay behind it until SortLinks.
  auto it = std::lower_bound(m_linkRecords.begin(), SortedLinkEnd(), record);
  if (it != SortedLinkEnd() && *it == record) {
    return;
  }
  m_linkRecords.insert(it, record);
  if (m_sortedLinkCount >= 0) {
    ++m_sortedLinkCount;
  }
}

// Takes away one copy of the record and returns false if none is left. In a batch the list itself
// is not touched: a record added in the same batch is simply withdrawn, any other gets a mark that
// EndLinkBatch carries out.
bool TNarravelle::RemoveLinkRecord(const TObjectId& source, const TObjectId& target, int32_t fieldId) {
  const TLinkRecord record{source, target, fieldId};
  if (m_linkBatch) {
    if (m_batchAdded.erase(record) > 0) {
      return true;
    }
    const auto copies = std::equal_range(m_linkRecords.begin(), SortedLinkEnd(), record);
    // Every copy in the list is already marked, so there is none left to remove.
    if (size_t(copies.second - copies.first) <= m_batchRemoved.count(record)) {
      return false;
    }
    m_batchRemoved.insert(record);
    return true;
  }
  auto it = std::lower_bound(m_linkRecords.begin(), SortedLinkEnd(), record);
  if (it == SortedLinkEnd() || !(*it == record)) {
    return false;
  }
  m_linkRecords.erase(it);
  // The erased record came from the sorted part, which shrinks with it. A count of -1 stays, as
  // the whole list is still in order.
  if (m_sortedLinkCount > 0) {
    --m_sortedLinkCount;
  }
  return true;
}

// Adds the records that point at target to out without emptying it first. Records appended during
// a read are not found before SortLinks. In a batch the result is what the list would hold after
// EndLinkBatch, though added records come last and not in sorted place.
void TNarravelle::GetLinkRecords(const TObjectId& target, std::vector<TLinkRecord>& out) const {
  const auto end = SortedLinkEnd();
  auto it = std::lower_bound(m_linkRecords.begin(), end, TargetKey(target),
                             [](const TLinkRecord& r, const auto& key) { return TargetKey(r.target) < key; });
  while (it != end && it->target == target) {
    auto next = it;
    size_t copies = 0;
    for (; next != end && *next == *it; ++next) {
      ++copies;
    }
    // Each copy removed in a batch hides one copy of the list.
    for (size_t i = m_linkBatch ? m_batchRemoved.count(*it) : 0; i < copies; ++i) {
      out.push_back(*it);
    }
    it = next;
  }
  if (m_linkBatch) {
    constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
    // The lowest possible source and field make this key sort before any real record of the
    // target, so lower_bound lands on the first one.
    const TLinkRecord first{TObjectId(kLowest, kLowest), target, kLowest};
    for (auto added = m_batchAdded.lower_bound(first); added != m_batchAdded.end() && added->target == target;
         ++added) {
      out.push_back(*added);
    }
  }
}

// Opens a span in which ordered additions and removals are collected aside, because each one would
// otherwise shift the records behind it in the list. An unsorted tail is sorted in first, since
// EndLinkBatch merges into the list as a whole.
void TNarravelle::BeginLinkBatch() {
  if (m_sortedLinkCount >= 0) {
    SortLinks();
  }
  m_linkBatch = true;
}

void TNarravelle::EndLinkBatch() {
  if (!m_linkBatch) {
    return;
  }
  m_linkBatch = false;
  if (!m_batchRemoved.empty()) {
    // Each mark is used up by one record, so two marks on three equal copies leave one. The marks
    // are reached through this, so they are shared even if the algorithm copies the predicate.
    std::erase_if(m_linkRecords, [this](const TLinkRecord& record) {
      const auto removed = m_batchRemoved.find(record);
      if (removed == m_batchRemoved.end()) {
        return false;
      }
      m_batchRemoved.erase(removed);
      return true;
    });
  }
  // Kept as an index because the insert may move the list and make iterators invalid. The kept
  // records and the added ones are each in order, so a merge is enough.
  const size_t sorted = m_linkRecords.size();
  m_linkRecords.insert(m_linkRecords.end(), m_batchAdded.begin(), m_batchAdded.end());
  std::inplace_merge(m_linkRecords.begin(), m_linkRecords.begin() + std::ptrdiff_t(sorted), m_linkRecords.end());
  m_batchAdded.clear();
  m_batchRemoved.clear();
}

void TNarravelle::SortLinks() {
  // The comparison inline: a load sorts tens of thousands of records.
  std::sort(m_linkRecords.begin(), m_linkRecords.end(),
            [](const TLinkRecord& a, const TLinkRecord& b) { return RecordKey(a) < RecordKey(b); });
  m_sortedLinkCount = -1;
}

// In these records source is the parent and target the child. They wait for SetupParents because
// the child may not have been read yet.
void TNarravelle::AddParentRecord(const TObjectId& parent, const TObjectId& child, int32_t fieldId) {
  m_parentRecords.push_back({parent, child, fieldId});
}

void TNarravelle::SetupParents() {
  for (const TLinkRecord& record : m_parentRecords) {
    TNarravelleObject* child = nullptr;
    if (record.target == kGameObjectId) {
      child = m_gameObject.get();
    } else {
      TTable* table = nullptr;
      if (GetTable(record.target.tableId, table)) {
        child = table->FindObject(record.target.objectId);
      }
    }
    // A record whose child does not exist is passed over.
    if (child != nullptr) {
      child->SetParentId(record.source, record.fieldId);
    }
  }
  m_parentRecords.clear();
}

// Puts the tables into the order in which Save writes them. The sort is stable because tables
// outside the fixed order all have position -1: positions 3, -1, 0, -1 become -1, -1, 0, 3, with
// the two unlisted tables still in their former order.
void TNarravelle::PrepareTables() {
  std::stable_sort(m_orderedTables.begin(), m_orderedTables.end(), [](const TTable* a, const TTable* b) {
    return SavePosition(a->GetTableId()) < SavePosition(b->GetTableId());
  });
  for (const auto& table : m_tables) {
    if (table && table->GetDescription() != nullptr) {
      table->GetDescription()->PermuteFields(table->GetElementId());
    }
  }
}

// Writes the root element, then the game record, then each table that has a description. On false
// the root element has not been ended, so the output is not a whole document.
bool TNarravelle::Save(bool savegame, TProjectFileWriter& writer, wxEvtHandler* eventHandler) {
  // The name is a pattern the progress window fills in.
  const wxString progressName = "ProgressSave%s";
  writer.SetSavegame(savegame);
  const int32_t rootId = savegame ? kXMLSavegameRoot : kXMLProjectRoot;
  writer.BeginElement(rootId);
  if (!savegame) {
    writer.WriteAttribute(kXMLRootValue53, TXMLValue(m_rootValue53));
    writer.WriteAttribute(kXMLRootValue54, TXMLValue(m_rootValue54));
  }
  SetupTableDescriptions(m_currentVersion);
  if (IsPrepareTables()) {
    PrepareTables();
  }
  writer.SetVersions(m_currentVersion, m_currentVersion);
  writer.WriteAttribute(kXMLRootVersion, TXMLValue(m_currentVersion));
  // Ends the root's start tag, so all of its attributes have to be written before this.
  writer.CloseStartTag(true);
  if (!m_gameObject || m_gameObject->IsEmpty() || m_gameDescription == nullptr) {
    return false;
  }

  PostLoadSaveProgress(eventHandler, progressName, -1);
  // The choice of fields is kept in the description, so it is made right before each write; an
  // earlier Clear or Reset has left another one there.
  m_gameDescription->SelectFields(savegame, false, true);
  if (!m_gameObject->GetDataGroup()->Write(writer)) {
    return false;
  }
  for (TTable* table : m_orderedTables) {
    PostLoadSaveProgress(eventHandler, progressName, table->GetTableId());
    if (TTableDescription* description = table->GetDescription()) {
      description->SelectFields(savegame, false, true);
      table->Write(writer);
    }
  }
  writer.EndElement(rootId);
  return true;
}

bool TNarravelle::WriteSaveGame(TProjectFileWriter& writer) {
  writer.SetSavegame(true);
  // Finish runs only after a complete Save. No handler is passed, so no progress events are
  // queued.
  return Save(true, writer, nullptr) && writer.Finish();
}

// Prepares the container for a read. A quick or full load of a project empties everything, while
// one of a savegame clears only run-time tables and keeps the project's data; other kinds add to
// what is there.
void TNarravelle::BeginLoad(const wxFileName& fileName, bool savegame, int32_t loadKind) {
  if (fileName.IsOk()) {
    m_projectFileName = fileName;
  }
  m_currentFileName = fileName;
  m_loadStopwatch.Restart();
  // Records of a read that failed would give objects of this read the
  // parents of that one.
  m_parentRecords.clear();
  if (loadKind == kLoadQuick || loadKind == kLoadFull) {
    if (savegame) {
      ClearRuntimeTables();
    } else {
      Clear();
    }
  }
}

// Completes a read once all objects exist: parents are set from the collected records, then the
// link records are sorted so that searches cover all of them. Each step's time is logged
// separately.
bool TNarravelle::FinishLoad(bool readSucceeded, const wxFileName& fileName) {
  if (!readSucceeded) {
    // What was read stays; its link records must still be found by removals.
    SortLinks();
    wxLogError("Failed to load ned file %s", fileName.GetFullPath());
    return false;
  }
  wxLogMessage("Serialization finished. Needed time: %lld ms", static_cast<long long>(m_loadStopwatch.GetElapsed()));
  m_loadStopwatch.Restart();
  SetupParents();
  wxLogMessage("SetupParents finished. Needed time: %lld ms", static_cast<long long>(m_loadStopwatch.GetElapsed()));
  m_loadStopwatch.Restart();
  SortLinks();
  wxLogMessage("SortLinks finished. Needed time: %lld ms", static_cast<long long>(m_loadStopwatch.GetElapsed()));
  return true;
}

// Reads a project or savegame document into this container. BeginLoad runs before the file is
// opened, so the old contents may be gone even if opening fails.
bool TNarravelle::Load(const wxFileName& fileName, const wxString& password, bool savegame, int32_t loadKind,
                       int32_t* outVersion, TSignalSlot* progressReceiver, wxEvtHandler* eventHandler) {
  BeginLoad(fileName, savegame, loadKind);
  TNedFile file;
  if (!TComposedFileManager::Open(file, fileName)) {
    return false;
  }
  file.SetSavegame(savegame);
  // Comes after the open, so that the early return above leaves the link records in their
  // searchable state; each path from here on ends in SortLinks.
  BeginUnsortedLinkRecords();
  TProjectFileReader reader(*this);
  const bool read = reader.Read(file, password, savegame ? kXMLSavegameRoot : kXMLProjectRoot, loadKind, outVersion,
                                progressReceiver, eventHandler, int32_t(m_orderedTables.size()));
  // A savegame read does not heed the stop request, so its failure is reported as an error even
  // when a stop is pending.
  if (!read && !savegame && IsLoadStopRequested()) {
    // Stopped, not damaged; what was read stays, with its link records
    // sorted as after a failed read.
    SortLinks();
    wxLogMessage("Loading %s was stopped.", fileName.GetFullPath());
    return false;
  }
  return FinishLoad(read, fileName);
}

void FreeDataModelGlobals() {
  // The field index stays: it belongs to the table descriptions, which are
  // built once and last for the process, so a game made after this (a player
  // started again in the same process) still finds its fields.
  FreeXMLNames();
}
