// The game project's tables, the registration of its XML names and the setup of its table descriptions for a file
// version.
#include "schema/narravelle_game.h"

#include "data/xml_names.h"
#include "schema/field_ids.h"
#include "schema/record_callbacks.h"
#include "schema/table_ids.h"
#include "schema/table_schemas.h"

#include <cstdlib>
#include <exception>
#include <iterator>
#include <vector>

#include <wx/log.h>
#include <wx/string.h>

namespace {

// Holds the list of the game's tables and builds a working container from it. The constructor
// registers the XML names, adds the tables, builds the descriptions if no instance has done so
// yet, and finally makes an empty project. The project comes last because its game record and
// children are stored in those tables and laid out by those descriptions. Names and descriptions
// belong to the process, records to the instance, so building the descriptions for another file
// version changes the layout for every instance.
constexpr int32_t kLastXMLNameId = 744;

// One row holds the arguments of one AddTable call. The description is a function returning a
// reference, not the object itself, so the list can be constant data that does not depend on the
// order in which static objects are constructed. activeField is -1 except for the three tables of
// active texts, actions and animations, which name the field linking to the record they run.
struct TTableEntry {
  int32_t elementId;
  int32_t tableId;
  const char* enumName;
  const char* singularName;
  const char* pluralName;
  TTableDescription& (*description)();
  int32_t activeField;
};

// The tables in the order the container lists them.
const TTableEntry kTables[] = {
    {351, kTableLoadings, "eLoadings", "Loading", "Loadings", GetLoadingsTableDescription, -1},
    {105, kTableCharacters, "eCharacters", "Character", "Characters", GetCharactersTableDescription, -1},
    {102, kTableInterfaces, "eInterfaces", "Interface", "Interfaces", GetInterfacesTableDescription, -1},
    {106, kTableButtons, "eButtons", "Button", "Buttons", GetButtonsTableDescription, -1},
    {103, kTableFonts, "eFonts", "Font", "Fonts", GetFontsTableDescription, -1},
    {101, kTableScenes, "eScenes", "Scene", "Scenes", GetScenesTableDescription, -1},
    {104, kTablePoints, "ePoints", "Point", "Points", GetPointsTableDescription, -1},
    {107, kTableObjects, "eObjects", "Object", "Objects", GetObjectsTableDescription, -1},
    {108, kTableActions, "eActions", "Action", "Actions", GetActionsTableDescription, -1},
    {109, kTableActionParts, "eActionParts", "ActionPart", "ActionParts", GetActionPartsTableDescription, -1},
    {110, kTableAnimations, "eAnimations", "Animation", "Animations", GetAnimationsTableDescription, -1},
    {111, kTableConditions, "eConditions", "Condition", "Conditions", GetConditionsTableDescription, -1},
    {112, kTableDialogs, "eDialogs", "Dialog", "Dialogs", GetDialogsTableDescription, -1},
    {113, kTableDialogParts, "eDialogParts", "DialogPart", "DialogParts", GetDialogPartsTableDescription, -1},
    {114, kTableSprites, "eSprites", "Sprite", "Sprites", GetSpritesTableDescription, -1},
    {115, kTableTexts, "eTexts", "Text", "Texts", GetTextsTableDescription, -1},
    {225, kTableCursors, "eCursors", "Cursor", "Cursors", GetCursorsTableDescription, -1},
    {262, kTableCommentSets, "eCommentSets", "CommentSet", "CommentSets", GetCommentSetsTableDescription, -1},
    {265, kTableOutfits, "eOutfits", "Outfit", "Outfits", GetOutfitsTableDescription, -1},
    {260, kTableLanguages, "eLanguages", "Language", "Languages", GetLanguagesTableDescription, -1},
    {254, kTableTextLanguages, "eTextLanguages", "TextLanguage", "TextLanguages", GetTextLanguagesTableDescription, -1},
    {326, kTableValues, "eValues", "Value", "Values", GetValuesTableDescription, -1},
    {390, kTableParticles, "eParticles", "Particle", "Particles", GetParticlesTableDescription, -1},
    {449, kTableParticleContainers, "eParticleContainers", "ParticleContainer", "ParticleContainers",
     GetParticleContainersTableDescription, -1},
    {532, kTableActiveTexts, "eActiveTexts", "ActiveText", "ActiveTexts", GetActiveTextsTableDescription,
     kActiveTextFieldText},
    {534, kTableActiveActions, "eActiveActions", "ActiveAction", "ActiveActions", GetActiveActionsTableDescription,
     kActiveActionFieldAction},
    {536, kTableActiveAnimations, "eActiveAnimations", "ActiveAnimation", "ActiveAnimations",
     GetActiveAnimationsTableDescription, kActiveAnimationFieldAnimation},
    {557, kTableCommentSetEntries, "eCommentSetEntries", "CommentSetEntry", "CommentSetEntries",
     GetCommentSetEntriesTableDescription, -1},
    {569, kTableAnimationFrames, "eAnimationFrames", "AnimationFrame", "AnimationFrames",
     GetAnimationFramesTableDescription, -1},
    {636, kTableWaySystems, "eWaySystems", "WaySystem", "WaySystems", GetWaySystemsTableDescription, -1},
    {649, kTableScripts, "eScripts", "Script", "Scripts", GetScriptsTableDescription, -1},
    {657, kTableInterfaceClasses, "eInterfaceClasses", "InterfaceClass", "InterfaceClasses",
     GetInterfaceClassesTableDescription, -1},
    {672, kTableActionAreas, "eActionAreas", "ActionArea", "ActionAreas", GetActionAreasTableDescription, -1},
    {676, kTableAreaActions, "eAreaActions", "AreaAction", "AreaActions", GetAreaActionsTableDescription, -1},
    {692, kTableScriptVariables, "eScriptVariables", "ScriptVariable", "ScriptVariables",
     GetScriptVariablesTableDescription, -1},
    {704, kTableModels, "eModels", "Model", "Models", GetModelsTableDescription, -1},
};
// The constructor sizes the container with kGameTableCount but fills it from kTables. A table
// added to just one of the two stops the build here.
static_assert(std::size(kTables) == kGameTableCount);

// Set by the first instance; the descriptions then outlive every instance.
bool g_currentDescriptionsBuilt = false;

}  // namespace

// m_scratch is set in the initialiser list, before the body runs, because InitNewProject reads it
// at the end of this constructor.
TNarravelleGame::TNarravelleGame(TInstance instance)
    : TNarravelle(&GetGameTableDescription(), kCurrentVersion), m_scratch(instance == TInstance::kScratch) {
  InitXMLNames();
  SetTableCount(kGameTableCount);
  // The names as wxString once per process: every game, scratch projects
  // included, adds the same tables.
  struct TTableNames {
    wxString enumName;
    wxString singularName;
    wxString pluralName;
  };
  // The lambda runs once, when the first instance is constructed. It keeps the order of kTables,
  // so index i in the loop below means the same table in both lists.
  static const std::vector<TTableNames> names = [] {
    std::vector<TTableNames> converted;
    for (const TTableEntry& table : kTables) {
      converted.push_back({table.enumName, table.singularName, table.pluralName});
    }
    return converted;
  }();
  for (size_t i = 0; i < std::size(kTables); ++i) {
    const TTableEntry& table = kTables[i];
    AddTable(table.elementId, table.tableId, names[i].enumName, names[i].singularName, names[i].pluralName,
             &table.description(), table.activeField);
  }
  // Later instances skip the build and take the descriptions as they find them. That is why the
  // loaders must return them to the current version: no later constructor would do it.
  if (!g_currentDescriptionsBuilt) {
    // Although this function is virtual, a call from the constructor reaches the version in this
    // class, even for an object of a derived class.
    SetupTableDescriptions(kCurrentVersion);
    g_currentDescriptionsBuilt = true;
  }
  InitNewProject();
}

void TNarravelleGame::InitXMLNames() {
  // Names already in the registry are never registered again: the registry
  // ends the process on any id out of sequence.
  if (GetXMLNameCount() >= kLastXMLNameId) {
    return;
  }
  try {
    InitGenericXMLNames();
    // Continues after the generic names, whose number need not be known here. If they took ids 1
    // to 100, this loop would add T101 up to T744 with no gap.
    for (int32_t id = GetXMLNameCount() + 1; id <= kLastXMLNameId; ++id) {
      AddXMLName(wxString::Format("T%d", id), id, 1);
    }
  } catch (const std::exception&) {
    wxLogError("TNarravelleGame: Problem with Creating the XML Names ");
    // Without the complete set of names the tables cannot be set up, so the process ends here
    // instead of throwing out of the constructor.
    std::exit(-1);
  }
}

bool TNarravelleGame::SetupTableDescriptions(int32_t fileVersion) {
  SetupAllTableDescriptions(fileVersion, GetCurrentVersion());
  return true;
}

// The game object is fetched after Reset, so the handle refers to the record of the emptied
// project and not to one that Reset dropped. A scratch project passes false and gets no project
// number.
bool TNarravelleGame::InitNewProject() {
  Reset();
  TNarravelleObject game = GetGameObject();
  InitNewGameObject(game, !m_scratch);
  return true;
}
