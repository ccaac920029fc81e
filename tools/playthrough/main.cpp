// narplaythrough: plays a game in this process as a user would, on a fixed
// clock, step by step, and checks the game's state and screenshots after
// each step. Exit code 0 when every step passed.
#include "common/tool_usage.h"
#include "demo_steps.h"
#include "playthrough.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <wx/init.h>

namespace {

const char kUsage[] =
    "usage: narplaythrough --game FILE --references DIR --output DIR [--steam LIBRARY] [--earlier-run DIR]\n"
    "  plays the demo game (demo.ned: every step; demo.nar: the first ones) and compares its\n"
    "  screenshots with the references; NAR_UPDATE_REFERENCES=1 rewrites the references.\n";

// The size test comes first because the subtraction is unsigned and would wrap for a shorter text.
// For "demo.nar" and ".nar" the comparison starts at 8 - 4 = 4.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  TPlaythroughOptions options;
  // Help is searched for in a pass of its own, so it wins wherever it stands, even where an
  // option's value belongs.
  for (int i = 1; i < argc; ++i) {
    if (IsHelpOption(argv[i])) {
      return ShowUsage(TCommandLine::kHelp, kUsage);
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option without a value is refused here, before argv[++i] could reach the null pointer
    // that ends argv.
    if (i + 1 >= argc) {
      return ShowUsage(TCommandLine::kRefused, kUsage);
    }
    const std::string value = argv[++i];
    if (arg == "--game") {
      options.game = value;
    } else if (arg == "--references") {
      options.referenceDirectory = value;
    } else if (arg == "--output") {
      options.outputDirectory = value;
    } else if (arg == "--steam") {
      options.steamLibrary = value;
    } else if (arg == "--earlier-run") {
      options.earlierRun = value;
    } else {
      return ShowUsage(TCommandLine::kRefused, kUsage);
    }
  }
  if (options.game.empty() || options.referenceDirectory.empty() || options.outputDirectory.empty()) {
    return ShowUsage(TCommandLine::kRefused, kUsage);
  }
  const char* update = std::getenv("NAR_UPDATE_REFERENCES");
  // Exactly "1" turns rewriting on; "0", an empty value or any other text keeps the comparison.
  options.updateReferences = update != nullptr && std::strcmp(update, "1") == 0;
  options.userDirectory = kDemoUserDirectory;
  options.config = kDemoConfig;
  const bool packed = EndsWith(options.game, ".nar");

  // Declared before the playthrough, so that wxWidgets is still up when the playthrough is
  // destroyed.
  wxInitializer initializer;
  if (!initializer.IsOk()) {
    fprintf(stderr, "wxWidgets could not be initialised\n");
    return 1;
  }
  TPlaythrough run(options);
  const bool steam = !options.steamLibrary.empty();
  // The same packed flag picks the steps and goes by value into the checks after the end, so both
  // judge the same kind of game file.
  const bool passed =
      run.Run(MakeDemoSteps(packed, steam), [packed](TPlaythrough& r) { CheckDemoAfterTheEnd(r, packed); });
  return passed ? 0 : 1;
}
