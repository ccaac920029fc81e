// Building a command's syntax: its arguments, flags and documentation.
#include "script/arg_syntax.h"

#include "script/lua_text.h"

#include <wx/log.h>

namespace {

// The two limits adjoin without overlap, so FindFlagRecord can choose the index from the length of
// a name alone.
constexpr size_t kMaxShortFlagName = 3;
constexpr size_t kMinLongFlagName = 4;

}  // namespace

bool TArgSyntax::AddArgument(int32_t kind, bool mandatory) {
  m_argumentKinds.push_back(kind);
  if (mandatory) {
    // The new argument is already in the list. After one mandatory and one optional, a further
    // mandatory gives 1 + 1 < 3 and is refused that status; after one mandatory alone, 2 < 2 fails
    // and the count rises.
    if (size_t(m_mandatoryCount) + 1 < m_argumentKinds.size()) {
      wxLogError("Can't add mandatory argument after optional argument (argument added as optional).");
    } else {
      ++m_mandatoryCount;
    }
  }
  return true;
}

void TArgSyntax::AddArgumentDoc(const wxString& name, const wxString& text) {
  // Texts belong to arguments by position, so they must be added in the order of the arguments, at
  // the latest one per argument so far defined.
  if (m_argumentDocs.size() < m_argumentKinds.size()) {
    m_argumentDocs.emplace_back(name, text);
  } else {
    wxLogWarning("Can't add doc, no undocumented arguments present");
  }
}

void TArgSyntax::AddReturnDoc(const wxString& name, const wxString& text) { m_returnDocs.emplace_back(name, text); }

bool TArgSyntax::AddFlag(const wxString& shortName, const wxString& longName, int32_t kind, bool mandatory) {
  if (shortName.empty() || longName.empty()) {
    wxLogError("TArgSyntax::AddFlag You must specify both short and long name for the flag.");
    return false;
  }
  if (shortName.length() > kMaxShortFlagName || longName.length() < kMinLongFlagName) {
    wxLogError("TArgSyntax::AddFlag Der Kurzname darf max. 3 Zeichen, der Langname muss mind. 4 Zeichen lang sein.");
    return false;
  }
  // A second flag of the same long name would be reachable by its short name
  // only, and the checker would never look for it.
  if (m_shortNames.count(shortName) > 0 || m_longNames.count(longName) > 0) {
    wxLogError("The flag \"%s\" already exists.", longName);
    return false;
  }
  auto flag = std::make_unique<TArgFlag>();
  flag->shortName = shortName;
  flag->longName = longName;
  flag->mandatory = mandatory;
  flag->kind = kind;
  // Converted once here, so the checker can pass the keys straight to Lua on each call.
  flag->shortKey = StringToSystemCodePage(shortName);
  flag->longKey = StringToSystemCodePage(longName);
  // The plain pointer is taken before ownership moves to the short-name index. Moving the
  // unique_ptr leaves the flag at the same address, so both indexes refer to one record.
  m_longNames[longName] = flag.get();
  m_shortNames[shortName] = std::move(flag);
  return true;
}

// Gives a changeable record from a const method, so that AddFlagDoc and the read-only FindFlag
// share one lookup.
TArgFlag* TArgSyntax::FindFlagRecord(const wxString& name) const {
  if (name.length() <= kMaxShortFlagName) {
    const auto found = m_shortNames.find(name);
    return found != m_shortNames.end() ? found->second.get() : nullptr;
  }
  const auto found = m_longNames.find(name);
  return found != m_longNames.end() ? found->second : nullptr;
}

const TArgFlag* TArgSyntax::FindFlag(const wxString& name) const { return FindFlagRecord(name); }

void TArgSyntax::AddFlagDoc(const wxString& name, const wxString& text, const wxString& text2, const wxString& text3) {
  TArgFlag* flag = FindFlagRecord(name);
  if (flag == nullptr) {
    return;
  }
  flag->caption = wxString::Format("%s/%s", flag->shortName, flag->longName);
  flag->text = text;
  flag->text2 = text2;
  flag->text3 = text3;
}

// Searches the short names only, so a name that is already long also gives false.
bool TArgSyntax::ExpandShortFlag(wxString& name) const {
  const auto found = m_shortNames.find(name);
  if (found == m_shortNames.end()) {
    return false;
  }
  name = found->second->longName;
  return true;
}

void TArgSyntax::Clear() {
  // The long-name index goes first because its pointers refer to flags that the short-name index
  // owns and frees on the next line.
  m_longNames.clear();
  m_shortNames.clear();
  m_argumentKinds.clear();
  m_mandatoryCount = 0;
}
