// Running script commands: the command registry of syntaxes, the protected part of a call, the command stack and the
// script system's start and end.
#include "script/command.h"

#include "script/arg_syntax.h"
#include "script/arg_value.h"
#include "script/lua_argument_error.h"
#include "script/lua_glue.h"
#include "script/lua_scratch.h"
#include "script/lua_text.h"
#include "script/object_path.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <lua.hpp>
#include <wx/log.h>

namespace {

// Keyed by the UTF-8 name, so that a call finds its syntax without making a text.
std::map<std::string, std::shared_ptr<const TArgSyntax>, std::less<>> g_registry;
// Every syntax a builder filled, kept for the process: a builder fills the
// same syntax every time, and each new script state registers the same
// commands, whose syntaxes (documentation texts and all) took longer to fill
// than the rest of a state's start. Shared read-only, so nothing a state does
// reaches the next one.
std::map<TSyntaxBuilder, std::shared_ptr<const TArgSyntax>> g_builtSyntaxes;
std::unique_ptr<TCommandStack> g_commandStack;

TArgValue& CommandResult() {
  static TArgValue result;
  return result;
}

// What the protected part of a call gets and reports back.
struct TCommandCall {
  lua_State* state;
  TCommand* command;
  const TArgSyntax* syntax;
  bool parsed;
  bool executed;
  int results;
};

// The call the next run of the protected part may take. The part takes it
// at once and clears it, so that a script that gets hold of the function (a
// debug hook can) cannot run it a second time on a live call, nor on
// anything else.
TCommandCall* g_pendingCall = nullptr;

// The protected part of a call: stack = the call's arguments, then the call
// as a light userdata.
int RunCommandProtected(lua_State* L) {
  const int top = lua_gettop(L);
  TCommandCall* call = g_pendingCall;
  if (call == nullptr || call->state != L || top == 0 || lua_touserdata(L, top) != call) {
    return luaL_error(L, "a script command's inner function cannot be called");
  }
  g_pendingCall = nullptr;
  lua_pop(L, 1);
  bool failed = false;
  try {
    call->parsed = call->command->GetParser().Parse(L, *call->syntax);
    if (call->parsed) {
      const int base = lua_gettop(L);
      call->executed = call->command->Execute();
      call->results = call->executed && CommandResult().GetKind() != kArgKindNone && lua_gettop(L) > base ? 1 : 0;
    }
  } catch (...) {
    failed = true;
  }
  if (failed) {
    RaiseLuaMemoryError(L);
  }
  return call->results;
}

// Registry key of the protected part.
const char kProtectedPartKey = 0;

// Pushes the protected part; only this may raise before the call owns anything.
void PushProtectedPart(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kProtectedPartKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_tocfunction(L, -1) != RunCommandProtected) {
    lua_pop(L, 1);
    lua_pushcfunction(L, RunCommandProtected);
  }
}

// How a call ended, decided while the call still owns its objects; the
// outer frame raises accordingly once they are gone.
enum class TCallEnd { eReturn, eNoSyntax, eInvalidSyntax, eFailed, eArgumentError, eLuaError, eMemoryError };

struct TCallOutcome {
  TCallEnd end = TCallEnd::eMemoryError;
  int results = 0;
  int argumentPosition = 0;
};

// Stack on entry: the protected part, then the argumentCount arguments.
TCallOutcome RunCommand(lua_State* L, const char* name, TCommandFactory factory, int argumentCount) {
  TCallOutcome outcome;
  try {
    const auto found = g_registry.find(std::string_view(name));
    if (found == g_registry.end() || found->second == nullptr) {
      wxLogError("No syntax defined for command %s", name);
      outcome.end = TCallEnd::eNoSyntax;
      return outcome;
    }
    std::unique_ptr<TCommand> command = factory();
    command->SetCallState(L);
    // The result of a call this one runs inside of, given back at the end;
    // when there is none (no call runs around this one) none is kept.
    const bool keepOuterResult = CommandResult().GetKind() != kArgKindNone;
    TArgValue outerResult;
    if (keepOuterResult) {
      outerResult = std::move(CommandResult());
      CommandResult().Clear();
    }

    TCommandCall call{L, command.get(), found->second.get(), false, false, 0};
    TLuaArgumentErrorSink sink;
    sink.state = L;
    sink.checker = RunCommandProtected;
    sink.argumentCount = argumentCount;
    TLuaArgumentErrorSink* outerSink = SetLuaArgumentErrorSink(&sink);
    g_pendingCall = &call;
    lua_pushlightuserdata(L, &call);
    const int status = lua_pcall(L, argumentCount + 1, LUA_MULTRET, 0);
    g_pendingCall = nullptr;
    SetLuaArgumentErrorSink(outerSink);

    if (status != 0) {
      outcome.end = sink.raised ? TCallEnd::eArgumentError : TCallEnd::eLuaError;
      outcome.argumentPosition = sink.position;
    } else if (!call.parsed) {
      outcome.end = TCallEnd::eInvalidSyntax;
    } else if (!call.executed) {
      outcome.end = TCallEnd::eFailed;
    } else {
      outcome.end = TCallEnd::eReturn;
      outcome.results = call.results;
      if (g_commandStack != nullptr && command->IsUndoable()) {
        g_commandStack->Push(std::move(command));
      }
    }
    if (keepOuterResult) {
      CommandResult() = std::move(outerResult);
    } else {
      CommandResult().Clear();
    }
  } catch (...) {
    outcome.end = TCallEnd::eMemoryError;
  }
  return outcome;
}

enum class TSyntaxAdded { eAdded, eRefused, eOutOfMemory };

// Registers syntax under the UTF-8 name, as RegisterCommandSyntax does.
bool RegisterSharedSyntax(std::string name, std::shared_ptr<const TArgSyntax> syntax) {
  if (syntax == nullptr) {
    return false;
  }
  const auto [entry, added] = g_registry.try_emplace(std::move(name));
  if (!added) {
    wxLogError("Command \"%s\" already defined.", Utf8ToString(entry->first.data(), entry->first.size()));
    return false;
  }
  entry->second = std::move(syntax);
  return true;
}

// The syntax build fills, filled on its first use in the process.
std::shared_ptr<const TArgSyntax> BuiltSyntax(TSyntaxBuilder build) {
  std::shared_ptr<const TArgSyntax>& built = g_builtSyntaxes[build];
  if (built == nullptr) {
    auto syntax = std::make_shared<TArgSyntax>();
    build(*syntax);
    built = std::move(syntax);
  }
  return built;
}

// Registers the syntax build fills under name. Never throws.
TSyntaxAdded AddCommandSyntax(const char* name, TSyntaxBuilder build) noexcept {
  try {
    return RegisterSharedSyntax(name, BuiltSyntax(build)) ? TSyntaxAdded::eAdded : TSyntaxAdded::eRefused;
  } catch (...) {
    return TSyntaxAdded::eOutOfMemory;
  }
}

struct TRegistration {
  const char* name;
  lua_CFunction function;
  TSyntaxBuilder build;
  bool added;
};

int RegisterCommandProtected(lua_State* L) {
  auto* registration = static_cast<TRegistration*>(lua_touserdata(L, 1));
  registration->added = RegisterLuaCommand(L, registration->name, registration->function, registration->build);
  return 0;
}

}  // namespace

void TCommand::PushResult() const { CommandResult().PushToLua(m_callState); }

void TCommandStack::Push(std::unique_ptr<TCommand> command) {
  DropAboveCurrent();
  m_commands.push_back(std::move(command));
  ++m_currentIndex;
}

void TCommandStack::DropAboveCurrent() {
  while (m_commands.size() > size_t(m_currentIndex + 1)) {
    const int position = int(m_commands.size()) - 1;
    std::unique_ptr<TCommand> command = std::move(m_commands.back());
    m_commands.pop_back();
    command->OnDiscard();
    command.reset();
    if (m_currentIndex >= position) {
      --m_currentIndex;
    }
  }
}

void TCommandStack::Clear() {
  while (!m_commands.empty()) {
    std::unique_ptr<TCommand> command = std::move(m_commands.back());
    m_commands.pop_back();
    command->OnDiscard();
  }
  m_currentIndex = -1;
}

TArgValue& GetCommandResult() { return CommandResult(); }

bool RegisterCommandSyntax(const wxString& name, std::unique_ptr<TArgSyntax> syntax) {
  return RegisterSharedSyntax(StringToUtf8(name), std::move(syntax));
}

const TArgSyntax* FindCommandSyntax(const wxString& name) {
  const auto found = g_registry.find(StringToUtf8(name));
  return found != g_registry.end() ? found->second.get() : nullptr;
}

void ClearCommandRegistry() {
  while (!g_registry.empty()) {
    g_registry.erase(g_registry.begin());
  }
}

int CallLuaCommand(lua_State* L, const char* name, TCommandFactory factory) {
  // No C++ object may live in this frame: the errors below unwind past it.
  const int argumentCount = lua_gettop(L);
  PushProtectedPart(L);
  lua_insert(L, 1);
  const TCallOutcome outcome = RunCommand(L, name, factory, argumentCount);
  switch (outcome.end) {
    case TCallEnd::eReturn:
      return outcome.results;
    case TCallEnd::eNoSyntax:
      return 0;
    case TCallEnd::eInvalidSyntax:
      return luaL_error(L, "Invalid syntax for command %s", name);
    case TCallEnd::eFailed:
      return luaL_error(L, "Failed to execute command %s", name);
    case TCallEnd::eArgumentError:
      return luaL_argerror(L, outcome.argumentPosition, lua_tostring(L, -1));
    case TCallEnd::eLuaError:
      return lua_error(L);
    case TCallEnd::eMemoryError:
      break;
  }
  RaiseLuaMemoryError(L);
}

bool RegisterLuaCommand(lua_State* L, const char* name, lua_CFunction function, TSyntaxBuilder build) {
  const TSyntaxAdded added = AddCommandSyntax(name, build);
  if (added == TSyntaxAdded::eOutOfMemory) {
    RaiseLuaMemoryError(L);
  }
  lua_pushlightuserdata(L, const_cast<char*>(&kProtectedPartKey));
  lua_pushcfunction(L, RunCommandProtected);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushcfunction(L, function);
  lua_setglobal(L, name);
  return added == TSyntaxAdded::eAdded;
}

bool RegisterCommand(const char* name, lua_CFunction function, TSyntaxBuilder build) {
  lua_State* L = GetLuaState();
  if (L == nullptr) {
    wxLogError("Can't register command %s: Lua is not running", name);
    return false;
  }
  TRegistration registration{name, function, build, false};
  const int top = lua_gettop(L);
  const int status = lua_cpcall(L, RegisterCommandProtected, &registration);
  if (status != 0) {
    wxLogError("Can't register command %s: %s", name, lua_tostring(L, -1));
  }
  lua_settop(L, top);
  return status == 0 && registration.added;
}

void InitScriptSystem(TNarravelle* project, const wxString& userDirectory) {
  InitLua(project, userDirectory);
  SetObjectPathProject(project);
  g_commandStack = std::make_unique<TCommandStack>();
}

void ShutdownScriptSystem() {
  CommandResult().Clear();
  g_commandStack.reset();
  ClearCommandRegistry();
  CloseLua();
}

TCommandStack* GetCommandStack() { return g_commandStack.get(); }
