#include "script/lua_object.h"

#include <new>

#include <lua.hpp>

#include "data/narravelle_object.h"
#include "data/value.h"
#include "script/lua_text.h"

namespace {

constexpr char kEmptyObjectText[] = "---Empty---";

// The handle of argument 1, which must be an object userdata; null for a
// cleared one. Raises Lua's argument error otherwise.
TNarravelleObject* CheckObject(lua_State* L) {
  auto* userdata = static_cast<TLuaUserdata*>(luaL_checkudata(L, 1, kLuaObjectTypeName));
  return static_cast<TNarravelleObject*>(userdata->payload);
}

bool IsEmptyObject(const TNarravelleObject* object) { return object == nullptr || object->IsEmpty(); }

int LuaObjectToString(lua_State* L) {
  const TNarravelleObject* object = CheckObject(L);
  if (IsEmptyObject(object)) {
    lua_pushstring(L, kEmptyObjectText);
    return 1;
  }
  const TObjectId id = object->GetId();
  PushLuaString(L, object->GetName());
  lua_pushfstring(L, " (%d,%d)", int(id.tableId), int(id.objectId));
  lua_concat(L, 2);
  return 1;
}

int LuaObjectCollect(lua_State* L) {
  auto* userdata = static_cast<TLuaUserdata*>(luaL_checkudata(L, 1, kLuaObjectTypeName));
  delete static_cast<TNarravelleObject*>(userdata->payload);
  userdata->payload = nullptr;
  return 0;
}

int LuaObjectIsEmpty(lua_State* L) {
  lua_pushboolean(L, IsEmptyObject(CheckObject(L)));
  return 1;
}

int LuaObjectGetId(lua_State* L) {
  const TNarravelleObject* object = CheckObject(L);
  const TObjectId id = object != nullptr ? object->GetId() : TObjectId();
  lua_createtable(L, 0, 2);
  lua_pushinteger(L, id.tableId);
  lua_setfield(L, -2, "tableId");
  lua_pushinteger(L, id.objectId);
  lua_setfield(L, -2, "id");
  return 1;
}

const luaL_Reg kObjectMethods[] = {
    {"__tostring", LuaObjectToString}, {"__gc", LuaObjectCollect}, {"isEmpty", LuaObjectIsEmpty},
    {"getId", LuaObjectGetId},         {nullptr, nullptr},
};

}  // namespace

void RegisterLuaObjectType(lua_State* L) {
  luaL_newmetatable(L, kLuaObjectTypeName);
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  luaL_register(L, nullptr, kObjectMethods);
  lua_pop(L, 1);
}

void NewLuaObjectUserdata(lua_State* L, const TNarravelleObject& object) {
  auto* userdata = static_cast<TLuaUserdata*>(lua_newuserdata(L, sizeof(TLuaUserdata)));
  userdata->kind = kLuaUserdataObject;
  userdata->payload = nullptr;
  luaL_getmetatable(L, kLuaObjectTypeName);
  lua_setmetatable(L, -2);
  // From here "__gc" owns the handle; nothing below can raise.
  userdata->payload = new (std::nothrow) TNarravelleObject(&object);
}
