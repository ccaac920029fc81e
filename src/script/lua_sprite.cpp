// Sprite userdata: "createSprite" and the sprite methods.
#include "script/lua_sprite.h"

#include "data/sprite.h"
#include "script/lua_method.h"
#include "script/lua_numbers.h"
#include "script/lua_object.h"
#include "script/lua_scratch.h"
#include "script/lua_text.h"
#include "script/lua_values.h"

#include <new>
#include <string>

#include <lua.hpp>
#include <wx/string.h>

namespace {

const TSprite& EmptySprite() {
  static const TSprite empty;
  return empty;
}

TLuaUserdata* CheckSpriteUserdata(lua_State* L) {
  return CheckLuaMethodUserdata(L, kLuaUserdataSprite, kLuaSpriteTypeName);
}

// The sprite of argument 1 for reading; an empty sprite for a cleared one.
const TSprite& CheckSprite(lua_State* L) {
  const auto* sprite = static_cast<const TSprite*>(CheckSpriteUserdata(L)->payload);
  return sprite != nullptr ? *sprite : EmptySprite();
}

// Pushes text in the system code page, built where an error cannot strand it.
void PushCodePageText(lua_State* L, const wxString& text) {
  const size_t mark = LuaScratchMark();
  std::string& bytes = NewLuaScratchOrRaise<std::string>(L);
  bytes = StringToSystemCodePage(text);
  lua_pushlstring(L, bytes.data(), bytes.size());
  ReleaseLuaScratch(mark);
}

wxFileName CodePageTextToPath(const char* text, size_t length) {
  return LuaTextToPath(SystemCodePageToString(text, length));
}

int LuaSpriteToString(lua_State* L) {
  const TSprite& sprite = CheckSprite(L);
  const size_t mark = LuaScratchMark();
  wxString& text = NewLuaScratchOrRaise<wxString>(L);
  if (sprite.GetPathRef().GetFullPath().empty()) {
    text = "Sprite: Empty";
  } else {
    text.Printf("Sprite: path %s, width %d, height %d, pos (%d,%d)", LuaPathText(sprite.GetPathRef()),
                int(sprite.GetWidth()), int(sprite.GetHeight()), int(sprite.GetPosition().x),
                int(sprite.GetPosition().y));
  }
  PushCodePageText(L, text);
  ReleaseLuaScratch(mark);
  return 1;
}

int LuaSpriteCollect(lua_State* L) {
  CollectLuaUserdata(L, kLuaSpriteTypeName);
  return 0;
}

int LuaSpriteSetPath(lua_State* L) {
  TLuaUserdata* userdata = CheckSpriteUserdata(L);
  if (lua_type(L, 2) != LUA_TSTRING) {
    return 0;
  }
  size_t length = 0;
  const char* text = lua_tolstring(L, 2, &length);
  if (auto* sprite = static_cast<TSprite*>(userdata->payload)) {
    sprite->SetPath(CodePageTextToPath(text, length));
  }
  return 0;
}

int LuaSpriteGetPath(lua_State* L) {
  const TSprite& sprite = CheckSprite(L);
  const size_t mark = LuaScratchMark();
  wxString& text = NewLuaScratchOrRaise<wxString>(L);
  text = LuaPathText(sprite.GetPathRef());
  PushCodePageText(L, text);
  ReleaseLuaScratch(mark);
  return 1;
}

int LuaSpriteGetWidth(lua_State* L) {
  lua_pushinteger(L, CheckSprite(L).GetWidth());
  return 1;
}

int LuaSpriteGetHeight(lua_State* L) {
  lua_pushinteger(L, CheckSprite(L).GetHeight());
  return 1;
}

// Reads key of the table at index 2 as Lua converts to a number (anything
// else counts as 0), truncated toward zero.
int32_t ReadCoordinate(lua_State* L, const char* key) {
  lua_getfield(L, 2, key);
  const int32_t value = TruncateLuaNumber(lua_tonumber(L, -1));
  lua_pop(L, 1);
  return value;
}

int LuaSpriteSetPosition(lua_State* L) {
  TLuaUserdata* userdata = CheckSpriteUserdata(L);
  if (lua_type(L, 2) != LUA_TTABLE) {
    return 0;
  }
  const int32_t x = ReadCoordinate(L, "x");
  const int32_t y = ReadCoordinate(L, "y");
  // Reading the table may have run script code that cleared the userdata.
  if (auto* sprite = static_cast<TSprite*>(userdata->payload)) {
    sprite->SetPosition(TPoint(x, y));
  }
  return 0;
}

int LuaSpriteGetPosition(lua_State* L) {
  PushLuaPoint(L, TPoint(CheckSprite(L).GetPosition()));
  return 1;
}

// createSprite(path): a new sprite userdata at (0, 0) with a zero rectangle.
int LuaCreateSprite(lua_State* L) {
  if (lua_type(L, 1) != LUA_TSTRING) {
    luaL_typerror(L, 1, lua_typename(L, LUA_TSTRING));
  }
  auto* userdata = static_cast<TLuaUserdata*>(lua_newuserdata(L, sizeof(TLuaUserdata)));
  userdata->kind = kLuaUserdataSprite;
  userdata->payload = nullptr;
  luaL_getmetatable(L, kLuaSpriteTypeName);
  lua_setmetatable(L, -2);
  // From here "__gc" owns the sprite; nothing below calls Lua.
  size_t length = 0;
  const char* text = lua_tolstring(L, 1, &length);
  auto* sprite = new TSprite(CodePageTextToPath(text, length));
  if (!AdoptLuaUserdataPayload(userdata, sprite)) {
    delete sprite;  // out of memory: the userdata stays an empty sprite
  }
  return 1;
}

const luaL_Reg kSpriteMethods[] = {
    {"__tostring", LuaMethod<LuaSpriteToString>},
    {"__gc", LuaMethod<LuaSpriteCollect>},
    {"setPath", LuaMethod<LuaSpriteSetPath>},
    {"getPath", LuaMethod<LuaSpriteGetPath>},
    {"getWidth", LuaMethod<LuaSpriteGetWidth>},
    {"getHeight", LuaMethod<LuaSpriteGetHeight>},
    {"setPosition", LuaMethod<LuaSpriteSetPosition>},
    {"getPosition", LuaMethod<LuaSpriteGetPosition>},
    {nullptr, nullptr},
};

}  // namespace

void RegisterLuaSpriteType(lua_State* L) {
  luaL_newmetatable(L, kLuaSpriteTypeName);
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  RegisterLuaMethods(L, kSpriteMethods);
  lua_pop(L, 1);
  lua_register(L, "createSprite", LuaMethod<LuaCreateSprite>);
}
