// Reading a field from a script: obj:getInt(T328) in a Lua loop against the
// same loop calling a bare global C function with the same arguments that
// returns a constant. The "ratio" counter is the method's time over the bare call's,
// measured in the same run.
#include "data/narravelle_object.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "script/lua_glue.h"

#include <chrono>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <wx/init.h>

namespace {

constexpr int kCallsPerLoop = 10000;

int BareFunction(lua_State* L) {
  lua_pushinteger(L, 7);
  return 1;
}

// A game with one value, the Lua state on it, the globals "value" and
// "bare", and two compiled loops.
class TScriptBench {
 public:
  TScriptBench() {
    TNarravelleObject root = m_game.GetGameObject();
    TNarravelleObject scene = m_game.CreateObject(kTableScenes, root, kGameFieldScenes);
    TNarravelleObject value = m_game.CreateObject(kTableValues, scene, kSceneFieldValues);
    value.SetInt(kValueFieldValue, 7, kSetModeQuiet);
    InitLua(&m_game, "");
    SetLuaGlobalObject("value", value);
    L = GetLuaState();
    lua_register(L, "bare", BareFunction);
    m_method = Compile("local v = value for i = 1, " + std::to_string(kCallsPerLoop) + " do v:getInt(T328) end");
    m_bare = Compile("local v = value for i = 1, " + std::to_string(kCallsPerLoop) + " do bare(v, T328) end");
  }
  ~TScriptBench() {
    luaL_unref(L, LUA_REGISTRYINDEX, m_method);
    luaL_unref(L, LUA_REGISTRYINDEX, m_bare);
    CloseLua();
  }

  void RunMethodLoop() { Call(m_method); }
  void RunBareLoop() { Call(m_bare); }

 private:
  int Compile(const std::string& code) {
    if (luaL_loadstring(L, code.c_str()) != 0) {
      std::abort();
    }
    return luaL_ref(L, LUA_REGISTRYINDEX);
  }
  void Call(int function) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, function);
    if (lua_pcall(L, 0, 0, 0) != 0) {
      std::abort();
    }
  }

  wxInitializer m_wx;
  TNarravelleGame m_game;
  lua_State* L = nullptr;
  int m_method = LUA_NOREF;
  int m_bare = LUA_NOREF;
};

void BM_GetIntMethod(benchmark::State& state) {
  TScriptBench bench;
  for (auto _ : state) {
    bench.RunMethodLoop();
  }
  state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
}
BENCHMARK(BM_GetIntMethod);

void BM_BareFunction(benchmark::State& state) {
  TScriptBench bench;
  for (auto _ : state) {
    bench.RunBareLoop();
  }
  state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
}
BENCHMARK(BM_BareFunction);

// Both loops in turn, so that the ratio sees the same machine load.
void BM_GetIntMethodOverBareFunction(benchmark::State& state) {
  TScriptBench bench;
  using TClock = std::chrono::steady_clock;
  TClock::duration method{};
  TClock::duration bare{};
  for (auto _ : state) {
    const TClock::time_point start = TClock::now();
    bench.RunMethodLoop();
    const TClock::time_point middle = TClock::now();
    bench.RunBareLoop();
    method += middle - start;
    bare += TClock::now() - middle;
  }
  state.counters["ratio"] = bare.count() > 0 ? double(method.count()) / double(bare.count()) : 0.0;
}
BENCHMARK(BM_GetIntMethodOverBareFunction);

}  // namespace
