// The game project (TNarravelleGame): the data container with the tables of an adventure game and their schemas.
#pragma once

#include "data/narravelle.h"

#include <cstdint>

#include <wx/filename.h>
#include <wx/string.h>

class TSignalSlot;
class wxEvtHandler;

// The game project: the data container with the 36 tables of an adventure
// game and their schemas. The XML names, the table descriptions and the field
// index are process-wide and shared by every instance; they describe one file
// version at a time. The first instance registers the names and builds the
// descriptions for the current version; later ones reuse them.
class TNarravelleGame : public TNarravelle {
 public:
  static constexpr int32_t kCurrentVersion = 154;

  // A running game's project, or a scratch one that only reads a file (a
  // menu's savegame slot reading its title) beside the running game: making
  // a scratch project leaves the C library's random sequence alone, so the
  // running game's random choices do not change with each page of a menu.
  enum class TInstance { kRunning, kScratch };

  explicit TNarravelleGame(TInstance instance = TInstance::kRunning);

  // Registers the XML names of ids 1 to 744 unless the registry holds them.
  static void InitXMLNames();

  // Builds every table description for reading a file of fileVersion into
  // the current version. Always true.
  bool SetupTableDescriptions(int32_t fileVersion) override;

  // Makes the container an empty project: a fresh game object with the start
  // values of a new game (a scratch project draws no project number). Always
  // true.
  bool InitNewProject();

  // Gives the animations of every outfit's walk, talk and standing lists sort
  // indices 0, 1, 2, ... in the order of their directions (equal directions
  // by their old sort index). The link lists keep their stored order.
  bool SortOutfitAnimations() override;

  // Loads a project file (or a path code of a container entry) and brings it
  // up to the current version. The file is opened by its full name relative
  // to the current directory; with changeDirectory the file's own directory
  // becomes the current one first. loadKind: kLoad... (the player reads kind
  // 0 with TNarravelle::Load and then the rest with kind 1). Progress goes to
  // progressReceiver (message 256) and eventHandler when given. False when
  // the load or the update failed; a failed update keeps what was loaded.
  // Afterwards the descriptions are those of the current version and the
  // project is not modified.
  bool LoadProject(const wxFileName& fileName, const wxString& password, int32_t loadKind, bool changeDirectory,
                   TSignalSlot* progressReceiver, wxEvtHandler* eventHandler);
  // Loads a savegame's state into the run-time tables and updates it. The
  // descriptions are those of the current version afterwards, so a savegame
  // of an older version read into a second instance (a menu's savegame
  // slot) never leaves the running game with an older layout.
  bool LoadSavegame(const wxFileName& fileName, const wxString& password);

  // Brings a loaded project of fileVersion up to the current version, then
  // runs the steps of every load (empty sprite records, object positions,
  // random values, scroll margins, mirrored animations, the first-character
  // check). skipFinalSteps leaves out the last two. False for a version
  // below 99 (nothing is changed) and for a project with scenes but no first
  // character (every earlier step has run).
  bool UpdateVersion(int32_t fileVersion, bool skipFinalSteps);
  // Gives run-time fields that a savegame of fileVersion did not have their
  // start values. Always true.
  bool UpdateSavegameVersion(int32_t fileVersion);

 private:
  // The rest load skips the game record, which holds the owning links of the
  // top-level records: those records get their parent from them here.
  void SetupGameRecordChildren();
  // Rebuilds the descriptions for the current version when a load left them
  // at another one, and drops the values of the older layout.
  void RestoreCurrentDescriptions();

  bool m_scratch = false;
};
