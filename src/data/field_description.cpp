// The constructors of a field's schema.
#include "data/field_description.h"

// Fills in the schema of one field; the three constructors with arguments are told apart only by
// their count of 4, 5 or 7. Each leaves the offset at -1 and the obsolete and present flags false,
// for the befriended table description to set.
TFieldDescription::TFieldDescription() = default;

// Delegates with -2, the member's default value for no linked table.
TFieldDescription::TFieldDescription(int32_t fieldId, int32_t valueType, int32_t projectFrom, int32_t projectTo)
    : TFieldDescription(fieldId, valueType, -2, projectFrom, projectTo) {}

TFieldDescription::TFieldDescription(int32_t fieldId, int32_t valueType, int32_t linkedTableId, int32_t projectFrom,
                                     int32_t projectTo)
    : m_fieldId(fieldId),
      m_linkedTableId(linkedTableId),
      m_valueType(valueType),
      m_projectFrom(projectFrom),
      m_projectTo(projectTo),
      m_savegameFrom(-1),
      m_savegameTo(-1),
      m_storageKind(eStorageProject) {}

// Only this form takes a storage kind and a savegame range.
TFieldDescription::TFieldDescription(int32_t fieldId, int32_t valueType, int32_t storageKind, int32_t projectFrom,
                                     int32_t projectTo, int32_t savegameFrom, int32_t savegameTo)
    : m_fieldId(fieldId),
      m_linkedTableId(-2),
      m_valueType(valueType),
      m_projectFrom(projectFrom),
      m_projectTo(projectTo),
      m_savegameFrom(savegameFrom),
      m_savegameTo(savegameTo),
      m_storageKind(storageKind) {}
