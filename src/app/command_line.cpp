// The player's command-line options: parsing them, reading their values with a warning for each invalid one, and
// opening the log file they name.
#include "app/command_line.h"

#include "app/setting_choices.h"
#include "data/utilities.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <wx/cmdline.h>
#include <wx/log.h>
#include <wx/msgout.h>

namespace {

// Both IsHelpRequested and ParseCommandLine build their parser from this one table, so they agree
// on what counts as an option and what as its value. The short names are the keys that
// ParseCommandLine passes to Found, so renaming one here means renaming it there too.
void AddOptions(wxCmdLineParser& parser) {
  parser.AddSwitch("h", "help", "show this help message", wxCMD_LINE_OPTION_HELP);
  parser.AddSwitch("w", "window", "no full screen");
  parser.AddSwitch("ns", "nosounds", "disable sounds");
  parser.AddSwitch("nv", "novideos", "disable videos");
  parser.AddOption("r", "resolution",
                   "resolution of full screen mode (game|auto|desktop) or window size in windowed mode (e.g. 640x480 "
                   "for a game with resolution 320x240)");
  parser.AddOption("utw", "usetexforwidescreen",
                   "Defines if internally a texture is used for widescreen support (r=auto|desktop). Currently in "
                   "development because both techniques make problem on some hardware. Possible settings: true|false");
  parser.AddOption("utc", "usetexcompression", "use texture compression (disabled|enabled)");
  parser.AddOption("tcq", "texcompressionquality", "set texture compression quality (low|medium|high)");
  parser.AddOption("ll", "loglevel", "log level for log messages (error|warning|info)");
  parser.AddOption("lf", "logfile",
                   "optional path for log file. this can be useful to create a log file before the input file is "
                   "loaded. Otherwise the log file is created after the input file was loaded.");
  // The number type makes Parse itself reject a value that is not a number, so ParseCommandLine
  // can read it straight into a long.
  parser.AddOption("s", "savegame", "load savegame", wxCMD_LINE_VAL_NUMBER);
  parser.AddOption("g", "graphics", "graphics interface");
  parser.AddOption("l", "language", "game language");
  parser.AddOption("uld", "uselocaldir",
                   "use local directory (default) for savegames, otherwise a common directory will be used "
                   "(true|false)");
  // At most one bare argument is accepted; a second one is a parse error.
  parser.AddParam("input file", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

// Takes the long option name, although the lookups use the short one.
void WarnInvalid(const char* option) { wxLogWarning("Invalid value for command line parameter '%s'.", option); }

// "true" or "false", any case; a warning and no change otherwise.
void ReadTrueFalse(const wxString& value, const char* option, bool& target) {
  if (value.CmpNoCase("true") == 0) {
    target = true;
  } else if (value.CmpNoCase("false") == 0) {
    target = false;
  } else {
    WarnInvalid(option);
  }
}

// One of the named choices; a warning and no change otherwise.
template <size_t N>
void ReadChoice(const wxString& value, const TSettingChoice (&choices)[N], const char* option, int32_t& target) {
  if (!MatchChoice(value, choices, target)) {
    WarnInvalid(option);
  }
}

// Tries the named modes first and a size second. A size such as 640x480 sets mode 3 together with
// the window's width and height, while a named mode leaves the two sizes as they were.
void ReadResolution(const wxString& value, StartupOptions& options) {
  if (MatchChoice(value, kResolutionChoices, options.resolutionMode)) {
    return;
  }
  if (ParseResolution(value, options.windowWidth, options.windowHeight)) {
    options.resolutionMode = 3;
    return;
  }
  WarnInvalid("resolution");
}

// Opens the file at once, emptying one that already exists. A failure only warns and leaves
// logFile null, so parsing goes on with the remaining options.
void OpenLogFile(TCommandLine& commandLine) {
  // The buffer holds no data when the name cannot be expressed in the file system's encoding.
  // fopen is then skipped and has set no errno, so EINVAL takes its place in the warning.
  wxCharBuffer path = commandLine.logFileName.fn_str();
  FILE* file = path.data() != nullptr ? fopen(path.data(), "we") : nullptr;
  if (file == nullptr) {
    // Copied before the warning is put together, since later calls may change errno.
    int error = path.data() != nullptr ? errno : EINVAL;
    wxLogWarning("Could not open log file '%s': %s", commandLine.logFileName, wxString::FromUTF8(strerror(error)));
  }
  commandLine.logFile.reset(file);
}

// Swallows what the parser prints while the help option is looked for.
class TSilentMessageOutput : public wxMessageOutput {
 public:
  void Output(const wxString& /*text*/) override {}
};

}  // namespace

// Looks for the two spellings first, so that a start without them needs no second parse. A match
// is not proof, because the word may be the value of another option, as in "-l -h"; the parser
// decides that.
bool IsHelpRequested(int argc, char** argv, wxString& usage) {
  bool named = false;
  for (int i = 1; i < argc; ++i) {
    named = named || std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0;
  }
  if (!named) {
    return false;
  }
  wxCmdLineParser parser(argc, argv);
  AddOptions(parser);
  TSilentMessageOutput silent;
  // Parse(false) leaves out the usage but still prints errors through the global message output.
  // Those are muted here because ParseCommandLine reports them in its own run.
  wxMessageOutput* previous = wxMessageOutput::Set(&silent);
  const int result = parser.Parse(false);
  // The previous output has to be back before the function returns, or the global pointer would
  // refer to a destroyed local object.
  wxMessageOutput::Set(previous);
  // Parse gives -1 for help, 0 for success and a positive number for an error. It stops at
  // whichever comes first, so an error ahead of the help option ends up here as false.
  if (result != -1) {
    return false;
  }
  usage = parser.GetUsageString();
  return true;
}

// Starts from the full set and clears the pointers of the given values. The reader of "config.ini"
// still checks a value whose pointer is null but does not store it.
TConfigTargets TCommandLine::ConfigTargets(StartupOptions& options) const {
  TConfigTargets targets = TConfigTargets::All(options);
  if (gameFileGiven) targets.gameFile = nullptr;
  if (fullScreenGiven) targets.fullScreen = nullptr;
  // The three go together, so a named mode from the command line is not mixed with a window size
  // from "config.ini".
  if (resolutionGiven) {
    targets.resolutionMode = nullptr;
    targets.windowWidth = nullptr;
    targets.windowHeight = nullptr;
  }
  if (textureForWideScreenGiven) targets.textureForWideScreen = nullptr;
  if (logLevelGiven) targets.logLevel = nullptr;
  if (savegameGiven) targets.savegame = nullptr;
  if (languageGiven) targets.language = nullptr;
  return targets;
}

bool ParseCommandLine(int argc, char** argv, StartupOptions& options, TCommandLine& commandLine) {
  if (argc <= 1) {
    return true;
  }
  wxCmdLineParser parser(argc, argv);
  AddOptions(parser);
  // Nonzero covers the help option as well as errors. Nothing has been written to options or
  // commandLine up to here, so a failed parse leaves both unchanged.
  if (parser.Parse(true) != 0) {
    return false;
  }

  if (parser.GetParamCount() > 0) {
    options.gameFile = parser.GetParam(0);
    commandLine.gameFileGiven = true;
  }
  if (parser.Found("w")) {
    options.fullScreen = false;
    commandLine.fullScreenGiven = true;
  }
  if (parser.Found("ns")) options.soundsDisabled = true;
  if (parser.Found("nv")) options.videosDisabled = true;

  // Shared by the lookups below; Found fills it only when the option is present, and each use sits
  // behind that test.
  wxString value;
  if (parser.Found("r", &value)) {
    // Set before the value is checked, so even an invalid resolution keeps the one from
    // "config.ini" out. The other given flags work the same way.
    commandLine.resolutionGiven = true;
    ReadResolution(value, options);
  }
  if (parser.Found("utw", &value)) {
    commandLine.textureForWideScreenGiven = true;
    ReadTrueFalse(value, "usetexforwidescreen", options.textureForWideScreen);
  }
  if (parser.Found("utc", &value)) {
    // ReadChoice writes an int32_t, so the bool makes a round trip through one. Starting from the
    // current setting means an invalid word brings the same value back.
    int32_t enabled = options.textureCompression ? 1 : 0;
    ReadChoice(value, kCompressionChoices, "usetexcompression", enabled);
    options.textureCompression = enabled != 0;
  }
  if (parser.Found("tcq", &value)) {
    ReadChoice(value, kQualityChoices, "texcompressionquality", options.compressionQuality);
  }
  if (parser.Found("ll", &value)) {
    commandLine.logLevelGiven = true;
    ReadChoice(value, kLogLevelChoices, "loglevel", options.logLevel);
  }
  if (parser.Found("lf", &value)) {
    commandLine.logFileGiven = true;
    commandLine.logFileName = value;
    OpenLogFile(commandLine);
  }
  // A long is what Found fills for a number option. Where long has 64 bits, 5000000000 fits here
  // and is stored as 2147483647 below.
  long number = 0;
  if (parser.Found("s", &number)) {
    commandLine.savegameGiven = true;
    // Only the sign matters to start-up; a huge number stays on its side.
    options.savegame = int32_t(number < INT32_MIN ? INT32_MIN : number > INT32_MAX ? INT32_MAX : number);
  }
  // The graphics option is accepted and has no effect.
  if (parser.Found("l", &value)) {
    commandLine.languageGiven = true;
    options.language = value;
  }
  if (parser.Found("uld", &value)) {
    ReadTrueFalse(value, "uselocaldir", options.useLocalDirectory);
  }
  return true;
}
