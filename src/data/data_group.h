// Everything one data object stores (TDataGroup) and the interface of what hears about changes of its row.
#pragma once

#include "data/table_description.h"
#include "data/value.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

class TNarravelle;
class TNarravelleObject;
class TObjectList;
class TProjectFileWriter;

// The only event type: a field of the row changed.
constexpr int32_t kEventFieldChanged = 1;

// What wants to hear about changes of one row (the game's TH classes).
class TEventHandlerInterface {
 public:
  virtual ~TEventHandlerInterface() = default;
  // Called synchronously after fieldId of the registered row changed.
  // relatedObject is the previous target of a changed single link (an empty
  // handle when it no longer exists) and null for every other change; it is
  // valid only during the call.
  virtual void OnFieldChanged(int32_t eventType, int32_t fieldId, TNarravelleObject* relatedObject) = 0;
};

// Everything one data object stores: its name, one typed slot per field of its
// table in a value block laid out by the table description, the obsolete
// block of an older file version while one is being read and updated, and the
// handlers registered for its changes. Owned by its master object. The current
// block's layout depends only on the program's current version, which is the
// same for every schema setup of a process.
class TDataGroup {
 public:
  // Alignment of the storage CreateInPlace takes.
  static constexpr size_t kInPlaceAlignment = 16;

  TDataGroup(TNarravelle* container, const TTableDescription* description, TNarravelleObject* owner);
  TDataGroup(const TDataGroup&) = delete;
  TDataGroup& operator=(const TDataGroup&) = delete;
  ~TDataGroup();

  // A group built in storage of GetInPlaceSize bytes (aligned to
  // kInPlaceAlignment) that also holds its value block and owned values, so
  // that it takes no allocation of its own; std::destroy_at ends it and
  // leaves the storage to its owner. It behaves as any other group.
  // Without defaultName the group starts with an empty name, for a creator
  // that names it at once (the project reader's SetIdentity): copying the
  // default name only to replace it costs an allocation per record.
  static size_t GetInPlaceSize(const TTableDescription* description);
  static TDataGroup* CreateInPlace(void* storage, TNarravelle* container, const TTableDescription* description,
                                   TNarravelleObject* owner, bool defaultName = true);

  const TTableDescription* GetTableDescription() const { return m_description; }
  TNarravelle* GetContainer() const { return m_container; }
  TNarravelleObject* GetOwner() const { return m_owner; }
  TObjectId GetOwnerId() const;

  // The slot of a field, or null when its block does not exist.
  void* GetValueAddress(const TFieldDescription& field) const {
    const int32_t offset = field.GetOffset();
    if (offset < 0) {
      return nullptr;
    }
    if (field.IsObsolete()) {
      return GetObsoleteValueAddress(offset);
    }
    if (m_current == nullptr || offset + GetValueSize(field.GetValueType()) > m_currentSize) {
      return nullptr;
    }
    return m_current + offset;
  }
  // The slot of fieldId when it has type; null after a warning otherwise.
  // Every typed read of a field comes here, so its hit path is inline.
  void* GetValue(int32_t fieldId, int32_t type) const {
    const TFieldDescription& field = m_description->GetField(fieldId);
    if (field.GetValueType() == type && field.GetOffset() != -1) {
      if (void* slot = GetValueAddress(field)) {
        return slot;
      }
      return ReportEmptyField();
    }
    return ReportMissingValue(fieldId);
  }
  // Assigns a value of the field's type by set mode (kSetMode...). False,
  // with nothing touched, for another type, a link type or a field without a
  // slot; an unchanged value with mode 1 or 2 is success without any effect.
  bool SetValue(int32_t fieldId, const void* value, int32_t type, int32_t setMode);

  const wxString& GetName() const { return m_name; }
  // False when the name is unchanged; the caller keeps the table's name index.
  bool SetName(const wxString& name);
  // For the project reader: id, sort index, stored attribute and name of a
  // record, with no other effect. The id must be the one the table filed it
  // under. The name's text is taken over, not copied.
  void SetIdentity(int32_t objectId, int32_t sortIndex, int32_t storedAttribute, wxString&& name);
  bool IsExcludedFromSave() const { return (m_flags & kExcludedFromSave) != 0; }
  void SetExcludedFromSave(bool excluded);

  // The obsolete block for a group built before its description gained
  // obsolete fields; Delete drops it after the version update.
  void CreateObsoleteValues();
  void DeleteObsoleteValues();
  bool HasObsoleteValues() const { return m_obsolete != nullptr; }

  // Copies the values of a group of the same table field by field, or only
  // the fields in fieldIds when given; the name is not copied and nobody is
  // notified. Without copyOwning, a link or link list field that holds an
  // owning link on either side keeps its value; with it, a replaced owning
  // link does not delete its target. Link records follow the plain links.
  // False, with nothing copied, for a group of another table.
  bool CopyFrom(const TDataGroup& source, bool copyOwning, const std::vector<int32_t>* fieldIds);
  // Makes the group the same row as a group of the same table in another
  // container, for TNarravelle::CopyContentsFrom: the name, the stored
  // attribute, the excluded-from-save mark and every value of the current
  // block, links as they stand (owning ones too). The link records are the
  // container's to copy, nobody is notified, and neither the handlers nor an
  // obsolete block come along. False, with nothing copied, for a group of
  // another table.
  bool CopyRowFrom(const TDataGroup& source);

  // Name "Unnamed", the selected fields to their reset values, no handlers.
  void Reset();
  // The object as one record element with the description's selected fields.
  bool Write(TProjectFileWriter& writer) const;

  // A handler is registered at most once, with the type of its latest
  // registration, at the end of the list.
  void RegisterEventHandler(TEventHandlerInterface* handler, int32_t eventType);
  void UnregisterEventHandler(TEventHandlerInterface* handler);
  // Whether a handler other than handler (null: any handler) is registered
  // for the row's changes.
  bool HasHandlersBesides(const TEventHandlerInterface* handler) const {
    for (const TRegistration& registration : m_registrations) {
      if (registration.handler != handler) {
        return true;
      }
    }
    return false;
  }
  // Calls the handlers registered for eventType in order. related, when given,
  // becomes a handle for the call. Handlers may register and unregister
  // handlers and even delete the row: those unregistered during the walk are
  // not called, those registered during it wait for the next change.
  void Notify(int32_t fieldId, int32_t eventType, const TObjectId* related);

  // Links. A link field holds one link, a link-list field appends. Plain
  // links are mirrored in the container's link records; owned targets die
  // when their link is removed or replaced.
  bool AssignLink(int32_t fieldId, const TObjectId& target, bool owning, bool notify);
  bool SetLink(int32_t fieldId, const TObjectId& target, bool notify) {
    return AssignLink(fieldId, target, false, notify);
  }
  bool SetOwningLink(int32_t fieldId, const TObjectId& target, bool notify) {
    return AssignLink(fieldId, target, true, notify);
  }
  bool ClearLink(int32_t fieldId, bool notify) { return AssignLink(fieldId, kNoObjectId, false, notify); }
  bool SetLinkAny(int32_t fieldId, bool notify);
  // Moves the owning link of link field fromFieldId to link field toFieldId
  // without notification: the owned object lives on, with toFieldId as its
  // parent field; what toFieldId owned dies, a plain link it held is dropped.
  // False, with nothing changed, when fromFieldId holds no owning link or
  // either field is not a single link.
  bool MoveOwningLink(int32_t fromFieldId, int32_t toFieldId);
  // Removes the link to target: the link field's link when it holds target,
  // else the first link-list element with it. False when there is none.
  bool RemoveLink(int32_t fieldId, const TObjectId& target, bool notify);
  void ClearLinkList(int32_t fieldId);
  // Replaces links by the links a link or link-list field holds, in stored
  // order, whatever their targets; empties it for any other field and for a
  // field without a slot.
  void GetLinks(const TFieldDescription& field, TLinkList& links) const;
  // Appends a handle on every existing target of a link list, in stored order.
  void GetLinkedObjects(int32_t fieldId, TObjectList& list) const;
  // Empties list, then the existing targets sorted by sort index; true.
  bool GetSortedLinkedObjects(int32_t fieldId, TObjectList& list) const;
  // The highest sort index among the existing targets of a link list, -1
  // without any. Kept between calls while the container's sort generation
  // stays and links are only appended, so that a parent given thousands of
  // children one by one does not scan their siblings for each.
  int32_t GetMaxSortIndex(int32_t fieldId) const;

 private:
  static constexpr uint8_t kExcludedFromSave = 2;
  static constexpr uint8_t kValuesInPlace = 4;
  struct TInPlace {};

  TDataGroup(TNarravelle* container, const TTableDescription* description, TNarravelleObject* owner, bool defaultName,
             TInPlace);

  struct TRegistration {
    TEventHandlerInterface* handler;
    int32_t eventType;
  };
  struct TObsoleteBlock;
  struct TSortIndexCache {
    int32_t fieldId;
    int32_t highest;
    size_t linkCount;
    uint64_t generation;
  };
  // Lives on the stack of a call that may run handlers; the destructor marks
  // every active guard, so the call knows not to touch the group again.
  struct TLifeGuard;

  bool IsRegistered(const TEventHandlerInterface* handler, int32_t eventType) const;
  void* GetObsoleteValueAddress(int32_t offset) const;
  // The warnings of GetValue; null.
  static void* ReportEmptyField();
  void* ReportMissingValue(int32_t fieldId) const;
  // The slot of a link or link-list field, with its type; null for other fields.
  void* GetLinkSlot(int32_t fieldId, int32_t& type) const;
  void AddLinkRecord(const TObjectId& target, int32_t fieldId) const;
  void RemoveLinkRecord(const TObjectId& target, int32_t fieldId) const;
  void SetModified() const;
  // A link list's elements changed: sorted views of it are out of date.
  void NoteLinksChanged() const;
  // Keeps the remembered highest sort index of fieldId up to date after a
  // link to target was appended, making the list linkCount long.
  void NoteAppendedLink(int32_t fieldId, const TObjectId& target, size_t linkCount);

  // The small members come last, so that a group takes no padding between
  // them: every record of a table holds one.
  wxString m_name;
  // Owned, unless the group was built in place: then it lies in the group's
  // storage, with the owned values after it.
  uint8_t* m_current = nullptr;
  std::unique_ptr<TObsoleteBlock> m_obsolete;
  TNarravelleObject* m_owner;
  std::vector<TRegistration> m_registrations;
  // Only for link lists none of whose targets is missing: a missing one may
  // appear later without any change of the list.
  mutable std::vector<TSortIndexCache> m_sortIndexCaches;
  const TTableDescription* m_description;
  TNarravelle* m_container;
  TLifeGuard* m_guards = nullptr;
  int32_t m_currentSize = 0;
  int32_t m_storedAttribute = -1;
  uint8_t m_flags = 0;
};
