// The memory and time bounds of the game's scripts. The hook raises its error
// inside Lua, where the glue's protected call catches it; after raising it
// runs at every instruction, so that a script which catches the error with
// pcall and goes on is ended at its next instruction outside the pcall.
#include "script/lua_limits.h"

#include "data/stopwatch.h"

#include <atomic>
#include <cstdlib>

#include <lua.hpp>

namespace {

// Instructions between two runs of the hook: the clock is read this often.
constexpr int kHookInstructions = 2000;
// Runs of the hook between two questions to the quit poll.
constexpr uint32_t kPollEvery = 128;

std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the stop request is set in a signal handler");

TLuaLimits g_limits;
TLuaQuitPoll g_quitPoll = nullptr;
uint64_t g_memoryInUse = 0;
bool g_memoryLimitReached = false;
uint64_t g_memoryRefusals = 0;
// Room above the limit while the glue collects garbage.
uint64_t g_memoryMargin = 0;
constexpr uint64_t kCollectionMargin = 1024 * 1024;
bool g_memoryLimitReported = false;

// Depth of the engine's calls into Lua and the start of the outermost one.
int g_callDepth = 0;
int64_t g_callStart = 0;
uint32_t g_hookRuns = 0;

void WatchHook(lua_State* L, lua_Debug* /*debug*/) {
  if (!g_stopRequested.load(std::memory_order_relaxed) && g_quitPoll != nullptr && ++g_hookRuns % kPollEvery == 0 &&
      g_quitPoll()) {
    RequestLuaStop();
  }
  if (g_stopRequested.load(std::memory_order_relaxed)) {
    lua_sethook(L, WatchHook, LUA_MASKCOUNT, 1);
    luaL_error(L, "the script was stopped because the player quits");
    return;
  }
  const int64_t limit = g_limits.timeLimitMs;
  if (g_callDepth > 0 && limit > 0 && TStopwatch::Now() - g_callStart > limit) {
    lua_sethook(L, WatchHook, LUA_MASKCOUNT, 1);
    luaL_error(L, "the script ran longer than the limit of %d ms", int(limit));
    return;
  }
  // A thread left on every instruction by an earlier call that ran too long.
  if (lua_gethookcount(L) != kHookInstructions) {
    lua_sethook(L, WatchHook, LUA_MASKCOUNT, kHookInstructions);
  }
}

}  // namespace

void SetLuaLimits(const TLuaLimits& limits) { g_limits = limits; }

TLuaLimits GetLuaLimits() { return g_limits; }

void RequestLuaStop() { g_stopRequested.store(true, std::memory_order_relaxed); }

bool IsLuaStopRequested() { return g_stopRequested.load(std::memory_order_relaxed); }

void ClearLuaStopRequest() { g_stopRequested.store(false, std::memory_order_relaxed); }

void SetLuaQuitPoll(TLuaQuitPoll poll) { g_quitPoll = poll; }

void* LimitedLuaAlloc(void* /*userData*/, void* block, size_t oldSize, size_t newSize) {
  if (newSize == 0) {
    free(block);
    g_memoryInUse -= oldSize;
    return nullptr;
  }
  const uint64_t limit = g_limits.memoryLimit == 0 ? 0 : g_limits.memoryLimit + g_memoryMargin;
  if (newSize > oldSize && limit != 0 && (newSize - oldSize > limit || g_memoryInUse + (newSize - oldSize) > limit)) {
    g_memoryLimitReached = true;
    ++g_memoryRefusals;
    return nullptr;
  }
  void* moved = realloc(block, newSize);
  if (moved != nullptr) {
    g_memoryInUse = g_memoryInUse - oldSize + newSize;
  }
  return moved;
}

uint64_t GetLuaMemoryInUse() { return g_memoryInUse; }

uint64_t GetLuaMemoryRefusals() { return g_memoryRefusals; }

namespace {
int CollectProtected(lua_State* L) {
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
}  // namespace

void CollectLuaGarbage(lua_State* L) {
  const int top = lua_gettop(L);
  g_memoryMargin = kCollectionMargin;
  lua_cpcall(L, CollectProtected, nullptr);
  g_memoryMargin = 0;
  lua_settop(L, top);
}

bool TakeLuaMemoryLimitReport() {
  if (!g_memoryLimitReached || g_memoryLimitReported) {
    return false;
  }
  g_memoryLimitReported = true;
  return true;
}

void ResetLuaLimitReports() {
  g_memoryLimitReached = false;
  g_memoryLimitReported = false;
}

void InstallLuaWatch(lua_State* L) { lua_sethook(L, WatchHook, LUA_MASKCOUNT, kHookInstructions); }

TLuaCallWatch::TLuaCallWatch(lua_State* L) {
  if (g_callDepth++ == 0) {
    g_callStart = TStopwatch::Now();
    // The main thread may still run the hook at every instruction after an
    // earlier call ran too long. A hook of someone else's stays.
    if (lua_gethook(L) == WatchHook && lua_gethookcount(L) != kHookInstructions) {
      lua_sethook(L, WatchHook, LUA_MASKCOUNT, kHookInstructions);
    }
  }
}

TLuaCallWatch::~TLuaCallWatch() { --g_callDepth; }
