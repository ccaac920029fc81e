/*
 * Formats an option record as a single line in braces, with the strings in quotes as UTF-8.
 */
#include "options_printer.h"

// GoogleTest finds this overload through argument-dependent lookup, so it has to stay in the
// namespace of StartupOptions.
void PrintTo(const StartupOptions& o, std::ostream* out) {
  *out << "{file '" << o.gameFile.utf8_string() << "' full " << o.fullScreen << " intro " << o.intro << " res "
       << o.resolutionMode << " " << o.windowWidth << "x" << o.windowHeight << " texWide " << o.textureForWideScreen
       << " texComp " << o.textureCompression << " quality " << o.compressionQuality << " depth " << o.colourDepthMode
       << " log " << o.logLevel << " save " << o.savegame << " lang '" << o.language.utf8_string() << "' local "
       << o.useLocalDirectory << " noSound " << o.soundsDisabled << " noVideo " << o.videosDisabled << " vol "
       << o.musicVolume << "/" << o.soundVolume << "/" << o.speechVolume << "}";
}
