// The kinds of script command values and one argument, flag or result (TArgValue).
#pragma once

#include "data/geometry.h"
#include "data/narravelle_object.h"
#include "data/sprite.h"
#include "data/value.h"

#include <cstdint>
#include <variant>

#include <wx/string.h>

struct lua_State;

// Kinds of the values a script command takes and gives: the argument and flag
// kinds of a syntax (arg_syntax.h) and the kind of a held value. Variant is an
// expected kind only: it takes whatever the script gave, in the kind that fits.
enum TArgKind : int32_t {
  kArgKindNone = 0,
  kArgKindBool = 1,
  kArgKindInt = 2,
  kArgKindFloat = 3,
  kArgKindPoint = 4,
  kArgKindRect = 5,
  kArgKindString = 6,
  kArgKindSprite = 7,
  kArgKindObject = 8,
  kArgKindIntList = 9,
  kArgKindFloatList = 10,
  kArgKindPointList = 11,
  kArgKindRectList = 12,
  kArgKindStringList = 13,
  kArgKindSpriteList = 14,
  kArgKindObjectList = 15,
  kArgKindVariant = 16,
};

// The name a kind has in the argument checker's messages ("int", "narobject"
// ...); "unknown" for a number that is no kind.
const char* GetArgKindName(int32_t kind);

// One argument, flag or result of a script command: a kind and its payload,
// which the value owns (an object payload is a handle of its own on the same
// data object). Values are moved, never copied. A getter asked for another
// kind answers that type's default: false, 0, (-1, -1), empty.
class TArgValue {
 public:
  TArgValue() = default;
  TArgValue(TArgValue&&) = default;
  TArgValue& operator=(TArgValue&&) = default;
  TArgValue(const TArgValue&) = delete;
  TArgValue& operator=(const TArgValue&) = delete;

  int32_t GetKind() const { return int32_t(m_payload.index()); }
  void Clear() { m_payload.emplace<kArgKindNone>(); }

  void SetBool(bool value) { m_payload.emplace<kArgKindBool>(value); }
  void SetInt(int32_t value) { m_payload.emplace<kArgKindInt>(value); }
  void SetFloat(double value) { m_payload.emplace<kArgKindFloat>(value); }
  void SetPoint(const TPoint& value) { m_payload.emplace<kArgKindPoint>(value); }
  void SetRect(const TRect& value) { m_payload.emplace<kArgKindRect>(value); }
  void SetString(const wxString& value) { m_payload.emplace<kArgKindString>(value); }
  void SetSprite(const TSprite& value) { m_payload.emplace<kArgKindSprite>(value); }
  void SetObject(const TNarravelleObject& value) { m_payload.emplace<kArgKindObject>(&value); }
  void SetIntList(const TIntList& list) { m_payload.emplace<kArgKindIntList>(list); }
  void SetFloatList(const TFloatList& list) { m_payload.emplace<kArgKindFloatList>(list); }
  void SetPointList(const TPointList& list) { m_payload.emplace<kArgKindPointList>(list); }
  void SetRectList(const TRectList& list) { m_payload.emplace<kArgKindRectList>(list); }
  void SetSpriteList(const TSpriteList& list) { m_payload.emplace<kArgKindSpriteList>(list); }

  const bool& GetBool() const;
  const int32_t& GetInt() const;
  const TPoint& GetPoint() const;
  const wxString& GetString() const;
  const TNarravelleObject& GetObject() const;
  const TIntList& GetIntList() const;

  // Pushes the value for a script: numbers, booleans and strings as such,
  // compounds in their table forms (lua_values.h), an object as a new object
  // userdata. Kind none pushes nothing. Runs inside Lua and may raise.
  void PushToLua(lua_State* L) const;

 private:
  friend bool ReadLuaValue(lua_State* L, TArgValue& out, int32_t kind, int index);

  // The alternative's index is the kind.
  std::variant<std::monostate, bool, int32_t, double, TPoint, TRect, wxString, TSprite, TNarravelleObject, TIntList,
               TFloatList, TPointList, TRectList, TStringList, TSpriteList, TObjectList>
      m_payload;
};

// The readers below run inside Lua (a command's checking) and may raise:
// reading a table's field runs its metamethods. The value they fill must be
// owned outside the frames an error can cross (the command's parser).
// Indexes may be relative.

// Reads the Lua value at index as the expected kind into out; false, with
// out of kind none, when it does not fit. A number read as an int rounds
// halves to even (beyond 32 bits clamped, NaN 0); a variant number is a float.
// A string read as an object is an object path, resolved with warnings on (""
// is the empty object). A table read as a variant takes the kind that
// ClassifyLuaTable finds, and stays kind none when none fits. A userdata other
// than an object userdata, where an object or a variant is expected, raises
// the argument error for index.
bool ReadLuaValue(lua_State* L, TArgValue& out, int32_t kind, int index);

// The kind a table seems to hold: a sprite, rectangle or point table, else a
// list by its first element (number: float list, string: string list, table:
// a sprite, rectangle or point list, userdata: object list), else variant.
int32_t ClassifyLuaTable(lua_State* L, int index);

// Tables only: "x" and "y" not nil; also "width" and "height"; "path" a
// string; "flags" not nil. Any other value answers false without being read.
bool IsLuaPointTable(lua_State* L, int index);
bool IsLuaRectTable(lua_State* L, int index);
bool IsLuaSpriteTable(lua_State* L, int index);
bool IsLuaFlagsTable(lua_State* L, int index);
