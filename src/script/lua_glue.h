// The one Lua state of the game's scripts and the glue through which the engine runs script text, handlers and hooks.
#pragma once

#include "data/geometry.h"

#include <cstddef>
#include <cstdint>

#include <wx/string.h>

struct lua_State;
class TNarravelle;
class TNarravelleObject;

// The one Lua state of the game's scripts and the glue through which the
// engine runs script text and calls the scripts' event handlers and hook
// functions. The engine keeps no references to Lua values: a handler or hook
// is the name of a global function, looked up at every call. Scripts are
// downloaded content: whatever they do is logged and never ends the process.
// Main thread only.
//
// Rules for all code of this library and for every C function Lua calls
// (commands, methods, metamethods, library replacements):
// - Lua errors unwind by longjmp, which runs no C++ destructor, and almost
//   any Lua call can raise (every allocation may run the collector, whose
//   finalisers may raise). In a frame that an error can cross, no C++ object
//   with a destructor may be alive: a handle left in its master's list
//   corrupts memory later. Build such objects in the outermost engine frame,
//   in memory Lua owns or in the scratch storage (lua_scratch.h), or be done
//   with them before calling Lua again.
// - A script may run at almost any Lua call (a finaliser, a metamethod) and
//   may clear a userdata by calling its "__gc": read a userdata's payload
//   again after such a call instead of keeping the pointer.
// - No C++ exception may leave a lua_CFunction: catch it there.
// - Engine code calls Lua only inside a protected call (lua_cpcall of a C
//   trampoline): an error outside one reaches the panic function, which ends
//   the process.
// - Every glue operation leaves the Lua stack as it found it.

// Creates the state with the standard libraries (print, io.open and the
// unsafe functions changed, see lua_library.h), the object and sprite types
// (object paths resolve in the project from now on), the object commands
// "getObject" and "getTime" (object_commands.h) and every
// global that scripts see at start, then records the built-in globals. A
// state that exists is closed first. The project is borrowed and must outlive
// the state; userDirectory becomes "localAppDir" unless it is empty.
void InitLua(TNarravelle* project, const wxString& userDirectory);
// Closes the state (every userdata lets go of its handle) and forgets the
// project, the registered command syntaxes, the built-in globals and a
// pending print line.
void CloseLua();
// Null before InitLua and after CloseLua.
lua_State* GetLuaState();
TNarravelle* GetScriptProject();

// Compiles and runs UTF-8 script text as one chunk named by the text; what it
// returns is discarded. A failure logs "Failed to run string in Lua: %s" and
// "String content: %s". Precompiled chunks are refused.
void RunLuaString(const wxString& text);
// The same for the console: text in the system code page, nothing logged; on
// failure errorMessage receives Lua's message and the answer is false.
bool RunLuaChunk(const wxString& text, wxString& errorMessage);

// Calls the global function name with the object (none when null); a failure
// (no such function, an error in it) logs "failed to execute event handler
// '%s': %s" and the next event calls again.
void CallLuaEventHandler(const wxString& name, const TNarravelleObject* object);
// Calls name with the mouse event code and the point table {x, y}.
void CallLuaMouseHandler(const wxString& name, int32_t code, const TPoint& point);
// Calls the hook name with the object: true only when it returned true.
bool CallLuaHookFunction(const wxString& name, const TNarravelleObject& object);
// Calls the hook name with the point table: its string (or number) result,
// else empty.
wxString CallLuaStringHook(const wxString& name, const TPoint& point);

// Sets the global name to a new object userdata for the object, in a
// protected call; false, after logging, when that fails.
bool SetLuaGlobalObject(const wxString& name, const TNarravelleObject& object);

// Adds the name of every current global (string and number keys) to the
// built-in set, which only grows until CloseLua.
void RecordBuiltInLuaGlobals();
// Adds those of the names that are current globals: the same as the above
// when no other global can have come since the last record, without going
// through every global.
void RecordBuiltInLuaGlobals(const char* const* utf8Names, size_t count);
bool IsBuiltInLuaGlobal(const wxString& name);
// For code inside Lua: allocates nothing and never throws.
bool IsBuiltInLuaGlobal(const char* utf8Name, size_t length);

// The hooks of "print": append a piece to the pending line; log the line as
// one information message and start a new one.
void LuaPrintPiece(const char* text, size_t length);
void LuaPrintEndLine();
