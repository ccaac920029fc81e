// The script commands "getObject" and "getTime" and their syntaxes.
#include "script/object_commands.h"

#include "data/stopwatch.h"
#include "script/arg_syntax.h"
#include "script/arg_value.h"
#include "script/object_path.h"

#include <cstdint>
#include <memory>

namespace {

// Gives scripts a command that resolves an object path to a data object and one that measures
// elapsed milliseconds. Each Lua entry point hands CallLuaCommand a factory; Execute copies the
// parsed arguments into members and calls DoExecute, which works from those members and pushes one
// result. The syntax builders declare what Execute reads by position or flag name, so the two must
// change together. The timer is shared by all calls and outlives the single command.
constexpr char kObjectGroup[] = "NarObjectCmds";

// Returns a reference to the owning pointer, so callers can create or drop the timer in place.
std::unique_ptr<TStopwatch>& ScriptTimer() {
  static std::unique_ptr<TStopwatch> timer;
  return timer;
}

// Has to equal the long flag name in BuildGetTimeSyntax, since Execute looks the flag up by it.
const wxString& ResetFlagName() {
  static const wxString name("reset");
  return name;
}

}  // namespace

bool CmdGetObject::Execute() {
  const TArgValue* value = nullptr;
  if (GetParser().GetArgument(0, value)) {
    m_path = value->GetString();
  }
  // Without this argument the member keeps its default, true.
  if (GetParser().GetArgument(1, value)) {
    m_logWarnings = value->GetBool();
  }
  return DoExecute();
}

bool CmdGetObject::DoExecute() {
  // A path that does not resolve is no failure of the command: the empty m_found is pushed and the
  // answer stays true.
  ResolveObjectPath(m_path, m_found, m_logWarnings);
  GetCommandResult().SetObject(m_found);
  PushResult();
  return true;
}

bool CmdGetTime::Execute() {
  const TArgValue* value = nullptr;
  // Giving reset = false is the same as leaving the flag out.
  m_reset = GetParser().GetFlag(ResetFlagName(), value) && value->GetBool();
  return DoExecute();
}

bool CmdGetTime::DoExecute() {
  std::unique_ptr<TStopwatch>& timer = ScriptTimer();
  if (timer == nullptr) {
    timer = std::make_unique<TStopwatch>();
  }
  // Read before the restart, so a resetting call still returns the time up to now: at 1500 ms it
  // returns 1500 and the next call counts from zero.
  const int64_t elapsed = timer->GetElapsed();
  if (m_reset) {
    timer->Restart();
  }
  // Past 32 bits (a process that has run for weeks) the time is still a
  // whole Lua number.
  if (elapsed >= INT32_MIN && elapsed <= INT32_MAX) {
    GetCommandResult().SetInt(int32_t(elapsed));
  } else {
    GetCommandResult().SetFloat(double(elapsed));
  }
  PushResult();
  return true;
}

void BuildGetObjectSyntax(TArgSyntax& syntax) {
  syntax.AddArgument(kArgKindString, true);
  syntax.AddArgumentDoc(
      "path_or_tuple",
      "Path to a Narravelle Object. The path has to start with a table name, then follows the object name in "
      "brackets ('[',']') - only the game table does not have an object name. After a dot the name of a link or "
      "link-list field may follow; a link-list field needs an object name in brackets, a link field none. Instead "
      "of a path a tuple of table id and object id may be given, e.g. \"(0,3)\".");
  syntax.AddArgument(kArgKindBool, false);
  syntax.AddArgumentDoc(
      "logWarning", "If true (default) a warning will be printed to the log file if the object could not be found.");
  syntax.AddReturnDoc("narravelleObject", "The found narravelle object or an empty object if no object was found.");
  syntax.SetGroup("getObject", kObjectGroup);
}

void BuildGetTimeSyntax(TArgSyntax& syntax) {
  syntax.SetDescription(
      "Returns the number of milli seconds since the command was called the first time (or the timer was reset). "
      "Use this command for relative time measurements. E.g. call this command twice at different locations and "
      "calculate the time differential to see the time passed. ");
  syntax.AddFlag("r", "reset", kArgKindBool, false);
  syntax.AddFlagDoc(
      "r", "If true the timer will be reset and the next call(s) will return the time passed since this call.");
  syntax.AddReturnDoc("time", "Milli seconds");
  syntax.SetGroup("getTime", kObjectGroup);
}

int LuaGetObject(lua_State* L) { return CallLuaCommand(L, "getObject", NewCommand<CmdGetObject>); }

int LuaGetTime(lua_State* L) { return CallLuaCommand(L, "getTime", NewCommand<CmdGetTime>); }

void RegisterGetObject(lua_State* L) { RegisterLuaCommand(L, "getObject", LuaGetObject, BuildGetObjectSyntax); }

void RegisterGetTime(lua_State* L) { RegisterLuaCommand(L, "getTime", LuaGetTime, BuildGetTimeSyntax); }

void RegisterObjectCommands(lua_State* L) {
  RegisterGetObject(L);
  RegisterGetTime(L);
}

// The timer stays owned here, so the pointer must not be used after ForgetScriptTimerForTesting.
const TStopwatch* GetScriptTimer() { return ScriptTimer().get(); }

void ForgetScriptTimerForTesting() { ScriptTimer().reset(); }
