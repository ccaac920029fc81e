// Writing documents as XML: elements, attributes and the list and value types, with the declaration and CR LF line
// ends.
#include "data/xml_writer.h"

#include "data/xml_names.h"

#include <cstring>

namespace {

// Builds an XML document by appending bytes to one memory buffer, which the constructor starts
// with the declaration. A start tag stays open after BeginElement so that WriteAttribute can add
// to it; CloseStartTag then either completes the element or raises the depth for its children.
// EndElement lowers the depth again, and the depth decides how many tabs stand before a tag. The
// list and value methods are made of these same steps, so they fit inside any open parent element.
// Finish of the in-memory writer packs the whole buffer and so has to come after the last element.
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// GetXMLNameUTF8 gives null for an id outside the registry; the empty string keeps strlen in
// Append from reading a null pointer.
const char* NameOf(int32_t id) {
  const char* name = GetXMLNameUTF8(id);
  return name != nullptr ? name : "";
}

// The last pixel of a span, wrapped to 32 bits like the stored values, so that
// extreme values read from a file cannot overflow.
int32_t InclusiveEnd(int32_t start, int32_t length) { return int32_t(int64_t(start) + length - 1); }

}  // namespace

TXMLWriter::TXMLWriter() {
  m_output.Allocate(kReservedBytes);
  for (size_t depth = 0; depth < m_indentation.size(); ++depth) {
    // Entry d holds d tabs, so a line at that depth is indented with a single copy.
    m_indentation[depth].assign(depth, '\t');
  }
  WriteDeclaration();
}

// sizeof counts the terminating zero of the literal, which must not get into the document.
void TXMLWriter::WriteDeclaration() { Append(kDeclaration, sizeof kDeclaration - 1); }

void TXMLWriter::Append(const char* text) { Append(text, std::strlen(text)); }

void TXMLWriter::Append(const char* text, size_t length) { m_output.Append(text, uint32_t(length)); }

void TXMLWriter::AppendIndentation() {
  if (m_depth < int32_t(m_indentation.size())) {
    const std::string& tabs = m_indentation[size_t(m_depth)];
    Append(tabs.data(), tabs.size());
    return;
  }
  for (int32_t i = 0; i < m_depth; ++i) {
    Append("\t", 1);
  }
}

void TXMLWriter::BeginElementUTF8(const char* name) {
  AppendIndentation();
  Append("<", 1);
  Append(name);
}

void TXMLWriter::EndElementUTF8(const char* name) {
  // An unmatched end tag must not take the depth below the root's.
  if (m_depth > 0) {
    --m_depth;
  }
  // The depth has already dropped here, so the end tag lines up with its start tag: a parent begun
  // at depth 2 raises it to 3, and its end tag gets two tabs again.
  AppendIndentation();
  Append("</", 2);
  Append(name);
  Append(">\r\n", 3);
}

void TXMLWriter::BeginElementByName(const wxString& name) { BeginElementUTF8(name.utf8_str()); }

void TXMLWriter::EndElementByName(const wxString& name) { EndElementUTF8(name.utf8_str()); }

void TXMLWriter::BeginElement(int32_t id) { BeginElementUTF8(NameOf(id)); }

void TXMLWriter::BeginParentElement(int32_t id) {
  BeginElement(id);
  CloseStartTag(true);
}

void TXMLWriter::WriteAttribute(int32_t id, const TXMLValue& value) {
  Append(" ", 1);
  Append(NameOf(id));
  Append("=\"", 2);
  // ToString escapes quotes and angle brackets, so a text value cannot end the attribute or the
  // tag early.
  Append(value.ToString().utf8_str());
  Append("\"", 1);
}

void TXMLWriter::CloseStartTag(bool hasChildren) {
  if (hasChildren) {
    Append(">\r\n", 3);
    ++m_depth;
  } else {
    // The element is complete here and the depth unchanged, so no EndElement may follow it.
    Append("/>\r\n", 4);
  }
}

void TXMLWriter::EndElement(int32_t id) { EndElementUTF8(NameOf(id)); }

void TXMLWriter::WriteStringList(int32_t id, const TStringList& texts) {
  BeginParentElement(id);
  for (const wxString& text : texts) {
    BeginElement(kXMLStringListItem);
    WriteAttribute(kXMLStringListText, TXMLValue(text));
    CloseStartTag(false);
  }
  EndElement(id);
}

void TXMLWriter::WriteFloatList(int32_t id, const TFloatList& values) {
  BeginParentElement(id);
  for (float value : values) {
    BeginElement(kXMLFloatListItem);
    // Element and attribute share one id: 0.5 becomes an element T34 with the attribute
    // T34="0.500000". The int and path lists do the same with their ids, while a string item has a
    // separate id for its text.
    WriteAttribute(kXMLFloatListItem, TXMLValue(value));
    CloseStartTag(false);
  }
  EndElement(id);
}

void TXMLWriter::WriteIntList(int32_t id, const TIntList& values) {
  BeginParentElement(id);
  for (int32_t value : values) {
    BeginElement(kXMLIntListItem);
    WriteAttribute(kXMLIntListItem, TXMLValue(value));
    CloseStartTag(false);
  }
  EndElement(id);
}

void TXMLWriter::WritePointList(int32_t id, const TPointList& points) {
  BeginParentElement(id);
  for (const TPoint& point : points) {
    WritePoint(kXMLPointListItem, point);
  }
  EndElement(id);
}

void TXMLWriter::WritePathList(int32_t id, const TPathList& paths) {
  BeginParentElement(id);
  for (const wxFileName& path : paths) {
    BeginElement(kXMLPath);
    WritePathAttribute(kXMLPath, path);
    CloseStartTag(false);
  }
  EndElement(id);
}

void TXMLWriter::WriteSpriteList(int32_t id, const TSpriteList& sprites) {
  BeginParentElement(id);
  for (const TSprite& sprite : sprites) {
    WriteSprite(kXMLSpriteListItem, sprite);
  }
  EndElement(id);
}

void TXMLWriter::WriteRectList(int32_t id, const TRectList& rects) {
  BeginParentElement(id);
  for (const TRect& rect : rects) {
    WriteRect(kXMLRectListItem, rect);
  }
  EndElement(id);
}

void TXMLWriter::WriteSprite(int32_t id, const TSprite& sprite) {
  BeginElement(id);
  WriteAttribute(kXMLName, TXMLValue(sprite.GetName()));
  WriteAttribute(kXMLSpritePause, TXMLValue(sprite.GetPause()));
  WritePathAttribute(kXMLPath, sprite.GetPathRef());
  WriteAttribute(kXMLSpriteTransparency, TXMLValue(int32_t(sprite.GetTransparency())));
  if (sprite.GetTransparency() == eTransparencyColorKey) {
    WriteAttribute(kXMLSpriteColorKey, TXMLValue(sprite.GetColorKey()));
  }
  // The attributes have to be written before this line, because it ends the start tag; the
  // position follows as a child and needs the raised depth.
  CloseStartTag(true);
  WritePoint(kXMLSpritePosition, sprite.GetPosition());
  EndElement(id);
}

void TXMLWriter::WriteRect(int32_t id, const TRect& rect) {
  BeginElement(id);
  WriteAttribute(kXMLRectTop, TXMLValue(rect.GetTop()));
  WriteAttribute(kXMLRectLeft, TXMLValue(rect.GetLeft()));
  // With y 10 and height 5 the bottom is 14. A height of 0 gives 9, one less than the top.
  WriteAttribute(kXMLRectBottom, TXMLValue(InclusiveEnd(rect.y, rect.height)));
  WriteAttribute(kXMLRectRight, TXMLValue(InclusiveEnd(rect.x, rect.width)));
  CloseStartTag(false);
}

void TXMLWriter::WritePoint(int32_t id, const TPoint& point) {
  BeginElement(id);
  WriteAttribute(kXMLPointX, TXMLValue(point.x));
  WriteAttribute(kXMLPointY, TXMLValue(point.y));
  CloseStartTag(false);
}

void TXMLWriter::WritePathAttribute(int32_t id, const wxFileName& path) { WriteAttribute(id, TXMLValue(path)); }

bool TXMLStringWriter::Finish() {
  // Compression comes before the scramble because scrambled bytes hardly compress; a reader has to
  // undo the two steps in the opposite order.
  if (IsCompressed() && !GetOutput().Compress()) {
    return false;
  }
  if (IsScrambled()) {
    return GetOutput().Encrypt(GetPassword());
  }
  return true;
}

// Both base classes have a GetFileName. The qualified call picks the file writer's, where a plain
// one would call this override again without end.
const wxFileName& TXMLStringWriter::GetFileName() const { return TXMLWriter::GetFileName(); }
