// The registry of the numeric element and attribute names of project and savegame XML, the structural name ids of the
// format and the typed attribute value the writer turns into text.
#pragma once

#include <cstdint>

#include <wx/filename.h>
#include <wx/string.h>

// Registry of the numeric element and attribute names of project and savegame
// XML: id k is named "T" followed by k. Filled once on the main thread before
// any reading (ids in ascending, gapless order), then only read.

// Structural names of the document format (ids below 100), by where they
// stand. Some ids serve in several places.
// Root element: the file version and two values kept for the editor.
constexpr int32_t kXMLRootVersion = 17;
constexpr int32_t kXMLRootValue53 = 53;
constexpr int32_t kXMLRootValue54 = 54;
// Table element.
constexpr int32_t kXMLTableNextId = 18;
constexpr int32_t kXMLTableId = 19;
constexpr int32_t kXMLTableStoredMark = 52;
// Record element.
constexpr int32_t kXMLRecordName = 12;
constexpr int32_t kXMLRecordObjectId = 13;
constexpr int32_t kXMLRecordSortIndex = 14;
constexpr int32_t kXMLRecordStoredAttribute = 55;
// Points, rectangles (inclusive bottom and right edges) and sprites.
constexpr int32_t kXMLPointX = 1;
constexpr int32_t kXMLPointY = 2;
constexpr int32_t kXMLRectTop = 3;
constexpr int32_t kXMLRectLeft = 4;
constexpr int32_t kXMLRectBottom = 5;
constexpr int32_t kXMLRectRight = 6;
constexpr int32_t kXMLPath = 7;
constexpr int32_t kXMLSpritePosition = 8;
constexpr int32_t kXMLName = 12;
constexpr int32_t kXMLSpritePause = 32;
constexpr int32_t kXMLSpriteTransparency = 50;
constexpr int32_t kXMLSpriteColorKey = 51;
// Links: target object and table, owning and any flags.
constexpr int32_t kXMLLinkObjectId = 13;
constexpr int32_t kXMLLinkTableId = 19;
constexpr int32_t kXMLLinkOwning = 21;
constexpr int32_t kXMLLinkAny = 36;
// Items of the lists; a string-list item holds its text in kXMLStringListText.
constexpr int32_t kXMLLinkListItem = 15;
constexpr int32_t kXMLRectListItem = 22;
constexpr int32_t kXMLPointListItem = 24;
constexpr int32_t kXMLStringListItem = 25;
constexpr int32_t kXMLStringListText = 26;
constexpr int32_t kXMLIntListItem = 27;
constexpr int32_t kXMLSpriteListItem = 29;
constexpr int32_t kXMLFloatListItem = 34;

// Registers name under id, which must be the number of names so far plus one;
// any other id ends the process ("AddXMLName failed: " + name). flag is unused.
bool AddXMLName(const wxString& name, int id, int flag = 1);
// Registers T1 to T99 once per process.
void InitGenericXMLNames();
// The name of id; empty for ids outside the registry.
const wxString& GetXMLName(int id);
// The id of a name (case-sensitive); -1 when it is not registered.
int GetXMLNameId(const wxString& name);
int GetXMLNameId(const char* utf8Name);
int GetXMLNameId(const char* utf8Begin, const char* utf8End);
// The zero-terminated UTF-8 name of id, or null; for writers that emit bytes.
const char* GetXMLNameUTF8(int id);
int GetXMLNameCount();
// Empties the registry at shut-down.
void FreeXMLNames();

// One typed attribute value as the XML writer turns it into text.
class TXMLValue {
 public:
  enum TKind { eKindInt = 1, eKindText = 2, eKindBool = 3, eKindFloat = 4, eKindPath = 5 };

  explicit TXMLValue(int32_t value) : m_kind(eKindInt), m_int(value) {}
  explicit TXMLValue(const wxString& value) : m_kind(eKindText), m_text(value) {}
  explicit TXMLValue(const char* value) : m_kind(eKindText), m_text(wxString::FromUTF8(value)) {}
  explicit TXMLValue(bool value) : m_kind(eKindBool), m_bool(value) {}
  explicit TXMLValue(float value) : m_kind(eKindFloat), m_float(value) {}
  // A path is kept as its full path in the platform's form, the only text written of it.
  explicit TXMLValue(const wxFileName& value) : m_kind(eKindPath), m_text(value.GetFullPath()) {}

  TKind GetKind() const { return m_kind; }
  // The attribute text: ints "%d", bools "T"/"F", floats "%f" with a point
  // whatever the locale; texts and paths with the five XML entities escaped.
  wxString ToString() const;

 private:
  TKind m_kind;
  int32_t m_int = 0;
  bool m_bool = false;
  float m_float = 0.0f;
  wxString m_text;  // text and path values
};

// Attribute text as the parser hands it over: a UTF-8 range.
// True only for exactly "T" or "t".
inline bool ParseXMLBool(const char* begin, const char* end) {
  return end - begin == 1 && (*begin == 'T' || *begin == 't');
}
// Leading blanks and a sign, then digits up to the first non-digit; 0 without
// digits. Values outside 32 bits are clamped.
// The general form of ParseXMLInt, for any text.
int32_t ParseXMLIntSlow(const char* begin, const char* end);
inline int32_t ParseXMLInt(const char* begin, const char* end) {
  // The writer's form, an optional minus and up to nine digits, can neither
  // hold blanks nor pass 32 bits; the project reader parses it for nearly
  // every attribute, so it is read here and any other text out of line.
  const bool minus = begin < end && *begin == '-';
  const char* digits = minus ? begin + 1 : begin;
  if (digits < end && end - digits <= 9) {
    int32_t value = 0;
    const char* c = digits;
    while (c < end && *c >= '0' && *c <= '9') {
      value = value * 10 + (*c - '0');
      ++c;
    }
    if (c == end) {
      return minus ? -value : value;
    }
  }
  return ParseXMLIntSlow(begin, end);
}
// Decimal (or any C float) text with a point, independent of the process locale.
float ParseXMLFloat(const char* begin, const char* end);
// UTF-8 text as a string; short ASCII text, which nearly every name and
// path is, skips the converter. Invalid UTF-8 gives the empty string.
wxString ParseXMLText(const char* begin, const char* end);
// UTF-8 path text with every backslash turned into "/".
wxFileName ParseXMLPath(const char* begin, const char* end);
