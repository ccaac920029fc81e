// Setting up every table description for a file version in the fixed order.
#include "schema/table_schemas.h"

#include <iterator>
#include <memory>
#include <vector>

namespace {

using TSchemaFunction = void (*)(int32_t, int32_t);
using TDescriptionGetter = TTableDescription& (*)();

// Pairs the function that fills a description with the getter of that same description.
// SetupAllTableDescriptions runs the first and then collects the address from the second for the
// snapshot, so both must name the same table; a mismatch would leave a description out of the
// snapshot.
struct TSchemaEntry {
  TSchemaFunction setup;
  TDescriptionGetter description;
};

// In the order the schemas are set up.
constexpr TSchemaEntry kSchemas[] = {
    {SetupGameTableDescription, GetGameTableDescription},
    {SetupLoadingsTableDescription, GetLoadingsTableDescription},
    {SetupCharactersTableDescription, GetCharactersTableDescription},
    {SetupInterfacesTableDescription, GetInterfacesTableDescription},
    {SetupButtonsTableDescription, GetButtonsTableDescription},
    {SetupFontsTableDescription, GetFontsTableDescription},
    {SetupScenesTableDescription, GetScenesTableDescription},
    {SetupPointsTableDescription, GetPointsTableDescription},
    {SetupObjectsTableDescription, GetObjectsTableDescription},
    {SetupActionsTableDescription, GetActionsTableDescription},
    {SetupActionPartsTableDescription, GetActionPartsTableDescription},
    {SetupAnimationsTableDescription, GetAnimationsTableDescription},
    {SetupConditionsTableDescription, GetConditionsTableDescription},
    {SetupDialogsTableDescription, GetDialogsTableDescription},
    {SetupDialogPartsTableDescription, GetDialogPartsTableDescription},
    {SetupSpritesTableDescription, GetSpritesTableDescription},
    {SetupTextsTableDescription, GetTextsTableDescription},
    {SetupCursorsTableDescription, GetCursorsTableDescription},
    {SetupCommentSetsTableDescription, GetCommentSetsTableDescription},
    {SetupOutfitsTableDescription, GetOutfitsTableDescription},
    {SetupLanguagesTableDescription, GetLanguagesTableDescription},
    {SetupTextLanguagesTableDescription, GetTextLanguagesTableDescription},
    {SetupValuesTableDescription, GetValuesTableDescription},
    {SetupParticlesTableDescription, GetParticlesTableDescription},
    {SetupParticleContainersTableDescription, GetParticleContainersTableDescription},
    {SetupActiveTextsTableDescription, GetActiveTextsTableDescription},
    {SetupActiveActionsTableDescription, GetActiveActionsTableDescription},
    {SetupActiveAnimationsTableDescription, GetActiveAnimationsTableDescription},
    {SetupCommentSetEntriesTableDescription, GetCommentSetEntriesTableDescription},
    {SetupAnimationFramesTableDescription, GetAnimationFramesTableDescription},
    {SetupWaySystemsTableDescription, GetWaySystemsTableDescription},
    {SetupScriptsTableDescription, GetScriptsTableDescription},
    {SetupInterfaceClassesTableDescription, GetInterfaceClassesTableDescription},
    {SetupActionAreasTableDescription, GetActionAreasTableDescription},
    {SetupAreaActionsTableDescription, GetAreaActionsTableDescription},
    {SetupSpareTableDescription, GetSpareTableDescription},
    {SetupScriptVariablesTableDescription, GetScriptVariablesTableDescription},
    {SetupModelsTableDescription, GetModelsTableDescription},
};

// The schemas of the versions set up so far: they are fixed per pair of
// versions, and every load of an older document set them up twice (for the
// document, then for the current version). Newest last; a document may name
// any version, so only the latest few are kept.
struct TKeptSchemas {
  int32_t fileVersion;
  int32_t currentVersion;
  // Held by pointer, so entries can move within the vector without copying the snapshot.
  std::unique_ptr<const TSchemaSnapshot> snapshot;
};
// Counts pairs of versions, not file versions alone.
constexpr size_t kKeptSchemaVersions = 32;

// The list is created on the first call, so it does not depend on the order in which static
// objects of different source files are initialized. Setup and the function that forgets share
// this one list.
std::vector<TKeptSchemas>& KeptSchemas() {
  static std::vector<TKeptSchemas> kept;
  return kept;
}

}  // namespace

// Looks for a kept snapshot first and builds the descriptions only when there is none. Either way
// the shared descriptions are changed in place, so references obtained earlier from the getters
// show the new version's fields afterwards.
void SetupAllTableDescriptions(int32_t fileVersion, int32_t currentVersion) {
  std::vector<TKeptSchemas>& kept = KeptSchemas();
  for (const TKeptSchemas& schemas : kept) {
    // Both numbers must match, because the schema functions receive both and may build different
    // fields for the same file under another current version.
    if (schemas.fileVersion == fileVersion && schemas.currentVersion == currentVersion) {
      // Returns before the field index is cleared or a schema function runs, so the snapshot alone
      // has to bring the state back. The entry keeps its place in the list: a pair used often is
      // still dropped in order of its first setup.
      schemas.snapshot->Restore();
      return;
    }
  }
  // Has to precede the loop, since the schema functions enter their fields in the index; entries
  // of the former version would otherwise stay among them.
  ClearFieldIndex();
  std::vector<TTableDescription*> descriptions;
  descriptions.reserve(std::size(kSchemas));
  for (const TSchemaEntry& schema : kSchemas) {
    schema.setup(fileVersion, currentVersion);
    // Keeping bare pointers works because the descriptions live until the process ends.
    descriptions.push_back(&schema.description());
  }
  // Makes room before adding, so the list never exceeds 32 entries: the 33rd pair pushes out the
  // first.
  if (kept.size() >= kKeptSchemaVersions) {
    kept.erase(kept.begin());
  }
  // Taken only after the whole loop, when every description is complete.
  kept.push_back({fileVersion, currentVersion, std::make_unique<const TSchemaSnapshot>(descriptions)});
}

// Leaves the descriptions themselves as they are; only the next setup changes them.
void ForgetKeptTableDescriptionsForTesting() { KeptSchemas().clear(); }
