// The reader of project and savegame documents, the element handler it feeds and its size bounds.
#pragma once

#include <cstdint>

#include <wx/string.h>

class TNarravelle;
class TNedFile;
class TSignalSlot;
class wxEvtHandler;

// Bytes of document text fed to the parser at a time, and the smaller step of
// a start load, which only needs the beginning of the document.
constexpr uint32_t kProjectParseStep = 2 * 1024 * 1024;
constexpr uint32_t kProjectStartParseStep = 51200;
// The largest packed chunk the reader takes: the writer's chunks hold at most
// 2 MiB of text, which always packs smaller than that.
constexpr uint32_t kMaxPackedChunkSize = 2 * 1024 * 1024;
// The largest raw size a chunk head may claim. It bounds the buffer a chunk is
// inflated into; the writer's chunks hold at most 2 MiB.
constexpr uint32_t kMaxRawChunkSize = 64 * 1024 * 1024;

// The player setting that bounds the total unpacked size of one chunked
// project document; its default is kDefaultMaxUnpackedProjectSize. Set on
// the main thread before loading.
void SetMaxUnpackedProjectSize(uint64_t bytes);
uint64_t GetMaxUnpackedProjectSize();

// The attributes of a start element as the parser delivers them: local names
// and values as UTF-8 ranges, valid only during the call, and the names' XML
// name ids (GetXMLNameId; -1 for a name that is not registered).
class TXMLAttributes {
 public:
  // raw holds five pointers per attribute: local name, prefix, URI, value
  // begin, value end. ids, when given, holds the name id of each attribute;
  // without it the ids are looked up on each call.
  TXMLAttributes(const char* const* raw, int count, const int32_t* ids = nullptr)
      : m_raw(raw), m_ids(ids), m_count(count) {}

  int GetCount() const { return m_count; }
  const char* GetName(int i) const { return m_raw[5 * i]; }
  int32_t GetNameId(int i) const { return m_ids != nullptr ? m_ids[i] : LookUpNameId(GetName(i)); }
  const char* GetValueBegin(int i) const { return m_raw[5 * i + 3]; }
  const char* GetValueEnd(int i) const { return m_raw[5 * i + 4]; }

 private:
  static int32_t LookUpNameId(const char* name);

  const char* const* m_raw;
  const int32_t* m_ids;
  int m_count;
};

// What receives the elements of a project or savegame document. Each name
// comes with its XML name id (-1 for a name that is not registered), which
// the parser looks up once per distinct name of the document.
class TXMLElementHandler {
 public:
  virtual void OnStartElement(const char* name, int32_t nameId, const TXMLAttributes& attributes) = 0;
  virtual void OnEndElement(const char* name, int32_t nameId) = 0;
  // Once true, reading stops at once and the rest of the document is not
  // looked at (an error was found, or all that was wanted has been read).
  virtual bool IsFinished() const = 0;

 protected:
  ~TXMLElementHandler() = default;
};

// Reads the document text of an open project file and hands its elements to
// the handler: undoes the storage the file's flags name (chunked zlib 0x10,
// the password scramble 0x02) and feeds the text to the XML push parser in
// pieces of at most parseStep bytes. A chunked document whose chunk heads add
// up to more than the unpacked-size setting is refused before any chunk is
// unpacked. Nothing outside the document is ever
// read: external entities and DTDs are refused and the network is off.
// False, with the cause logged, when the storage or the XML is damaged; true
// when the whole document was read or the handler finished early.
bool ReadProjectDocument(TNedFile& file, const wxString& password, uint32_t parseStep, TXMLElementHandler& handler);

// Reads one project or savegame document (as the file's savegame flag says)
// into the data container: the whole document, or for a start load only the
// game record and the Loadings table. Reports each table element to the
// progress receiver (message 256: tables so far, tableCount) and, when one is
// given, as a progress event to the event handler. Whether the container is
// cleared first is the caller's choice; what was read before an error stays.
class TProjectFileReader {
 public:
  explicit TProjectFileReader(TNarravelle& container) : m_container(container) {}

  // rootElementId: 100 for a project, 33 for a savegame; loadKind: kLoad...
  // outVersion, when given, receives the document's version. True when the
  // document was read without error (also when a start load stopped early).
  bool Read(TNedFile& file, const wxString& password, int32_t rootElementId, int32_t loadKind, int32_t* outVersion,
            TSignalSlot* progressReceiver, wxEvtHandler* eventHandler, int32_t tableCount);

 private:
  TNarravelle& m_container;
};
