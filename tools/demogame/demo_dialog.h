#pragma once

#include "demo_project.h"

#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

class TNarravelleGame;
class TNarravelleObject;

// The demo's second character: the Gardener, standing in the workshop by the
// door, with a dialog the Wanderer opens by using him. He answers "Who are
// you?" (offered once), gives the key when asked "Could I borrow the key?"
// (offered once) and ends the talk at "Goodbye". He wears an apron drawn in
// frames; his second outfit, the "Green jacket", is the 3D figure
// (demo_model.h) with toon shading, a contour and a shadow, waving on the
// model's first animation. The Wanderer's dialog layout: a band at the
// bottom of the screen with its background and two arrows, the entries in the
// lettering, the hovered one in a recoloured copy.

inline const char kDemoHighlightFontPath[] = "pictures/font_highlight.png";
inline const char kDemoDialogBackgroundPath[] = "pictures/dialog_background.png";
inline const char kDemoDialogUpPath[] = "pictures/dialog_up.png";
inline const char kDemoDialogUpHoveredPath[] = "pictures/dialog_up_hovered.png";
inline const char kDemoDialogDownPath[] = "pictures/dialog_down.png";
inline const char kDemoDialogDownHoveredPath[] = "pictures/dialog_down_hovered.png";
// The Gardener standing, and the two frames of his talking.
inline const char kDemoGardenerStandPath[] = "pictures/gardener_stand.png";
inline const char* const kDemoGardenerTalkPaths[] = {"pictures/gardener_talk_1.png", "pictures/gardener_talk_2.png"};

// The Gardener's frames, their foot point, which lies on his position, and
// where he stands: on the floor, by the workshop's right wall.
inline constexpr TSize kDemoGardenerSize{40, 80};
inline constexpr TPoint kDemoGardenerFootPoint{20, 78};
inline constexpr TPoint kDemoGardenerPosition{560, 440};

// The band of the dialog at the bottom of the 640 x 480 screen.
inline constexpr TRect kDemoDialogArea{10, 398, 600, 76};

// Draws the highlight font's sheet (the lettering of font, recoloured), the
// dialog's background and arrows and the Gardener's frames, writes them as
// PNG below directory and appends their relative paths. False (with the
// failure logged) when a file could not be written.
bool WriteDemoDialogPictures(const wxFileName& directory, const TDemoFont& font, std::vector<wxString>& paths);

// Adds the Gardener to the scene with his dialog, gives the Wanderer his
// dialog layout (font: the lettering's record) and the action that opens the
// dialog when the Wanderer uses the Gardener. The game's key must exist.
void AddDemoGardener(TNarravelleGame& game, TNarravelleObject& gameObject, TNarravelleObject& scene,
                     TNarravelleObject& wanderer, const TNarravelleObject& language, const TDemoFont& font,
                     const TNarravelleObject& lettering, const TNarravelleObject& use, const TDemoPathMap& pathOf);
