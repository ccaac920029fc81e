/*
 * Checks that a TArgValue answers a getter of another kind with a default instead of converting,
 * and that an object value keeps a handle of its own.
 */
#include "script/arg_value.h"

#include "lua_fixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

namespace {

using TArgValues = TLuaObjectTest;

TEST_F(TArgValues, GettersOfAnotherKindAnswerDefaults) {
  TArgValue value;
  value.SetInt(7);
  EXPECT_FALSE(value.GetBool());
  EXPECT_EQ(value.GetPoint(), TPoint(-1, -1));
  EXPECT_TRUE(value.GetString().empty());
  EXPECT_TRUE(value.GetObject().IsEmpty());
  EXPECT_TRUE(value.GetIntList().empty());
  value.SetString("7");
  // The text "7" is not parsed into a number, and the earlier SetInt(7) does not show through
  // either.
  EXPECT_EQ(value.GetInt(), 0);
  EXPECT_EQ(value.GetKind(), kArgKindString);
  value.Clear();
  EXPECT_EQ(value.GetKind(), kArgKindNone);
  EXPECT_EQ(GetArgKindName(kArgKindObjectList), std::string("narobjectlist"));
  EXPECT_EQ(GetArgKindName(17), std::string("unknown"));
}

TEST_F(TArgValues, ObjectValueHoldsItsOwnHandle) {
  TArgValue value;
  {
    // The block ends this handle's life before the value is read, so the value cannot depend on
    // it.
    const TNarravelleObject door(&m_door);
    value.SetObject(door);
  }
  EXPECT_EQ(value.GetObject(), m_door);
  TArgValue moved = std::move(value);
  EXPECT_EQ(moved.GetObject().GetName(), "Door");
  ASSERT_TRUE(m_door.Delete());
  EXPECT_TRUE(moved.GetObject().IsEmpty());
  // A value of kind none pushes nothing.
  value.Clear();
  lua_State* L = State();
  value.PushToLua(L);
  EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
