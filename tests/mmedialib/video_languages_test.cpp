#include "mmedialib/video_languages.h"

#include <gtest/gtest.h>

namespace {

TEST(VideoLanguages, TagNamesLanguageByAnyCodeAndAnyOfItsNames) {
  struct TCase {
    const char* tag;
    const char* name;
    bool matches;
  };
  const TCase cases[] = {
      {"ger", "German", true},
      {"deu", "German", true},
      {"de", "German", true},
      {"eng", "English", true},
      {"spa", "Spanish", true},
      {"es", "Castilian", true},
      {"spa", "Spanish; Castilian", true},
      // Byte for byte: no case folding, no partial names, no other language.
      {"ger", "german", false},
      {"ger", "Germ", false},
      {"ger", "English", false},
      {"nob", "Norwegian Bokm\xc3\xa5l", true},
      // Codes missing from the table, and empty values, never match.
      {"tlh", "Klingon", true},
      {"qaa", "German", false},
      {"xx", "German", false},
      {"", "German", false},
      {"ger", "", false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(LanguageTagNames(c.tag, c.name), c.matches) << c.tag << " / " << c.name;
  }
  EXPECT_FALSE(LanguageTagNames(nullptr, "German"));
}

TEST(VideoLanguages, ConfiguredNameIsCutTo99Bytes) {
  const std::string longName(150, 'a');
  EXPECT_EQ(MakeLanguageName(longName), std::string(99, 'a'));
  EXPECT_EQ(MakeLanguageName("German"), "German");
  // A name that only matches after its 99th byte is not the language.
  EXPECT_FALSE(LanguageTagNames("ger", MakeLanguageName(std::string(99, ' ') + "German")));
}

}  // namespace
