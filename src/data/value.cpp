#include "data/value.h"

#include <algorithm>
#include <new>

#include <wx/log.h>

#include "data/data_group.h"
#include "data/narravelle.h"
#include "data/project_file_writer.h"
#include "data/xml_names.h"

void TLink::Set(int32_t objectId, int32_t tableId, int32_t fieldId, bool owning, bool any) {
  m_target = TObjectId(objectId, tableId);
  m_fieldId = fieldId;
  m_flags = owning ? kOwning : 0;
  if (any) {
    m_flags |= kAny;
  }
}

bool TLink::operator==(const TLink& other) const {
  if (IsAny() && other.IsAny()) {
    return true;
  }
  return IsAny() == other.IsAny() && m_target == other.m_target && m_fieldId == other.m_fieldId &&
         IsOwning() == other.IsOwning();
}

namespace {

// The owned value behind a reference slot.
template <class T>
T*& Owned(void* slot) {
  return *static_cast<T**>(slot);
}

template <class T>
const T& OwnedValue(const void* slot) {
  return **static_cast<T* const*>(slot);
}

template <class T>
const T& Plain(const void* slot) {
  return *static_cast<const T*>(slot);
}

bool SamePath(const wxFileName& a, const wxFileName& b) {
  // Identical texts need no file-system work; only differing texts can still
  // name the same file.
  return a.GetFullPath() == b.GetFullPath() || a.SameAs(b);
}

template <class T, class Equal>
bool SameList(const std::vector<T>& a, const std::vector<T>& b, Equal equal) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), equal);
}

bool SameStringList(const TStringList& a, const TStringList& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      return false;
    }
  }
  return true;
}

// Order does not matter, and duplicates are not counted: only that every link
// of the first list occurs in the second and that both are equally long.
bool SameLinkList(const TLinkList& a, const TLinkList& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (const TLink& link : a) {
    if (std::find(b.begin(), b.end(), link) == b.end()) {
      return false;
    }
  }
  return true;
}

// Compares two values of the type, each given as the address of the value.
bool SameValue(int32_t type, const void* a, const void* b) {
  switch (type) {
    case eValueBool:
      return Plain<bool>(a) == Plain<bool>(b);
    case eValueInt:
      return Plain<int32_t>(a) == Plain<int32_t>(b);
    case eValueFloat:
      return Plain<float>(a) == Plain<float>(b);
    case eValueString:
      return Plain<wxString>(a) == Plain<wxString>(b);
    case eValuePath:
      return SamePath(Plain<wxFileName>(a), Plain<wxFileName>(b));
    case eValuePoint:
      return Plain<TPoint>(a) == Plain<TPoint>(b);
    case eValueRect:
      return Plain<TRect>(a) == Plain<TRect>(b);
    case eValueSprite:
      return Plain<TSprite>(a) == Plain<TSprite>(b);
    case eValueLink:
      return Plain<TLink>(a) == Plain<TLink>(b);
    case eValueRectList:
      return Plain<TRectList>(a) == Plain<TRectList>(b);
    case eValueSpriteList:
      return Plain<TSpriteList>(a) == Plain<TSpriteList>(b);
    case eValuePointList:
      return Plain<TPointList>(a) == Plain<TPointList>(b);
    case eValueStringList:
      return SameStringList(Plain<TStringList>(a), Plain<TStringList>(b));
    case eValueIntList:
      return Plain<TIntList>(a) == Plain<TIntList>(b);
    case eValuePathList:
      return SameList(Plain<TPathList>(a), Plain<TPathList>(b), SamePath);
    case eValueFloatList:
      return Plain<TFloatList>(a) == Plain<TFloatList>(b);
    case eValueLinkList:
      return SameLinkList(Plain<TLinkList>(a), Plain<TLinkList>(b));
    default:
      return true;
  }
}

bool IsReferenceType(int32_t type) {
  switch (type) {
    case eValueString:
    case eValuePath:
    case eValueRectList:
    case eValueSpriteList:
    case eValuePointList:
    case eValueStringList:
    case eValueIntList:
    case eValuePathList:
    case eValueFloatList:
    case eValueSprite:
    case eValueLink:
    case eValueLinkList:
      return true;
    default:
      return false;
  }
}

// The address of the value a slot holds: the slot itself for plain types,
// the owned object for reference types.
const void* ValueAddress(int32_t type, const void* slot) {
  return IsReferenceType(type) ? *static_cast<const void* const*>(slot) : slot;
}

template <class T>
T& Fallback(void* slot, const char* message, T value) {
  static T fallback;
  if (slot != nullptr) {
    return *static_cast<T*>(slot);
  }
  wxLogMessage("%s", message);
  fallback = value;
  return fallback;
}

template <class T>
T& OwnedFallback(void* slot, const char* message) {
  static T fallback;
  if (slot != nullptr) {
    return *Owned<T>(slot);
  }
  wxLogMessage("%s", message);
  fallback = T();
  return fallback;
}

constexpr const char* kListIsNull = "value for list is NULL";

}  // namespace

int32_t GetValueSize(int32_t type) {
  switch (type) {
    case eValueBool:
      return 1;
    case eValueInt:
    case eValueFloat:
      return 4;
    case eValuePoint:
      return 8;
    case eValueRect:
      return 16;
    default:
      return IsReferenceType(type) ? int32_t(sizeof(void*)) : 0;
  }
}

int32_t GetValueAlignment(int32_t type) {
  switch (type) {
    case eValueBool:
      return 1;
    case eValueInt:
    case eValueFloat:
      return 4;
    case eValuePoint:
      return int32_t(alignof(TPoint));
    case eValueRect:
      return int32_t(alignof(TRect));
    default:
      return IsReferenceType(type) ? int32_t(alignof(void*)) : 1;
  }
}

void ConstructDefaultValue(int32_t type, void* slot) {
  switch (type) {
    case eValueBool:
      new (slot) bool(false);
      break;
    case eValueInt:
      new (slot) int32_t(-1);
      break;
    case eValueFloat:
      new (slot) float(-1.0f);
      break;
    case eValuePoint:
      new (slot) TPoint(0, 0);
      break;
    case eValueRect:
      new (slot) TRect(0, 0, 0, 0);
      break;
    case eValueString:
      Owned<wxString>(slot) = new wxString;
      break;
    case eValuePath:
      Owned<wxFileName>(slot) = new wxFileName;
      break;
    case eValueSprite:
      Owned<TSprite>(slot) = new TSprite;
      break;
    case eValueLink:
      Owned<TLink>(slot) = new TLink;
      break;
    case eValueRectList:
      Owned<TRectList>(slot) = new TRectList;
      break;
    case eValueSpriteList:
      Owned<TSpriteList>(slot) = new TSpriteList;
      break;
    case eValuePointList:
      Owned<TPointList>(slot) = new TPointList;
      break;
    case eValueStringList:
      Owned<TStringList>(slot) = new TStringList;
      break;
    case eValueIntList:
      Owned<TIntList>(slot) = new TIntList;
      break;
    case eValuePathList:
      Owned<TPathList>(slot) = new TPathList;
      break;
    case eValueFloatList:
      Owned<TFloatList>(slot) = new TFloatList;
      break;
    case eValueLinkList:
      Owned<TLinkList>(slot) = new TLinkList;
      break;
    default:
      break;
  }
}

void ResetValue(int32_t type, void* slot) {
  switch (type) {
    case eValueBool:
      *static_cast<bool*>(slot) = false;
      break;
    case eValueInt:
      *static_cast<int32_t*>(slot) = -1;
      break;
    case eValueFloat:
      *static_cast<float*>(slot) = -1.0f;
      break;
    case eValuePoint:
      *static_cast<TPoint*>(slot) = TPoint(-1, -1);
      break;
    case eValueRect:
      *static_cast<TRect*>(slot) = TRect(-1, -1, -1, -1);
      break;
    case eValueString:
      Owned<wxString>(slot)->clear();
      break;
    case eValuePath:
      Owned<wxFileName>(slot)->Clear();
      break;
    case eValueSprite:
      Owned<TSprite>(slot)->Reset();
      break;
    case eValueLink:
      Owned<TLink>(slot)->Clear();
      break;
    case eValueRectList:
      Owned<TRectList>(slot)->clear();
      break;
    case eValueSpriteList:
      Owned<TSpriteList>(slot)->clear();
      break;
    case eValuePointList:
      Owned<TPointList>(slot)->clear();
      break;
    case eValueStringList:
      Owned<TStringList>(slot)->clear();
      break;
    case eValueIntList:
      Owned<TIntList>(slot)->clear();
      break;
    case eValuePathList:
      Owned<TPathList>(slot)->clear();
      break;
    case eValueFloatList:
      Owned<TFloatList>(slot)->clear();
      break;
    case eValueLinkList:
      Owned<TLinkList>(slot)->clear();
      break;
    default:
      break;
  }
}

void AssignValue(int32_t type, void* slot, const void* value) {
  switch (type) {
    case eValueBool:
      *static_cast<bool*>(slot) = Plain<bool>(value);
      break;
    case eValueInt:
      *static_cast<int32_t*>(slot) = Plain<int32_t>(value);
      break;
    case eValueFloat:
      *static_cast<float*>(slot) = Plain<float>(value);
      break;
    case eValuePoint:
      *static_cast<TPoint*>(slot) = Plain<TPoint>(value);
      break;
    case eValueRect:
      *static_cast<TRect*>(slot) = Plain<TRect>(value);
      break;
    case eValueString:
      *Owned<wxString>(slot) = Plain<wxString>(value);
      break;
    case eValuePath:
      *Owned<wxFileName>(slot) = Plain<wxFileName>(value);
      break;
    case eValueSprite:
      *Owned<TSprite>(slot) = Plain<TSprite>(value);
      break;
    case eValueRectList:
      *Owned<TRectList>(slot) = Plain<TRectList>(value);
      break;
    case eValueSpriteList:
      *Owned<TSpriteList>(slot) = Plain<TSpriteList>(value);
      break;
    case eValuePointList:
      *Owned<TPointList>(slot) = Plain<TPointList>(value);
      break;
    case eValueStringList:
      *Owned<TStringList>(slot) = Plain<TStringList>(value);
      break;
    case eValueIntList:
      *Owned<TIntList>(slot) = Plain<TIntList>(value);
      break;
    case eValuePathList:
      *Owned<TPathList>(slot) = Plain<TPathList>(value);
      break;
    case eValueFloatList:
      *Owned<TFloatList>(slot) = Plain<TFloatList>(value);
      break;
    default:
      break;
  }
}

int CompareWithValue(int32_t type, const void* slot, const void* value) {
  return SameValue(type, ValueAddress(type, slot), value) ? 0 : 1;
}

int CompareValues(int32_t type, const void* slot, const void* otherSlot) {
  return SameValue(type, ValueAddress(type, slot), ValueAddress(type, otherSlot)) ? 0 : 1;
}

namespace {

// The link records of the plain links a dying value holds; none while the
// container is cleared, which drops all records at once.
void RemoveLinkRecords(TDataGroup* group, const TLink* links, size_t count) {
  if (group == nullptr || group->GetContainer() == nullptr || group->GetContainer()->IsClearing()) {
    return;
  }
  const TObjectId holder = group->GetOwnerId();
  for (size_t i = 0; i < count; ++i) {
    if (!links[i].IsOwning() && !links[i].GetTarget().IsNone()) {
      group->GetContainer()->RemoveLinkRecord(holder, links[i].GetTarget(), links[i].GetFieldId());
    }
  }
}

}  // namespace

void DestroyValue(int32_t type, void* slot, TDataGroup* group) {
  if (type == eValueLink) {
    RemoveLinkRecords(group, Owned<TLink>(slot), 1);
  } else if (type == eValueLinkList) {
    RemoveLinkRecords(group, Owned<TLinkList>(slot)->data(), Owned<TLinkList>(slot)->size());
  }
  switch (type) {
    case eValueString:
      delete Owned<wxString>(slot);
      break;
    case eValuePath:
      delete Owned<wxFileName>(slot);
      break;
    case eValueSprite:
      delete Owned<TSprite>(slot);
      break;
    case eValueLink:
      delete Owned<TLink>(slot);
      break;
    case eValueRectList:
      delete Owned<TRectList>(slot);
      break;
    case eValueSpriteList:
      delete Owned<TSpriteList>(slot);
      break;
    case eValuePointList:
      delete Owned<TPointList>(slot);
      break;
    case eValueStringList:
      delete Owned<TStringList>(slot);
      break;
    case eValueIntList:
      delete Owned<TIntList>(slot);
      break;
    case eValuePathList:
      delete Owned<TPathList>(slot);
      break;
    case eValueFloatList:
      delete Owned<TFloatList>(slot);
      break;
    case eValueLinkList:
      delete Owned<TLinkList>(slot);
      break;
    default:
      return;
  }
  Owned<void>(slot) = nullptr;
}

bool& GetBoolValue(void* slot) { return Fallback<bool>(slot, "value for bool is NULL", false); }
int32_t& GetIntValue(void* slot) { return Fallback<int32_t>(slot, "value for int is NULL", 0); }
float& GetFloatValue(void* slot) { return Fallback<float>(slot, "value for float is NULL", 0.0f); }
TPoint& GetPointValue(void* slot) { return Fallback<TPoint>(slot, "value for point is NULL", TPoint(0, 0)); }
TRect& GetRectValue(void* slot) { return Fallback<TRect>(slot, "value for rect is NULL", TRect(0, 0, 0, 0)); }
wxString& GetStringValue(void* slot) { return OwnedFallback<wxString>(slot, "value for string is NULL"); }
wxFileName& GetPathValue(void* slot) { return OwnedFallback<wxFileName>(slot, "value for path is NULL"); }
TSprite& GetSpriteValue(void* slot) { return OwnedFallback<TSprite>(slot, "value for sprite is NULL"); }
TLink& GetLinkValue(void* slot) { return OwnedFallback<TLink>(slot, "value for TLink is NULL"); }
TRectList& GetRectListValue(void* slot) { return OwnedFallback<TRectList>(slot, kListIsNull); }
TSpriteList& GetSpriteListValue(void* slot) { return OwnedFallback<TSpriteList>(slot, kListIsNull); }
TPointList& GetPointListValue(void* slot) { return OwnedFallback<TPointList>(slot, kListIsNull); }
TStringList& GetStringListValue(void* slot) { return OwnedFallback<TStringList>(slot, kListIsNull); }
TIntList& GetIntListValue(void* slot) { return OwnedFallback<TIntList>(slot, kListIsNull); }
TPathList& GetPathListValue(void* slot) { return OwnedFallback<TPathList>(slot, kListIsNull); }
TFloatList& GetFloatListValue(void* slot) { return OwnedFallback<TFloatList>(slot, kListIsNull); }
TLinkList& GetLinkListValue(void* slot) { return OwnedFallback<TLinkList>(slot, kListIsNull); }

void ReadValueFromText(const char* begin, const char* end, int32_t type, void* slot) {
  switch (type) {
    case eValueBool:
      *static_cast<bool*>(slot) = ParseXMLBool(begin, end);
      break;
    case eValueInt:
      *static_cast<int32_t*>(slot) = ParseXMLInt(begin, end);
      break;
    case eValueString:
      *Owned<wxString>(slot) = wxString::FromUTF8(begin, end - begin);
      break;
    case eValuePath:
      *Owned<wxFileName>(slot) = ParseXMLPath(begin, end);
      break;
    case eValueFloat:
      *static_cast<float*>(slot) = ParseXMLFloat(begin, end);
      break;
    default:
      break;
  }
}

void WriteValueAttribute(TProjectFileWriter& writer, int32_t type, int32_t fieldId, const void* slot) {
  switch (type) {
    case eValueBool:
      writer.WriteAttribute(fieldId, TXMLValue(Plain<bool>(slot)));
      break;
    case eValueInt:
      writer.WriteAttribute(fieldId, TXMLValue(Plain<int32_t>(slot)));
      break;
    case eValueString:
      writer.WriteAttribute(fieldId, TXMLValue(OwnedValue<wxString>(slot)));
      break;
    case eValuePath:
      writer.WriteAttribute(fieldId, TXMLValue(OwnedValue<wxFileName>(slot)));
      break;
    case eValueFloat:
      writer.WriteAttribute(fieldId, TXMLValue(Plain<float>(slot)));
      break;
    default:
      break;
  }
}

bool WriteValue(TProjectFileWriter& writer, int32_t type, int32_t fieldId, const void* slot) {
  switch (type) {
    case eValuePoint:
      writer.WritePoint(fieldId, Plain<TPoint>(slot));
      break;
    case eValueRect:
      writer.WriteRect(fieldId, Plain<TRect>(slot));
      break;
    case eValueSprite:
      writer.WriteSprite(fieldId, OwnedValue<TSprite>(slot));
      break;
    case eValueRectList:
      writer.WriteRectList(fieldId, OwnedValue<TRectList>(slot));
      break;
    case eValueSpriteList:
      writer.WriteSpriteList(fieldId, OwnedValue<TSpriteList>(slot));
      break;
    case eValuePointList:
      writer.WritePointList(fieldId, OwnedValue<TPointList>(slot));
      break;
    case eValueStringList:
      writer.WriteStringList(fieldId, OwnedValue<TStringList>(slot));
      break;
    case eValueIntList:
      writer.WriteIntList(fieldId, OwnedValue<TIntList>(slot));
      break;
    case eValuePathList:
      writer.WritePathList(fieldId, OwnedValue<TPathList>(slot));
      break;
    case eValueFloatList:
      writer.WriteFloatList(fieldId, OwnedValue<TFloatList>(slot));
      break;
    case eValueLink:
      WriteLink(OwnedValue<TLink>(slot), writer, fieldId);
      break;
    case eValueLinkList:
      WriteLinkList(writer, fieldId, OwnedValue<TLinkList>(slot));
      break;
    default:
      break;
  }
  return true;
}

namespace {
// Attribute and element ids of the link forms.
constexpr int32_t kXMLLinkOwning = 21;
constexpr int32_t kXMLLinkObjectId = 13;
constexpr int32_t kXMLLinkTableId = 19;
constexpr int32_t kXMLLinkAny = 36;
constexpr int32_t kXMLLinkListItem = 15;
}  // namespace

void WriteLink(const TLink& link, TProjectFileWriter& writer, int32_t elementId) {
  writer.BeginElement(elementId);
  writer.WriteAttribute(kXMLLinkOwning, TXMLValue(link.IsOwning()));
  writer.WriteAttribute(kXMLLinkObjectId, TXMLValue(link.GetTarget().objectId));
  writer.WriteAttribute(kXMLLinkTableId, TXMLValue(link.GetTarget().tableId));
  writer.WriteAttribute(kXMLLinkAny, TXMLValue(link.IsAny()));
  writer.CloseStartTag(false);
}

void WriteLinkList(TProjectFileWriter& writer, int32_t fieldId, const TLinkList& links) {
  writer.BeginParentElement(fieldId);
  for (const TLink& link : links) {
    WriteLink(link, writer, kXMLLinkListItem);
  }
  writer.EndElement(fieldId);
}
