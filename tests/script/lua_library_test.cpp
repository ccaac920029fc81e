/*
 * Checks the Lua standard libraries as game scripts see them: functions that run programs or end
 * the process raise, file modes are checked before a file is opened, and precompiled chunks are
 * refused where script text still loads. The tests put files into a temporary directory, build Lua
 * expressions around their paths and compare what Eval shows with exact text. Expected messages
 * contain those paths, so they are put together at run time.
 */
#include "lua_fixture.h"
#include "script/lua_glue.h"
#include "support/test_environment.h"

#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

using LuaLibrary = TLuaTest;

// Empties a file that exists and closes it on return, so the script can open it next.
void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream file(path, std::ios::binary);
  file << content;
}

// A Lua string literal of text.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

TEST_F(LuaLibrary, FunctionsThatRunProgramsOrEndTheProcessRaise) {
  for (const char* name : {"os.execute", "io.popen", "package.loadlib", "os.exit"}) {
    // pcall calls the function directly and not from a script line, so the message has no position
    // in front. The argument 'true' is a command that does nothing, should one of these functions
    // run it.
    EXPECT_EQ(Eval("select(2, pcall(" + std::string(name) + ", 'true'))"),
              std::string(name) + " is not available to game scripts");
  }
  // Called from script text the message carries the script position.
  RunLuaString("os.exit(0)");
  EXPECT_THAT(m_log.Errors(),
              ElementsAre("Failed to run string in Lua: [string \"os.exit(0)\"]:1: os.exit is not available to game "
                          "scripts",
                          "String content: os.exit(0)"));
  // The rest of the libraries stays.
  EXPECT_EQ(Eval("os.time{year=2000, month=1, day=1, hour=12} > 0"), "true");
  EXPECT_EQ(Eval("string.format('%03d', 7)"), "007");
  EXPECT_EQ(Eval("type(debug.traceback)"), "function");
}

TEST_F(LuaLibrary, OpenFilesWithUtf8NamesAndCheckedModes) {
  TTempDir directory;
  // Holds a two-byte character, a three-byte one and a space, so a wrong conversion of the name
  // would miss the file.
  const std::string name = directory.File("l\xc3\xa4mpchen \xe2\x98\x80.txt");
  WriteFile(name, "glow");
  Run("local f = assert(io.open(" + Quoted(name) +
      ", 'r'))\n"
      "content = f:read('*a')\n"
      "f:close()\n"
      "leftOpen = io.open(" +
      Quoted(name) + ")");
  EXPECT_EQ(Eval("content"), "glow");
  // The file was left open on purpose; a closed one would answer "closed file".
  EXPECT_EQ(Eval("io.type(leftOpen)"), "file");

  WriteFile(directory.File("modes.txt"), "");
  struct TCase {
    const char* mode;
    bool opens;
  };
  // The order of "+" and "b" is free, but a repeat ("rbb"), "b" with "t" ("r+bt") and a missing
  // first letter ("t") are refused. In the last row Lua turns the escape into a zero byte; a check
  // that stopped there would take the mode for "r".
  const TCase cases[] = {
      {"r", true},  {"rt", true},   {"r+b", true}, {"rb+", true}, {"a+t", true},   {"w", true},     {"rw+x", false},
      {"z", false}, {"rbb", false}, {"", false},   {"t", false},  {"r+bt", false}, {"r\\0", false},
  };
  for (const TCase& c : cases) {
    const std::string open = "io.open(" + Quoted(directory.File("modes.txt")) + ", '" + c.mode + "')";
    if (c.opens) {
      EXPECT_EQ(Eval("io.type(" + open + ")"), "file") << c.mode;
    } else {
      // Opens three times to show all results: their count, the type of the first, then the
      // message and the error number. The inner brackets cut a call to its first result; without
      // them type would be handed all three.
      EXPECT_EQ(Eval("select('#', " + open + ") .. ' ' .. table.concat({type((" + open + ")), select(2, " + open +
                     ")}, ' ')"),
                "3 nil " + directory.File("modes.txt") + ": Invalid argument 22")
          << c.mode;
    }
  }
  // Nothing opened with a refused mode: "w" would have emptied the file.
  EXPECT_EQ(Eval("io.open(" + Quoted(name) + ", 'wz')"), "nil");
  EXPECT_EQ(Eval("io.open(" + Quoted(name) + "):read('*a')"), "glow");
  // A file that does not exist fails as before.
  EXPECT_EQ(Eval("select(2, io.open(" + Quoted(directory.File("missing")) + "))"),
            directory.File("missing") + ": No such file or directory");
}

TEST_F(LuaLibrary, PrecompiledChunksAreRefusedEverywhere) {
  TTempDir directory;
  // The chunk is dumped by the state under test, so it has the format this Lua would load. It is
  // also written behind a "#!" line, which file loaders skip, so looking at the first byte of the
  // file is not enough. pieces hands out one string per call and then nil, which ends the text for
  // load.
  Run("package.path = " + Quoted(directory.File("?.lua")) + "\n" +
      "local dumped = string.dump(function() return 1 end)\n"
      "local f = io.open(" +
      Quoted(directory.File("binary.lua")) +
      ", 'wb')\n"
      "f:write(dumped)\n"
      "f:close()\n"
      "f = io.open(" +
      Quoted(directory.File("shebang.lua")) +
      ", 'wb')\n"
      "f:write('#!/bin/false\\n' .. dumped)\n"
      "f:close()\n"
      "function pieces(...)\n"
      "  local list = {...}\n"
      "  return function() return table.remove(list, 1) end\n"
      "end\n"
      "dumpedChunk = dumped");
  const std::string refused = "precompiled chunks are not available to game scripts";
  struct TCase {
    std::string expression;
    std::string result;
  };
  // The refusal stays the same, but each route adds to it: file loaders put the path in front, and
  // require puts the module name before that.
  const TCase cases[] = {
      {"select(2, loadstring(dumpedChunk))", refused},
      {"select(2, load(pieces(dumpedChunk)))", refused},
      {"select(2, loadfile(" + std::string(Quoted(directory.File("binary.lua"))) + "))",
       "cannot load " + directory.File("binary.lua") + ": " + refused},
      {"select(2, loadfile(" + std::string(Quoted(directory.File("shebang.lua"))) + "))",
       "cannot load " + directory.File("shebang.lua") + ": " + refused},
      {"select(2, pcall(dofile, " + std::string(Quoted(directory.File("binary.lua"))) + "))",
       "cannot load " + directory.File("binary.lua") + ": " + refused},
      {"select(2, pcall(require, 'binary'))", "error loading module 'binary' from file '" +
                                                  directory.File("binary.lua") + "':\n\tcannot load " +
                                                  directory.File("binary.lua") + ": " + refused},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Eval(c.expression), c.result) << c.expression;
  }
}

TEST_F(LuaLibrary, ScriptTextStillLoadsEveryWay) {
  TTempDir directory;
  // The result shows how the file was called: loadfile's function gets 'x' and gives "x!", dofile
  // passes nothing and gives the default, and require passes the module name, which reads the
  // same.
  WriteFile(directory.File("helper.lua"), "#!/usr/bin/lua\nlocal n = ...\nreturn (n or 'helper') .. '!'");
  WriteFile(directory.File("broken.lua"), "\n\nreturn +");
  Run("package.path = " + Quoted(directory.File("?.lua")) + "\n" +
      "function pieces(...)\n"
      "  local list = {...}\n"
      "  return function() return table.remove(list, 1) end\n"
      "end");
  const std::string helper = Quoted(directory.File("helper.lua"));
  struct TCase {
    std::string expression;
    std::string result;
  };
  // The second row gives the chunk a name, and the message shows "named" in place of the text.
  const TCase cases[] = {
      {"loadstring('return 1 + 1')()", "2"},
      {"select(2, loadstring('return +', 'named'))", "[string \"named\"]:1: unexpected symbol near '+'"},
      {"load(pieces('return ', '3'))()", "3"},
      {"loadfile(" + helper + ")('x')", "x!"},
      {"dofile(" + helper + ")", "helper!"},
      {"require('helper')", "helper!"},
      {"select(2, loadfile(" + Quoted(directory.File("broken.lua")) + "))",
       directory.File("broken.lua") + ":3: unexpected symbol near '+'"},
      {"select(2, loadfile(" + Quoted(directory.File("missing.lua")) + "))",
       "cannot open " + directory.File("missing.lua") + ": No such file or directory"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Eval(c.expression), c.result) << c.expression;
  }
  // A missing module lists where it was looked for; native modules are not among the places.
  const std::string missing = Eval("select(2, pcall(require, 'nowhere'))");
  // The message is checked in parts, as it may list further places besides the one set in
  // package.path.
  EXPECT_THAT(missing, HasSubstr("module 'nowhere' not found:"));
  EXPECT_THAT(missing, HasSubstr("no file '" + directory.File("nowhere.lua") + "'"));
  EXPECT_THAT(missing, HasSubstr("native modules (package.cpath) are not available to game scripts"));
}

}  // namespace
