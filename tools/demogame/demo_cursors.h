#pragma once

#include "demo_project.h"

#include <cstdint>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

class TNarravelleGame;
class TNarravelleObject;

// The demo's mouse and keys: a cursor for each of the commands Look (an eye)
// and Use (a pointing hand), bright while the mouse is over something to
// use and dim otherwise; F10 quits, the space bar skips the shown text; a
// double click runs the game's standard action before the element's own,
// and the right button switches to the next command.

// The cursor pictures: 24 x 24, the hot spot at the top-left corner.
inline constexpr int32_t kDemoCursorSize = 24;
inline const char kDemoLookCursorActivePath[] = "pictures/cursor_look_active.png";
inline const char kDemoLookCursorInactivePath[] = "pictures/cursor_look_inactive.png";
inline const char kDemoUseCursorActivePath[] = "pictures/cursor_use_active.png";
inline const char kDemoUseCursorInactivePath[] = "pictures/cursor_use_inactive.png";
// The key symbol of F10 and the character of the space bar.
inline constexpr int32_t kDemoQuitKey = 291;
inline constexpr int32_t kDemoSkipTextKey = ' ';

// Draws the four cursor pictures and writes them below directory; appends
// their relative paths. False (with the failure logged) when one could not
// be written.
bool WriteDemoCursorPictures(const wxFileName& directory, std::vector<wxString>& paths);

// Adds the two cursors, each named by its command's button, the key actions
// and the button behaviours.
void AddDemoInput(TNarravelleGame& game, TNarravelleObject& gameObject, TNarravelleObject& look, TNarravelleObject& use,
                  const TDemoPathMap& pathOf);
