/*
 * Exercises the functions that handle a value knowing only its type number and the address of its
 * slot: construct, reset, compare, assign, read from text and destroy. Most tests put a value into
 * a TSlot, work on it through the typed getters such as GetIntValue, and let the slot's destructor
 * release it. Tables of lambdas carry the typed part of each case, so that one loop can run the
 * untyped calls for many types. The type given to a getter or function has to match the one the
 * slot was built with, since the bytes themselves don't tell what they hold.
 */
#include "data/value.h"

#include "support/log_capture.h"

#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

// One slot of a value type with its start value, destroyed with the test.
class TSlot {
 public:
  // The bytes are raw storage until ConstructDefaultValue has built the value in them. The same
  // type number is kept for DestroyValue, which needs it to release the right kind of content.
  explicit TSlot(int32_t type) : m_type(type) { ConstructDefaultValue(type, m_bytes); }
  ~TSlot() { DestroyValue(m_type, m_bytes, nullptr); }
  // A copied slot would hold the same pointer bytes as the first, and both destructors would then
  // release one value.
  TSlot(const TSlot&) = delete;
  TSlot& operator=(const TSlot&) = delete;

  void* Get() { return m_bytes; }

 private:
  int32_t m_type;
  // 16 bytes hold the largest slot in the size table below, a rect of four 32-bit numbers; the
  // others take 1, 4, 8 or the size of a pointer.
  alignas(16) unsigned char m_bytes[16] = {};
};

TSprite Sprite(const char* path, int32_t pause) {
  TSprite sprite{wxFileName(path)};
  sprite.SetPause(pause);
  return sprite;
}

// Gives the nearest larger float for a finite value that is zero or positive, because the bit
// patterns of such floats rise in the same order as their values. 0.1f has the bits 0x3DCCCCCD and
// becomes 0x3DCCCCCE. For a negative value the step would go downwards. The copies through memcpy
// avoid reading a float through an integer pointer, which the language doesn't allow.
float NextFloatUp(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  ++bits;
  std::memcpy(&value, &bits, sizeof bits);
  return value;
}

// The two ids share their second number and differ only in the first, so a comparison that ignored
// the first number would mix them up.
const TObjectId kA(3, 4);
const TObjectId kB(7, 4);

}  // namespace

TEST(Value, StartResetAndSizePerType) {
  using Check = std::function<bool(void*)>;
  using Change = std::function<void(void*)>;
  // Start and reset have separate checks because they aren't the same for every type: a point
  // starts as (0, 0) but is reset to (-1, -1), and a rect likewise goes from zeros to four times
  // -1. An int has -1 in both cases.
  struct Case {
    int32_t type;
    int32_t size;
    Check isStart;
    Change change;
    Check isReset;
  };
  // Strings, paths, sprites, links and lists take one pointer in the slot whatever their content,
  // so their expected size follows the platform.
  const int32_t ref = int32_t(sizeof(void*));
  // Builds the emptiness check for any list type from its getter. The getter is captured by value
  // because the returned lambda lives on in the table after this call has ended.
  auto emptyList = [](auto view) { return [view](void* s) { return view(s).empty(); }; };
  const Case cases[] = {
      {eValueBool, 1, [](void* s) { return GetBoolValue(s) == false; }, [](void* s) { GetBoolValue(s) = true; },
       [](void* s) { return GetBoolValue(s) == false; }},
      {eValueInt, 4, [](void* s) { return GetIntValue(s) == -1; }, [](void* s) { GetIntValue(s) = 9; },
       [](void* s) { return GetIntValue(s) == -1; }},
      {eValueString, ref, [](void* s) { return GetStringValue(s).empty(); }, [](void* s) { GetStringValue(s) = "x"; },
       [](void* s) { return GetStringValue(s).empty(); }},
      {eValuePath, ref, [](void* s) { return GetPathValue(s).GetFullPath().empty(); },
       [](void* s) { GetPathValue(s) = wxFileName("a/b.png"); },
       [](void* s) { return GetPathValue(s).GetFullPath().empty(); }},
      {eValueFloat, 4, [](void* s) { return GetFloatValue(s) == -1.0f; }, [](void* s) { GetFloatValue(s) = 2.5f; },
       [](void* s) { return GetFloatValue(s) == -1.0f; }},
      {eValueRectList, ref, emptyList(GetRectListValue), [](void* s) { GetRectListValue(s).push_back(TRect()); },
       emptyList(GetRectListValue)},
      {eValueSpriteList, ref, emptyList(GetSpriteListValue),
       [](void* s) { GetSpriteListValue(s).push_back(TSprite()); }, emptyList(GetSpriteListValue)},
      {eValuePointList, ref, emptyList(GetPointListValue), [](void* s) { GetPointListValue(s).push_back(TPoint()); },
       emptyList(GetPointListValue)},
      {eValueStringList, ref, emptyList(GetStringListValue), [](void* s) { GetStringListValue(s).push_back("x"); },
       emptyList(GetStringListValue)},
      {eValueIntList, ref, emptyList(GetIntListValue), [](void* s) { GetIntListValue(s).push_back(1); },
       emptyList(GetIntListValue)},
      {eValuePathList, ref, emptyList(GetPathListValue),
       [](void* s) { GetPathListValue(s).push_back(wxFileName("p")); }, emptyList(GetPathListValue)},
      {eValueFloatList, ref, emptyList(GetFloatListValue), [](void* s) { GetFloatListValue(s).push_back(1.0f); },
       emptyList(GetFloatListValue)},
      {eValuePoint, 8, [](void* s) { return GetPointValue(s) == TPoint(0, 0); },
       [](void* s) { GetPointValue(s) = TPoint(5, 6); }, [](void* s) { return GetPointValue(s) == TPoint(-1, -1); }},
      {eValueRect, 16, [](void* s) { return GetRectValue(s) == TRect(0, 0, 0, 0); },
       [](void* s) { GetRectValue(s) = TRect(1, 2, 3, 4); },
       [](void* s) { return GetRectValue(s) == TRect(-1, -1, -1, -1); }},
      {eValueSprite, ref, [](void* s) { return GetSpriteValue(s) == TSprite() && GetSpriteValue(s).GetPause() == -1; },
       [](void* s) { GetSpriteValue(s) = Sprite("x.png", 40); },
       [](void* s) { return GetSpriteValue(s) == TSprite(); }},
      {eValueLink, ref, [](void* s) { return GetLinkValue(s) == TLink() && GetLinkValue(s).GetFieldId() == -1; },
       [](void* s) { GetLinkValue(s) = TLink(kA, 200, true); }, [](void* s) { return GetLinkValue(s) == TLink(); }},
      {eValueLinkList, ref, emptyList(GetLinkListValue),
       [](void* s) { GetLinkListValue(s).push_back(TLink(kA, 200, false)); }, emptyList(GetLinkListValue)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(GetValueSize(c.type), c.size);
    // The test for a positive alignment comes first, so the remainder is never taken with a
    // divisor of zero. A size that is a multiple of the alignment lets slots of one type follow
    // each other without padding.
    EXPECT_EQ(GetValueAlignment(c.type) > 0 && c.size % GetValueAlignment(c.type) == 0, true);
    TSlot slot(c.type);
    EXPECT_TRUE(c.isStart(slot.Get()));
    c.change(slot.Get());
    // Fails only if the value still passes both checks, which means that the change had no effect.
    // Without this, a ResetValue that does nothing would pass for types whose start and reset
    // values are equal.
    EXPECT_FALSE(c.isStart(slot.Get()) && c.isReset(slot.Get()));
    ResetValue(c.type, slot.Get());
    EXPECT_TRUE(c.isReset(slot.Get()));
  }
  // Numbers that belong to no value type give size 0, which no row of the table above has, so a
  // caller can tell them apart by the size alone.
  for (int32_t unknown : {5, 18, -1, 100}) {
    EXPECT_EQ(GetValueSize(unknown), 0) << unknown;
  }
}

// Only equal or unequal is checked, by comparing the result with 0; the sign for unequal values is
// left open. Each pair goes through CompareValues, which takes two slots, and CompareWithValue,
// which takes a slot and the value itself, and both have to agree with the table.
TEST(Value, ComparisonIsExact) {
  using Fill = std::function<void(void*)>;
  struct Case {
    const char* what;
    int32_t type;
    Fill a;
    Fill b;
    bool equal;
  };
  // The lambdas in the table refer to this variable, so it has to be declared before the table and
  // outlive the loop.
  const float f = 0.1f;
  // Exact doesn't mean the same bytes for every type. Floats differ by their last bit and strings
  // by case, but paths are equal when they name the same file, as "pics/../pics/a.png" and
  // "pics/a.png" do. Two any-links are equal even with field ids 200 and 300 and different owning
  // flags, while for links to an object both the field id and the owning flag count.
  const Case cases[] = {
      {"same float", eValueFloat, [&](void* s) { GetFloatValue(s) = f; }, [&](void* s) { GetFloatValue(s) = f; }, true},
      {"float last bit", eValueFloat, [&](void* s) { GetFloatValue(s) = f; },
       [&](void* s) { GetFloatValue(s) = NextFloatUp(f); }, false},
      {"int", eValueInt, [](void* s) { GetIntValue(s) = 4; }, [](void* s) { GetIntValue(s) = 5; }, false},
      {"bool", eValueBool, [](void* s) { GetBoolValue(s) = true; }, [](void* s) { GetBoolValue(s) = true; }, true},
      {"string case", eValueString, [](void* s) { GetStringValue(s) = "Door"; },
       [](void* s) { GetStringValue(s) = "door"; }, false},
      {"same string", eValueString, [](void* s) { GetStringValue(s) = "Tür"; },
       [](void* s) { GetStringValue(s) = "Tür"; }, true},
      {"same file by other text", eValuePath, [](void* s) { GetPathValue(s) = wxFileName("pics/a.png"); },
       [](void* s) { GetPathValue(s) = wxFileName("pics/../pics/a.png"); }, true},
      {"other file", eValuePath, [](void* s) { GetPathValue(s) = wxFileName("pics/a.png"); },
       [](void* s) { GetPathValue(s) = wxFileName("pics/b.png"); }, false},
      {"point y", eValuePoint, [](void* s) { GetPointValue(s) = TPoint(1, 2); },
       [](void* s) { GetPointValue(s) = TPoint(1, 3); }, false},
      {"rect height", eValueRect, [](void* s) { GetRectValue(s) = TRect(1, 2, 3, 4); },
       [](void* s) { GetRectValue(s) = TRect(1, 2, 3, 5); }, false},
      {"sprite pause", eValueSprite, [](void* s) { GetSpriteValue(s) = Sprite("a.png", 10); },
       [](void* s) { GetSpriteValue(s) = Sprite("a.png", 20); }, false},
      {"int list order", eValueIntList,
       [](void* s) {
         // Order counts in an int list, so {1, 2} and {2, 1} differ, unlike the link lists further
         // down.
         GetIntListValue(s) = {1, 2};
       },
       [](void* s) {
         GetIntListValue(s) = {2, 1};
       },
       false},
      {"float list", eValueFloatList, [&](void* s) { GetFloatListValue(s) = {f}; },
       [&](void* s) { GetFloatListValue(s) = {NextFloatUp(f)}; }, false},
      {"string list case", eValueStringList, [](void* s) { GetStringListValue(s).push_back("A"); },
       [](void* s) { GetStringListValue(s).push_back("a"); }, false},
      {"path list", eValuePathList, [](void* s) { GetPathListValue(s) = {wxFileName("a/x.png")}; },
       [](void* s) { GetPathListValue(s) = {wxFileName("a/./x.png")}; }, true},
      {"point list length", eValuePointList, [](void* s) { GetPointListValue(s) = {TPoint(1, 1)}; },
       [](void* s) {
         // One list is the beginning of the other, so a comparison that stopped at the end of the
         // shorter one would call them equal.
         GetPointListValue(s) = {TPoint(1, 1), TPoint(1, 1)};
       },
       false},
      {"sprite list", eValueSpriteList, [](void* s) { GetSpriteListValue(s) = {Sprite("a.png", 1)}; },
       [](void* s) { GetSpriteListValue(s) = {Sprite("a.png", 1)}; }, true},
      {"rect list", eValueRectList, [](void* s) { GetRectListValue(s) = {TRect(0, 0, 1, 1)}; },
       [](void* s) { GetRectListValue(s) = {TRect(0, 0, 1, 2)}; }, false},
      {"link owning vs plain", eValueLink, [](void* s) { GetLinkValue(s) = TLink(kA, 200, true); },
       [](void* s) { GetLinkValue(s) = TLink(kA, 200, false); }, false},
      {"link field id", eValueLink, [](void* s) { GetLinkValue(s) = TLink(kA, 200, false); },
       [](void* s) { GetLinkValue(s) = TLink(kA, 201, false); }, false},
      {"any-links whatever their field", eValueLink, [](void* s) { GetLinkValue(s).Set(-1, -1, 200, false, true); },
       [](void* s) { GetLinkValue(s).Set(-1, -1, 300, true, true); }, true},
      {"any-link vs empty link", eValueLink, [](void* s) { GetLinkValue(s) = TLink(true); },
       [](void* s) { GetLinkValue(s) = TLink(false); }, false},
      {"link list in other order", eValueLinkList,
       [](void* s) {
         // Link lists are compared without regard to order: A, B equals B, A. A comparison element
         // by element would fail here at the first link.
         GetLinkListValue(s) = {TLink(kA, 200, false), TLink(kB, 200, false)};
       },
       [](void* s) {
         GetLinkListValue(s) = {TLink(kB, 200, false), TLink(kA, 200, false)};
       },
       true},
      {"link list shorter", eValueLinkList,
       [](void* s) {
         // Ignoring the order must not turn into a test for containment: each link of the shorter
         // list occurs in the longer one, yet the lists differ.
         GetLinkListValue(s) = {TLink(kA, 200, false), TLink(kB, 200, false)};
       },
       [](void* s) { GetLinkListValue(s) = {TLink(kA, 200, false)}; }, false},
      {"link list element owning", eValueLinkList, [](void* s) { GetLinkListValue(s) = {TLink(kA, 200, true)}; },
       [](void* s) { GetLinkListValue(s) = {TLink(kA, 200, false)}; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSlot a(c.type);
    TSlot b(c.type);
    c.a(a.Get());
    c.b(b.Get());
    EXPECT_EQ(CompareValues(c.type, a.Get(), b.Get()) == 0, c.equal);
    // The same value given directly instead of through a slot.
    const bool inSlot = c.type == eValueBool || c.type == eValueInt || c.type == eValueFloat || c.type == eValuePoint ||
                        c.type == eValueRect;
    // For the types named above, the slot's address is already the address of the value. In the
    // other types the slot holds a pointer, so one dereference is needed to get the address of the
    // string, list or link itself. Passing the slot's address for those would make the comparison
    // read the pointer as if it were the value.
    const void* value = inSlot ? b.Get() : *static_cast<void**>(b.Get());
    EXPECT_EQ(CompareWithValue(c.type, a.Get(), value) == 0, c.equal);
  }
}

// AssignValue takes the address of the value itself, not of a slot, as CompareWithValue does.
TEST(Value, AssignCopiesContentButNeverLinks) {
  TSlot list(eValueIntList);
  TIntList values{4, 5, 6};
  AssignValue(eValueIntList, list.Get(), &values);
  // Growing the source after the assignment shows that the slot has a list of its own: it still
  // holds 4, 5, 6 and not the 7.
  values.push_back(7);
  EXPECT_EQ(GetIntListValue(list.Get()), (TIntList{4, 5, 6}));

  TSlot sprite(eValueSprite);
  TSprite source = Sprite("pics/door.png", 80);
  source.SetSize(30, 40);
  AssignValue(eValueSprite, sprite.Get(), &source);
  EXPECT_EQ(GetSpriteValue(sprite.Get()), source);
  // The size comes along with the copy: the rect has the 30 by 40 set on the source, at position
  // 0, 0.
  EXPECT_EQ(GetSpriteValue(sprite.Get()).GetRect(), TRect(0, 0, 30, 40));

  TSlot link(eValueLink);
  TLink target(kA, 200, false);
  AssignValue(eValueLink, link.Get(), &target);
  // For a link, and for a link list below, the call leaves the slot at its start value, so code
  // that needs a link in a slot can't rely on AssignValue to put it there.
  EXPECT_EQ(GetLinkValue(link.Get()), TLink());
  TSlot links(eValueLinkList);
  TLinkList targets{target};
  AssignValue(eValueLinkList, links.Get(), &targets);
  EXPECT_TRUE(GetLinkListValue(links.Get()).empty());
}

TEST(Value, LinkSetAndFlags) {
  TLink link;
  // The arguments are the two numbers of the target id, the field id, the owning flag and the any
  // flag. The two flags are independent bits, so both can be set at once, and Clear has to remove
  // them together with the target and the field id.
  link.Set(5, 2, 300, true, true);
  EXPECT_EQ(link.GetTarget(), TObjectId(5, 2));
  EXPECT_EQ(link.GetFieldId(), 300);
  EXPECT_EQ(link.GetFlags(), TLink::kOwning | TLink::kAny);
  EXPECT_TRUE(link.IsOwning());
  EXPECT_TRUE(link.IsAny());
  link.Clear();
  EXPECT_TRUE(link.GetTarget().IsNone());
  EXPECT_EQ(link.GetFieldId(), -1);
  EXPECT_EQ(link.GetFlags(), 0);
  EXPECT_EQ(TLink(true).GetFlags(), TLink::kAny);
  EXPECT_TRUE(kNoObjectId.IsNone());
  // A first number of -1 alone doesn't make an id none; (-1, 0) still counts as an id.
  EXPECT_FALSE(TObjectId(-1, 0).IsNone());
  EXPECT_FALSE(kGameObjectId.IsNone());
}

TEST(Value, ReadValueFromAttributeText) {
  struct Case {
    const char* text;
    int32_t type;
    std::function<bool(void*)> check;
  };
  // Parsing is lenient but narrow. A bool is true only for the single letter T or t, so "true"
  // reads as false; an int takes the leading digits, so "12abc" gives 12 and "abc" gives 0. Points
  // and lists have no attribute form, and the text "5" leaves them at their start value. The
  // string literal is split in two because the escape \x9F would otherwise take the following e as
  // another hex digit.
  const Case cases[] = {
      {"T", eValueBool, [](void* s) { return GetBoolValue(s); }},
      {"t", eValueBool, [](void* s) { return GetBoolValue(s); }},
      {"true", eValueBool, [](void* s) { return !GetBoolValue(s); }},
      {"F", eValueBool, [](void* s) { return !GetBoolValue(s); }},
      {"12abc", eValueInt, [](void* s) { return GetIntValue(s) == 12; }},
      {"  -7", eValueInt, [](void* s) { return GetIntValue(s) == -7; }},
      {"abc", eValueInt, [](void* s) { return GetIntValue(s) == 0; }},
      {"1.250000", eValueFloat, [](void* s) { return GetFloatValue(s) == 1.25f; }},
      {"Gr\xC3\xBC\xC3\x9F"
       "e & mehr",
       eValueString, [](void* s) { return GetStringValue(s) == wxString::FromUTF8("Grüße & mehr"); }},
      {"pics\\rooms\\hall.png", eValuePath,
       [](void* s) { return GetPathValue(s).GetFullPath() == "pics/rooms/hall.png"; }},
      {"5", eValuePoint, [](void* s) { return GetPointValue(s) == TPoint(0, 0); }},
      {"5", eValueIntList, [](void* s) { return GetIntListValue(s).empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TSlot slot(c.type);
    // The text is passed as a start and an end pointer, the end lying just behind the last
    // character.
    ReadValueFromText(c.text, c.text + std::strlen(c.text), c.type, slot.Get());
    EXPECT_TRUE(c.check(slot.Get()));
  }
}

// A getter called with null logs a message and still returns a usable reference, so the caller can
// read or write without a check of its own. What is written there doesn't survive to the next
// call.
TEST(Value, NullSlotGivesMessageAndAFreshFallback) {
  TLogCapture log;
  int32_t& value = GetIntValue(nullptr);
  // The fallback of an int is 0, not the -1 that a constructed slot starts with.
  EXPECT_EQ(value, 0);
  value = 42;
  // The 42 written through the first reference is gone, so one bad write can't show up in a later
  // read. The list and the sprite are checked in the same way, with a pushed 3 and a pause of 5.
  EXPECT_EQ(GetIntValue(nullptr), 0);
  GetIntListValue(nullptr).push_back(3);
  EXPECT_TRUE(GetIntListValue(nullptr).empty());
  GetRectValue(nullptr);
  GetLinkValue(nullptr);
  GetSpriteValue(nullptr).SetPause(5);
  EXPECT_EQ(GetSpriteValue(nullptr).GetPause(), -1);
  // Eight calls with null give eight messages in call order. Repeats aren't merged, and the text
  // for a list doesn't tell its element type.
  EXPECT_EQ(log.Messages(),
            (std::vector<std::string>{"value for int is NULL", "value for int is NULL", "value for list is NULL",
                                      "value for list is NULL", "value for rect is NULL", "value for TLink is NULL",
                                      "value for sprite is NULL", "value for sprite is NULL"}));
  EXPECT_TRUE(log.Warnings().empty());
}
