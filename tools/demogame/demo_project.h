#pragma once

#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "data/sprite.h"
#include "demo_pictures.h"

#include <cstdint>
#include <functional>
#include <span>

#include <wx/filename.h>
#include <wx/string.h>

class TNarravelleGame;

// The path a project stores for one of the demo's pictures (given relative
// to the game's directory): the relative path itself for the plain project,
// a container path code for the packed game.
using TDemoPathMap = std::function<wxFileName(const wxString& relativePath)>;

// Fills a new project with the demo game: the workshop with its background
// and way system (a floor with a workbench on it), a start object and a lamp
// the player can click; the garden with its door (demo_garden.h); the
// character with two outfits (travelling clothes and a long coat), each with
// walk, standing and talk animations in four directions and an idle
// animation that looks around; two fonts (the lettering and, at twice its size, the subtitle font) and one
// language. The character's command bar holds the commands Look and Use, and
// the action text follows the cursor. Looking at the lamp makes the character
// walk to it, say a line with its speech file and run a script that counts
// the looks; a definition script greets the player when the game starts. The workshop has its looping music,
// the character a walk sound and the loading screen its music. Escape opens the journal, the menu scene of the
// saved games (demo_journal.h). The game starts with a cutscene, and doors lead between the workshop and the
// garden (demo_cutscene.h).
void BuildDemoProject(TNarravelleGame& game, const TDemoFont& font, const TDemoPathMap& pathOf);

// A way point of a demo scene: its name, where it stands and the character's
// scale there.
struct TDemoWayPoint {
  const char* name;
  TPoint position;
  int32_t scale;
};
// Gives the scene a way system, named, with the outline and the way points,
// each pair of links joining two points both ways; it becomes the scene's
// current way system.
void AddDemoWaySystem(TNarravelleGame& game, TNarravelleObject& scene, const wxString& name, const TPointList& outline,
                      std::span<const TDemoWayPoint> wayPoints, std::span<const int32_t[2]> links);

// A new record of the table, named, in the parent's field.
TNarravelleObject CreateNamed(TNarravelleGame& game, int32_t tableId, TNarravelleObject& parent, int32_t field,
                              const wxString& name);
// Sets the text of a Texts record in the language. A new text has an entry
// for every language of the game.
void SetText(const TNarravelleObject& text, const TNarravelleObject& language, const wxString& content);
// A new last part of the action, with its command.
TNarravelleObject AddDemoPart(TNarravelleGame& game, TNarravelleObject& action, int32_t command);
// A new last part of the action in which the character says the line, in
// the language; the line is the part's first object.
TNarravelleObject AddDemoSayPart(TNarravelleGame& game, TNarravelleObject& action, const TNarravelleObject& character,
                                 const TNarravelleObject& language, const wxString& line);
TSprite MakeSprite(const TDemoPathMap& pathOf, const wxString& relativePath, const TPoint& position);
