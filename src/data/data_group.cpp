// A data object's storage: its value block (in place or separate), names, value setters with their events, links and
// the obsolete block of an older file version.
#include "data/data_group.h"

#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "data/project_file_writer.h"
#include "data/xml_names.h"

#include <algorithm>
#include <new>

#include <wx/log.h>

// The values of fields that exist only in an older file version, kept in a heap block of their own
// even when the current values lie in place. CreateObsoleteValues builds it,
// GetObsoleteValueAddress looks into it and DeleteObsoleteValues destroys it.
struct TDataGroup::TObsoleteBlock {
  // The layout the block was built with, which stays right for destroying it
  // after the description has been set up for another version.
  std::shared_ptr<const TSlotLayout> layout;
  // Raw storage: freeing it runs no destructors of the values inside, so DeleteObsoleteValues has
  // to destroy them slot by slot before the block goes.
  std::unique_ptr<uint8_t[]> bytes;
};

// Tells a method on the stack whether its group died during a call that may run event handlers or
// destroy objects. Guards form a chain from the innermost call outwards, and the group's
// destructor marks the whole chain. Once IsGone is true, the method must return without touching a
// member.
struct TDataGroup::TLifeGuard {
  explicit TLifeGuard(TDataGroup* group) : m_group(group), m_outer(group->m_guards) { group->m_guards = this; }
  ~TLifeGuard() {
    // A marked guard must not write to the group, whose memory may already be freed. Otherwise
    // guards end in reverse order of their creation, so restoring the outer one keeps the chain
    // right.
    if (!m_gone) {
      m_group->m_guards = m_outer;
    }
  }
  bool IsGone() const { return m_gone; }

  TDataGroup* m_group;
  TLifeGuard* m_outer;
  bool m_gone = false;
};

namespace {

// Used for a group made without a description: it has no fields.
const TTableDescription& NoFields() {
  static const TTableDescription description(0, -3, eStorageBoth, -1, -1, -1, -1);
  return description;
}

bool HasPlainLinkTo(const TLinkList& links, const TObjectId& target) {
  return std::any_of(links.begin(), links.end(),
                     [&](const TLink& link) { return !link.IsOwning() && link.GetTarget() == target; });
}

bool HasOwningLink(const TLinkList& links) {
  return std::any_of(links.begin(), links.end(), [](const TLink& link) { return link.IsOwning(); });
}

}  // namespace

namespace {

// Rounds up to a multiple: size 20 with alignment 8 gives 27 / 8 * 8 = 24, and 24 stays 24.
size_t AlignUp(size_t size, size_t alignment) { return (size + alignment - 1) / alignment * alignment; }

// Where the parts of a group built in place lie, as offsets from the group.
size_t InPlaceBlockOffset() { return AlignUp(sizeof(TDataGroup), TDataGroup::kInPlaceAlignment); }

// In place, the group comes first, then its value block, then the area for values that slots refer
// to, with padding between them. The offsets count from the group, so they are aligned only when
// the storage itself is.
size_t InPlaceValuesOffset(const TTableDescription& description) {
  return InPlaceBlockOffset() + AlignUp(size_t(description.GetCurrentBlockSize()), TDataGroup::kInPlaceAlignment);
}

}  // namespace

TDataGroup::TDataGroup(TNarravelle* container, const TTableDescription* description, TNarravelleObject* owner)
    : m_name(GetDefaultObjectName()),
      m_owner(owner),
      m_description(description != nullptr ? description : &NoFields()),
      m_container(container) {
  m_currentSize = m_description->GetCurrentBlockSize();
  if (m_currentSize > 0) {
    m_current = new uint8_t[size_t(m_currentSize)];
    // The new block holds indeterminate bytes, so each slot of the layout must be constructed
    // before anything reads or assigns it.
    for (const TSlotLayoutEntry& slot : m_description->GetCurrentLayout()) {
      ConstructDefaultValue(slot.type, m_current + slot.offset);
    }
  }
  if (m_description->GetObsoleteBlockSize() > 0) {
    CreateObsoleteValues();
  }
}

// Usable only on storage of at least GetInPlaceSize bytes, because the values are built behind the
// object itself. The flag kValuesInPlace makes the destructor leave that memory alone.
TDataGroup::TDataGroup(TNarravelle* container, const TTableDescription* description, TNarravelleObject* owner,
                       bool defaultName, TInPlace)
    : m_name(defaultName ? GetDefaultObjectName() : wxString()),
      m_owner(owner),
      m_description(description != nullptr ? description : &NoFields()),
      m_container(container),
      m_flags(kValuesInPlace) {
  m_currentSize = m_description->GetCurrentBlockSize();
  uint8_t* const self = reinterpret_cast<uint8_t*>(this);
  if (m_currentSize > 0) {
    m_current = self + InPlaceBlockOffset();
    uint8_t* const values = self + InPlaceValuesOffset(*m_description);
    for (const TSlotLayoutEntry& slot : m_description->GetCurrentLayout()) {
      ConstructDefaultValueIn(slot.type, m_current + slot.offset,
                              slot.valueOffset >= 0 ? values + slot.valueOffset : nullptr);
    }
  }
  if (m_description->GetObsoleteBlockSize() > 0) {
    CreateObsoleteValues();
  }
}

// Treats a missing description as NoFields, as the constructor does, so the size matches what the
// constructor will use.
size_t TDataGroup::GetInPlaceSize(const TTableDescription* description) {
  const TTableDescription& d = description != nullptr ? *description : NoFields();
  return InPlaceValuesOffset(d) + size_t(d.GetCurrentValueSize());
}

// The group does not own the storage: its destructor ends the values but does not free the block.
TDataGroup* TDataGroup::CreateInPlace(void* storage, TNarravelle* container, const TTableDescription* description,
                                      TNarravelleObject* owner, bool defaultName) {
  return new (storage) TDataGroup(container, description, owner, defaultName, TInPlace());
}

TDataGroup::~TDataGroup() {
  // Marking comes first, so that a method further up the stack sees the death of the group
  // whatever the destruction of the values sets off.
  for (TLifeGuard* guard = m_guards; guard != nullptr; guard = guard->m_outer) {
    guard->m_gone = true;
  }
  if (m_current != nullptr) {
    const bool inPlace = (m_flags & kValuesInPlace) != 0;
    // Every slot of a layout lies within its block size.
    const bool allFit = m_currentSize >= m_description->GetCurrentBlockSize();
    for (const TSlotLayoutEntry& slot : m_description->GetCurrentLayout()) {
      if (allFit || slot.offset + GetValueSize(slot.type) <= m_currentSize) {
        if (inPlace) {
          DestroyValueInPlace(slot.type, m_current + slot.offset, this);
        } else {
          DestroyValue(slot.type, m_current + slot.offset, this);
        }
      }
    }
    if (!inPlace) {
      delete[] m_current;
    }
  }
  DeleteObsoleteValues();
}

TObjectId TDataGroup::GetOwnerId() const { return m_owner != nullptr ? m_owner->GetId() : kNoObjectId; }

void TDataGroup::SetModified() const {
  if (m_container != nullptr) {
    m_container->SetModified(true);
  }
}

void TDataGroup::NoteLinksChanged() const {
  if (m_container != nullptr) {
    m_container->OnLinksChanged();
  }
}

// An offset means something only in the layout the block was built with, so after the description
// has moved to another one the answer is null. The comparison is by pointer, not by content;
// CreateObsoleteValues takes over the new pointer of an equal layout to keep it working.
void* TDataGroup::GetObsoleteValueAddress(int32_t offset) const {
  if (!m_obsolete || m_obsolete->layout != m_description->GetObsoleteLayout()) {
    return nullptr;
  }
  return m_obsolete->bytes.get() + offset;
}

void* TDataGroup::ReportEmptyField() {
  wxLogWarning("TDataGroup::GetValue: empty field");
  return nullptr;
}

void* TDataGroup::ReportMissingValue(int32_t fieldId) const {
  wxLogWarning("TDataGroup::GetValue: Cannot find field in object: %s", GetXMLName(fieldId));
  return nullptr;
}

bool TDataGroup::SetValue(int32_t fieldId, const void* value, int32_t type, int32_t setMode) {
  const TFieldDescription& field = m_description->GetField(fieldId);
  // Links are refused because a plain assignment would bypass link records and ownership; they go
  // through AssignLink and RemoveLink.
  if (field.GetValueType() != type || type == eValueLink || type == eValueLinkList) {
    return false;
  }
  void* slot = GetValueAddress(field);
  if (slot == nullptr) {
    return false;
  }
  // An equal value counts as success but neither marks the project modified nor sends an event.
  // kSetModeAlways skips this test and so does both even for an equal value.
  if (setMode != kSetModeAlways && CompareWithValue(type, slot, value) == 0) {
    return true;
  }
  SetModified();
  AssignValue(type, slot, value);
  // Quiet mode drops just the event; the project is still marked modified. Notify comes last
  // because a handler may delete this group.
  if (setMode != kSetModeQuiet) {
    Notify(fieldId, kEventFieldChanged, nullptr);
  }
  return true;
}

// False means that the name was already the same. No event is sent for a name.
bool TDataGroup::SetName(const wxString& name) {
  if (name == m_name) {
    return false;
  }
  m_name = name;
  SetModified();
  return true;
}

// Takes over a complete identity without marking the project modified. The name is swapped, not
// copied, so the caller's string holds the old name afterwards.
void TDataGroup::SetIdentity(int32_t objectId, int32_t sortIndex, int32_t storedAttribute, wxString&& name) {
  if (m_owner != nullptr) {
    m_owner->m_objectId = objectId;
    m_owner->m_sortIndex = sortIndex;
  }
  if (m_container != nullptr) {
    // The highest sort indices that groups cache may include the owner's old index, so the
    // container has to learn of the change.
    m_container->OnSortOrderChanged();
  }
  m_storedAttribute = storedAttribute;
  m_name.swap(name);
}

void TDataGroup::SetExcludedFromSave(bool excluded) {
  m_flags = excluded ? uint8_t(m_flags | kExcludedFromSave) : uint8_t(m_flags & ~kExcludedFromSave);
}

void TDataGroup::CreateObsoleteValues() {
  if (m_description->GetObsoleteBlockSize() < 1 || !m_description->GetObsoleteLayout()) {
    return;
  }
  // A second read of the same version (the rest of a project after its
  // start) keeps what the first read into the block.
  if (m_obsolete && *m_obsolete->layout == *m_description->GetObsoleteLayout()) {
    // The layouts are equal in content but may be different objects; GetObsoleteValueAddress
    // compares pointers and would find nothing without this.
    m_obsolete->layout = m_description->GetObsoleteLayout();
    return;
  }
  DeleteObsoleteValues();
  m_obsolete = std::make_unique<TObsoleteBlock>();
  m_obsolete->layout = m_description->GetObsoleteLayout();
  // The bytes are left uninitialized; the loop below must construct every slot before use.
  m_obsolete->bytes = std::make_unique_for_overwrite<uint8_t[]>(size_t(m_description->GetObsoleteBlockSize()));
  for (const TSlotLayoutEntry& slot : *m_obsolete->layout) {
    ConstructDefaultValue(slot.type, m_obsolete->bytes.get() + slot.offset);
  }
}

void TDataGroup::DeleteObsoleteValues() {
  if (!m_obsolete) {
    return;
  }
  // Goes by the block's own layout, since the description may by now describe another version.
  for (const TSlotLayoutEntry& slot : *m_obsolete->layout) {
    DestroyValue(slot.type, m_obsolete->bytes.get() + slot.offset, this);
  }
  m_obsolete.reset();
}

// Puts the name and the selected fields back to their defaults. Links are reset in their slots
// without RemoveLink, handlers are dropped without being told, and the project is not marked
// modified.
void TDataGroup::Reset() {
  m_name = GetDefaultObjectName();
  for (const TFieldDescription* field : m_description->GetSelectedFields()) {
    if (void* slot = GetValueAddress(*field)) {
      ResetValue(field->GetValueType(), slot);
    }
  }
  m_registrations.clear();
  m_sortIndexCaches.clear();
  NoteLinksChanged();
}

// Goes over the selected fields twice because attributes have to be written before the start tag
// closes and content after it. Fields without a value address are left out of both passes. A group
// without an owner writes -1 as object id and sort index.
bool TDataGroup::Write(TProjectFileWriter& writer) const {
  const int32_t elementId = m_description->GetXMLNameId();
  writer.BeginElement(elementId);
  writer.WriteAttribute(kXMLRecordName, TXMLValue(m_name));
  writer.WriteAttribute(kXMLRecordObjectId, TXMLValue(m_owner != nullptr ? m_owner->m_objectId : -1));
  writer.WriteAttribute(kXMLRecordSortIndex, TXMLValue(m_owner != nullptr ? m_owner->m_sortIndex : -1));
  writer.WriteAttribute(kXMLRecordStoredAttribute, TXMLValue(m_storedAttribute));
  const auto& fields = m_description->GetSelectedFields();
  for (const TFieldDescription* field : fields) {
    if (const void* slot = GetValueAddress(*field)) {
      WriteValueAttribute(writer, field->GetValueType(), field->GetFieldId(), slot);
    }
  }
  writer.CloseStartTag(true);
  for (const TFieldDescription* field : fields) {
    if (const void* slot = GetValueAddress(*field)) {
      WriteValue(writer, field->GetValueType(), field->GetFieldId(), slot);
    }
  }
  writer.EndElement(elementId);
  return true;
}

void TDataGroup::RegisterEventHandler(TEventHandlerInterface* handler, int32_t eventType) {
  // Removing the old registration first keeps a handler to one entry, so registering for a second
  // event type replaces the first and moves the handler to the end of the call order.
  UnregisterEventHandler(handler);
  m_registrations.push_back({handler, eventType});
}

void TDataGroup::UnregisterEventHandler(TEventHandlerInterface* handler) {
  auto it = std::find_if(m_registrations.begin(), m_registrations.end(),
                         [handler](const TRegistration& r) { return r.handler == handler; });
  if (it != m_registrations.end()) {
    m_registrations.erase(it);
  }
}

bool TDataGroup::IsRegistered(const TEventHandlerInterface* handler, int32_t eventType) const {
  return std::any_of(m_registrations.begin(), m_registrations.end(),
                     [&](const TRegistration& r) { return r.handler == handler && r.eventType == eventType; });
}

void TDataGroup::Notify(int32_t fieldId, int32_t eventType, const TObjectId* related) {
  if (m_registrations.empty()) {
    return;
  }
  TNarravelleObject relatedObject;
  if (related != nullptr && m_container != nullptr) {
    // The result is not checked: a handler gets a pointer to relatedObject whenever an id was
    // given, and the object is still a default one if the lookup found nothing.
    m_container->GetObject(*related, relatedObject, false);
  }
  // The walk goes over the registrations as they were when it began; a
  // handler may change the list, so each one is checked again before its call.
  constexpr size_t kInline = 4;
  // Up to four registrations are copied to the stack, which spares a heap allocation; from the
  // fifth on the vector is used.
  TRegistration inlineSnapshot[kInline];
  std::vector<TRegistration> heapSnapshot;
  const TRegistration* snapshot = inlineSnapshot;
  const size_t count = m_registrations.size();
  if (count <= kInline) {
    std::copy(m_registrations.begin(), m_registrations.end(), inlineSnapshot);
  } else {
    heapSnapshot = m_registrations;
    snapshot = heapSnapshot.data();
  }
  TLifeGuard guard(this);
  for (size_t i = 0; i < count; ++i) {
    const TRegistration& registration = snapshot[i];
    // A handler that an earlier one has unregistered may already be deleted, so it must not be
    // called from the snapshot.
    if (registration.eventType != eventType || !IsRegistered(registration.handler, eventType)) {
      continue;
    }
    registration.handler->OnFieldChanged(eventType, fieldId, related != nullptr ? &relatedObject : nullptr);
    // The next pass would read m_registrations through a deleted group. The guard and the snapshot
    // live on the stack and are still valid here.
    if (guard.IsGone()) {
      return;
    }
  }
}

// Gives null for a field that is not a link, but sets the type in either case. The callers rely on
// null to refuse such fields.
void* TDataGroup::GetLinkSlot(int32_t fieldId, int32_t& type) const {
  const TFieldDescription& field = m_description->GetField(fieldId);
  type = field.GetValueType();
  return type == eValueLink || type == eValueLinkList ? GetValueAddress(field) : nullptr;
}

void TDataGroup::AddLinkRecord(const TObjectId& target, int32_t fieldId) const {
  if (m_container != nullptr) {
    m_container->AddLinkRecord(GetOwnerId(), target, fieldId, true);
  }
}

void TDataGroup::RemoveLinkRecord(const TObjectId& target, int32_t fieldId) const {
  if (m_container != nullptr) {
    m_container->RemoveLinkRecord(GetOwnerId(), target, fieldId);
  }
}

// Appends to a link list or replaces a single link, whose old owned target is destroyed. For a
// list, notify has no effect and duplicates are not looked for. An id of none clears a single link
// but is refused for a list.
bool TDataGroup::AssignLink(int32_t fieldId, const TObjectId& targetId, bool owning, bool notify) {
  // A copy: the caller's id may live in a link that changes below.
  const TObjectId target = targetId;
  int32_t type = -1;
  void* slot = GetLinkSlot(fieldId, type);
  if (slot == nullptr) {
    return false;
  }
  const TLink link(target, fieldId, owning);
  if (type == eValueLinkList) {
    if (target.IsNone()) {
      return false;
    }
    SetModified();
    NoteLinksChanged();
    TLinkList& links = GetLinkListValue(slot);
    links.push_back(link);
    // Comes after push_back, because the size passed on must already include the new link.
    NoteAppendedLink(fieldId, target, links.size());
    // Records exist for plain links only; an owned target is tied to this group by ownership
    // instead.
    if (!owning) {
      AddLinkRecord(target, fieldId);
    }
    return true;
  }

  TLink& stored = GetLinkValue(slot);
  if (stored == link) {
    return true;
  }
  const TObjectId oldTarget = stored.GetTarget();
  // RemoveLink may run handlers and destroy objects, and either can take this group along.
  TLifeGuard guard(this);
  if (stored.IsOwning()) {
    // With notify set, replacing an owned target sends two events: one from this removal and one
    // for the new link below.
    RemoveLink(fieldId, oldTarget, notify);
    if (guard.IsGone()) {
      return true;
    }
    // The new target died with the owned object (it was that object or one
    // of its own): the field stays empty rather than link to nothing.
    if (!target.IsNone() && m_container != nullptr && m_container->FindObject(target) == nullptr) {
      return false;
    }
  } else if (!oldTarget.IsNone()) {
    RemoveLinkRecord(oldTarget, stored.GetFieldId());
  }
  stored = link;
  SetModified();
  if (!target.IsNone() && !owning) {
    AddLinkRecord(target, fieldId);
  }
  if (notify) {
    // The event carries the old target, taken from the slot before it was overwritten. Nothing may
    // touch a member after this call.
    Notify(fieldId, kEventFieldChanged, &oldTarget);
  }
  return true;
}

bool TDataGroup::SetLinkAny(int32_t fieldId, bool notify) {
  int32_t type = -1;
  void* slot = GetLinkSlot(fieldId, type);
  if (slot == nullptr || type != eValueLink) {
    return false;
  }
  // Deletes an owned target or drops the record of a plain one first.
  TLifeGuard guard(this);
  // Runs without notification so that handlers get a single event, sent once the slot holds its
  // final value.
  AssignLink(fieldId, kNoObjectId, false, false);
  if (guard.IsGone()) {
    return true;
  }
  GetLinkValue(slot) = TLink(true);
  SetModified();
  if (notify) {
    Notify(fieldId, kEventFieldChanged, &kNoObjectId);
  }
  return true;
}

// Hands an owned object from one single-link field to another without destroying it. Whatever the
// destination owned before is destroyed by AssignLink. No events are sent.
bool TDataGroup::MoveOwningLink(int32_t fromFieldId, int32_t toFieldId) {
  int32_t fromType = -1;
  int32_t toType = -1;
  void* fromSlot = GetLinkSlot(fromFieldId, fromType);
  void* toSlot = GetLinkSlot(toFieldId, toType);
  if (fromSlot == nullptr || toSlot == nullptr || fromType != eValueLink || toType != eValueLink ||
      fromFieldId == toFieldId) {
    return false;
  }
  TLink& source = GetLinkValue(fromSlot);
  const TObjectId owned = source.GetTarget();
  if (!source.IsOwning() || owned.IsNone()) {
    return false;
  }
  // Out of the old field first, so that nothing below can reach it there.
  source.Clear();
  SetModified();
  TLifeGuard guard(this);
  AssignLink(toFieldId, owned, true, false);
  if (guard.IsGone() || m_container == nullptr) {
    return true;
  }
  if (TNarravelleObject* child = m_container->FindObject(owned)) {
    // The child's parent entry still names the old field, so it has to follow the link.
    child->SetParentId(GetOwnerId(), toFieldId);
  }
  return true;
}

// Removes one link and, when it was owning, destroys the target as well. False means that nothing
// was changed. For a list the first link to the target goes and no event is sent, whatever notify
// says.
bool TDataGroup::RemoveLink(int32_t fieldId, const TObjectId& targetId, bool notify) {
  // The id passed in may be a reference into the very link that is cleared or erased below.
  const TObjectId target = targetId;
  if (target.IsNone()) {
    return false;
  }
  int32_t type = -1;
  void* slot = GetLinkSlot(fieldId, type);
  if (slot == nullptr) {
    return false;
  }
  TObjectId owned = kNoObjectId;
  TLifeGuard guard(this);
  if (type == eValueLink) {
    TLink& stored = GetLinkValue(slot);
    // Only the link that is there can be removed: anything else would leave a
    // link record without its link.
    if (stored.GetTarget() != target) {
      return false;
    }
    if (stored.IsOwning()) {
      owned = target;
    } else {
      RemoveLinkRecord(target, fieldId);
    }
    // The slot is emptied before the owned target is destroyed at the end, so its destruction no
    // longer finds a link to it here.
    stored.Clear();
    SetModified();
    if (notify) {
      // An owned target is still alive at this point, so a handler can look it up.
      Notify(fieldId, kEventFieldChanged, &target);
      if (guard.IsGone()) {
        return true;
      }
    }
  } else {
    TLinkList& links = GetLinkListValue(slot);
    auto it = std::find_if(links.begin(), links.end(), [&](const TLink& l) { return l.GetTarget() == target; });
    if (it == links.end()) {
      return false;
    }
    const bool owning = it->IsOwning();
    links.erase(it);
    m_sortIndexCaches.clear();
    NoteLinksChanged();
    if (owning) {
      owned = target;
    } else if (!HasPlainLinkTo(links, target)) {
      // One record stands for every plain element with that target: it goes
      // with the last of them, or a dying target would leave the others behind.
      RemoveLinkRecord(target, fieldId);
    }
    SetModified();
  }
  if (!owned.IsNone() && m_container != nullptr) {
    TNarravelleObject doomed;
    if (m_container->GetObject(owned, doomed, false)) {
      // Comes last because destroying the target may reach this group too; no member is used after
      // it.
      m_container->DestroyObject(doomed);
    }
  }
  return true;
}

void TDataGroup::ClearLinkList(int32_t fieldId) {
  int32_t type = -1;
  void* slot = GetLinkSlot(fieldId, type);
  if (slot == nullptr || type != eValueLinkList) {
    return;
  }
  SetModified();
  m_sortIndexCaches.clear();
  NoteLinksChanged();
  TLifeGuard guard(this);
  TLinkList& links = GetLinkListValue(slot);
  while (!links.empty()) {
    // A copy, because the element is erased while its target is still needed.
    const TLink first = links.front();
    // Destroying an owned object may change this list, so the loop takes the front element anew
    // each time instead of keeping an iterator. RemoveLink refuses an owning link without a
    // target; such a link falls through to the plain erase below, or the loop would not end.
    if (first.IsOwning() && RemoveLink(fieldId, first.GetTarget(), false)) {
      if (guard.IsGone()) {
        return;
      }
      continue;
    }
    links.erase(links.begin());
    if (!first.IsOwning() && !first.GetTarget().IsNone() && !HasPlainLinkTo(links, first.GetTarget())) {
      RemoveLinkRecord(first.GetTarget(), fieldId);
    }
  }
}

// Gives single links and lists the same form. A single link is returned as one element even when
// it has no target; a field of another type gives an empty list.
void TDataGroup::GetLinks(const TFieldDescription& field, TLinkList& links) const {
  links.clear();
  void* slot = GetValueAddress(field);
  if (slot == nullptr) {
    return;
  }
  if (field.GetValueType() == eValueLink) {
    links.push_back(GetLinkValue(slot));
  } else if (field.GetValueType() == eValueLinkList) {
    links = GetLinkListValue(slot);
  }
}

// Appends to the list without clearing it, and skips links whose target is not found.
void TDataGroup::GetLinkedObjects(int32_t fieldId, TObjectList& list) const {
  const TLinkList& links = GetLinkListValue(GetValue(fieldId, eValueLinkList));
  if (m_container == nullptr) {
    return;
  }
  for (const TLink& link : links) {
    if (const TNarravelleObject* target = m_container->FindObject(link.GetTarget())) {
      list.Append(*target);
    }
  }
}

bool TDataGroup::GetSortedLinkedObjects(int32_t fieldId, TObjectList& list) const {
  list.Clear();
  GetLinkedObjects(fieldId, list);
  list.Sort(LessBySortIndex);
  return true;
}

// The highest sort index among the linked objects, or -1 when there is none: targets with 3, 7 and
// 5 give 7. The result is cached per field and holds as long as the container's sort generation
// and the number of links stay the same.
int32_t TDataGroup::GetMaxSortIndex(int32_t fieldId) const {
  void* slot = GetValue(fieldId, eValueLinkList);
  const TLinkList& links = GetLinkListValue(slot);
  if (slot == nullptr || m_container == nullptr) {
    return -1;
  }
  const uint64_t generation = m_container->GetSortGeneration();
  auto cache = std::find_if(m_sortIndexCaches.begin(), m_sortIndexCaches.end(),
                            [fieldId](const TSortIndexCache& c) { return c.fieldId == fieldId; });
  if (cache != m_sortIndexCaches.end() && cache->generation == generation && cache->linkCount == links.size()) {
    return cache->highest;
  }
  int32_t highest = -1;
  bool complete = true;
  for (const TLink& link : links) {
    if (const TNarravelleObject* target = m_container->FindObject(link.GetTarget())) {
      highest = std::max(highest, target->GetSortIndex());
    } else if (!link.GetTarget().IsNone()) {
      // A target that cannot be found now may turn up later without changing the number of links,
      // so a maximum that lacks it must not be cached.
      complete = false;
    }
  }
  if (!complete) {
    if (cache != m_sortIndexCaches.end()) {
      m_sortIndexCaches.erase(cache);
    }
  } else if (cache != m_sortIndexCaches.end()) {
    *cache = {fieldId, highest, links.size(), generation};
  } else {
    m_sortIndexCaches.push_back({fieldId, highest, links.size(), generation});
  }
  return highest;
}

// Carries a cached maximum over an append, which spares GetMaxSortIndex a walk over the whole list
// after each added link.
void TDataGroup::NoteAppendedLink(int32_t fieldId, const TObjectId& target, size_t linkCount) {
  auto cache = std::find_if(m_sortIndexCaches.begin(), m_sortIndexCaches.end(),
                            [fieldId](const TSortIndexCache& c) { return c.fieldId == fieldId; });
  if (cache == m_sortIndexCaches.end()) {
    return;
  }
  const TNarravelleObject* object = m_container != nullptr ? m_container->FindObject(target) : nullptr;
  // The cache may be extended only if it covered everything but the new link: one made for 3 links
  // fits a list of 4, but not one of 5. Otherwise it is dropped and computed anew at the next
  // request.
  if (object == nullptr || cache->generation != m_container->GetSortGeneration() || cache->linkCount + 1 != linkCount) {
    m_sortIndexCaches.erase(cache);
    return;
  }
  cache->highest = std::max(cache->highest, object->GetSortIndex());
  cache->linkCount = linkCount;
}

// Copies the fields listed in fieldIds, or the whole table when that is null, and keeps the link
// records in step. The name is not copied and no events are sent. With copyOwning, owning links
// are copied as they are: no old target is destroyed and no parent is changed here.
bool TDataGroup::CopyFrom(const TDataGroup& source, bool copyOwning, const std::vector<int32_t>* fieldIds) {
  // Slots are matched through this group's description: another table's
  // values would be read as the wrong types.
  if (source.m_description != m_description) {
    return false;
  }
  for (size_t i = 0; i < m_description->GetFieldCount(); ++i) {
    const TFieldDescription& field = m_description->GetFieldAt(i);
    const int32_t fieldId = field.GetFieldId();
    if (fieldIds != nullptr && std::find(fieldIds->begin(), fieldIds->end(), fieldId) == fieldIds->end()) {
      continue;
    }
    void* slot = GetValueAddress(field);
    const void* sourceSlot = source.GetValueAddress(field);
    // Skips fields without a value on either side, and a copy onto itself, which would otherwise
    // take links and records apart while reading them.
    if (slot == nullptr || sourceSlot == nullptr || slot == sourceSlot) {
      continue;
    }
    const int32_t type = field.GetValueType();
    if (type == eValueLink) {
      const TLink& from = GetLinkValue(const_cast<void*>(sourceSlot));
      TLink& to = GetLinkValue(slot);
      // Without copyOwning an owning link is neither copied nor overwritten:
      // replacing it would leave its target with a parent that no longer
      // owns it, an object nothing could delete.
      if (!copyOwning && (from.IsOwning() || to.IsOwning())) {
        continue;
      }
      // The old record goes before the new one is added. In the other order, two links to the same
      // target would end with the fresh record removed.
      if (!to.IsOwning() && !to.GetTarget().IsNone()) {
        RemoveLinkRecord(to.GetTarget(), fieldId);
      }
      if (!from.IsOwning() && !from.GetTarget().IsNone()) {
        AddLinkRecord(from.GetTarget(), fieldId);
      }
      to = from;
    } else if (type == eValueLinkList) {
      const TLinkList& from = GetLinkListValue(const_cast<void*>(sourceSlot));
      TLinkList& to = GetLinkListValue(slot);
      // One owning link on either side makes the whole list stay as it is; lists are not copied in
      // part.
      if (!copyOwning && (HasOwningLink(from) || HasOwningLink(to))) {
        continue;
      }
      // Records go by element, so that a list mixing owning and plain links
      // still has exactly one record per plain target.
      for (const TLink& link : to) {
        if (!link.IsOwning()) {
          RemoveLinkRecord(link.GetTarget(), fieldId);
        }
      }
      for (const TLink& link : from) {
        if (!link.IsOwning()) {
          AddLinkRecord(link.GetTarget(), fieldId);
        }
      }
      to = from;
      m_sortIndexCaches.clear();
      NoteLinksChanged();
    } else {
      AssignSlotValue(type, slot, sourceSlot);
    }
  }
  SetModified();
  return true;
}

// A plain copy of name, stored attribute, save exclusion and current values, links included.
// Unlike CopyFrom, it neither touches link records nor marks the project modified.
bool TDataGroup::CopyRowFrom(const TDataGroup& source) {
  // The same offsets are applied to both blocks, so description and size have to match exactly.
  if (source.m_description != m_description || source.m_currentSize != m_currentSize) {
    return false;
  }
  m_name = source.m_name;
  m_storedAttribute = source.m_storedAttribute;
  SetExcludedFromSave(source.IsExcludedFromSave());
  if (m_current == nullptr) {
    return true;
  }
  for (const TSlotLayoutEntry& slot : m_description->GetCurrentLayout()) {
    void* to = m_current + slot.offset;
    void* from = source.m_current + slot.offset;
    if (slot.type == eValueLink) {
      GetLinkValue(to) = GetLinkValue(from);
    } else if (slot.type == eValueLinkList) {
      GetLinkListValue(to) = GetLinkListValue(from);
    } else {
      AssignSlotValue(slot.type, to, from);
    }
  }
  // The cached maxima belong to the link lists that were just overwritten.
  m_sortIndexCaches.clear();
  return true;
}
