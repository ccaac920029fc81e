/*
 * Feeds Lua table constructors to the table readers and compares the answer, the value read and
 * the stack height with what each case expects. A case's text becomes the global input; a
 * protected call reads it into scratch memory and pushes it back as output, which show turns into
 * a string. One string thus covers defaults, rounding and partial reads. Scratch outlives the
 * protected call, so the test releases it after each case.
 */
#include "script/lua_values.h"

#include "data/narravelle_object.h"
#include "lua_fixture.h"
#include "script/lua_scratch.h"

#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

// Values to and from the table forms, each read checked by pushing what was
// read and printing it with a small Lua function.
namespace {

// Reads the table on top of the stack (by a relative index), then pushes
// what was read; stackKept tells whether the reader left the stack as found.
using TReadAndPush = bool (*)(lua_State* L, bool& stackKept);

// The reader and pusher are template arguments, so each instantiation is a plain function of type
// TReadAndPush and readers of different types fit one case table.
template <class T, bool (*kRead)(lua_State*, T&, int), void (*kPush)(lua_State*, const T&)>
bool ReadAndPush(lua_State* L, bool& stackKept) {
  // The value lives in scratch, not in a local, because a reader that raises a Lua error never
  // returns here.
  T& value = NewLuaScratchOrRaise<T>(L);
  const int top = lua_gettop(L);
  const bool answer = kRead(L, value, -1);
  stackKept = lua_gettop(L) == top;
  // Pushed whatever the answer, so a refused table still shows what was kept: {x = 5} answers
  // false and gives {x=5,y=0}.
  kPush(L, value);
  return answer;
}

struct TRead {
  TReadAndPush readAndPush;
  bool answer = false;
  bool stackKept = false;
};

// In a protected call: the global "input" through the reader into "output".
int ReadInputProtected(lua_State* L) {
  auto* read = static_cast<TRead*>(lua_touserdata(L, 1));
  // The TRead pointer is argument 1, so the table lands at index 2, the number that the "bad
  // argument #2" errors show.
  lua_getglobal(L, "input");
  read->answer = read->readAndPush(L, read->stackKept);
  lua_setglobal(L, "output");
  return 0;
}

class LuaValues : public TLuaObjectTest {
 protected:
  void TearDown() override {
    // Runs before the base teardown, so that scratch is emptied while the rest of the fixture is
    // still whole.
    ReleaseLuaScratch(0);
    TLuaObjectTest::TearDown();
  }
};

TEST_F(LuaValues, TablesReadAsTheEngineValuesTheyStandFor) {
  struct TCase {
    const char* input;
    TReadAndPush read;
    bool answer;
    const char* output;  // what was read, pushed back; "error: ..." when reading raised
  };
  const auto point = ReadAndPush<TPoint, ReadLuaPoint, PushLuaPoint>;
  const auto rect = ReadAndPush<TRect, ReadLuaRect, PushLuaRect>;
  const auto sprite = ReadAndPush<TSprite, ReadLuaSprite, PushLuaSprite>;
  const auto ints = ReadAndPush<TIntList, ReadLuaIntList, PushLuaIntList>;
  const auto floats = ReadAndPush<TFloatList, ReadLuaFloatList, PushLuaFloatList>;
  const auto strings = ReadAndPush<TStringList, ReadLuaStringList, PushLuaStringList>;
  // In a list of points a number raises where a string only answers false: a Lua string can be
  // indexed and yields nil for x, a number cannot.
  const auto points = ReadAndPush<TPointList, ReadLuaPointList, PushLuaPointList>;
  const auto rects = ReadAndPush<TRectList, ReadLuaRectList, PushLuaRectList>;
  const auto sprites = ReadAndPush<TSpriteList, ReadLuaSpriteList, PushLuaSpriteList>;
  const auto objects = ReadAndPush<TObjectList, ReadLuaObjectList, PushLuaObjectList>;
  // Point coordinates are truncated (3.9 gives 3, -3.9 gives -3) and clamped to 32 bits, and NaN
  // gives 0. Transparency rounds to the nearest whole number, halves to the even one: 1.5 and 2.5
  // both give 2. The colour is kept with transparency 1 but reads 0 with 2. A list ends at the
  // first nil, so {1, 2, nil, 4} gives two items and true; a wrong item gives false and keeps
  // those before it.
  const TCase cases[] = {
      {"{x = 3.9, y = -3.9}", point, true, "{x=3,y=-3}"},
      {"{x = '7', y = 1}", point, true, "{x=7,y=1}"},
      {"{x = 5}", point, false, "{x=5,y=0}"},  // x is kept
      {"{x = 1e12, y = 0/0}", point, true, "{x=2147483647,y=0}"},
      {"{x = 1, y = 2, width = 3, height = 4}", rect, true, "{height=4,width=3,x=1,y=2}"},
      {"{x = 1, y = 2, height = 4}", rect, false, "{height=0,width=0,x=1,y=2}"},
      {"{path = 'a/b.png'}", sprite, true, "{path=a/b.png,pause=-1,position={x=0,y=0},transparency=-1,transpcolor=0}"},
      {"{path = [[pics\\lamp.png]], position = {x = 2.5, y = '3'}, transparency = 1, transpcolor = 255.9}", sprite,
       true, "{path=pics/lamp.png,pause=-1,position={x=2,y=3},transparency=1,transpcolor=255}"},
      {"{path = 'p', transparency = 1.5, transpcolor = 7, pause = 2.5}", sprite, true,
       "{path=p,pause=2,position={x=0,y=0},transparency=2,transpcolor=0}"},
      {"{path = 'p', transparency = 2.5, pause = -2.5, position = 'here'}", sprite, true,
       "{path=p,pause=-2,position={x=0,y=0},transparency=2,transpcolor=0}"},
      {"{path = 12}", sprite, true, "{path=12,pause=-1,position={x=0,y=0},transparency=-1,transpcolor=0}"},
      {"{position = {x = 1, y = 1}}", sprite, false,
       "{path=,pause=-1,position={x=0,y=0},transparency=-1,transpcolor=0}"},
      {"{1, 2, nil, 4}", ints, true, "{1=1,2=2}"},
      {"{1, '2', 3}", ints, false, "{1=1}"},
      {"{2.9, -2.9, 1e20}", ints, true, "{1=2,2=-2,3=2147483647}"},
      {"{0.5, 1e300}", floats, true, "{1=0.5,2=3.4028234663853e+38}"},
      {"{'a', 2}", strings, false, "{1=a}"},
      {"{'l\\195\\164mp'}", strings, true, "{1=l\xc3\xa4mp}"},
      {"{}", strings, true, "{}"},
      {"{{x = 1, y = 2}, {x = 3}}", points, false, "{1={x=1,y=2}}"},
      {"{{x = 1, y = 2}, 'text'}", points, false, "{1={x=1,y=2}}"},
      {"{{x = 1, y = 2}, 5}", points, false, "error: attempt to index a number value"},
      {"{{x = 1, y = 2, width = 3, height = 4}}", rects, true, "{1={height=4,width=3,x=1,y=2}}"},
      {"{{path = 'a'}, 5}", sprites, false, "{1={path=a,pause=-1,position={x=0,y=0},transparency=-1,transpcolor=0}}"},
      {"{{path = 'a'}, {x = 1}}", sprites, false,
       "{1={path=a,pause=-1,position={x=0,y=0},transparency=-1,transpcolor=0}}"},
      {"{door, 'Scenes[Hall]', 5}", objects, false, "{1=Door (6,0),2=Hall (4,0)}"},
      {"{'(-1,-1)', game}", objects, true, "{1=---Empty---,2=Lamplight (-1,1)}"},
      {"{'Scenes[Nope]'}", objects, false, "{}"},
      // The error names the list table's argument position.
      {"{door, newproxy()}", objects, false,
       "error: bad argument #2 to '?' (Narravelle.TNarravelleObject expected, got userdata)"},
      {"{door, io.stdout}", objects, false,
       "error: bad argument #2 to '?' (Narravelle.TNarravelleObject expected, got userdata)"},
  };
  lua_State* L = State();
  for (const TCase& c : cases) {
    Run(std::string("input = ") + c.input);
    Run("output = nil");
    const int top = lua_gettop(L);
    TRead read{c.read};
    const int status = lua_cpcall(L, ReadInputProtected, &read);
    std::string output;
    if (status != 0) {
      // Copied before the stack is cut back, since the text belongs to the message on the stack.
      output = std::string("error: ") + lua_tostring(L, -1);
      lua_settop(L, top);
    } else {
      output = Eval("show(output)");
      EXPECT_EQ(read.answer, c.answer) << c.input;
      EXPECT_TRUE(read.stackKept) << c.input;
    }
    EXPECT_EQ(lua_gettop(L), top) << c.input;
    EXPECT_EQ(output, c.output) << c.input;
    ReleaseLuaScratch(0);
  }
}

}  // namespace
