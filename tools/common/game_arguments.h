#pragma once

#include "data/player_settings.h"

#include <string>

#include <wx/string.h>

// The command line of the tools that make or read one game: one path and,
// optionally, "-p PASSWORD" or "--password PASSWORD" for the packed game.
// The password defaults to the player's packed-game password setting.
struct TGameArguments {
  std::string path;
  wxString password = kDefaultPackedGamePassword;

  // False when the arguments are not one path and an optional password.
  bool Parse(int argc, char** argv) {
    int paths = 0;
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      if (arg == "-p" || arg == "--password") {
        if (i + 1 == argc) {
          return false;
        }
        password = wxString::FromUTF8(argv[++i]);
      } else {
        path = arg;
        ++paths;
      }
    }
    return paths == 1;
  }
};
