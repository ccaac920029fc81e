// Where game scripts may change files: the game's directory, the user's data
// directory and the temporary directory; reading goes anywhere.
#include "script/lua_file_access.h"

#include "lua_fixture.h"
#include "script/lua_glue.h"
#include "support/test_environment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// Binary mode writes the bytes as given. The directory has to exist already, and the stream closes
// on return, so a script can read the file straight away.
void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream file(path, std::ios::binary);
  file << content;
}

// TMPDIR set while alive.
class TTemporaryDirectoryVariable {
 public:
  // The old value is copied before setenv, which may make the pointer from getenv invalid.
  explicit TTemporaryDirectoryVariable(const std::string& path) {
    const char* previous = std::getenv("TMPDIR");
    m_had = previous != nullptr;
    if (m_had) {
      m_previous = previous;
    }
    setenv("TMPDIR", path.c_str(), 1);
  }
  // A variable that was not set is removed again instead of being left empty, so later tests find
  // the environment as it was.
  ~TTemporaryDirectoryVariable() {
    if (m_had) {
      setenv("TMPDIR", m_previous.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  // Needed beside m_previous, which is empty both for an unset variable and for one set to an
  // empty string.
  bool m_had = false;
  std::string m_previous;
};

using LuaFileAccess = TLuaTest;

// Lays out four sibling directories joined by symbolic links, starts Lua with three of them
// writable, then tries one change per row against the same files.
TEST_F(LuaFileAccess, ScriptsChangeFilesOnlyInTheGamesDirectories) {
  TTempDir root;
  for (const char* directory : {"game", "user", "temp", "outside"}) {
    fs::create_directories(root.File(directory));
  }
  WriteFile(root.File("outside/kept.txt"), "kept");
  WriteFile(root.File("user/mine.txt"), "mine");
  // These three links lie in "user" but lead to "outside": a directory, an existing file and a
  // file that is not there yet. Their names look allowed, so a check of the name alone would let
  // the changes through.
  fs::create_directory_symlink(root.File("outside"), root.File("user/escape"));
  fs::create_symlink(root.File("outside/kept.txt"), root.File("user/link.txt"));
  fs::create_symlink(root.File("outside/new.txt"), root.File("user/dangling.txt"));
  WriteFile(root.File("user/inside-target.txt"), "");
  // This link leads from one writable directory into another, so writing through it stays allowed.
  fs::create_symlink(root.File("user/inside-target.txt"), root.File("game/inner-link.txt"));

  // The game's file lies in "game"; the state is made as start-up makes it.
  m_game.BeginLoad(wxFileName(root.File("game/game.ned")), false, kLoadRest);
  {
    // TMPDIR points to "temp" just while InitLua runs and is restored before the rows, so the rows
    // for "temp" show that the directory was settled at start-up.
    TTemporaryDirectoryVariable temp(root.File("temp"));
    InitLua(&m_game, wxString::FromUTF8(root.File("user/")));
  }
  m_log.Clear();

  const std::string r = root.File("");
  struct TCase {
    std::string code;     // an expression
    bool allowed;         // the change is made (true) or refused
    std::string created;  // a file that exists afterwards when allowed, else not
  };
  // The order counts: the refused rename leaves user/mine.txt in place, the allowed one moves it
  // to "temp", and the remove after that needs the moved file.
  const TCase cases[] = {
      {"io.open('" + r + "game/save.txt', 'w')", true, "game/save.txt"},
      {"io.open('" + r + "user/log.txt', 'a')", true, "user/log.txt"},
      {"io.open('" + r + "temp/scratch.txt', 'w+')", true, "temp/scratch.txt"},
      {"io.open('" + r + "game/inner-link.txt', 'a')", true, ""},
      {"io.open('" + r + "outside/new.txt', 'w')", false, "outside/new.txt"},
      {"io.open('" + r + "user/../outside/up.txt', 'wb')", false, "outside/up.txt"},
      {"io.open('" + r + "user/escape/through.txt', 'w')", false, "outside/through.txt"},
      {"io.open('" + r + "user/link.txt', 'w')", false, ""},
      {"io.open('" + r + "user/dangling.txt', 'w')", false, "outside/new.txt"},
      {"io.open('" + r + "outside/kept.txt', 'r+')", false, ""},
      {"io.open('" + r + "outside/kept.txt', 'a+')", false, ""},
      {"os.remove('" + r + "outside/kept.txt')", false, ""},
      {"os.remove('" + r + "user/escape/kept.txt')", false, ""},
      {"os.rename('" + r + "user/mine.txt', '" + r + "outside/moved.txt')", false, "outside/moved.txt"},
      {"os.rename('" + r + "outside/kept.txt', '" + r + "user/taken.txt')", false, "user/taken.txt"},
      {"os.rename('" + r + "user/mine.txt', '" + r + "temp/moved.txt')", true, "temp/moved.txt"},
      {"os.remove('" + r + "temp/moved.txt')", true, ""},
      {"pcall(io.output, '" + r + "outside/output.txt')", false, "outside/output.txt"},
      {"io.output('" + r + "user/output.txt')", true, "user/output.txt"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.code);
    m_log.Clear();
    // The second result is the error message. A successful io.open gives one result, so tostring
    // gets no argument and Eval answers with an error of its own; the allowed rows therefore just
    // check that the refusal text is absent.
    const std::string answer = Eval("select(2, " + c.code + ")");
    if (c.allowed) {
      EXPECT_EQ(answer.find(kScriptWriteRefused), std::string::npos) << answer;
      EXPECT_TRUE(m_log.Warnings().empty());
      if (!c.created.empty()) {
        EXPECT_TRUE(fs::exists(root.File(c.created)));
      }
    } else {
      EXPECT_THAT(answer, HasSubstr(kScriptWriteRefused));
      // A refusal is reported twice: to the script as a result and to the log as exactly one
      // warning.
      EXPECT_THAT(m_log.Warnings(), testing::ElementsAre(HasSubstr(kScriptWriteRefused)));
      if (!c.created.empty()) {
        // For names that lead through a link the file is looked for at the link's target, as with
        // outside/through.txt.
        EXPECT_FALSE(fs::exists(root.File(c.created)));
      }
    }
  }
  // The last row made user/output.txt the default output, which is closed here.
  Eval("io.output():close()");
  // Nothing outside was changed; reading anywhere still works.
  EXPECT_EQ(Eval("io.open('" + r + "outside/kept.txt'):read('*a')"), "kept");
  // The same link was refused for writing above; reading follows it.
  EXPECT_EQ(Eval("io.open('" + r + "user/link.txt', 'rb'):read('*a')"), "kept");
  EXPECT_EQ(Eval("io.lines('" + r + "outside/kept.txt')()"), "kept");
}

// Relative names are taken from the working directory.
TEST_F(LuaFileAccess, RelativeNamesAreJudgedFromTheWorkingDirectory) {
  TTempDir root;
  fs::create_directories(root.File("user/sub"));
  fs::create_directories(root.File("outside"));
  // Sets the list directly instead of through InitLua, so "user" is the directory the answers
  // below depend on.
  SetScriptWritableDirectories({root.File("user")});
  TWorkingDirectory cwd(root.File("user/sub"));
  // From user/sub, "../notes.txt" is user/notes.txt and lies inside, while
  // "../../outside/notes.txt" climbs out of "user".
  EXPECT_TRUE(IsScriptWritablePath("notes.txt", true));
  EXPECT_TRUE(IsScriptWritablePath("../notes.txt", true));
  EXPECT_FALSE(IsScriptWritablePath("../../outside/notes.txt", true));
  EXPECT_FALSE(IsScriptWritablePath("../..", false));
  // This is "user" itself: a writable directory does not count as a path inside itself.
  EXPECT_FALSE(IsScriptWritablePath("..", false));
  EXPECT_FALSE(IsScriptWritablePath("", true));
  // Differs from the accepted "notes.txt" in that its parent directory does not exist.
  EXPECT_FALSE(IsScriptWritablePath("missing/notes.txt", true));
}

}  // namespace
