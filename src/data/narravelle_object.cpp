// Data objects and their handles: masters in their record storage, attaching and releasing handles, typed getters and
// setters, links, children and ordering among siblings.
#include "data/narravelle_object.h"

#include "data/data_group.h"
#include "data/narravelle.h"
#include "data/table.h"
#include "data/table_description.h"

#include <memory>
#include <new>

#include <wx/log.h>

namespace {

// A function-local static, so getters that return a reference have a lasting empty text to hand
// out for an empty handle.
const wxString& EmptyString() {
  static const wxString empty;
  return empty;
}

}  // namespace

const wxString& GetDefaultObjectName() {
  static const wxString name("Unnamed");
  return name;
}

TNarravelleObject::TNarravelleObject() = default;

// An any-object carries only the flag: it has no master and no values, so Attach copies the flag
// instead of joining a handle list.
TNarravelleObject::TNarravelleObject(bool any) : m_any(any) {}

// Makes a master whose values are a separate heap allocation. Release later frees them with
// delete, unlike those of a master made by CreateMasterIn.
TNarravelleObject::TNarravelleObject(int32_t objectId, int32_t sortIndex, int32_t tableId, TNarravelle* owner,
                                     const TTableDescription* description)
    : m_objectId(objectId), m_tableId(tableId), m_sortIndex(sortIndex), m_owner(owner) {
  m_values = new TDataGroup(owner, description, this);
}

namespace {

// Where a master's data group lies in its record storage.
size_t MasterGroupOffset() {
  // Rounds the object size up to the next multiple of the group's alignment. With a size of 100
  // and an alignment of 16, (100 + 15) / 16 * 16 gives 112; a size of 112 stays 112.
  constexpr size_t alignment = TDataGroup::kInPlaceAlignment;
  return (sizeof(TNarravelleObject) + alignment - 1) / alignment * alignment;
}

}  // namespace

// Makes a master whose values lie behind it in the same memory block. The offset counts from this
// object, so the group is aligned only when the record itself starts at an address aligned for it.
TNarravelleObject::TNarravelleObject(int32_t objectId, int32_t sortIndex, int32_t tableId, TNarravelle* owner,
                                     const TTableDescription* description, bool defaultName, TInRecord)
    : m_objectId(objectId), m_tableId(tableId), m_sortIndex(sortIndex), m_owner(owner), m_valuesInPlace(true) {
  m_values = TDataGroup::CreateInPlace(reinterpret_cast<uint8_t*>(this) + MasterGroupOffset(), owner, description, this,
                                       defaultName);
}

// Bytes one record needs: the object, the padding up to the group, and the group itself. The
// group's size depends on the description, so a record must be sized with the description its
// master is then created with.
size_t TNarravelleObject::GetMasterRecordSize(const TTableDescription* description) {
  return MasterGroupOffset() + TDataGroup::GetInPlaceSize(description);
}

// Placement new: the caller provides the memory and keeps owning it. Such a master must be ended
// by calling its destructor, not by delete, and the record freed or reused only afterwards.
TNarravelleObject* TNarravelleObject::CreateMasterIn(void* record, int32_t objectId, int32_t sortIndex, int32_t tableId,
                                                     TNarravelle* owner, const TTableDescription* description,
                                                     bool defaultName) {
  return new (record) TNarravelleObject(objectId, sortIndex, tableId, owner, description, defaultName, TInRecord());
}

// Makes a handle to the object's master, even when the object passed is itself a handle. Null
// gives an empty handle.
TNarravelleObject::TNarravelleObject(const TNarravelleObject* object) { Attach(object); }

// Copying never duplicates data: the copy is one more handle to the same master and shares its
// values. CopyValues is what transfers values between objects.
TNarravelleObject::TNarravelleObject(const TNarravelleObject& other) { Attach(&other); }

// Assignment redirects a handle to another object. On a master it changes nothing, because Attach
// returns at once there.
TNarravelleObject& TNarravelleObject::operator=(const TNarravelleObject& other) {
  if (&other != this) {
    Attach(&other);
  }
  return *this;
}

// A dying handle only leaves its master's list. A dying master empties its handles, unlinks its
// holders and destroys its values.
TNarravelleObject::~TNarravelleObject() { Release(true); }

// Makes this a handle to the object's master, leaving whatever it was attached to before. Handles
// always point straight at a master and never at another handle, so one step reaches the data and
// one list per master knows them all.
void TNarravelleObject::Attach(const TNarravelleObject* object) {
  // A master owns its values and is known to other handles by address, so it must not be turned
  // into a handle.
  if (object == this || IsMasterObject()) {
    return;
  }
  if (object == nullptr) {
    Release(true);
    return;
  }
  const TNarravelleObject* target = object->GetMaster();
  // Already attached to this master: its place in the handle list and its copied fields stay as
  // they are.
  if (m_master != nullptr && m_master == target) {
    return;
  }
  Release(true);
  if (target->m_any) {
    m_any = true;
    return;
  }
  // An empty source has nothing to attach to; after the Release above this handle is simply empty
  // too.
  if (target->m_objectId == -1 || target->m_values == nullptr) {
    return;
  }
  // The constness of a handle does not extend to the object behind it: a handle made from a const
  // reference can still change the shared values.
  TNarravelleObject* master = const_cast<TNarravelleObject*>(target);
  // Must come before m_master is set. AddHandle returns early for a handle whose m_master is
  // already this master, so in the other order the handle would never enter the list and would
  // keep dangling pointers after the master's death.
  master->AddHandle(this);
  m_master = master;
  // These are copies taken at attach time, while m_values is the master's own pointer, borrowed
  // and not owned. SetSortIndex, SetParent and SetParentId write to the master, not to the copies
  // in handles attached earlier.
  m_parent = master->m_parent;
  m_parentFieldId = master->m_parentFieldId;
  m_owner = master->m_owner;
  m_objectId = master->m_objectId;
  m_tableId = master->m_tableId;
  m_sortIndex = master->m_sortIndex;
  m_any = master->m_any;
  m_values = master->m_values;
}

// Empties the object in one of three ways: a handle detaches from its master, a master tears down
// its data, and an object with neither just drops its flags. Pass false for removeFromMaster only
// when the master has already taken the handle out of its list.
void TNarravelleObject::Release(bool removeFromMaster) {
  if (m_master != nullptr) {
    if (removeFromMaster) {
      m_master->RemoveHandle(this);
    }
    m_master = nullptr;
    m_values = nullptr;
    m_owner = nullptr;
    m_objectId = -1;
    m_tableId = -1;
    m_parent = kNoObjectId;
    m_parentFieldId = -1;
    m_any = false;
    return;
  }
  if (m_values != nullptr) {
    // Each handle is unlinked before it is released, and Release(false) keeps it from calling back
    // into the list being taken apart. Handles held elsewhere thereby become empty instead of
    // pointing at destroyed values.
    while (m_firstHandle != nullptr) {
      TNarravelleObject* handle = m_firstHandle;
      m_firstHandle = handle->m_nextHandle;
      handle->m_previousHandle = nullptr;
      handle->m_nextHandle = nullptr;
      handle->Release(false);
    }
    // Runs while the ids are still set, since UnlinkHolders looks up the records by GetId. While
    // the container is clearing, the link records are dropped as a whole, so the work is skipped.
    if (m_owner != nullptr && !m_owner->IsClearing()) {
      UnlinkHolders();
    }
    // The values go while the ids still name the object: destroying its links
    // drops the link records it holds.
    if (m_valuesInPlace) {
      // The group lies inside the record, so only its destructor runs here and the bytes stay with
      // the record. Using delete would free an address that never came from new.
      std::destroy_at(m_values);
    } else {
      delete m_values;
    }
    m_values = nullptr;
    m_owner = nullptr;
    m_parent = kNoObjectId;
    m_parentFieldId = -1;
    m_objectId = -1;
    m_tableId = -1;
    m_any = false;
    return;
  }
  // Also an object that never had an owner: an emptied handle must not stay
  // an any-object.
  m_owner = nullptr;
  m_parent = kNoObjectId;
  m_any = false;
}

// Removes every link to this dying object, using the container's link records to find the holders
// instead of searching all tables.
void TNarravelleObject::UnlinkHolders() {
  const TObjectId id = GetId();
  std::vector<TLinkRecord> records;
  // The records are copied into a local vector, so the loop stays valid even when removing links
  // changes the container's own list.
  m_owner->GetLinkRecords(id, records);
  TNarravelleObject holder;
  for (const TLinkRecord& record : records) {
    // A holder that can no longer be found is passed over without a log message.
    if (m_owner->GetObject(record.source, holder, false) && !holder.IsEmpty()) {
      // A list may hold the same target more than once under one record.
      while (holder.m_values->RemoveLink(record.fieldId, id, false)) {
      }
    }
  }
}

// Puts the handle at the head of a doubly linked list, so joining and leaving take constant time
// however many handles exist. Attaching A, B and then C gives the order C, B, A.
void TNarravelleObject::AddHandle(TNarravelleObject* handle) const {
  if (handle->m_master == this) {
    return;
  }
  handle->m_previousHandle = nullptr;
  handle->m_nextHandle = m_firstHandle;
  if (m_firstHandle != nullptr) {
    m_firstHandle->m_previousHandle = handle;
  }
  m_firstHandle = handle;
}

// Takes the handle out by joining its neighbours. In the list C, B, A, removing B makes C's next A
// and A's previous C.
void TNarravelleObject::RemoveHandle(TNarravelleObject* handle) const {
  if (handle->m_master != this) {
    return;
  }
  if (handle->m_previousHandle != nullptr) {
    handle->m_previousHandle->m_nextHandle = handle->m_nextHandle;
  } else {
    // No previous handle means this one is the head, so the master's list start moves on to the
    // next handle or to null.
    m_firstHandle = handle->m_nextHandle;
  }
  if (handle->m_nextHandle != nullptr) {
    handle->m_nextHandle->m_previousHandle = handle->m_previousHandle;
  }
  handle->m_previousHandle = nullptr;
  handle->m_nextHandle = nullptr;
}

// Reads through the master, so a handle and its master give the same id. TObjectId takes the
// object id first, then the table id.
TObjectId TNarravelleObject::GetId() const {
  const TNarravelleObject* master = GetMaster();
  return TObjectId(master->m_objectId, master->m_tableId);
}

const TTableDescription* TNarravelleObject::GetTableDescription() const {
  return IsEmpty() ? nullptr : m_values->GetTableDescription();
}

// Compares identity, not values. Two any-objects are equal, two empty ones are equal, and an
// any-object differs from an empty one because the any test comes first. Otherwise the ids decide;
// the owning container is not compared.
bool TNarravelleObject::operator==(const TNarravelleObject& other) const {
  const bool any = IsAny();
  if (any || other.IsAny()) {
    return any && other.IsAny();
  }
  const bool empty = IsEmpty();
  if (empty || other.IsEmpty()) {
    return empty && other.IsEmpty();
  }
  return GetId() == other.GetId();
}

void TNarravelleObject::SetSortIndex(int32_t sortIndex) {
  TNarravelleObject* master = GetMaster();
  // Writing the same index again must not advance the generations, or cached highest indices and
  // sorted views would be discarded for nothing.
  if (master->m_sortIndex == sortIndex) {
    return;
  }
  master->m_sortIndex = sortIndex;
  // Without this call, link lists would go on using a highest index or a sorted view worked out
  // from the old value.
  if (master->m_owner != nullptr) {
    master->m_owner->OnSortOrderChanged();
  }
}

int32_t TNarravelleObject::GetFieldType(int32_t fieldId) const {
  return IsEmpty() ? -1 : m_values->GetTableDescription()->GetFieldType(fieldId);
}

bool TNarravelleObject::IsExcludedFromSave() const { return !IsEmpty() && m_values->IsExcludedFromSave(); }

void TNarravelleObject::SetExcludedFromSave(bool excluded) {
  if (!IsEmpty()) {
    m_values->SetExcludedFromSave(excluded);
  }
}

bool TNarravelleObject::GetBool(int32_t fieldId) const {
  if (IsEmpty()) {
    return false;
  }
  const void* slot = m_values->GetValue(fieldId, eValueBool);
  // Two fallbacks exist here and in GetInt and GetFloat: an empty handle gives the constant above,
  // while a missing slot gives the value module's own default for null.
  return slot != nullptr ? *static_cast<const bool*>(slot) : GetBoolValue(nullptr);
}

int32_t TNarravelleObject::GetInt(int32_t fieldId) const {
  if (IsEmpty()) {
    return -1;
  }
  const void* slot = m_values->GetValue(fieldId, eValueInt);
  return slot != nullptr ? *static_cast<const int32_t*>(slot) : GetIntValue(nullptr);
}

float TNarravelleObject::GetFloat(int32_t fieldId) const {
  if (IsEmpty()) {
    return -1.0f;
  }
  const void* slot = m_values->GetValue(fieldId, eValueFloat);
  return slot != nullptr ? *static_cast<const float*>(slot) : GetFloatValue(nullptr);
}

// The reference may point into the object's own values, so a caller that changes the field or may
// delete the object should copy the text first. The same holds for the path, point, rect and
// sprite getters.
const wxString& TNarravelleObject::GetString(int32_t fieldId) const {
  return IsEmpty() ? EmptyString() : GetStringValue(m_values->GetValue(fieldId, eValueString));
}

const wxFileName& TNarravelleObject::GetPath(int32_t fieldId) const {
  static const wxFileName empty;
  return IsEmpty() ? empty : GetPathValue(m_values->GetValue(fieldId, eValuePath));
}

const TPoint& TNarravelleObject::GetPoint(int32_t fieldId) const {
  static const TPoint empty(0, 0);
  return IsEmpty() ? empty : GetPointValue(m_values->GetValue(fieldId, eValuePoint));
}

const TRect& TNarravelleObject::GetRect(int32_t fieldId) const {
  static const TRect empty(0, 0, 0, 0);
  return IsEmpty() ? empty : GetRectValue(m_values->GetValue(fieldId, eValueRect));
}

const TSprite& TNarravelleObject::GetSprite(int32_t fieldId) const {
  static const TSprite empty;
  return IsEmpty() ? empty : GetSpriteValue(m_values->GetValue(fieldId, eValueSprite));
}

// Shared body of the list getters. The view function turns the untyped slot into a typed list, so
// view and type must name the same value kind. The caller gets a copy and the element count. For
// an empty handle the count is 0 and the caller's list keeps its old contents.
template <class TList>
int32_t TNarravelleObject::CopyList(TList& (*view)(void*), int32_t fieldId, int32_t type, TList& list) const {
  if (IsEmpty()) {
    return 0;
  }
  list = view(m_values->GetValue(fieldId, type));
  return int32_t(list.size());
}

int32_t TNarravelleObject::GetRectList(int32_t fieldId, TRectList& list) const {
  return CopyList(GetRectListValue, fieldId, eValueRectList, list);
}

int32_t TNarravelleObject::GetSpriteList(int32_t fieldId, TSpriteList& list) const {
  return CopyList(GetSpriteListValue, fieldId, eValueSpriteList, list);
}

int32_t TNarravelleObject::GetPointList(int32_t fieldId, TPointList& list) const {
  return CopyList(GetPointListValue, fieldId, eValuePointList, list);
}

int32_t TNarravelleObject::GetIntList(int32_t fieldId, TIntList& list) const {
  return CopyList(GetIntListValue, fieldId, eValueIntList, list);
}

int32_t TNarravelleObject::GetPathList(int32_t fieldId, TPathList& list) const {
  return CopyList(GetPathListValue, fieldId, eValuePathList, list);
}

int32_t TNarravelleObject::GetFloatList(int32_t fieldId, TFloatList& list) const {
  return CopyList(GetFloatListValue, fieldId, eValueFloatList, list);
}

// Gives the raw slot. Writing through it bypasses SetValue, so the container is not marked
// modified.
void* TNarravelleObject::GetValue(int32_t fieldId, int32_t type) const {
  return IsEmpty() ? nullptr : m_values->GetValue(fieldId, type);
}

// Takes the type from the description, so the caller needs to know only the field. The length is
// read without copying the list; a field that is no list gives 0.
int32_t TNarravelleObject::GetListCount(int32_t fieldId) const {
  if (IsEmpty()) {
    return 0;
  }
  const int32_t type = m_values->GetTableDescription()->GetFieldType(fieldId);
  return IsListType(type) ? GetListLength(type, m_values->GetValue(fieldId, type)) : 0;
}

// Like the other typed setters, passes the address of its argument with a type id. The pointer is
// untyped from there on, so the id must match the argument's real type.
bool TNarravelleObject::SetBool(int32_t fieldId, bool value, int32_t setMode) {
  return SetValue(fieldId, &value, eValueBool, setMode);
}

bool TNarravelleObject::SetInt(int32_t fieldId, int32_t value, int32_t setMode) {
  return SetValue(fieldId, &value, eValueInt, setMode);
}

bool TNarravelleObject::SetString(int32_t fieldId, const wxString& value, int32_t setMode) {
  return SetValue(fieldId, &value, eValueString, setMode);
}

bool TNarravelleObject::SetPath(int32_t fieldId, const wxFileName& value, int32_t setMode) {
  return SetValue(fieldId, &value, eValuePath, setMode);
}

bool TNarravelleObject::SetFloat(int32_t fieldId, float value, int32_t setMode) {
  return SetValue(fieldId, &value, eValueFloat, setMode);
}

bool TNarravelleObject::SetRectList(int32_t fieldId, const TRectList& value, int32_t setMode) {
  return SetValue(fieldId, &value, eValueRectList, setMode);
}

bool TNarravelleObject::SetSpriteList(int32_t fieldId, const TSpriteList& value, int32_t setMode) {
  return SetValue(fieldId, &value, eValueSpriteList, setMode);
}

bool TNarravelleObject::SetPointList(int32_t fieldId, const TPointList& value, int32_t setMode) {
  return SetValue(fieldId, &value, eValuePointList, setMode);
}

bool TNarravelleObject::SetIntList(int32_t fieldId, const TIntList& value, int32_t setMode) {
  return SetValue(fieldId, &value, eValueIntList, setMode);
}

bool TNarravelleObject::SetFloatList(int32_t fieldId, const TFloatList& value, int32_t setMode) {
  return SetValue(fieldId, &value, eValueFloatList, setMode);
}

bool TNarravelleObject::SetPoint(int32_t fieldId, const TPoint& value, int32_t setMode) {
  return SetValue(fieldId, &value, eValuePoint, setMode);
}

bool TNarravelleObject::SetRect(int32_t fieldId, const TRect& value, int32_t setMode) {
  return SetValue(fieldId, &value, eValueRect, setMode);
}

bool TNarravelleObject::SetSprite(int32_t fieldId, const TSprite& value, int32_t setMode) {
  return SetValue(fieldId, &value, eValueSprite, setMode);
}

bool TNarravelleObject::SetValue(int32_t fieldId, const void* value, int32_t type, int32_t setMode) {
  if (IsEmpty()) {
    return false;
  }
  // Kept before the write: should the object be deleted in the course of it, Release would have
  // set m_owner to null, and the container would miss its modified mark.
  TNarravelle* owner = m_owner;
  if (!m_values->SetValue(fieldId, value, type, setMode)) {
    return false;
  }
  if (owner != nullptr) {
    owner->SetModified(true);
  }
  return true;
}

const wxString& TNarravelleObject::GetName() const { return IsEmpty() ? EmptyString() : m_values->GetName(); }

// Renames the object and keeps the table's lookup by name in step with it. The order matters: find
// the position under the old name, change the name, then tell the table.
bool TNarravelleObject::SetName(const wxString& name) {
  if (IsEmpty()) {
    return false;
  }
  const TNarravelleObject* master = GetMaster();
  TTable* table = nullptr;
  int32_t position = -1;
  if (m_owner != nullptr && m_owner->GetTable(master->m_tableId, table)) {
    // Has to happen before the rename, as the old name is the search key. A failed search passes
    // -1 on to OnObjectRenamed, whatever the search left in position.
    if (!table->FindObjectByName(m_values->GetName(), master->m_objectId, position)) {
      position = -1;
    }
  }
  if (!m_values->SetName(name)) {
    return false;
  }
  if (table != nullptr) {
    table->OnObjectRenamed(*master, position);
  }
  if (m_owner != nullptr) {
    m_owner->SetModified(true);
  }
  return true;
}

// Gives an any-object for an any link, a handle for a link to an existing object, and an empty
// handle for an unset link or a target the container does not have.
TNarravelleObject TNarravelleObject::GetLinkedObject(int32_t fieldId) const {
  TNarravelleObject result;
  if (IsEmpty()) {
    return result;
  }
  const TLink& link = GetLinkValue(m_values->GetValue(fieldId, eValueLink));
  if (link.IsAny()) {
    result.m_any = true;
  } else if (!link.GetTarget().IsNone() && m_owner != nullptr) {
    m_owner->GetObject(link.GetTarget(), result, false);
  }
  return result;
}

bool TNarravelleObject::SetLink(int32_t fieldId, const TNarravelleObject& object, bool notify) {
  return !IsEmpty() && m_values->SetLink(fieldId, object.GetId(), notify);
}

bool TNarravelleObject::ClearLink(int32_t fieldId, bool notify) {
  return !IsEmpty() && m_values->ClearLink(fieldId, notify);
}

bool TNarravelleObject::SetLinkAny(int32_t fieldId, bool notify) {
  return !IsEmpty() && m_values->SetLinkAny(fieldId, notify);
}

bool TNarravelleObject::MoveOwnedObject(int32_t fromFieldId, int32_t toFieldId) {
  return !IsEmpty() && m_values->MoveOwningLink(fromFieldId, toFieldId);
}

bool TNarravelleObject::RemoveLink(int32_t fieldId, const TObjectId& target, bool notify) {
  return !IsEmpty() && m_values->RemoveLink(fieldId, target, notify);
}

// The list is replaced, not extended, and the result tells whether it holds anything. An empty
// handle returns false before the list is cleared, so old entries remain in it. Modes other than
// kSortBySortIndex leave the order the value group delivers.
bool TNarravelleObject::GetLinkedObjects(int32_t fieldId, int32_t sortMode, TObjectList& list) const {
  if (IsEmpty()) {
    return false;
  }
  list.Clear();
  m_values->GetLinkedObjects(fieldId, list);
  if (sortMode == kSortBySortIndex) {
    list.Sort(LessBySortIndex);
  }
  return !list.empty();
}

bool TNarravelleObject::GetSortedLinkedObjects(int32_t fieldId, TObjectList& list) const {
  return !IsEmpty() && m_values->GetSortedLinkedObjects(fieldId, list);
}

int32_t TNarravelleObject::GetMaxSortIndex(int32_t fieldId) const {
  return IsEmpty() ? 0 : m_values->GetMaxSortIndex(fieldId);
}

// Sets both sides of the relation: the child's parent id and field, and the parent's owning link
// to the child. With an empty parent only the child's side is reset.
void TNarravelleObject::SetParent(const TNarravelleObject& parent, int32_t parentFieldId) {
  TNarravelleObject* master = GetMaster();
  master->m_parentFieldId = parentFieldId;
  master->m_parent = parent.IsEmpty() ? kNoObjectId : parent.GetId();
  if (!parent.IsEmpty() && !master->IsEmpty()) {
    parent.m_values->SetOwningLink(parentFieldId, master->GetId(), false);
  }
}

// The parent is stored as an id and looked up on each call, so a missing parent gives an empty
// handle rather than a dangling one.
TNarravelleObject TNarravelleObject::GetParent() const {
  TNarravelleObject parent;
  const TObjectId parentId = GetParentId();
  if (!IsEmpty() && !parentId.IsNone() && m_owner != nullptr) {
    m_owner->GetObject(parentId, parent, false);
  }
  return parent;
}

// Lists the ancestors from the nearest outwards.
std::vector<TNarravelleObject> TNarravelleObject::GetAncestors() const {
  std::vector<TNarravelleObject> ancestors;
  for (TNarravelleObject ancestor = GetParent(); !ancestor.IsEmpty(); ancestor = ancestor.GetParent()) {
    const TObjectId id = ancestor.GetId();
    const auto same = [&id](const TNarravelleObject& known) { return known.GetId() == id; };
    // Stops at a cycle in the parent ids, which would otherwise loop forever. If A's parent is B
    // and B's parent is A, the call on A returns just B. A cycle further up ends at the first
    // ancestor already listed.
    if (id == GetId() || std::any_of(ancestors.begin(), ancestors.end(), same)) {
      break;
    }
    ancestors.push_back(ancestor);
  }
  return ancestors;
}

// Replaces the whole link list of the field. Returns false when this object is empty or dies while
// its list is being replaced.
bool TNarravelleObject::SetLinkedObjects(int32_t fieldId, const TObjectList& list, bool notify) {
  if (IsEmpty()) {
    return false;
  }
  // The ids first: clearing the list may delete objects the list holds.
  std::vector<TObjectId> targets;
  targets.reserve(list.size());
  for (const auto& object : list) {
    targets.push_back(object->GetId());
  }
  // A handle of our own keeps the values reachable only while we live.
  const TNarravelleObject self(this);
  self.m_values->ClearLinkList(fieldId);
  for (const TObjectId& target : targets) {
    if (self.IsEmpty()) {
      return false;
    }
    // An object the list owned is gone with the clearing: a link to it would
    // outlive it.
    if (self.m_owner != nullptr && self.m_owner->FindObject(target) == nullptr) {
      continue;
    }
    self.m_values->AssignLink(fieldId, target, false, false);
  }
  if (self.IsEmpty()) {
    return false;
  }
  // One event after all links are in place, so a handler sees the finished list.
  if (notify) {
    self.m_values->Notify(fieldId, kEventFieldChanged, nullptr);
  }
  return true;
}

// Returns the first link, in list order, whose target has exactly this name; upper and lower case
// differ. When none matches, out is left unchanged.
bool TNarravelleObject::FindLinkedObject(const wxString& name, int32_t fieldId, TNarravelleObject& out) const {
  if (IsEmpty() || m_owner == nullptr) {
    return false;
  }
  for (const TLink& link : GetLinkListValue(m_values->GetValue(fieldId, eValueLinkList))) {
    // Works on the master directly, so only the match costs a handle.
    const TNarravelleObject* target = m_owner->FindObject(link.GetTarget());
    if (target != nullptr && target->GetName() == name) {
      out.Attach(target);
      return true;
    }
  }
  return false;
}

// Sets the child's side only. Unlike SetParent it makes no owning link in the parent, so the
// caller must see to that link.
void TNarravelleObject::SetParentId(const TObjectId& parent, int32_t parentFieldId) {
  TNarravelleObject* master = GetMaster();
  master->m_parent = parent;
  master->m_parentFieldId = parentFieldId;
}

// Appends the direct children in field order, without clearing the list and without descending to
// their own children. Links whose target is not in the container are left out.
void TNarravelleObject::GetOwnedObjects(TObjectList& list) const {
  if (IsEmpty() || m_owner == nullptr) {
    return;
  }
  const TTableDescription* description = m_values->GetTableDescription();
  auto appendOwned = [&](const TLink& link) {
    if (!link.IsOwning() || link.GetTarget().IsNone()) {
      return;
    }
    if (const TNarravelleObject* target = m_owner->FindObject(link.GetTarget())) {
      list.Append(*target);
    }
  };
  for (size_t i = 0; i < description->GetFieldCount(); ++i) {
    const TFieldDescription& field = description->GetFieldAt(i);
    void* slot = m_values->GetValueAddress(field);
    if (slot == nullptr) {
      continue;
    }
    if (field.GetValueType() == eValueLink) {
      appendOwned(GetLinkValue(slot));
    } else if (field.GetValueType() == eValueLinkList) {
      const TLinkList& links = GetLinkListValue(slot);
      // The first element tells an owning list from a plain one.
      if (!links.empty() && links.front().IsOwning()) {
        std::for_each(links.begin(), links.end(), appendOwned);
      }
    }
  }
}

// Puts up to the given number of parent names in front. For C under B under A, two levels give "B:
// C" and then "A: B: C"; zero levels give just "C".
wxString TNarravelleObject::GetQualifiedName(int32_t levels) const {
  if (IsEmpty()) {
    return wxString();
  }
  wxString text = GetName();
  TNarravelleObject current(this);
  for (int32_t level = 0; level < levels; ++level) {
    TNarravelleObject parent = current.GetParent();
    // The game object has table id -1 and ends the path, so its name never appears as a prefix.
    if (parent.IsEmpty() || parent.GetId().tableId == -1) {
      break;
    }
    text = parent.GetName() + ": " + text;
    current = parent;
  }
  return text;
}

bool TNarravelleObject::Move(int32_t direction) {
  return !IsEmpty() && m_owner != nullptr && m_owner->MoveObject(*this, direction);
}

// Copies field values between two objects of the same table; a null fieldIds sets no restriction
// to certain fields. The id, sort index and parent of this object are not touched here.
bool TNarravelleObject::CopyValues(const TNarravelleObject& source, bool copyName,
                                   const std::vector<int32_t>* fieldIds) {
  if (IsEmpty() || source.IsEmpty()) {
    return false;
  }
  if (!m_values->CopyFrom(*source.m_values, false, fieldIds)) {
    const TObjectId id = GetId();
    const TObjectId sourceId = source.GetId();
    wxLogWarning(
        "TNarravelleObject::CopyValues: '%s' (id: %d, table: %d) is not of the table of '%s' (id: %d, "
        "table: %d)",
        source.GetName(), sourceId.objectId, sourceId.tableId, GetName(), id.objectId, id.tableId);
    return false;
  }
  if (copyName) {
    // The name goes through SetName, not straight into the values, so that the table learns of the
    // rename.
    SetName(source.GetName());
  }
  return true;
}

// Deletion goes through the container, which also deals with the parent's owning link and can
// refuse. Once the master is gone, all handles to it are empty.
bool TNarravelleObject::Delete() {
  if (IsEmpty() || m_owner == nullptr) {
    return false;
  }
  // A handle of its own: when this is the master, it dies in the call.
  const TNarravelleObject self(this);
  return m_owner->DeleteObject(self);
}

// The handler is attached to the shared values, not to this handle: it outlasts the handle and can
// be unregistered through any other handle to the same object.
void TNarravelleObject::RegisterEventHandler(TEventHandlerInterface* handler, int32_t eventType) {
  if (!IsEmpty()) {
    m_values->RegisterEventHandler(handler, eventType);
  }
}

void TNarravelleObject::UnregisterEventHandler(TEventHandlerInterface* handler) {
  if (!IsEmpty()) {
    m_values->UnregisterEventHandler(handler);
  }
}

// Objects with equal sort indices count as equivalent, so this comparison does not settle the
// order between them.
bool LessBySortIndex(const TNarravelleObject& a, const TNarravelleObject& b) {
  return a.GetSortIndex() < b.GetSortIndex();
}

bool LessByName(const TNarravelleObject& a, const TNarravelleObject& b) { return a.GetName().compare(b.GetName()) < 0; }

// Stores a new handle, not a copy of the object. Each handle has its own allocation because the
// master's list keeps its address, which must not change when the vector grows. If the object is
// deleted, the entry stays in the list as an empty handle.
void TObjectList::Append(const TNarravelleObject& object) {
  m_elements.push_back(std::make_unique<TNarravelleObject>(&object));
}

void TObjectList::Assign(const TObjectList& other) {
  // Without this test, Clear would empty the source before it is read.
  if (&other == this) {
    return;
  }
  Clear();
  for (const auto& element : other.m_elements) {
    Append(*element);
  }
}

// Drops the last handle; the object it refers to lives on. On an empty list it does nothing, since
// pop_back on an empty vector is undefined.
void TObjectList::PopBack() {
  if (!m_elements.empty()) {
    m_elements.pop_back();
  }
}
