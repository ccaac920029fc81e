// Reading the player's "config.ini" and rewriting its volume lines.
#pragma once

#include "app/startup_options.h"

#include <cstddef>
#include <cstdint>

#include <wx/string.h>

// Where the values read from "config.ini" go. A null target leaves its value
// alone (the command line set it); its line is still understood.
struct TConfigTargets {
  wxString* gameFile = nullptr;
  bool* fullScreen = nullptr;
  bool* intro = nullptr;
  int32_t* resolutionMode = nullptr;
  bool* textureForWideScreen = nullptr;
  bool* textureCompression = nullptr;
  int32_t* compressionQuality = nullptr;
  int32_t* colourDepthMode = nullptr;
  int32_t* windowWidth = nullptr;
  int32_t* windowHeight = nullptr;
  int32_t* logLevel = nullptr;
  // Accepted for the caller's symmetry; no key sets it.
  int32_t* savegame = nullptr;
  wxString* language = nullptr;
  int32_t* musicVolume = nullptr;
  int32_t* soundVolume = nullptr;
  int32_t* speechVolume = nullptr;
  int32_t* scriptTimeLimit = nullptr;
  int32_t* scriptMemoryLimit = nullptr;

  // Every value of the options as a target.
  static TConfigTargets All(StartupOptions& options);
};

// Reads directory + "config.ini" (a byte-order mark decides the encoding, else
// UTF-8; LF or CR LF line ends) into the targets. Invalid values are skipped,
// Resolution and LogLevel with a warning. True when at least one line was not
// understood; false and nothing changed when the file cannot be read.
bool ReadConfigFile(const wxString& directory, const TConfigTargets& targets);

// The same for the bytes of a "config.ini" already in memory.
bool ReadConfigText(const char* bytes, size_t size, const TConfigTargets& targets);

// Rewrites directory + "config.ini" with its volume lines replaced by three
// lines at its end, every other line kept in order. The new text goes to a
// new file beside it that then replaces it in one rename, so a failure at any
// step leaves the old file as it was. Nothing happens without a "config.ini".
void WriteConfigVolumes(const wxString& directory, int32_t music, int32_t sound, int32_t speech);
