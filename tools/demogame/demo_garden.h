#pragma once

#include "data/geometry.h"
#include "demo_project.h"

#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

class TNarravelleGame;
class TNarravelleObject;

// The demo's second scene: a garden behind the workshop, its background a
// JPEG twice the game's width, so that the view scrolls at the screen border
// and follows the Wanderer, with a lawn to walk on around a flower bed and
// on to a well on the far side, a door in the house wall that leads back
// inside, a chest whose lid opens when the key, the game's item, is dropped
// on it or used with it, a bush by the house and a swaying tree beside the
// path. A brightness map lights the path and darkens the ground under the
// trees. Scene changes of the demo cross-fade.

inline const char kDemoGardenBackgroundPath[] = "pictures/garden.jpg";
inline const char kDemoDoorPath[] = "pictures/door.png";
inline const char kDemoChestPath[] = "pictures/chest.png";
inline const char kDemoChestLidPath[] = "pictures/chest_lid.png";
inline const char kDemoKeyPath[] = "pictures/key.png";
inline const char kDemoBushPath[] = "pictures/bush.png";
inline const char kDemoGardenLightPath[] = "pictures/garden_light.png";
// The frames of the tree's swaying animation.
inline const char* const kDemoTreeFramePaths[] = {"pictures/tree_1.png", "pictures/tree_2.png"};

inline constexpr TSize kDemoGardenSize{1280, 480};
// The well on the far side of the garden, out of view at first, and the way
// point in front of it.
inline constexpr TRect kDemoWellRect{1040, 280, 90, 80};
inline constexpr TPoint kDemoFarLawnPoint{1085, 428};

// Where the door picture stands in the garden.
inline constexpr TPoint kDemoDoorPosition{300, 236};
inline constexpr TSize kDemoDoorSize{56, 110};
// The chest on the lawn, and its open lid standing up behind it.
inline constexpr TPoint kDemoChestPosition{120, 372};
inline constexpr TSize kDemoChestSize{64, 40};
inline constexpr TPoint kDemoChestLidPosition{120, 340};
inline constexpr TSize kDemoChestLidSize{64, 34};
inline constexpr TSize kDemoKeySize{28, 12};
inline constexpr TPoint kDemoBushPosition{462, 318};
inline constexpr TSize kDemoBushSize{60, 30};
inline constexpr TPoint kDemoTreePosition{215, 318};
inline constexpr TSize kDemoTreeSize{70, 130};
// The brightness map covers the background at a quarter of its size.
inline constexpr TSize kDemoGardenLightSize{320, 120};
// The doormat's action area in front of the door, around the way point
// "By the door" where a character stands to use the door.
inline const TPointList kDemoDoormatOutline = {{304, 350}, {352, 350}, {352, 374}, {304, 374}};
// What the Wanderer says once the chest is open and its video has played,
// and when he tries to open it again.
inline const char kDemoChestFoundLine[] = "Just an old reel of film in there. I have seen this one before.";
inline const char kDemoChestOpenAlreadyLine[] = "It is open already.";
// The brightness in percent that the garden's beginning-of-scene action sets.
inline constexpr int32_t kDemoGardenBrightness = 90;

// Draws the garden's pictures and writes them below directory, the
// background as JPEG, the door, the chest, its lid, the key, the bush, the
// tree's frames and the brightness map as PNG; appends their relative paths.
// False (with the failure logged) when a file could not be written.
bool WriteDemoGardenPictures(const wxFileName& directory, std::vector<wxString>& paths);

// A door in the scene's wall, drawn with the door picture at `position`; a
// character uses it standing at `standPoint`, facing `direction`.
TNarravelleObject AddDemoDoor(TNarravelleGame& game, TNarravelleObject& scene, const TNarravelleObject& language,
                              const TDemoPathMap& pathOf, const char* name, const TPoint& position,
                              const TPoint& standPoint, int32_t direction);

// Adds the garden scene with its way system, brightness map, door, doormat,
// chest, bush and tree to the game, the key to the game's items, and makes
// scene changes cross-fade; use is the command that opens the chest with the
// key, wanderer the character who speaks on the doormat.
void AddDemoGarden(TNarravelleGame& game, TNarravelleObject& gameObject, const TNarravelleObject& language,
                   const TNarravelleObject& use, const TNarravelleObject& wanderer, const TDemoPathMap& pathOf);
