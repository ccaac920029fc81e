/*
 * Opens games for tests: one function loads a project in two passes, quick and then the rest, and
 * the other opens a packed game and names the project inside it.
 */
#include "support/demo_game.h"

#include "data/composed_file.h"
#include "data/composed_file_manager.h"
#include "schema/narravelle_game.h"

bool LoadGameAsThePlayer(TNarravelleGame& game, const wxFileName& projectFile, const wxString& password,
                         int32_t* version) {
  int32_t loadedVersion = -1;
  if (!game.Load(projectFile, password, false, kLoadQuick, &loadedVersion, nullptr, nullptr)) {
    return false;
  }
  // Set after the quick pass, so the caller has it even if the second pass fails.
  if (version != nullptr) {
    *version = loadedVersion;
  }
  return game.LoadProject(projectFile, password, kLoadRest, false, nullptr, nullptr);
}

wxFileName OpenPackedGameProject(const wxFileName& packed, const wxString& password) {
  if (!TComposedFileManager::InitMainContainer(packed, password)) {
    return wxFileName();
  }
  wxFileName project = packed;
  const int32_t last = TComposedFileManager::GetMainContainer().GetEntryCount() - 1;
  // The project is taken to be the last entry: 42 entries give the extension "nar#q#-01#00041#".
  project.SetExt(wxString::Format("nar#q#-01#%05d#", last));
  return project;
}
