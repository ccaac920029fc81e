/*
 * Compares the XML writer's output byte by byte with expected documents, including tabs, attribute
 * order and CR LF line ends. WriteField puts one value through the sequence a record needs, and
 * Document builds the text that should come out, so that a table row only has to name the part
 * belonging to the field. Elements are written by numeric id, which is why the fixture registers
 * the names before each test. The last test follows a finished document through packing and undoes
 * the steps in reverse order to get the text back.
 */
#include "data/xml_writer.h"

#include "data/memory_buffer.h"
#include "data/value.h"
#include "support/test_environment.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// Uses the buffer's length instead of looking for a terminator, because packed data may contain
// zero bytes.
std::string Text(const TMemoryBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

// Lines joined with the document's CR LF line ends.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\r\n";
  }
  return text;
}

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// A value of one type in a slot of its own, released with the test.
class TValueSlot {
 public:
  explicit TValueSlot(int32_t type) : m_type(type) { ConstructDefaultValue(type, m_bytes); }
  ~TValueSlot() { DestroyValue(m_type, m_bytes, nullptr); }
  TValueSlot(const TValueSlot&) = delete;
  TValueSlot& operator=(const TValueSlot&) = delete;
  void* Get() { return m_bytes; }

 private:
  int32_t m_type;
  // Large enough for the biggest value kept in place, a rect of four 32-bit numbers; lists,
  // strings and links need only a pointer here.
  alignas(16) unsigned char m_bytes[16] = {};
};

// The colour 0x00FF00 appears in the output as 65280, and only in colour-key mode. The mirrored
// flag and the 50 given with the position occur in no expected line, so a writer that began to
// store them would fail the sprite cases.
TSprite MakeSprite(const char* name, const char* path, int32_t pause, TTransparency mode, const TPoint& position) {
  TSprite sprite{wxFileName(path)};
  sprite.SetName(name);
  sprite.SetPause(pause);
  sprite.SetTransparency(mode, 0x00FF00);
  sprite.SetPosition(position, 50);
  sprite.SetMirrored(true);
  return sprite;
}

// The document of one field T200 written into record T102 of table T101 under
// root T100, so that the field's element stands at depth 3 as in a project.
std::string WriteField(int32_t type, const std::function<void(void*)>& fill) {
  // The order of the calls matters. BeginElement leaves the record's start tag open, so
  // WriteValueAttribute can still add to it; after CloseStartTag only child elements can follow.
  // Both write calls are made for every type, and each type produces output in just one of them:
  // simple values as an attribute, the others as an element. A type handled in both or in neither
  // would show up as a difference from Document.
  TValueSlot slot(type);
  fill(slot.Get());
  TXMLStringWriter writer;
  writer.BeginParentElement(100);
  writer.BeginParentElement(101);
  writer.BeginElement(102);
  WriteValueAttribute(writer, type, 200, slot.Get());
  writer.CloseStartTag(true);
  WriteValue(writer, type, 200, slot.Get());
  writer.EndElement(102);
  writer.EndElement(101);
  writer.EndElement(100);
  // Each begun element has been ended, so the depth is back at 0; a missing or extra end call in
  // the sequence above would show here.
  EXPECT_EQ(writer.GetDepth(), 0);
  return Text(writer.GetBuffer());
}

// The document WriteField gives; field lines are indented relative to depth 3.
std::string Document(const std::string& recordAttributes, const std::vector<std::string>& fieldLines) {
  // The attributes go straight behind the record's name, so a text given here has to begin with a
  // space, as " T200=\"T\"" does. With no attributes and no field lines, the record is still a
  // start tag and an end tag on lines of their own.
  std::vector<std::string> lines = {"<T100>", "\t<T101>", "\t\t<T102" + recordAttributes + ">"};
  for (const std::string& line : fieldLines) {
    lines.push_back("\t\t\t" + line);
  }
  lines.insert(lines.end(), {"\t\t</T102>", "\t</T101>", "</T100>"});
  return kDeclaration + Lines(lines);
}

}  // namespace

class XMLWriter : public testing::Test {
 protected:
  // Elements and attributes are given to the writer as ids, so the names have to be registered
  // before the first one is written.
  void SetUp() override { RegisterTestXMLNames(); }
};

TEST_F(XMLWriter, NewWriterHoldsExactlyTheDeclaration) {
  TXMLStringWriter writer;
  EXPECT_EQ(Text(writer.GetBuffer()), kDeclaration);
  // The space is reserved at the start, although the buffer's length covers only the declaration.
  EXPECT_GE(writer.GetBuffer().GetCapacity(), TXMLWriter::kReservedBytes);
}

TEST_F(XMLWriter, SimpleValuesAreAttributesOfTheRecord) {
  struct Case {
    int32_t type;
    std::function<void(void*)> fill;
    std::string attribute;
  };
  const Case cases[] = {
      {eValueBool, [](void* s) { GetBoolValue(s) = true; }, " T200=\"T\""},
      {eValueInt, [](void* s) { GetIntValue(s) = -42; }, " T200=\"-42\""},
      {eValueFloat, [](void* s) { GetFloatValue(s) = 1.5f; }, " T200=\"1.500000\""},
      {eValueString, [](void* s) { GetStringValue(s) = wxString::FromUTF8("<\"Zoë\" & 'Max'>"); },
       " T200=\"&lt;&quot;Zoë&quot; &amp; &apos;Max&apos;&gt;\""},
      {eValuePath, [](void* s) { GetPathValue(s) = wxFileName("pics/a&b.png"); }, " T200=\"pics/a&amp;b.png\""},
  };
  // The empty list of field lines also checks that a simple value writes no element besides its
  // attribute.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(WriteField(c.type, c.fill), Document(c.attribute, {}));
  }
}

TEST_F(XMLWriter, EveryElementFormAtFieldDepth) {
  struct Case {
    const char* what;
    int32_t type;
    std::function<void(void*)> fill;
    std::vector<std::string> lines;
  };
  // A rect is stored by its edges, top, left, bottom and right, with the last two inclusive.
  // TRect(10, 20, 30, 40) has its bottom at 20 + 40 - 1 = 59 and its right at 10 + 30 - 1 = 39, so
  // a rect of one pixel has equal opposite edges. A sprite writes its position as a child element,
  // and the colour attribute T51 only in colour-key mode. An empty link and an any-link have the
  // same -1 ids and differ only in T36.
  const Case cases[] = {
      {"point", eValuePoint, [](void* s) { GetPointValue(s) = TPoint(3, -4); }, {"<T200 T1=\"3\" T2=\"-4\"/>"}},
      {"rect with inclusive bottom and right",
       eValueRect,
       [](void* s) { GetRectValue(s) = TRect(10, 20, 30, 40); },
       {"<T200 T3=\"20\" T4=\"10\" T5=\"59\" T6=\"39\"/>"}},
      {"rect of one pixel",
       eValueRect,
       [](void* s) { GetRectValue(s) = TRect(5, 6, 1, 1); },
       {"<T200 T3=\"6\" T4=\"5\" T5=\"6\" T6=\"5\"/>"}},
      {"sprite with colour key",
       eValueSprite,
       [](void* s) { GetSpriteValue(s) = MakeSprite("a&b", "pics/x.png", 5, eTransparencyColorKey, TPoint(7, 8)); },
       {"<T200 T12=\"a&amp;b\" T32=\"5\" T7=\"pics/x.png\" T50=\"1\" T51=\"65280\">", "\t<T8 T1=\"7\" T2=\"8\"/>",
        "</T200>"}},
      {"sprite with alpha",
       eValueSprite,
       [](void* s) { GetSpriteValue(s) = MakeSprite("s", "y.png", -1, eTransparencyAlpha, TPoint(0, 1)); },
       {"<T200 T12=\"s\" T32=\"-1\" T7=\"y.png\" T50=\"2\">", "\t<T8 T1=\"0\" T2=\"1\"/>", "</T200>"}},
      {"sprite without transparency",
       eValueSprite,
       [](void* s) { GetSpriteValue(s) = MakeSprite("", "", 0, eTransparencyNone, TPoint()); },
       {"<T200 T12=\"\" T32=\"0\" T7=\"\" T50=\"0\">", "\t<T8 T1=\"0\" T2=\"0\"/>", "</T200>"}},
      {"plain link",
       eValueLink,
       [](void* s) { GetLinkValue(s) = TLink(TObjectId(4, 9), 200, false); },
       {"<T200 T21=\"F\" T13=\"4\" T19=\"9\" T36=\"F\"/>"}},
      {"owning link",
       eValueLink,
       [](void* s) { GetLinkValue(s) = TLink(TObjectId(0, 3), 200, true); },
       {"<T200 T21=\"T\" T13=\"0\" T19=\"3\" T36=\"F\"/>"}},
      {"any link",
       eValueLink,
       [](void* s) { GetLinkValue(s) = TLink(true); },
       {"<T200 T21=\"F\" T13=\"-1\" T19=\"-1\" T36=\"T\"/>"}},
      {"empty link", eValueLink, [](void*) {}, {"<T200 T21=\"F\" T13=\"-1\" T19=\"-1\" T36=\"F\"/>"}},
      {"rect list",
       eValueRectList,
       [](void* s) {
         // The inclusive edges also hold across zero: the second rect starts at -5 with width 10,
         // so its right edge is -5 + 10 - 1 = 4.
         GetRectListValue(s) = {TRect(0, 0, 2, 3), TRect(-5, 1, 10, 1)};
       },
       {"<T200>", "\t<T22 T3=\"0\" T4=\"0\" T5=\"2\" T6=\"1\"/>", "\t<T22 T3=\"1\" T4=\"-5\" T5=\"1\" T6=\"4\"/>",
        "</T200>"}},
      {"sprite list",
       eValueSpriteList,
       [](void* s) {
         // The second sprite has an undefined mode, which is written as -1 and without the colour,
         // although MakeSprite set one. Inside a list, everything stands one tab deeper than for a
         // single sprite.
         GetSpriteListValue(s) = {MakeSprite("f1", "f1.png", 100, eTransparencyColorKey, TPoint(1, 2)),
                                  MakeSprite("f2", "f2.png", 200, eTransparencyUndefined, TPoint(3, 4))};
       },
       {"<T200>", "\t<T29 T12=\"f1\" T32=\"100\" T7=\"f1.png\" T50=\"1\" T51=\"65280\">", "\t\t<T8 T1=\"1\" T2=\"2\"/>",
        "\t</T29>", "\t<T29 T12=\"f2\" T32=\"200\" T7=\"f2.png\" T50=\"-1\">", "\t\t<T8 T1=\"3\" T2=\"4\"/>",
        "\t</T29>", "</T200>"}},
      {"point list",
       eValuePointList,
       [](void* s) {
         GetPointListValue(s) = {TPoint(1, 2), TPoint(-3, 4)};
       },
       {"<T200>", "\t<T24 T1=\"1\" T2=\"2\"/>", "\t<T24 T1=\"-3\" T2=\"4\"/>", "</T200>"}},
      {"string list",
       eValueStringList,
       [](void* s) {
         GetStringListValue(s).Add("one");
         GetStringListValue(s).Add("a<b");
       },
       {"<T200>", "\t<T25 T26=\"one\"/>", "\t<T25 T26=\"a&lt;b\"/>", "</T200>"}},
      {"int list",
       eValueIntList,
       [](void* s) {
         // In int, path and float lists the element and its attribute have the same name, whereas
         // a string list uses T25 for the element and T26 for the attribute.
         GetIntListValue(s) = {7, -1};
       },
       {"<T200>", "\t<T27 T27=\"7\"/>", "\t<T27 T27=\"-1\"/>", "</T200>"}},
      {"path list",
       eValuePathList,
       [](void* s) {
         GetPathListValue(s) = {wxFileName("a/b.ogg"), wxFileName("c.ogg")};
       },
       {"<T200>", "\t<T7 T7=\"a/b.ogg\"/>", "\t<T7 T7=\"c.ogg\"/>", "</T200>"}},
      {"float list",
       eValueFloatList,
       [](void* s) {
         GetFloatListValue(s) = {0.25f, -2.0f};
       },
       {"<T200>", "\t<T34 T34=\"0.250000\"/>", "\t<T34 T34=\"-2.000000\"/>", "</T200>"}},
      {"link list",
       eValueLinkList,
       [](void* s) {
         GetLinkListValue(s) = {TLink(TObjectId(2, 5), 200, true), TLink(TObjectId(0, 5), 200, true)};
       },
       {"<T200>", "\t<T15 T21=\"T\" T13=\"2\" T19=\"5\" T36=\"F\"/>",
        "\t<T15 T21=\"T\" T13=\"0\" T19=\"5\" T36=\"F\"/>", "</T200>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WriteField(c.type, c.fill), Document("", c.lines));
  }
}

// An empty list isn't shortened to a single closed tag, in contrast to a point or a link, which
// end with "/>". The slot is left as constructed, so this also covers a list that was never
// filled.
TEST_F(XMLWriter, EmptyListsKeepStartAndEndTag) {
  const int32_t listTypes[] = {eValueRectList, eValueSpriteList, eValuePointList, eValueStringList,
                               eValueIntList,  eValuePathList,   eValueFloatList, eValueLinkList};
  for (int32_t type : listTypes) {
    SCOPED_TRACE(type);
    EXPECT_EQ(WriteField(type, [](void*) {}), Document("", {"<T200>", "</T200>"}));
  }
}

TEST_F(XMLWriter, DeepNestingKeepsOneTabPerLevel) {
  TXMLStringWriter writer;
  // The ids serve as names and as levels: T1 stands without a tab and T12 behind 11 tabs, which
  // puts the leaf behind 12.
  for (int32_t id = 1; id <= 12; ++id) {
    writer.BeginParentElement(id);
  }
  writer.BeginElementByName("Leaf");
  // With false the tag is closed as "/>" and the depth doesn't grow, so the leaf needs no end call
  // and </T12> follows at its own level.
  writer.CloseStartTag(false);
  for (int32_t id = 12; id >= 1; --id) {
    writer.EndElement(id);
  }
  // An unmatched end tag stays at the root's level instead of going below it.
  writer.EndElementByName("Stray");

  std::vector<std::string> lines;
  for (int32_t id = 1; id <= 12; ++id) {
    lines.push_back(std::string(size_t(id - 1), '\t') + "<T" + std::to_string(id) + ">");
  }
  lines.push_back(std::string(12, '\t') + "<Leaf/>");
  for (int32_t id = 12; id >= 1; --id) {
    lines.push_back(std::string(size_t(id - 1), '\t') + "</T" + std::to_string(id) + ">");
  }
  lines.push_back("</Stray>");
  EXPECT_EQ(Text(writer.GetBuffer()), kDeclaration + Lines(lines));
  // The unmatched end tag must not have taken the depth below 0, which would upset the indentation
  // of anything written afterwards.
  EXPECT_EQ(writer.GetDepth(), 0);
}

TEST_F(XMLWriter, FinishPacksAsTheFileFlagsSay) {
  const std::string document = kDeclaration + Lines({"<T33 T17=\"154\">", "</T33>"});
  struct Case {
    uint32_t flags;
    bool compressed;
    bool scrambled;
  };
  // Bit 0x01 turns on compression, and 0x03 adds scrambling to it. The password is set in each
  // row, so the first two also show that a password without the flag changes nothing.
  const Case cases[] = {{0x00, false, false}, {0x01, true, false}, {0x03, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    TXMLStringWriter writer;
    writer.SetFlags(c.flags);
    writer.SetPassword("secret");
    writer.BeginElement(33);
    writer.WriteAttribute(17, TXMLValue(int32_t(154)));
    writer.CloseStartTag(true);
    writer.EndElement(33);
    // Finish packs the data in the writer's own buffer, so the buffer has to be read after this
    // call; before it, the text would still be plain.
    ASSERT_TRUE(writer.Finish());

    std::string stored = Text(writer.GetBuffer());
    if (!c.compressed) {
      EXPECT_EQ(stored, document);
      continue;
    }
    EXPECT_NE(stored, document);
    if (c.scrambled) {
      // Applying the scrambling a second time with the same password undoes it. It has to come
      // before uncompress because the writer compresses first and scrambles the result.
      ScrambleData(stored.data(), stored.size(), "secret");
    }
    // The output buffer is just as long as the expected document. A longer result makes uncompress
    // return an error instead of Z_OK, and a shorter one is cut to its real length below and then
    // fails the comparison.
    std::string inflated(document.size(), '\0');
    uLongf length = uLongf(inflated.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &length,
                         reinterpret_cast<const Bytef*>(stored.data()), uLong(stored.size())),
              Z_OK);
    inflated.resize(length);
    EXPECT_EQ(inflated, document);
  }
}
