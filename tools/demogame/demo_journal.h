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

// The journal's buttons below the pages: Save writes the running game into
// the selected area's savegame (a new one in an empty area) and shows the
// journal again, Load loads it, Back closes the journal. Each is a picture
// with its name for the action text, clicked with the left button.
struct TDemoJournalButton {
  const char* name;
  const char* picturePath;
  TRect rect;
};
inline constexpr TDemoJournalButton kDemoJournalButtons[] = {
    {"Save", "pictures/journal_save.png", TRect(176, 404, 80, 40)},
    {"Load", "pictures/journal_load.png", TRect(280, 404, 80, 40)},
    {"Back", "pictures/journal_back.png", TRect(384, 404, 80, 40)},
};
// F5 saves bookmark 1 and F9 loads it (the keys' symbols).
inline constexpr int32_t kDemoSaveBookmarkKey = 286;
inline constexpr int32_t kDemoLoadBookmarkKey = 290;
inline constexpr int32_t kDemoBookmarkSlot = 1;

// Draws the journal's background and its buttons and writes them below
// directory; appends their relative paths. False (with the failure logged) when it could not be written.
bool WriteDemoJournalPictures(const wxFileName& directory, std::vector<wxString>& paths);

// Adds the journal scene with its savegame areas, paging, title font and
// buttons, the game's key action that shows it and the bookmark keys.
void AddDemoJournal(TNarravelleGame& game, TNarravelleObject& gameObject, const TNarravelleObject& language,
                    const TNarravelleObject& titleFont, const TDemoPathMap& pathOf);
