// The Lua state of the game's scripts: starting and closing it, protected calls, running script text, calling event
// handlers and hooks, reporting their failures, and "print".
#include "script/lua_glue.h"

#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "data/stopwatch.h"
#include "script/command.h"
#include "script/lua_constants.h"
#include "script/lua_file_access.h"
#include "script/lua_library.h"
#include "script/lua_limits.h"
#include "script/lua_object.h"
#include "script/lua_scratch.h"
#include "script/lua_sprite.h"
#include "script/lua_text.h"
#include "script/lua_values.h"
#include "script/object_commands.h"
#include "script/object_path.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <lua.hpp>
#include <wx/log.h>

namespace {

lua_State* g_state = nullptr;
TNarravelle* g_project = nullptr;
// Looks names up without making a string, so that code inside Lua can ask.
struct TNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>()(name); }
};
using TNameSet = std::unordered_set<std::string, TNameHash, std::equal_to<>>;
// UTF-8 names of the globals that existed when start-up finished: those the
// state started with, then those recorded later that are not among them.
std::shared_ptr<const TNameSet> g_startGlobals;
TNameSet g_laterGlobals;

// The globals a state starts with follow from what its start is given: the
// table names of the project and whether there is a user directory. Their
// names, recorded at the first start with such a key, are kept for the
// process and shared read-only by every later state started the same way,
// so that a new state need not record its thousand globals again, and
// nothing a script changes reaches the next state.
struct TStartGlobals {
  std::string key;
  std::shared_ptr<const TNameSet> names;
};
std::vector<TStartGlobals> g_startGlobalsByKey;
// A process starts states on one or a few projects.
constexpr size_t kStartGlobalsKept = 8;
// Set when a name could not be recorded: such a record is not kept.
bool g_globalLeftOut = false;
// The line that the scripts' "print" is writing.
wxString g_printLine;

// How a failure of one handler or hook was reported: the first in full, then
// one line per interval with the count of those in between.
struct TFailureReport {
  bool reported = false;
  int64_t lastReport = 0;
  int32_t unreported = 0;
};
// Keyed by the message format and the name.
std::unordered_map<std::string, TFailureReport> g_failureReports;
// A handler that fails at every frame would fill the log.
constexpr int64_t kFailureReportIntervalMs = 60000;

// Slots a glue operation needs on the stack of whoever calls it, which may be
// a C function that has used its own.
constexpr int kGlueStackSlots = 8;

using TTextDecoder = wxString (*)(const char*, size_t);

// The text of the error object at index, read without a Lua call that could
// raise (this runs outside any protected call).
wxString ErrorObjectText(lua_State* L, int index, TTextDecoder decode) {
  switch (lua_type(L, index)) {
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(L, index, &length);
      return decode(text, length);
    }
    case LUA_TNUMBER:
      return wxString::Format("%.14g", double(lua_tonumber(L, index)));
    default:
      return wxString::Format("(error object is a %s value)", lua_typename(L, lua_type(L, index)));
  }
}

// The trampoline of a protected call and its context.
struct TGuardedCall {
  lua_CFunction trampoline;
  void* context;
};

// Makes room on the stack inside the protected call, where growing it may
// fail for want of memory without ending the process, then runs the
// trampoline with its own context as the only argument.
int GuardedTrampoline(lua_State* L) {
  const auto* call = static_cast<const TGuardedCall*>(lua_touserdata(L, 1));
  if (!lua_checkstack(L, kGlueStackSlots)) {
    return luaL_error(L, "Lua stack overflow");
  }
  lua_settop(L, 0);
  lua_pushlightuserdata(L, call->context);
  return call->trampoline(L);
}

// Runs trampoline(context) in a protected call with the stack left as found;
// on failure error receives Lua's message.
bool ProtectedCall(lua_CFunction trampoline, void* context, wxString* error, TTextDecoder decode = Utf8ToString) {
  lua_State* L = g_state;
  if (L == nullptr) {
    if (error != nullptr) {
      *error = "Lua is not running";
    }
    return false;
  }
  const int top = lua_gettop(L);
  const size_t scratchMark = LuaScratchMark();
  const uint64_t refusals = GetLuaMemoryRefusals();
  TLuaCallWatch watch(L);
  // lua_cpcall pushes its function and argument unchecked, into the reserve
  // every Lua stack keeps beyond its usable end; all that may allocate runs
  // protected.
  TGuardedCall call{trampoline, context};
  const int status = lua_cpcall(L, GuardedTrampoline, &call);
  // What a C function kept for an error that unwound past it.
  ReleaseLuaScratch(scratchMark);
  if (status != 0 && error != nullptr) {
    *error = ErrorObjectText(L, -1, decode);
  }
  if (GetLuaMemoryRefusals() != refusals) {
    CollectLuaGarbage(L);
  }
  lua_settop(L, top);
  if (TakeLuaMemoryLimitReport()) {
    wxLogError("The game's scripts reached their memory limit of %llu MiB; what needed more memory was ended.",
               static_cast<unsigned long long>(GetLuaLimits().memoryLimit / (1024 * 1024)));
  }
  return status == 0;
}

// Logs a failure of the handler or hook name: the first one of each name and
// format in full, later ones as one line per interval that says how many
// there were. The message is formatted only when it is logged: a handler that
// fails at every frame would otherwise pay for a text nobody reads.
template <class... TArgs>
void ReportHandlerFailure(const char* format, const wxString& name, TArgs... args) {
  TFailureReport* report = nullptr;
  try {
    report = &g_failureReports[std::string(format) + '\0' + StringToUtf8(name)];
  } catch (...) {
    wxLogError(format, name, args...);
    return;
  }
  const int64_t now = TStopwatch::Now();
  if (!report->reported) {
    report->reported = true;
    report->lastReport = now;
    wxLogError(format, name, args...);
    return;
  }
  ++report->unreported;
  if (now - report->lastReport >= kFailureReportIntervalMs) {
    wxLogError("%s (%d times since the last report)", wxString::Format(format, name, args...), report->unreported);
    report->lastReport = now;
    report->unreported = 0;
  }
}

// Where the game's scripts may change files: the game's directory, the
// user's data directory and the system's temporary directory.
std::vector<std::string> ScriptWritableDirectories(const TNarravelle* project, const wxString& userDirectory) {
  std::vector<std::string> directories;
  if (project != nullptr && !project->GetProjectFileName().GetFullPath().empty()) {
    directories.push_back(std::string(project->GetProjectFileName().GetPath().fn_str()));
  }
  if (!userDirectory.empty()) {
    directories.push_back(std::string(userDirectory.fn_str()));
  }
  directories.push_back(TemporaryDirectory());
  return directories;
}

int PanicOutsideProtectedCall(lua_State* L) {
  std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", lua_tostring(L, -1));
  return 0;
}

// Engine values that InitLua gathers before its protected call.
struct TInitContext {
  const char* tableEnumNames[kLuaTableIdCount];
  const TNarravelleObject* gameObject;
  const TNarravelleObject* emptyObject;
  const std::string* userDirectory;
};

// About the number of globals a new state has.
constexpr int kStartGlobalsRoom = 1024;

int InitLuaProtected(lua_State* L) {
  const auto* context = static_cast<const TInitContext*>(lua_touserdata(L, 1));
  // A globals table with room for what follows, so that it is not rebuilt
  // again and again as it fills; the functions made from here on take it as
  // their environment, as they would the first one.
  lua_createtable(L, 0, kStartGlobalsRoom);
  lua_pushvalue(L, -1);
  lua_replace(L, LUA_GLOBALSINDEX);
  lua_replace(L, LUA_ENVIRONINDEX);
  luaL_openlibs(L);
  ChangeLuaLibraries(L);
  RegisterLuaObjectType(L);
  RegisterLuaSpriteType(L);
  RegisterObjectCommands(L);
  SetLuaIdGlobals(L, context->tableEnumNames);
  NewLuaObjectUserdata(L, *context->emptyObject);
  lua_setglobal(L, "emptyObject");
  NewLuaObjectUserdata(L, *context->gameObject);
  lua_setglobal(L, "game");
  PushLuaPoint(L, kDividingPoint);
  lua_setglobal(L, "DIVIDING_POINT");
  if (!context->userDirectory->empty()) {
    lua_pushlstring(L, context->userDirectory->data(), context->userDirectory->size());
    lua_setglobal(L, "localAppDir");
  }
  return 0;
}

bool IsBuiltInGlobal(std::string_view name) {
  return (g_startGlobals != nullptr && g_startGlobals->count(name) > 0) || g_laterGlobals.count(name) > 0;
}

void AddBuiltInGlobal(const char* name, size_t length) {
  // The globals are recorded again after each step that adds some, so most
  // names are known already: looked up first, they cost no new string.
  if (IsBuiltInGlobal(std::string_view(name, length))) {
    return;
  }
  try {
    g_laterGlobals.emplace(name, length);
  } catch (...) {
    // Out of memory: the name stays out of the set, as for a script global.
    g_globalLeftOut = true;
  }
}

// The key of the globals a state starts with (see TStartGlobals).
std::string StartGlobalsKey(const std::string (&tableEnumNames)[kLuaTableIdCount], bool hasUserDirectory) {
  std::string key(1, hasUserDirectory ? '1' : '0');
  for (const std::string& name : tableEnumNames) {
    key += '\0';
    key += name;
  }
  return key;
}

// Takes the kept names of the globals a state started with under key, if any.
bool TakeKeptStartGlobals(const std::string& key) {
  for (const TStartGlobals& kept : g_startGlobalsByKey) {
    if (kept.key == key) {
      g_startGlobals = kept.names;
      return true;
    }
  }
  return false;
}

// Keeps the names recorded so far, all of the state's start, under key.
void KeepStartGlobals(std::string key) {
  try {
    auto names = std::make_shared<TNameSet>(std::move(g_laterGlobals));
    g_laterGlobals.clear();
    if (g_startGlobalsByKey.size() >= kStartGlobalsKept) {
      g_startGlobalsByKey.erase(g_startGlobalsByKey.begin());
    }
    g_startGlobals = names;
    g_startGlobalsByKey.push_back({std::move(key), std::move(names)});
  } catch (...) {
    // Out of memory: the names stay where they are, only not kept.
  }
}

int RecordGlobalsProtected(lua_State* L) {
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
    lua_pop(L, 1);
    const int type = lua_type(L, -1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
      // A copy: converting the key itself would confuse the traversal.
      lua_pushvalue(L, -1);
      size_t length = 0;
      const char* name = lua_tolstring(L, -1, &length);
      AddBuiltInGlobal(name, length);
      lua_pop(L, 1);
    }
  }
  return 0;
}

// Records the names of the current globals; false, after logging, when that failed.
bool RecordGlobals() {
  if (g_state == nullptr) {
    return false;
  }
  wxString error;
  if (!ProtectedCall(RecordGlobalsProtected, nullptr, &error)) {
    wxLogError("Failed to record the built-in Lua globals: %s", error);
    return false;
  }
  return true;
}

struct TNamedGlobals {
  const char* const* names;
  size_t count;
};

int RecordNamedGlobalsProtected(lua_State* L) {
  const auto* named = static_cast<const TNamedGlobals*>(lua_touserdata(L, 1));
  for (size_t i = 0; i < named->count; ++i) {
    const char* name = named->names[i];
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_isnil(L, -1)) {
      AddBuiltInGlobal(name, std::strlen(name));
    }
    lua_pop(L, 1);
  }
  return 0;
}

struct TChunkRun {
  const std::string* code;
};

int RunChunkProtected(lua_State* L) {
  const auto* run = static_cast<const TChunkRun*>(lua_touserdata(L, 1));
  const std::string& code = *run->code;
  if (IsPrecompiledLuaChunk(code.data(), code.size())) {
    lua_pushstring(L, kPrecompiledChunkRefused);
    return lua_error(L);
  }
  if (luaL_loadbuffer(L, code.data(), code.size(), code.c_str()) != 0) {
    return lua_error(L);
  }
  lua_call(L, 0, 0);
  return 0;
}

enum class TCallKind { eEventHandler, eMouseHandler, eBoolHook, eStringHook };

struct THandlerCall {
  TCallKind kind;
  const std::string* name;
  const TNarravelleObject* object;
  int32_t code;
  TPoint point;
  // Results of the hooks.
  int resultType;
  bool boolResult;
  wxString* stringResult;
};

// Looks the name up, pushes the arguments and calls, all inside the
// protected call: a raising metamethod of the globals is caught as well.
int CallHandlerProtected(lua_State* L) {
  auto* call = static_cast<THandlerCall*>(lua_touserdata(L, 1));
  lua_pushlstring(L, call->name->data(), call->name->size());
  lua_gettable(L, LUA_GLOBALSINDEX);
  int argumentCount = 0;
  switch (call->kind) {
    case TCallKind::eEventHandler:
      if (call->object != nullptr) {
        NewLuaObjectUserdata(L, *call->object);
        argumentCount = 1;
      }
      break;
    case TCallKind::eMouseHandler:
      lua_pushinteger(L, call->code);
      PushLuaPoint(L, call->point);
      argumentCount = 2;
      break;
    case TCallKind::eBoolHook:
      NewLuaObjectUserdata(L, *call->object);
      argumentCount = 1;
      break;
    case TCallKind::eStringHook:
      PushLuaPoint(L, call->point);
      argumentCount = 1;
      break;
  }
  const bool isHook = call->kind == TCallKind::eBoolHook || call->kind == TCallKind::eStringHook;
  lua_call(L, argumentCount, isHook ? 1 : 0);
  if (!isHook) {
    return 0;
  }
  call->resultType = lua_type(L, -1);
  call->boolResult = lua_toboolean(L, -1) != 0;
  if (call->kind == TCallKind::eStringHook && (call->resultType == LUA_TSTRING || call->resultType == LUA_TNUMBER)) {
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);  // a number in Lua's own format
    try {
      *call->stringResult = Utf8ToString(text, length);
    } catch (...) {
      call->resultType = LUA_TNONE;
    }
  }
  return 0;
}

bool CallHandler(THandlerCall& call, const wxString& name, const char* failureFormat) {
  const std::string utf8Name = StringToUtf8(name);
  call.name = &utf8Name;
  call.resultType = LUA_TNONE;
  call.boolResult = false;
  wxString error;
  if (!ProtectedCall(CallHandlerProtected, &call, &error)) {
    ReportHandlerFailure(failureFormat, name, error);
    return false;
  }
  return true;
}

constexpr char kHandlerFailed[] = "failed to execute event handler '%s': %s";
constexpr char kHookFailed[] = "Failed to execute hook function '%s': %s";

struct TGlobalObject {
  const std::string* name;
  const TNarravelleObject* object;
};

int SetGlobalObjectProtected(lua_State* L) {
  const auto* global = static_cast<const TGlobalObject*>(lua_touserdata(L, 1));
  lua_pushlstring(L, global->name->data(), global->name->size());
  NewLuaObjectUserdata(L, *global->object);
  lua_settable(L, LUA_GLOBALSINDEX);
  return 0;
}

}  // namespace

void InitLua(TNarravelle* project, const wxString& userDirectory) {
  CloseLua();
  SetLuaPrintHooks(LuaPrintPiece, LuaPrintEndLine);
  ResetLuaLimitReports();
  g_state = lua_newstate(LimitedLuaAlloc, nullptr);
  if (g_state == nullptr) {
    wxLogError("Failed to create the Lua state");
    return;
  }
  lua_atpanic(g_state, PanicOutsideProtectedCall);
  InstallLuaWatch(g_state);
  g_project = project;
  SetObjectPathProject(project);
  SetScriptWritableDirectories(ScriptWritableDirectories(project, userDirectory));

  // The protected call may hold no C++ objects: everything it needs is made here.
  std::string tableEnumNames[kLuaTableIdCount];
  TInitContext context{};
  for (int32_t i = 0; i < kLuaTableIdCount; ++i) {
    if (project != nullptr) {
      tableEnumNames[i] = StringToUtf8(project->GetTableEnumName(kLuaFirstTableId + i, false));
    }
    context.tableEnumNames[i] = tableEnumNames[i].c_str();
  }
  const TNarravelleObject gameObject = project != nullptr ? project->GetGameObject() : TNarravelleObject();
  const TNarravelleObject emptyObject;
  const std::string directory = StringToUtf8(userDirectory);
  context.gameObject = &gameObject;
  context.emptyObject = &emptyObject;
  context.userDirectory = &directory;

  wxString error;
  if (!ProtectedCall(InitLuaProtected, &context, &error)) {
    // A state that started only in part records what it has.
    wxLogError("Failed to set up the Lua state: %s", error);
    RecordBuiltInLuaGlobals();
    return;
  }
  std::string key = StartGlobalsKey(tableEnumNames, !directory.empty());
  if (TakeKeptStartGlobals(key)) {
    return;
  }
  g_globalLeftOut = false;
  if (RecordGlobals() && !g_globalLeftOut) {
    KeepStartGlobals(std::move(key));
  }
}

void CloseLua() {
  if (g_state != nullptr) {
    lua_close(g_state);
    g_state = nullptr;
  }
  FreeLostLuaUserdataPayloads();
  ReleaseLuaScratch(0);
  // A syntax is of no use without its command's global.
  ClearCommandRegistry();
  SetObjectPathProject(nullptr);
  g_project = nullptr;
  g_startGlobals.reset();
  g_laterGlobals.clear();
  g_printLine.clear();
  g_failureReports.clear();
  SetScriptWritableDirectories({});
}

lua_State* GetLuaState() { return g_state; }

TNarravelle* GetScriptProject() { return g_project; }

void RunLuaString(const wxString& text) {
  const std::string code = StringToUtf8(text);
  TChunkRun run{&code};
  wxString error;
  if (!ProtectedCall(RunChunkProtected, &run, &error, SystemCodePageToString)) {
    wxLogError("Failed to run string in Lua: %s", error);
    wxLogError("String content: %s", text);
  }
}

bool RunLuaChunk(const wxString& text, wxString& errorMessage) {
  const std::string code = StringToSystemCodePage(text);
  TChunkRun run{&code};
  return ProtectedCall(RunChunkProtected, &run, &errorMessage, SystemCodePageToString);
}

void CallLuaEventHandler(const wxString& name, const TNarravelleObject* object) {
  THandlerCall call{};
  call.kind = TCallKind::eEventHandler;
  call.object = object;
  CallHandler(call, name, kHandlerFailed);
}

void CallLuaMouseHandler(const wxString& name, int32_t code, const TPoint& point) {
  THandlerCall call{};
  call.kind = TCallKind::eMouseHandler;
  call.code = code;
  call.point = point;
  CallHandler(call, name, kHandlerFailed);
}

bool CallLuaHookFunction(const wxString& name, const TNarravelleObject& object) {
  THandlerCall call{};
  call.kind = TCallKind::eBoolHook;
  call.object = &object;
  if (!CallHandler(call, name, kHookFailed)) {
    return false;
  }
  if (call.resultType != LUA_TBOOLEAN) {
    ReportHandlerFailure("Hook function '%s' must return a boolean value", name);
    return false;
  }
  return call.boolResult;
}

wxString CallLuaStringHook(const wxString& name, const TPoint& point) {
  wxString result;
  THandlerCall call{};
  call.kind = TCallKind::eStringHook;
  call.point = point;
  call.stringResult = &result;
  if (!CallHandler(call, name, kHookFailed)) {
    return wxString();
  }
  if (call.resultType != LUA_TSTRING && call.resultType != LUA_TNUMBER) {
    ReportHandlerFailure("Hook function '%s' must return a string value", name);
    return wxString();
  }
  return result;
}

bool SetLuaGlobalObject(const wxString& name, const TNarravelleObject& object) {
  const std::string utf8Name = StringToUtf8(name);
  TGlobalObject global{&utf8Name, &object};
  wxString error;
  if (!ProtectedCall(SetGlobalObjectProtected, &global, &error)) {
    wxLogError("Failed to set the Lua global '%s': %s", name, error);
    return false;
  }
  return true;
}

void RecordBuiltInLuaGlobals() { RecordGlobals(); }

void RecordBuiltInLuaGlobals(const char* const* utf8Names, size_t count) {
  if (g_state == nullptr) {
    return;
  }
  TNamedGlobals named{utf8Names, count};
  wxString error;
  if (!ProtectedCall(RecordNamedGlobalsProtected, &named, &error)) {
    wxLogError("Failed to record the built-in Lua globals: %s", error);
  }
}

bool IsBuiltInLuaGlobal(const wxString& name) { return IsBuiltInGlobal(StringToUtf8(name)); }

bool IsBuiltInLuaGlobal(const char* utf8Name, size_t length) {
  return IsBuiltInGlobal(std::string_view(utf8Name, length));
}

void LuaPrintPiece(const char* text, size_t length) {
  try {
    g_printLine += Utf8ToString(text, length);
  } catch (...) {
    // Out of memory: the piece is lost, the script goes on.
  }
}

void LuaPrintEndLine() {
  try {
    wxLogInfo("%s", g_printLine);
  } catch (...) {
  }
  g_printLine.clear();
}
