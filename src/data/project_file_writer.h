// The writing side of project and savegame documents as the data container uses it.
#pragma once

#include "data/file.h"
#include "data/geometry.h"
#include "data/value.h"
#include "data/xml_names.h"

#include <cstdint>

#include <wx/filename.h>
#include <wx/string.h>

// The writing side of project and savegame documents, as the data container,
// its tables and their records use it. Elements and attributes are named by
// XML name ids. The writer keeps no element stack: callers pair BeginElement or
// BeginParentElement with CloseStartTag and EndElement. As a TNedFile it
// carries the document's kind (project or savegame), its versions, and the
// flags and password that Finish packs it with.
class TProjectFileWriter : public TNedFile {
 public:
  // Finishes the document (compression, scrambling); false when that fails.
  virtual bool Finish() = 0;
  // Opens a start tag that stays open for attributes.
  virtual void BeginElement(int32_t id) = 0;
  // BeginElement, then CloseStartTag(true).
  virtual void BeginParentElement(int32_t id) = 0;
  virtual void WriteAttribute(int32_t id, const TXMLValue& value) = 0;
  // Closes the open start tag as a parent (children follow) or as an empty element.
  virtual void CloseStartTag(bool hasChildren) = 0;
  virtual void EndElement(int32_t id) = 0;

  virtual void WriteStringList(int32_t id, const TStringList& texts) = 0;
  virtual void WriteFloatList(int32_t id, const TFloatList& values) = 0;
  virtual void WriteIntList(int32_t id, const TIntList& values) = 0;
  virtual void WritePointList(int32_t id, const TPointList& points) = 0;
  virtual void WritePathList(int32_t id, const TPathList& paths) = 0;
  virtual void WriteSpriteList(int32_t id, const TSpriteList& sprites) = 0;
  virtual void WriteRectList(int32_t id, const TRectList& rects) = 0;
  virtual void WriteSprite(int32_t id, const TSprite& sprite) = 0;
  virtual void WriteRect(int32_t id, const TRect& rect) = 0;
  virtual void WritePoint(int32_t id, const TPoint& point) = 0;
  virtual void WritePathAttribute(int32_t id, const wxFileName& path) = 0;
  virtual void BeginElementByName(const wxString& name) = 0;
};
