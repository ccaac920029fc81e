// The table forms in which scripts see points, rectangles, sprites, paths and lists.
#pragma once

#include "data/geometry.h"
#include "data/sprite.h"
#include "data/value.h"

#include <wx/filename.h>
#include <wx/string.h>

struct lua_State;
class TNarravelleObject;
class TObjectList;

// The table forms in which scripts see the engine's compound values:
// point {x, y}; rectangle {x, y, width, height}; sprite {path, position,
// transparency, transpcolor, pause}; lists as arrays from key 1 without holes.
// Paths go out as full paths with "/"; a path read from a table accepts both
// separators.
//
// Every function here runs inside Lua (a C function or a protected call) and
// may raise. Values handed to a pusher and lists handed to a reader must not
// live in a frame that an error can cross: keep them in the scratch storage
// (lua_scratch.h). Each pusher leaves exactly one new value on the stack;
// each reader leaves the stack as it found it. Indexes may be relative.

void PushLuaPoint(lua_State* L, const TPoint& point);
void PushLuaRect(lua_State* L, const TRect& rect);
void PushLuaSprite(lua_State* L, const TSprite& sprite);
// A path as its full text with "/" separators.
void PushLuaPath(lua_State* L, const wxFileName& path);
void PushLuaIntList(lua_State* L, const TIntList& list);
void PushLuaFloatList(lua_State* L, const TFloatList& list);
void PushLuaPointList(lua_State* L, const TPointList& list);
void PushLuaRectList(lua_State* L, const TRectList& list);
void PushLuaStringList(lua_State* L, const TStringList& list);
void PushLuaPathList(lua_State* L, const TPathList& list);
void PushLuaSpriteList(lua_State* L, const TSpriteList& list);
// An array of new object userdata, one per handle.
void PushLuaObjectList(lua_State* L, const TObjectList& list);

// Readers of the table at index. A point or rectangle needs every key (nil
// answers false; what was read before stays in out); values convert as Lua
// converts to numbers and are truncated toward zero. A sprite needs "path";
// "transparency" rounds halves to even.
bool ReadLuaPoint(lua_State* L, TPoint& point, int index);
bool ReadLuaRect(lua_State* L, TRect& rect, int index);
bool ReadLuaSprite(lua_State* L, TSprite& sprite, int index);
// List readers append elements 1, 2, ... up to the first nil and answer
// false at the first element of the wrong type, keeping what they appended.
// Number lists take numbers only, string lists strings only. An object list
// takes object userdata (another userdata raises an argument error for the
// table's argument) and object paths, resolved with warnings on.
bool ReadLuaIntList(lua_State* L, TIntList& list, int index);
bool ReadLuaFloatList(lua_State* L, TFloatList& list, int index);
bool ReadLuaPointList(lua_State* L, TPointList& list, int index);
bool ReadLuaRectList(lua_State* L, TRectList& list, int index);
bool ReadLuaStringList(lua_State* L, TStringList& list, int index);
bool ReadLuaSpriteList(lua_State* L, TSpriteList& list, int index);
bool ReadLuaObjectList(lua_State* L, TObjectList& list, int index);

// Path text given by a script: in a table both separators count ("\" becomes
// "/"); given as a plain string ("setPath", "createSprite", "setValue") a
// backslash is part of a name, as on Linux.
wxFileName LuaTableTextToPath(const wxString& text);
wxFileName LuaTextToPath(const wxString& text);
// The text a path is given out as: the full path with "/" between its parts
// (a backslash that is part of a name stays).
wxString LuaPathText(const wxFileName& path);

// An index that stays valid while values are pushed.
int AbsoluteLuaIndex(lua_State* L, int index);
