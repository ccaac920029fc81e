// Storing the scripts' own globals as rows of the script-variables table and restoring them from a savegame.
#include "script/lua_savegame.h"

#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "schema/field_ids.h"
#include "schema/table_ids.h"
#include "script/lua_glue.h"
#include "script/lua_scratch.h"
#include "script/lua_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include <lua.hpp>
#include <wx/log.h>

namespace {

// A global is level 1; the entries of a table at level 10 are not stored,
// so the deepest stored table is an empty one at level 10.
constexpr int kMaxLevel = 10;
// Stack slots one level of the walk needs: key, value and a looked-up field.
constexpr int kSlotsPerLevel = 4;
constexpr char kTemporaryField[] = "_temporary_";

// One stored variable or table entry, collected inside Lua and turned into a
// row outside it. Collected in traversal order, each table before its
// entries, so the rows come out in the order the format gives.
struct TSavedVariable {
  int parent = -1;  // index of the table's entry; -1 for a global
  int keyType = LUA_TSTRING;
  int valueType = LUA_TNIL;
  std::string name;
  std::string value;
  // A table at the deepest level: its entries were left out.
  bool cut = false;
};

struct TSaveContext {
  std::vector<TSavedVariable> variables;
  // The error message of each global that a script's error left out.
  std::vector<std::pair<std::string, std::string>> failures;
};

// The whole text as a number, in the C locale.
bool ReadNumber(const std::string& text, double& value) {
  if (text.empty()) {
    return false;
  }
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value, std::chars_format::general);
  return result.ec == std::errc() && result.ptr == end;
}

// Appends a variable; false when memory ran out (the caller raises Lua's
// memory error once no C++ temporary is left).
bool AddVariable(TSaveContext& context, int parent, int keyType, int valueType, const char* name, size_t nameLength,
                 const char* value, size_t valueLength) noexcept {
  try {
    TSavedVariable variable;
    variable.parent = parent;
    variable.keyType = keyType;
    variable.valueType = valueType;
    variable.name.assign(name, nameLength);
    variable.value.assign(value, valueLength);
    context.variables.push_back(std::move(variable));
    return true;
  } catch (...) {
    return false;
  }
}

bool AddFailure(TSaveContext& context, const char* name, size_t nameLength, const char* error,
                size_t errorLength) noexcept {
  try {
    context.failures.emplace_back(std::string(name, nameLength), std::string(error, errorLength));
    return true;
  } catch (...) {
    return false;
  }
}

void SaveLuaTable(lua_State* L, int table, int parent, int level, bool globals, TSaveContext& context);

// Stores the key and value on top of the stack (key at -2, value at -1) as
// an entry of the table under parent. The stack is left as found.
void SaveLuaEntry(lua_State* L, int parent, int level, bool globals, TSaveContext& context) {
  const int keyType = lua_type(L, -2);
  const int valueType = lua_type(L, -1);
  if (keyType != LUA_TSTRING && keyType != LUA_TNUMBER) {
    return;
  }
  if (valueType != LUA_TBOOLEAN && valueType != LUA_TNUMBER && valueType != LUA_TSTRING && valueType != LUA_TTABLE) {
    return;
  }
  // The key's text, read without converting the key itself, which would
  // confuse the traversal.
  char numberKey[16] = {};
  const char* name = nullptr;
  size_t nameLength = 0;
  if (keyType == LUA_TSTRING) {
    name = lua_tolstring(L, -2, &nameLength);
  } else {
    const double key = lua_tonumber(L, -2);
    double truncated = std::trunc(key);
    if (std::isnan(truncated)) {
      truncated = 0.0;
    }
    truncated =
        std::clamp(truncated, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max()));
    const auto written = std::to_chars(numberKey, numberKey + sizeof(numberKey), int32_t(truncated));
    name = numberKey;
    nameLength = size_t(written.ptr - numberKey);
  }
  if (globals && IsBuiltInLuaGlobal(name, nameLength)) {
    return;
  }
  const int value = lua_gettop(L);
  if (valueType == LUA_TTABLE) {
    // May run a script's __index, which may raise: the caller's protected
    // call leaves this global out then.
    lua_getfield(L, value, kTemporaryField);
    const bool temporary = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (temporary) {
      return;
    }
  }
  char numberText[64] = {};
  const char* text = "";
  size_t textLength = 0;
  switch (valueType) {
    case LUA_TBOOLEAN:
      text = lua_toboolean(L, value) ? "true" : "false";
      textLength = lua_toboolean(L, value) ? 4 : 5;
      break;
    case LUA_TNUMBER: {
      const auto written = std::to_chars(numberText, numberText + sizeof(numberText), double(lua_tonumber(L, value)),
                                         std::chars_format::general, 14);
      text = numberText;
      textLength = size_t(written.ptr - numberText);
      break;
    }
    case LUA_TSTRING:
      text = lua_tolstring(L, value, &textLength);
      break;
    default:
      break;
  }
  if (!AddVariable(context, parent, keyType, valueType, name, nameLength, text, textLength)) {
    RaiseLuaMemoryError(L);
  }
  if (valueType != LUA_TTABLE) {
    return;
  }
  const int entry = int(context.variables.size()) - 1;
  if (level >= kMaxLevel) {
    context.variables[size_t(entry)].cut = true;
    return;
  }
  SaveLuaTable(L, value, entry, level + 1, false, context);
}

// Stores every eligible entry of the table at stack index table, at the
// level, under the entry parent (-1 for the globals).
void SaveLuaTable(lua_State* L, int table, int parent, int level, bool globals, TSaveContext& context) {
  if (!lua_checkstack(L, kSlotsPerLevel)) {
    luaL_error(L, "stack overflow");
  }
  lua_pushnil(L);
  while (lua_next(L, table) != 0) {
    SaveLuaEntry(L, parent, level, globals, context);
    lua_pop(L, 1);
  }
}

// One global, in a protected call of its own: upvalues 1 and 2 are the key
// and the value, the light userdata argument the context.
int SaveGlobalProtected(lua_State* L) {
  auto* context = static_cast<TSaveContext*>(lua_touserdata(L, 1));
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, lua_upvalueindex(2));
  SaveLuaEntry(L, -1, 1, true, *context);
  return 0;
}

int SaveGlobalsProtected(lua_State* L) {
  auto* context = static_cast<TSaveContext*>(lua_touserdata(L, 1));
  if (!lua_checkstack(L, 8)) {
    luaL_error(L, "stack overflow");
  }
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
    const size_t mark = context->variables.size();
    lua_pushvalue(L, -2);
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, SaveGlobalProtected, 2);
    lua_pushlightuserdata(L, context);
    if (lua_pcall(L, 1, 0, 0) != 0) {
      // What the failed global stored goes with it.
      context->variables.resize(mark);
      size_t nameLength = 0;
      const char* name = lua_type(L, -3) == LUA_TSTRING ? lua_tolstring(L, -3, &nameLength) : "";
      size_t errorLength = 0;
      const char* error = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &errorLength) : "";
      if (!AddFailure(*context, name, nameLength, error, errorLength)) {
        RaiseLuaMemoryError(L);
      }
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  return 0;
}

// The name of the global at the top of the chain of entry index.
const std::string& GlobalNameOf(const std::vector<TSavedVariable>& variables, size_t index) {
  while (variables[index].parent >= 0) {
    index = size_t(variables[index].parent);
  }
  return variables[index].name;
}

// A row of table 34 and what restoring it needs, read before Lua runs.
struct TStoredVariable {
  std::string name;
  int keyType = 0;
  int valueType = 0;
  std::string value;
  std::vector<size_t> entries;
};

struct TRestoreContext {
  const std::vector<TStoredVariable>* variables;
  size_t global;
};

// What reading the rows found besides the variables.
struct TReadState {
  // Object ids of the rows read so far: the writer lists each row once, so a
  // row met again (a cycle, or a row listed twice) is skipped.
  std::unordered_set<int32_t> read;
  int32_t skipped = 0;
};

// Reads the row and, while the level allows, its entries (in link order).
size_t ReadStoredVariable(const TNarravelleObject& row, int level, TReadState& state,
                          std::vector<TStoredVariable>& variables) {
  state.read.insert(row.GetId().objectId);
  const size_t index = variables.size();
  variables.emplace_back();
  {
    TStoredVariable& variable = variables.back();
    variable.name = StringToUtf8(row.GetName());
    variable.keyType = row.GetInt(kScriptVariableFieldKeyType);
    variable.valueType = row.GetInt(kScriptVariableFieldValueType);
    variable.value = StringToUtf8(row.GetString(kScriptVariableFieldValue));
  }
  if (variables[index].valueType != LUA_TTABLE || level >= kMaxLevel) {
    return index;
  }
  TObjectList entries;
  row.GetLinkedObjects(kScriptVariableFieldChildren, kSortStored, entries);
  for (const auto& entry : entries) {
    if (entry->GetId().tableId != kTableScriptVariables || state.read.count(entry->GetId().objectId) > 0) {
      ++state.skipped;
      continue;
    }
    const size_t child = ReadStoredVariable(*entry, level + 1, state, variables);
    variables[index].entries.push_back(child);
  }
  return index;
}

// Pushes the value of the stored variable; false (nothing pushed) when it
// cannot be restored.
bool PushStoredValue(lua_State* L, const std::vector<TStoredVariable>& variables, size_t index);

// Sets the stored entries of the variable in the table at the top.
void RestoreLuaTable(lua_State* L, const std::vector<TStoredVariable>& variables, size_t index) {
  if (!lua_checkstack(L, kSlotsPerLevel)) {
    luaL_error(L, "stack overflow");
  }
  const int table = lua_gettop(L);
  for (size_t entry : variables[index].entries) {
    const TStoredVariable& variable = variables[entry];
    double numberKey = 0.0;
    if (variable.keyType == LUA_TNUMBER) {
      if (!ReadNumber(variable.name, numberKey)) {
        continue;
      }
    } else if (variable.keyType != LUA_TSTRING) {
      continue;
    }
    if (!PushStoredValue(L, variables, entry)) {
      continue;
    }
    if (variable.keyType == LUA_TNUMBER) {
      if (std::isnan(numberKey)) {
        lua_pop(L, 1);
        continue;
      }
      lua_pushnumber(L, numberKey);
    } else {
      lua_pushlstring(L, variable.name.data(), variable.name.size());
    }
    lua_insert(L, -2);
    lua_rawset(L, table);
  }
}

bool PushStoredValue(lua_State* L, const std::vector<TStoredVariable>& variables, size_t index) {
  const TStoredVariable& variable = variables[index];
  switch (variable.valueType) {
    case LUA_TNUMBER: {
      double number = 0.0;
      if (!ReadNumber(variable.value, number)) {
        return false;
      }
      lua_pushnumber(L, number);
      return true;
    }
    case LUA_TSTRING:
      lua_pushlstring(L, variable.value.data(), variable.value.size());
      return true;
    case LUA_TBOOLEAN:
      lua_pushboolean(L, variable.value == "true");
      return true;
    case LUA_TTABLE:
      lua_createtable(L, 0, int(std::min<size_t>(variable.entries.size(), 1024)));
      RestoreLuaTable(L, variables, index);
      return true;
    default:
      return false;
  }
}

int RestoreGlobalProtected(lua_State* L) {
  const auto* context = static_cast<const TRestoreContext*>(lua_touserdata(L, 1));
  const TStoredVariable& variable = (*context->variables)[context->global];
  lua_pushlstring(L, variable.name.data(), variable.name.size());
  if (!PushStoredValue(L, *context->variables, context->global)) {
    return 0;
  }
  // As a script's assignment: a metamethod of the globals sees it.
  lua_settable(L, LUA_GLOBALSINDEX);
  return 0;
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
  if (!lua_checkstack(L, 8)) {
    return luaL_error(L, "Lua stack overflow");
  }
  lua_settop(L, 0);
  lua_pushlightuserdata(L, call->context);
  return call->trampoline(L);
}

// Runs trampoline(context) protected, leaving the stack as found; false with
// Lua's message in error on failure.
bool ProtectedCall(lua_State* L, lua_CFunction trampoline, void* context, wxString& error) {
  const int top = lua_gettop(L);
  const size_t scratchMark = LuaScratchMark();
  // lua_cpcall pushes its function and argument unchecked, into the reserve
  // every Lua stack keeps beyond its usable end; all that may allocate runs
  // protected.
  TGuardedCall call{trampoline, context};
  const int status = lua_cpcall(L, GuardedTrampoline, &call);
  ReleaseLuaScratch(scratchMark);
  if (status != 0) {
    size_t length = 0;
    const char* text = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &length) : "(no message)";
    error = Utf8ToString(text, length);
  }
  lua_settop(L, top);
  return status == 0;
}

}  // namespace

void SaveLuaVariables(TNarravelle& project) {
  // Rows of the last save or load would be saved again: a deleted global
  // would come back and each save would grow the file.
  project.ClearRuntimeTable(kTableScriptVariables);
  lua_State* L = GetLuaState();
  if (L == nullptr) {
    return;
  }
  TSaveContext context;
  wxString error;
  if (!ProtectedCall(L, SaveGlobalsProtected, &context, error)) {
    wxLogError("The script variables could not be saved: %s", error);
    return;
  }
  for (const auto& [name, message] : context.failures) {
    wxLogWarning("The script variable '%s' was not saved: %s", Utf8ToString(name.data(), name.size()),
                 Utf8ToString(message.data(), message.size()));
  }
  std::vector<TNarravelleObject> rows;
  rows.reserve(context.variables.size());
  for (size_t i = 0; i < context.variables.size(); ++i) {
    const TSavedVariable& variable = context.variables[i];
    TNarravelleObject row =
        variable.parent < 0
            ? project.CreateSaveGameObject(kTableScriptVariables, TNarravelleObject())
            : project.CreateObject(kTableScriptVariables, rows[size_t(variable.parent)], kScriptVariableFieldChildren);
    row.SetName(Utf8ToString(variable.name.data(), variable.name.size()));
    row.SetInt(kScriptVariableFieldKeyType, variable.keyType, kSetModeChanged);
    row.SetInt(kScriptVariableFieldValueType, variable.valueType, kSetModeChanged);
    row.SetBool(kScriptVariableFieldGlobal, variable.parent < 0, kSetModeChanged);
    row.SetString(kScriptVariableFieldValue, Utf8ToString(variable.value.data(), variable.value.size()),
                  kSetModeChanged);
    rows.push_back(row);
    if (variable.cut) {
      const std::string& global = GlobalNameOf(context.variables, i);
      wxLogWarning(
          "The whole lua table '%s' was not saved because there are more than 10 nested levels. Either fix possible "
          "cyclic reference or use '_temporary_' field to avoid table being stored in savegames.",
          Utf8ToString(global.data(), global.size()));
    }
  }
}

void RestoreLuaVariables(TNarravelle& project) {
  lua_State* L = GetLuaState();
  if (L == nullptr) {
    return;
  }
  TObjectList rows;
  project.GetObjects(kTableScriptVariables, rows, false);
  std::vector<TStoredVariable> variables;
  std::vector<size_t> globals;
  TReadState state;
  for (const auto& row : rows) {
    if (!row->GetBool(kScriptVariableFieldGlobal)) {
      continue;
    }
    // No savegame may replace a command, a constant or the game object.
    if (IsBuiltInLuaGlobal(row->GetName())) {
      wxLogWarning("The script variable '%s' names a built-in global and is not restored.", row->GetName());
      continue;
    }
    if (state.read.count(row->GetId().objectId) > 0) {
      ++state.skipped;
      continue;
    }
    globals.push_back(ReadStoredVariable(*row, 1, state, variables));
  }
  if (state.skipped > 0) {
    wxLogWarning("%d script variable entries are listed more than once or in a cycle and are skipped.", state.skipped);
  }
  for (size_t global : globals) {
    TRestoreContext context{&variables, global};
    wxString error;
    if (!ProtectedCall(L, RestoreGlobalProtected, &context, error)) {
      const std::string& name = variables[global].name;
      wxLogWarning("The script variable '%s' could not be restored: %s", Utf8ToString(name.data(), name.size()), error);
    }
  }
}
