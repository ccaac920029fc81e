// The checker of one script command call's arguments and the values it read (TArgParser).
#pragma once

#include "script/arg_value.h"

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include <wx/string.h>

class TArgSyntax;
struct lua_State;

// Checks the Lua arguments of one command call against the command's syntax
// and holds what it read: positional arguments first, then at most one flags
// table (a table with a field "flags") as the last argument. Every mismatch
// is logged with the reason a game author needs. One parser per command
// object; it owns its values, so they are freed with the command however the
// call ends.
class TArgParser {
 public:
  TArgParser() = default;
  TArgParser(const TArgParser&) = delete;
  TArgParser& operator=(const TArgParser&) = delete;

  // Reads arguments 1 to lua_gettop(L) of the running call; false after
  // logging the first mismatch. Runs inside Lua and may raise (a table's
  // metamethods run, an argument error is raised for a foreign userdata). The
  // syntax is borrowed and must outlive the parser.
  bool Parse(lua_State* L, const TArgSyntax& syntax);

  // The argument at the 0-based index; false when the call gave fewer.
  bool GetArgument(size_t index, const TArgValue*& value) const;
  // The flag by its short or long name; false when the call did not give it.
  bool GetFlag(const wxString& name, const TArgValue*& value) const;
  // The flag's value, or a value of kind none when it was not given. A short
  // name that the syntax does not know is logged.
  const TArgValue& FindFlagArgument(const wxString& name) const;
  void Clear();

 private:
  const TArgSyntax* m_syntax = nullptr;
  std::map<wxString, std::unique_ptr<TArgValue>> m_flags;
  // Reserved for every argument the syntax has before the first is read, so
  // that a value never moves while it is being filled.
  std::vector<TArgValue> m_arguments;
};
