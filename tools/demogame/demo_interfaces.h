#pragma once

#include "data/geometry.h"
#include "demo_project.h"

#include <cstdint>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

class TNarravelleGame;
class TNarravelleObject;

// The demo's interfaces, both the Wanderer's: the command bar docked at the
// bottom edge across the whole screen, with the commands Walk (its standard
// command), Look, Use and Give as pictures that light up while active, and
// the action text written into it; the inventory over the bar's right end,
// with three item slots between a scroll-up and a scroll-down arrow. The
// Wanderer comments on commands that do nothing.

inline const char kDemoCommandBarPath[] = "pictures/command_bar.png";
inline const char kDemoInventoryPath[] = "pictures/inventory.png";
inline const char kDemoItemSlotPath[] = "pictures/item_slot.png";
inline const char kDemoScrollUpPath[] = "pictures/scroll_up.png";
inline const char kDemoScrollDownPath[] = "pictures/scroll_down.png";

// Where the interfaces lie on the screen and their size.
inline constexpr TRect kDemoCommandBarRect{0, 436, 640, 44};
// The bar takes only this much of the screen from the scene, less than its
// height: its top rim lies over the scene's lowest rows.
inline constexpr int32_t kDemoCommandBarBorder = 40;
// How much of the scenes' height shows above the bar; they never scroll down
// to the rest, so the view does not follow the Wanderer up and down.
inline constexpr int32_t kDemoSceneViewHeight =
    kDemoCommandBarRect.y + kDemoCommandBarRect.height - kDemoCommandBarBorder;
inline constexpr TRect kDemoInventoryRect{456, 436, 184, 44};
// The command buttons of the bar, from the left, each 40 x 40.
inline constexpr int32_t kDemoCommandSize = 40;
inline const char* const kDemoCommandNames[] = {"Walk", "Look", "Use", "Give"};
// The slots of the inventory, from the left, in the inventory's own
// coordinates, and the two arrows.
inline constexpr TRect kDemoItemSlots[] = {TRect(28, 2, 40, 40), TRect(72, 2, 40, 40), TRect(116, 2, 40, 40)};
inline constexpr TRect kDemoScrollUpRect{4, 2, 20, 40};
inline constexpr TRect kDemoScrollDownRect{160, 2, 20, 40};
// Where the command bar writes the action text.
inline constexpr TRect kDemoActionTextRect{180, 14, 136, 16};

// The comments: any command that finds nothing to do, and Look.
inline const char kDemoDefaultComment[] = "That won't work.";
inline const char kDemoLookComment[] = "Nothing special about it.";

// The normal and the active picture of a command, by its name.
wxString GetDemoCommandPicturePath(const wxString& command, bool active);

// Draws the interfaces' pictures and writes them below directory; appends
// their relative paths. False (with the failure logged) when one could not
// be written.
bool WriteDemoInterfacePictures(const wxFileName& directory, std::vector<wxString>& paths);

// Lets the scene, of the background's width, scroll only sideways in the
// view the command bar leaves it.
void SetDemoSceneScrollArea(TNarravelleObject& scene, int32_t backgroundWidth);

// Makes the command bar's commands pictures, adds Walk and Give to it, makes
// Walk its standard command and writes the action text into it in the font;
// adds the inventory; the character gets both, the inventory first so that
// it is drawn and hovered on top of the bar, and its comment set.
void AddDemoInterfaces(TNarravelleGame& game, TNarravelleObject& gameObject, TNarravelleObject& character,
                       const TNarravelleObject& language, const TNarravelleObject& font, const TDemoPathMap& pathOf);
