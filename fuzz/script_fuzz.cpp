// Arbitrary bytes run as game script text on a small project, as the player
// runs a definition script, followed by one call of every handler and hook
// kind (a script may have defined them). Besides the player's commands the
// state has "probe", a command of the harness whose syntax takes every value
// kind as an argument and as a flag, so that every way of reading command
// arguments meets the script's values. Each input gets a fresh state. The
// harness, not the player, keeps a run finite and contained: a chunk stops
// after a fixed number of instructions, memory is capped, standard input and
// output are /dev/null, and file names must stay inside a private directory.
#include "data/narravelle_object.h"
#include "discard_log.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "script/arg_syntax.h"
#include "script/arg_value.h"
#include "script/command.h"
#include "script/lua_glue.h"
#include "script/lua_text.h"
#include "script/player_commands.h"
#include "script/script_host.h"
#include "support/test_environment.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <lua.hpp>
#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

constexpr int kInstructionBudget = 100000;
constexpr size_t kMemoryLimit = size_t(64) << 20;

// The game as the player's commands see it: every request is checked against
// what the commands promise (volumes in range or unchanged, the pointer inside
// the window), and the handlers and hooks a script registers are kept, so
// that the raisers below call them by their registered names.
class TFuzzHost : public TScriptHost {
 public:
  static constexpr int32_t kWindowWidth = 640;
  static constexpr int32_t kWindowHeight = 360;

  TNarravelleObject StartAction(const TNarravelleObject& action) override { return action; }
  void StopAction(const TNarravelleObject&) override {}
  TNarravelleObject StartAnimation(const TNarravelleObject& animation, bool) override { return animation; }
  void StopAnimation(const TNarravelleObject&) override {}
  int32_t GetVolume(int32_t type) override {
    if (type < 0 || type > 2) {
      std::abort();
    }
    return m_volumes[type];
  }
  void SetVolumes(int32_t music, int32_t sound, int32_t speech) override {
    const int32_t given[3] = {music, sound, speech};
    int changed = 0;
    for (int i = 0; i < 3; ++i) {
      if (given[i] < -1 || given[i] > 100) {
        std::abort();
      }
      if (given[i] != -1) {
        m_volumes[i] = given[i];
        ++changed;
      }
    }
    if (changed != 1) {
      std::abort();
    }
  }
  TPoint GetCursorPosition() override { return TPoint(-1, -1); }
  TRect GetGameViewport() override { return TRect(80, 0, 480, 360); }
  TSize GetWindowSize() override { return TSize(kWindowWidth, kWindowHeight); }
  void WarpMouse(int32_t x, int32_t y) override {
    if (x < 0 || x >= kWindowWidth || y < 0 || y >= kWindowHeight) {
      std::abort();
    }
  }
  // Nothing is written: file names from scripts stay out of the file system.
  TScreenshotResult SaveScreenshot(const wxString&) override { return TScreenshotResult::kSaveFailed; }
  void KeepScreenshot() override {}
  void ReleaseScreenshot() override {}
  void SetEventHandler(TScriptEvent event, const wxString& name, const std::vector<int32_t>& codes) override {
    if (event < kScriptEventAnimationStarted || event > kScriptEventMouse) {
      std::abort();
    }
    handlers[event] = name;
    if (event == kScriptEventMouse) {
      mouseCodes = codes;
    }
  }
  void SetHookFunction(TScriptHook hook, const wxString& name) override {
    if (hook != kScriptHookTextPosition && hook != kScriptHookActionText) {
      std::abort();
    }
    hooks[hook] = name;
  }
  int32_t GetSteamStat(const wxString&) override { return -1; }
  bool SetSteamStat(const wxString&, int32_t) override { return false; }
  bool ResetSteamStats(bool) override { return false; }
  bool GetSteamAchievement(const wxString&) override { return false; }
  bool SetSteamAchievement(const wxString&) override { return false; }
  bool ClearSteamAchievement(const wxString&) override { return false; }

  void Reset() {
    for (wxString& name : handlers) {
      name.clear();
    }
    for (wxString& name : hooks) {
      name.clear();
    }
    mouseCodes.clear();
  }

  wxString handlers[6];
  wxString hooks[2];
  std::vector<int32_t> mouseCodes;

 private:
  int32_t m_volumes[3] = {100, 100, 100};
};
TFuzzHost g_host;

struct TFuzzProject {
  TNarravelleGame game;
  TNarravelleObject scene;
  TNarravelleObject text;
};
TFuzzProject* g_project = nullptr;

struct TMemoryCap {
  lua_Alloc original;
  void* originalData;
  size_t used;
};
TMemoryCap g_memory;

void* CappedAlloc(void* data, void* block, size_t oldSize, size_t newSize) {
  auto* cap = static_cast<TMemoryCap*>(data);
  const size_t held = block != nullptr ? oldSize : 0;
  if (newSize > held && cap->used + (newSize - held) > kMemoryLimit) {
    return nullptr;
  }
  void* result = cap->original(cap->originalData, block, oldSize, newSize);
  if (result != nullptr || newSize == 0) {
    cap->used = cap->used - held + newSize;
  }
  return result;
}

// Once the budget is spent every instruction raises, so that a script that
// catches the error with pcall cannot go on.
void StopRunawayScript(lua_State* L, lua_Debug* /*debug*/) {
  lua_sethook(L, StopRunawayScript, LUA_MASKCOUNT, 1);
  luaL_error(L, "instruction budget spent");
}

// Calls the function in upvalue 1 when argument 1 is a plain file name
// (no directory part), else fails as a refused open would.
int ContainedFileCall(lua_State* L) {
  const char* name = lua_tostring(L, 1);
  if (name != nullptr && (std::strchr(name, '/') != nullptr || name[0] == '.')) {
    lua_pushnil(L);
    lua_pushliteral(L, "outside the fuzzing directory");
    return 2;
  }
  const int base = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, base, LUA_MULTRET);
  return lua_gettop(L);
}

int ContainStateProtected(lua_State* L) {
  const struct {
    const char* table;
    const char* field;
  } contained[] = {{"io", "open"},   {"io", "lines"},     {"io", "input"},       {"io", "output"},
                   {"os", "remove"}, {nullptr, "dofile"}, {nullptr, "loadfile"}, {nullptr, "require"}};
  for (const auto& entry : contained) {
    if (entry.table != nullptr) {
      lua_getglobal(L, entry.table);
    } else {
      lua_pushvalue(L, LUA_GLOBALSINDEX);
    }
    lua_getfield(L, -1, entry.field);
    lua_pushcclosure(L, ContainedFileCall, 1);
    lua_setfield(L, -2, entry.field);
    lua_pop(L, 1);
  }
  // Ways around the containment: a second name, temporary files, the
  // originals kept as upvalues.
  for (const char* field : {"rename", "tmpname"}) {
    lua_getglobal(L, "os");
    lua_pushnil(L);
    lua_setfield(L, -2, field);
    lua_pop(L, 1);
  }
  for (const char* field : {"getupvalue", "getregistry"}) {
    lua_getglobal(L, "debug");
    lua_pushnil(L);
    lua_setfield(L, -2, field);
    lua_pop(L, 1);
  }
  return 0;
}

// probe(int [, one optional argument of every other kind] [, flags]): gives
// every value it read back to Lua once and returns how many it read.
class TProbeCommand : public TCommand {
 public:
  bool Execute() override { return DoExecute(); }
  bool DoExecute() override {
    lua_State* L = GetCallState();
    const int top = lua_gettop(L);
    int32_t count = 0;
    const TArgValue* value = nullptr;
    for (size_t i = 0; GetParser().GetArgument(i, value); ++i) {
      value->PushToLua(L);
      lua_settop(L, top);
      ++count;
    }
    for (const char* flag : {"v", "o", "l", "s", "sprites"}) {
      const TArgValue& found = GetParser().FindFlagArgument(flag);
      found.PushToLua(L);
      lua_settop(L, top);
      count += found.GetKind() != kArgKindNone ? 1 : 0;
    }
    GetCommandResult().SetInt(count);
    PushResult();
    return true;
  }
};

void BuildProbeSyntax(TArgSyntax& syntax) {
  syntax.AddArgument(kArgKindInt, true);
  for (int32_t kind = kArgKindBool; kind <= kArgKindVariant; ++kind) {
    syntax.AddArgument(kind, false);
  }
  syntax.AddFlag("v", "value", kArgKindVariant, false);
  syntax.AddFlag("o", "object", kArgKindObject, false);
  syntax.AddFlag("l", "list", kArgKindIntList, false);
  syntax.AddFlag("s", "sprites", kArgKindSpriteList, false);
}

int LuaProbe(lua_State* L) { return CallLuaCommand(L, "probe", NewCommand<TProbeCommand>); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  static wxInitializer initializer;
  delete wxLog::SetActiveTarget(new TDiscardLog);
  std::freopen("/dev/null", "r", stdin);
  std::freopen("/dev/null", "w", stdout);
  // Removed when the fuzzer ends; a crash leaves it and what the script wrote.
  static const TTempDir directory;
  if (chdir(directory.Path().c_str()) != 0) {
    std::abort();
  }

  static TFuzzProject project;
  g_project = &project;
  TNarravelleObject root = project.game.GetGameObject();
  root.SetName("Fuzz");
  project.scene = project.game.CreateObject(kTableScenes, root, kGameFieldScenes);
  project.scene.SetName("Hall");
  TNarravelleObject door = project.game.CreateObject(kTableObjects, project.scene, kSceneFieldObjects);
  door.SetName("Door");
  project.text = project.game.CreateObject(kTableTexts, door, kObjectFieldNameText);
  root.SetPoint(kGameFieldResolution, TPoint(640, 480), kSetModeQuiet);
  SetScriptHost(&g_host);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_host.Reset();
  RegisterPlayerCommands(&g_project->game, "/tmp/nar_script_fuzz_home");
  lua_State* L = GetLuaState();
  if (L == nullptr || lua_cpcall(L, ContainStateProtected, nullptr) != 0 ||
      !RegisterCommand("probe", LuaProbe, BuildProbeSyntax)) {
    std::abort();
  }
  g_memory.original = lua_getallocf(L, &g_memory.originalData);
  g_memory.used = size_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + size_t(lua_gc(L, LUA_GCCOUNTB, 0));
  lua_setallocf(L, CappedAlloc, &g_memory);
  lua_sethook(L, StopRunawayScript, LUA_MASKCOUNT, kInstructionBudget);

  const int top = lua_gettop(L);
  RunLuaString(Utf8ToString(reinterpret_cast<const char*>(data), size));
  // The names a script registered, or else the event names themselves.
  const auto handler = [](TScriptEvent event, const char* fallback) {
    return g_host.handlers[event].empty() ? wxString(fallback) : g_host.handlers[event];
  };
  CallLuaEventHandler(handler(kScriptEventMainLoop, "mainLoop"), nullptr);
  CallLuaEventHandler(handler(kScriptEventTextStarted, "textStarted"), &g_project->text);
  CallLuaEventHandler(handler(kScriptEventAnimationStopped, "animationStopped"), &g_project->scene);
  CallLuaMouseHandler(handler(kScriptEventMouse, "mouseEvent"), g_host.mouseCodes.empty() ? 4 : g_host.mouseCodes[0],
                      TPoint(320, 240));
  CallLuaHookFunction(g_host.hooks[kScriptHookTextPosition].empty() ? wxString("setTextPosition")
                                                                    : g_host.hooks[kScriptHookTextPosition],
                      g_project->text);
  CallLuaStringHook(
      g_host.hooks[kScriptHookActionText].empty() ? wxString("getActionText") : g_host.hooks[kScriptHookActionText],
      TPoint(-1, 5));
  SetLuaGlobalObject("currentAction", g_project->scene);
  RecordBuiltInLuaGlobals();
  if (lua_gettop(L) != top) {
    std::abort();
  }
  ShutdownScriptSystem();
  return 0;
}
