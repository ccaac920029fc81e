// The confinement of the scripts' file changes. The checks run inside Lua C
// functions: every C++ object is gone before the next Lua call, since an
// error unwinds by longjmp.
#include "script/lua_file_access.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <lua.hpp>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/log.h>

namespace {

// Resolved, without a trailing slash ("/" stays "/").
std::vector<std::string> g_writableDirectories;

// The fully resolved form of an existing path; empty when it does not exist.
std::string RealPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    return std::string();
  }
  std::string result(resolved);
  free(resolved);
  return result;
}

// Where the file system takes path for a change; empty when that cannot be
// told (a missing directory on the way, a link that leads nowhere).
std::string ResolveForChange(const std::string& path, bool followLink) {
  if (path.empty()) {
    return std::string();
  }
  std::string absolute = path;
  if (absolute[0] != '/') {
    char* cwd = getcwd(nullptr, 0);
    if (cwd == nullptr) {
      return std::string();
    }
    absolute = std::string(cwd) + "/" + absolute;
    free(cwd);
  }
  while (absolute.size() > 1 && absolute.back() == '/') {
    absolute.pop_back();
  }
  const size_t slash = absolute.rfind('/');
  const std::string last = absolute.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") {
    return RealPath(absolute);
  }
  const std::string parent = RealPath(slash == 0 ? std::string("/") : absolute.substr(0, slash));
  if (parent.empty()) {
    return std::string();
  }
  const std::string entry = (parent == "/" ? std::string() : parent) + "/" + last;
  struct stat info {};
  if (followLink && lstat(entry.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    return RealPath(entry);
  }
  return entry;
}

bool LiesInside(const std::string& path, const std::string& directory) {
  if (directory == "/") {
    return path.size() > 1;
  }
  return path.size() > directory.size() + 1 && path.compare(0, directory.size(), directory) == 0 &&
         path[directory.size()] == '/';
}

// Logs the refusal; nothing of it outlives the call.
void LogRefusal(const char* path) {
  try {
    wxLogWarning("A game script may not change '%s': %s.", wxString(path, wxConvFile), kScriptWriteRefused);
  } catch (...) {
  }
}

// Calls the library's own function (upvalue 1) with the arguments.
int CallOriginal(lua_State* L) {
  const int count = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, count, LUA_MULTRET);
  return lua_gettop(L);
}

int LuaRemove(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  if (!IsScriptWritablePath(path, false)) {
    return RefuseFileChange(L, path);
  }
  return CallOriginal(L);
}

int LuaRename(lua_State* L) {
  const char* from = luaL_checkstring(L, 1);
  const char* to = luaL_checkstring(L, 2);
  for (const char* path : {from, to}) {
    if (!IsScriptWritablePath(path, false)) {
      return RefuseFileChange(L, path);
    }
  }
  return CallOriginal(L);
}

// io.output with a file name opens it for writing; with a file or nothing it
// only sets or tells the default output.
int LuaOutput(lua_State* L) {
  if (lua_type(L, 1) == LUA_TSTRING) {
    const char* path = lua_tostring(L, 1);
    if (!IsScriptWritablePath(path, true)) {
      LogRefusal(path);
      return luaL_error(L, "%s: %s", path, kScriptWriteRefused);
    }
  }
  return CallOriginal(L);
}

void Replace(lua_State* L, const char* library, const char* field, lua_CFunction function) {
  lua_getglobal(L, library);
  lua_getfield(L, -1, field);
  lua_pushcclosure(L, function, 1);
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

}  // namespace

void SetScriptWritableDirectories(const std::vector<std::string>& directories) {
  g_writableDirectories.clear();
  for (const std::string& directory : directories) {
    std::string resolved = RealPath(directory);
    if (!resolved.empty()) {
      g_writableDirectories.push_back(resolved);
    }
  }
}

std::string TemporaryDirectory() {
  const char* temp = std::getenv("TMPDIR");
  return temp != nullptr && temp[0] == '/' ? std::string(temp) : std::string("/tmp");
}

bool IsScriptWritablePath(const char* path, bool followLink) {
  try {
    const std::string resolved = ResolveForChange(path, followLink);
    if (resolved.empty()) {
      return false;
    }
    for (const std::string& directory : g_writableDirectories) {
      if (LiesInside(resolved, directory)) {
        return true;
      }
    }
  } catch (...) {
  }
  return false;
}

int RefuseFileChange(lua_State* L, const char* path) {
  LogRefusal(path);
  lua_pushnil(L);
  lua_pushfstring(L, "%s: %s", path, kScriptWriteRefused);
  lua_pushinteger(L, EACCES);
  return 3;
}

void ConfineLuaFileChanges(lua_State* L) {
  Replace(L, "os", "remove", LuaRemove);
  Replace(L, "os", "rename", LuaRename);
  Replace(L, "io", "output", LuaOutput);
}
