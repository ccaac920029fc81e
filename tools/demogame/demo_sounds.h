#pragma once

#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

// The sounds of the demo game, made in code. Paths are relative to the game's
// directory, as the project stores them.

inline const char kDemoMusicPath[] = "sounds/workshop.ogg";
inline const char kDemoGardenMusicPath[] = "sounds/garden.ogg";
inline const char kDemoWalkSoundPath[] = "sounds/steps.wav";
inline const char kDemoLampSpeechPath[] = "sounds/lamp.mp3";
inline const char kDemoLoadingMusicPath[] = "sounds/loading.mod";
// The chest's lid creaks when it opens.
inline const char kDemoCreakPath[] = "sounds/creak.wav";
// A chime rings when the Gardener hands the key over.
inline const char kDemoChimePath[] = "sounds/chime.wav";
inline constexpr int kDemoMusicVolume = 80;

// Writes every sound under the directory and lists the relative paths.
bool WriteDemoSounds(const wxFileName& directory, std::vector<wxString>& written);
