// A table's masters: creating and destroying them, finding them by id and by name, the name index with its pending
// list, and the order of siblings.
#include "data/table.h"

#include "data/data_group.h"
#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "data/project_file_writer.h"
#include "data/table_description.h"
#include "data/xml_names.h"

#include <algorithm>
#include <limits>
#include <memory>

#include <wx/log.h>

namespace {

// Compares case-sensitively. The sorts, the merge and both name searches rely on this one order,
// so a change here must also be made in LowerBoundByName and GetObjectByName.
bool NameLess(const TNarravelleObject* a, const TNarravelleObject* b) { return a->GetName().compare(b->GetName()) < 0; }

// First name-index position whose name is not less than name.
size_t LowerBoundByName(const std::vector<TNarravelleObject*>& index, const wxString& name) {
  return size_t(
      std::lower_bound(index.begin(), index.end(), name,
                       [](const TNarravelleObject* o, const wxString& n) { return o->GetName().compare(n) < 0; }) -
      index.begin());
}

}  // namespace

// An activeObjectField of -1 means that rows of this table hold no link to a data object;
// CreateSaveGameObject and GetActiveObject test for it.
TTable::TTable(TNarravelle* container, int32_t elementId, int32_t tableId, const wxString& eName,
               TTableDescription* description, int32_t activeObjectField)
    : m_tableId(tableId),
      m_elementId(elementId),
      m_eName(eName),
      m_description(description),
      m_activeObjectField(activeObjectField),
      m_container(container) {}

// Clear reports to m_container, so the container must still be able to take that call while its
// tables are being destroyed.
TTable::~TTable() { Clear(); }

// Keeps m_nextObjectId above the ids it is told of and never lowers it: with 5 as the next id, id
// 9 makes it 10 and id 3 leaves it at 5. The largest int32_t is skipped because adding 1 would
// overflow.
void TTable::UpdateNextId(int32_t objectId) {
  if (objectId >= m_nextObjectId && objectId < std::numeric_limits<int32_t>::max()) {
    m_nextObjectId = objectId + 1;
  }
}

// The master is built in place inside storage of m_records, so it must never be deleted. It ends
// through DestroyMaster, or through destroy_at followed by a release of the whole store, as in
// Clear.
TNarravelleObject* TTable::NewMaster(int32_t objectId, int32_t sortIndex, bool defaultName) {
  void* record = m_records.Allocate(TNarravelleObject::GetMasterRecordSize(m_description));
  return TNarravelleObject::CreateMasterIn(record, objectId, sortIndex, m_tableId, m_container, m_description,
                                           defaultName);
}

// The destructor has to run before Free, which overwrites the start of the record with its
// free-list link or, under AddressSanitizer, poisons the record.
void TTable::DestroyMaster(TNarravelleObject* master) {
  std::destroy_at(master);
  m_records.Free(master);
}

bool TTable::IsRuntimeTable() const {
  return m_description != nullptr && m_description->GetStorageKind() == eStorageSavegame;
}

size_t TTable::LowerBoundById(int32_t objectId) const {
  // Ids are mostly gapless (objects are created one after another and read
  // back in id order), so an id's distance from the first is usually its
  // position; the search is only for tables with gaps.
  if (!m_objectIds.empty()) {
    // A record read in id order goes at the end.
    if (objectId > m_objectIds.back()) {
      return m_objectIds.size();
    }
    // With the ids 3, 4, 5, 7, looking for 5 guesses position 2 and hits. Looking for 7 guesses 4,
    // which is past the end, and falls through to the binary search, which answers 3. The 64-bit
    // subtraction cannot overflow.
    const int64_t guess = int64_t(objectId) - m_objectIds.front();
    if (guess >= 0 && guess < int64_t(m_objectIds.size()) && m_objectIds[size_t(guess)] == objectId) {
      return size_t(guess);
    }
  }
  return size_t(std::lower_bound(m_objectIds.begin(), m_objectIds.end(), objectId) - m_objectIds.begin());
}

// m_objectIds and m_objects run in parallel, so a position found in one is valid in the other.
// Every insertion and removal must change both at the same place.
TNarravelleObject* TTable::FindObject(int32_t objectId) const {
  size_t position = LowerBoundById(objectId);
  if (position < m_objectIds.size() && m_objectIds[position] == objectId) {
    return m_objects[position];
  }
  return nullptr;
}

// On a miss out keeps whatever it was attached to, so callers have to look at the result before
// using it.
bool TTable::GetObject(int32_t objectId, TNarravelleObject& out, bool quiet) const {
  if (TNarravelleObject* master = FindObject(objectId)) {
    out.Attach(master);
    return true;
  }
  if (!quiet) {
    wxLogWarning("Error: can't find object %d in table %s", objectId, GetXMLName(m_elementId));
  }
  return false;
}

bool TTable::GetObjects(TObjectList& out, bool sorted) const {
  out.Clear();
  // Without sorting, the list comes out in ascending id order, the order in which m_objects is
  // kept.
  for (const TNarravelleObject* master : m_objects) {
    out.Append(*master);
  }
  if (sorted) {
    out.Sort(LessBySortIndex);
  }
  return true;
}

void TTable::MergePendingNames() const {
  // The first name lookup builds the index from all masters, so a table never searched by name
  // pays nothing for it. The sort is stable and m_objects is in id order, so equal names start out
  // ordered by id.
  if (!m_nameIndexBuilt) {
    m_nameIndex.clear();
    m_nameIndex.assign(m_objects.begin(), m_objects.end());
    std::stable_sort(m_nameIndex.begin(), m_nameIndex.end(), NameLess);
    m_pending.clear();
    m_nameIndexBuilt = true;
    return;
  }
  if (m_pending.empty()) {
    return;
  }
  // One merge for the whole batch, so that filling a table never re-sorts
  // the index per object.
  std::stable_sort(m_pending.begin(), m_pending.end(), NameLess);
  // The iterator is taken from insert because appending may reallocate the index. It marks the
  // border between the two sorted runs that inplace_merge needs.
  const auto middle = m_nameIndex.insert(m_nameIndex.end(), m_pending.begin(), m_pending.end());
  std::inplace_merge(m_nameIndex.begin(), middle, m_nameIndex.end(), NameLess);
  m_pending.clear();
}

// Walks the run of equal names until the id matches, since names need not be unique. It searches
// only the merged index: a master still in m_pending is not found, and callers must handle that
// case themselves.
bool TTable::FindObjectByName(const wxString& name, int32_t objectId, int32_t& position) const {
  for (size_t i = LowerBoundByName(m_nameIndex, name); i < m_nameIndex.size(); ++i) {
    const TNarravelleObject* object = m_nameIndex[i];
    if (object->GetName() != name) {
      break;
    }
    if (object->GetId().objectId == objectId) {
      position = int32_t(i);
      return true;
    }
  }
  return false;
}

// Stops at the first equal name it probes, which need not be the first of its run: in A, B, B, B,
// C a search for B probes position 2 and returns the middle B. Callers that need a particular
// object among namesakes must go by id.
bool TTable::GetObjectByName(const wxString& name, TNarravelleObject& out) const {
  MergePendingNames();
  int64_t low = 0;
  int64_t high = int64_t(m_nameIndex.size()) - 1;
  while (low <= high) {
    const int64_t middle = low + (high - low) / 2;
    const int compared = m_nameIndex[middle]->GetName().compare(name);
    if (compared == 0) {
      out.Attach(m_nameIndex[middle]);
      return true;
    }
    if (compared < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return false;
}

// Before the index exists nothing needs noting, because building it takes in all of m_objects.
// Afterwards the master waits in m_pending until the next name lookup merges it.
void TTable::FileNewObject(TNarravelleObject* master) const {
  if (m_nameIndexBuilt) {
    m_pending.push_back(master);
  }
}

TNarravelleObject& TTable::CreateObject(TNarravelleObject& out, const TNarravelleObject& parent, int32_t parentFieldId,
                                        bool callCreateCallback) {
  // Ids only grow, so appending keeps the id list in order.
  if (!m_objects.empty()) {
    const int32_t lastId = m_objectIds.back();
    if (lastId == std::numeric_limits<int32_t>::max()) {
      wxLogError("TTable::CreateObject: table %s has no free object id", GetXMLName(m_elementId));
      out.Attach(nullptr);
      return out;
    }
    // The new id must exceed the last one in the list, or the push_back below would break the
    // ascending order on which LowerBoundById depends.
    UpdateNextId(lastId);
  }
  // A new object goes behind its siblings: if the highest sort index in the parent's list is 7, it
  // gets 8. Outside a link list its id serves as sort index. This is read before SetParent, so the
  // object does not count itself.
  int32_t sortIndex = m_nextObjectId;
  if (!parent.IsEmpty() && parent.GetFieldType(parentFieldId) == eValueLinkList) {
    sortIndex = parent.GetMaxSortIndex(parentFieldId) + 1;
  }
  const int32_t objectId = m_nextObjectId;
  // The id is used up before the create callback runs, so a callback that creates another object
  // in this table gets a different one.
  UpdateNextId(objectId);
  TNarravelleObject* master = NewMaster(objectId, sortIndex, true);
  m_objects.push_back(master);
  m_objectIds.push_back(objectId);
  master->SetParent(parent, parentFieldId);
  FileNewObject(master);
  if (m_container != nullptr) {
    m_container->OnLinksChanged();
  }
  TNarravelleObject object(master);
  // The callback comes last, when the object can already be found by id and by name and has its
  // parent. out is attached only after it, so parent may be the same handle as out.
  if (callCreateCallback && m_description != nullptr) {
    m_description->CallCreateCallback(object);
  }
  out.Attach(&object);
  return out;
}

// The row is created without a parent, so its sort index equals its id. The link set here is what
// GetActiveObject later searches for. With an empty data object the row still exists but stays
// unlinked, and the create callback has run before the link is set.
TNarravelleObject& TTable::CreateSaveGameObject(TNarravelleObject& out, const TNarravelleObject& dataObject) {
  CreateObject(out, TNarravelleObject(), -1, true);
  if (m_activeObjectField == -1) {
    return out;
  }
  if (dataObject.IsEmpty()) {
    wxLogWarning("TTable::CreateSaveGameObject: table %s (id: %d) does not store savegame objects",
                 GetXMLName(m_elementId), m_elementId);
  } else {
    out.SetLink(m_activeObjectField, dataObject, false);
  }
  return out;
}

TNarravelleObject* TTable::AddReadObject(int32_t objectId) {
  // The largest int32_t is refused because no next id could follow it. Both refusals return null
  // and leave the table unchanged.
  if (objectId < 0 || objectId == std::numeric_limits<int32_t>::max()) {
    wxLogWarning("TTable::AddReadObject: invalid object id %d in table %s", objectId, GetXMLName(m_elementId));
    return nullptr;
  }
  const size_t position = LowerBoundById(objectId);
  if (position < m_objectIds.size() && m_objectIds[position] == objectId) {
    wxLogWarning("TTable::AddReadObject: duplicate object id %d in table %s", objectId, GetXMLName(m_elementId));
    return nullptr;
  }
  // The sort index is the number of objects so far, so reading order is kept even when ids arrive
  // out of order: ids 8, 2, 5 read into an empty table get the sort indices 0, 1, 2.
  TNarravelleObject* added = NewMaster(objectId, int32_t(m_objects.size()), false);
  m_objects.insert(m_objects.begin() + std::ptrdiff_t(position), added);
  m_objectIds.insert(m_objectIds.begin() + std::ptrdiff_t(position), objectId);
  FileNewObject(added);
  // Links read earlier may name it, and lists that did not find it before do now.
  if (m_container != nullptr) {
    m_container->OnSortOrderChanged();
  }
  UpdateNextId(objectId);
  return added;
}

bool TTable::RemoveObject(const TNarravelleObject& object) {
  const int32_t objectId = object.GetId().objectId;
  const size_t position = LowerBoundById(objectId);
  if (objectId == -1 || position >= m_objectIds.size() || m_objectIds[position] != objectId) {
    return false;
  }
  TNarravelleObject* master = m_objects[position];
  // A master is either in the index or in m_pending, and must leave it while its name can still be
  // read. A pointer left behind would be dereferenced by the next name comparison.
  if (m_nameIndexBuilt) {
    int32_t namePosition = -1;
    if (FindObjectByName(master->GetName(), objectId, namePosition)) {
      m_nameIndex.erase(m_nameIndex.begin() + namePosition);
    } else {
      m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), master), m_pending.end());
    }
  }
  // Out of the list before it dies, so that nothing finds it while its
  // handles and the links to it are being dropped.
  m_objects.erase(m_objects.begin() + std::ptrdiff_t(position));
  m_objectIds.erase(m_objectIds.begin() + std::ptrdiff_t(position));
  // object may be a handle to this very master, so it is not read from here on; the id was copied
  // at the start.
  DestroyMaster(master);
  if (m_container != nullptr) {
    m_container->OnSortOrderChanged();
  }
  return true;
}

void TTable::OnObjectRenamed(const TNarravelleObject& object, int32_t oldPosition) const {
  if (!m_nameIndexBuilt) {
    return;
  }
  const TNarravelleObject* master = object.GetMaster();
  // A pending master needs no move, because the pending list is sorted by the current names when
  // it is merged.
  if (std::find(m_pending.begin(), m_pending.end(), master) != m_pending.end()) {
    return;
  }
  auto it = m_nameIndex.end();
  if (oldPosition >= 0 && size_t(oldPosition) < m_nameIndex.size() && m_nameIndex[oldPosition] == master) {
    it = m_nameIndex.begin() + oldPosition;
  } else {
    // The name has already changed, so the index is out of order at this entry and a binary search
    // could miss it. The pointer is therefore searched for one by one, unless oldPosition is
    // confirmed to hold it.
    it = std::find(m_nameIndex.begin(), m_nameIndex.end(), master);
  }
  if (it != m_nameIndex.end()) {
    m_nameIndex.erase(it);
  }
  // The new place is computed only after the old entry is gone, when the remaining names are in
  // order again. The object goes ahead of others with the same name.
  m_nameIndex.insert(m_nameIndex.begin() + std::ptrdiff_t(LowerBoundByName(m_nameIndex, master->GetName())),
                     const_cast<TNarravelleObject*>(master));
}

// Only objects held by a link-list field of their parent have siblings to be ordered among. When
// the result is false, position means nothing.
bool TTable::GetSiblings(const TNarravelleObject& object, TObjectList& siblings, size_t& position) const {
  const TNarravelleObject parent = object.GetParent();
  const int32_t field = object.GetParentFieldId();
  if (parent.IsEmpty() || parent.GetFieldType(field) != eValueLinkList) {
    return false;
  }
  parent.GetSortedLinkedObjects(field, siblings);
  for (position = 0; position < siblings.size(); ++position) {
    if (siblings[position] == object) {
      return true;
    }
  }
  return false;
}

namespace {

// Exchanging two values keeps the set of sort indices in the list unchanged, so siblings not
// involved keep their places. The order of the TObjectList itself does not change.
void SwapSortIndices(TNarravelleObject& a, TNarravelleObject& b) {
  const int32_t sortIndex = a.GetSortIndex();
  a.SetSortIndex(b.GetSortIndex());
  b.SetSortIndex(sortIndex);
}

}  // namespace

bool TTable::MoveObjectUp(const TNarravelleObject& object) {
  TObjectList siblings;
  size_t position = 0;
  if (!GetSiblings(object, siblings, position) || position == 0) {
    return false;
  }
  SwapSortIndices(siblings[position], siblings[position - 1]);
  return true;
}

bool TTable::MoveObjectDown(const TNarravelleObject& object) {
  TObjectList siblings;
  size_t position = 0;
  if (!GetSiblings(object, siblings, position) || position + 1 >= siblings.size()) {
    return false;
  }
  SwapSortIndices(siblings[position], siblings[position + 1]);
  return true;
}

bool TTable::MoveObjectToFront(const TNarravelleObject& object) {
  TObjectList siblings;
  size_t position = 0;
  if (!GetSiblings(object, siblings, position) || position == 0) {
    return false;
  }
  // Passes the first sort index along to the object and shifts the ones before it by one. Moving C
  // in A1 B2 C3 D4 gives A2 B1 C3 D4, then A2 B3 C1 D4, which sorts as C, A, B, D.
  for (size_t k = 0; k < position; ++k) {
    SwapSortIndices(siblings[k], siblings[k + 1]);
  }
  return true;
}

bool TTable::MoveObjectToBack(const TNarravelleObject& object) {
  TObjectList siblings;
  size_t position = 0;
  if (!GetSiblings(object, siblings, position) || position + 1 >= siblings.size()) {
    return false;
  }
  // The same from the other end: moving B in A1 B2 C3 D4 gives C4 D3 first, then B4 C2, which
  // sorts as A, C, D, B. The check above guarantees at least two siblings, so k - 1 stays valid.
  for (size_t k = siblings.size() - 1; k > position; --k) {
    SwapSortIndices(siblings[k], siblings[k - 1]);
  }
  return true;
}

bool TTable::GetActiveObject(const TObjectId& dataObjectId, TNarravelleObject& out) const {
  if (m_activeObjectField == -1) {
    wxLogWarning("TTable::GetActiveObject: table %s (id: %d) does not store active objects", GetXMLName(m_elementId),
                 m_elementId);
    return false;
  }
  // An empty link links to nothing: it never makes a row the active one.
  if (dataObjectId.IsNone()) {
    return false;
  }
  // Rows are visited in id order, so if several link to the same data object, the one with the
  // lowest id is returned.
  for (TNarravelleObject* master : m_objects) {
    const TLink& link = GetLinkValue(master->GetValue(m_activeObjectField, eValueLink));
    if (link.GetTarget() == dataObjectId) {
      out.Attach(master);
      return true;
    }
  }
  return false;
}

void TTable::Clear() {
  // Ids start again at 0, so an id kept from before a Clear may later name a different object.
  m_nextObjectId = 0;
  m_storedMark = -1;
  m_nameIndex.clear();
  m_pending.clear();
  m_nameIndexBuilt = false;
  // Emptied before the masters die, so that none of them is found while the
  // others drop their links.
  std::vector<TNarravelleObject*> dying;
  dying.swap(m_objects);
  m_objectIds.clear();
  for (TNarravelleObject* master : dying) {
    std::destroy_at(master);
  }
  // Every record is gone: the store goes as a whole.
  m_records.Release();
  if (m_container != nullptr) {
    m_container->OnSortOrderChanged();
  }
}

bool TTable::CopyRowsFrom(const TTable& source) {
  // The rows go even when the copy is then refused, and source must be another table, since this
  // would empty it too. Descriptions are compared by address, so both tables must share the same
  // one.
  Clear();
  if (source.m_description != m_description || source.m_tableId != m_tableId) {
    return false;
  }
  m_objects.reserve(source.m_objects.size());
  for (const TNarravelleObject* from : source.m_objects) {
    // Ids and sort indices are taken over unchanged, and the rows are appended in the source's
    // order. That is why the id list can be copied whole below. Clear left the name index unbuilt,
    // so the next name lookup builds it from these rows.
    TNarravelleObject* copy = NewMaster(from->GetId().objectId, from->GetSortIndex(), false);
    copy->GetDataGroup()->CopyRowFrom(*from->GetDataGroup());
    copy->SetParentId(from->GetParentId(), from->GetParentFieldId());
    m_objects.push_back(copy);
  }
  m_objectIds = source.m_objectIds;
  m_nextObjectId = source.m_nextObjectId;
  m_storedMark = source.m_storedMark;
  if (m_container != nullptr) {
    m_container->OnSortOrderChanged();
  }
  return true;
}

void TTable::ClearIfRuntime() {
  if (IsRuntimeTable()) {
    Clear();
  }
}

void TTable::CreateObsoleteValues() {
  if (m_description == nullptr || m_description->GetStorageKind() != eStorageBoth) {
    return;
  }
  for (TNarravelleObject* master : m_objects) {
    if (TDataGroup* group = master->GetDataGroup()) {
      group->CreateObsoleteValues();
    }
  }
}

// Unlike the creation, this does not look at the storage kind and goes through the rows of any
// table.
void TTable::DeleteObsoleteValues() {
  for (TNarravelleObject* master : m_objects) {
    if (TDataGroup* group = master->GetDataGroup()) {
      group->DeleteObsoleteValues();
    }
  }
}

bool TTable::Write(TProjectFileWriter& writer) const {
  // A table that does not belong in this document counts as written, so the caller does not take
  // the omission for a failure.
  if (m_description == nullptr || !m_description->IsStoredIn(writer)) {
    return true;
  }
  writer.BeginElement(m_elementId);
  writer.WriteAttribute(kXMLTableNextId, TXMLValue(m_nextObjectId));
  writer.WriteAttribute(kXMLTableStoredMark, TXMLValue(m_storedMark));
  writer.WriteAttribute(kXMLTableId, TXMLValue(m_tableId));
  writer.CloseStartTag(true);
  // Rows are written in ascending id order, so reading them back takes the append path of
  // LowerBoundById. Excluded rows leave gaps in the ids.
  for (const TNarravelleObject* master : m_objects) {
    if (!master->IsExcludedFromSave()) {
      master->GetDataGroup()->Write(writer);
    }
  }
  writer.EndElement(m_elementId);
  return true;
}
