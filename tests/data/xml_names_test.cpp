/*
 * Covers the registry that maps XML names to numeric ids, and the conversion of values to and from
 * attribute text. The registry is shared by the whole process, so tests that empty or refill it do
 * so in a child process, while the lookup test expects to find it filled. The parsers take a start
 * and an end pointer and give a default for text they can't read. The numeric locale is
 * process-wide as well, and the test that changes it sets it back to "C" on each way out.
 */
#include "data/xml_names.h"

#include <clocale>
#include <string>

#include <gtest/gtest.h>

TEST(XMLNames, RegistryBoundsAndLookup) {
  EXPECT_EQ(GetXMLNameCount(), 744);
  EXPECT_EQ(GetXMLName(1), "T1");
  EXPECT_EQ(GetXMLName(744), "T744");
  // Ids count from 1 to 744, so 0 and 745 are the nearest ones outside; they give an empty name.
  for (int id : {0, -5, 745}) {
    EXPECT_TRUE(GetXMLName(id).empty()) << id;
  }
  EXPECT_EQ(GetXMLNameId(wxString("T129")), 129);
  EXPECT_EQ(GetXMLNameId("T129"), 129);
  EXPECT_EQ(GetXMLNameId(wxString("t129")), -1);
  EXPECT_EQ(GetXMLNameId("T745"), -1);
  EXPECT_EQ(GetXMLNameId(""), -1);
  // A name has to match in full, not just yield a known number: "T0129" could be read as 129 but
  // isn't the registered text "T129". "T2147483648" and the longer one exceed 32 bits and must not
  // wrap round to a valid id.
  for (const char* name : {"T", "T0", "T0129", "T12a", "T 12", "T-1", "T999999999", "T2147483648", "T99999999999"}) {
    EXPECT_EQ(GetXMLNameId(name), -1) << name;
  }
  EXPECT_STREQ(GetXMLNameUTF8(33), "T33");
  // Unlike GetXMLName, which gives an empty string, this form returns null for an unknown id, so
  // callers have to test the pointer.
  EXPECT_EQ(GetXMLNameUTF8(745), nullptr);
}

// The exit status is the only result that comes back from the child: 0 if every step held, 2 if
// one failed. The registry has to be emptied first, since ids are accepted only in sequence from
// 1.
TEST(XMLNames, RegistrationInSequenceAppends) {
  // Runs in a child so the process-wide registry of the other tests stays intact.
  EXPECT_EXIT(
      {
        FreeXMLNames();
        AddXMLName("T1", 1);
        AddXMLName("T2", 2);
        bool ok = AddXMLName("T3", 3);
        ok = ok && GetXMLNameId("T3") == 3;
        // A name of another form is found as well.
        ok = ok && AddXMLName("Scene", 4) && GetXMLNameId("Scene") == 4 && GetXMLNameId("T4") == -1 &&
             GetXMLNameId("T3") == 3;
        std::exit(ok ? 0 : 2);
      },
      testing::ExitedWithCode(0), "");
}

// After ids 1 and 2 the next one has to be 3. Registering 5 ends the process with a message that
// holds the refused name, instead of leaving a gap.
TEST(XMLNamesDeathTest, OutOfSequenceRegistrationEndsTheProcess) {
  EXPECT_EXIT(
      {
        FreeXMLNames();
        AddXMLName("T1", 1);
        AddXMLName("T2", 2);
        AddXMLName("Broken", 5);
      },
      testing::ExitedWithCode(EXIT_FAILURE), "AddXMLName failed: Broken");
}

TEST(XMLValue, TextFormsOfEveryKind) {
  struct Case {
    TXMLValue value;
    const char* text;
  };
  // Floats are written with six decimals, and the five characters with a meaning in XML are
  // escaped. Text that already looks escaped gets no special treatment: "&amp;" becomes
  // "&amp;amp;", so that reading it back gives the same five characters.
  const Case cases[] = {
      {TXMLValue(int32_t(-42)), "-42"},
      {TXMLValue(true), "T"},
      {TXMLValue(false), "F"},
      {TXMLValue(0.5f), "0.500000"},
      {TXMLValue(-1.0f), "-1.000000"},
      {TXMLValue(wxString::FromUTF8("a<b & \"c\"")), "a&lt;b &amp; &quot;c&quot;"},
      {TXMLValue(wxString("it's >")), "it&apos;s &gt;"},
      {TXMLValue(wxString("&amp;")), "&amp;amp;"},
      {TXMLValue(wxFileName()), ""},
      {TXMLValue(wxFileName("dir/a&b.png")), "dir/a&amp;b.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(c.value.ToString().utf8_str().data()), c.text);
  }
}

TEST(XMLValue, FloatsUseAPointUnderACommaLocale) {
  const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"};
  const char* chosen = nullptr;
  for (const char* name : commaLocales) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      chosen = name;
      break;
    }
  }
  char probe[16];
  std::snprintf(probe, sizeof(probe), "%.1f", 0.5);
  // A successful setlocale isn't enough, because "C.UTF-8" in the list uses a point. The printed
  // probe decides: only "0,5" shows that the comma is in effect. The locale is put back before the
  // skip, which leaves the test at once.
  if (chosen == nullptr || std::string(probe) != "0,5") {
    std::setlocale(LC_NUMERIC, "C");
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  EXPECT_EQ(TXMLValue(0.5f).ToString(), "0.500000");
  const char text[] = "2.25";
  // A parser that followed the locale would stop at the point and return 2.
  EXPECT_EQ(ParseXMLFloat(text, text + 4), 2.25f);
  std::setlocale(LC_NUMERIC, "C");
}

TEST(XMLValue, ParsingAttributeText) {
  struct BoolCase {
    std::string text;
    bool value;
  };
  for (const BoolCase& c : std::initializer_list<BoolCase>{
           {"T", true}, {"t", true}, {"F", false}, {"", false}, {"TRUE", false}, {"1", false}}) {
    EXPECT_EQ(ParseXMLBool(c.text.data(), c.text.data() + c.text.size()), c.value) << c.text;
  }
  struct IntCase {
    std::string text;
    int32_t value;
  };
  // Reading skips leading spaces, takes one sign and stops at the first character that is no
  // digit; without digits the result is 0. Values beyond 32 bits are held at the nearest limit, so
  // 2147483648 gives 2147483647. The lowest value is written as -2147483647 - 1 because 2147483648
  // doesn't fit an int.
  for (const IntCase& c : std::initializer_list<IntCase>{{"42", 42},
                                                         {"  -17", -17},
                                                         {"+8", 8},
                                                         {"12abc", 12},
                                                         {"abc", 0},
                                                         {"", 0},
                                                         {"-", 0},
                                                         {"-12a", -12},
                                                         {"999999999", 999999999},
                                                         {"-999999999", -999999999},
                                                         {"1234567890", 1234567890},
                                                         {"2147483647", 2147483647},
                                                         {"2147483648", 2147483647},
                                                         {"99999999999999999999", 2147483647},
                                                         {"-2147483648", -2147483647 - 1},
                                                         {"-99999999999", -2147483647 - 1}}) {
    EXPECT_EQ(ParseXMLInt(c.text.data(), c.text.data() + c.text.size()), c.value) << c.text;
  }
  // The range end is respected: digits behind it are not read.
  const char digits[] = "12345";
  // The end pointer lies behind "12", so the result is 12 although more digits follow in memory.
  EXPECT_EQ(ParseXMLInt(digits, digits + 2), 12);

  struct FloatCase {
    std::string text;
    float value;
  };
  for (const FloatCase& c : std::initializer_list<FloatCase>{
           {"0.5", 0.5f}, {"-3.250000", -3.25f}, {" 7", 7.0f}, {"x", 0.0f}, {"1.5e2", 150.0f}}) {
    EXPECT_EQ(ParseXMLFloat(c.text.data(), c.text.data() + c.text.size()), c.value) << c.text;
  }

  const std::string path = "dir\\sub\\file.png";
  wxFileName parsed = ParseXMLPath(path.data(), path.data() + path.size());
  EXPECT_EQ(parsed.GetFullPath(), "dir/sub/file.png");
  const std::string utf8 = "bilder/\xC3\xA4pfel.png";
  EXPECT_EQ(ParseXMLPath(utf8.data(), utf8.data() + utf8.size()).GetFullName(), wxString::FromUTF8("\xC3\xA4pfel.png"));
  // An empty range gives an empty file name.
  EXPECT_EQ(ParseXMLPath(path.data(), path.data()), wxFileName());

  // Short ASCII text takes a path of its own; every kind reads as UTF-8 does.
  struct TextCase {
    std::string text;
    wxString value;
  };
  const std::string longText(300, 'n');
  // The 300 characters go beyond the short texts. In the last row the byte C3 announces a second
  // UTF-8 byte that doesn't follow, and the whole text comes back empty, including its valid
  // beginning.
  for (const TextCase& c : std::initializer_list<TextCase>{{"", wxString()},
                                                           {"Lamp & key", "Lamp & key"},
                                                           {longText, wxString(longText)},
                                                           {"K\xC3\xBC"
                                                            "che",
                                                            wxString::FromUTF8("K\xC3\xBC"
                                                                               "che")},
                                                           {"bad \xC3(", wxString()}}) {
    EXPECT_EQ(ParseXMLText(c.text.data(), c.text.data() + c.text.size()), c.value) << c.text;
  }
}
