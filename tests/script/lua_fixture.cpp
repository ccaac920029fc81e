#include "lua_fixture.h"

#include <lua.hpp>

#include "schema/field_ids.h"
#include "schema/table_ids.h"
#include "script/lua_glue.h"
#include "support/game_records.h"

void TLuaTest::SetUp() {
  m_game.GetGameObject().SetName("Lamplight");
  m_scene = AddRecord(m_game, kTableScenes, m_game.GetGameObject(), kGameFieldScenes, "Hall");
  InitLua(&m_game, "");
  m_log.Clear();
}

void TLuaTest::TearDown() { CloseLua(); }

lua_State* TLuaTest::State() const { return GetLuaState(); }

std::string TLuaTest::Eval(const std::string& expression) {
  lua_State* L = GetLuaState();
  const int top = lua_gettop(L);
  const std::string code = "return tostring(" + expression + ")";
  std::string result;
  if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    result = std::string("error: ") + lua_tostring(L, -1);
  } else {
    result = lua_tostring(L, -1);
  }
  lua_settop(L, top);
  return result;
}

void TLuaTest::Run(const std::string& code) {
  const size_t errorsBefore = m_log.Errors().size();
  RunLuaString(wxString::FromUTF8(code));
  EXPECT_EQ(m_log.Errors().size(), errorsBefore) << code << "\n"
                                                 << (m_log.Errors().empty() ? "" : m_log.Errors().back());
}
