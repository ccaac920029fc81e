// Reading the player's options from the command line, and what it gave besides them.
#pragma once

#include "app/config_file.h"
#include "app/startup_options.h"

#include <cstdio>
#include <memory>

#include <wx/string.h>

struct TFileCloser {
  void operator()(FILE* file) const {
    if (file != nullptr) fclose(file);
  }
};

// What the command line gave besides the values it wrote into the options:
// which values count as given, so that "config.ini" leaves them alone, and the
// log file it opened.
struct TCommandLine {
  bool gameFileGiven = false;
  bool fullScreenGiven = false;
  bool resolutionGiven = false;
  bool textureForWideScreenGiven = false;
  bool logLevelGiven = false;
  bool logFileGiven = false;
  bool savegameGiven = false;
  bool languageGiven = false;
  wxString logFileName;
  // Opened for writing while the options are read, so that it exists before
  // the game file is touched; null when the option was not given or the file
  // could not be opened.
  std::unique_ptr<FILE, TFileCloser> logFile;

  // The targets for reading "config.ini": every value the command line did not
  // give. Texture compression and its quality are always among them, so a
  // "config.ini" that is read overrides the command line for those two.
  TConfigTargets ConfigTargets(StartupOptions& options) const;
};

// Reads the player's options into options when there are arguments besides
// the program name. Invalid values log a warning each and keep the value from
// before. False on a parse error (an unknown option, a missing value, a
// savegame that is not a number); the parser has then printed the error and
// the usage on the standard error stream.
bool ParseCommandLine(int argc, char** argv, StartupOptions& options, TCommandLine& commandLine);

// The player's usage when the command line asks for it (-h or --help where
// an option may stand), for the caller to print before anything starts;
// false otherwise, also when the command line has an error before the help
// option (the start-up's own parse then reports it).
bool IsHelpRequested(int argc, char** argv, wxString& usage);
