// Script command values: their payloads and getters, pushing them to Lua, and reading a Lua value in the kind that
// fits.
#include "script/arg_value.h"

#include "script/lua_argument_error.h"
#include "script/lua_numbers.h"
#include "script/lua_object.h"
#include "script/lua_text.h"
#include "script/lua_values.h"
#include "script/object_path.h"

#include <lua.hpp>

namespace {

// Indexed directly by kind, so the names must keep the order of TArgKind: entry 8 is "narobject"
// and entry 16 is "variant". A kind added to the enum needs its name at the same position.
constexpr const char* kArgKindNames[] = {
    "none",     "bool",       "int",        "float",         "point",     "rect",
    "string",   "sprite",     "narobject",  "intlist",       "floatlist", "pointlist",
    "rectlist", "stringlist", "spritelist", "narobjectlist", "variant",
};

// The payload of another kind's getter.
const bool kNoBool = false;
const int32_t kNoInt = 0;
const TPoint kNoPoint(-1, -1);

// The getters return references, so their fallbacks need storage that outlives the call. A
// function-local static is built on first use, so it does not depend on initialization order
// between source files.
const wxString& NoString() {
  static const wxString empty;
  return empty;
}

const TNarravelleObject& NoObject() {
  static const TNarravelleObject empty;
  return empty;
}

const TIntList& NoIntList() {
  static const TIntList empty;
  return empty;
}

// Whether the field key of the table at the absolute index is not nil.
bool HasField(lua_State* L, int index, const char* key) {
  lua_getfield(L, index, key);
  const bool present = !lua_isnil(L, -1);
  lua_pop(L, 1);
  return present;
}

}  // namespace

const char* GetArgKindName(int32_t kind) {
  // Kinds arrive as plain integers, so the range is tested before indexing: -1 and 17 both give
  // "unknown".
  return kind >= kArgKindNone && kind <= kArgKindVariant ? kArgKindNames[kind] : "unknown";
}

const bool& TArgValue::GetBool() const {
  // get_if answers null for another kind, where std::get would throw. The reference returned here
  // points into the payload, so it dies with the next setter, Clear or ReadLuaValue on this value.
  const bool* value = std::get_if<kArgKindBool>(&m_payload);
  return value != nullptr ? *value : kNoBool;
}

const int32_t& TArgValue::GetInt() const {
  // Nothing is converted between kinds: a script's 3 read as a variant is held as a float, so
  // GetInt answers 0 for it.
  const int32_t* value = std::get_if<kArgKindInt>(&m_payload);
  return value != nullptr ? *value : kNoInt;
}

const TPoint& TArgValue::GetPoint() const {
  const TPoint* value = std::get_if<kArgKindPoint>(&m_payload);
  return value != nullptr ? *value : kNoPoint;
}

const wxString& TArgValue::GetString() const {
  const wxString* value = std::get_if<kArgKindString>(&m_payload);
  return value != nullptr ? *value : NoString();
}

const TNarravelleObject& TArgValue::GetObject() const {
  const TNarravelleObject* value = std::get_if<kArgKindObject>(&m_payload);
  return value != nullptr ? *value : NoObject();
}

const TIntList& TArgValue::GetIntList() const {
  const TIntList* value = std::get_if<kArgKindIntList>(&m_payload);
  return value != nullptr ? *value : NoIntList();
}

void TArgValue::PushToLua(lua_State* L) const {
  // Each case takes the alternative with the same index, so no std::get here can throw.
  switch (m_payload.index()) {
    case kArgKindBool:
      lua_pushboolean(L, std::get<kArgKindBool>(m_payload));
      break;
    case kArgKindInt:
      lua_pushinteger(L, std::get<kArgKindInt>(m_payload));
      break;
    case kArgKindFloat:
      lua_pushnumber(L, std::get<kArgKindFloat>(m_payload));
      break;
    case kArgKindPoint:
      PushLuaPoint(L, std::get<kArgKindPoint>(m_payload));
      break;
    case kArgKindRect:
      PushLuaRect(L, std::get<kArgKindRect>(m_payload));
      break;
    case kArgKindString:
      PushLuaString(L, std::get<kArgKindString>(m_payload));
      break;
    case kArgKindSprite:
      PushLuaSprite(L, std::get<kArgKindSprite>(m_payload));
      break;
    case kArgKindObject:
      NewLuaObjectUserdata(L, std::get<kArgKindObject>(m_payload));
      break;
    case kArgKindIntList:
      PushLuaIntList(L, std::get<kArgKindIntList>(m_payload));
      break;
    case kArgKindFloatList:
      PushLuaFloatList(L, std::get<kArgKindFloatList>(m_payload));
      break;
    case kArgKindPointList:
      PushLuaPointList(L, std::get<kArgKindPointList>(m_payload));
      break;
    case kArgKindRectList:
      PushLuaRectList(L, std::get<kArgKindRectList>(m_payload));
      break;
    case kArgKindStringList:
      PushLuaStringList(L, std::get<kArgKindStringList>(m_payload));
      break;
    case kArgKindSpriteList:
      PushLuaSpriteList(L, std::get<kArgKindSpriteList>(m_payload));
      break;
    case kArgKindObjectList:
      PushLuaObjectList(L, std::get<kArgKindObjectList>(m_payload));
      break;
    // Kind none leaves the stack untouched, so a caller cannot assume that one value was pushed.
    // RunCommandProtected therefore checks both the result's kind and the stack height before it
    // reports a result.
    default:
      break;
  }
}

// The value is filled in place (no C++ value of this frame lives across a Lua
// call): payloads that a reader fills are made before it runs.
bool ReadLuaValue(lua_State* L, TArgValue& out, int32_t kind, int index) {
  // Fixed before anything is pushed: a relative -1 would otherwise name a temporary once a field
  // or element lies on the stack.
  index = AbsoluteLuaIndex(L, index);
  // Clearing first lets every early "return false" below leave out at kind none.
  out.Clear();
  auto& payload = out.m_payload;
  // Keeps the payload a reader filled only when it answers true.
  const auto kept = [&out](bool read) {
    // If a reader raises instead of returning, this is never reached and the partly filled payload
    // stays in out, for its owner to free.
    if (!read) {
      out.Clear();
    }
    return read;
  };
  // The switch goes by the actual Lua type, so Lua's own coercions do not apply: "12" does not fit
  // an int, nor 12 a string. Nil fits nothing, not even a variant.
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
      if (kind != kArgKindBool && kind != kArgKindVariant) {
        return false;
      }
      out.SetBool(lua_toboolean(L, index) != 0);
      return true;
    case LUA_TNUMBER:
      // The expected kind decides what happens to the fraction: 2.5 becomes 2 and 3.5 becomes 4 as
      // an int, while a float or variant keeps 2.5.
      if (kind == kArgKindInt) {
        out.SetInt(RoundLuaNumber(lua_tonumber(L, index)));
        return true;
      }
      if (kind == kArgKindFloat || kind == kArgKindVariant) {
        out.SetFloat(lua_tonumber(L, index));
        return true;
      }
      return false;
    case LUA_TSTRING: {
      if (kind != kArgKindString && kind != kArgKindVariant && kind != kArgKindObject) {
        return false;
      }
      size_t length = 0;
      const char* text = lua_tolstring(L, index, &length);  // a string: no conversion, nothing raises
      if (kind != kArgKindObject) {
        // Decoded before the payload is made, so an exception during decoding leaves out at kind
        // none.
        wxString decoded = Utf8ToString(text, length);
        payload.emplace<kArgKindString>().swap(decoded);  // no copy of the text
        return true;
      }
      TNarravelleObject& object = payload.emplace<kArgKindObject>();
      // An empty string succeeds at once with the default object made above. Any other text must
      // resolve, or kept drops that object again.
      return length == 0 || kept(ResolveObjectPath(Utf8ToString(text, length), object, true));
    }
    case LUA_TTABLE:
      // From here on the found kind is treated as if the caller had asked for it, so its reader
      // can still refuse the table and make a variant read fail. {x=1, y=2} is read as a point,
      // {1, 2} as a float list.
      if (kind == kArgKindVariant) {
        kind = ClassifyLuaTable(L, index);
      }
      switch (kind) {
        case kArgKindPoint: {
          // Read into a local and stored only on success, so a refusal needs no clearing.
          TPoint point;
          if (!ReadLuaPoint(L, point, index)) {
            return false;
          }
          out.SetPoint(point);
          return true;
        }
        case kArgKindRect: {
          TRect rect;
          if (!ReadLuaRect(L, rect, index)) {
            return false;
          }
          out.SetRect(rect);
          return true;
        }
        case kArgKindSprite:
          // The payload is emplaced while the reader's arguments are evaluated, so the reader
          // fills a fresh sprite directly inside out. The list cases below work the same way.
          return kept(ReadLuaSprite(L, payload.emplace<kArgKindSprite>(), index));
        // Reached only when the caller expects an int list, because ClassifyLuaTable answers float
        // list for numbers.
        case kArgKindIntList:
          return kept(ReadLuaIntList(L, payload.emplace<kArgKindIntList>(), index));
        case kArgKindFloatList:
          return kept(ReadLuaFloatList(L, payload.emplace<kArgKindFloatList>(), index));
        case kArgKindPointList:
          return kept(ReadLuaPointList(L, payload.emplace<kArgKindPointList>(), index));
        case kArgKindRectList:
          return kept(ReadLuaRectList(L, payload.emplace<kArgKindRectList>(), index));
        case kArgKindStringList:
          return kept(ReadLuaStringList(L, payload.emplace<kArgKindStringList>(), index));
        case kArgKindSpriteList:
          return kept(ReadLuaSpriteList(L, payload.emplace<kArgKindSpriteList>(), index));
        case kArgKindObjectList:
          return kept(ReadLuaObjectList(L, payload.emplace<kArgKindObjectList>(), index));
        case kArgKindVariant:
          // An empty table ends here, for example. True with kind none differs from a refusal, so
          // callers must look at the answer as well as the kind.
          return true;  // a table of no known form: accepted as kind none
        default:
          return false;
      }
    case LUA_TUSERDATA: {
      if (kind != kArgKindObject && kind != kArgKindVariant) {
        return false;
      }
      const TLuaUserdata* userdata = TestLuaUserdata(L, index, kLuaObjectTypeName, kLuaUserdataObject);
      if (userdata == nullptr) {
        // Raising leaves this function, so the null pointer is never used below.
        RaiseLuaTypeError(L, index, kLuaObjectTypeName);
      }
      out.SetObject(GetLuaUserdataObject(userdata));
      return true;
    }
    default:
      return false;
  }
}

int32_t ClassifyLuaTable(lua_State* L, int index) {
  index = AbsoluteLuaIndex(L, index);
  // The order matters because the forms overlap: a rectangle also passes the point test, so it
  // must be tried first, and a table with a string "path" counts as a sprite whatever else it
  // holds.
  if (IsLuaSpriteTable(L, index)) {
    return kArgKindSprite;
  }
  if (IsLuaRectTable(L, index)) {
    return kArgKindRect;
  }
  if (IsLuaPointTable(L, index)) {
    return kArgKindPoint;
  }
  // One slot is for the first element, the other for a field of it that the nested tests push.
  luaL_checkstack(L, 2, "table too deeply nested");
  // A raw read ignores metamethods, unlike the field tests above, so a first element supplied by
  // __index is not seen. An empty table gives nil here and stays variant.
  lua_rawgeti(L, index, 1);
  int32_t kind = kArgKindVariant;
  switch (lua_type(L, -1)) {
    case LUA_TNUMBER:
      kind = kArgKindFloatList;
      break;
    case LUA_TSTRING:
      kind = kArgKindStringList;
      break;
    case LUA_TTABLE:
      // Same precedence as for the table itself: {{x=1, y=2}} is a point list, while {{1, 2}}
      // matches no form and stays variant.
      kind = IsLuaSpriteTable(L, -1)  ? kArgKindSpriteList
             : IsLuaRectTable(L, -1)  ? kArgKindRectList
             : IsLuaPointTable(L, -1) ? kArgKindPointList
                                      : kArgKindVariant;
      break;
    case LUA_TUSERDATA:
      // Any userdata counts at this stage; its type is not tested here.
      kind = kArgKindObjectList;
      break;
    default:
      break;
  }
  // Popped only now, since the nested tests read the element at the top of the stack.
  lua_pop(L, 1);
  return kind;
}

bool IsLuaPointTable(lua_State* L, int index) {
  index = AbsoluteLuaIndex(L, index);
  // The table test comes first because reading a field of a number or nil would raise. Only nil
  // counts as absent, so {x=false, y=0} passes.
  return lua_istable(L, index) && HasField(L, index, "x") && HasField(L, index, "y");
}

bool IsLuaRectTable(lua_State* L, int index) {
  index = AbsoluteLuaIndex(L, index);
  return IsLuaPointTable(L, index) && HasField(L, index, "width") && HasField(L, index, "height");
}

bool IsLuaSpriteTable(lua_State* L, int index) {
  index = AbsoluteLuaIndex(L, index);
  if (!lua_istable(L, index)) {
    return false;
  }
  lua_getfield(L, index, "path");
  // Compares the exact type, since lua_isstring would accept a number too: {path=5} is not a
  // sprite.
  const bool isString = lua_type(L, -1) == LUA_TSTRING;
  lua_pop(L, 1);
  return isString;
}

bool IsLuaFlagsTable(lua_State* L, int index) {
  index = AbsoluteLuaIndex(L, index);
  // Presence alone decides, so even flags=false answers true.
  return lua_istable(L, index) && HasField(L, index, "flags");
}
