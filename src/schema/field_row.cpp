// Registering a schema's field rows in a table description.
#include "schema/field_row.h"

namespace {

// Turns each row into a description through one of three constructors, told apart by argument
// count (seven, five or four); the values passed are all int32_t, so a swapped pair would still
// compile.
TFieldDescription MakeFieldDescription(const TFieldRow& row) {
  // Storage is tested before the link: a row stored otherwise returns here and its linkedTableId
  // is dropped unnoticed. Nothing is checked at run time; AreRegistrableRows is the guard.
  if (row.storageKind != eStorageProject) {
    return TFieldDescription(row.fieldId, row.valueType, row.storageKind, row.projectFrom, row.projectTo,
                             row.savegameFrom, row.savegameTo);
  }
  if (row.linkedTableId != kNoTable) {
    return TFieldDescription(row.fieldId, row.valueType, row.linkedTableId, row.projectFrom, row.projectTo);
  }
  return TFieldDescription(row.fieldId, row.valueType, row.projectFrom, row.projectTo);
}

}  // namespace

void RegisterFields(TTableDescription& description, int32_t fileVersion, int32_t currentVersion,
                    std::span<const TFieldRow> rows) {
  // With no rows, this reset is all that happens.
  description.Reset(fileVersion, currentVersion);
  for (const TFieldRow& row : rows) {
    description.AddField(MakeFieldDescription(row));
  }
}

void SetupTableSchema(TTableDescription& description, int32_t fileVersion, int32_t currentVersion,
                      std::span<const TFieldRow> rows, TCreateCallback createCallback, TReadCallback readCallback) {
  RegisterFields(description, fileVersion, currentVersion, rows);
  // Set after RegisterFields, so its Reset runs before either callback is in place.
  description.SetCreateCallback(createCallback);
  description.SetReadCallback(readCallback);
}
