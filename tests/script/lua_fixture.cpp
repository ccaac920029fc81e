/*
 * Builds a small game project, starts a Lua state on it and lets tests evaluate expressions, run
 * script text and read the log. Records are added from parent to child, since each needs its owner
 * first. The larger fixture runs the smaller one's set-up before its own, because its records hang
 * under that scene and its globals need the state. Both clear the log last, so a test sees its own
 * messages.
 */
#include "lua_fixture.h"

#include "schema/field_ids.h"
#include "schema/table_ids.h"
#include "script/lua_glue.h"
#include "support/game_records.h"

#include <lua.hpp>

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
  // Text that does not compile is not called; either way a failure leaves its message on top of
  // the stack.
  if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    result = std::string("error: ") + lua_tostring(L, -1);
  } else {
    result = lua_tostring(L, -1);
  }
  // The result is copied by now. Resetting the top drops it from the stack, so repeated calls
  // leave nothing behind.
  lua_settop(L, top);
  return result;
}

void TLuaTest::Run(const std::string& code) {
  // Compared as a difference, so errors logged earlier do not fail this run.
  const size_t errorsBefore = m_log.Errors().size();
  RunLuaString(wxString::FromUTF8(code));
  EXPECT_EQ(m_log.Errors().size(), errorsBefore) << code << "\n"
                                                 << (m_log.Errors().empty() ? "" : m_log.Errors().back());
}

namespace {

// Sorting makes the output repeatable, as pairs has no fixed order: {b=1, a={2}} gives
// {a={1=2},b=1}. A table that contains itself would recurse without end.
const char kShowFunction[] = R"(
function show(v)
  if type(v) ~= "table" then return tostring(v) end
  local keys = {}
  for k in pairs(v) do keys[#keys + 1] = k end
  table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
  local parts = {}
  for _, k in ipairs(keys) do parts[#parts + 1] = tostring(k) .. "=" .. show(v[k]) end
  return "{" .. table.concat(parts, ",") .. "}"
end)";

}  // namespace

void TLuaObjectTest::SetUp() {
  TLuaTest::SetUp();
  m_door = AddRecord(m_game, kTableObjects, m_scene, kSceneFieldObjects, "Door");
  m_blink = AddRecord(m_game, kTableAnimations, m_door, kObjectFieldAnimations, "Blink");
  const TNarravelleObject floor = AddRecord(m_game, kTableWaySystems, m_scene, kSceneFieldWaySystems, "Floor");
  for (int i = 0; i < 3; ++i) {
    m_points[i] = AddRecord(m_game, kTablePoints, floor, kWaySystemFieldPoints, wxString::Format("P%d", i + 1));
  }
  const TNarravelleObject container =
      AddRecord(m_game, kTableParticleContainers, m_game.GetGameObject(), kGameFieldParticleContainers, "Fire");
  m_sparks = AddRecord(m_game, kTableParticles, container, kParticleContainerFieldParticles, "Sparks");
  // A float holds 0.5 exactly, so no rounding digits appear when a script prints the rate.
  m_sparks.SetFloat(kParticleFieldRate, 0.5f, kSetModeChanged);
  Run(kShowFunction);
  SetLuaGlobalObject("hall", m_scene);
  SetLuaGlobalObject("door", m_door);
  SetLuaGlobalObject("blink", m_blink);
  SetLuaGlobalObject("sparks", m_sparks);
  for (int i = 0; i < 3; ++i) {
    SetLuaGlobalObject(wxString::Format("p%d", i + 1), m_points[i]);
  }
  m_log.Clear();
}

std::vector<std::string> TLuaObjectTest::LogLines() const {
  std::vector<std::string> lines;
  for (const TLogCapture::TEntry& entry : m_log.GetEntries()) {
    const char* level = entry.level == wxLOG_Error ? "E: " : entry.level == wxLOG_Warning ? "W: " : "I: ";
    lines.push_back(level + entry.text);
  }
  return lines;
}
