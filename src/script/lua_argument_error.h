// Argument errors of C functions that Lua calls, and the sink through which a command raises them in its own name.
#pragma once

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

// Argument errors of C functions that Lua calls. A script command checks its
// arguments inside a protected call of its own (see command.h), where Lua's
// standard argument error would name no function and unwind past the C++
// objects the command holds. While a command checks its arguments it installs
// a sink: an argument error raised by the command's checking function itself
// is handed to the sink, and the command raises it in its own name once it has
// freed what it holds. Everywhere else (methods, metamethods, script code that
// runs in between) the standard error is raised at once. Main thread only.

struct TLuaArgumentErrorSink {
  lua_State* state = nullptr;
  // The C function that checks the arguments (the command's protected part).
  lua_CFunction checker = nullptr;
  // Arguments of the call; an error at a stack position above them (a value
  // read out of the flags table) names the last argument, the flags table.
  int argumentCount = 0;
  // Set when an error was handed over: its argument position. The message is
  // the error object.
  bool raised = false;
  int position = 0;
};

// Installs sink (null for none) and answers the one installed before, which
// the caller puts back once its protected call has returned.
TLuaArgumentErrorSink* SetLuaArgumentErrorSink(TLuaArgumentErrorSink* sink);

// Lua's standard argument error, "bad argument #index to '<function>'
// (message)", or, inside a command's checking, the hand-over to its sink.
[[noreturn]] void RaiseLuaArgumentError(lua_State* L, int index, const char* message);
// The same with the message "<typeName> expected, got <type of the value>".
[[noreturn]] void RaiseLuaTypeError(lua_State* L, int index, const char* typeName);
