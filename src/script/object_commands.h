// The object group of script commands: "getObject" and "getTime".
#pragma once

#include "data/narravelle_object.h"
#include "script/command.h"

#include <wx/string.h>

class TArgSyntax;
class TStopwatch;
struct lua_State;

// The object group of script commands, registered while the Lua state is set
// up: "getObject" turns an object path into a data object, "getTime" is a
// millisecond timer for measurements inside scripts.

// getObject(path_or_tuple [, logWarning]): the object the path names, or an
// empty object (with the resolver's warnings unless logWarning is false).
class CmdGetObject : public TCommand {
 public:
  bool Execute() override;
  bool DoExecute() override;

 private:
  wxString m_path;
  bool m_logWarnings = true;
  TNarravelleObject m_found;
};

// getTime([{flags = true, reset = true}]): milliseconds since the first call
// of the process or the last reset. The timer is made at the first call and
// lives until the process ends; new games and savegames leave it alone.
class CmdGetTime : public TCommand {
 public:
  bool Execute() override;
  bool DoExecute() override;

 private:
  bool m_reset = false;
};

void BuildGetObjectSyntax(TArgSyntax& syntax);
void BuildGetTimeSyntax(TArgSyntax& syntax);
int LuaGetObject(lua_State* L);
int LuaGetTime(lua_State* L);
// Inside Lua (InitLua's protected call): registers "getObject", then "getTime".
void RegisterGetObject(lua_State* L);
void RegisterGetTime(lua_State* L);
void RegisterObjectCommands(lua_State* L);

// The timer of "getTime"; null before its first call.
const TStopwatch* GetScriptTimer();
// Forgets the timer, so that the next call starts it again (tests).
void ForgetScriptTimerForTesting();
