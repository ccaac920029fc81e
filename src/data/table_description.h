// The schema of one table (TTableDescription): its fields and their slot layout, the process-wide field index and the
// callbacks a table's objects get.
#pragma once

#include "data/field_description.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

class TNarravelleObject;
class TNedFile;

// Gives a new object its start values (and owned sub-records).
using TCreateCallback = void (*)(TNarravelleObject& object);
// Resets run-time fields of an object just read from a project file.
using TReadCallback = void (*)(TNarravelleObject& object);
// Stored with the schema; the player never calls them.
using TDefaultNameCallback = bool (*)(const TNarravelleObject& object, wxString& name);
using TDisplayNameCallback = wxString& (*)(wxString& name, const TNarravelleObject& object);

// Table descriptions are process-wide and outlive every project and game
// object: one held by a static of a program, or one that an exit() in the
// middle of a game leaves alive, is destroyed at the process's exit and still
// reads its description then. So a description is made once with this and
// never destroyed:
//   static TTableDescription& description = MakeLastingTableDescription(...);
class TTableDescription;
template <typename... TArgs>
TTableDescription& MakeLastingTableDescription(TArgs... args);

// Size of the process-wide field index: every field id is below it.
constexpr int32_t kFieldIndexSize = 744;

// Clears the registered flag of every entry of the field index; the schema
// setup calls it before it registers the fields for a file version.
void ClearFieldIndex();

class TSchemaSnapshot;

// Where one value lives in a value block.
struct TSlotLayoutEntry {
  int32_t type;
  int32_t offset;
  // Where the owned value of a reference type lies among the values a record
  // keeps beside its current block (see GetCurrentValueSize); -1 for other
  // types and in the obsolete block.
  int32_t valueOffset = -1;

  bool operator==(const TSlotLayoutEntry&) const = default;
};
using TSlotLayout = std::vector<TSlotLayoutEntry>;

// The schema of one table (or of the game object): its fields, the layout of
// its objects' value blocks, which fields a file of a given kind and version
// holds, the saved field order and the table's callbacks. One global instance
// per table; every schema setup runs Reset, then AddField for each field.
// Registered fields are entered in the process-wide field index by id, which
// makes a lookup by field id a direct index.
class TTableDescription {
 public:
  TTableDescription(int32_t xmlNameId, int32_t tableId, int32_t storageKind, int32_t projectFrom, int32_t projectTo,
                    int32_t savegameFrom, int32_t savegameTo);
  // Stored in projects and savegames, every savegame version.
  TTableDescription(int32_t xmlNameId, int32_t tableId, int32_t projectFrom, int32_t projectTo);
  TTableDescription(const TTableDescription&) = delete;
  TTableDescription& operator=(const TTableDescription&) = delete;
  ~TTableDescription();

  // Drops every field and starts a schema for reading a file of fileVersion
  // into a program of currentVersion. SelectFields must run again afterwards.
  void Reset(int32_t fileVersion, int32_t currentVersion);
  // Registers a field when the file version or the current version lies in its
  // range; a field that the current version no longer has becomes obsolete.
  void AddField(TFieldDescription field);

  // The field with that id, valid until the next Reset. A field id this
  // description does not hold logs "Tried to access invalid field..." and
  // gives the empty description (type -1).
  const TFieldDescription& GetField(int32_t fieldId) const {
    const int32_t position = FindField(fieldId);
    return position < 0 ? EmptyField() : *m_fields[size_t(position)];
  }
  // The field's value type, or -1 with the same warning.
  int32_t GetFieldType(int32_t fieldId) const {
    const int32_t position = FindField(fieldId);
    return position < 0 ? -1 : m_fields[size_t(position)]->m_valueType;
  }
  // The field with that id, or null without a warning when this description
  // does not hold it; valid until the next Reset.
  const TFieldDescription* LookUpField(int32_t fieldId) const {
    const int32_t position = PositionOf(fieldId);
    return position < 0 ? nullptr : m_fields[size_t(position)].get();
  }
  size_t GetFieldCount() const { return m_fields.size(); }
  // The field at a position of the field list (registration order until
  // PermuteFields); position < GetFieldCount().
  const TFieldDescription& GetFieldAt(size_t position) const { return *m_fields[position]; }

  // Whether the table belongs in the file: its kind (savegame or project)
  // and its version (the write version while it is written).
  bool IsStoredIn(const TNedFile& file) const;
  bool IsStoredIn(bool savegame, int32_t fileVersion) const;
  // Fills the selected list, in field-list order, with the fields stored in
  // the file kind and present in the file version; optionally only links and
  // link lists, optionally without obsolete fields. Empty when the table
  // itself is not stored in that kind of file.
  void SelectFields(bool savegame, bool linksOnly, bool withoutObsolete);
  const std::vector<const TFieldDescription*>& GetSelectedFields() const { return m_selected; }
  // Fixes the saved field order once per schema setup; seed is the table's
  // element id. Readers find fields by id and do not depend on the order.
  void PermuteFields(int32_t seed);
  bool IsPermuted() const { return m_permuted; }

  int32_t GetXMLNameId() const { return m_xmlNameId; }
  int32_t GetTableId() const { return m_tableId; }
  int32_t GetStorageKind() const { return m_storageKind; }
  int32_t GetFileVersion() const { return m_fileVersion; }
  int32_t GetCurrentVersion() const { return m_currentVersion; }
  int32_t GetCurrentBlockSize() const { return m_currentBlockSize; }
  // Bytes the owned values of a current block take when they lie side by
  // side, in layout order and each at its type's alignment, from an address
  // aligned for any of them.
  int32_t GetCurrentValueSize() const { return m_currentValueSize; }
  int32_t GetObsoleteBlockSize() const { return m_obsoleteBlockSize; }
  // The slots of the current block, in registration order.
  const TSlotLayout& GetCurrentLayout() const { return m_currentLayout; }
  // The slots of the obsolete block, or null without obsolete fields. Shared
  // so that a block outlives the schema it was made for: a later Reset does
  // not change how an existing block is destroyed.
  std::shared_ptr<const TSlotLayout> GetObsoleteLayout() const { return m_obsoleteLayout; }

  void SetCreateCallback(TCreateCallback callback) { m_createCallback = callback; }
  void SetReadCallback(TReadCallback callback) { m_readCallback = callback; }
  void SetDefaultNameCallback(TDefaultNameCallback callback) { m_defaultNameCallback = callback; }
  void SetDisplayNameCallback(TDisplayNameCallback callback) { m_displayNameCallback = callback; }
  TDefaultNameCallback GetDefaultNameCallback() const { return m_defaultNameCallback; }
  TDisplayNameCallback GetDisplayNameCallback() const { return m_displayNameCallback; }
  // Call the callback when one is set.
  void CallCreateCallback(TNarravelleObject& object) const;
  void CallReadCallback(TNarravelleObject& object) const;

 private:
  friend void ClearFieldIndex();
  friend class TSchemaSnapshot;

  // Where a registered field id is found: the table id of the description
  // that registered it and the field's position in that description's field
  // list. Two descriptions may share a table id, so a hit is confirmed
  // against the field list before it is used.
  struct TFieldIndexEntry {
    int32_t tableId = 0;
    int32_t position = 0;
    bool registered = false;
  };
  // The field index, by field id. Every lookup of a field by id reads it, so
  // it is a plain array that the lookup's hit path reads inline.
  static std::array<TFieldIndexEntry, kFieldIndexSize> s_fieldIndex;

  // The position of fieldId in the field list, or -1.
  int32_t PositionOf(int32_t fieldId) const {
    if (fieldId >= 0 && fieldId < kFieldIndexSize) {
      const TFieldIndexEntry& entry = s_fieldIndex[size_t(fieldId)];
      if (entry.registered && entry.tableId == m_tableId && entry.position < int32_t(m_fields.size()) &&
          m_fields[size_t(entry.position)]->m_fieldId == fieldId) {
        return entry.position;
      }
    }
    return -1;
  }
  // The position of fieldId in the field list, or -1 after the warning.
  int32_t FindField(int32_t fieldId) const {
    const int32_t position = PositionOf(fieldId);
    return position >= 0 ? position : ReportMissingField(fieldId);
  }
  // Logs that fieldId is not a field of the table; -1.
  int32_t ReportMissingField(int32_t fieldId) const;
  static const TFieldDescription& EmptyField();

  // Shared read-only with the schema snapshots that hold them.
  std::vector<std::shared_ptr<const TFieldDescription>> m_fields;
  std::vector<const TFieldDescription*> m_selected;
  TSlotLayout m_currentLayout;
  std::shared_ptr<TSlotLayout> m_obsoleteLayout;
  int32_t m_currentBlockSize = 0;
  int32_t m_currentValueSize = 0;
  int32_t m_obsoleteBlockSize = 0;
  int32_t m_fileVersion = -1;
  int32_t m_currentVersion = -1;
  int32_t m_tableId;
  int32_t m_storageKind;
  int32_t m_xmlNameId;
  int32_t m_projectFrom;
  int32_t m_projectTo;
  int32_t m_savegameFrom;
  int32_t m_savegameTo;
  TCreateCallback m_createCallback = nullptr;
  TReadCallback m_readCallback = nullptr;
  TDefaultNameCallback m_defaultNameCallback = nullptr;
  TDisplayNameCallback m_displayNameCallback = nullptr;
  bool m_permuted = false;
};

// What a schema setup left in a set of descriptions and in the field index,
// kept so that the same setup need not run again: Restore puts every
// description back as the setup left it (fields, layouts, sizes, versions,
// callbacks; nothing selected or permuted) and the field index with them.
// The fields and the obsolete layout are shared read-only with the
// descriptions.
class TSchemaSnapshot {
 public:
  explicit TSchemaSnapshot(const std::vector<TTableDescription*>& descriptions);
  void Restore() const;

 private:
  struct TEntry {
    TTableDescription* description;
    std::vector<std::shared_ptr<const TFieldDescription>> fields;
    TSlotLayout currentLayout;
    std::shared_ptr<TSlotLayout> obsoleteLayout;
    int32_t currentBlockSize;
    int32_t currentValueSize;
    int32_t obsoleteBlockSize;
    int32_t fileVersion;
    int32_t currentVersion;
    TCreateCallback createCallback;
    TReadCallback readCallback;
    TDefaultNameCallback defaultNameCallback;
    TDisplayNameCallback displayNameCallback;
  };
  std::vector<TEntry> m_entries;
  std::array<TTableDescription::TFieldIndexEntry, kFieldIndexSize> m_fieldIndex;
};

template <typename... TArgs>
TTableDescription& MakeLastingTableDescription(TArgs... args) {
  return *new TTableDescription(args...);
}
