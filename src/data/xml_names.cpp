// The registry of numeric XML names, XML text escaping and locale-independent number conversion.
#include "data/xml_names.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <locale.h>
#include <wx/log.h>

namespace {

struct TXMLNameRegistry {
  std::vector<wxString> names;
  std::vector<std::string> utf8Names;
  std::unordered_map<std::string, int> lookup;
  bool genericNames = false;
  // Every name so far is "T" followed by its id, so a name's id can be read
  // off the name itself, as the reader does for every element and attribute.
  bool canonicalNames = true;
};

// The id of "T<decimal id>" without leading zeros; -1 for any other text.
int CanonicalNameId(const char* begin, const char* end) {
  if (end - begin < 2 || end - begin > 10 || *begin != 'T' || begin[1] == '0') {
    return -1;
  }
  int id = 0;
  for (const char* c = begin + 1; c != end; ++c) {
    if (*c < '0' || *c > '9') {
      return -1;
    }
    id = id * 10 + (*c - '0');
  }
  return id;
}

// Never destroyed, like the table descriptions: a project destroyed at the
// process's exit may still name its tables and fields in a message.
TXMLNameRegistry& Registry() {
  static TXMLNameRegistry& registry = *new TXMLNameRegistry;
  return registry;
}

// A "C" locale object for number conversion on the calling thread only, so
// neither the process locale nor other threads are touched.
locale_t CNumericLocale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

const wxString kEmptyName;

// Replaces & < > " ' by their entities, in that order.
wxString EscapeXMLText(const wxString& text) {
  wxString out;
  out.reserve(text.length());
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
    wxUniChar c = *it;
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (c == '\'') {
      out += "&apos;";
    } else {
      out += c;
    }
  }
  return out;
}

// Float text as "%f" (six decimals, a point) independent of the process locale.
wxString FormatXMLFloat(float value) {
  locale_t previous = uselocale(CNumericLocale());
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(value));
  uselocale(previous);
  return wxString::FromAscii(buffer);
}

}  // namespace

bool AddXMLName(const wxString& name, int id, int /*flag*/) {
  TXMLNameRegistry& r = Registry();
  if (id != static_cast<int>(r.names.size()) + 1) {
    // The registry must hold id k at position k - 1; a build that breaks that
    // cannot read or write any project.
    wxString message = wxString("AddXMLName failed: ") + name;
    wxSafeShowMessage("Narravelle", message);
    std::exit(EXIT_FAILURE);
  }
  r.names.push_back(name);
  std::string utf8(name.utf8_str().data());
  r.canonicalNames = r.canonicalNames && CanonicalNameId(utf8.data(), utf8.data() + utf8.size()) == id;
  r.utf8Names.push_back(utf8);
  r.lookup[utf8] = id;
  return true;
}

void InitGenericXMLNames() {
  TXMLNameRegistry& r = Registry();
  if (r.genericNames) {
    return;
  }
  for (int id = 1; id <= 99; ++id) {
    AddXMLName(wxString::Format("T%d", id), id, 1);
  }
  r.genericNames = true;
}

const wxString& GetXMLName(int id) {
  const TXMLNameRegistry& r = Registry();
  if (id <= 0 || id > static_cast<int>(r.names.size())) {
    return kEmptyName;
  }
  return r.names[id - 1];
}

const char* GetXMLNameUTF8(int id) {
  const TXMLNameRegistry& r = Registry();
  if (id <= 0 || id > static_cast<int>(r.utf8Names.size())) {
    return nullptr;
  }
  return r.utf8Names[id - 1].c_str();
}

int GetXMLNameId(const char* utf8Begin, const char* utf8End) {
  const TXMLNameRegistry& r = Registry();
  if (r.canonicalNames) {
    const int id = CanonicalNameId(utf8Begin, utf8End);
    return id >= 1 && id <= static_cast<int>(r.names.size()) ? id : -1;
  }
  auto it = r.lookup.find(std::string(utf8Begin, utf8End));
  return it == r.lookup.end() ? -1 : it->second;
}

int GetXMLNameId(const char* utf8Name) {
  if (utf8Name == nullptr) {
    return -1;
  }
  const TXMLNameRegistry& r = Registry();
  if (!r.canonicalNames) {
    return GetXMLNameId(utf8Name, utf8Name + std::char_traits<char>::length(utf8Name));
  }
  // The reader asks this for every element and attribute: one pass over the
  // text, with the rules of CanonicalNameId (at most nine digits).
  const auto* c = reinterpret_cast<const unsigned char*>(utf8Name);
  if (c[0] != 'T') {
    return -1;
  }
  unsigned id = unsigned(c[1]) - '0';
  if (id - 1 > 8) {
    return -1;
  }
  size_t i = 2;
  for (unsigned digit = 0; i < 10 && (digit = unsigned(c[i]) - '0') <= 9; ++i) {
    id = id * 10 + digit;
  }
  return c[i] == '\0' && id <= r.names.size() ? int(id) : -1;
}

int GetXMLNameId(const wxString& name) {
  wxScopedCharBuffer utf8 = name.utf8_str();
  return GetXMLNameId(utf8.data(), utf8.data() + utf8.length());
}

int GetXMLNameCount() { return static_cast<int>(Registry().names.size()); }

void FreeXMLNames() {
  TXMLNameRegistry& r = Registry();
  r.names.clear();
  r.utf8Names.clear();
  r.lookup.clear();
  r.genericNames = false;
  r.canonicalNames = true;
}

wxString TXMLValue::ToString() const {
  switch (m_kind) {
    case eKindInt:
      return wxString::Format("%d", m_int);
    case eKindText:
    case eKindPath:
      return EscapeXMLText(m_text);
    case eKindBool:
      return m_bool ? wxString("T") : wxString("F");
    case eKindFloat:
      return FormatXMLFloat(m_float);
  }
  return wxString();
}

int32_t ParseXMLIntSlow(const char* begin, const char* end) {
  const char* p = begin;
  while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) {
    ++p;
  }
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  int64_t value = 0;
  constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
  while (p < end && *p >= '0' && *p <= '9') {
    if (value <= kLimit) {
      value = value * 10 + (*p - '0');
    }
    ++p;
  }
  if (negative) {
    value = -value;
  }
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

float ParseXMLFloat(const char* begin, const char* end) {
  std::string text(begin, end);
  return static_cast<float>(strtod_l(text.c_str(), nullptr, CNumericLocale()));
}

wxString ParseXMLText(const char* begin, const char* end) {
  const size_t length = size_t(end - begin);
  if (length == 0) {
    return wxString();
  }
  // Widened in place: wxString's own ASCII conversion costs as much as UTF-8.
  constexpr size_t kShort = 256;
  if (length <= kShort && std::all_of(begin, end, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    wchar_t wide[kShort];
    std::copy(begin, end, wide);
    return wxString(wide, length);
  }
  return wxString::FromUTF8(begin, length);
}

wxFileName ParseXMLPath(const char* begin, const char* end) {
  // Most sprites have no picture: an empty path needs no parsing.
  if (begin == end) {
    return wxFileName();
  }
  wxString path = ParseXMLText(begin, end);
  if (std::find(begin, end, '\\') != end) {
    path.Replace("\\", "/");
  }
  return wxFileName(path);
}
