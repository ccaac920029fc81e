// The wrapper that keeps C++ exceptions from leaving a C function that Lua calls.
#pragma once

#include "script/lua_scratch.h"

struct lua_State;

// Wraps a C function that Lua calls so that no C++ exception leaves it: an
// exception (out of memory in the engine) becomes Lua's memory error, raised
// once the exception and everything it unwound are gone.
template <int (*kFunction)(lua_State*)>
int LuaMethod(lua_State* L) {
  bool failed = false;
  int results = 0;
  try {
    results = kFunction(L);
  } catch (...) {
    failed = true;
  }
  if (failed) {
    RaiseLuaMemoryError(L);
  }
  return results;
}
