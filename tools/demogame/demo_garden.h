#pragma once

#include "data/geometry.h"
#include "demo_project.h"

#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

class TNarravelleGame;
class TNarravelleObject;

// The demo's second scene: a garden behind the workshop, its background a
// JPEG, with a lawn to walk on around a flower bed, a door in the house wall
// that leads back inside and a chest whose lid opens when the key, the
// game's item, is dropped on it. Scene changes of the demo cross-fade.

inline const char kDemoGardenBackgroundPath[] = "pictures/garden.jpg";
inline const char kDemoDoorPath[] = "pictures/door.png";
inline const char kDemoChestPath[] = "pictures/chest.png";
inline const char kDemoChestLidPath[] = "pictures/chest_lid.png";
inline const char kDemoKeyPath[] = "pictures/key.png";

// Where the door picture stands in the garden.
inline constexpr TPoint kDemoDoorPosition{300, 236};
inline constexpr TSize kDemoDoorSize{56, 110};
// The chest on the lawn, and its open lid standing up behind it.
inline constexpr TPoint kDemoChestPosition{120, 372};
inline constexpr TSize kDemoChestSize{64, 40};
inline constexpr TPoint kDemoChestLidPosition{120, 340};
inline constexpr TSize kDemoChestLidSize{64, 34};
inline constexpr TSize kDemoKeySize{28, 12};

// Draws the garden's pictures and writes them below directory, the
// background as JPEG, the door, the chest, its lid and the key as PNG;
// appends their relative paths.
// False (with the failure logged) when a file could not be written.
bool WriteDemoGardenPictures(const wxFileName& directory, std::vector<wxString>& paths);

// Adds the garden scene with its way system, door and chest to the game, the
// key to the game's items, and makes scene changes cross-fade.
void AddDemoGarden(TNarravelleGame& game, TNarravelleObject& gameObject, const TNarravelleObject& language,
                   const TDemoPathMap& pathOf);
