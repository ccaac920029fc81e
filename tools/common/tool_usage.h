#pragma once

#include <cstdio>
#include <string>

// How every tool answers its command line: it runs, it shows its usage
// (-h or --help: on stdout, exit code 0) or it refuses the command line (the
// usage on stderr, exit code 2).
enum class TCommandLine { kRun, kHelp, kRefused };

inline bool IsHelpOption(const std::string& arg) { return arg == "-h" || arg == "--help"; }

// An option the tool does not know: anything but "-" that starts with '-'.
inline bool LooksLikeOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// Prints the usage where the outcome (not kRun) asks for it; the exit code.
inline int ShowUsage(TCommandLine outcome, const char* usage) {
  if (outcome == TCommandLine::kHelp) {
    std::fputs(usage, stdout);
    return 0;
  }
  std::fputs(usage, stderr);
  return 2;
}
