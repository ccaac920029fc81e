#pragma once

#include "common/tool_usage.h"
#include "data/player_settings.h"

#include <string>

#include <wx/string.h>

// The command line of the tools that make or read one game: one path and,
// optionally, "-p PASSWORD" or "--password PASSWORD" for the packed game.
// The password defaults to the player's packed-game password setting.
struct TGameArguments {
  std::string path;
  wxString password = kDefaultPackedGamePassword;
  // Why the command line was refused, for the tool to print; may be empty.
  std::string problem;

  // Refused unless the arguments are one path and an optional password;
  // -h or --help asks for the usage.
  TCommandLine Parse(int argc, char** argv) {
    int paths = 0;
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      if (IsHelpOption(arg)) {
        return TCommandLine::kHelp;
      }
      if (arg == "-p" || arg == "--password") {
        if (i + 1 == argc) {
          problem = arg + " needs a value";
          return TCommandLine::kRefused;
        }
        password = wxString::FromUTF8(argv[++i]);
      } else if (LooksLikeOption(arg)) {
        problem = "unknown option " + arg;
        return TCommandLine::kRefused;
      } else {
        path = arg;
        ++paths;
      }
    }
    return paths == 1 ? TCommandLine::kRun : TCommandLine::kRefused;
  }
};
