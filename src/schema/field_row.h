// The field rows from which the table schemas are written, and their registration.
#pragma once

#include "data/field_description.h"
#include "data/table_description.h"
#include "data/value.h"
#include "schema/table_ids.h"

#include <cstdint>
#include <span>

// One field registration of a table schema, as the schema sources list them.
// Version ranges are half-open (from <= version < to); -1 leaves an end open.
struct TFieldRow {
  int32_t fieldId;
  int32_t valueType;
  int32_t linkedTableId;  // kNoTable when the field links to no particular table
  int32_t storageKind;
  int32_t projectFrom;
  int32_t projectTo;
  int32_t savegameFrom;
  int32_t savegameTo;
};

// A field description keeps a linked table only for project-only fields, and a
// project-only field has no savegame range: rows that break this would lose
// data on registration, so each schema checks its rows when it is compiled.
constexpr bool AreRegistrableRows(std::span<const TFieldRow> rows) {
  for (const TFieldRow& row : rows) {
    bool isLink = row.valueType == eValueLink || row.valueType == eValueLinkList;
    if (row.linkedTableId != kNoTable && (!isLink || row.storageKind != eStorageProject)) {
      return false;
    }
    if (row.storageKind == eStorageProject && (row.savegameFrom != -1 || row.savegameTo != -1)) {
      return false;
    }
  }
  return true;
}

// Resets the description for the two versions, then registers the rows in
// their order.
void RegisterFields(TTableDescription& description, int32_t fileVersion, int32_t currentVersion,
                    std::span<const TFieldRow> rows);

// A whole schema function: RegisterFields, then the create and read callbacks.
void SetupTableSchema(TTableDescription& description, int32_t fileVersion, int32_t currentVersion,
                      std::span<const TFieldRow> rows, TCreateCallback createCallback, TReadCallback readCallback);
