#pragma once

#include "demo_pictures.h"

#include <functional>

#include <wx/filename.h>
#include <wx/string.h>

class TNarravelleGame;

// The path a project stores for one of the demo's pictures (given relative
// to the game's directory): the relative path itself for the plain project,
// a container path code for the packed game.
using TDemoPathMap = std::function<wxFileName(const wxString& relativePath)>;

// Fills a new project with the demo game: one scene with its background and
// way system (a floor with a workbench on it), a start object and a lamp the
// player can click, the character with walk, standing and talk animations in
// four directions, two fonts (the lettering and, at twice its size, the
// subtitle font) and one language. Clicking the lamp makes the character walk
// to it, say a line with its speech file and run a script that counts the
// looks; a definition script greets the player when the game starts. The
// scene has its looping music, the character a walk sound and the loading
// screen its music.
void BuildDemoProject(TNarravelleGame& game, const TDemoFont& font, const TDemoPathMap& pathOf);
