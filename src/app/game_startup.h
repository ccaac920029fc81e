// Loading a game up to its first frame: finding and reading the game file,
// reading the whole project under the loading screen, and building the
// run-time world of a new game.
#pragma once

#include "data/narravelle_object.h"

#include <wx/filename.h>
#include <wx/string.h>

class TGameControl;
struct TLoadingScreen;

// Brings the game control from an empty project to a playable new game. It
// owns what only start-up decides (the resolved game file) and sets up the
// control's own state (game size, characters, interfaces, key bindings), so
// it works on the control it belongs to; the control's operations of the
// same names forward here.
class TGameStartup {
 public:
  explicit TGameStartup(TGameControl& control) : m_control(control) {}
  TGameStartup(const TGameStartup&) = delete;
  TGameStartup& operator=(const TGameStartup&) = delete;

  bool PreLoad(wxString& gameFile, wxString& password);
  bool LoadGame(const wxString& gameFile, const wxString& password, wxString language);
  bool InitGameState();
  bool CreateCharacters();
  void CreateInterfaces();
  void LoadFonts();
  void BuildKeyActions();
  void RunDefinitionScripts();
  static void ReadLoadingScreen(TLoadingScreen& settings, const TNarravelleObject& row);

  const wxFileName& GetGameFile() const { return m_gameFile; }

 private:
  TGameControl& m_control;
  wxFileName m_gameFile;
};
