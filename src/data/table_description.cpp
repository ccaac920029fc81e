// Table schemas: laying out the value block, the process-wide field index, selecting and ordering the fields a file
// holds, and the create and read callbacks.
#include "data/table_description.h"

#include "data/file.h"
#include "data/value.h"
#include "data/xml_names.h"

#include <array>
#include <utility>

#include <wx/log.h>

namespace {

// Builds each table's schema one field at a time and keeps a field-id index that all descriptions
// share. A setup runs Reset, then AddField per field, which drops fields of neither version, gives
// the others a slot in the current or obsolete block and enters their position in the index.
// SelectFields then picks what a file holds, and PermuteFields reorders the list, so it has to
// update the index too. A snapshot captures lists and index together, because the positions in one
// only make sense with the other.
bool IsIndexableFieldId(int32_t fieldId) { return fieldId >= 0 && fieldId < kFieldIndexSize; }

// Rounds up to the next multiple of alignment, which must be above zero: offset 5 with alignment 4
// gives 8, and 8 stays 8.
int32_t AlignUp(int32_t offset, int32_t alignment) { return (offset + alignment - 1) / alignment * alignment; }

}  // namespace

std::array<TTableDescription::TFieldIndexEntry, kFieldIndexSize> TTableDescription::s_fieldIndex{};

// Only the flag is cleared. Old table ids and positions stay behind, which is harmless because
// PositionOf tests the flag first.
void ClearFieldIndex() {
  for (auto& entry : TTableDescription::s_fieldIndex) {
    entry.registered = false;
  }
}

TTableDescription::TTableDescription(int32_t xmlNameId, int32_t tableId, int32_t storageKind, int32_t projectFrom,
                                     int32_t projectTo, int32_t savegameFrom, int32_t savegameTo)
    : m_tableId(tableId),
      m_storageKind(storageKind),
      m_xmlNameId(xmlNameId),
      m_projectFrom(projectFrom),
      m_projectTo(projectTo),
      m_savegameFrom(savegameFrom),
      m_savegameTo(savegameTo) {}

TTableDescription::TTableDescription(int32_t xmlNameId, int32_t tableId, int32_t projectFrom, int32_t projectTo)
    : TTableDescription(xmlNameId, tableId, eStorageBoth, projectFrom, projectTo, -1, -1) {}

TTableDescription::~TTableDescription() = default;

// Callbacks, storage kind and the table's own version ranges survive. The field index is not
// touched here; until AddField runs again, leftover entries fail PositionOf's bounds check against
// the empty field list.
void TTableDescription::Reset(int32_t fileVersion, int32_t currentVersion) {
  m_fields.clear();
  m_selected.clear();
  m_currentLayout.clear();
  m_obsoleteLayout.reset();
  m_currentBlockSize = 0;
  m_currentValueSize = 0;
  m_obsoleteBlockSize = 0;
  m_fileVersion = fileVersion;
  m_currentVersion = currentVersion;
  m_permuted = false;
}

void TTableDescription::AddField(TFieldDescription field) {
  // For a field stored in both kinds, project range 5 to 12 and savegame range 8 to 20 combine to
  // 8 to 20; if either end were -1, the combined end would be -1.
  int32_t from = field.m_projectFrom;
  int32_t to = field.m_projectTo;
  if (field.m_storageKind == eStorageSavegame) {
    from = field.m_savegameFrom;
    to = field.m_savegameTo;
  } else if (field.m_storageKind != eStorageProject) {
    // Stored in both: open when either start is open, else the later start;
    // the later end, with -1 as open.
    if (from != -1 && (field.m_savegameFrom == -1 || field.m_savegameFrom > from)) {
      from = field.m_savegameFrom;
    }
    if (to != -1 && (field.m_savegameTo == -1 || field.m_savegameTo > to)) {
      to = field.m_savegameTo;
    }
  }
  // One matching version is enough: a field known only to the file still needs a slot to be read
  // into, and one known only to the program needs a slot although the file lacks it.
  if (!IsInVersionRange(m_fileVersion, from, to) && !IsInVersionRange(m_currentVersion, from, to)) {
    return;
  }
  if (!IsIndexableFieldId(field.m_fieldId)) {
    wxLogError("TTableDescription::AddField: field id %d of table %s is outside the field index", field.m_fieldId,
               GetXMLName(m_xmlNameId));
    return;
  }
  TFieldIndexEntry& entry = s_fieldIndex[field.m_fieldId];
  entry.tableId = m_tableId;
  // The size before the push_back at the end is the position the field will get, so nothing may
  // return between here and there.
  entry.position = int32_t(m_fields.size());
  entry.registered = true;

  const int32_t type = field.m_valueType;
  // For the current version the end is exclusive: a field ending at 30 is already obsolete when
  // the current version is 30.
  if (to != -1 && m_currentVersion >= to) {
    field.m_obsolete = true;
    field.m_present = true;
    field.m_offset = AlignUp(m_obsoleteBlockSize, GetValueAlignment(type));
    m_obsoleteBlockSize = field.m_offset + GetValueSize(type);
    if (!m_obsoleteLayout) {
      m_obsoleteLayout = std::make_shared<TSlotLayout>();
    } else if (m_obsoleteLayout.use_count() > 1) {
      // Blocks or a schema snapshot share the layout as it is.
      m_obsoleteLayout = std::make_shared<TSlotLayout>(*m_obsoleteLayout);
    }
    m_obsoleteLayout->push_back({type, field.m_offset});
  } else {
    field.m_obsolete = false;
    field.m_present = IsInVersionRange(m_fileVersion, from, to);
    field.m_offset = AlignUp(m_currentBlockSize, GetValueAlignment(type));
    m_currentBlockSize = field.m_offset + GetValueSize(type);
    int32_t valueOffset = -1;
    // A size of zero means the type owns no value, and valueOffset stays -1. Owned values are laid
    // out with their own running size, separate from that of the slots.
    if (const int32_t valueSize = GetOwnedValueSize(type)) {
      valueOffset = AlignUp(m_currentValueSize, GetOwnedValueAlignment(type));
      m_currentValueSize = valueOffset + valueSize;
    }
    m_currentLayout.push_back({type, field.m_offset, valueOffset});
  }
  m_fields.push_back(std::make_shared<const TFieldDescription>(field));
}

int32_t TTableDescription::ReportMissingField(int32_t fieldId) const {
  wxLogWarning("Tried to access invalid field. Field %s (id: %d) does not exist in table %s (id: %d).",
               GetXMLName(fieldId), fieldId, GetXMLName(m_xmlNameId), m_xmlNameId);
  return -1;
}

// GetField returns a reference, so a miss needs an object that outlives the call; all descriptions
// share this one.
const TFieldDescription& TTableDescription::EmptyField() {
  static const TFieldDescription empty;
  return empty;
}

bool TTableDescription::IsStoredIn(const TNedFile& file) const {
  const bool savegame = file.IsSavegame();
  if (!IsStorageFor(m_storageKind, savegame)) {
    return false;
  }
  return savegame ? file.IsVersionInRange(m_savegameFrom, m_savegameTo)
                  : file.IsVersionInRange(m_projectFrom, m_projectTo);
}

bool TTableDescription::IsStoredIn(bool savegame, int32_t fileVersion) const {
  if (!IsStorageFor(m_storageKind, savegame)) {
    return false;
  }
  return savegame ? IsInVersionRange(fileVersion, m_savegameFrom, m_savegameTo)
                  : IsInVersionRange(fileVersion, m_projectFrom, m_projectTo);
}

void TTableDescription::SelectFields(bool savegame, bool linksOnly, bool withoutObsolete) {
  // Cleared before the storage check, so a table not stored in this kind of file ends up with an
  // empty selection, not the previous one.
  m_selected.clear();
  if (!IsStorageFor(m_storageKind, savegame)) {
    return;
  }
  for (const auto& field : m_fields) {
    if (linksOnly && field->m_valueType != eValueLink && field->m_valueType != eValueLinkList) continue;
    // m_present was settled in AddField for the file version given to Reset, so selecting for
    // another version takes a new setup.
    if (!field->IsStoredIn(savegame) || !field->m_present) continue;
    if (withoutObsolete && field->m_obsolete) continue;
    m_selected.push_back(field.get());
  }
}

void TTableDescription::PermuteFields(int32_t seed) {
  if (m_permuted) {
    return;
  }
  const int64_t n = int64_t(m_fields.size());
  // Without this update PositionOf would find a different id at the old position and report the
  // field as missing. Slot offsets travel with the field, so the value block is unaffected by the
  // reordering.
  auto recordPosition = [this](int64_t position) {
    int32_t fieldId = m_fields[position]->m_fieldId;
    if (IsIndexableFieldId(fieldId)) {
      TFieldIndexEntry& entry = s_fieldIndex[fieldId];
      if (entry.registered && entry.tableId == m_tableId) {
        entry.position = int32_t(position);
      }
    }
  };
  for (int64_t i = 0; n > 1 && i < n; ++i) {
    int64_t sum = int64_t(seed) + m_fields[i]->m_fieldId;
    // Gives j from 1 to n - 1, also for a negative sum. With n = 4, seed 100 and field id 7, 107 %
    // 3 is 2, so j is 3 and position 0 swaps with 3. The loop's n > 1 test prevents a modulo by
    // zero.
    int64_t j = (sum % (n - 1) + (n - 1)) % (n - 1) + 1;
    if (j > i) {
      std::swap(m_fields[i], m_fields[j]);
      recordPosition(i);
      recordPosition(j);
    }
  }
  m_permuted = true;
}

void TTableDescription::CallCreateCallback(TNarravelleObject& object) const {
  if (m_createCallback != nullptr) {
    m_createCallback(object);
  }
}

void TTableDescription::CallReadCallback(TNarravelleObject& object) const {
  if (m_readCallback != nullptr) {
    m_readCallback(object);
  }
}

// Copies pointers to the descriptions, which must therefore outlive the snapshot, and the field
// lists in their present order.
TSchemaSnapshot::TSchemaSnapshot(const std::vector<TTableDescription*>& descriptions)
    : m_fieldIndex(TTableDescription::s_fieldIndex) {
  m_entries.reserve(descriptions.size());
  for (TTableDescription* d : descriptions) {
    m_entries.push_back({d, d->m_fields, d->m_currentLayout, d->m_obsoleteLayout, d->m_currentBlockSize,
                         d->m_currentValueSize, d->m_obsoleteBlockSize, d->m_fileVersion, d->m_currentVersion,
                         d->m_createCallback, d->m_readCallback, d->m_defaultNameCallback, d->m_displayNameCallback});
  }
}

void TSchemaSnapshot::Restore() const {
  for (const TEntry& entry : m_entries) {
    TTableDescription& d = *entry.description;
    d.m_fields = entry.fields;
    // The selection holds raw pointers into the replaced field list, which may have been their
    // last owner.
    d.m_selected.clear();
    d.m_currentLayout = entry.currentLayout;
    d.m_obsoleteLayout = entry.obsoleteLayout;
    d.m_currentBlockSize = entry.currentBlockSize;
    d.m_currentValueSize = entry.currentValueSize;
    d.m_obsoleteBlockSize = entry.obsoleteBlockSize;
    d.m_fileVersion = entry.fileVersion;
    d.m_currentVersion = entry.currentVersion;
    d.m_createCallback = entry.createCallback;
    d.m_readCallback = entry.readCallback;
    d.m_defaultNameCallback = entry.defaultNameCallback;
    d.m_displayNameCallback = entry.displayNameCallback;
    d.m_permuted = false;
  }
  // Replaces the index for all tables, including entries of descriptions outside this snapshot,
  // with its state at capture.
  TTableDescription::s_fieldIndex = m_fieldIndex;
}
