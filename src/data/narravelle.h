// The data container of one game project (TNarravelle), the save order of its tables and the load kinds.
#pragma once

#include "data/narravelle_object.h"
#include "data/stopwatch.h"
#include "data/table.h"
#include "data/value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

class TProjectFileWriter;
class TSignalSlot;
class TTableDescription;
class wxEvtHandler;

// Order in which tables are saved, by table id; -1 stands for the game
// record, which has no table. A table id missing from it sorts first.
inline constexpr int32_t kFixedTableOrder[] = {3,  16, -1, 0,  25, 1,  2,  4,  5,  6,  7,  8,  9,
                                               10, 11, 12, 13, 31, 14, 15, 17, 18, 19, 20, 21, 34,
                                               22, 23, 24, 26, 35, 27, 28, 29, 30, 32, 33};

// Load kinds: the quick first load reads only the game record and the
// Loadings table, the rest load reads everything else, a full load all.
constexpr int32_t kLoadQuick = 0;
constexpr int32_t kLoadRest = 1;
constexpr int32_t kLoadFull = 2;

// Root element ids of the two documents.
constexpr int32_t kXMLSavegameRoot = 33;
constexpr int32_t kXMLProjectRoot = 100;

// One plain link as the container mirrors it: the object that holds the link,
// the object linked to, and the holding field. Ordered by target, then source,
// then field, so that all links to one object lie together.
struct TLinkRecord {
  TObjectId source;
  TObjectId target;
  int32_t fieldId = -1;

  bool operator==(const TLinkRecord&) const = default;
};
bool operator<(const TLinkRecord& a, const TLinkRecord& b);

// The data container of one game project: owns the game object and one table
// per table id, creates and deletes objects, and keeps the link records (one
// per plain link with a target) so that a dying object can be unlinked from
// every holder without a search. The game's container class derives from it,
// adds the tables and sets up their schemas. Main thread only.
class TNarravelle {
 public:
  TNarravelle(TTableDescription* gameDescription, int32_t currentVersion);
  TNarravelle(const TNarravelle&) = delete;
  TNarravelle& operator=(const TNarravelle&) = delete;
  virtual ~TNarravelle();

  // Sets up every table description for a file of the version.
  virtual bool SetupTableDescriptions(int32_t fileVersion) = 0;
  virtual bool SortOutfitAnimations() { return true; }

  int32_t GetInstanceNumber() const { return m_instanceNumber; }
  int32_t GetCurrentVersion() const { return m_currentVersion; }
  TTableDescription* GetGameDescription() const { return m_gameDescription; }

  // Tables and their names.
  void SetTableCount(int32_t count);
  int32_t GetTableCount() const { return int32_t(m_tables.size()); }
  // Creates the table in its slot; a filled slot logs an error and keeps the first.
  bool AddTable(int32_t elementId, int32_t tableId, const wxString& eName, const wxString& singularName,
                const wxString& pluralName, TTableDescription* description, int32_t activeObjectField);
  bool GetTable(int32_t tableId, TTable*& table) const;
  // The tables in the order they were added.
  const std::vector<TTable*>& GetOrderedTables() const { return m_orderedTables; }
  // "Game" gives -1; an unknown name -2, with a warning when log is set.
  int32_t GetTableIdByPluralName(const wxString& pluralName, bool log) const;
  int32_t GetTableIdByElementId(int32_t elementId, bool log) const;
  // -1 gives "eGame", "Game", "Game"; an id outside the slots the empty text.
  wxString GetTableEnumName(int32_t tableId, bool log) const;
  wxString GetTableSingularName(int32_t tableId, bool log) const;
  wxString GetTablePluralName(int32_t tableId, bool log = false) const;
  // -1 for an unknown table.
  int32_t GetObjectCount(int32_t tableId) const;

  // Objects. The out handle is emptied first.
  TNarravelleObject GetGameObject() const;
  // The master of the object with that id, or null; no handle is made.
  TNarravelleObject* FindObject(const TObjectId& id) const;
  bool GetObject(const TObjectId& id, TNarravelleObject& out, bool log) const;
  bool GetObjectByName(const wxString& name, int32_t tableId, TNarravelleObject& out) const;
  bool GetObjects(int32_t tableId, TObjectList& out, bool sorted) const;
  // A new object of the table, child of parent in parentFieldId, with its
  // start values; an empty handle for an unknown table.
  TNarravelleObject& CreateObject(TNarravelleObject& out, int32_t tableId, const TNarravelleObject& parent,
                                  int32_t parentFieldId);
  TNarravelleObject CreateObject(int32_t tableId, const TNarravelleObject& parent, int32_t parentFieldId);
  // A run-time object whose active-object field links to dataObject.
  TNarravelleObject& CreateSaveGameObject(TNarravelleObject& out, int32_t tableId, const TNarravelleObject& dataObject);
  TNarravelleObject CreateSaveGameObject(int32_t tableId, const TNarravelleObject& dataObject);
  // The run-time object of the table that belongs to dataObject.
  TNarravelleObject& GetActiveObject(TNarravelleObject& out, int32_t tableId, const TNarravelleObject& dataObject);
  TNarravelleObject GetActiveObject(int32_t tableId, const TNarravelleObject& dataObject);
  // A copy of source with its values and name as a new child of parent in
  // parentFieldId, with copies of everything source owns under it (each
  // keeping its source's sort index). The subtree is the one source had
  // before the call, so copying an object into its own subtree ends. An empty
  // handle for an unknown table. Returns out.
  TNarravelleObject& CopyObject(TNarravelleObject& out, const TNarravelleObject& source,
                                const TNarravelleObject& parent, int32_t parentFieldId);
  // Deletes the object with what it owns: through its parent's owning link
  // when it has a parent. Refused while clearing and for the game object.
  bool DeleteObject(const TNarravelleObject& object);
  // Deletes what the object owns, then removes it from its table.
  bool DestroyObject(const TNarravelleObject& object);
  // DeleteObject on the target of an owning link; false for any other link.
  bool DeleteOwnedObject(const TLink& link);

  // kMove... among the parent's children; marks the container modified on success.
  bool MoveObject(const TNarravelleObject& object, int32_t direction);

  void SetModified(bool modified) { m_modified = modified; }
  bool IsModified() const { return m_modified; }
  // A savegame read updates only the rows of project tables that the
  // container has and passes over the others. A container that only checks
  // a savegame (an empty project beside the running game) keeps them
  // instead, as rows holding just the savegame's values.
  void SetKeepsForeignSavegameRows(bool keep) { m_keepsForeignSavegameRows = keep; }
  bool KeepsForeignSavegameRows() const { return m_keepsForeignSavegameRows; }
  // While the container is cleared or destroyed, dying objects leave the
  // link records alone: they are dropped as a whole.
  bool IsClearing() const { return m_clearing; }

  // Changes with everything that can lower or raise the highest sort index
  // among a link list's targets other than appending a link: a sort index
  // written, an object removed or read, a link list read. Link lists keep
  // that highest index while it stays the same.
  uint64_t GetSortGeneration() const { return m_sortGeneration; }
  void OnSortOrderChanged() {
    ++m_sortGeneration;
    ++m_linkGeneration;
  }
  // Changes with everything that can change which objects a link list yields
  // or in which sort order: what changes the sort generation, any change of a
  // link list's elements, and a new object (a link may name it before it
  // exists). A sorted view of a list stays right while it stays the same.
  uint64_t GetLinkGeneration() const { return m_linkGeneration; }
  void OnLinksChanged() { ++m_linkGeneration; }

  // An empty project with a fresh game object (every value a project or a
  // savegame stores reset; the same object, so handles to it stay), not
  // modified.
  bool Reset();
  // Resets the game object's project fields and empties every table.
  void Clear();
  // Makes the container a copy of source, a container with the same tables
  // (of the same schema), so that a project built or read once can be given
  // to many games without building or reading it again. As a load, it first
  // empties every table (their handles become empty) and drops the game
  // object's handlers; then the game object (the same object, so handles to
  // it stay) takes the values of source's, every table takes copies of
  // source's rows with their ids, sort indices, parents, names and values
  // and its next id, and the container takes source's link records, root
  // values, file names and modified mark. An older version's obsolete values
  // and the parent records of a read are not copied. False, with nothing
  // changed, when source is this container, lacks a game object, has other
  // tables, or either has a link batch open.
  bool CopyContentsFrom(const TNarravelle& source);
  void ClearRuntimeTables();
  void ClearRuntimeTable(int32_t tableId);
  void CreateObsoleteValues();
  void DeleteObsoleteValues();
  // Puts the tables in the fixed save order and fixes every table's field
  // order (seeded by its element id) once per schema setup.
  void PrepareTables();

  // Writes the whole container as a project or savegame document: root,
  // game record, then every table the file kind and version hold, in the
  // ordered-table order. Sets the writer's kind and versions; Finish is not
  // called. A progress event per record and table goes to eventHandler when
  // given. False without a game object.
  bool Save(bool savegame, TProjectFileWriter& writer, wxEvtHandler* eventHandler);
  // Save as a savegame, then the writer's Finish (compression, scrambling).
  bool WriteSaveGame(TProjectFileWriter& writer);

  // Reads a project or savegame document (a disk path or a path code) into
  // the container with the project reader. Load kinds 0 and 2 first clear
  // what the document replaces: the whole container for a project, the
  // run-time tables for a savegame; kind 1 adds to what a start load read.
  // outVersion, when given, receives the document's version. The progress
  // receiver gets message 256 per table, the event handler progress events.
  // False, with the cause logged, when the read fails (what was read stays);
  // false without a message when the file does not open; false with a note
  // that the load was stopped once a stop is requested (load_stop.h).
  bool Load(const wxFileName& fileName, const wxString& password, bool savegame, int32_t loadKind, int32_t* outVersion,
            TSignalSlot* progressReceiver, wxEvtHandler* eventHandler);

  // The frame of a load around the project reader. BeginLoad keeps the file
  // name, starts the load stopwatch, drops parent records an earlier read
  // left behind and clears what the load kind replaces (kinds 0 and 2: the
  // whole container for a project, the run-time tables for a savegame).
  void BeginLoad(const wxFileName& fileName, bool savegame, int32_t loadKind);
  // After the read: on success, logs the read time, sets up the parents and
  // sorts the link records, logging each phase's time; on failure logs
  // "Failed to load ned file %s". The link records appended by the read are
  // sorted in either way, so later removals find them. Returns readSucceeded.
  bool FinishLoad(bool readSucceeded, const wxFileName& fileName);
  // The last loaded file; the project file name only when it was valid.
  const wxFileName& GetProjectFileName() const { return m_projectFileName; }
  const wxFileName& GetCurrentFileName() const { return m_currentFileName; }

  // Attributes 53 and 54 of a project's root element, written back unchanged.
  int32_t GetRootValue53() const { return m_rootValue53; }
  int32_t GetRootValue54() const { return m_rootValue54; }
  void SetRootValue53(int32_t value) { m_rootValue53 = value; }
  void SetRootValue54(int32_t value) { m_rootValue54 = value; }

  // Link records. keepSorted inserts in order (once) instead of appending.
  void AddLinkRecord(const TObjectId& source, const TObjectId& target, int32_t fieldId, bool keepSorted);
  // Finds the record in the sorted part only.
  bool RemoveLinkRecord(const TObjectId& source, const TObjectId& target, int32_t fieldId);
  // Appends the records of the sorted part whose target is target.
  void GetLinkRecords(const TObjectId& target, std::vector<TLinkRecord>& out) const;
  void SortLinks();
  // While a batch is open, link records that come and go are kept aside and
  // merged into the sorted list once at its end, so that many link changes
  // cost one sort instead of one shift of the list each. GetLinkRecords sees
  // every change at once; GetLinkRecordList only after the end. Batches do
  // not nest and are not opened during a read.
  void BeginLinkBatch();
  void EndLinkBatch();
  // From now on records are appended unsorted until SortLinks (while reading).
  void BeginUnsortedLinkRecords() { m_sortedLinkCount = int32_t(m_linkRecords.size()); }
  const std::vector<TLinkRecord>& GetLinkRecordList() const { return m_linkRecords; }
  // A child's parent as a read found it: {parent, child, field of the parent}.
  void AddParentRecord(const TObjectId& parent, const TObjectId& child, int32_t fieldId);
  const std::vector<TLinkRecord>& GetParentRecords() const { return m_parentRecords; }
  // Gives every child of a parent record its parent and parent field, then
  // drops the records.
  void SetupParents();

 private:
  struct TTableNames {
    wxString eName;
    wxString singularName;
    wxString pluralName;
  };

  bool GetTableNames(int32_t tableId, bool log, const TTableNames*& names) const;
  // The part of the link records that is in order.
  std::vector<TLinkRecord>::iterator SortedLinkEnd();
  std::vector<TLinkRecord>::const_iterator SortedLinkEnd() const;

  // CopyObject's subtree: one source object and the copies of what it owns.
  struct TCopyNode;
  bool CollectCopyNodes(const TNarravelleObject& source, TCopyNode& node, std::vector<TObjectId>& visited) const;
  void CopyNode(const TCopyNode& node, TNarravelleObject& out, const TNarravelleObject& parent, int32_t parentFieldId,
                bool keepSortIndex);

  int32_t m_instanceNumber;
  int32_t m_currentVersion;
  int32_t m_rootValue53 = -1;
  int32_t m_rootValue54 = -1;
  wxFileName m_projectFileName;
  wxFileName m_currentFileName;
  TStopwatch m_loadStopwatch;
  std::vector<TLinkRecord> m_parentRecords;
  std::vector<TLinkRecord> m_linkRecords;
  // The changes of an open batch: records added, and copies of records of the
  // list removed (a read may have left a record there more than once).
  bool m_linkBatch = false;
  std::set<TLinkRecord> m_batchAdded;
  std::multiset<TLinkRecord> m_batchRemoved;
  // -1 when all records are sorted, else the number of leading sorted ones.
  int32_t m_sortedLinkCount = -1;
  uint64_t m_sortGeneration = 0;
  uint64_t m_linkGeneration = 0;
  bool m_modified = false;
  bool m_keepsForeignSavegameRows = false;
  bool m_clearing = false;
  std::vector<std::unique_ptr<TTable>> m_tables;
  std::vector<TTable*> m_orderedTables;
  std::unique_ptr<TNarravelleObject> m_gameObject;
  TTableDescription* m_gameDescription;
  std::map<wxString, int32_t> m_tableIdsByPluralName;
  std::vector<std::unique_ptr<TTableNames>> m_tableNames;
};

// Frees the process-wide XML name registry of the data model at program end;
// the next game made registers the names again.
void FreeDataModelGlobals();
