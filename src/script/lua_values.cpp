// Pushing the engine's compound values to Lua as tables and reading them back, lists included.
#include "script/lua_values.h"

#include "data/narravelle_object.h"
#include "script/lua_argument_error.h"
#include "script/lua_numbers.h"
#include "script/lua_object.h"
#include "script/lua_scratch.h"
#include "script/lua_text.h"
#include "script/object_path.h"

#include <climits>
#include <cstddef>

#include <lua.hpp>

namespace {

// Slots one pusher or reader step needs: a table, a key or element, a value.
constexpr int kValueStackSlots = 4;

// Raises a Lua error when the stack cannot grow by that many slots. Nested pushers and readers
// call it again, so a list of sprites reserves slots at each level instead of relying on its
// caller's.
void CheckValueStack(lua_State* L) { luaL_checkstack(L, kValueStackSlots, "value too deeply nested"); }

// lua_createtable takes its size as an int, so a larger count is clamped. The number only
// preallocates and does not limit the table.
int ArraySizeHint(size_t size) { return size > size_t(INT_MAX) ? INT_MAX : int(size); }

// Sets key of the table below the top to an integer.
void SetIntegerField(lua_State* L, const char* key, lua_Integer value) {
  // The push moves the table to -2, and lua_setfield pops the value again, so the table is back on
  // top for the next field.
  lua_pushinteger(L, value);
  lua_setfield(L, -2, key);
}

// Reads key of the table at index as a truncated number; false, with value
// untouched, when it is nil.
bool ReadNumberField(lua_State* L, int index, const char* key, int32_t& value) {
  // lua_getfield honours an __index metamethod, so reading a field may run script code or raise,
  // unlike the raw reads of list elements.
  lua_getfield(L, index, key);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  // lua_tonumber converts the string "12" and yields 0 for what does not convert, so a field
  // holding true counts as present and is read like 0.
  value = TruncateLuaNumber(lua_tonumber(L, -1));
  lua_pop(L, 1);
  return true;
}

// The number at key of the table at index, converted by convert, or -1
// when the value is not a number.
int32_t ReadOptionalNumberField(lua_State* L, int index, const char* key, int32_t (*convert)(double)) {
  lua_getfield(L, index, key);
  // Only a value of number type passes: the string "3" gives -1 here, although ReadNumberField
  // would convert it. A missing key is nil and gives -1 as well.
  const int32_t value = lua_type(L, -1) == LUA_TNUMBER ? convert(lua_tonumber(L, -1)) : -1;
  lua_pop(L, 1);
  return value;
}

// Pushes element i of the list table at index (raw: reading a list runs no
// script code and ends at the table's last element); true while it is not nil.
bool PushListElement(lua_State* L, int index, int i) {
  lua_rawgeti(L, index, i);
  // A nil is popped here, so the caller has an element to remove only after true.
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  return true;
}

// Runs readElement(L, top) for elements 1, 2, ... of the list at index; each
// call pops nothing and answers whether the element was taken.
template <class TReadElement>
bool ReadList(lua_State* L, int index, TReadElement readElement) {
  // Made absolute before anything is pushed: with the table at -1, the first element pushed would
  // itself become -1.
  index = AbsoluteLuaIndex(L, index);
  if (!lua_istable(L, index)) {
    return false;
  }
  CheckValueStack(L);
  for (int i = 1; i < INT_MAX; ++i) {
    if (!PushListElement(L, index, i)) {
      return true;
    }
    // The top is the absolute index of the element just pushed, so readElement may push further
    // values and still find it.
    const bool taken = readElement(lua_gettop(L));
    // Removes exactly one value, so readElement must leave the stack balanced on both answers. The
    // pop comes before the test so that a refused element is removed too.
    lua_pop(L, 1);
    if (!taken) {
      return false;
    }
  }
  return true;
}

// pushElement must leave one value on top, which lua_rawseti pops into the table below it.
// Elements move up by one, list[0] to key 1, and an empty list gives an empty table rather than
// nil.
template <class TList, class TPushElement>
void PushList(lua_State* L, const TList& list, TPushElement pushElement) {
  CheckValueStack(L);
  lua_createtable(L, ArraySizeHint(list.size()), 0);
  // The second bound keeps i + 1 within int: the last possible i is INT_MAX - 1.
  for (size_t i = 0; i < list.size() && i < size_t(INT_MAX); ++i) {
    pushElement(list[i]);
    lua_rawseti(L, -2, int(i + 1));
  }
}

}  // namespace

// Pseudo-indexes, at or below LUA_REGISTRYINDEX, name no stack slot and pass through, as positive
// indexes do. With 5 values on the stack, -1 becomes 5 - 1 + 1 = 5 and -2 becomes 4.
int AbsoluteLuaIndex(lua_State* L, int index) {
  return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

wxFileName LuaTableTextToPath(const wxString& text) {
  wxString path = text;
  path.Replace("\\", "/");
  return wxFileName(path, wxPATH_UNIX);
}

// Nothing is replaced here, so "a\b.png" stays one file name, where LuaTableTextToPath would split
// it into directory a and file b.png.
wxFileName LuaTextToPath(const wxString& text) { return wxFileName(text, wxPATH_UNIX); }

wxString LuaPathText(const wxFileName& path) { return path.GetFullPath(wxPATH_UNIX); }

void PushLuaPoint(lua_State* L, const TPoint& point) {
  CheckValueStack(L);
  lua_createtable(L, 0, 2);
  SetIntegerField(L, "x", point.x);
  SetIntegerField(L, "y", point.y);
}

void PushLuaRect(lua_State* L, const TRect& rect) {
  CheckValueStack(L);
  lua_createtable(L, 0, 4);
  SetIntegerField(L, "x", rect.x);
  SetIntegerField(L, "y", rect.y);
  SetIntegerField(L, "width", rect.width);
  SetIntegerField(L, "height", rect.height);
}

void PushLuaPath(lua_State* L, const wxFileName& path) {
  const size_t mark = LuaScratchMark();
  // PushLuaString may raise, and an error that jumps over this frame could skip the destructor of
  // a local wxString, so the text lives in scratch storage.
  wxString& text = NewLuaScratchOrRaise<wxString>(L);
  text = LuaPathText(path);
  PushLuaString(L, text);
  // Released only after the push, which still reads the text.
  ReleaseLuaScratch(mark);
}

void PushLuaSprite(lua_State* L, const TSprite& sprite) {
  CheckValueStack(L);
  lua_createtable(L, 0, 5);
  // The nested value is pushed complete before lua_setfield takes it, which leaves the sprite
  // table on top again.
  PushLuaPath(L, sprite.GetPathRef());
  lua_setfield(L, -2, "path");
  PushLuaPoint(L, sprite.GetPosition());
  lua_setfield(L, -2, "position");
  SetIntegerField(L, "transparency", sprite.GetTransparency());
  SetIntegerField(L, "transpcolor", sprite.GetColorKey());
  SetIntegerField(L, "pause", sprite.GetPause());
}

void PushLuaIntList(lua_State* L, const TIntList& list) {
  PushList(L, list, [L](int32_t value) { lua_pushinteger(L, value); });
}

void PushLuaFloatList(lua_State* L, const TFloatList& list) {
  // With Lua's usual double numbers the widening is exact, so a float 0.1 reaches the script as
  // about 0.100000001.
  PushList(L, list, [L](float value) { lua_pushnumber(L, lua_Number(value)); });
}

void PushLuaPointList(lua_State* L, const TPointList& list) {
  PushList(L, list, [L](const TPoint& point) { PushLuaPoint(L, point); });
}

void PushLuaRectList(lua_State* L, const TRectList& list) {
  PushList(L, list, [L](const TRect& rect) { PushLuaRect(L, rect); });
}

void PushLuaStringList(lua_State* L, const TStringList& list) {
  PushList(L, list, [L](const wxString& text) { PushLuaString(L, text); });
}

void PushLuaPathList(lua_State* L, const TPathList& list) {
  PushList(L, list, [L](const wxFileName& path) { PushLuaPath(L, path); });
}

void PushLuaSpriteList(lua_State* L, const TSpriteList& list) {
  PushList(L, list, [L](const TSprite& sprite) { PushLuaSprite(L, sprite); });
}

void PushLuaObjectList(lua_State* L, const TObjectList& list) {
  PushList(L, list, [L](const TNarravelleObject& object) { NewLuaObjectUserdata(L, object); });
}

// The value at index must be one that Lua can index, normally a table: lua_getfield raises on nil
// or a number.
bool ReadLuaPoint(lua_State* L, TPoint& point, int index) {
  index = AbsoluteLuaIndex(L, index);
  CheckValueStack(L);
  // The && stops at the first missing key. With {y = 2} point stays unchanged; with {x = 1}
  // point.x is already 1 when the answer is false.
  return ReadNumberField(L, index, "x", point.x) && ReadNumberField(L, index, "y", point.y);
}

bool ReadLuaRect(lua_State* L, TRect& rect, int index) {
  index = AbsoluteLuaIndex(L, index);
  CheckValueStack(L);
  return ReadNumberField(L, index, "x", rect.x) && ReadNumberField(L, index, "y", rect.y) &&
         ReadNumberField(L, index, "width", rect.width) && ReadNumberField(L, index, "height", rect.height);
}

bool ReadLuaSprite(lua_State* L, TSprite& sprite, int index) {
  index = AbsoluteLuaIndex(L, index);
  CheckValueStack(L);
  lua_getfield(L, index, "path");
  // A missing path ends the read before sprite is touched.
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  size_t length = 0;
  // The conversion changes only this stack copy, not the field in the script's table.
  const char* text = lua_tolstring(L, -1, &length);  // a number becomes its text
  // A path that is neither string nor number gives null. It is treated as empty text, and the read
  // goes on.
  if (text == nullptr) {
    length = 0;
  }
  // No Lua call while the text exists.
  sprite.SetPath(LuaTableTextToPath(Utf8ToString(text != nullptr ? text : "", length)));
  // The string has to stay on the stack until SetPath is done, because text points into it.
  lua_pop(L, 1);

  // This default stands when "position" is no table. The answer of ReadLuaPoint is not needed: {x
  // = 3} gives (3, 0), since what was read before the missing key stays.
  TPoint position(0, 0);
  lua_getfield(L, index, "position");
  if (lua_istable(L, -1)) {
    ReadLuaPoint(L, position, -1);
  }
  lua_pop(L, 1);
  sprite.SetPosition(position);

  // A missing field reaches the sprite as -1. The mode is rounded while colour key and pause are
  // truncated, so 1.7 becomes 2 as a mode but 1 as a pause.
  const int32_t mode = ReadOptionalNumberField(L, index, "transparency", RoundLuaNumber);
  const int32_t colorKey = ReadOptionalNumberField(L, index, "transpcolor", TruncateLuaNumber);
  sprite.SetTransparency(TTransparency(mode), colorKey);
  sprite.SetPause(ReadOptionalNumberField(L, index, "pause", TruncateLuaNumber));
  return true;
}

bool ReadLuaIntList(lua_State* L, TIntList& list, int index) {
  return ReadList(L, index, [L, &list](int element) {
    // Tests the type itself, so the string "5" is refused instead of converted.
    if (lua_type(L, element) != LUA_TNUMBER) {
      return false;
    }
    list.push_back(TruncateLuaNumber(lua_tonumber(L, element)));
    return true;
  });
}

bool ReadLuaFloatList(lua_State* L, TFloatList& list, int index) {
  return ReadList(L, index, [L, &list](int element) {
    if (lua_type(L, element) != LUA_TNUMBER) {
      return false;
    }
    list.push_back(NarrowLuaNumber(lua_tonumber(L, element)));
    return true;
  });
}

bool ReadLuaPointList(lua_State* L, TPointList& list, int index) {
  return ReadList(L, index, [L, &list](int element) {
    TPoint point;
    // For {{x = 1, y = 2}, {x = 3}} the list gains (1, 2), and the second element ends the read
    // with false without being added.
    if (!ReadLuaPoint(L, point, element)) {
      return false;
    }
    list.push_back(point);
    return true;
  });
}

bool ReadLuaRectList(lua_State* L, TRectList& list, int index) {
  return ReadList(L, index, [L, &list](int element) {
    TRect rect;
    if (!ReadLuaRect(L, rect, element)) {
      return false;
    }
    list.push_back(rect);
    return true;
  });
}

bool ReadLuaStringList(lua_State* L, TStringList& list, int index) {
  return ReadList(L, index, [L, &list](int element) {
    if (lua_type(L, element) != LUA_TSTRING) {
      return false;
    }
    size_t length = 0;
    // The element is known to be a string, so this neither converts it in place nor returns null.
    const char* text = lua_tolstring(L, element, &length);
    list.Add(Utf8ToString(text, length));
    return true;
  });
}

bool ReadLuaSpriteList(lua_State* L, TSpriteList& list, int index) {
  const size_t mark = LuaScratchMark();
  const bool read = ReadList(L, index, [L, &list](int element) {
    // Checked first because ReadLuaSprite indexes the element, and indexing a number would raise
    // instead of answering false.
    if (lua_type(L, element) != LUA_TTABLE) {
      return false;
    }
    // The sprite lives where an error in reading it cannot strand it.
    TSprite& sprite = NewLuaScratchOrRaise<TSprite>(L);
    if (!ReadLuaSprite(L, sprite, element)) {
      return false;
    }
    list.push_back(sprite);
    return true;
  });
  // Frees the sprites of all elements at once. A refused element also leads here, so the release
  // runs on both answers.
  ReleaseLuaScratch(mark);
  return read;
}

bool ReadLuaObjectList(lua_State* L, TObjectList& list, int index) {
  // The argument error below names the list, not the element, so its index has to hold while
  // elements are pushed.
  const int listIndex = AbsoluteLuaIndex(L, index);
  return ReadList(L, listIndex, [L, &list, listIndex](int element) {
    switch (lua_type(L, element)) {
      case LUA_TUSERDATA: {
        const TLuaUserdata* userdata = TestLuaUserdata(L, element, kLuaObjectTypeName, kLuaUserdataObject);
        if (userdata == nullptr) {
          RaiseLuaArgumentError(
              L, listIndex, lua_pushfstring(L, "%s expected, got %s", kLuaObjectTypeName, luaL_typename(L, element)));
        }
        list.Append(GetLuaUserdataObject(userdata));
        return true;
      }
      case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, element, &length);
        // No Lua call while the path and the handle exist.
        TNarravelleObject object;
        // The text "(-1,-1)" resolves to true with object untouched, so the default handle is
        // appended for it.
        if (!ResolveObjectPath(Utf8ToString(text, length), object, true)) {
          return false;
        }
        list.Append(object);
        return true;
      }
      default:
        return false;
    }
  });
}
