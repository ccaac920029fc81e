// Field values: links and object ids, and the construction, copy, comparison, reset and destruction of a value slot for
// every value type.
#include "data/value.h"

#include "data/data_group.h"
#include "data/narravelle.h"
#include "data/project_file_writer.h"
#include "data/xml_names.h"

#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>

#include <wx/log.h>

// Runs every operation on a value slot by turning the run-time type code into a C++ type: two
// visitors, one for values held in the slot and one for values owned through a pointer, call a
// generic lambda with a type tag. Construction, reset, assignment, comparison and destruction are
// built on these visitors, so a type is handled the same way in each. A slot must be constructed
// before any other operation reads it, and destroyed by the counterpart of the call that
// constructed it. Destroying a link first withdraws its records from the container. The typed
// views and the XML functions at the end work on the same slots.
void TLink::Set(int32_t objectId, int32_t tableId, int32_t fieldId, bool owning, bool any) {
  m_target = TObjectId(objectId, tableId);
  m_fieldId = fieldId;
  m_flags = owning ? kOwning : 0;
  if (any) {
    m_flags |= kAny;
  }
}

// An any-link never equals a link to a definite object, even when target and field id agree. Links
// to the same target from fields 3 and 4 also differ, because the field id takes part.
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
  // Returns a reference to the pointer itself, so callers can install, delete or null it as well
  // as reach the value. The cast is unchecked: T must be the type that the slot's code stands for.
  return *static_cast<T**>(slot);
}

template <class T>
const T& OwnedValue(const void* slot) {
  return **static_cast<T* const*>(slot);
}

// The address may be a plain slot or an owned object already reached through its slot. It must
// never be a reference slot itself, whose bytes are a pointer.
template <class T>
const T& Plain(const void* slot) {
  return *static_cast<const T*>(slot);
}

// An empty tag that carries a type into a generic lambda, which recovers it with
// decltype(t)::Type. No value of T has to be created to select the code.
template <class T>
struct TType {
  using Type = T;
};

// Calls visit(TType<T>()) with the C++ type that a slot of the type holds in
// place; false for any other type.
template <class Visit>
bool VisitPlainType(int32_t type, Visit&& visit) {
  // The result tells callers whether the code was handled here, so they can go on to the owned
  // types when it is false. A new type needs its case in exactly one of the two visitors.
  switch (type) {
    case eValueBool:
      visit(TType<bool>());
      return true;
    case eValueInt:
      visit(TType<int32_t>());
      return true;
    case eValueFloat:
      visit(TType<float>());
      return true;
    case eValuePoint:
      visit(TType<TPoint>());
      return true;
    case eValueRect:
      visit(TType<TRect>());
      return true;
    default:
      return false;
  }
}

// The same for the types a reference slot owns.
template <class Visit>
bool VisitOwnedType(int32_t type, Visit&& visit) {
  switch (type) {
    case eValueString:
      visit(TType<wxString>());
      return true;
    case eValuePath:
      visit(TType<wxFileName>());
      return true;
    case eValueRectList:
      visit(TType<TRectList>());
      return true;
    case eValueSpriteList:
      visit(TType<TSpriteList>());
      return true;
    case eValuePointList:
      visit(TType<TPointList>());
      return true;
    case eValueStringList:
      visit(TType<TStringList>());
      return true;
    case eValueIntList:
      visit(TType<TIntList>());
      return true;
    case eValuePathList:
      visit(TType<TPathList>());
      return true;
    case eValueFloatList:
      visit(TType<TFloatList>());
      return true;
    case eValueSprite:
      visit(TType<TSprite>());
      return true;
    case eValueLink:
      visit(TType<TLink>());
      return true;
    case eValueLinkList:
      visit(TType<TLinkList>());
      return true;
    default:
      return false;
  }
}

template <class Visit>
bool VisitType(int32_t type, Visit&& visit) {
  // At most one visit takes place, since the two switches share no code and the second runs only
  // when the first found none.
  return VisitPlainType(type, visit) || VisitOwnedType(type, visit);
}

bool IsOwnedType(int32_t type) {
  // An empty visitor asks only whether the code has a case, which keeps the switch as the single
  // list of owned types.
  return VisitOwnedType(type, [](auto) {});
}

// Start and reset values of the plain types; owned values start
// default-constructed (a sprite in its reset state, the empty link).
bool StartValue(TType<bool>) { return false; }
int32_t StartValue(TType<int32_t>) { return -1; }
float StartValue(TType<float>) { return -1.0f; }
TPoint StartValue(TType<TPoint>) { return TPoint(0, 0); }
TRect StartValue(TType<TRect>) { return TRect(0, 0, 0, 0); }

template <class T>
T ResetValueOf(TType<T> type) {
  // Bool, int and float reset to their start values. For points and rectangles the non-template
  // overloads below win, so a point starts at (0, 0) but resets to (-1, -1).
  return StartValue(type);
}
TPoint ResetValueOf(TType<TPoint>) { return TPoint(-1, -1); }
TRect ResetValueOf(TType<TRect>) { return TRect(-1, -1, -1, -1); }

void ResetOwned(wxString& text) { text.clear(); }
void ResetOwned(wxFileName& path) { path.Clear(); }
void ResetOwned(TSprite& sprite) { sprite.Reset(); }
void ResetOwned(TLink& link) { link.Clear(); }
// Takes the vectors and the string array; the overloads above are preferred for the other owned
// types. The object stays allocated and the slot's pointer does not change.
template <class TList>
void ResetOwned(TList& list) {
  list.clear();
}

// Equality by the rules of each type: exact for numbers and texts.
template <class T>
bool Same(const T& a, const T& b) {
  // A float NaN is therefore unequal even to itself, and a float list that contains one is unequal
  // to its own copy.
  return a == b;
}

bool Same(const wxFileName& a, const wxFileName& b) {
  // Identical texts need no file-system work; only differing texts can still
  // name the same file.
  return a.GetFullPath() == b.GetFullPath() || a.SameAs(b);
}

bool Same(const TPathList& a, const TPathList& b) {
  // The size test must come first, because std::equal with three iterators would read past the end
  // of a shorter second list. This overload also gives path elements the same-file rule instead of
  // the vector's own comparison.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](const wxFileName& x, const wxFileName& y) { return Same(x, y); });
}

// Order does not matter, and duplicates are not counted: only that every link
// of the first list occurs in the second and that both are equally long.
bool Same(const TLinkList& a, const TLinkList& b) {
  // With equal sizes, [A, A, B] and [A, B, B] count as the same, since each link of the first is
  // found in the second. The search is quadratic in the list length.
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
  // Stays true when no visitor runs, so two slots with an unknown type code compare as equal.
  bool same = true;
  VisitType(type, [&](auto t) {
    using T = typename decltype(t)::Type;
    same = Same(Plain<T>(a), Plain<T>(b));
  });
  return same;
}

// The address of the value a slot holds: the slot itself for plain types,
// the owned object for reference types.
const void* ValueAddress(int32_t type, const void* slot) {
  // The stored pointer is read without knowing T, which is enough because the result is only an
  // address. The slot must hold a constructed value, or the address is meaningless.
  return IsOwnedType(type) ? *static_cast<const void* const*>(slot) : slot;
}

template <class T>
T& Fallback(void* slot, const char* message, T value) {
  // One object per type T, shared by all calls that pass null. A reference kept from an earlier
  // null call sees its value change at the next one.
  static T fallback;
  if (slot != nullptr) {
    return *static_cast<T*>(slot);
  }
  wxLogMessage("%s", message);
  // Set again on each null call, so what an earlier caller wrote into the fallback does not reach
  // the next one.
  fallback = value;
  return fallback;
}

template <class T>
T& OwnedFallback(void* slot, const char* message) {
  static T fallback;
  if (slot != nullptr) {
    // Only the slot address is tested for null. The pointer inside must already be set by one of
    // the construct functions.
    return *Owned<T>(slot);
  }
  wxLogMessage("%s", message);
  fallback = T();
  return fallback;
}

constexpr const char* kListIsNull = "value for list is NULL";

// The link records of the plain links a dying value holds; none while the
// container is cleared, which drops all records at once.
void RemoveLinkRecords(TDataGroup* group, const TLink* links, size_t count) {
  // A value without a group or container has no records to withdraw.
  if (group == nullptr || group->GetContainer() == nullptr || group->GetContainer()->IsClearing()) {
    return;
  }
  const TObjectId holder = group->GetOwnerId();
  for (size_t i = 0; i < count; ++i) {
    // Owning links and links without a target are passed over. An any-link built without a target
    // has the id (-1, -1) and so drops out here too.
    if (!links[i].IsOwning() && !links[i].GetTarget().IsNone()) {
      group->GetContainer()->RemoveLinkRecord(holder, links[i].GetTarget(), links[i].GetFieldId());
    }
  }
}

}  // namespace

int32_t GetValueAlignment(int32_t type) {
  int32_t alignment = 1;
  if (!VisitPlainType(type, [&](auto t) { alignment = int32_t(alignof(typename decltype(t)::Type)); }) &&
      IsOwnedType(type)) {
    // The slot holds just a pointer, so the alignment of the object behind it does not matter
    // here; GetOwnedValueAlignment gives that one. A code with no case keeps 1.
    alignment = int32_t(alignof(void*));
  }
  return alignment;
}

// Relies on codes 6 to 12 being contiguous and all lists. Points, rectangles and sprites (13 to
// 15) and the single link (16) fall outside.
bool IsListType(int32_t type) { return (type >= eValueRectList && type <= eValueFloatList) || type == eValueLinkList; }

int32_t GetListLength(int32_t type, const void* slot) {
  size_t length = 0;
  if (IsListType(type) && slot != nullptr) {
    VisitOwnedType(type, [&](auto t) {
      using T = typename decltype(t)::Type;
      // The lambda is compiled for every owned type, including those without size(), so the
      // requires test keeps those branches compilable. Text is excluded by name because it has a
      // size() but is not a list.
      if constexpr (!std::is_same_v<T, wxString>) {
        if constexpr (requires(const T& list) { list.size(); }) {
          length = OwnedValue<T>(slot).size();
        }
      }
    });
  }
  return int32_t(length);
}

void ConstructDefaultValue(int32_t type, void* slot) {
  // The slot is raw memory, so the value is built with placement new. Calling this on a live
  // reference slot would overwrite its pointer and leak the owned value.
  if (!VisitPlainType(type, [&](auto t) { new (slot) typename decltype(t)::Type(StartValue(t)); })) {
    VisitOwnedType(type, [&](auto t) {
      using T = typename decltype(t)::Type;
      Owned<T>(slot) = new T();
    });
  }
}

void ResetValue(int32_t type, void* slot) {
  // Unlike construction, this assigns to an existing value, so the slot must already be
  // constructed.
  if (!VisitPlainType(type, [&](auto t) { *static_cast<typename decltype(t)::Type*>(slot) = ResetValueOf(t); })) {
    VisitOwnedType(type, [&](auto t) { ResetOwned(*Owned<typename decltype(t)::Type>(slot)); });
  }
}

void AssignValue(int32_t type, void* slot, const void* value) {
  // Copying a link here would bypass the container's link records, which this function does not
  // update.
  if (type == eValueLink || type == eValueLinkList) {
    return;
  }
  if (!VisitPlainType(type, [&](auto t) {
        using T = typename decltype(t)::Type;
        *static_cast<T*>(slot) = Plain<T>(value);
      })) {
    // Assigns into the object the slot already owns, so the pointer stays the same and source and
    // destination keep separate copies.
    VisitOwnedType(type, [&](auto t) {
      using T = typename decltype(t)::Type;
      *Owned<T>(slot) = Plain<T>(value);
    });
  }
}

void AssignSlotValue(int32_t type, void* slot, const void* sourceSlot) {
  // Both slots must be of the same type. The source is resolved to its value first, because
  // AssignValue expects a value address and not a slot.
  AssignValue(type, slot, ValueAddress(type, sourceSlot));
}

int CompareWithValue(int32_t type, const void* slot, const void* value) {
  // The result only separates equal from different; it gives no order and cannot serve for
  // sorting.
  return SameValue(type, ValueAddress(type, slot), value) ? 0 : 1;
}

int CompareValues(int32_t type, const void* slot, const void* otherSlot) {
  return SameValue(type, ValueAddress(type, slot), ValueAddress(type, otherSlot)) ? 0 : 1;
}

namespace {

void RemoveSlotLinkRecords(int32_t type, void* slot, TDataGroup* group) {
  if (type == eValueLink) {
    // A single link is passed as an array of one, so both link types share one loop. An empty list
    // passes a count of 0 and its data pointer is not read.
    RemoveLinkRecords(group, Owned<TLink>(slot), 1);
  } else if (type == eValueLinkList) {
    RemoveLinkRecords(group, Owned<TLinkList>(slot)->data(), Owned<TLinkList>(slot)->size());
  }
}

}  // namespace

void DestroyValue(int32_t type, void* slot, TDataGroup* group) {
  // Must come before the delete, since the records are found by reading the targets and field ids
  // of the links about to go.
  RemoveSlotLinkRecords(type, slot, group);
  VisitOwnedType(type, [&](auto t) {
    using T = typename decltype(t)::Type;
    delete Owned<T>(slot);
    Owned<T>(slot) = nullptr;
  });
}

int32_t GetOwnedValueSize(int32_t type) {
  int32_t size = 0;
  VisitOwnedType(type, [&](auto t) { size = int32_t(sizeof(typename decltype(t)::Type)); });
  return size;
}

int32_t GetOwnedValueAlignment(int32_t type) {
  int32_t alignment = 1;
  VisitOwnedType(type, [&](auto t) { alignment = int32_t(alignof(typename decltype(t)::Type)); });
  return alignment;
}

void ConstructDefaultValueIn(int32_t type, void* slot, void* storage) {
  if (!VisitPlainType(type, [&](auto t) { new (slot) typename decltype(t)::Type(StartValue(t)); })) {
    VisitOwnedType(type, [&](auto t) {
      using T = typename decltype(t)::Type;
      // The storage must offer at least GetOwnedValueSize bytes at GetOwnedValueAlignment and must
      // outlive the value. Plain types ignore it and are built in the slot.
      Owned<T>(slot) = new (storage) T();
    });
  }
}

void DestroyValueInPlace(int32_t type, void* slot, TDataGroup* group) {
  RemoveSlotLinkRecords(type, slot, group);
  VisitOwnedType(type, [&](auto t) {
    using T = typename decltype(t)::Type;
    // Runs the destructor without freeing memory, since the object was not allocated by itself.
    // DestroyValue on such a slot would delete storage that the slot does not own.
    std::destroy_at(Owned<T>(slot));
    Owned<T>(slot) = nullptr;
  });
}

bool& GetBoolValue(void* slot) { return Fallback<bool>(slot, "value for bool is NULL", false); }
// The fallback is 0, whereas a freshly constructed int slot holds -1, so a null slot does not read
// like an unset field. Float differs in the same way.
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
    case eValueString: {
      // Swapped in: assigning would copy the text once more.
      wxString text = ParseXMLText(begin, end);
      // The previous text moves into the local variable and is released at the end of the block.
      Owned<wxString>(slot)->swap(text);
      break;
    }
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
  // Covers codes 0 to 4, and WriteValue covers 6 to 17, so calling both for a field writes it
  // once. Attributes belong in the start tag, so they must be written before any child element.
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

void WriteLink(const TLink& link, TProjectFileWriter& writer, int32_t elementId) {
  // The order here is begin, attributes, close. The element ends with the start tag, so no
  // EndElement call follows.
  writer.BeginElement(elementId);
  writer.WriteAttribute(kXMLLinkOwning, TXMLValue(link.IsOwning()));
  // A link without a target writes -1 for both ids, so an any-link made that way is told apart by
  // its last attribute.
  writer.WriteAttribute(kXMLLinkObjectId, TXMLValue(link.GetTarget().objectId));
  writer.WriteAttribute(kXMLLinkTableId, TXMLValue(link.GetTarget().tableId));
  writer.WriteAttribute(kXMLLinkAny, TXMLValue(link.IsAny()));
  writer.CloseStartTag(false);
}

void WriteLinkList(TProjectFileWriter& writer, int32_t fieldId, const TLinkList& links) {
  // An empty list still writes its parent element. The items share one fixed element id, while a
  // single link uses its field id as the element.
  writer.BeginParentElement(fieldId);
  for (const TLink& link : links) {
    WriteLink(link, writer, kXMLLinkListItem);
  }
  // Must name the same field id as the opening call, after all items are written.
  writer.EndElement(fieldId);
}
