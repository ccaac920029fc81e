// Object userdata, through which scripts hold data objects, and the engine userdata they share with sprites.
#pragma once

#include <cstdint>

struct lua_State;
struct luaL_Reg;
class TNarravelleObject;

// Object userdata: how scripts hold data objects. Each userdata owns one new
// handle attached to the object's master (never a handle the engine owns), so
// it follows the object and turns empty when the object goes. The kind tag
// tells engine userdata apart where a script has swapped metatables. A
// userdata whose "__gc" a script called by hand holds no handle and acts as
// an empty object.

inline constexpr char kLuaObjectTypeName[] = "Narravelle.TNarravelleObject";

// Kind tags of the engine's userdata.
enum : uint32_t {
  kLuaUserdataObject = 0x4E4F424Au,  // "NOBJ"
  kLuaUserdataSprite = 0x4E535052u,  // "NSPR"
};

// The memory block of every engine userdata. A null payload is a cleared
// userdata (after "__gc"); slot is where the payload is on record while it
// is not null.
struct TLuaUserdata {
  uint32_t kind;
  uint32_t slot;
  void* payload;
};

// The engine userdata at index when it has the named metatable, the block
// size and the kind tag; null otherwise. Never raises.
TLuaUserdata* TestLuaUserdata(lua_State* L, int index, const char* typeName, uint32_t kind);
// The same, raising Lua's standard argument error naming typeName otherwise.
TLuaUserdata* CheckLuaUserdata(lua_State* L, int index, const char* typeName, uint32_t kind);

// "__gc" of both types, for argument 1, called only from the type's "__gc"
// registered by RegisterLuaMethods (its upvalue is the type's metatable):
// frees what the block owns by its kind tag, so that a userdata a script gave
// the other type's metatable is still freed right, and clears it, so that a
// second call does nothing. Never raises for a userdata with the type's
// metatable (a collection); raises the standard argument error naming
// typeName for anything else.
void CollectLuaUserdata(lua_State* L, const char* typeName);

// Sets the functions into the metatable on top of the stack, each with the
// metatable as its upvalue, so that a method checks argument 1 without
// looking the type up by name.
void RegisterLuaMethods(lua_State* L, const luaL_Reg* methods);
// For a function registered so: argument 1 when it is a userdata of the
// upvalue's metatable, block size and kind; otherwise raises Lua's standard
// argument error naming typeName.
TLuaUserdata* CheckLuaMethodUserdata(lua_State* L, uint32_t kind, const char* typeName);

// Every payload of an engine userdata is on record from creation until
// "__gc" frees it, so that closing the state frees also those of userdata a
// script took the metatable from (Lua never calls their "__gc"). Adopt
// answers false when there is no memory to record it (the caller then frees
// the payload and leaves the block cleared).
bool AdoptLuaUserdataPayload(TLuaUserdata* userdata, void* payload);
// After lua_close: frees the payloads still on record.
void FreeLostLuaUserdataPayloads();

// The handle an object userdata holds; an empty object for a cleared one.
const TNarravelleObject& GetLuaUserdataObject(const TLuaUserdata* userdata);

// Creates the metatable "Narravelle.TNarravelleObject" (its "__index" is
// itself) with the object methods. Raises on allocation failure: call it in
// a protected call.
void RegisterLuaObjectType(lua_State* L);

// Pushes a new object userdata on a new handle on the object's master (an
// empty handle for an empty object; an any-object stays one). Raises only on
// allocation failure.
void NewLuaObjectUserdata(lua_State* L, const TNarravelleObject& object);
