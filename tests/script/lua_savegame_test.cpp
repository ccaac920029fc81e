// The scripts' globals stored as rows of the ScriptVariables table and set
// again from them, as savegames keep them.
#include "script/lua_savegame.h"

#include "lua_fixture.h"
#include "schema/field_ids.h"
#include "schema/table_ids.h"
#include "script/command.h"
#include "script/lua_glue.h"
#include "script/player_commands.h"

#include <clocale>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

namespace {

// Looks at the stored rows directly, so a test can check what was saved apart from what a restore
// makes of it, and can add rows that saving would not write.
class LuaSavegame : public TLuaObjectTest {
 protected:
  // The rows of table 34 that are globals, by name.
  std::multiset<std::string> GlobalRowNames() const {
    // A multiset keeps duplicates, so a global that was stored twice fails the comparison.
    std::multiset<std::string> names;
    TObjectList rows;
    m_game.GetObjects(kTableScriptVariables, rows, false);
    for (const auto& row : rows) {
      // Table entries are rows of the same database table; only this flag tells them from globals.
      if (row->GetBool(kScriptVariableFieldGlobal)) {
        names.insert(row->GetName().utf8_string());
      }
    }
    return names;
  }
  // Counts entries of tables as well as globals.
  int32_t RowCount() const { return m_game.GetObjectCount(kTableScriptVariables); }
  TNarravelleObject GlobalRow(const std::string& name) const {
    TObjectList rows;
    m_game.GetObjects(kTableScriptVariables, rows, false);
    for (const auto& row : rows) {
      if (row->GetBool(kScriptVariableFieldGlobal) && row->GetName().utf8_string() == name) {
        return *row;
      }
    }
    // An unknown name gives an empty object, which also ends loops that walk down from a global.
    return TNarravelleObject();
  }
  // A row as a crafted savegame could hold it; parent empty for a global.
  TNarravelleObject AddRow(const TNarravelleObject& parent, const std::string& name, int keyType, int valueType,
                           const std::string& value) {
    // A global row has no parent, while an entry is created inside its parent's list of children.
    // The flag set below follows the same distinction.
    TNarravelleObject row = parent.IsEmpty()
                                ? m_game.CreateSaveGameObject(kTableScriptVariables, TNarravelleObject())
                                : m_game.CreateObject(kTableScriptVariables, parent, kScriptVariableFieldChildren);
    row.SetName(wxString::FromUTF8(name));
    row.SetInt(kScriptVariableFieldKeyType, keyType, kSetModeChanged);
    row.SetInt(kScriptVariableFieldValueType, valueType, kSetModeChanged);
    row.SetString(kScriptVariableFieldValue, wxString::FromUTF8(value), kSetModeChanged);
    row.SetBool(kScriptVariableFieldGlobal, parent.IsEmpty(), kSetModeChanged);
    return row;
  }
};

TEST_F(LuaSavegame, StorableGlobalsComeBackAndOthersAreLeftAlone) {
  Run(R"(n = 0.1; s = "ä"; b = true; t = {1, 2, {x = 1}}; f = function() return "saved" end; o = game
         tmp = {_temporary_ = true, keep = 1}; _G[5] = "v"; z = false)");
  SaveLuaVariables(m_game);
  // The function, the game object and the table marked _temporary_ are missing, and the number key
  // 5 is stored under the name "5".
  EXPECT_EQ(GlobalRowNames(), (std::multiset<std::string>{"5", "b", "n", "s", "t", "z"}));
  EXPECT_EQ(GlobalRow("n").GetString(kScriptVariableFieldValue), "0.1");
  EXPECT_EQ(GlobalRow("5").GetInt(kScriptVariableFieldKeyType), LUA_TNUMBER);
  // Only direct entries count: 1, 2 and the inner table, whose x belongs to the inner table's own
  // row.
  EXPECT_EQ(GlobalRow("t").GetListCount(kScriptVariableFieldChildren), 3);

  // Clears the stored globals so that their values can only come from the rows, and gives f and o
  // new values that the restore must not touch.
  Run(R"(n, s, b, t, tmp, z = nil, nil, nil, nil, nil, nil; _G[5] = nil
         f = function() return "current" end; o = 7)");
  RestoreLuaVariables(m_game);
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"n == 0.1", "true"},
      {"s", "ä"},
      {"b", "true"},
      {"z", "false"},
      {"show(t)", "{1=1,2=2,3={x=1}}"},
      {"_G['5']", "v"},
      {"rawget(_G, 5)", "nil"},
      {"f()", "current"},
      {"o", "7"},
      {"tmp", "nil"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
  }
  // Values that cannot be stored are left out without a warning.
  EXPECT_TRUE(m_log.Warnings().empty());
}

TEST_F(LuaSavegame, NumberKeysAreTruncatedAndClampedAndTheLaterEntryWins) {
  // Keys are cut toward zero and held in the 32-bit range: -2.7 becomes -2 and 1e12 becomes
  // 2147483647. Both 1 and 1.5 become 1, so two rows share that name.
  Run(R"(t = {[1] = "a", [1.5] = "b", [1e12] = "big", [-1e12] = "small", [-2.7] = "neg"})");
  SaveLuaVariables(m_game);
  std::multiset<std::string> names;
  std::string lastValueOfOne;
  TObjectList entries;
  GlobalRow("t").GetLinkedObjects(kScriptVariableFieldChildren, kSortStored, entries);
  for (const auto& entry : entries) {
    names.insert(entry->GetName().utf8_string());
    // Lua does not promise an order for walking a table, so whether "a" or "b" comes last is read
    // from the stored rows instead of being fixed here.
    if (entry->GetName() == "1") {
      lastValueOfOne = entry->GetString(kScriptVariableFieldValue).utf8_string();
    }
  }
  EXPECT_EQ(names, (std::multiset<std::string>{"-2", "-2147483648", "1", "1", "2147483647"}));
  Run("t = nil");
  RestoreLuaVariables(m_game);
  EXPECT_EQ(Eval("t[1]"), lastValueOfOne);
  EXPECT_EQ(Eval("t[2147483647]"), "big");
  EXPECT_EQ(Eval("t[-2]"), "neg");
}

TEST_F(LuaSavegame, ASelfContainingTableStopsAtTenLevelsWithOneWarningNamingTheGlobal) {
  Run("a = {}; a.a = a; a.n = 1");
  SaveLuaVariables(m_game);
  int levels = 0;
  // Follows the entry "a" from row to row; next stays empty when a row has no such entry, which
  // ends the loop.
  for (TNarravelleObject row = GlobalRow("a"); !row.IsEmpty();) {
    ++levels;
    TNarravelleObject next;
    row.FindLinkedObject("a", kScriptVariableFieldChildren, next);
    row = next;
  }
  EXPECT_EQ(levels, 10);
  ASSERT_EQ(m_log.Warnings().size(), 1u);
  EXPECT_NE(m_log.Warnings()[0].find("'a'"), std::string::npos);
  EXPECT_NE(m_log.Warnings()[0].find("more than 10 nested levels"), std::string::npos);

  Run("a = nil");
  RestoreLuaVariables(m_game);
  // The ninth table still has its n. The tenth is there but empty, since its entries would be an
  // eleventh level.
  EXPECT_EQ(Eval("a.a.a.a.a.a.a.a.a.n"), "1");
  EXPECT_EQ(Eval("next(a.a.a.a.a.a.a.a.a.a)"), "nil");
}

TEST_F(LuaSavegame, EachSaveStartsFromAnEmptyTable) {
  Run("x = 1; y = {1, 2}");
  SaveLuaVariables(m_game);
  const int32_t firstCount = RowCount();
  // The restore leaves the rows in place, so the second save would double them if it did not empty
  // the table first.
  RestoreLuaVariables(m_game);
  SaveLuaVariables(m_game);
  EXPECT_EQ(RowCount(), firstCount);
  // The row of x from the earlier save must go too, or the restore would bring the removed global
  // back.
  Run("x = nil");
  SaveLuaVariables(m_game);
  RestoreLuaVariables(m_game);
  EXPECT_EQ(Eval("x"), "nil");
  EXPECT_EQ(RowCount(), firstCount - 1);
}

TEST_F(LuaSavegame, CraftedRowsAreSkippedWithoutHarm) {
  // The player's commands are built-in globals too.
  RegisterPlayerCommands(&m_game, "");
  // A cycle in the entry links, a chain far deeper than any save, a row that
  // names a command or a library function, numbers that do not read, unknown types, and good rows
  // among them.
  const TNarravelleObject cycle = AddRow({}, "cycle", LUA_TSTRING, LUA_TTABLE, "");
  TNarravelleObject inner = AddRow(cycle, "inner", LUA_TSTRING, LUA_TTABLE, "");
  TObjectList back;
  back.Append(cycle);
  // Closes the cycle: cycle contains inner, and inner lists cycle as its entry. The restore ends
  // it by leaving inner empty.
  inner.SetLinkedObjects(kScriptVariableFieldChildren, back, false);
  TNarravelleObject deep = AddRow({}, "deep", LUA_TSTRING, LUA_TTABLE, "");
  // A restore that followed every level would go 10000 deep; it stops at ten, so the ninth d is an
  // empty table.
  for (int i = 0; i < 10000; ++i) {
    deep = AddRow(deep, "d", LUA_TSTRING, LUA_TTABLE, "");
  }
  AddRow({}, "startAction", LUA_TSTRING, LUA_TSTRING, "replaced");
  AddRow({}, "getObject", LUA_TSTRING, LUA_TSTRING, "replaced");
  AddRow({}, "print", LUA_TSTRING, LUA_TTABLE, "");
  AddRow({}, "game", LUA_TSTRING, LUA_TNUMBER, "1");
  // A number must read to its end: "1x" and "0,5" are skipped whole instead of giving 1 or 0.
  AddRow({}, "bad", LUA_TSTRING, LUA_TNUMBER, "1x");
  AddRow({}, "comma", LUA_TSTRING, LUA_TNUMBER, "0,5");
  AddRow({}, "odd", LUA_TSTRING, 99, "1");
  const TNarravelleObject keys = AddRow({}, "keys", LUA_TSTRING, LUA_TTABLE, "");
  AddRow(keys, "2x", LUA_TNUMBER, LUA_TSTRING, "badkey");
  AddRow(keys, "3", LUA_TNUMBER, LUA_TSTRING, "three");
  AddRow(keys, "k", LUA_TBOOLEAN, LUA_TSTRING, "boolkey");
  AddRow({}, "good", LUA_TSTRING, LUA_TSTRING, "kept");
  // Set before the restore, so that a skipped row shows as the old value left in place.
  Run("bad = 'before'");

  RestoreLuaVariables(m_game);
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"type(startAction)", "function"},
      {"type(getObject)", "function"},
      {"type(print)", "function"},
      {"type(game)", "userdata"},
      {"bad", "before"},
      {"comma", "nil"},
      {"odd", "nil"},
      {"keys[3]", "three"},
      {"next(keys, 3)", "nil"},
      {"good", "kept"},
      {"type(cycle.inner)", "table"},
      {"next(cycle.inner)", "nil"},
      {"type(deep.d.d.d.d.d.d.d.d)", "table"},
      {"next(deep.d.d.d.d.d.d.d.d.d)", "nil"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
  }
  EXPECT_TRUE(m_log.Errors().empty());
  // The commands were registered with a pointer to m_game, so this runs while that object still
  // exists.
  ShutdownScriptSystem();
}

TEST_F(LuaSavegame, ScriptErrorsInMetamethodsAreLoggedAndTheRestGoesOn) {
  // A table whose "_temporary_" lookup raises is left out; a strict
  // globals table that refuses new globals refuses only those.
  Run(R"(strict = setmetatable({}, {__index = function() error("no such field") end}); plain = 3)");
  SaveLuaVariables(m_game);
  EXPECT_EQ(GlobalRowNames(), (std::multiset<std::string>{"plain"}));
  ASSERT_EQ(m_log.Warnings().size(), 1u);
  EXPECT_NE(m_log.Warnings()[0].find("no such field"), std::string::npos);

  // Added by hand, as the save above had no such global; the metatable below refuses it.
  AddRow({}, "newGlobal", LUA_TSTRING, LUA_TNUMBER, "5");
  // Lua calls __newindex only for keys that are absent. Since plain already exists as 0, its
  // restore does not pass through the function, while newGlobal does and raises.
  Run(R"(plain = 0
         setmetatable(_G, {__newindex = function(t, k, v)
           if k == "newGlobal" then error("undeclared " .. k) end
           rawset(t, k, v)
         end}))");
  // Removes the warning of the save, so the count below covers the restore alone.
  m_log.Clear();
  RestoreLuaVariables(m_game);
  EXPECT_EQ(Eval("plain"), "3");
  EXPECT_EQ(Eval("rawget(_G, 'newGlobal')"), "nil");
  ASSERT_EQ(m_log.Warnings().size(), 1u);
  EXPECT_NE(m_log.Warnings()[0].find("undeclared newGlobal"), std::string::npos);
}

TEST_F(LuaSavegame, NumbersAreWrittenAndReadInTheCLocale) {
  // The same locale is spelled differently between systems; the first one that is installed is
  // used. A failed setlocale changes nothing.
  const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"};
  bool switched = false;
  for (const char* name : commaLocales) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      switched = true;
      break;
    }
  }
  ASSERT_TRUE(switched) << "no decimal-comma locale is installed";
  Run("half = 0.5; t = {[2] = 1.25}");
  SaveLuaVariables(m_game);
  const std::string stored = GlobalRow("half").GetString(kScriptVariableFieldValue).utf8_string();
  Run("half = nil; t = nil");
  RestoreLuaVariables(m_game);
  const std::string restored = Eval("half == 0.5 and t[2] == 1.25");
  // The locale holds for the whole process, so it is put back before the results are compared and
  // before other tests run.
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(stored, "0.5");
  EXPECT_EQ(restored, "true");
}

TEST_F(LuaSavegame, WithoutALuaStateTheTableIsStillEmptied) {
  Run("x = 1");
  SaveLuaVariables(m_game);
  ASSERT_GT(RowCount(), 0);
  CloseLua();
  // With no state there is nothing to store, but the old rows still go, so x = 1 does not linger
  // in the table.
  SaveLuaVariables(m_game);
  RestoreLuaVariables(m_game);
  EXPECT_EQ(RowCount(), 0);
}

}  // namespace
