// The global names through which scripts address the game's data and compare its values.
#pragma once

#include <cstdint>

struct lua_State;

// The global names through which scripts address the game's data and compare
// its values. They are ordinary globals: scripts may read and overwrite them.

// Table ids that scripts see, from the game record to the last table.
inline constexpr int32_t kLuaFirstTableId = -1;
inline constexpr int32_t kLuaLastTableId = 35;
inline constexpr int32_t kLuaTableIdCount = kLuaLastTableId - kLuaFirstTableId + 1;

// Sets the field and tag id globals T101 to T743 (from the XML name registry),
// the table-id globals (tableEnumNames[i] names table kLuaFirstTableId + i;
// null or empty names are skipped) and the enum constants of the project
// schema. Raises on allocation failure: call it in a protected call.
void SetLuaIdGlobals(lua_State* L, const char* const tableEnumNames[kLuaTableIdCount]);
