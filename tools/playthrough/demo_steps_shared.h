#pragma once

// What the demo's steps share: the frame limits, the demo's records looked up
// by name, and the user's ways of giving a command.
#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "playthrough.h"

#include <cstdint>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

class TGCharacter;
class TGInterface;

// Frame limits: far above what each wait takes, so that only a fault hits
// them.
inline constexpr int32_t kShortWait = 50;
inline constexpr int32_t kWalkWait = 1500;
inline constexpr int32_t kLineWait = 1500;

std::string Text(const TPoint& p);

// The demo's records, looked up by name as a game author names them, and
// what the player shows of them.
struct TDemo {
  explicit TDemo(TPlaythrough& run);

  TNarravelleObject Child(const TNarravelleObject& parent, const wxString& name, int32_t field) const;
  TNarravelleObject Scene(const wxString& name) const;
  TNarravelleObject Lamp() const;
  int32_t Looks() const;
  TGCharacter* Wanderer() const;
  // The character of that name, as the player runs it; null when it has none.
  TGCharacter* Character(const wxString& name) const;
  TPoint WanderersPosition() const;
  // The particles alive in the shown scene.
  int32_t LiveParticles() const;
  // The names of the Wanderer's items, in their order.
  std::string WanderersItems() const;
  // A way point of the scene's current way system.
  TPoint WayPoint(const wxString& scene, const wxString& name) const;
  // A way point of the workshop's floor.
  TPoint WayPoint(const wxString& name) const { return WayPoint("Workshop", name); }
  std::string SceneName() const;
  // How far the shown scene is scrolled.
  TPoint Scroll() const;
  // The game point shown at that point of the screen, and back.
  TPoint OnScreen(const TPoint& inScene) const;
  std::string ShownLine() const;
  // The shown interface of that name; null when none is shown.
  TGInterface* Interface(const wxString& name) const;
  // The speech file of the first line the action says.
  wxFileName FirstSpeech(const TNarravelleObject& action) const;
  // The state that a second run must reach alike.
  void RecordState() const;

  TPlaythrough& run;
  TNarravelleObject game;
};

// The right button steps through the commands until the one named is active.
bool SelectCommand(TPlaythrough& run, const std::string& name);
// Walks until the Wanderer stands again; false when he never started.
bool WalkTo(TPlaythrough& run, const TPoint& point, const std::string& what);
// Runs frames until no line is shown.
bool WaitForTheLinesToEnd(TPlaythrough& run, const std::string& what);

void OpenConsoleAndType(TPlaythrough& run, const std::vector<std::string>& lines);
void CloseConsole(TPlaythrough& run);
bool ConsoleShows(TPlaythrough& run, const std::string& part);

// The steps of the garden: talking to the Gardener for the key, the door to
// the garden and the chest opened with the key.
void TalkToTheGardener(TPlaythrough& run);
void ChooseTheKey(TPlaythrough& run);
void GoThroughTheDoor(TPlaythrough& run);
void UseTheKeyOnTheChest(TPlaythrough& run);
