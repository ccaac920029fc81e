#pragma once

#include "demo_project.h"

#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

class TNarravelleGame;
class TNarravelleObject;

// The demo's voices: every line a character speaks gets a speech file, a
// murmur in the speaker's voice with a syllable for each written one, so
// that each line stays on screen as long as it is spoken. Spoken lines are
// the texts of the 'character says' action parts, the lines and answers of
// the dialogs and the characters' comments. A line that already has its own
// speech keeps it.

// A spoken line without a speech file: its text in the language, who says
// it and the relative path of its speech ("speech/<speaker>_<words>.ogg"),
// which the same words of the same speaker share.
struct TDemoSpokenLine {
  wxString text;
  wxString speaker;
  wxString speechPath;
};

// The spoken lines of the game that have no speech in the language, in a
// fixed order, each with its own path.
std::vector<TDemoSpokenLine> FindDemoLinesWithoutSpeech(const TNarravelleGame& game, const TNarravelleObject& language);

// Makes the demo game in memory to find its spoken lines, writes a speech
// file for each below directory and appends their relative paths. False
// (with the failure logged) when one could not be written.
bool WriteDemoSpeech(const wxFileName& directory, const TDemoFont& font, std::vector<wxString>& written);

// Gives every spoken line of the game that has no speech in the language
// its speech file, as WriteDemoSpeech wrote it; call on the game that
// BuildDemoProject made, with the same path map.
void AddDemoSpeech(TNarravelleGame& game, const TNarravelleObject& language, const TDemoPathMap& pathOf);
