// The listings of the running game's records that the debug console prints.
#pragma once

#include <wx/arrstr.h>

class TNarravelle;

// Listings of the running game for the debug console: each appends its lines
// to lines, the records sorted by name, or one line saying that the game has
// none.
void ListCharacters(wxArrayString& lines, const TNarravelle& container);
void ListScenes(wxArrayString& lines, const TNarravelle& container);
void ListValues(wxArrayString& lines, const TNarravelle& container);
void ListConditions(wxArrayString& lines, const TNarravelle& container);
