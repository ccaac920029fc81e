// The ISO 639-2 table and the match between a stream's language tag and the configured language name.
#include "mmedialib/video_languages.h"

#include <cstring>
#include <string_view>

namespace {

// Decides whether a stream's language tag and a configured language name mean the same language.
// LanguageTagNames looks the tag up with FindLanguage, then NamesInclude compares the name with
// those of the entry found. The table is constant and no other state is kept.
struct TLanguage {
  const char* bibliographic;
  const char* twoLetter;
  const char* terminology;
  // One name, or several separated by "; " ("Spanish; Castilian").
  const char* names;
};

constexpr TLanguage kLanguages[] = {
#include "mmedialib/video_language_table.inc"
};

const TLanguage* FindLanguage(std::string_view code) {
  if (code.empty()) {
    return nullptr;
  }
  for (const TLanguage& language : kLanguages) {
    // An entry without a 2-letter code holds an empty string there, which is kept out of the
    // comparison. Codes are compared byte for byte, so case counts.
    if (code == language.bibliographic || code == language.terminology ||
        (language.twoLetter[0] != '\0' && code == language.twoLetter)) {
      return &language;
    }
  }
  return nullptr;
}

bool NamesInclude(std::string_view names, std::string_view name) {
  if (names == name) {
    return true;
  }
  size_t start = 0;
  while (start <= names.size()) {
    size_t end = names.find(';', start);
    if (end == std::string_view::npos) {
      end = names.size();
    }
    std::string_view piece = names.substr(start, end - start);
    while (!piece.empty() && piece.front() == ' ') {
      piece.remove_prefix(1);
    }
    while (!piece.empty() && piece.back() == ' ') {
      piece.remove_suffix(1);
    }
    if (piece == name) {
      return true;
    }
    // Steps over the separator. For the last piece end is names.size(), so start becomes one more
    // than that and the loop ends.
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string MakeLanguageName(const std::string& utf8Name) { return utf8Name.substr(0, kMaxLanguageNameBytes); }

bool LanguageTagNames(const char* tag, const std::string& configuredName) {
  if (tag == nullptr || configuredName.empty()) {
    return false;
  }
  const TLanguage* language = FindLanguage(tag);
  return language != nullptr && NamesInclude(language->names, configuredName);
}
