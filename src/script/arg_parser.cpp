// Checking a command call's Lua arguments against its syntax and looking up the values read.
#include "script/arg_parser.h"

#include "script/arg_syntax.h"

#include <lua.hpp>
#include <wx/log.h>

namespace {

// One shared object stands for an absent flag. GetFlag recognises it by its address, so it must be
// returned by reference and never copied on the way.
const TArgValue& NoValue() {
  static const TArgValue none;
  return none;
}

// Logs the first mandatory flag of the syntax; false then.
bool LacksMandatoryFlag(const TArgSyntax& syntax) {
  // Called when the call has no flags table at all, so the first mandatory flag found is a missing
  // one. True means that the call must be refused.
  for (const auto& [longName, flag] : syntax.GetFlagsByLongName()) {
    if (flag->mandatory) {
      wxLogError("Mandatory flag %s is missing.", longName);
      return true;
    }
  }
  return false;
}

}  // namespace

bool TArgParser::Parse(lua_State* L, const TArgSyntax& syntax) {
  Clear();
  // Set before the first check, so that short names can be looked up even after a failed call.
  m_syntax = &syntax;
  const int count = lua_gettop(L);
  const std::vector<int32_t>& kinds = syntax.GetArgumentKinds();
  // This count includes a flags table. With two mandatory arguments, a call of one value and a
  // flags table passes here and is refused in the loop, where the table stands at position 2.
  if (count < syntax.GetMandatoryCount()) {
    wxLogError("Command has too few arguments.");
    return false;
  }
  m_arguments.reserve(kinds.size());
  int flagsPosition = 0;
  for (int p = 1; p <= count; ++p) {
    // Tested before the expected kind, so a flags table ends the positional arguments even where
    // the syntax has a further optional one.
    if (IsLuaFlagsTable(L, p)) {
      if (p <= syntax.GetMandatoryCount()) {
        wxLogError("Command has too few arguments, flags found instead of Argument #%d.", p);
        return false;
      }
      flagsPosition = p;
      break;
    }
    // Checked before the value is added, which keeps the vector within its reserved size and the
    // reference handed to ReadLuaValue valid.
    if (size_t(p) > kinds.size()) {
      wxLogError("Command has more arguments than defined in command syntax.");
      return false;
    }
    const int32_t kind = kinds[size_t(p) - 1];
    m_arguments.emplace_back();
    if (!ReadLuaValue(L, m_arguments.back(), kind, p)) {
      wxLogError("Wrong argument type for Argument #%d (expected %s)", p, GetArgKindName(kind));
      return false;
    }
  }
  if (flagsPosition == 0) {
    return !LacksMandatoryFlag(syntax);
  }
  if (flagsPosition < count) {
    wxLogError("Flags must be last parameter.");
    return false;
  }
  luaL_checkstack(L, 2, "too many arguments");
  for (const auto& [longName, flag] : syntax.GetFlagsByLongName()) {
    lua_getfield(L, flagsPosition, flag->longKey.c_str());
    // The long name is tried first and wins if the script gives both. Only nil means absent, so a
    // flag set to false still counts as given.
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      lua_getfield(L, flagsPosition, flag->shortKey.c_str());
    }
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      if (flag->mandatory) {
        wxLogError("Mandatory flag %s is missing.", longName);
        return false;
      }
      continue;
    }
    // Stored first, so that the value belongs to the parser if reading raises.
    std::unique_ptr<TArgValue>& value = m_flags[longName];
    value = std::make_unique<TArgValue>();
    if (!ReadLuaValue(L, *value, flag->kind, -1)) {
      // The entry made for reading is removed again, so a flag of the wrong type is not found
      // later.
      m_flags.erase(longName);
      wxLogError("Wrong argument type for Flag %s (expected %s)", longName, GetArgKindName(flag->kind));
      return false;
    }
    lua_pop(L, 1);
  }
  return true;
}

// On false, value is left as it was. On success it points into the parser and is valid until the
// next Parse or Clear.
bool TArgParser::GetArgument(size_t index, const TArgValue*& value) const {
  if (index >= m_arguments.size()) {
    return false;
  }
  value = &m_arguments[index];
  return true;
}

const TArgValue& TArgParser::FindFlagArgument(const wxString& name) const {
  const wxString* longName = &name;
  wxString expanded;
  // The length alone tells the two kinds of name apart, as short names have at most 3 characters.
  // An unknown longer name is not logged and simply gives the empty value.
  if (name.length() <= 3) {
    expanded = name;
    if (m_syntax == nullptr || !m_syntax->ExpandShortFlag(expanded)) {
      wxLogError("TArgParser::FindFlagArgument Invalid flag \"%s\".", name);
      return NoValue();
    }
    longName = &expanded;
  }
  const auto found = m_flags.find(*longName);
  return found != m_flags.end() ? *found->second : NoValue();
}

bool TArgParser::GetFlag(const wxString& name, const TArgValue*& value) const {
  const TArgValue& found = FindFlagArgument(name);
  if (&found == &NoValue()) {
    return false;
  }
  value = &found;
  return true;
}

// Frees the values but keeps the syntax pointer, so looking up a short name still works and finds
// no value.
void TArgParser::Clear() {
  m_flags.clear();
  m_arguments.clear();
}
