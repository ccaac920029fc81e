// Matching a video stream's language tag against the game's configured language name.
#pragma once

#include <string>

// ISO 639-2 languages with their English names, as video streams tag their
// language ("ger", "deu" or "de") and a game configures it ("German").
// The table is built into the player; it never changes at run time.

// The longest configured name that takes part in a comparison, in bytes.
constexpr size_t kMaxLanguageNameBytes = 99;

// The configured name as it is compared: UTF-8, cut to 99 bytes.
std::string MakeLanguageName(const std::string& utf8Name);

// True when the stream's language tag (bibliographic, 2-letter or terminology
// code) belongs to a language whose English name, or one of its names
// separated by ";", equals the configured name byte for byte. An empty tag or
// name, or a code missing from the table, never matches.
bool LanguageTagNames(const char* tag, const std::string& configuredName);
