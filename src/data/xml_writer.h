// The XML writer of project and savegame documents and its in-memory form for savegames.
#pragma once

#include "data/memory_buffer.h"
#include "data/project_file_writer.h"

#include <array>
#include <cstdint>
#include <string>

#include <wx/filename.h>
#include <wx/string.h>

// Writes a project or savegame document as UTF-8 XML into a memory buffer: the
// declaration, then one line per element, CR LF line ends and one tab of
// indentation per nesting level, every name "T" plus its XML name id. The
// buffer starts with the declaration; callers pair BeginElement or
// BeginParentElement with CloseStartTag and EndElement.
class TXMLWriter : public TProjectFileWriter {
 public:
  // Room reserved up front, so that a whole project is written without
  // reallocating.
  static constexpr uint32_t kReservedBytes = 4 * 1024 * 1024;

  TXMLWriter();

  void BeginElement(int32_t id) override;
  void BeginParentElement(int32_t id) override;
  void WriteAttribute(int32_t id, const TXMLValue& value) override;
  void CloseStartTag(bool hasChildren) override;
  void EndElement(int32_t id) override;

  void WriteStringList(int32_t id, const TStringList& texts) override;
  void WriteFloatList(int32_t id, const TFloatList& values) override;
  void WriteIntList(int32_t id, const TIntList& values) override;
  void WritePointList(int32_t id, const TPointList& points) override;
  void WritePathList(int32_t id, const TPathList& paths) override;
  void WriteSpriteList(int32_t id, const TSpriteList& sprites) override;
  void WriteRectList(int32_t id, const TRectList& rects) override;
  // Name, pause, path, transparency mode and, for a colour key only, the key;
  // then the position as child T8. Scale, mirror and alpha flags are not kept.
  void WriteSprite(int32_t id, const TSprite& sprite) override;
  // Top, left, then the inclusive bottom and right edges.
  void WriteRect(int32_t id, const TRect& rect) override;
  void WritePoint(int32_t id, const TPoint& point) override;
  void WritePathAttribute(int32_t id, const wxFileName& path) override;
  void BeginElementByName(const wxString& name) override;

  void WriteDeclaration();
  // Steps one level out and writes the end tag at that level.
  void EndElementByName(const wxString& name);

  int32_t GetDepth() const { return m_depth; }
  TMemoryBuffer& GetOutput() { return m_output; }
  const TMemoryBuffer& GetOutput() const { return m_output; }

 private:
  void BeginElementUTF8(const char* name);
  void EndElementUTF8(const char* name);
  void AppendIndentation();
  void Append(const char* text);
  void Append(const char* text, size_t length);

  TMemoryBuffer m_output;
  // Indentation of depths 0 to 9; deeper levels are written tab by tab.
  std::array<std::string, 10> m_indentation;
  int32_t m_depth = 0;
};

// What a holder of a finished in-memory document takes it from.
class TBufferedProjectFileWriter {
 public:
  virtual ~TBufferedProjectFileWriter() = default;
  virtual TMemoryBuffer& GetBuffer() = 0;
  virtual const TMemoryBuffer& GetBuffer() const = 0;
  virtual const wxFileName& GetFileName() const = 0;
};

// The XML writer whose document stays in memory, for savegames: Finish packs
// the buffer as the file flags ask (0x01 zlib, then 0x02 the password scramble).
class TXMLStringWriter : public TXMLWriter, public TBufferedProjectFileWriter {
 public:
  TXMLStringWriter() = default;

  // False when compression fails; the buffer then stays as written.
  bool Finish() override;

  TMemoryBuffer& GetBuffer() override { return GetOutput(); }
  const TMemoryBuffer& GetBuffer() const override { return GetOutput(); }
  const wxFileName& GetFileName() const override;
};
