#pragma once

#include "data/geometry.h"
#include "demo_project.h"

#include <cstdint>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

class TNarravelleGame;
class TNarravelleObject;

// The demo's menu scene: the journal, opened with Escape, shows the saved
// games two to a page, each as its snapshot with its title in the lettering
// below it, and pages by two.

inline const char kDemoJournalBackgroundPath[] = "pictures/journal.png";

// The two savegame areas, one on each open page, at the game's shape; a
// snapshot is drawn at the size of the first.
inline constexpr TRect kDemoJournalAreas[] = {TRect(96, 150, 192, 144), TRect(352, 150, 192, 144)};
inline constexpr int32_t kDemoJournalPagingStep = 2;
// The key that opens the journal: Escape.
inline constexpr int32_t kDemoJournalKey = 27;

// Draws the journal's background and writes it below directory; appends its
// relative path. False (with the failure logged) when it could not be written.
bool WriteDemoJournalPictures(const wxFileName& directory, std::vector<wxString>& paths);

// Adds the journal scene with its savegame areas, paging and title font, and
// the game's key action that shows it.
void AddDemoJournal(TNarravelleGame& game, TNarravelleObject& gameObject, const TNarravelleObject& language,
                    const TNarravelleObject& titleFont, const TDemoPathMap& pathOf);
