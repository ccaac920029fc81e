// The syntax of one script command (TArgSyntax) and its flags.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

// A flag of a script command: a named value in the flags table, the last
// argument of a call ({flags = true, clear = true}). It has a short name of
// 1 to 3 characters and a long name of at least 4.
struct TArgFlag {
  wxString shortName;
  wxString longName;
  bool mandatory = false;
  int32_t kind = 0;
  // Documentation: the caption is "<short>/<long>".
  wxString caption;
  wxString text;
  wxString text2;
  wxString text3;
  // Both names as the keys of a script's flags table (system code page), so
  // that checking a call makes no text.
  std::string shortKey;
  std::string longKey;
};

// The syntax of one script command: the kinds of its positional arguments
// (the mandatory ones first), its flags and its documentation. The command
// registry (command.h) owns one per command; the argument checker reads it.
// Flags are indexed by both names; the short-name index owns them, and the
// checker walks them in the order of their long names.
class TArgSyntax {
 public:
  using TDoc = std::pair<wxString, wxString>;

  TArgSyntax() = default;
  TArgSyntax(const TArgSyntax&) = delete;
  TArgSyntax& operator=(const TArgSyntax&) = delete;

  // Appends an argument of the kind. A mandatory argument after an optional
  // one logs why and stays optional. Answers true.
  bool AddArgument(int32_t kind, bool mandatory);
  // Documents the next undocumented argument; with none left it logs a
  // warning and changes nothing.
  void AddArgumentDoc(const wxString& name, const wxString& text);
  void AddReturnDoc(const wxString& name, const wxString& text);
  // Defines a flag; false, after logging why, for a missing name, a name of
  // the wrong length or a name already taken (the syntax then is unchanged).
  bool AddFlag(const wxString& shortName, const wxString& longName, int32_t kind, bool mandatory);
  // Documents the flag named by its short name (up to 3 characters) or its
  // long name; a name that names no flag does nothing.
  void AddFlagDoc(const wxString& name, const wxString& text, const wxString& text2 = wxString(),
                  const wxString& text3 = wxString());
  // Replaces a known short name by its long name; false, name unchanged,
  // otherwise.
  bool ExpandShortFlag(wxString& name) const;
  void SetDescription(const wxString& description) { m_description = description; }
  // Command groups are not kept.
  void SetGroup(const wxString& /*command*/, const wxString& /*group*/) {}
  // Removes flags and arguments; the documentation stays.
  void Clear();

  const std::vector<int32_t>& GetArgumentKinds() const { return m_argumentKinds; }
  int32_t GetMandatoryCount() const { return m_mandatoryCount; }
  const std::map<wxString, TArgFlag*>& GetFlagsByLongName() const { return m_longNames; }
  // The flag named as in AddFlagDoc, or null.
  const TArgFlag* FindFlag(const wxString& name) const;
  const std::vector<TDoc>& GetArgumentDocs() const { return m_argumentDocs; }

 private:
  TArgFlag* FindFlagRecord(const wxString& name) const;

  std::map<wxString, std::unique_ptr<TArgFlag>> m_shortNames;
  std::map<wxString, TArgFlag*> m_longNames;
  std::vector<int32_t> m_argumentKinds;
  int32_t m_mandatoryCount = 0;
  wxString m_description;
  std::vector<TDoc> m_argumentDocs;
  std::vector<TDoc> m_returnDocs;
};
