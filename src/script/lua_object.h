#pragma once

#include <cstdint>

struct lua_State;
class TNarravelleObject;

// Object userdata: how scripts hold data objects. Each userdata owns one new
// handle attached to the object's master (never a handle the engine owns), so
// it follows the object and turns empty when the object goes. The kind tag
// tells engine userdata apart where a script has swapped metatables.

inline constexpr char kLuaObjectTypeName[] = "Narravelle.TNarravelleObject";

// Kind tags of the engine's userdata.
enum : uint32_t {
  kLuaUserdataObject = 0x4E4F424Au,  // "NOBJ"
};

// The memory block of every engine userdata. A null payload is a cleared
// userdata (after "__gc").
struct TLuaUserdata {
  uint32_t kind;
  void* payload;
};

// Creates the metatable "Narravelle.TNarravelleObject" (its "__index" is
// itself) with the object methods. Raises on allocation failure: call it in
// a protected call.
void RegisterLuaObjectType(lua_State* L);

// Pushes a new object userdata on a new handle on the object's master (an
// empty handle for an empty object). Raises only on allocation failure.
void NewLuaObjectUserdata(lua_State* L, const TNarravelleObject& object);
