// The "config.ini" reader fed with arbitrary bytes, every value a target as
// when no command line was given. A game's folder may ship the file, so
// beyond not crashing, every value it sets must stay within its range.
#include "app/config_file.h"

#include <cstdint>
#include <cstdlib>

#include <wx/init.h>
#include <wx/log.h>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  static wxInitializer initializer;
  wxLog::EnableLogging(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartupOptions options;
  ReadConfigText(reinterpret_cast<const char*>(data), size, TConfigTargets::All(options));
  auto within = [](int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; };
  if (!within(options.musicVolume, 0, 100) || !within(options.soundVolume, 0, 100) ||
      !within(options.speechVolume, 0, 100) || !within(options.resolutionMode, 0, 3) ||
      !within(options.compressionQuality, 0, 2) || !within(options.colourDepthMode, 0, 2) ||
      !(options.logLevel == 1 || options.logLevel == 2 || options.logLevel == 5) || options.savegame != -1 ||
      options.windowWidth < 0 || options.windowHeight < 0) {
    std::abort();
  }
  return 0;
}
