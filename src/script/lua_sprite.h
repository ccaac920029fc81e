// Sprite userdata: picture references that scripts make and own.
#pragma once

struct lua_State;

// Sprite userdata: a picture reference that a script made with
// "createSprite" and owns (the block's payload is its TSprite). Texts pass in
// the system code page. A userdata whose "__gc" a script called by hand acts
// as an empty sprite.

inline constexpr char kLuaSpriteTypeName[] = "Narravelle.TSprite";

// Creates the metatable "Narravelle.TSprite" with the sprite methods and the
// global function "createSprite". Raises on allocation failure: call it in a
// protected call.
void RegisterLuaSpriteType(lua_State* L);
