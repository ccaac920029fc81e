/*
 * Defines small commands that expose what the calling procedure does with a script's call, and
 * registers them for each test. A script call enters a Lua function below, which hands
 * CallLuaCommand the command's name and a factory; the command then reads its arguments from the
 * parser and may push a result. What outlives a command, the last kind read and the number of
 * discards, is kept in two globals that SetUp resets. The name in the Lua function must match the
 * registered one, since the syntax is found by it.
 */
#include "command_fixture.h"

#include "script/arg_syntax.h"
#include "script/arg_value.h"
#include "script/command.h"
#include "script/lua_glue.h"

#include <lua.hpp>
#include <wx/log.h>

namespace {

int32_t g_lastKind = kArgKindNone;
int g_discards = 0;

// Null stands for an argument or flag that was not given, so "-" can be told from an explicit
// false.
wxString BoolText(const TArgValue* value) {
  return value == nullptr ? wxString("-") : wxString(value->GetBool() ? "true" : "false");
}

class TProbeCommand : public TCommand {
 public:
  // Formats the text while reading the arguments; DoExecute only publishes it. Argument 0 is
  // mandatory in BuildProbeSyntax and is used without a null check, while the other two are set to
  // null when absent. A call f(1, true) gives "a=1 b=true clear=-".
  bool Execute() override {
    const TArgValue* a = nullptr;
    const TArgValue* b = nullptr;
    const TArgValue* clear = nullptr;
    GetParser().GetArgument(0, a);
    if (!GetParser().GetArgument(1, b)) {
      b = nullptr;
    }
    if (!GetParser().GetFlag("clr", clear)) {
      clear = nullptr;
    }
    m_text.Printf("a=%d b=%s clear=%s", a->GetInt(), BoolText(b), BoolText(clear));
    return DoExecute();
  }
  bool DoExecute() override {
    GetCommandResult().SetString(m_text);
    PushResult();
    return true;
  }

 private:
  wxString m_text;
};

void BuildProbeSyntax(TArgSyntax& syntax) {
  syntax.AddArgument(kArgKindInt, true);
  syntax.AddArgument(kArgKindBool, false);
  syntax.AddFlag("clr", "clear", kArgKindBool, false);
}

// Gives back the argument it read as its result.
class TEchoCommand : public TCommand {
 public:
  bool Execute() override { return DoExecute(); }
  bool DoExecute() override {
    const TArgValue* value = nullptr;
    GetParser().GetArgument(0, value);
    // Recorded before the test for kind none, so LastKind() also reflects a value that is not
    // given back.
    g_lastKind = value->GetKind();
    if (value->GetKind() != kArgKindNone) {
      // The value itself goes straight onto the calling Lua state in place of PushResult. For kind
      // none no result is set, and the script gets nothing back.
      GetCommandResult().SetBool(true);
      value->PushToLua(GetCallState());
    }
    return true;
  }
};

// The kind is a template parameter because RegisterCommand takes a builder that receives only the
// syntax; each instantiation is a separate function.
template <int32_t kKind>
void BuildEchoSyntax(TArgSyntax& syntax) {
  syntax.AddArgument(kKind, true);
}

class TPairCommand : public TCommand {
 public:
  bool Execute() override { return DoExecute(); }
  bool DoExecute() override {
    const TArgValue* value = nullptr;
    GetCommandResult().SetInt(GetParser().GetArgument(1, value) ? 2 : 1);
    PushResult();
    return true;
  }
};

// An object comes before the variant, so a script can make the second argument fail after passing
// a good handle as the first.
void BuildPairSyntax(TArgSyntax& syntax) {
  syntax.AddArgument(kArgKindObject, true);
  syntax.AddArgument(kArgKindVariant, true);
}

// Returns its mandatory flag.
class TNeedsCommand : public TCommand {
 public:
  bool Execute() override { return DoExecute(); }
  bool DoExecute() override {
    // Looked up by the long name even when the script wrote lvl. The flag is mandatory in
    // BuildNeedsSyntax, so a call that gets here has it.
    GetCommandResult().SetInt(GetParser().FindFlagArgument("level").GetInt());
    PushResult();
    return true;
  }
};

void BuildNeedsSyntax(TArgSyntax& syntax) {
  syntax.AddArgument(kArgKindString, false);
  syntax.AddFlag("lvl", "level", kArgKindInt, true);
}

class TQuietCommand : public TCommand {
 public:
  bool Execute() override { return DoExecute(); }
  bool DoExecute() override { return true; }
};

void BuildQuietSyntax(TArgSyntax& syntax) { syntax.AddArgument(kArgKindInt, true); }

class TRefuseCommand : public TCommand {
 public:
  bool Execute() override {
    wxLogError("refused");
    return false;
  }
  bool DoExecute() override { return true; }
};

class TNestCommand : public TCommand {
 public:
  bool Execute() override { return DoExecute(); }
  bool DoExecute() override {
    // Runs script code, and with it possibly other commands, while this command is still at work.
    // It sets no result of its own.
    CallLuaEventHandler("handler", nullptr);
    return true;
  }
};

class TKeepCommand : public TCommand {
 public:
  bool IsUndoable() const override { return true; }
  bool Execute() override { return DoExecute(); }
  bool DoExecute() override { return true; }
  // Counts in a global because the command itself is gone by the time a test asks.
  void OnDiscard() override { ++g_discards; }
};

void BuildEmptySyntax(TArgSyntax& /*syntax*/) {}

int LuaProbe(lua_State* L) { return CallLuaCommand(L, "f", NewCommand<TProbeCommand>); }
int LuaAsVariant(lua_State* L) { return CallLuaCommand(L, "asVariant", NewCommand<TEchoCommand>); }
int LuaAsObject(lua_State* L) { return CallLuaCommand(L, "asObject", NewCommand<TEchoCommand>); }
int LuaAsIntList(lua_State* L) { return CallLuaCommand(L, "asIntList", NewCommand<TEchoCommand>); }
int LuaPair(lua_State* L) { return CallLuaCommand(L, "pair", NewCommand<TPairCommand>); }
int LuaNeeds(lua_State* L) { return CallLuaCommand(L, "needs", NewCommand<TNeedsCommand>); }
int LuaQuiet(lua_State* L) { return CallLuaCommand(L, "quiet", NewCommand<TQuietCommand>); }
int LuaRefuse(lua_State* L) { return CallLuaCommand(L, "refuse", NewCommand<TRefuseCommand>); }
int LuaNest(lua_State* L) { return CallLuaCommand(L, "nest", NewCommand<TNestCommand>); }
int LuaKeep(lua_State* L) { return CallLuaCommand(L, "keep", NewCommand<TKeepCommand>); }
// Borrows TQuietCommand, but the name "ghost" has no syntax, which makes the lookup in
// CallLuaCommand fail.
int LuaGhost(lua_State* L) { return CallLuaCommand(L, "ghost", NewCommand<TQuietCommand>); }

}  // namespace

void TCommandTest::SetUp() {
  TLuaObjectTest::SetUp();
  g_lastKind = kArgKindNone;
  g_discards = 0;
  RegisterTestCommands();
  // Cleared last, so that a test sees only messages from its own calls and none from the setup.
  m_log.Clear();
}

// Needs names that are not yet taken, as a second registration under one name is refused. A test
// that starts the script system again has to call this again.
void TCommandTest::RegisterTestCommands() {
  ASSERT_TRUE(RegisterCommand("f", LuaProbe, BuildProbeSyntax));
  ASSERT_TRUE(RegisterCommand("asVariant", LuaAsVariant, BuildEchoSyntax<kArgKindVariant>));
  ASSERT_TRUE(RegisterCommand("asObject", LuaAsObject, BuildEchoSyntax<kArgKindObject>));
  ASSERT_TRUE(RegisterCommand("asIntList", LuaAsIntList, BuildEchoSyntax<kArgKindIntList>));
  ASSERT_TRUE(RegisterCommand("pair", LuaPair, BuildPairSyntax));
  ASSERT_TRUE(RegisterCommand("needs", LuaNeeds, BuildNeedsSyntax));
  ASSERT_TRUE(RegisterCommand("quiet", LuaQuiet, BuildQuietSyntax));
  ASSERT_TRUE(RegisterCommand("refuse", LuaRefuse, BuildEmptySyntax));
  ASSERT_TRUE(RegisterCommand("nest", LuaNest, BuildEmptySyntax));
  ASSERT_TRUE(RegisterCommand("keep", LuaKeep, BuildEmptySyntax));
  // Goes directly to Lua, bypassing RegisterCommand, so that the function is callable but has no
  // syntax.
  lua_register(GetLuaState(), "ghost", LuaGhost);
}

void TCommandTest::TearDown() {
  // Comes before the base class takes down its part. It may be the second shutdown in a row, since
  // a test can already have done one itself.
  ShutdownScriptSystem();
  TLuaObjectTest::TearDown();
}

int32_t TCommandTest::LastKind() { return g_lastKind; }

int TCommandTest::DiscardCount() { return g_discards; }
