// Setting up every table description for a file version in the fixed order.
#include "schema/table_schemas.h"

void SetupAllTableDescriptions(int32_t fileVersion, int32_t currentVersion) {
  using TSchemaFunction = void (*)(int32_t, int32_t);
  static constexpr TSchemaFunction kSchemaFunctions[] = {
      SetupGameTableDescription,
      SetupLoadingsTableDescription,
      SetupCharactersTableDescription,
      SetupInterfacesTableDescription,
      SetupButtonsTableDescription,
      SetupFontsTableDescription,
      SetupScenesTableDescription,
      SetupPointsTableDescription,
      SetupObjectsTableDescription,
      SetupActionsTableDescription,
      SetupActionPartsTableDescription,
      SetupAnimationsTableDescription,
      SetupConditionsTableDescription,
      SetupDialogsTableDescription,
      SetupDialogPartsTableDescription,
      SetupSpritesTableDescription,
      SetupTextsTableDescription,
      SetupCursorsTableDescription,
      SetupCommentSetsTableDescription,
      SetupOutfitsTableDescription,
      SetupLanguagesTableDescription,
      SetupTextLanguagesTableDescription,
      SetupValuesTableDescription,
      SetupParticlesTableDescription,
      SetupParticleContainersTableDescription,
      SetupActiveTextsTableDescription,
      SetupActiveActionsTableDescription,
      SetupActiveAnimationsTableDescription,
      SetupCommentSetEntriesTableDescription,
      SetupAnimationFramesTableDescription,
      SetupWaySystemsTableDescription,
      SetupScriptsTableDescription,
      SetupInterfaceClassesTableDescription,
      SetupActionAreasTableDescription,
      SetupAreaActionsTableDescription,
      SetupSpareTableDescription,
      SetupScriptVariablesTableDescription,
      SetupModelsTableDescription,
  };
  ClearFieldIndex();
  for (TSchemaFunction setup : kSchemaFunctions) {
    setup(fileVersion, currentVersion);
  }
}
