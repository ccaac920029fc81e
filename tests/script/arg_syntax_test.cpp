/*
 * Builds argument syntaxes in right and wrong ways and compares both the outcome and the log. Each
 * table row pairs a build step with the exact log lines it must leave and a check of the finished
 * syntax. The loop gives every row a new log capture and a new syntax, so rows do not depend on
 * their order. Misuse shows up as a return value, a logged message or both, and a refused call
 * must leave what was built before untouched.
 */
#include "script/arg_syntax.h"

#include "script/arg_value.h"
#include "support/log_capture.h"

#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Puts the level in front of each captured text, in the order of GetEntries. A level other than
// error or warning becomes "I: ", so a stray info message also breaks an exact comparison.
std::vector<std::string> Lines(const TLogCapture& log) {
  std::vector<std::string> lines;
  for (const TLogCapture::TEntry& entry : log.GetEntries()) {
    lines.push_back((entry.level == wxLOG_Error ? "E: " : entry.level == wxLOG_Warning ? "W: " : "I: ") + entry.text);
  }
  return lines;
}

// Shared by the rows for a short name that is too long and a long name that is too short: a short
// name has at most 3 characters, a long name at least 4.
constexpr char kFlagNameLengths[] =
    "E: TArgSyntax::AddFlag Der Kurzname darf max. 3 Zeichen, der Langname muss mind. 4 Zeichen lang sein.";

TEST(ArgSyntax, BuildersRefuseWhatWouldBreakTheSyntax) {
  struct TCase {
    const char* name;
    // Holds expectations of its own where a builder's return value matters; the log is compared
    // between build and check.
    std::function<void(TArgSyntax&)> build;
    std::vector<std::string> log;
    std::function<void(const TArgSyntax&)> check;
  };
  const TCase cases[] = {
      {"mandatory after optional",
       [](TArgSyntax& s) {
         s.AddArgument(kArgKindInt, true);
         s.AddArgument(kArgKindInt, false);
         // The call succeeds although its kind of argument is not allowed here: after the optional
         // int the bool is demoted to optional, so one mandatory argument remains out of three.
         EXPECT_TRUE(s.AddArgument(kArgKindBool, true));
       },
       {"E: Can't add mandatory argument after optional argument (argument added as optional)."},
       [](const TArgSyntax& s) {
         EXPECT_EQ(s.GetMandatoryCount(), 1);
         EXPECT_THAT(s.GetArgumentKinds(), ElementsAre(kArgKindInt, kArgKindInt, kArgKindBool));
       }},
      {"four-character short name",
       [](TArgSyntax& s) { EXPECT_FALSE(s.AddFlag("clrx", "clear", kArgKindBool, false)); },
       {kFlagNameLengths},
       [](const TArgSyntax& s) { EXPECT_THAT(s.GetFlagsByLongName(), IsEmpty()); }},
      {"three-character long name",
       [](TArgSyntax& s) { EXPECT_FALSE(s.AddFlag("c", "clr", kArgKindBool, false)); },
       {kFlagNameLengths},
       [](const TArgSyntax& s) { EXPECT_THAT(s.GetFlagsByLongName(), IsEmpty()); }},
      {"empty name",
       [](TArgSyntax& s) { EXPECT_FALSE(s.AddFlag("", "clear", kArgKindBool, false)); },
       {"E: TArgSyntax::AddFlag You must specify both short and long name for the flag."},
       [](const TArgSyntax& s) { EXPECT_THAT(s.GetFlagsByLongName(), IsEmpty()); }},
      {"duplicate short name",
       [](TArgSyntax& s) {
         EXPECT_TRUE(s.AddFlag("clr", "clear", kArgKindBool, false));
         // The clash is on the short name "clr", but the message names the refused flag by its
         // long name.
         EXPECT_FALSE(s.AddFlag("clr", "colour", kArgKindInt, false));
       },
       {"E: The flag \"colour\" already exists."},
       [](const TArgSyntax& s) {
         EXPECT_EQ(s.GetFlagsByLongName().size(), 1u);
         // A failed ASSERT returns from this lambda only, which keeps the next line from following
         // a null pointer; the remaining rows still run.
         ASSERT_NE(s.FindFlag("clr"), nullptr);
         EXPECT_EQ(s.FindFlag("clr")->kind, kArgKindBool);
       }},
      // Otherwise the second flag could be found by its short name only and
      // the checker would never read it.
      {"duplicate long name",
       [](TArgSyntax& s) {
         EXPECT_TRUE(s.AddFlag("clr", "clear", kArgKindBool, false));
         EXPECT_FALSE(s.AddFlag("c", "clear", kArgKindInt, false));
       },
       {"E: The flag \"clear\" already exists."},
       [](const TArgSyntax& s) {
         EXPECT_EQ(s.FindFlag("c"), nullptr);
         EXPECT_EQ(s.FindFlag("clear")->kind, kArgKindBool);
       }},
      {"third doc for two arguments",
       [](TArgSyntax& s) {
         s.AddArgument(kArgKindInt, true);
         s.AddArgument(kArgKindInt, true);
         // Docs carry no argument index. They go to the arguments in the order they are added, so
         // with two arguments the third doc has nowhere to go and is dropped with a warning.
         s.AddArgumentDoc("a", "first");
         s.AddArgumentDoc("b", "second");
         s.AddArgumentDoc("c", "third");
       },
       {"W: Can't add doc, no undocumented arguments present"},
       [](const TArgSyntax& s) {
         EXPECT_THAT(s.GetArgumentDocs(), ElementsAre(TArgSyntax::TDoc("a", "first"), TArgSyntax::TDoc("b", "second")));
       }},
      {"flag doc by either name",
       [](TArgSyntax& s) {
         s.AddFlag("clr", "clear", kArgKindBool, false);
         s.AddFlagDoc("clr", "short");
         // The second doc replaces the first, "short" becoming "long", because both names lead to
         // the same flag. The caption is put together from the two names.
         s.AddFlagDoc("clear", "long", "two", "three");
       },
       {},
       [](const TArgSyntax& s) {
         const TArgFlag* flag = s.FindFlag("clr");
         ASSERT_NE(flag, nullptr);
         EXPECT_EQ(flag, s.FindFlag("clear"));
         EXPECT_EQ(flag->caption, "clr/clear");
         EXPECT_EQ(flag->text, "long");
         EXPECT_EQ(flag->text2, "two");
         EXPECT_EQ(flag->text3, "three");
       }},
      {"flag doc for no flag",
       [](TArgSyntax& s) {
         s.AddFlag("clr", "clear", kArgKindBool, false);
         // A doc for an unknown name is dropped without a message, unlike a surplus argument doc,
         // and must not land on the flag that does exist.
         s.AddFlagDoc("xyz", "short");
         s.AddFlagDoc("colour", "long");
       },
       {},
       [](const TArgSyntax& s) {
         EXPECT_EQ(s.FindFlag("clear")->text, "");
         EXPECT_EQ(s.FindFlag("clear")->caption, "");
       }},
      {"short names expand to long ones",
       [](TArgSyntax& s) { s.AddFlag("r", "reset", kArgKindBool, false); },
       {},
       [](const TArgSyntax& s) {
         // The name is replaced in place on success and left as it was when no flag has that short
         // name.
         wxString name = "r";
         EXPECT_TRUE(s.ExpandShortFlag(name));
         EXPECT_EQ(name, "reset");
         name = "x";
         EXPECT_FALSE(s.ExpandShortFlag(name));
         EXPECT_EQ(name, "x");
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the syntax so that everything the builders log is captured.
    TLogCapture log;
    TArgSyntax syntax;
    c.build(syntax);
    EXPECT_THAT(Lines(log), ElementsAreArray(c.log));
    c.check(syntax);
  }
}

}  // namespace
