// The cost of the script-command framework, each as a ratio against a
// reference measured in the same run:
// - getObject on a three-step path in a Lua loop over ResolveObjectPath on
//   the same path from C++ ("ratio" of BM_GetObjectOverResolve);
// - getTime() in a Lua loop over the same loop calling a bare global C
//   function that reads the same stopwatch ("ratio" of BM_GetTimeOverBare).
#include "data/narravelle_object.h"
#include "data/stopwatch.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "script/lua_glue.h"
#include "script/object_commands.h"
#include "script/object_path.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <wx/init.h>

namespace {

constexpr int kCallsPerLoop = 1000;
constexpr char kPath[] = "Scenes[Hall].T136[Door].T176[Blink]";

int BareTime(lua_State* L) {
  const TStopwatch* timer = GetScriptTimer();
  lua_pushinteger(L, timer != nullptr ? timer->GetElapsed() : 0);
  return 1;
}

TNarravelleObject AddNamed(TNarravelleGame& game, int32_t tableId, TNarravelleObject& parent, int32_t fieldId,
                           const char* name) {
  TNarravelleObject object = game.CreateObject(tableId, parent, fieldId);
  object.SetName(name);
  return object;
}

// A game with the scene Hall, its object Door and the door's animation
// Blink, the Lua state on it and the compiled loops.
class TCommandBench {
 public:
  TCommandBench() {
    TNarravelleObject root = m_game.GetGameObject();
    TNarravelleObject scene = AddNamed(m_game, kTableScenes, root, kGameFieldScenes, "Hall");
    TNarravelleObject door = AddNamed(m_game, kTableObjects, scene, kSceneFieldObjects, "Door");
    AddNamed(m_game, kTableAnimations, door, kObjectFieldAnimations, "Blink");
    InitLua(&m_game, "");
    L = GetLuaState();
    lua_register(L, "bareTime", BareTime);
    const std::string loop = "for i = 1, " + std::to_string(kCallsPerLoop) + " do ";
    m_getObject = Compile(loop + "getObject('" + kPath + "') end");
    m_getTime = Compile(loop + "getTime() end");
    m_bareTime = Compile(loop + "bareTime() end");
    Call(m_getTime);  // the timer exists from here on
    TNarravelleObject found;
    if (!ResolveObjectPath(kPath, found, true) || found.GetName() != "Blink") {
      std::abort();
    }
  }
  ~TCommandBench() {
    for (int function : {m_getObject, m_getTime, m_bareTime}) {
      luaL_unref(L, LUA_REGISTRYINDEX, function);
    }
    CloseLua();
  }

  void RunGetObjectLoop() { Call(m_getObject); }
  void RunResolveLoop() {
    const wxString path(kPath);
    for (int i = 0; i < kCallsPerLoop; ++i) {
      TNarravelleObject found;
      ResolveObjectPath(path, found, true);
      benchmark::DoNotOptimize(found);
    }
  }
  void RunGetTimeLoop() { Call(m_getTime); }
  void RunBareTimeLoop() { Call(m_bareTime); }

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
  int m_getObject = LUA_NOREF;
  int m_getTime = LUA_NOREF;
  int m_bareTime = LUA_NOREF;
};

// Runs both loops in turn, so that the ratio sees the same machine load.
template <void (TCommandBench::*kMeasured)(), void (TCommandBench::*kReference)()>
void RunRatio(benchmark::State& state) {
  TCommandBench bench;
  using TClock = std::chrono::steady_clock;
  TClock::duration measured{};
  TClock::duration reference{};
  for (auto _ : state) {
    const TClock::time_point start = TClock::now();
    (bench.*kMeasured)();
    const TClock::time_point middle = TClock::now();
    (bench.*kReference)();
    measured += middle - start;
    reference += TClock::now() - middle;
  }
  state.counters["ratio"] = reference.count() > 0 ? double(measured.count()) / double(reference.count()) : 0.0;
  // Per call, of the measured loop and of the reference.
  const double calls = double(std::max<int64_t>(state.iterations(), 1)) * kCallsPerLoop;
  state.counters["measured_us"] = std::chrono::duration<double, std::micro>(measured).count() / calls;
  state.counters["reference_us"] = std::chrono::duration<double, std::micro>(reference).count() / calls;
  state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
}

void BM_GetObjectOverResolve(benchmark::State& state) {
  RunRatio<&TCommandBench::RunGetObjectLoop, &TCommandBench::RunResolveLoop>(state);
}
BENCHMARK(BM_GetObjectOverResolve);

void BM_GetTimeOverBare(benchmark::State& state) {
  RunRatio<&TCommandBench::RunGetTimeLoop, &TCommandBench::RunBareTimeLoop>(state);
}
BENCHMARK(BM_GetTimeOverBare);

}  // namespace
