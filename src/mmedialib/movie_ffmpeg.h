// The video player that shows one video modally, and the settings of the current playback.
#pragma once

#include <cstdint>
#include <functional>

#include <wx/string.h>

class TSignalSlot;
class wxFileName;

// The video player: shows one video modally on the calling (main) thread
// with its own event loop, over the decoding pipeline of TVideoState. It
// draws through the global renderer and reaches the sound system and the
// font manager only by messages. A game's video files are only ever read.

// The module's settings: what the current playback was given, kept until it
// ends (the receivers are cleared then), and the mixing volume of the last
// one.
struct TVideoPlayerSettings {
  TSignalSlot* soundReceiver = nullptr;
  TSignalSlot* fontReceiver = nullptr;
  // Render pixels; (-1, -1) is the default position.
  int32_t subtitleX = -1;
  int32_t subtitleY = -1;
  // English language names; empty chooses no stream by language.
  wxString subtitleLanguage;
  wxString audioLanguage;
  // SDL's mixing volume of the video's sound, 0 to 128.
  int32_t audioMixVolume = 128;
};

// Frees what a previous playback left; FFmpeg needs nothing registered.
// Called before each RunVideoPlayer.
void PrepareVideoPlayer();

// Plays the file (a disk path, a container path code or a video path code)
// to its end, or until Escape or a quit; returns true whatever happened to
// the video. Numbered video files of a game whose videos are scrambled are
// unscrambled while they are read; container entries are read in place. The
// last two flags are accepted for the master control and not used.
bool RunVideoPlayer(const wxFileName& file, TSignalSlot* soundReceiver, TSignalSlot* fontReceiver, int32_t subtitleX,
                    int32_t subtitleY, const wxString& subtitleLanguage, const wxString& audioLanguage, bool scrambled,
                    bool unused1 = true, bool unused2 = false);

const TVideoPlayerSettings& GetVideoPlayerSettings();

// Whether a picture whose time has come is dropped instead of shown: it is
// more than half a second (seconds throughout) past the time the next picture
// is due, and the video has shown a picture before. The first picture is
// always shown, so that a video shows something however busy the machine.
bool IsPictureDropped(double now, double nextPictureDue, bool shownBefore);

// Whether a quit ended a video since the last call: the video player takes
// the quit from the window's events, so its caller must end the program.
bool TakeVideoPlayerQuit();

// Replaces how the player asks whether the window has the input focus (a
// null function restores SDL's answer); called at every refresh on the
// player's thread.
void SetVideoFocusQuery(std::function<bool()> query);
