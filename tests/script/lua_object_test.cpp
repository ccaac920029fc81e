/*
 * Drives the script types for data records and sprites with small pieces of Lua and compares what
 * the scripts see with the data model. Most tests walk a table of cases: one script text changes
 * something, an expression is turned into text, and that text must match. Records such as door in
 * Lua and m_door in C++ name the same row, so a test can change it on one side and look from the
 * other. Cases of one table share the state, so a later one may rest on an earlier one. The last
 * tests misuse userdata, delete rows under it and close the state while it lives.
 */
#include "data/data_group.h"
#include "lua_fixture.h"
#include "schema/field_ids.h"
#include "schema/table_ids.h"
#include "script/lua_glue.h"
#include "support/game_records.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>

// The object and sprite types as scripts use them.
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;

// Adds helpers for the two things the expected texts need: the message of a script that failed and
// the id the data model gave a row.
class LuaObject : public TLuaObjectTest {
 protected:
  // Runs script text that is expected to fail; the Lua message it logged.
  std::string RunFailing(const std::string& code) {
    // Errors left by an earlier script would otherwise be counted below.
    m_log.Clear();
    RunLuaString(wxString::FromUTF8(code));
    const std::vector<std::string> errors = m_log.Errors();
    // A failed script is expected to log exactly two errors, the first with the Lua message. With
    // another count the fixed text comes back, which matches no expected message, so the caller's
    // comparison fails and shows it.
    if (errors.size() != 2) {
      return "not failed";
    }
    return errors[0];
  }
  // Descriptions contain the row's id, so the expected texts are built from the live object
  // instead of a fixed number.
  std::string Id(const TNarravelleObject& object) const { return std::to_string(object.GetId().objectId); }
};

TEST_F(LuaObject, SetValueStoresWhatTheFieldTakes) {
  struct TCase {
    const char* code;
    const char* check;
    std::string expected;
  };
  // Numbers for an integer field round to the nearest, halves to the even neighbour (2.5 gives 2,
  // 3.5 gives 4); 1e20 is held at the 32-bit maximum and 0/0 becomes 0. For a boolean field Lua's
  // own truth counts, so 0 is true. A point without y gets y = 0, while nil or a function leaves
  // the stored {x=5,y=0} as it was. Likewise setName(5) keeps 'Gate' from the case before, so
  // these rows must stay in order.
  const TCase cases[] = {
      {"door:setValue(T329, 2.5)", "door:getInt(T329)", "2"},
      {"door:setValue(T329, 3.5)", "door:getInt(T329)", "4"},
      {"door:setValue(T329, 1e20)", "door:getInt(T329)", "2147483647"},
      {"door:setValue(T329, 0/0)", "door:getInt(T329)", "0"},
      {"door:setValue(T350, 0)", "door:getBool(T350)", "true"},
      {"door:setValue(T350, false)", "door:getBool(T350)", "false"},
      {"door:setValue(T339, {x = 5})", "show(door:getPoint(T339))", "{x=5,y=0}"},
      {"door:setValue(T339, nil)", "show(door:getPoint(T339))", "{x=5,y=0}"},
      {"door:setValue(T339, print)", "show(door:getPoint(T339))", "{x=5,y=0}"},
      {"door:setValue(T341, {{x = 1, y = 2}, {x = 3, y = 4}})", "show(door:getPoints(T341))",
       "{1={x=1,y=2},2={x=3,y=4}}"},
      {"sparks:setValue(T404, 0.25)", "sparks:getFloat(T404)", "0.25"},
      {"hall:setValue(T132, [[music\\theme.ogg]])", "hall:getPath(T132)", "music\\theme.ogg"},
      {"hall:setValue(T236, {path = [[pics\\hall.png]], transparency = 1, transpcolor = 9})",
       "show(hall:getSprite(T236))", "{path=pics/hall.png,pause=-1,position={x=0,y=0},transparency=1,transpcolor=9}"},
      {"blink:setValue(T235, {{path = 'f1.png', pause = 80}, {path = 'f2.png'}})", "#blink:getSprites(T235)", "2"},
      {"game:setValue(T590, {x = 1, y = 2, width = 30, height = 40})", "show(game:getRect(T590))",
       "{height=40,width=30,x=1,y=2}"},
      {"game:setValue(T469, 'Scenes[Hall]')", "game:getLink(T469)", "Hall (4," + Id(m_scene) + ")"},
      {"game:clearLink(T469)", "game:getLink(T469):isEmpty()", "true"},
      {"game:setValue(T469, hall)", "game:getLink(T469)", "Hall (4," + Id(m_scene) + ")"},
      {"p1:setValue(T147, {p3, 'Points[P2]'})", "show(p1:getLinks(T147))",
       "{1=P3 (5," + Id(m_points[2]) + "),2=P2 (5," + Id(m_points[1]) + ")}"},
      {"door:setName('Gate')", "door:getName()", "Gate"},
      {"door:setName(5)", "door:getName()", "Gate"},
  };
  // The change runs as a script of its own and the check as a second one, so the value is read
  // back from the record.
  for (const TCase& c : cases) {
    Run(c.code);
    EXPECT_EQ(Eval(c.check), c.expected) << c.code;
  }
}

TEST_F(LuaObject, SetValueNotifiesOnlyChanges) {
  TFieldChangeCounter counter(kObjectFieldDrawOrder);
  m_door.RegisterEventHandler(&counter, kEventFieldChanged);
  // Only the first 7 counts. The second is equal, and 7.4 is rounded to 7 before it is compared
  // with the stored value, so neither raises an event.
  Run("door:setValue(T329, 7)");
  Run("door:setValue(T329, 7)");
  Run("door:setValue(T329, 7.4)");
  EXPECT_EQ(counter.m_count, 1);
  Run("door:setValue(T329, 8)");
  EXPECT_EQ(counter.m_count, 2);
  // The counter is a local of this test while m_door belongs to the fixture, so it must be
  // unregistered before it goes out of scope.
  m_door.UnregisterEventHandler(&counter);
}

TEST_F(LuaObject, FailedSetValueRaisesItsMessage) {
  // The failure message names the table as eObjects, unlike tostring, which prints the table's
  // number, as in "Door (6,...)".
  const std::string door = "Door (eObjects," + Id(m_door) + ")";
  struct TCase {
    const char* code;
    std::string message;
  };
  // A first argument that is not a number gets its own wording, so the quoted 'T329' differs from
  // the global T329, which holds a number. A value of the wrong type, an unknown field and a path
  // that finds nothing share the short message. Userdata of a foreign kind is refused earlier, as
  // a bad argument.
  const TCase cases[] = {
      {"door:setValue('T329', 1)", "call to setValue on object " + door + " failed, first argument is not a number.\n"},
      {"door:setValue(nil, 1)", "call to setValue on object " + door + " failed, first argument is not a number.\n"},
      {"door:setValue(T329, true)", "call to setValue on object " + door + " failed\n"},
      {"door:setValue(T329, 'x')", "call to setValue on object " + door + " failed\n"},
      {"door:setValue(T329, {})", "call to setValue on object " + door + " failed\n"},
      {"door:setValue(T176, door)", "call to setValue on object " + door + " failed\n"},
      {"door:setValue(9999, 1)", "call to setValue on object " + door + " failed\n"},
      {"game:setValue(T469, 'Scenes[Nope]')", "call to setValue on object Lamplight (eGame,1) failed\n"},
      {"p1:setValue(T147, {p2, 'Points[Nope]'})",
       "call to setValue on object P1 (ePoints," + Id(m_points[0]) + ") failed\n"},
      {"emptyObject:setValue(T329, 1)", "call to setValue on object  (eGame,-1) failed\n"},
      {"game:setValue(T469, newproxy())",
       // Lua counts a method's arguments without the object.
       "bad argument #2 to 'setValue' (Narravelle.TNarravelleObject expected, got userdata)"},
  };
  // Gives the link list a known content, so that the failing list assignment among the cases has
  // something it could damage.
  Run("p1:setValue(T147, {p3})");
  for (const TCase& c : cases) {
    // Standard errors put the calling line in front.
    EXPECT_EQ(RunFailing(c.code),
              "Failed to run string in Lua: [string \"" + std::string(c.code) + "\"]:1: " + c.message)
        << c.code;
  }
  // The failed list began with the valid p2, yet P3 is still the only link: a list is stored whole
  // or not at all.
  EXPECT_EQ(Eval("show(p1:getLinks(T147))"), "{1=P3 (5," + Id(m_points[2]) + ")}");
}

TEST_F(LuaObject, GettersAnswerTheDataModelsValues) {
  m_door.SetInt(kObjectFieldDrawOrder, 12, kSetModeQuiet);
  // A second animation beside Blink makes getLinks return two entries, in the order they were
  // added.
  TNarravelleObject bell = AddRecord(m_game, kTableAnimations, m_door, kObjectFieldAnimations, "Bell");
  struct TCase {
    const char* expression;
    std::string expected;
  };
  // An empty object answers -1 for numbers, an empty text and an empty list instead of raising an
  // error. A getter called with a wrong or missing argument returns no value at all, which
  // select('#', ...) shows as 0; a returned nil would count as 1.
  const TCase cases[] = {
      {"emptyObject", "---Empty---"},
      {"emptyObject:isEmpty()", "true"},
      {"emptyObject:getInt(T329)", "-1"},
      {"emptyObject:getFloat(T404)", "-1"},
      {"emptyObject:getStr(T632)", ""},
      {"show(emptyObject:getLinks(T176))", "{}"},
      {"show(game:getId())", "{id=1,tableId=-1}"},
      {"game", "Lamplight (-1,1)"},
      {"door:getInt(T329)", "12"},
      {"door:getInt(T329 + 0.4)", "12"},
      {"select('#', door:getInt('T329'))", "0"},
      {"select('#', door:getInt())", "0"},
      {"sparks:getFloat(T404)", "0.5"},
      {"show(door:getLinks(T176))", "{1=Blink (9," + Id(m_blink) + "),2=Bell (9," + Id(bell) + ")}"},
      {"door:getParent()", "Hall (4," + Id(m_scene) + ")"},
      {"game:getParent()", "---Empty---"},
      {"door:getObject('.T176[Blink]')", "Blink (9," + Id(m_blink) + ")"},
      {"door:getObject('')", "Door (6," + Id(m_door) + ")"},
      {"select('#', door:getObject(5))", "0"},
      {"door:isAnyObject()", "false"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
  }
  // Must come before the two lookups below, which do log. Up to here even the empty object and the
  // wrong arguments were answered silently.
  EXPECT_THAT(LogLines(), IsEmpty());

  EXPECT_EQ(Eval("door:getInt(T132)"), "0");  // a field of another table
  EXPECT_THAT(LogLines(), testing::Contains("W: Tried to access invalid field. Field T132 (id: 132) does not exist in "
                                            "table T163 (id: 163)."));
  // Drops the warning about the field, so that the exact match below sees only the path error.
  m_log.Clear();
  EXPECT_EQ(Eval("door:getObject('T176')"), "---Empty---");
  EXPECT_THAT(LogLines(), ElementsAre("E: Expecting '.' before next field-name in path."));
}

TEST_F(LuaObject, AnyLinkGivesAnAnyObject) {
  // The link is set to "any" on the C++ side; the object a script then gets is an any object and
  // empty at once.
  ASSERT_TRUE(m_door.SetLinkAny(kObjectFieldCondition, false));
  EXPECT_EQ(Eval("door:getLink(T169):isAnyObject()"), "true");
  EXPECT_EQ(Eval("door:getLink(T169):isEmpty()"), "true");
}

TEST_F(LuaObject, SpritesCarryTheirPathAndPosition) {
  struct TCase {
    const char* expression;
    const char* expected;
  };
  // Positions are cut off, not rounded: x = 2.9 gives 2. A position that is no table leaves (0,0),
  // and a sprite created with an empty path becomes a normal one once setPath names a file.
  // createSprite takes only real strings, although Lua's usual argument check would convert the
  // number 5.
  const TCase cases[] = {
      {"createSprite('a/b.png')", "Sprite: path a/b.png, width 0, height 0, pos (0,0)"},
      {"createSprite('')", "Sprite: Empty"},
      {"createSprite('a/b.png'):getPath()", "a/b.png"},
      {"createSprite([[a\\b.png]]):getPath()", "a\\b.png"},  // a backslash is part of the name
      {"createSprite('a.png'):getWidth() + createSprite('a.png'):getHeight()", "0"},
      {"(function() local s = createSprite('a.png') s:setPosition({x = 2.9}) return show(s:getPosition()) end)()",
       "{x=2,y=0}"},
      {"(function() local s = createSprite('a.png') s:setPosition(5) return show(s:getPosition()) end)()", "{x=0,y=0}"},
      {"(function() local s = createSprite('') s:setPath('c/d.png') return s end)()",
       "Sprite: path c/d.png, width 0, height 0, pos (0,0)"},
      {"createSprite(5)",
       "error: [string \"return tostring(createSprite(5))\"]:1: bad argument #1 to 'createSprite' "
       "(string expected, got number)"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
  }
}

TEST_F(LuaObject, ObjectMethodsOnASpriteNameTheObjectType) {
  // The dot call passes the sprite as the object itself, which the colon syntax would not do with
  // this method. Only the end is compared, since the message starts with the chunk's name.
  EXPECT_THAT(Eval("game.getInt(createSprite('a.png'), T329)"),
              EndsWith(":1: bad argument #1 to 'getInt' (Narravelle.TNarravelleObject expected, got userdata)"));
}

// Scripts that take the userdata apart: nothing may crash or leak.
TEST_F(LuaObject, ClearedAndForgedUserdataStaySafe) {
  struct TCase {
    const char* expression;
    const char* expected;
  };
  // Each expression builds its own userdata, because clearing or retagging the shared door or game
  // would spoil the cases after it.
  const TCase cases[] = {
      // A hand-called "__gc" leaves an empty object; a second one does nothing.
      {"(function() local d = door:getObject('') d:__gc() d:__gc() return d:getInt(T329) end)()", "-1"},
      {"(function() local d = door:getObject('') d:__gc() return tostring(d) .. tostring(d:isEmpty()) end)()",
       "---Empty---true"},
      {"(function() local s = createSprite('a.png') s:__gc() s:__gc() s:setPosition({x = 1}) return s end)()",
       "Sprite: Empty"},
      {"pcall(function() local d = door:getObject('') d:__gc() d:setValue(T329, 1) end)", "false"},
      {"door.__gc(5)",
       "error: [string \"return tostring(door.__gc(5))\"]:1: bad argument #1 to '__gc' "
       "(Narravelle.TNarravelleObject expected, got number)"},
      // Swapped metatables: the kind tag decides.
      {"(function() local s = createSprite('a.png') debug.setmetatable(s, getmetatable(game)) "
       "return select(2, pcall(s.getInt, s, T329)) end)()",
       "bad argument #1 to '?' (Narravelle.TNarravelleObject expected, got userdata)"},
      {"(function() local o = door:getObject('') debug.setmetatable(o, getmetatable(createSprite(''))) "
       "return select(2, pcall(o.getPath, o)) end)()",
       "bad argument #1 to '?' (Narravelle.TSprite expected, got userdata)"},
      {"(function() local p = newproxy() debug.setmetatable(p, getmetatable(game)) "
       "return select(2, pcall(p.isEmpty, p)) end)()",
       "bad argument #1 to '?' (Narravelle.TNarravelleObject expected, got userdata)"},
      // A setValue table whose reading runs a script that clears the object.
      {"(function() local d = door:getObject('') local point = setmetatable({}, {__index = function(t, k) "
       "d:__gc() return 1 end}) return select(2, pcall(d.setValue, d, T339, point)) end)()",
       "call to setValue on object  (eGame,-1) failed\n"},
      {"(function() local bad = setmetatable({}, {__index = function() error('no x') end}) "
       "return select(2, pcall(door.setValue, door, T341, {{x = 1, y = 1}, bad})) end)()",
       ":1: no x"},
  };
  // Only the end is compared, so a case need not spell out the position that Lua puts before a
  // raised message, as with ":1: no x".
  for (const TCase& c : cases) {
    EXPECT_THAT(Eval(c.expression), EndsWith(c.expected)) << c.expression;
  }
  // A full collection finalizes what the cases dropped, including userdata already cleared by hand
  // and userdata wearing another type's metatable.
  Run("collectgarbage()");
}

TEST_F(LuaObject, UserdataOutlivesItsRowAndTheState) {
  TNarravelleObject bell = AddRecord(m_game, kTableAnimations, m_door, kObjectFieldAnimations, "Bell");
  Run("bell = door:getObject('.T176[Bell]')");
  // Shows that the script's object is filled first, so that the "true" below comes from the
  // deletion.
  ASSERT_EQ(Eval("bell:isEmpty()"), "false");
  ASSERT_TRUE(bell.Delete());
  EXPECT_EQ(Eval("bell:isEmpty()"), "true");
  EXPECT_EQ(Eval("bell:getInt(T329)"), "-1");
  // Closing the state with live userdata lets go of every handle.
  Run("kept = {door:getLinks(T176), game:getObject('.T117[Hall]'), createSprite('x.png')}");
  // Userdata whose metatable a script took away are never collected with "__gc".
  Run("debug.setmetatable(createSprite('y.png'), nil) debug.setmetatable(door:getObject(''), nil)");
  // Closed here rather than left to the teardown, so that the check after it runs once the
  // userdata are gone.
  CloseLua();
  // Letting go of the script's handles must not delete the row: door was held by Lua too, and the
  // C++ object still finds it.
  EXPECT_FALSE(m_door.IsEmpty());
}

TEST_F(LuaObject, ManyFailuresLeaveNothingBehind) {
  // Three of the four calls fail in the middle of a list, after a valid element was already read,
  // so partly gathered links and points have to be released each time. A thousand rounds make a
  // leftover add up.
  Run(R"(
    for i = 1, 1000 do
      pcall(door.setValue, door, T329, {})
      pcall(p1.setValue, p1, T147, {p2, 'Points[Nope]', p3})
      pcall(p1.setValue, p1, T147, {p2, newproxy()})
      pcall(door.setValue, door, T341, {{x = 1, y = 1}, 7})
    end
    collectgarbage()
  )");
  // An empty stack shows that none of the 4000 failed calls left a value on it.
  EXPECT_EQ(lua_gettop(State()), 0);
}

}  // namespace
