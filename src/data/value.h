// The value types of fields, object ids, links, list types and the operations on the slots that hold values.
#pragma once

#include "data/geometry.h"
#include "data/sprite.h"

#include <cstdint>
#include <iterator>
#include <vector>

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/string.h>

class TDataGroup;
class TProjectFileWriter;

// Value type codes of fields. Code 5 is unassigned: it has no slot and every
// operation below ignores it, as it ignores any code outside this list.
enum TValueType : int32_t {
  eValueBool = 0,
  eValueInt = 1,
  eValueString = 2,
  eValuePath = 3,
  eValueFloat = 4,
  eValueRectList = 6,
  eValueSpriteList = 7,
  eValuePointList = 8,
  eValueStringList = 9,
  eValueIntList = 10,
  eValuePathList = 11,
  eValueFloatList = 12,
  eValuePoint = 13,
  eValueRect = 14,
  eValueSprite = 15,
  eValueLink = 16,
  eValueLinkList = 17,
};

// Identity of a data object: (-1, -1) is no object, (1, -1) the game object.
struct TObjectId {
  int32_t objectId = -1;
  int32_t tableId = -1;

  constexpr TObjectId() = default;
  constexpr TObjectId(int32_t object, int32_t table) : objectId(object), tableId(table) {}

  constexpr bool IsNone() const { return objectId == -1 && tableId == -1; }
  constexpr bool operator==(const TObjectId&) const = default;
};

inline constexpr TObjectId kNoObjectId{-1, -1};
inline constexpr TObjectId kGameObjectId{1, -1};

// One link value: the target, the id of the field that holds the link, and
// whether the holder owns the target or the link matches any object. An
// any-link has no target.
class TLink {
 public:
  static constexpr uint8_t kOwning = 1;
  static constexpr uint8_t kAny = 2;

  TLink() = default;
  explicit TLink(bool any) : m_flags(any ? kAny : 0) {}
  TLink(const TObjectId& target, int32_t fieldId, bool owning)
      : m_target(target), m_fieldId(fieldId), m_flags(owning ? kOwning : 0) {}

  void Set(int32_t objectId, int32_t tableId, int32_t fieldId, bool owning, bool any);
  void Clear() { *this = TLink(); }

  bool IsOwning() const { return (m_flags & kOwning) != 0; }
  bool IsAny() const { return (m_flags & kAny) != 0; }
  const TObjectId& GetTarget() const { return m_target; }
  int32_t GetFieldId() const { return m_fieldId; }
  uint8_t GetFlags() const { return m_flags; }

  // Two any-links are equal whatever else they hold; otherwise target, field
  // id and both flags must agree.
  bool operator==(const TLink& other) const;

 private:
  TObjectId m_target;
  int32_t m_fieldId = -1;
  uint8_t m_flags = 0;
};

// The value types held by list fields.
using TRectList = std::vector<TRect>;
using TSpriteList = std::vector<TSprite>;
using TStringList = wxArrayString;
using TIntList = std::vector<int32_t>;
using TPathList = std::vector<wxFileName>;
using TFloatList = std::vector<float>;
using TLinkList = std::vector<TLink>;

// Slots. A field's value lives in a slot of a value block. Bool, int, float,
// point and rectangle are stored in the slot itself; every other type is one
// pointer through which the slot owns a separately allocated value, from
// ConstructDefaultValue to DestroyValue. The functions below take the type
// code and a slot address and do nothing for a code without a row.

// Slot width in bytes: bool 1, int and float 4, point 8, rectangle 16, the
// reference types the width of a pointer, any other code 0.
constexpr int32_t GetValueSize(int32_t type) {
  constexpr int32_t kPointer = int32_t(sizeof(void*));
  constexpr int32_t kSizes[] = {int32_t(sizeof(bool)),
                                int32_t(sizeof(int32_t)),
                                kPointer,
                                kPointer,
                                int32_t(sizeof(float)),
                                0,
                                kPointer,
                                kPointer,
                                kPointer,
                                kPointer,
                                kPointer,
                                kPointer,
                                kPointer,
                                int32_t(sizeof(TPoint)),
                                int32_t(sizeof(TRect)),
                                kPointer,
                                kPointer,
                                kPointer};
  return type >= 0 && type < int32_t(std::size(kSizes)) ? kSizes[type] : 0;
}
// Alignment the slot needs so that its typed view is a valid reference.
int32_t GetValueAlignment(int32_t type);
// The list types 6 to 12 and the link list 17.
bool IsListType(int32_t type);
// Element count of a list slot; 0 for other types and a null slot.
int32_t GetListLength(int32_t type, const void* slot);

// Puts the start value into raw slot memory: false, -1, -1.0, (0, 0), all-zero
// rectangle, empty text, path, lists and link, a sprite in its reset state.
void ConstructDefaultValue(int32_t type, void* slot);
// Sets an existing slot to its reset value; unlike the start value, points
// and rectangles reset to all -1. Link records are not touched.
void ResetValue(int32_t type, void* slot);
// Copies the value at value (a value of the type, not a slot) into the slot.
// Links and link lists are not assigned: they change only by link operations.
void AssignValue(int32_t type, void* slot, const void* value);
// 0 when equal, non-zero when not: exact for numbers (no float tolerance),
// case-sensitive for texts, position by position for ordered lists, and for
// link lists the same size with every element of the first found in the second.
// The same from another slot of the type.
void AssignSlotValue(int32_t type, void* slot, const void* sourceSlot);
int CompareWithValue(int32_t type, const void* slot, const void* value);
int CompareValues(int32_t type, const void* slot, const void* otherSlot);
// Releases the owned value of a reference slot. For a link or link list of
// group, the link records of its plain links go too, unless the container is
// being cleared.
void DestroyValue(int32_t type, void* slot, TDataGroup* group);

// Owned values kept beside their value block instead of on the heap, so that
// a record takes one allocation: the bytes and alignment the owned value of a
// reference type takes (0 and 1 for any other type), the start value built in
// storage with the slot pointing at it, and its release, which leaves the
// storage to its owner. Every other operation above works on such slots too.
int32_t GetOwnedValueSize(int32_t type);
int32_t GetOwnedValueAlignment(int32_t type);
void ConstructDefaultValueIn(int32_t type, void* slot, void* storage);
void DestroyValueInPlace(int32_t type, void* slot, TDataGroup* group);

// Typed views of a slot. A null slot logs "value for <type> is NULL" and gives
// a process-wide fallback that is reset on every such call (0, false, empty),
// so a caller may even write it without effect on any object.
bool& GetBoolValue(void* slot);
int32_t& GetIntValue(void* slot);
float& GetFloatValue(void* slot);
wxString& GetStringValue(void* slot);
wxFileName& GetPathValue(void* slot);
TPoint& GetPointValue(void* slot);
TRect& GetRectValue(void* slot);
TSprite& GetSpriteValue(void* slot);
TLink& GetLinkValue(void* slot);
TRectList& GetRectListValue(void* slot);
TSpriteList& GetSpriteListValue(void* slot);
TPointList& GetPointListValue(void* slot);
TStringList& GetStringListValue(void* slot);
TIntList& GetIntListValue(void* slot);
TPathList& GetPathListValue(void* slot);
TFloatList& GetFloatListValue(void* slot);
TLinkList& GetLinkListValue(void* slot);

// An XML attribute text (UTF-8) into a slot of a simple type (0 to 4): bool
// true only for "T" or "t", int by leading digits, float with a point in any
// locale, path with backslashes turned into slashes. Other types are ignored.
void ReadValueFromText(const char* begin, const char* end, int32_t type, void* slot);

// A simple value (types 0 to 4) as attribute "T<fieldId>" of the open element;
// other types write nothing.
void WriteValueAttribute(TProjectFileWriter& writer, int32_t type, int32_t fieldId, const void* slot);
// Any other value (types 6 to 17) as child element "T<fieldId>"; simple types
// write nothing. Always true.
bool WriteValue(TProjectFileWriter& writer, int32_t type, int32_t fieldId, const void* slot);
// The link as an empty element: owning, target object id, target table id, any.
// The field id the link holds is not written.
void WriteLink(const TLink& link, TProjectFileWriter& writer, int32_t elementId);
void WriteLinkList(TProjectFileWriter& writer, int32_t fieldId, const TLinkList& links);
