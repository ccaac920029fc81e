// Raising argument errors of C functions, through the command's sink while a command checks its arguments.
#include "script/lua_argument_error.h"

#include <cstdlib>

#include <lua.hpp>

namespace {

TLuaArgumentErrorSink* g_sink = nullptr;

// The C function running at level 0, or null for a Lua function. Pushing the
// function may grow the stack; an error then is a memory error, which is
// raised instead of the argument error.
lua_CFunction RunningFunction(lua_State* L) {
  lua_Debug info;
  if (lua_getstack(L, 0, &info) == 0 || lua_getinfo(L, "f", &info) == 0) {
    return nullptr;
  }
  const lua_CFunction function = lua_tocfunction(L, -1);
  lua_pop(L, 1);
  return function;
}

}  // namespace

TLuaArgumentErrorSink* SetLuaArgumentErrorSink(TLuaArgumentErrorSink* sink) {
  TLuaArgumentErrorSink* previous = g_sink;
  g_sink = sink;
  return previous;
}

void RaiseLuaArgumentError(lua_State* L, int index, const char* message) {
  TLuaArgumentErrorSink* sink = g_sink;
  if (sink != nullptr && sink->state == L && RunningFunction(L) == sink->checker) {
    lua_pushstring(L, message);  // may raise a memory error, which then goes on unchanged
    sink->raised = true;
    sink->position = index > sink->argumentCount ? sink->argumentCount : index;
    lua_error(L);
  } else {
    luaL_argerror(L, index, message);
  }
  std::abort();  // both raise
}

void RaiseLuaTypeError(lua_State* L, int index, const char* typeName) {
  RaiseLuaArgumentError(L, index, lua_pushfstring(L, "%s expected, got %s", typeName, luaL_typename(L, index)));
}
