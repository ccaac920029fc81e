#pragma once

#include "data/geometry.h"
#include "demo_project.h"

#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

class TNarravelleGame;
class TNarravelleObject;

// The demo's second scene: a garden behind the workshop, its background a
// JPEG, with a lawn to walk on around a flower bed and a door in the house
// wall that leads back inside. Scene changes of the demo cross-fade.

inline const char kDemoGardenBackgroundPath[] = "pictures/garden.jpg";
inline const char kDemoDoorPath[] = "pictures/door.png";

// Where the door picture stands in the garden.
inline constexpr TPoint kDemoDoorPosition{300, 236};
inline constexpr TSize kDemoDoorSize{56, 110};

// Draws the garden's pictures and writes them below directory, the
// background as JPEG and the door as PNG; appends their relative paths.
// False (with the failure logged) when a file could not be written.
bool WriteDemoGardenPictures(const wxFileName& directory, std::vector<wxString>& paths);

// Adds the garden scene with its way system and door to the game and makes
// scene changes cross-fade.
void AddDemoGarden(TNarravelleGame& game, TNarravelleObject& gameObject, const TNarravelleObject& language,
                   const TDemoPathMap& pathOf);
