// The changes to Lua's standard libraries for game scripts.
#pragma once

#include <cstddef>

struct lua_State;

// Changes to Lua's standard libraries for game scripts, which are downloaded
// content:
// - "print" writes through two hooks (the glue sends each line to the log);
// - "io.open" checks its mode before the C library sees it, and opens for
//   anything but reading only where scripts may change files
//   (lua_file_access.h), as "io.output", "os.remove" and "os.rename" do;
// - "debug.sethook" raises, since a script's hook would replace the one that
//   ends runaway scripts (lua_limits.h);
// - functions that run programs, load native code or end the process raise
//   "<name> is not available to game scripts";
// - every way to load code refuses precompiled chunks, which can corrupt
//   memory in this Lua version.

// The hooks of the changed "print": one piece of a line (UTF-8 bytes with
// their length), and the end of the line. Without hooks "print" writes to the
// standard output stream.
using TLuaPrintPieceHook = void (*)(const char* text, size_t length);
using TLuaPrintEndLineHook = void (*)();
void SetLuaPrintHooks(TLuaPrintPieceHook piece, TLuaPrintEndLineHook endLine);

// Applies the changes to a state whose standard libraries are open. Raises on
// allocation failure: call it in a protected call.
void ChangeLuaLibraries(lua_State* L);

// The message of a refused precompiled chunk.
inline constexpr char kPrecompiledChunkRefused[] = "precompiled chunks are not available to game scripts";
// True when the text starts with Lua's signature byte, as a precompiled chunk does.
bool IsPrecompiledLuaChunk(const char* bytes, size_t length);
