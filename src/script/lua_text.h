// Text between the engine and Lua: UTF-8 with invalid bytes replaced, and the system code page.
#pragma once

#include <cstddef>
#include <string>

#include <wx/string.h>

struct lua_State;

// Text between the engine and Lua. Lua strings are bytes with a length (they
// may hold zero bytes); game texts travel as UTF-8. Invalid UTF-8 decodes
// byte by byte to U+FFFD, so a damaged text never becomes an empty one.

wxString Utf8ToString(const char* bytes, size_t length);
// Characters that UTF-8 cannot hold (lone surrogates) become U+FFFD.
std::string StringToUtf8(const wxString& text);

// The system's ANSI code page: the console's Lua text and the error messages
// of failed script text travel in it. On Linux it is UTF-8.
wxString SystemCodePageToString(const char* bytes, size_t length);
std::string StringToSystemCodePage(const wxString& text);

// Pushes text as a UTF-8 Lua string. Safe in a Lua C function: the bytes are
// built in Lua's own buffer, so an error raised meanwhile strands no C++ object.
void PushLuaString(lua_State* L, const wxString& text);
