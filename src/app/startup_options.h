// The settings collected before the window exists (StartupOptions).
#pragma once

#include "data/player_settings.h"

#include <cstdint>

#include <wx/string.h>

// The settings collected before the window exists, from the command line and
// "config.ini", with the player's defaults. Start-up owns one for its run.
struct StartupOptions {
  wxString gameFile;
  bool fullScreen = true;
  bool intro = true;
  // 0 game size, 1 automatic, 2 desktop size, 3 the explicit window size.
  int32_t resolutionMode = 1;
  int32_t windowWidth = 640;
  int32_t windowHeight = 480;
  bool textureForWideScreen = true;
  bool textureCompression = false;
  // 0 low, 1 medium, 2 high.
  int32_t compressionQuality = 1;
  // 0 32 bits, 1 20 bits, 2 16 bits.
  int32_t colourDepthMode = 0;
  // 1 error, 2 warning, 5 info.
  int32_t logLevel = 2;
  // A savegame to load instead of a new game when 0 or more.
  int32_t savegame = -1;
  wxString language;
  // Local and roaming data are one directory on Linux; the value is kept for
  // the loader, which takes it.
  bool useLocalDirectory = true;
  bool soundsDisabled = false;
  bool videosDisabled = false;
  int32_t musicVolume = 100;
  int32_t soundVolume = 100;
  int32_t speechVolume = 100;
  // The longest one call into the game's scripts may run, in seconds; 0 is
  // no limit.
  int32_t scriptTimeLimit = int32_t(kDefaultScriptTimeLimitMs / 1000);
  // The most memory the game's scripts may hold, in MiB; 0 is no limit.
  int32_t scriptMemoryLimit = int32_t(kDefaultScriptMemoryLimit / (1024 * 1024));
  // Filled when the game is pre-loaded.
  wxString password;

  bool operator==(const StartupOptions&) const = default;
};
