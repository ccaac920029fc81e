// The one type through which code reads and writes a data object (TNarravelleObject), its set, sort and move modes, and
// the owning object list.
#pragma once

#include "data/geometry.h"
#include "data/sprite.h"
#include "data/value.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

class TDataGroup;
class TEventHandlerInterface;
class TNarravelle;
class TObjectList;
class TTableDescription;

// Set modes of the value setters.
constexpr int32_t kSetModeAlways = 0;   // assign and notify, changed or not
constexpr int32_t kSetModeChanged = 1;  // only a changed value, with notification (any other mode acts so too)
constexpr int32_t kSetModeQuiet = 2;    // only a changed value, without notification

// Sort modes of GetLinkedObjects.
constexpr int32_t kSortStored = 0;
constexpr int32_t kSortBySortIndex = 1;

// Directions of Move among the parent's children.
constexpr int32_t kMoveUp = 0;    // one place toward the front
constexpr int32_t kMoveDown = 1;  // one place toward the back
constexpr int32_t kMoveToFront = 2;
constexpr int32_t kMoveToBack = 3;

// The name of every new object: "Unnamed".
const wxString& GetDefaultObjectName();

// The one type through which code reads and writes a data object (a row of a
// table, or the game object). A master is owned by its table (or the container
// for the game object) and owns the object's values; every other instance is a
// handle that attaches to a master and forwards to it. When a master dies,
// every handle on it becomes empty at once, so a handle never dangles. An
// empty object answers every getter with its type's fallback (-1, -1.0, false,
// empty) and refuses every setter. Main thread only.
class TNarravelleObject {
 public:
  // An empty object; with any set, the any-object that a link to any object yields.
  TNarravelleObject();
  explicit TNarravelleObject(bool any);
  // A master with new values laid out by description.
  TNarravelleObject(int32_t objectId, int32_t sortIndex, int32_t tableId, TNarravelle* owner,
                    const TTableDescription* description);
  // A handle on the master of object (empty for null or an empty object).
  explicit TNarravelleObject(const TNarravelleObject* object);
  // Masters that a table keeps in storage of its own: the bytes one takes
  // with its data group, value block and owned values, and a master built at
  // the start of such storage (aligned to TDataGroup::kInPlaceAlignment), so
  // that a record costs no allocation. std::destroy_at ends the master and
  // leaves the storage to its owner. Without defaultName its name starts
  // empty, for a creator that names it at once.
  static size_t GetMasterRecordSize(const TTableDescription* description);
  static TNarravelleObject* CreateMasterIn(void* record, int32_t objectId, int32_t sortIndex, int32_t tableId,
                                           TNarravelle* owner, const TTableDescription* description,
                                           bool defaultName = true);
  TNarravelleObject(const TNarravelleObject& other);
  TNarravelleObject& operator=(const TNarravelleObject& other);
  virtual ~TNarravelleObject();

  // Attaches this handle to the master of object; null or an empty object
  // leave it empty. A master is never attached: the call does nothing on one.
  void Attach(const TNarravelleObject* object);
  // Empties a handle (removing it from its master's list unless told not to).
  // On a master it destroys the values: every handle is emptied and every
  // plain link to the object is removed from its holder, unnotified.
  void Release(bool removeFromMaster = true);
  // On a master: its list of attached handles.
  void AddHandle(TNarravelleObject* handle) const;
  void RemoveHandle(TNarravelleObject* handle) const;

  TNarravelleObject* GetMaster() { return m_master != nullptr ? m_master : this; }
  const TNarravelleObject* GetMaster() const { return m_master != nullptr ? m_master : this; }
  bool IsEmpty() const { return m_values == nullptr || GetMaster()->m_objectId == -1; }
  bool IsAny() const { return GetMaster()->m_any; }
  TObjectId GetId() const;
  TNarravelle* GetOwner() const { return m_owner; }
  // The values of the object; null when it is empty.
  TDataGroup* GetDataGroup() const { return IsEmpty() ? nullptr : m_values; }
  const TTableDescription* GetTableDescription() const;
  // Two any-objects are equal, two empty objects are equal; otherwise equal ids.
  bool operator==(const TNarravelleObject& other) const;
  bool operator!=(const TNarravelleObject& other) const { return !(*this == other); }

  TObjectId GetParentId() const { return GetMaster()->m_parent; }
  int32_t GetParentFieldId() const { return GetMaster()->m_parentFieldId; }
  int32_t GetSortIndex() const { return GetMaster()->m_sortIndex; }
  // Writes the master's sort index and nothing else (no modified mark).
  void SetSortIndex(int32_t sortIndex);
  // The field's value type in the object's table; -1 for an empty object.
  int32_t GetFieldType(int32_t fieldId) const;
  bool IsExcludedFromSave() const;
  void SetExcludedFromSave(bool excluded);

  // Values by field id. A field the table does not have, or of another type,
  // logs warnings and reads 0 (the typed view's fallback); an empty object
  // reads -1, -1.0, false or an empty value. References are valid until the
  // object changes.
  bool GetBool(int32_t fieldId) const;
  int32_t GetInt(int32_t fieldId) const;
  float GetFloat(int32_t fieldId) const;
  const wxString& GetString(int32_t fieldId) const;
  const wxFileName& GetPath(int32_t fieldId) const;
  const TPoint& GetPoint(int32_t fieldId) const;
  const TRect& GetRect(int32_t fieldId) const;
  const TSprite& GetSprite(int32_t fieldId) const;
  // List getters replace the caller's list by a copy of the field's list and
  // give its length; an empty object gives 0 and leaves the list alone.
  int32_t GetRectList(int32_t fieldId, TRectList& list) const;
  int32_t GetSpriteList(int32_t fieldId, TSpriteList& list) const;
  int32_t GetPointList(int32_t fieldId, TPointList& list) const;
  int32_t GetIntList(int32_t fieldId, TIntList& list) const;
  int32_t GetPathList(int32_t fieldId, TPathList& list) const;
  int32_t GetFloatList(int32_t fieldId, TFloatList& list) const;
  // The slot of a field of the expected type; null for an empty object.
  void* GetValue(int32_t fieldId, int32_t type) const;
  // Length of a list or link-list field; 0 for other types.
  int32_t GetListCount(int32_t fieldId) const;

  // Setters take a set mode (kSetMode...); false for an empty object or a
  // field of another type. Links change only through the link operations.
  bool SetBool(int32_t fieldId, bool value, int32_t setMode);
  bool SetInt(int32_t fieldId, int32_t value, int32_t setMode);
  bool SetString(int32_t fieldId, const wxString& value, int32_t setMode);
  bool SetPath(int32_t fieldId, const wxFileName& value, int32_t setMode);
  bool SetFloat(int32_t fieldId, float value, int32_t setMode);
  bool SetRectList(int32_t fieldId, const TRectList& value, int32_t setMode);
  bool SetSpriteList(int32_t fieldId, const TSpriteList& value, int32_t setMode);
  bool SetPointList(int32_t fieldId, const TPointList& value, int32_t setMode);
  bool SetIntList(int32_t fieldId, const TIntList& value, int32_t setMode);
  bool SetFloatList(int32_t fieldId, const TFloatList& value, int32_t setMode);
  bool SetPoint(int32_t fieldId, const TPoint& value, int32_t setMode);
  bool SetRect(int32_t fieldId, const TRect& value, int32_t setMode);
  bool SetSprite(int32_t fieldId, const TSprite& value, int32_t setMode);
  // Marks the container modified whenever the data group accepts the call,
  // also when an unchanged value leaves nothing to do.
  bool SetValue(int32_t fieldId, const void* value, int32_t type, int32_t setMode);

  const wxString& GetName() const;
  // Renames the object and re-files it in its table's name index; false for
  // an empty object or an unchanged name.
  bool SetName(const wxString& name);

  // Links. Every call on an empty object does nothing and returns false, 0
  // or an empty handle; stale targets give empty handles or are skipped.
  // A handle on the target of a link field: an any-object for an any-link.
  TNarravelleObject GetLinkedObject(int32_t fieldId) const;
  // A plain link to object (a link field) or one more (a link-list field).
  bool SetLink(int32_t fieldId, const TNarravelleObject& object, bool notify);
  // Empties a link field; an owned target dies with its subtree.
  bool ClearLink(int32_t fieldId, bool notify);
  bool SetLinkAny(int32_t fieldId, bool notify);
  // Moves what the object owns through link field fromFieldId to link field
  // toFieldId: the owned object keeps its id, values and subtree and gets
  // toFieldId as its parent field. No notification; false when fromFieldId
  // owns nothing.
  bool MoveOwnedObject(int32_t fromFieldId, int32_t toFieldId);
  // Removes the link to target (of a link field, or its first occurrence in a
  // link list); an owned target dies with its subtree.
  bool RemoveLink(int32_t fieldId, const TObjectId& target, bool notify);
  // Empties list and fills it with the existing targets of a link list, in
  // stored order or (kSortBySortIndex) by sort index; true when not empty.
  bool GetLinkedObjects(int32_t fieldId, int32_t sortMode, TObjectList& list) const;
  // The same, always by sort index, and true also when the list stays empty.
  bool GetSortedLinkedObjects(int32_t fieldId, TObjectList& list) const;
  // Empties the link list (an owned element's target dies) and fills it with
  // plain links to the objects of list, skipping empty ones and those that
  // died with the emptying; notifies once when asked.
  bool SetLinkedObjects(int32_t fieldId, const TObjectList& list, bool notify);
  // Attaches out to the first existing target of the link list, in stored
  // order, whose name is exactly name; out stays untouched when there is none.
  bool FindLinkedObject(const wxString& name, int32_t fieldId, TNarravelleObject& out) const;
  // The highest sort index among the existing targets of a link list, -1
  // without any; 0 for an empty object.
  int32_t GetMaxSortIndex(int32_t fieldId) const;
  // On a new master: parent becomes its parent and gets an owning link to it
  // in parentFieldId (replacing, and deleting, what a link field owned).
  void SetParent(const TNarravelleObject& parent, int32_t parentFieldId);
  TNarravelleObject GetParent() const;
  // The parent, its parent and so on up to the root, nearest first. An
  // ownership cycle read from a damaged file ends the list where it comes
  // round, so that a walk up the owners always ends.
  std::vector<TNarravelleObject> GetAncestors() const;
  // Sets the master's parent and parent field only; for the container, which
  // restores them after a read (the owning link is read with the parent).
  void SetParentId(const TObjectId& parent, int32_t parentFieldId);
  // Appends (without emptying list) handles on the existing objects this one
  // owns, field by field in the description's order.
  void GetOwnedObjects(TObjectList& list) const;
  // The name, preceded by the names of up to levels ancestors (the game
  // object excluded), each followed by ": ": "Hall: Lamp".
  wxString GetQualifiedName(int32_t levels) const;
  // Moves the object among its parent's children (kMove...) by changing sort
  // indices; false when it cannot move that way.
  bool Move(int32_t direction);
  // Deletes the object with everything it owns, through its parent's owning
  // link when it has a parent; never the game object.
  bool Delete();
  // Copies the values of an object of the same table (only fieldIds when
  // given), and its name when copyName; owning links and the objects they own
  // are not copied. False, after a warning, for an object of another table.
  bool CopyValues(const TNarravelleObject& source, bool copyName, const std::vector<int32_t>* fieldIds = nullptr);

  // Change notification of the object's row.
  void RegisterEventHandler(TEventHandlerInterface* handler, int32_t eventType);
  void UnregisterEventHandler(TEventHandlerInterface* handler);

 private:
  friend class TDataGroup;

  struct TInRecord {};
  TNarravelleObject(int32_t objectId, int32_t sortIndex, int32_t tableId, TNarravelle* owner,
                    const TTableDescription* description, bool defaultName, TInRecord);

  bool IsMasterObject() const { return m_master == nullptr && m_values != nullptr; }
  void UnlinkHolders();
  template <class TList>
  int32_t CopyList(TList& (*view)(void*), int32_t fieldId, int32_t type, TList& list) const;

  int32_t m_objectId = -1;
  int32_t m_tableId = -1;
  int32_t m_sortIndex = -1;
  int32_t m_parentFieldId = -1;
  TObjectId m_parent;
  TNarravelleObject* m_master = nullptr;
  // Owned on a master, borrowed from the master on a handle.
  TDataGroup* m_values = nullptr;
  TNarravelle* m_owner = nullptr;
  // The handle list of a master, linked through the handles themselves so
  // that attaching and detaching take constant time.
  mutable TNarravelleObject* m_firstHandle = nullptr;
  mutable TNarravelleObject* m_previousHandle = nullptr;
  mutable TNarravelleObject* m_nextHandle = nullptr;
  bool m_any = false;
  // A master whose values lie in its own record storage.
  bool m_valuesInPlace = false;
};

bool LessBySortIndex(const TNarravelleObject& a, const TNarravelleObject& b);
// Exact, case-sensitive comparison of the names, character code by code.
bool LessByName(const TNarravelleObject& a, const TNarravelleObject& b);

// An owning list of handles (or objects of derived classes), each allocated
// separately and destroyed through the virtual destructor.
class TObjectList {
 public:
  using TElements = std::vector<std::unique_ptr<TNarravelleObject>>;
  using iterator = TElements::iterator;
  using const_iterator = TElements::const_iterator;

  TObjectList() = default;
  TObjectList(const TObjectList&) = delete;
  TObjectList& operator=(const TObjectList&) = delete;
  TObjectList(TObjectList&&) = default;
  TObjectList& operator=(TObjectList&&) = default;

  // A new handle on the master of object.
  void Append(const TNarravelleObject& object);
  void Assign(const TObjectList& other);
  void Clear() { m_elements.clear(); }
  void PopBack();
  iterator Erase(iterator position) { return m_elements.erase(position); }
  template <class Less>
  void Sort(Less less) {
    std::stable_sort(m_elements.begin(), m_elements.end(),
                     [&less](const auto& a, const auto& b) { return less(*a, *b); });
  }

  size_t GetCount() const { return m_elements.size(); }
  size_t size() const { return m_elements.size(); }
  bool empty() const { return m_elements.empty(); }
  TNarravelleObject& operator[](size_t i) { return *m_elements[i]; }
  const TNarravelleObject& operator[](size_t i) const { return *m_elements[i]; }
  iterator begin() { return m_elements.begin(); }
  iterator end() { return m_elements.end(); }
  const_iterator begin() const { return m_elements.begin(); }
  const_iterator end() const { return m_elements.end(); }

 private:
  TElements m_elements;
};
