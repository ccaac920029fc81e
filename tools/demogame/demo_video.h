#pragma once

#include <wx/filename.h>

class TNarravelleGame;

// The demo's intro video, made in code: three seconds of a lamp-coloured
// ball crossing a dusk sky, with sound tracks in English and German and
// English subtitles. The plain game plays the file itself; the packed game
// plays its numbered copy beside it, whose first bytes are scrambled with the
// player's video password.

inline const char kDemoIntroVideoPath[] = "videos/intro.mkv";
// The numbered copy is this base path with the extension "qv000".
inline const char kDemoVideoBasePath[] = "videos/intro";
inline const char kDemoNumberedVideoPath[] = "videos/intro.qv000";
// The video path code of the numbered copy.
inline const char kDemoIntroVideoCode[] = "intro.mkv#m#000#00000#";
inline constexpr int kDemoVideoFrames = 30;
inline constexpr int kDemoVideoFramesPerSecond = 10;

// Writes the video and its numbered, scrambled copy under the directory.
bool WriteDemoVideo(const wxFileName& directory);

// Sets the game's intro video (the plain file, or for the packed game the
// numbered copy through its video path code), the subtitle position and the
// languages of the video's sound and subtitles; the action parts that play a
// video play the intro by the same name.
void SetUpDemoVideo(TNarravelleGame& game, bool packed);
