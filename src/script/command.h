// Script commands (TCommand): the global Lua functions that the engine implements, their registry and calling
// procedure.
#pragma once

#include "script/arg_parser.h"

#include <memory>
#include <vector>

#include <wx/string.h>

class TArgSyntax;
class TArgValue;
class TNarravelle;
struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

// Script commands: global Lua functions that the engine implements. Each has
// a command class derived from TCommand, a syntax (TArgSyntax) kept in the
// command registry under the command's name, a Lua C function that runs the
// calling procedure (CallLuaCommand) and a registration step. Main thread
// only.
//
// A call owns everything it makes (the command object, its parser's values,
// any text) in the outermost frame of the command's C function. Checking the
// arguments, Execute and DoExecute run inside a protected call; when that is
// over the frame frees what it holds and only then raises the error the call
// ends with: an argument error in the command's name, any other error
// unchanged. A script can therefore make a command fail in any way without
// leaking or corrupting anything.

// One call of a command: made fresh for the call, with its members at their
// defaults, and deleted when the call ends (unless it is undoable and the
// command stack keeps it; no command of the player is).
class TCommand {
 public:
  TCommand() = default;
  TCommand(const TCommand&) = delete;
  TCommand& operator=(const TCommand&) = delete;
  virtual ~TCommand() = default;

  virtual bool IsUndoable() const { return false; }
  // Copies the parsed arguments and flags into the command's members
  // (defaults for what was not given), checks them and answers DoExecute's
  // answer; false, after logging why, when a check fails.
  virtual bool Execute() = 0;
  // Does the work. A command with a result sets the command result
  // (GetCommandResult) and pushes it with PushResult.
  virtual bool DoExecute() = 0;
  // The other half of an undoable command; no command is undoable, so
  // nothing calls it, but a command that becomes one answers here.
  virtual bool Undo() { return false; }
  // Called by the command stack just before it deletes the command.
  virtual void OnDiscard() {}

  TArgParser& GetParser() { return m_parser; }
  const TArgParser& GetParser() const { return m_parser; }
  // The Lua state (or coroutine) of the running call.
  lua_State* GetCallState() const { return m_callState; }
  void SetCallState(lua_State* state) { m_callState = state; }

 protected:
  // Pushes the command result as the call's return value (inside Lua: may
  // raise).
  void PushResult() const;

 private:
  TArgParser m_parser;
  lua_State* m_callState = nullptr;
};

// Finished commands that are undoable, oldest first; owned by the script
// system. Since no command of the player is undoable it stays empty.
class TCommandStack {
 public:
  TCommandStack() = default;
  TCommandStack(const TCommandStack&) = delete;
  TCommandStack& operator=(const TCommandStack&) = delete;
  ~TCommandStack() { Clear(); }

  // Drops the commands above the current one, then keeps command as the
  // current one.
  void Push(std::unique_ptr<TCommand> command);
  void DropAboveCurrent();
  void Clear();
  int GetCurrentIndex() const { return m_currentIndex; }
  size_t GetCount() const { return m_commands.size(); }

 private:
  int m_currentIndex = -1;
  std::vector<std::unique_ptr<TCommand>> m_commands;
};

// The result of the running command call. Each call starts with it cleared
// and the call's own result is what DoExecute pushed; a command called inside
// another command's DoExecute (from an event handler) leaves the outer call's
// result as it found it.
TArgValue& GetCommandResult();

// The registry: command name (compared exactly) to its syntax. A second
// syntax under one name logs "Command \"%s\" already defined." and is
// dropped; the first stays. A null syntax answers false.
bool RegisterCommandSyntax(const wxString& name, std::unique_ptr<TArgSyntax> syntax);
const TArgSyntax* FindCommandSyntax(const wxString& name);
void ClearCommandRegistry();

using TCommandFactory = std::unique_ptr<TCommand> (*)();
template <class TCmd>
std::unique_ptr<TCommand> NewCommand() {
  return std::make_unique<TCmd>();
}
using TSyntaxBuilder = void (*)(TArgSyntax& syntax);

// The calling procedure, the whole body of a command's Lua C function
// (`return CallLuaCommand(L, "getTime", NewCommand<CmdGetTime>);`): makes the
// command, checks the call against the syntax registered under name, runs
// it and returns its result (one value, or none for a command without
// result). Failures raise "Invalid syntax for command %s" (after the
// checker's logged reason), "Failed to execute command %s", or the argument
// error of a foreign userdata, each with the calling script's position. name
// must be a literal.
int CallLuaCommand(lua_State* L, const char* name, TCommandFactory factory);

// Sets the global name to function and registers the syntax that build fills
// under name; false when the registry refused the syntax (the global is set
// all the same). Inside Lua (a protected call); raises on allocation failure.
bool RegisterLuaCommand(lua_State* L, const char* name, lua_CFunction function, TSyntaxBuilder build);
// The same from engine code, on the script state: false, after logging, when
// there is no state, registering failed or the syntax was refused.
bool RegisterCommand(const char* name, lua_CFunction function, TSyntaxBuilder build);

// Starts the script system: the Lua state with its globals, types and the
// object commands (InitLua, which also sets the object-path project), and an
// empty command stack.
void InitScriptSystem(TNarravelle* project, const wxString& userDirectory);
// Ends it: clears the command result, deletes the command stack, empties the
// registry and closes the Lua state.
void ShutdownScriptSystem();
// Null outside InitScriptSystem ... ShutdownScriptSystem.
TCommandStack* GetCommandStack();
