// The changed standard libraries of game scripts: "print", the checked "io.open", loading only source text, and the
// functions that are not available.
#include "script/lua_library.h"

#include "script/lua_file_access.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <lua.hpp>

// Everything here runs inside Lua C functions: no C++ object with a
// destructor lives across a Lua call (errors unwind by longjmp).

namespace {

TLuaPrintPieceHook g_printPiece = nullptr;
TLuaPrintEndLineHook g_printEndLine = nullptr;

int LuaPrint(lua_State* L) {
  const int count = lua_gettop(L);
  lua_getglobal(L, "tostring");
  for (int i = 1; i <= count; ++i) {
    lua_pushvalue(L, -1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    if (text == nullptr) {
      return luaL_error(L, "'tostring' must return a string to 'print'");
    }
    if (g_printPiece != nullptr) {
      if (i > 1) {
        g_printPiece("\t", 1);
      }
      g_printPiece(text, length);
    } else {
      if (i > 1) {
        fputc('\t', stdout);
      }
      fwrite(text, 1, length, stdout);
    }
    lua_pop(L, 1);
  }
  if (g_printEndLine != nullptr) {
    g_printEndLine();
  } else {
    fputc('\n', stdout);
  }
  return 0;
}

// A mode the C library is given: "r", "w" or "a", then at most two of "+",
// "b" and "t", none twice. glibc would take any text; "t" means nothing to it
// and is dropped.
bool CleanFileMode(const char* mode, size_t length, char cleaned[4]) {
  static constexpr char kFlags[] = "+bt";
  if (length < 1 || length > 3 || mode[0] == '\0' || std::strchr("rwa", mode[0]) == nullptr) {
    return false;
  }
  size_t out = 0;
  cleaned[out++] = mode[0];
  bool seen[3] = {false, false, false};
  for (size_t i = 1; i < length; ++i) {
    const char* flag = mode[i] != '\0' ? std::strchr(kFlags, mode[i]) : nullptr;
    if (flag == nullptr || seen[flag - kFlags]) {
      return false;
    }
    seen[flag - kFlags] = true;
    if (mode[i] != 't') {
      cleaned[out++] = mode[i];
    }
  }
  cleaned[out] = '\0';
  return true;
}

// io.open with a checked mode. The library's own io.open (upvalue 1) makes
// the file: a file made by another C function would get that function's
// environment, and closing it would then fail.
int LuaOpenFile(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  size_t modeLength = 0;
  const char* mode = luaL_optlstring(L, 2, "r", &modeLength);
  char cleaned[4];
  if (!CleanFileMode(mode, modeLength, cleaned)) {
    lua_pushnil(L);
    lua_pushfstring(L, "%s: %s", name, std::strerror(EINVAL));
    lua_pushinteger(L, EINVAL);
    return 3;
  }
  // Every mode but plain reading may create or change the file.
  if ((cleaned[0] != 'r' || std::strchr(cleaned, '+') != nullptr) && !IsScriptWritablePath(name, true)) {
    return RefuseFileChange(L, name);
  }
  const int base = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  lua_pushstring(L, cleaned);
  lua_call(L, 2, LUA_MULTRET);
  return lua_gettop(L) - base;
}

int LuaNotAvailable(lua_State* L) {
  return luaL_error(L, "%s is not available to game scripts", lua_tostring(L, lua_upvalueindex(1)));
}

// Sets field of the table at tableIndex to a function that raises for name.
void DisableFunction(lua_State* L, int tableIndex, const char* field, const char* name) {
  lua_pushstring(L, name);
  lua_pushcclosure(L, LuaNotAvailable, 1);
  lua_setfield(L, tableIndex, field);
}

bool StartsPrecompiled(const char* bytes, size_t length) { return length > 0 && bytes[0] == LUA_SIGNATURE[0]; }

// The result of a load: the function, or nil and the message.
int LoadResult(lua_State* L, int status) {
  if (status == 0) {
    return 1;
  }
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

int LuaLoadString(lua_State* L) {
  size_t length = 0;
  const char* text = luaL_checklstring(L, 1, &length);
  const char* chunkName = luaL_optstring(L, 2, text);
  if (StartsPrecompiled(text, length)) {
    lua_pushnil(L);
    lua_pushstring(L, kPrecompiledChunkRefused);
    return 2;
  }
  return LoadResult(L, luaL_loadbuffer(L, text, length, chunkName));
}

// Reader of "load": calls the script's function (argument 1) for each piece
// and refuses a first piece that starts a precompiled chunk.
const char* ReadLoadPiece(lua_State* L, void* data, size_t* size) {
  bool& first = *static_cast<bool*>(data);
  luaL_checkstack(L, 2, "too many nested functions");
  lua_pushvalue(L, 1);
  lua_call(L, 0, 1);
  if (lua_isnil(L, -1)) {
    *size = 0;
    return nullptr;
  }
  if (!lua_isstring(L, -1)) {
    luaL_error(L, "reader function must return a string");
  }
  lua_replace(L, 3);
  const char* piece = lua_tolstring(L, 3, size);
  if (first && *size > 0) {
    first = false;
    if (StartsPrecompiled(piece, *size)) {
      lua_pushstring(L, kPrecompiledChunkRefused);
      lua_error(L);
    }
  }
  return piece;
}

int LuaLoad(lua_State* L) {
  const char* chunkName = luaL_optstring(L, 2, "=(load)");
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_settop(L, 3);  // function, chunk name and a slot that keeps the current piece
  bool first = true;
  return LoadResult(L, lua_load(L, ReadLoadPiece, &first, chunkName));
}

struct TLoadFileState {
  FILE* file;
  bool extraLine;
  char buffer[LUAL_BUFFERSIZE];
};

const char* ReadFilePiece(lua_State* /*L*/, void* data, size_t* size) {
  auto* state = static_cast<TLoadFileState*>(data);
  if (state->extraLine) {
    // Stands for a skipped "#" line, so that line numbers stay right.
    state->extraLine = false;
    *size = 1;
    return "\n";
  }
  if (feof(state->file)) {
    return nullptr;
  }
  *size = fread(state->buffer, 1, sizeof(state->buffer), state->file);
  return *size > 0 ? state->buffer : nullptr;
}

// Pushes "cannot <what> <name>: <reason>" in place of the chunk name at nameIndex.
int FileLoadError(lua_State* L, const char* what, int nameIndex, const char* reason) {
  const char* name = lua_tostring(L, nameIndex) + 1;
  lua_pushfstring(L, "cannot %s %s: %s", what, name, reason);
  lua_remove(L, nameIndex);
  return LUA_ERRFILE;
}

// Loads a text file as a chunk (standard input for a null name), as the
// auxiliary library does, but refuses precompiled ones. Pushes the function
// or the message.
int LoadScriptFile(lua_State* L, const char* fileName) {
  const int nameIndex = lua_gettop(L) + 1;
  TLoadFileState state;
  state.extraLine = false;
  if (fileName == nullptr) {
    lua_pushliteral(L, "=stdin");
    state.file = stdin;
  } else {
    lua_pushfstring(L, "@%s", fileName);
    state.file = fopen(fileName, "r");
    if (state.file == nullptr) {
      return FileLoadError(L, "open", nameIndex, std::strerror(errno));
    }
  }
  int c = getc(state.file);
  if (c == '#') {
    state.extraLine = true;
    while ((c = getc(state.file)) != EOF && c != '\n') {
    }
    if (c == '\n') {
      c = getc(state.file);
    }
  }
  if (c == LUA_SIGNATURE[0]) {
    if (fileName != nullptr) {
      fclose(state.file);
    }
    return FileLoadError(L, "load", nameIndex, kPrecompiledChunkRefused);
  }
  ungetc(c, state.file);
  // lua_load runs the parser in protected mode: it returns here whatever happens.
  const int status = lua_load(L, ReadFilePiece, &state, lua_tostring(L, -1));
  const bool readFailed = ferror(state.file) != 0;
  const int readError = errno;
  if (fileName != nullptr) {
    fclose(state.file);
  }
  if (readFailed) {
    lua_settop(L, nameIndex);
    return FileLoadError(L, "read", nameIndex, std::strerror(readError));
  }
  lua_remove(L, nameIndex);
  return status;
}

int LuaLoadFile(lua_State* L) { return LoadResult(L, LoadScriptFile(L, luaL_optstring(L, 1, nullptr))); }

int LuaDoFile(lua_State* L) {
  const char* fileName = luaL_optstring(L, 1, nullptr);
  const int base = lua_gettop(L);
  if (LoadScriptFile(L, fileName) != 0) {
    lua_error(L);
  }
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - base;
}

// require's searcher of Lua files along package.path (the package table is
// upvalue 1), loading through LoadScriptFile. Returns the loader, or the
// list of files tried.
int LuaSearchScriptModule(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const char* fileStem = luaL_gsub(L, name, ".", LUA_DIRSEP);
  lua_getfield(L, lua_upvalueindex(1), "path");
  const char* path = lua_tostring(L, -1);
  if (path == nullptr) {
    return luaL_error(L, "'package.path' must be a string");
  }
  lua_pushliteral(L, "");  // what was tried
  while (true) {
    while (*path == *LUA_PATHSEP) {
      ++path;
    }
    if (*path == '\0') {
      return 1;
    }
    const char* end = std::strchr(path, *LUA_PATHSEP);
    if (end == nullptr) {
      end = path + std::strlen(path);
    }
    lua_pushlstring(L, path, size_t(end - path));
    path = end;
    const char* fileName = luaL_gsub(L, lua_tostring(L, -1), LUA_PATH_MARK, fileStem);
    lua_remove(L, -2);
    if (FILE* file = fopen(fileName, "r")) {
      fclose(file);
      if (LoadScriptFile(L, fileName) != 0) {
        return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", lua_tostring(L, 1), fileName,
                          lua_tostring(L, -1));
      }
      return 1;
    }
    lua_pushfstring(L, "\n\tno file '%s'", fileName);
    lua_remove(L, -2);
    lua_concat(L, 2);
  }
}

// require's searchers of native libraries: they load nothing and say so in
// require's list of what was tried.
int LuaSearchNativeModule(lua_State* L) {
  lua_pushliteral(L, "\n\tnative modules (package.cpath) are not available to game scripts");
  return 1;
}

}  // namespace

void SetLuaPrintHooks(TLuaPrintPieceHook piece, TLuaPrintEndLineHook endLine) {
  g_printPiece = piece;
  g_printEndLine = endLine;
}

bool IsPrecompiledLuaChunk(const char* bytes, size_t length) { return StartsPrecompiled(bytes, length); }

void ChangeLuaLibraries(lua_State* L) {
  lua_register(L, "print", LuaPrint);
  lua_register(L, "loadstring", LuaLoadString);
  lua_register(L, "load", LuaLoad);
  lua_register(L, "loadfile", LuaLoadFile);
  lua_register(L, "dofile", LuaDoFile);

  lua_getglobal(L, "io");
  const int io = lua_gettop(L);
  lua_getfield(L, io, "open");
  lua_pushcclosure(L, LuaOpenFile, 1);
  lua_setfield(L, io, "open");
  DisableFunction(L, io, "popen", "io.popen");
  lua_pop(L, 1);

  lua_getglobal(L, "os");
  const int os = lua_gettop(L);
  DisableFunction(L, os, "execute", "os.execute");
  DisableFunction(L, os, "exit", "os.exit");
  lua_pop(L, 1);
  ConfineLuaFileChanges(L);

  // A script's own hook would take the place of the one that ends runaway
  // scripts.
  lua_getglobal(L, "debug");
  DisableFunction(L, lua_gettop(L), "sethook", "debug.sethook");
  lua_pop(L, 1);

  lua_getglobal(L, "package");
  const int package = lua_gettop(L);
  DisableFunction(L, package, "loadlib", "package.loadlib");
  lua_getfield(L, package, "loaders");
  const int loaders = lua_gettop(L);
  lua_pushvalue(L, package);
  lua_pushcclosure(L, LuaSearchScriptModule, 1);
  lua_rawseti(L, loaders, 2);
  for (int i = 3; i <= 4; ++i) {
    lua_pushcfunction(L, LuaSearchNativeModule);
    lua_rawseti(L, loaders, i);
  }
  lua_pop(L, 2);
}
