// All master objects of one table of the data model (TTable).
#pragma once

#include "data/record_store.h"
#include "data/value.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

class TNarravelle;
class TNarravelleObject;
class TObjectList;
class TProjectFileWriter;
class TTableDescription;

// All master objects of one table of the data model, in strictly increasing
// object id, found by id (binary search) and by name (an index built on first
// use; objects added afterwards wait in a pending list and are merged at the
// next name lookup). Owned by the data container; owns its masters, which
// it keeps with their values in its record store. Once the name index is
// built, every master is in it or in the pending list, once.
class TTable {
 public:
  TTable(TNarravelle* container, int32_t elementId, int32_t tableId, const wxString& eName,
         TTableDescription* description, int32_t activeObjectField);
  TTable(const TTable&) = delete;
  TTable& operator=(const TTable&) = delete;
  ~TTable();

  int32_t GetTableId() const { return m_tableId; }
  // XML name id of the table element; also the table's name in messages.
  int32_t GetElementId() const { return m_elementId; }
  const wxString& GetEName() const { return m_eName; }
  TTableDescription* GetDescription() const { return m_description; }
  int32_t GetActiveObjectField() const { return m_activeObjectField; }
  int32_t GetNextObjectId() const { return m_nextObjectId; }
  // The next created object gets an id above objectId.
  void UpdateNextId(int32_t objectId);
  int32_t GetStoredMark() const { return m_storedMark; }
  void SetStoredMark(int32_t mark) { m_storedMark = mark; }
  // A table of savegames only (running actions, animations, texts, script variables).
  bool IsRuntimeTable() const;

  // The master with that id, or null.
  TNarravelleObject* FindObject(int32_t objectId) const;
  // Attaches out to the object; a missing one logs a warning unless quiet.
  bool GetObject(int32_t objectId, TNarravelleObject& out, bool quiet) const;
  int32_t GetObjectCount() const { return int32_t(m_objects.size()); }
  // Empties out, then a handle on every object in id order, or by sort index.
  bool GetObjects(TObjectList& out, bool sorted) const;
  // Position in the name index of the object with that name and id, searched
  // without merging pending objects first.
  bool FindObjectByName(const wxString& name, int32_t objectId, int32_t& position) const;
  // Attaches out to an object with exactly that name.
  bool GetObjectByName(const wxString& name, TNarravelleObject& out) const;

  // A new object with the next id, child of parent in parentFieldId (under a
  // link list it sorts after its siblings, else its sort index is its id),
  // given its start values by the create callback when asked. Returns out.
  TNarravelleObject& CreateObject(TNarravelleObject& out, const TNarravelleObject& parent, int32_t parentFieldId,
                                  bool callCreateCallback);
  // A new object without parent whose active-object field links plainly to
  // dataObject. Returns out.
  TNarravelleObject& CreateSaveGameObject(TNarravelleObject& out, const TNarravelleObject& dataObject);
  // A master for a record the project reader found, filed by objectId
  // whatever order the file lists its records in. Null, after a warning,
  // for an id that is negative, too large or already taken. Its name is
  // empty: the reader names it at once (TDataGroup::SetIdentity).
  TNarravelleObject* AddReadObject(int32_t objectId);
  // Deletes the master (which empties its handles and drops links to it);
  // what it owns is the container's to delete.
  bool RemoveObject(const TNarravelleObject& object);
  // Re-files a renamed object; oldPosition is its name-index position before.
  void OnObjectRenamed(const TNarravelleObject& object, int32_t oldPosition) const;

  // Reorder the object among its parent's children by changing sort indices
  // only; false when it cannot move that way.
  bool MoveObjectUp(const TNarravelleObject& object);
  bool MoveObjectDown(const TNarravelleObject& object);
  bool MoveObjectToFront(const TNarravelleObject& object);
  bool MoveObjectToBack(const TNarravelleObject& object);

  // The first object whose active-object field links to dataObjectId.
  bool GetActiveObject(const TObjectId& dataObjectId, TNarravelleObject& out) const;

  // The table element with every object not excluded from saving, in id
  // order, when the table belongs in the writer's file kind and version;
  // nothing otherwise. The description's fields must be selected first.
  bool Write(TProjectFileWriter& writer) const;

  void Clear();
  void ClearIfRuntime();
  // For TNarravelle::CopyContentsFrom: empties the table, then gives it a
  // copy of every row of source, a table of the same description in another
  // container (ids, sort indices, parents and the values CopyRowFrom takes),
  // and the next id and stored mark of source. False, with the table left
  // empty, for a table of another description.
  bool CopyRowsFrom(const TTable& source);
  void CreateObsoleteValues();
  void DeleteObsoleteValues();

 private:
  size_t LowerBoundById(int32_t objectId) const;
  TNarravelleObject* NewMaster(int32_t objectId, int32_t sortIndex, bool defaultName);
  void DestroyMaster(TNarravelleObject* master);
  void FileNewObject(TNarravelleObject* master) const;
  void MergePendingNames() const;
  bool GetSiblings(const TNarravelleObject& object, TObjectList& siblings, size_t& position) const;

  int32_t m_tableId;
  int32_t m_elementId;
  wxString m_eName;
  TTableDescription* m_description;
  // Masters in id order, each in a record of m_records.
  std::vector<TNarravelleObject*> m_objects;
  // The ids of m_objects, position by position: a search by id reads only these.
  std::vector<int32_t> m_objectIds;
  mutable std::vector<TNarravelleObject*> m_nameIndex;
  mutable std::vector<TNarravelleObject*> m_pending;
  mutable bool m_nameIndexBuilt = false;
  int32_t m_activeObjectField;
  int32_t m_nextObjectId = 0;
  int32_t m_storedMark = -1;
  TNarravelle* m_container;
  TRecordStore m_records;
};
