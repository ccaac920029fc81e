// The schema of one field of a table, storage kinds and the version ranges of fields and tables.
#pragma once

#include <cstdint>

// Where a field or table is stored.
enum TStorageKind : int32_t {
  eStorageProject = 0,   // project files only
  eStorageSavegame = 1,  // savegames only (run-time tables and fields)
  eStorageBoth = 2,
};

// Version ranges are half-open, from <= version < to; to = -1 has no upper end
// and from = -1 admits every version.
constexpr bool IsInVersionRange(int32_t version, int32_t from, int32_t to) {
  return from <= version && (version < to || to == -1);
}

// Whether something of the storage kind belongs in a savegame or project file.
constexpr bool IsStorageFor(int32_t storageKind, bool savegame) {
  return storageKind == eStorageBoth || (storageKind == eStorageSavegame) == savegame;
}

// The schema of one field of a table: its id (also its XML name id), value
// type, linked table, storage and version ranges. A plain value; the table
// description that registers it fills in where its value lives and whether the
// file being read has it.
class TFieldDescription {
 public:
  // The empty description that failed lookups return: field id -1, type -1.
  TFieldDescription();
  // Stored in project files only, no linked table.
  TFieldDescription(int32_t fieldId, int32_t valueType, int32_t projectFrom, int32_t projectTo);
  // Stored in project files only; links and link lists name their target table.
  TFieldDescription(int32_t fieldId, int32_t valueType, int32_t linkedTableId, int32_t projectFrom, int32_t projectTo);
  TFieldDescription(int32_t fieldId, int32_t valueType, int32_t storageKind, int32_t projectFrom, int32_t projectTo,
                    int32_t savegameFrom, int32_t savegameTo);

  int32_t GetFieldId() const { return m_fieldId; }
  int32_t GetLinkedTableId() const { return m_linkedTableId; }
  int32_t GetValueType() const { return m_valueType; }
  int32_t GetStorageKind() const { return m_storageKind; }
  // Byte offset of the value in the current block, or in the obsolete block
  // for an obsolete field; -1 until registered.
  int32_t GetOffset() const { return m_offset; }
  // Only the older file version being read has the field; its value lives in
  // the obsolete block.
  bool IsObsolete() const { return m_obsolete; }
  // The version of the file being read has the field.
  bool IsInFileVersion() const { return m_present; }
  bool IsStoredIn(bool savegame) const { return IsStorageFor(m_storageKind, savegame); }

 private:
  friend class TTableDescription;

  int32_t m_fieldId = -1;
  int32_t m_linkedTableId = -2;
  int32_t m_valueType = -1;
  int32_t m_projectFrom = 0;
  int32_t m_projectTo = 0;
  int32_t m_savegameFrom = -1;
  int32_t m_savegameTo = -1;
  int32_t m_storageKind = eStorageProject;
  int32_t m_offset = -1;
  bool m_obsolete = false;
  bool m_present = false;
};
