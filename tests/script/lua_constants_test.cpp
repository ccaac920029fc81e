/*
 * Checks the global names a fresh Lua state offers to scripts: ids, constants, objects and the
 * user directory. Most values are read back with Eval, which returns text, so numbers and objects
 * are compared in their printed form. The last test covers the set of built-in names, a record of
 * the globals taken at one moment, which later script variables stay out of until it is recorded
 * again.
 */
#include "lua_fixture.h"
#include "script/lua_glue.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using LuaGlobals = TLuaTest;

TEST_F(LuaGlobals, ScriptsSeeIdsTablesAndConstants) {
  struct TCase {
    const char* expression;
    const char* value;
  };
  // The names are part of what scripts rely on, so each must stay exactly as spelled, including
  // eSandardActionWithIndividual. A nil row proves that a name does not exist: T100 and T744 lie
  // just outside the range of ids.
  const TCase cases[] = {
      // Field and tag ids, from the first to the last with a global.
      {"T101", "101"},
      {"T469", "469"},
      {"T743", "743"},
      {"T100", "nil"},
      {"T744", "nil"},
      // Table ids.
      {"eGame", "-1"},
      {"eCharacters", "0"},
      {"eScenes", "4"},
      {"eScriptVariables", "34"},
      {"eModels", "35"},
      // One or two constants of each group, with the ends of the gaps.
      {"eTransparencyUndefined", "-1"},
      {"eTransparencyAlpha", "2"},
      {"eExecutionTypeFixtureDropped", "3"},
      {"eExecutionTypeCalledByOtherAction", "5"},
      {"eExecutionTypeLeftMouseClickIm", "7"},
      {"eExecutionTypeLeftMouseDblClick", "12"},
      {"eExecutionTypeFixtureDroppedImOther", "28"},
      {"eAtBeginningOfScene", "31"},
      {"eAtEndOfScene", "32"},
      {"eReplayRandom", "2"},
      {"eButtonGive", "2"},
      {"eButtonCommandInGroup", "6"},
      {"eUseOnObjects", "2"},
      {"eDialogReturnToEnd", "2"},
      {"eSandardActionWithIndividual", "4"},
      {"eStandardActionWithIndividual", "nil"},
      {"eTriLinearInterpolation", "2"},
      {"eMultipleContainers", "2"},
      {"eSetStdCommandOnSuccess", "2"},
      {"eOnlyTextOutput", "2"},
      {"eDrawActionTextAtRect", "2"},
      {"eDisableInteractionAlways", "2"},
      {"eFadeIn", "1"},
      {"eTunnelEffect", "7"},
      {"eInterfaceDisplacementRelative", "5"},
      {"eScriptTypeDefinition", "1"},
      {"eAlignCenteredWithLeftPos", "5"},
      {"eSpeechVolume", "2"},
      {"eEvtMouseMove", "1"},
      {"eEvtMouseWheelDown", "13"},
      // Objects and values.
      {"emptyObject", "---Empty---"},
      {"emptyObject:isEmpty()", "true"},
      {"game", "Lamplight (-1,1)"},
      {"game:isEmpty()", "false"},
      {"game:getId().tableId", "-1"},
      {"game:getId().id", "1"},
      {"DIVIDING_POINT.x", "-10000"},
      {"DIVIDING_POINT.y", "-10000"},
      {"localAppDir", "nil"},
      {"currentAction", "nil"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
  }
}

TEST_F(LuaGlobals, ExecutionTypesWithoutConstantStayUnnamed) {
  // Walks all globals and counts names starting with eExecutionType whose value is 4, 8 to 11, 29
  // or 30. The small table serves as a set: indexing it with another value gives nil. Searching by
  // value finds such a constant whatever the rest of its name.
  Run("unnamed = 0\n"
      "for name, value in pairs(_G) do\n"
      "  if name:find('^eExecutionType') and ({[4]=1, [8]=1, [9]=1, [10]=1, [11]=1, [29]=1, [30]=1})[value] then\n"
      "    unnamed = unnamed + 1\n"
      "  end\n"
      "end");
  EXPECT_EQ(Eval("unnamed"), "0");
}

TEST_F(LuaGlobals, GlobalsAreOrdinaryValuesScriptsMayChange) {
  Run("eFadeIn = 9\nDIVIDING_POINT.x = 5");
  EXPECT_EQ(Eval("eFadeIn"), "9");
  EXPECT_EQ(Eval("DIVIDING_POINT.x"), "5");
  // rawequal compares identity and bypasses any __eq metamethod, so this shows two separate
  // userdata.
  EXPECT_EQ(Eval("rawequal(game, emptyObject)"), "false");
}

TEST_F(LuaGlobals, LocalAppDirHoldsTheUserDirectoryInUtf8) {
  InitLua(&m_game, wxString::FromUTF8("/home/jörg/.local/share/lamplight"));
  EXPECT_EQ(Eval("localAppDir"), "/home/jörg/.local/share/lamplight");
  // The # operator counts bytes: the path has 33 characters, and the ö takes two bytes in UTF-8,
  // which makes 34.
  EXPECT_EQ(Eval("#localAppDir"), "34");
}

TEST_F(LuaGlobals, OnlyGlobalsOfTheStartAreBuiltIn) {
  // Adds a global with a number as its key too, to show that recording copes with keys that are
  // not strings.
  Run("scriptValue = 1\n_G[7] = true");
  for (const char* name : {"print", "game", "emptyObject", "T101", "eModels", "DIVIDING_POINT", "io", "string"}) {
    EXPECT_TRUE(IsBuiltInLuaGlobal(wxString(name))) << name;
  }
  EXPECT_FALSE(IsBuiltInLuaGlobal(wxString("scriptValue")));
  EXPECT_FALSE(IsBuiltInLuaGlobal(wxString("7")));
  EXPECT_FALSE(IsBuiltInLuaGlobal(wxString("localAppDir")));

  // Takes the globals as they are now, so the script's own variables become built-in from here on.
  // The number key 7 is then found under its text "7".
  RecordBuiltInLuaGlobals();
  // This overload takes the length of the name separately; "scriptValue" has 11 characters.
  EXPECT_TRUE(IsBuiltInLuaGlobal("scriptValue", 11));
  EXPECT_TRUE(IsBuiltInLuaGlobal(wxString("7")));

  // A new state starts with a new set.
  InitLua(&m_game, "");
  EXPECT_FALSE(IsBuiltInLuaGlobal(wxString("scriptValue")));
  EXPECT_TRUE(IsBuiltInLuaGlobal(wxString("print")));
}

}  // namespace
