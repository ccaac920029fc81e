// The scratch storage of C++ values that Lua C functions hold across calls that may raise.
#include "script/lua_scratch.h"

#include <cstdlib>
#include <vector>

#include <lua.hpp>

namespace {

std::vector<std::unique_ptr<TLuaScratchEntry>> g_scratch;

}  // namespace

size_t LuaScratchMark() { return g_scratch.size(); }

void ReleaseLuaScratch(size_t mark) {
  // One at a time from the back: a destructor never sees a half-shrunk list.
  while (g_scratch.size() > mark) {
    std::unique_ptr<TLuaScratchEntry> entry = std::move(g_scratch.back());
    g_scratch.pop_back();
  }
}

bool AddLuaScratch(std::unique_ptr<TLuaScratchEntry> entry) noexcept {
  try {
    g_scratch.push_back(std::move(entry));
    return true;
  } catch (...) {
    return false;
  }
}

void RaiseLuaMemoryError(lua_State* L) {
  lua_pushliteral(L, "not enough memory");
  lua_error(L);
  std::abort();  // lua_error does not return
}
