#pragma once

#include "demo_project.h"

#include <cstdint>

class TNarravelleGame;
class TNarravelleObject;

// The way between the demo's scenes and the way into the game. The workshop
// gets a door in its back wall (the garden door's picture); using it walks
// the current character there and changes to the garden at the garden's
// door, and using the garden's door comes back the same way, with the
// game's cross-fade. The start action "Arrival" is a cutscene: the Wanderer
// comes in by the workshop's door, waits a second and says his first line;
// Escape skips it. Two keys make the Gardener or the Wanderer the current
// character.

// The workshop door's picture, where the character stands to use it, and the
// point the Wanderer walks to when he arrives.
inline constexpr TPoint kDemoWorkshopDoorPosition{340, 230};
inline constexpr TPoint kDemoWorkshopDoorPoint{368, 352};
inline constexpr TPoint kDemoArrivalPoint{320, 430};
// The keys that make the Gardener or the Wanderer the current character.
inline constexpr int32_t kDemoGardenerKey = 'g';
inline constexpr int32_t kDemoWandererKey = 'w';

// Adds the workshop's door, the doors' actions and the key actions, and
// makes the start action; after the workshop, the garden, the Gardener and
// the Wanderer exist, use being the command that opens doors.
void AddDemoCutscene(TNarravelleGame& game, TNarravelleObject& gameObject, const TNarravelleObject& language,
                     const TNarravelleObject& use, const TDemoPathMap& pathOf);
