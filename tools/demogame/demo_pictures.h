#pragma once

#include "data/geometry.h"
#include "data/value.h"
#include "demo_canvas.h"

#include <cstdint>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

// The pictures of the demo game, drawn in code. Paths are relative to the
// game's directory, as the project stores them.

inline const char kDemoBackgroundPath[] = "pictures/workshop.png";
inline const char kDemoLampPath[] = "pictures/lamp.png";
inline const char kDemoFontPath[] = "pictures/font.png";
inline const char kDemoSubtitleFontPath[] = "pictures/font_large.png";

// The loading screen: a dusk sky with the game's name, smaller than the
// screen, and the lamp-coloured bar that grows over its groove.
inline const char kDemoLoadingBackgroundPath[] = "pictures/loading.png";
inline const char kDemoLoadingBarPath[] = "pictures/loading_bar.png";
inline constexpr TSize kDemoLoadingBackgroundSize{480, 270};
inline constexpr TSize kDemoLoadingBarSize{360, 18};
// The bar's place in the background.
inline constexpr TPoint kDemoLoadingBarOffset{60, 220};
// The bar's colour and the groove's, where the bar has not reached.
inline constexpr TDemoColour kDemoLoadingBarColour{255, 190, 70};
inline constexpr TDemoColour kDemoLoadingGrooveColour{30, 30, 60};

// Where the lamp picture stands in the scene.
inline constexpr TPoint kDemoLampPosition{490, 232};
// The lamp's own animations: a flickering flame of four frames and a glow of
// three, drawn over the lamp's place.
inline constexpr int32_t kDemoFlickerFrames = 4;
inline constexpr int32_t kDemoGlowFrames = 3;
wxString GetDemoFlickerFramePath(int32_t frame);
wxString GetDemoGlowFramePath(int32_t frame);
inline constexpr TSize kDemoLampSize{40, 70};

// The character's outfits, the animations of each and the four directions
// of each animation.
enum TDemoOutfit { eDemoTravellingClothes, eDemoCoat };
enum TDemoAnimation { eDemoWalk, eDemoStand, eDemoTalk };
enum TDemoDirection { eDemoFront, eDemoBack, eDemoLeft, eDemoRight };
inline constexpr TDemoOutfit kDemoOutfits[] = {eDemoTravellingClothes, eDemoCoat};
inline constexpr TDemoAnimation kDemoAnimations[] = {eDemoWalk, eDemoStand, eDemoTalk};
inline constexpr TDemoDirection kDemoDirections[] = {eDemoFront, eDemoBack, eDemoLeft, eDemoRight};

// The direction in degrees as animations store it, and its name.
int32_t GetDemoDirectionDegrees(TDemoDirection direction);
const char* GetDemoDirectionName(TDemoDirection direction);
// The walk to the left has no pictures of its own: it mirrors the walk to the right.
bool IsDemoMirroredAnimation(TDemoAnimation animation, TDemoDirection direction);
// The frame pictures of an animation of the outfit, in order; none for a
// mirrored one.
std::vector<wxString> GetDemoFramePaths(TDemoOutfit outfit, TDemoAnimation animation, TDemoDirection direction);
// The frames of the outfit's idle animation: facing the player, the
// character looks to one side, then to the other.
std::vector<wxString> GetDemoLookAroundFramePaths(TDemoOutfit outfit);

// The font: characters in sheet order and their rectangles on the sheet.
// The subtitle font has the same characters on a sheet drawn at twice the
// size.
struct TDemoFont {
  wxString alphabet;
  TRectList rects;
  TRectList subtitleRects;
};
inline constexpr int32_t kDemoFontSpaceWidth = 6;
inline constexpr int32_t kDemoSubtitleFontScale = 2;
TSize GetDemoFontSheetSize();
void DrawDemoFont(TDemoCanvas& canvas, TDemoFont& font);
TSize GetDemoSubtitleFontSheetSize();
void DrawDemoSubtitleFont(TDemoCanvas& canvas, TDemoFont& font);

// Draws every picture and writes it as PNG below directory; fills font and
// lists the relative paths written. False (with the failure logged) when a
// file could not be written.
bool WriteDemoPictures(const wxFileName& directory, TDemoFont& font, std::vector<wxString>& paths);
