#pragma once

#include <cstdint>

#include <wx/filename.h>
#include <wx/string.h>

class TNarravelleGame;

// Loads a game in two passes, as the player's start-up does: the quick load,
// then the rest. version, when given, gets the file version of the first pass.
bool LoadGameAsThePlayer(TNarravelleGame& game, const wxFileName& projectFile, const wxString& password,
                         int32_t* version = nullptr);

// Opens a packed game as the main container and names its project, the
// container's last entry; an empty name when the container does not open.
wxFileName OpenPackedGameProject(const wxFileName& packed, const wxString& password);
