// The memory and time bounds of the game's scripts.
#pragma once

#include "data/player_settings.h"

#include <cstddef>
#include <cstdint>

struct lua_State;

// The bounds that keep the game's scripts, which are downloaded content, from
// hanging the player or taking all its memory. The state's allocator refuses
// what would pass the memory limit (Lua raises "not enough memory"); a count
// hook, run every few thousand Lua instructions, ends the running script with
// a Lua error once a quit is requested or once the engine's call into Lua has
// run longer than the time limit. Time is the stopwatch clock's, so tests
// advance it by hand. Main thread only, except RequestLuaStop.

struct TLuaLimits {
  // The longest one call from the engine into Lua (script text, a handler, a
  // hook, a console command) may run, in ms; 0 is no limit.
  int64_t timeLimitMs = kDefaultScriptTimeLimitMs;
  // The most bytes the state may hold; 0 is no limit.
  uint64_t memoryLimit = kDefaultScriptMemoryLimit;
};

// Take effect at once, for the running state as well.
void SetLuaLimits(const TLuaLimits& limits);
TLuaLimits GetLuaLimits();

// A quit was requested: the running script and every later one end at their
// next check. Safe in a signal handler.
void RequestLuaStop();
bool IsLuaStopRequested();
// Lets scripts run again (tests, a process that goes on without quitting).
void ClearLuaStopRequest();

// Asked every few hundred thousand Lua instructions whether the user asked to
// quit (the window's close), since no frame runs while a script does; true
// requests the stop. Null asks nothing.
using TLuaQuitPoll = bool (*)();
void SetLuaQuitPoll(TLuaQuitPoll poll);

// For the glue. The allocator of the state (its user data is unused).
void* LimitedLuaAlloc(void* userData, void* block, size_t oldSize, size_t newSize);
// Bytes the state holds now.
uint64_t GetLuaMemoryInUse();
// How many blocks the allocator refused for the limit so far.
uint64_t GetLuaMemoryRefusals();
// A full garbage collection after a refusal, in a protected call and with a
// little room above the limit: Lua 5.1 collects only as it allocates, so a
// state left full of a failed script's garbage would refuse every later
// script.
void CollectLuaGarbage(lua_State* L);
// True once after the allocator first refused a block for the limit, until
// ResetLuaLimitReports.
bool TakeLuaMemoryLimitReport();
// Forgets the memory report, for a new state.
void ResetLuaLimitReports();
// Installs the count hook on a new state.
void InstallLuaWatch(lua_State* L);

// Brackets one call of the engine into Lua: the outermost one starts the
// clock of the time limit; calls nested in it (a handler that a command of a
// running script sets off) run on the outer one's time.
class TLuaCallWatch {
 public:
  explicit TLuaCallWatch(lua_State* L);
  ~TLuaCallWatch();
  TLuaCallWatch(const TLuaCallWatch&) = delete;
  TLuaCallWatch& operator=(const TLuaCallWatch&) = delete;
};
