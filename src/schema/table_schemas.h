// The schemas of the game record and of every table, and the function that sets them all up for a file version.
#pragma once

#include "data/table_description.h"

#include <cstdint>

// The schema of the game record and of every table of a game project: one
// description each, built on first use and living until the process ends.
// The game project hands them to its data container; a description holds no
// fields until its schema function has run.
//
// The spare description (record tag 37) belongs to no table; it only enters
// its three fields in the field index.

TTableDescription& GetGameTableDescription();
TTableDescription& GetLoadingsTableDescription();
TTableDescription& GetCharactersTableDescription();
TTableDescription& GetInterfacesTableDescription();
TTableDescription& GetButtonsTableDescription();
TTableDescription& GetFontsTableDescription();
TTableDescription& GetScenesTableDescription();
TTableDescription& GetPointsTableDescription();
TTableDescription& GetObjectsTableDescription();
TTableDescription& GetActionsTableDescription();
TTableDescription& GetActionPartsTableDescription();
TTableDescription& GetAnimationsTableDescription();
TTableDescription& GetConditionsTableDescription();
TTableDescription& GetDialogsTableDescription();
TTableDescription& GetDialogPartsTableDescription();
TTableDescription& GetSpritesTableDescription();
TTableDescription& GetTextsTableDescription();
TTableDescription& GetCursorsTableDescription();
TTableDescription& GetCommentSetsTableDescription();
TTableDescription& GetOutfitsTableDescription();
TTableDescription& GetLanguagesTableDescription();
TTableDescription& GetTextLanguagesTableDescription();
TTableDescription& GetValuesTableDescription();
TTableDescription& GetParticlesTableDescription();
TTableDescription& GetParticleContainersTableDescription();
TTableDescription& GetActiveTextsTableDescription();
TTableDescription& GetActiveActionsTableDescription();
TTableDescription& GetActiveAnimationsTableDescription();
TTableDescription& GetCommentSetEntriesTableDescription();
TTableDescription& GetAnimationFramesTableDescription();
TTableDescription& GetWaySystemsTableDescription();
TTableDescription& GetScriptsTableDescription();
TTableDescription& GetInterfaceClassesTableDescription();
TTableDescription& GetActionAreasTableDescription();
TTableDescription& GetAreaActionsTableDescription();
TTableDescription& GetSpareTableDescription();
TTableDescription& GetScriptVariablesTableDescription();
TTableDescription& GetModelsTableDescription();

// Schema functions: each resets its description for the version of the file
// being read and the program's current version, registers its fields in
// their fixed order (the order sets value offsets and the order of saved
// attributes) and sets the description's callbacks.
void SetupGameTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupLoadingsTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupCharactersTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupInterfacesTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupButtonsTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupFontsTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupScenesTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupPointsTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupObjectsTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupActionsTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupActionPartsTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupAnimationsTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupConditionsTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupDialogsTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupDialogPartsTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupSpritesTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupTextsTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupCursorsTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupCommentSetsTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupOutfitsTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupLanguagesTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupTextLanguagesTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupValuesTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupParticlesTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupParticleContainersTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupActiveTextsTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupActiveActionsTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupActiveAnimationsTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupCommentSetEntriesTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupAnimationFramesTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupWaySystemsTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupScriptsTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupInterfaceClassesTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupActionAreasTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupAreaActionsTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupSpareTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupScriptVariablesTableDescription(int32_t fileVersion, int32_t currentVersion);
void SetupModelsTableDescription(int32_t fileVersion, int32_t currentVersion);

// Sets up every description for a file of fileVersion read into a program of
// currentVersion: clears the field index, then runs the schema functions above
// in their fixed order.
// The descriptions of a pair of versions set up before are put back as that
// setup left them instead of being built again.
void SetupAllTableDescriptions(int32_t fileVersion, int32_t currentVersion);
// Forgets the kept descriptions, so that the next setup of each version
// builds them.
void ForgetKeptTableDescriptionsForTesting();
