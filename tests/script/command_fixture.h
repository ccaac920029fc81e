#pragma once

#include "lua_fixture.h"

#include <cstdint>

// The object-test project with commands that exist only in tests, registered
// through the player's own API:
// - f(int [, bool] [, {flags = true, clr/clear = bool}]) returns the text
//   "a=<int> b=<bool or -> clear=<bool or ->" of what it was given;
// - asVariant(v), asObject(o), asIntList(l) return the value they read (none
//   for kind none) and keep its kind for LastKind();
// - needs([string,] {flags = true, lvl/level = int}) returns its mandatory
//   flag;
// - pair(object, variant) returns the number of arguments it read;
// - quiet(int) returns nothing; refuse() logs "refused" and fails; nest()
//   calls the event handler "handler" from its work and returns nothing;
// - keep() is undoable and counts its discards in DiscardCount();
// - ghost() runs the calling procedure without a registered syntax.
class TCommandTest : public TLuaObjectTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Registers the test commands on the current state.
  static void RegisterTestCommands();

  static int32_t LastKind();
  static int DiscardCount();
};
