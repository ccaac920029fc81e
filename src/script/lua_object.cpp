// Object userdata: the payloads of engine userdata, the methods through which scripts read and change a data object's
// fields, names and links, and their garbage collection.
#include "script/lua_object.h"

#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "data/value.h"
#include "script/lua_argument_error.h"
#include "script/lua_glue.h"
#include "script/lua_method.h"
#include "script/lua_numbers.h"
#include "script/lua_scratch.h"
#include "script/lua_text.h"
#include "script/lua_values.h"
#include "script/object_path.h"

#include <limits>
#include <new>
#include <vector>

#include <lua.hpp>
#include <wx/string.h>

namespace {

constexpr char kEmptyObjectText[] = "---Empty---";
constexpr char kSetValueFailed[] = "";
// Begins with a comma because RaiseSetValueError appends the detail directly to the word "failed".
constexpr char kSetValueFieldNotNumber[] = ", first argument is not a number.";

// Payloads of live engine userdata and their kinds, by the slot each block
// keeps; the slots of freed payloads are reused. The free list has room for
// every slot, so that freeing one (inside "__gc") never allocates.
struct TPayloadRecord {
  // Null marks a free slot: ReleasePayloadSlot leaves {nullptr, 0} behind, and
  // FreeLostLuaUserdataPayloads skips such records.
  void* payload;
  uint32_t kind;
};
// Records are not erased one at a time, since a userdata finds its own by index; the vector only
// grows until FreeLostLuaUserdataPayloads empties it whole. It is shared by the whole process and
// not kept per lua_State, so that call frees the payloads of any state still open as well.
std::vector<TPayloadRecord> g_payloads;
std::vector<uint32_t> g_freeSlots;

// Takes the payload off the record when the slot holds it.
void ReleasePayloadSlot(uint32_t slot, const void* payload) {
  // The bounds and pointer checks turn a stale slot into a no-op, for example one kept from before
  // FreeLostLuaUserdataPayloads emptied the records. Without them a slot could be put on the free
  // list twice and then be given to two payloads.
  if (slot < g_payloads.size() && g_payloads[slot].payload == payload) {
    g_payloads[slot] = {nullptr, 0};
    g_freeSlots.push_back(slot);
  }
}

// Storage of the handles of collected object userdata, kept for the next
// ones: scripts make and drop object userdata by the thousand, and a handle
// made in kept storage costs no allocation. Its room is reserved when the
// first handle is made, so that keeping storage (inside "__gc") never
// allocates; past that room storage goes back to the heap.
constexpr size_t kKeptHandleStorage = 256;
std::vector<void*> g_keptHandleStorage;

// Returns raw storage for one handle, in which the caller constructs the object, or null when the
// heap has none. The storage kept last is handed out first.
void* TakeHandleStorage() {
  if (!g_keptHandleStorage.empty()) {
    void* storage = g_keptHandleStorage.back();
    g_keptHandleStorage.pop_back();
    return storage;
  }
  // A capacity of 0 means the room was not reserved yet. If reserving fails it stays 0, so the
  // next call that finds nothing kept tries again.
  if (g_keptHandleStorage.capacity() == 0) {
    try {
      g_keptHandleStorage.reserve(kKeptHandleStorage);
    } catch (...) {
      // Without the room every handle comes from the heap and goes back to it.
    }
  }
  return ::operator new(sizeof(TNarravelleObject), std::nothrow);
}

void KeepHandleStorage(void* storage) {
  // Comparing with the capacity, not with kKeptHandleStorage, is what guarantees that push_back
  // does not reallocate. With no room reserved, 0 < 0 is false and the storage goes straight back
  // to the heap.
  if (g_keptHandleStorage.size() < g_keptHandleStorage.capacity()) {
    g_keptHandleStorage.push_back(storage);
  } else {
    ::operator delete(storage);
  }
}

void FreeKeptHandleStorage() {
  for (void* storage : g_keptHandleStorage) {
    ::operator delete(storage);
  }
  // Swapping with a temporary gives up the vector's own buffer too, which clear() would keep. The
  // capacity is 0 again afterwards, so the next TakeHandleStorage reserves the room anew.
  std::vector<void*>().swap(g_keptHandleStorage);
}

// Frees a payload according to its kind tag, so the tag must describe how the payload was made: an
// object handle lies in storage from TakeHandleStorage, while a sprite must come from a plain new.
void DeletePayload(void* payload, uint32_t kind) {
  if (kind == kLuaUserdataObject) {
    auto* handle = static_cast<TNarravelleObject*>(payload);
    // The handle was built by placement new, so its destructor is called by hand and the storage
    // outlives it for the next handle. A delete here would free memory that KeepHandleStorage is
    // about to keep.
    handle->~TNarravelleObject();
    KeepHandleStorage(handle);
  } else if (kind == kLuaUserdataSprite) {
    delete static_cast<TSprite*>(payload);
  }
}

// Registry key of the object metatable beside its name: found by its
// address, it is found without hashing the name for every new userdata.
const char kObjectMetatableKey = 0;

// One shared instance, built at first use, so that GetLuaUserdataObject can return a reference
// even when a userdata has no payload.
const TNarravelleObject& EmptyObject() {
  static const TNarravelleObject empty;
  return empty;
}

// Relies on upvalue 1 of the running C function being the object metatable, so it may be used only
// in functions registered through RegisterLuaMethods.
TLuaUserdata* CheckObjectUserdata(lua_State* L) {
  return CheckLuaMethodUserdata(L, kLuaUserdataObject, kLuaObjectTypeName);
}

// The reference points into the handle owned by argument 1 (or to the shared empty object) and
// holds only until that userdata is cleared. Code that may run scripts in between has to fetch it
// again.
const TNarravelleObject& CheckObject(lua_State* L) { return GetLuaUserdataObject(CheckObjectUserdata(L)); }

// The field id of argument 2; false when it is no number (the method then
// does nothing).
bool GetFieldArgument(lua_State* L, int32_t& fieldId) {
  // Tests the type itself because lua_tonumber would also accept a numeric string such as "12".
  // Fractions are rounded, so 2.6 names field 3.
  if (lua_type(L, 2) != LUA_TNUMBER) {
    return false;
  }
  fieldId = RoundLuaNumber(lua_tonumber(L, 2));
  return true;
}

int LuaObjectToString(lua_State* L) {
  const TNarravelleObject& object = CheckObject(L);
  if (object.IsEmpty()) {
    lua_pushstring(L, kEmptyObjectText);
    return 1;
  }
  const TObjectId id = object.GetId();
  const size_t mark = LuaScratchMark();
  PushLuaString(L, NewLuaScratchOrRaise<wxString>(L, object.GetName()));
  // The name is already on the stack, and the concatenation joins the two pieces: an object named
  // "Door" in table 3 with id 17 gives "Door (3,17)".
  lua_pushfstring(L, " (%d,%d)", int(id.tableId), int(id.objectId));
  lua_concat(L, 2);
  ReleaseLuaScratch(mark);
  return 1;
}

int LuaObjectCollect(lua_State* L) {
  CollectLuaUserdata(L, kLuaObjectTypeName);
  return 0;
}

int LuaObjectIsEmpty(lua_State* L) {
  lua_pushboolean(L, CheckObject(L).IsEmpty());
  return 1;
}

int LuaObjectIsAnyObject(lua_State* L) {
  lua_pushboolean(L, CheckObject(L).IsAny());
  return 1;
}

int LuaObjectGetId(lua_State* L) {
  const TObjectId id = CheckObject(L).GetId();
  lua_createtable(L, 0, 2);
  lua_pushinteger(L, id.tableId);
  lua_setfield(L, -2, "tableId");
  lua_pushinteger(L, id.objectId);
  lua_setfield(L, -2, "id");
  return 1;
}

int LuaObjectGetParent(lua_State* L) {
  const TNarravelleObject& object = CheckObject(L);
  const size_t mark = LuaScratchMark();
  TNarravelleObject& parent = NewLuaScratchOrRaise<TNarravelleObject>(L);
  // Assigned in a statement of its own, so that the temporary returned by GetParent is destroyed
  // before NewLuaObjectUserdata, which can raise. An error raised by Lua may skip the destructors
  // of C++ locals, while the scratch value is not a local.
  parent = object.GetParent();
  NewLuaObjectUserdata(L, parent);
  ReleaseLuaScratch(mark);
  return 1;
}

int LuaObjectGetObject(lua_State* L) {
  const TNarravelleObject& object = CheckObject(L);
  if (lua_type(L, 2) != LUA_TSTRING) {
    return 0;
  }
  size_t length = 0;
  const char* rest = lua_tolstring(L, 2, &length);
  const size_t mark = LuaScratchMark();
  // The handle starts on the object itself and ResolveFieldPath moves it along the path in place.
  TNarravelleObject& reached = NewLuaScratchOrRaise<TNarravelleObject>(L, &object);
  if (!ResolveFieldPath(Utf8ToString(rest, length), reached, true)) {
    // A path that cannot be followed must not hand out whatever object the handle was left on, so
    // it is detached and the script receives an object userdata all the same, not nil.
    reached.Attach(nullptr);
  }
  NewLuaObjectUserdata(L, reached);
  ReleaseLuaScratch(mark);
  return 1;
}

int LuaObjectGetName(lua_State* L) {
  const TNarravelleObject& object = CheckObject(L);
  const size_t mark = LuaScratchMark();
  PushLuaString(L, NewLuaScratchOrRaise<wxString>(L, object.GetName()));
  ReleaseLuaScratch(mark);
  return 1;
}

int LuaObjectSetName(lua_State* L) {
  const TNarravelleObject& object = CheckObject(L);
  // Numbers are refused as well, although lua_tolstring would convert them. The method then does
  // nothing and raises no error.
  if (lua_type(L, 2) != LUA_TSTRING) {
    return 0;
  }
  size_t length = 0;
  const char* name = lua_tolstring(L, 2, &length);
  {
    // No Lua call while the handle exists.
    TNarravelleObject target(&object);
    // The name pointer stays valid because the string remains on the stack as argument 2. If the
    // conversion or SetName throws, unwinding destroys the handle before LuaMethod raises the Lua
    // error.
    target.SetName(Utf8ToString(name, length));
  }
  return 0;
}

// What "setValue" was given, read from Lua before the data model is touched.
// The owned values live in the scratch storage.
struct TSetValueArgument {
  enum TKind {
    eFail,
    eBool,
    eInt,
    eFloat,
    eBoolFromNumber,
    eString,
    ePath,
    eLinkPath,
    ePoint,
    eRect,
    eSprite,
    ePointList,
    eRectList,
    eSpriteList,
    eLinkList,
    eLinkObject,
  };
  // Selects which of the members below is meaningful. It starts as eFail, so an argument that was
  // not read makes setValue fail and stores nothing.
  TKind kind = eFail;
  bool boolValue = false;
  double number = 0.0;
  const char* text = nullptr;  // argument 3, anchored on the stack
  size_t textLength = 0;
  TPoint point;
  TRect rect;
  // This and the list pointers below refer to scratch values, valid only until LuaObjectSetValue
  // releases its mark. Each is set only for its own kind and is null otherwise.
  TSprite* sprite = nullptr;
  TPointList* points = nullptr;
  TRectList* rects = nullptr;
  TSpriteList* sprites = nullptr;
  TObjectList* objects = nullptr;
  // Keeps the userdata and not its handle: the handle is looked up when the link is stored, so a
  // userdata cleared in the meantime reads as an empty object and leaves no dangling pointer.
  // Argument 3 on the stack keeps the block itself alive.
  const TLuaUserdata* linkTarget = nullptr;
};

// Reads argument 3 for a field of fieldType; may raise (a script's table,
// a foreign userdata for a link field).
void ReadSetValueArgument(lua_State* L, int32_t fieldType, TSetValueArgument& argument) {
  using TKind = TSetValueArgument::TKind;
  // The type of the Lua value is looked at first and the field type second. A pair that does not
  // match becomes eFail, which later turns into the setValue error.
  switch (lua_type(L, 3)) {
    case LUA_TBOOLEAN:
      // The field type is not consulted for a boolean, so it is SetBool that accepts or refuses
      // the field.
      argument.kind = TKind::eBool;
      argument.boolValue = lua_toboolean(L, 3) != 0;
      return;
    case LUA_TNUMBER:
      argument.number = lua_tonumber(L, 3);
      argument.kind = fieldType == eValueInt     ? TKind::eInt
                      : fieldType == eValueFloat ? TKind::eFloat
                      : fieldType == eValueBool  ? TKind::eBoolFromNumber
                                                 : TKind::eFail;
      return;
    case LUA_TSTRING:
      argument.text = lua_tolstring(L, 3, &argument.textLength);
      // For a link field the string is taken as the path of the target object, which is resolved
      // only when the value is stored.
      argument.kind = fieldType == eValueString ? TKind::eString
                      : fieldType == eValuePath ? TKind::ePath
                      : fieldType == eValueLink ? TKind::eLinkPath
                                                : TKind::eFail;
      return;
    case LUA_TTABLE:
      switch (fieldType) {
        case eValuePoint:
          argument.kind = TKind::ePoint;
          ReadLuaPoint(L, argument.point, 3);
          return;
        case eValueRect:
          argument.kind = TKind::eRect;
          ReadLuaRect(L, argument.rect, 3);
          return;
        case eValueSprite:
          argument.kind = TKind::eSprite;
          // The sprite and the lists are created in scratch storage before the table is read,
          // because reading a script's table can raise halfway.
          argument.sprite = &NewLuaScratchOrRaise<TSprite>(L);
          ReadLuaSprite(L, *argument.sprite, 3);
          return;
        case eValuePointList:
          argument.kind = TKind::ePointList;
          argument.points = &NewLuaScratchOrRaise<TPointList>(L);
          ReadLuaPointList(L, *argument.points, 3);
          return;
        case eValueRectList:
          argument.kind = TKind::eRectList;
          argument.rects = &NewLuaScratchOrRaise<TRectList>(L);
          ReadLuaRectList(L, *argument.rects, 3);
          return;
        case eValueSpriteList:
          argument.kind = TKind::eSpriteList;
          argument.sprites = &NewLuaScratchOrRaise<TSpriteList>(L);
          ReadLuaSpriteList(L, *argument.sprites, 3);
          return;
        case eValueLinkList:
          argument.objects = &NewLuaScratchOrRaise<TObjectList>(L);
          // A list of links can also be refused without an error being raised here; the failure
          // then surfaces as the setValue error.
          argument.kind = ReadLuaObjectList(L, *argument.objects, 3) ? TKind::eLinkList : TKind::eFail;
          return;
        default:
          argument.kind = TKind::eFail;
          return;
      }
    case LUA_TUSERDATA:
      if (fieldType == eValueLink) {
        argument.kind = TKind::eLinkObject;
        argument.linkTarget = CheckLuaUserdata(L, 3, kLuaObjectTypeName, kLuaUserdataObject);
      } else {
        argument.kind = TKind::eFail;
      }
      return;
    default:
      argument.kind = TKind::eFail;
      return;
  }
}

// Stores the argument with set mode 1. Calls no Lua function itself (field
// handlers that run scripts do so in protected calls of their own).
bool ApplySetValueArgument(TNarravelleObject& object, int32_t fieldId, const TSetValueArgument& argument) {
  using TKind = TSetValueArgument::TKind;
  switch (argument.kind) {
    case TKind::eFail:
      return false;
    case TKind::eBool:
      return object.SetBool(fieldId, argument.boolValue, kSetModeChanged);
    case TKind::eInt:
      // Rounds halves to even and clamps: 2.5 stores 2, 3.5 stores 4 and 3000000000 stores
      // 2147483647.
      return object.SetInt(fieldId, RoundLuaNumber(argument.number), kSetModeChanged);
    case TKind::eFloat:
      return object.SetFloat(fieldId, NarrowLuaNumber(argument.number), kSetModeChanged);
    case TKind::eBoolFromNumber:
      // The number itself is ignored: 0 stores true as well, in line with Lua, where only nil and
      // false count as false.
      return object.SetBool(fieldId, true, kSetModeChanged);
    case TKind::eString:
      return object.SetString(fieldId, Utf8ToString(argument.text, argument.textLength), kSetModeChanged);
    case TKind::ePath:
      return object.SetPath(fieldId, LuaTextToPath(Utf8ToString(argument.text, argument.textLength)), kSetModeChanged);
    case TKind::eLinkPath: {
      TNarravelleObject target;
      // When the path does not resolve, && stops before SetLink, so the old link stays as it is
      // and setValue reports a failure.
      return ResolveObjectPath(Utf8ToString(argument.text, argument.textLength), target, true) &&
             object.SetLink(fieldId, target, true);
    }
    case TKind::ePoint:
      return object.SetPoint(fieldId, argument.point, kSetModeChanged);
    case TKind::eRect:
      return object.SetRect(fieldId, argument.rect, kSetModeChanged);
    case TKind::eSprite:
      return object.SetSprite(fieldId, *argument.sprite, kSetModeChanged);
    case TKind::ePointList:
      return object.SetPointList(fieldId, *argument.points, kSetModeChanged);
    case TKind::eRectList:
      return object.SetRectList(fieldId, *argument.rects, kSetModeChanged);
    case TKind::eSpriteList:
      return object.SetSpriteList(fieldId, *argument.sprites, kSetModeChanged);
    case TKind::eLinkList:
      return object.SetLinkedObjects(fieldId, *argument.objects, true);
    case TKind::eLinkObject: {
      // A separate handle on the target, so that the link does not depend on the script's userdata
      // keeping its payload while SetLink runs.
      const TNarravelleObject target(&GetLuaUserdataObject(argument.linkTarget));
      return object.SetLink(fieldId, target, true);
    }
  }
  return false;
}

// Raises "call to setValue on object <name> (<table enum>,<id>) failed"
// with the detail and a line break, after the position of the calling line.
int RaiseSetValueError(lua_State* L, const TLuaUserdata* userdata, const char* detail) {
  const TNarravelleObject& object = GetLuaUserdataObject(userdata);
  const TObjectId id = object.GetId();
  // An object without an owner, such as an empty one, falls back to the script project for the
  // table name. If there is no project either, the name is left blank: "(,17)".
  const TNarravelle* project = object.GetOwner() != nullptr ? object.GetOwner() : GetScriptProject();
  const size_t mark = LuaScratchMark();
  wxString& message = NewLuaScratchOrRaise<wxString>(L);
  message.Printf("call to setValue on object %s (%s,%d) failed%s\n", object.GetName(),
                 project != nullptr ? project->GetTableEnumName(id.tableId, false) : wxString(), int(id.objectId),
                 detail);
  // Pushed before the message so that the concatenation puts the position in front. The scratch
  // string can be released once Lua has its own copy, and it has to be released here because
  // lua_error does not return.
  luaL_where(L, 1);
  PushLuaString(L, message);
  ReleaseLuaScratch(mark);
  lua_concat(L, 2);
  return lua_error(L);
}

// Works in a fixed order: check the arguments, read the value from Lua, store it through a handle
// that lives in its own block, release the scratch values, and only then raise if storing failed.
// Raising while the handle exists could skip its destructor.
int LuaObjectSetValue(lua_State* L) {
  TLuaUserdata* userdata = CheckObjectUserdata(L);
  if (lua_type(L, 2) != LUA_TNUMBER) {
    return RaiseSetValueError(L, userdata, kSetValueFieldNotNumber);
  }
  const int32_t fieldId = RoundLuaNumber(lua_tonumber(L, 2));
  switch (lua_type(L, 3)) {
    case LUA_TBOOLEAN:
    case LUA_TNUMBER:
    case LUA_TSTRING:
    case LUA_TTABLE:
    case LUA_TUSERDATA:
      break;
    default:
      // A nil, missing or function value is ignored silently, unlike a field id that is not a
      // number, which raises.
      return 0;
  }
  // Asked before the value is read, because the field type decides how a number, string, table or
  // userdata is interpreted.
  const int32_t fieldType = GetLuaUserdataObject(userdata).GetFieldType(fieldId);
  const size_t mark = LuaScratchMark();
  TSetValueArgument argument;
  ReadSetValueArgument(L, fieldType, argument);
  bool stored = false;
  {
    // No Lua call while the handle exists; reading the argument may have
    // cleared the userdata, which then acts as an empty object.
    TNarravelleObject object(&GetLuaUserdataObject(userdata));
    // The result is only remembered here, since raising has to wait until the handle's block has
    // ended.
    stored = ApplySetValueArgument(object, fieldId, argument);
  }
  ReleaseLuaScratch(mark);
  if (!stored) {
    return RaiseSetValueError(L, userdata, kSetValueFailed);
  }
  return 0;
}

int LuaObjectClearLink(lua_State* L) {
  const TNarravelleObject& object = CheckObject(L);
  int32_t fieldId = -1;
  if (!GetFieldArgument(L, fieldId)) {
    return 0;
  }
  {
    // A handle of its own is needed because CheckObject gives only a const reference; the block
    // destroys it before control returns to Lua.
    TNarravelleObject target(&object);
    target.ClearLink(fieldId, true);
  }
  return 0;
}

// The getters: argument 1 checked, argument 2 a number, else no result.
template <class TPush>
int Get(lua_State* L, TPush push) {
  const TNarravelleObject& object = CheckObject(L);
  int32_t fieldId = -1;
  if (!GetFieldArgument(L, fieldId)) {
    return 0;
  }
  const size_t mark = LuaScratchMark();
  push(object, fieldId);
  ReleaseLuaScratch(mark);
  return 1;
}

int LuaObjectGetInt(lua_State* L) {
  const TNarravelleObject& object = CheckObject(L);
  int32_t fieldId = -1;
  if (!GetFieldArgument(L, fieldId)) {
    return 0;
  }
  lua_pushinteger(L, object.GetInt(fieldId));
  return 1;
}

int LuaObjectGetFloat(lua_State* L) {
  return Get(L, [L](const TNarravelleObject& o, int32_t f) { lua_pushnumber(L, lua_Number(o.GetFloat(f))); });
}

int LuaObjectGetBool(lua_State* L) {
  return Get(L, [L](const TNarravelleObject& o, int32_t f) { lua_pushboolean(L, o.GetBool(f)); });
}

int LuaObjectGetStr(lua_State* L) {
  return Get(L, [L](const TNarravelleObject& o, int32_t f) {
    PushLuaString(L, NewLuaScratchOrRaise<wxString>(L, o.GetString(f)));
  });
}

int LuaObjectGetPath(lua_State* L) {
  return Get(L, [L](const TNarravelleObject& o, int32_t f) { PushLuaPath(L, o.GetPath(f)); });
}

int LuaObjectGetSprite(lua_State* L) {
  return Get(L, [L](const TNarravelleObject& o, int32_t f) {
    PushLuaSprite(L, NewLuaScratchOrRaise<TSprite>(L, o.GetSprite(f)));
  });
}

int LuaObjectGetRect(lua_State* L) {
  return Get(L, [L](const TNarravelleObject& o, int32_t f) { PushLuaRect(L, TRect(o.GetRect(f))); });
}

int LuaObjectGetPoint(lua_State* L) {
  return Get(L, [L](const TNarravelleObject& o, int32_t f) { PushLuaPoint(L, TPoint(o.GetPoint(f))); });
}

int LuaObjectGetLink(lua_State* L) {
  return Get(L, [L](const TNarravelleObject& o, int32_t f) {
    TNarravelleObject& target = NewLuaScratchOrRaise<TNarravelleObject>(L);
    // Creating the scratch handle first and assigning to it afterwards means that no temporary
    // handle is alive when the userdata is created, a step that can raise.
    target = o.GetLinkedObject(f);
    NewLuaObjectUserdata(L, target);
  });
}

// Written out instead of using GetList because GetLinkedObjects takes a sort argument besides the
// field and the list.
int LuaObjectGetLinks(lua_State* L) {
  return Get(L, [L](const TNarravelleObject& o, int32_t f) {
    TObjectList& list = NewLuaScratchOrRaise<TObjectList>(L);
    o.GetLinkedObjects(f, kSortStored, list);
    PushLuaObjectList(L, list);
  });
}

// Getters of list fields through the data model's list getter.
template <class TList, int32_t (TNarravelleObject::*kGetList)(int32_t, TList&) const,
          void (*kPushList)(lua_State*, const TList&)>
int GetList(lua_State* L) {
  return Get(L, [L](const TNarravelleObject& o, int32_t f) {
    TList& list = NewLuaScratchOrRaise<TList>(L);
    (o.*kGetList)(f, list);
    kPushList(L, list);
  });
}

// Metamethods and ordinary methods share one table because the metatable is its own "__index"; a
// script can therefore call "__gc" by name, as object:__gc(). The null entry at the end is what
// stops the loop in RegisterLuaMethods.
const luaL_Reg kObjectMethods[] = {
    {"__tostring", LuaMethod<LuaObjectToString>},
    {"__gc", LuaMethod<LuaObjectCollect>},
    {"isEmpty", LuaMethod<LuaObjectIsEmpty>},
    {"isAnyObject", LuaMethod<LuaObjectIsAnyObject>},
    {"getId", LuaMethod<LuaObjectGetId>},
    {"getParent", LuaMethod<LuaObjectGetParent>},
    {"getObject", LuaMethod<LuaObjectGetObject>},
    {"getName", LuaMethod<LuaObjectGetName>},
    {"setName", LuaMethod<LuaObjectSetName>},
    {"setValue", LuaMethod<LuaObjectSetValue>},
    {"clearLink", LuaMethod<LuaObjectClearLink>},
    {"getInt", LuaMethod<LuaObjectGetInt>},
    {"getFloat", LuaMethod<LuaObjectGetFloat>},
    {"getBool", LuaMethod<LuaObjectGetBool>},
    {"getStr", LuaMethod<LuaObjectGetStr>},
    {"getPath", LuaMethod<LuaObjectGetPath>},
    {"getSprite", LuaMethod<LuaObjectGetSprite>},
    {"getRect", LuaMethod<LuaObjectGetRect>},
    {"getPoint", LuaMethod<LuaObjectGetPoint>},
    {"getLink", LuaMethod<LuaObjectGetLink>},
    {"getLinks", LuaMethod<LuaObjectGetLinks>},
    {"getPoints", LuaMethod<GetList<TPointList, &TNarravelleObject::GetPointList, PushLuaPointList>>},
    {"getRects", LuaMethod<GetList<TRectList, &TNarravelleObject::GetRectList, PushLuaRectList>>},
    {"getSprites", LuaMethod<GetList<TSpriteList, &TNarravelleObject::GetSpriteList, PushLuaSpriteList>>},
    {"getPaths", LuaMethod<GetList<TPathList, &TNarravelleObject::GetPathList, PushLuaPathList>>},
    {"getInts", LuaMethod<GetList<TIntList, &TNarravelleObject::GetIntList, PushLuaIntList>>},
    {"getFloats", LuaMethod<GetList<TFloatList, &TNarravelleObject::GetFloatList, PushLuaFloatList>>},
    {nullptr, nullptr},
};

}  // namespace

TLuaUserdata* TestLuaUserdata(lua_State* L, int index, const char* typeName, uint32_t kind) {
  // Light userdata has a type of its own and is refused here. When there is no metatable,
  // lua_getmetatable pushes nothing, so there is nothing to pop on this path.
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) {
    return nullptr;
  }
  // The name is registered, so looking it up makes no string and cannot raise.
  luaL_getmetatable(L, typeName);
  const bool sameType = lua_rawequal(L, -1, -2) != 0;
  // Pops both metatables before index is used again, so that a negative index still names the same
  // value.
  lua_pop(L, 2);
  // The size is checked before the block is read: a smaller userdata that was given this metatable
  // would otherwise be read past its end for the kind tag.
  if (!sameType || lua_objlen(L, index) < sizeof(TLuaUserdata)) {
    return nullptr;
  }
  auto* userdata = static_cast<TLuaUserdata*>(lua_touserdata(L, index));
  return userdata->kind == kind ? userdata : nullptr;
}

void RegisterLuaMethods(lua_State* L, const luaL_Reg* methods) {
  for (const luaL_Reg* method = methods; method->name != nullptr; ++method) {
    // The copy of the metatable is consumed as the closure's upvalue and lua_setfield consumes the
    // closure, so each round ends with the metatable on top again.
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, method->func, 1);
    lua_setfield(L, -2, method->name);
  }
}

TLuaUserdata* CheckLuaMethodUserdata(lua_State* L, uint32_t kind, const char* typeName) {
  TLuaUserdata* userdata = nullptr;
  if (lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1)) {
    // The upvalue index refers to the C function that is running, so this compares with the
    // metatable the method was registered in. Both are compared by identity, without metamethods.
    const bool sameType = lua_rawequal(L, -1, lua_upvalueindex(1)) != 0;
    lua_pop(L, 1);
    if (sameType && lua_objlen(L, 1) >= sizeof(TLuaUserdata)) {
      userdata = static_cast<TLuaUserdata*>(lua_touserdata(L, 1));
    }
  }
  // The kind tag also catches an upvalue a script has replaced.
  if (userdata == nullptr || userdata->kind != kind) {
    // Does not return, so the pointer returned below is not null.
    luaL_typerror(L, 1, typeName);
  }
  return userdata;
}

TLuaUserdata* CheckLuaUserdata(lua_State* L, int index, const char* typeName, uint32_t kind) {
  TLuaUserdata* userdata = TestLuaUserdata(L, index, typeName, kind);
  if (userdata == nullptr) {
    RaiseLuaTypeError(L, index, typeName);
  }
  return userdata;
}

void CollectLuaUserdata(lua_State* L, const char* typeName) {
  if (lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1)) {
    const bool sameType = lua_rawequal(L, -1, lua_upvalueindex(1)) != 0;
    lua_pop(L, 1);
    if (sameType) {
      if (lua_objlen(L, 1) < sizeof(TLuaUserdata)) {
        return;  // a script's userdata given the metatable owns nothing of ours
      }
      auto* userdata = static_cast<TLuaUserdata*>(lua_touserdata(L, 1));
      void* payload = userdata->payload;
      // Cleared before the payload is destroyed, so that a second "__gc" call, even one made
      // during the destruction, finds nothing to free.
      userdata->payload = nullptr;
      if (payload != nullptr) {
        // The slot is read only while the payload is not null; NewLuaObjectUserdata leaves it
        // unset until the payload is adopted.
        ReleasePayloadSlot(userdata->slot, payload);
        DeletePayload(payload, userdata->kind);
      }
      return;
    }
  }
  luaL_typerror(L, 1, typeName);
}

// Needs userdata->kind to be set already, because the kind is copied into the record. On failure
// the block is left untouched and the payload still belongs to the caller.
bool AdoptLuaUserdataPayload(TLuaUserdata* userdata, void* payload) {
  if (payload == nullptr) {
    return false;
  }
  uint32_t slot = 0;
  if (!g_freeSlots.empty()) {
    slot = g_freeSlots.back();
    g_freeSlots.pop_back();
  } else {
    if (g_payloads.size() >= std::numeric_limits<uint32_t>::max()) {
      return false;
    }
    try {
      // Room on the free list comes before the new record: with 3 records it is reserved for 4,
      // then slot 3 is added. If push_back fails after that, the list merely has room to spare; in
      // the opposite order a record could exist whose release has to allocate.
      g_freeSlots.reserve(g_payloads.size() + 1);
      g_payloads.push_back({nullptr, 0});
    } catch (...) {
      return false;
    }
    slot = uint32_t(g_payloads.size() - 1);
  }
  g_payloads[slot] = {payload, userdata->kind};
  userdata->slot = slot;
  userdata->payload = payload;
  return true;
}

void FreeLostLuaUserdataPayloads() {
  std::vector<TPayloadRecord> lost;
  // Takes the records out first, so that the shared vector is already empty and consistent while
  // payloads are being destroyed.
  lost.swap(g_payloads);
  g_freeSlots.clear();
  for (const TPayloadRecord& record : lost) {
    if (record.payload != nullptr) {
      DeletePayload(record.payload, record.kind);
    }
  }
  // Has to come last, because deleting object handles above puts their storage back among the kept
  // ones.
  FreeKeptHandleStorage();
}

const TNarravelleObject& GetLuaUserdataObject(const TLuaUserdata* userdata) {
  const auto* object = userdata != nullptr ? static_cast<const TNarravelleObject*>(userdata->payload) : nullptr;
  return object != nullptr ? *object : EmptyObject();
}

void RegisterLuaObjectType(lua_State* L) {
  luaL_newmetatable(L, kLuaObjectTypeName);
  // Stores the same metatable a second time in the registry under the address key, which
  // NewLuaObjectUserdata uses. The name key set by luaL_newmetatable remains for TestLuaUserdata.
  lua_pushlightuserdata(L, const_cast<char*>(&kObjectMetatableKey));
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  RegisterLuaMethods(L, kObjectMethods);
  lua_pop(L, 1);
}

void NewLuaObjectUserdata(lua_State* L, const TNarravelleObject& object) {
  auto* userdata = static_cast<TLuaUserdata*>(lua_newuserdata(L, sizeof(TLuaUserdata)));
  // Lua does not initialise the block, so the kind and the null payload must be in place before
  // the metatable is set. From then on "__gc" may run on it and would otherwise free a garbage
  // pointer.
  userdata->kind = kLuaUserdataObject;
  userdata->payload = nullptr;
  lua_pushlightuserdata(L, const_cast<char*>(&kObjectMetatableKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_setmetatable(L, -2);
  // From here "__gc" owns the handle; nothing below can raise.
  void* storage = TakeHandleStorage();
  // Without storage the handle stays null, adoption is skipped and the script gets a userdata that
  // acts as an empty object instead of an error.
  TNarravelleObject* handle = storage != nullptr ? new (storage) TNarravelleObject(&object) : nullptr;
  if (handle != nullptr && !AdoptLuaUserdataPayload(userdata, handle)) {
    // Out of memory: the userdata stays an empty object.
    DeletePayload(handle, kLuaUserdataObject);
  }
}
