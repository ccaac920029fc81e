// Where the game's scripts may change files, and the checks of the paths they give.
#pragma once

#include <string>
#include <vector>

struct lua_State;

// Where the game's scripts, which are downloaded content, may change files:
// creating, writing, appending, updating, removing and renaming are confined
// to a few directories (the game's, the user's data directory and the
// system's temporary directory); reading is not confined. A path is judged
// where the file system would take it: relative to the working directory,
// with "..", "." and every symbolic link on the way resolved, the file's own
// link too when it is opened (writing follows it) but not when it is removed
// or renamed (that changes the link itself). Main thread only.

// The directories (file-system encoding) that scripts may change files in;
// each is resolved now, and one that does not exist is left out.
void SetScriptWritableDirectories(const std::vector<std::string>& directories);

// The system's temporary directory: TMPDIR when set, else /tmp.
std::string TemporaryDirectory();

// True when a script may change the file at path; followLink: the change
// goes through a symbolic link at path (opening) instead of changing the
// link (removing, renaming). Allocates; never throws.
bool IsScriptWritablePath(const char* path, bool followLink);

// The message of a refused change, "<path>: " before it.
inline constexpr char kScriptWriteRefused[] =
    "game scripts may change files only in the game's, the user's data and the temporary directory";

// The answer of a refused change, as a failed open gives it: nil, the message
// and EACCES; the refusal is logged as well.
int RefuseFileChange(lua_State* L, const char* path);

// Replaces os.remove, os.rename and io.output with versions that refuse
// paths outside those directories (io.open checks its write modes itself, see
// lua_library.h). Raises on allocation failure: call it in a protected call.
void ConfineLuaFileChanges(lua_State* L);
