// Reading project and savegame documents: unpacking plain, compressed or chunked storage and feeding the XML to libxml2
// in pieces, with external entities refused.
#include "data/project_file_reader.h"

#include "data/data_group.h"
#include "data/file.h"
#include "data/memory_buffer.h"
#include "data/narravelle.h"
#include "data/player_settings.h"
#include "data/project_parse_state.h"
#include "data/utilities.h"
#include "data/xml_names.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <wx/log.h>

namespace {

uint64_t g_maxUnpackedProjectSize = kDefaultMaxUnpackedProjectSize;
// The parser copies each piece it is fed into its own input buffer before it
// parses it: pieces of this size keep that buffer small while a read of the
// parse step is fed.
constexpr uint32_t kParserPiece = 256 * 1024;

// Project documents name no outside resources. The loader is process-wide in
// this libxml2; the reader is its only user in the player.
xmlParserInputPtr RefuseExternalEntity(const char* /*url*/, const char* /*id*/, xmlParserCtxtPtr /*context*/) {
  return nullptr;
}

void InitXMLParser() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    xmlSetExternalEntityLoader(RefuseExternalEntity);
  });
}

// Errors stay in the context for the failure message instead of going to stderr.
void IgnoreStructuredError(void* /*userData*/, xmlErrorPtr /*error*/) {}

// The XML name ids of the names of one document, looked up once per distinct
// name: the parser hands over every element and attribute name as a string of
// its dictionary, which keeps one address per distinct name for the life of
// the parser, so the address alone finds the id again. A name the dictionary
// does not own, and any name past the table's capacity, is looked up by its
// text each time.
class TNameIdCache {
 public:
  int32_t Get(const xmlChar* name, xmlDictPtr dict) {
    size_t slot = Hash(name);
    for (;;) {
      const TEntry& entry = m_entries[slot];
      if (entry.name == name) {
        return entry.id;
      }
      if (entry.name == nullptr) {
        break;
      }
      slot = (slot + 1) & (kSlots - 1);
    }
    const int32_t id = GetXMLNameId(reinterpret_cast<const char*>(name));
    if (m_count < kMaxNames && dict != nullptr && xmlDictOwns(dict, name) == 1) {
      m_entries[slot] = {name, id};
      ++m_count;
    }
    return id;
  }

 private:
  struct TEntry {
    const xmlChar* name;
    int32_t id;
  };

  static constexpr size_t kSlotBits = 10;
  static constexpr size_t kSlots = size_t(1) << kSlotBits;
  // Three quarters full at most, so that a search ends soon at a free slot.
  static constexpr size_t kMaxNames = kSlots / 4 * 3;

  static size_t Hash(const xmlChar* name) {
    return size_t((uint64_t(reinterpret_cast<uintptr_t>(name)) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
  }

  std::array<TEntry, kSlots> m_entries{};
  size_t m_count = 0;
};

// One parse: the handler and the libxml2 push parser that calls it.
class TPushParser {
 public:
  explicit TPushParser(TXMLElementHandler& handler) : m_handler(handler) {
    InitXMLParser();
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = OnStart;
    sax.endElementNs = OnEnd;
    sax.serror = IgnoreStructuredError;
    m_context = xmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr);
    if (m_context != nullptr) {
      // Entities are substituted as the format needs; nothing is ever fetched,
      // and the parser's default limits (never XML_PARSE_HUGE) stay on.
      xmlCtxtUseOptions(m_context, XML_PARSE_NOENT | XML_PARSE_NONET);
    }
  }
  ~TPushParser() {
    if (m_context != nullptr) {
      // Entity declarations of a document are kept in a document of the
      // parser's own, which freeing the context does not free.
      if (m_context->myDoc != nullptr) {
        xmlFreeDoc(m_context->myDoc);
      }
      xmlFreeParserCtxt(m_context);
    }
    // The parser keeps a copy of a document's last error for the thread
    // until the next error; the reader has logged it already.
    xmlResetLastError();
  }
  TPushParser(const TPushParser&) = delete;
  TPushParser& operator=(const TPushParser&) = delete;

  bool IsValid() const { return m_context != nullptr; }

  // Feeds the bytes in pieces of at most step bytes (and kParserPiece).
  // False (logged) when the parser fails; true also when the handler
  // finished.
  bool Feed(const uint8_t* bytes, uint32_t length, uint32_t step) {
    while (length > 0 && !m_handler.IsFinished()) {
      uint32_t piece = std::min({length, step, kParserPiece});
      int rc = xmlParseChunk(m_context, reinterpret_cast<const char*>(bytes), int(piece), 0);
      if (m_handler.IsFinished()) {
        return true;
      }
      if (rc != 0) {
        LogFailure();
        return false;
      }
      bytes += piece;
      length -= piece;
    }
    return true;
  }

  // Ends the document. An incomplete document is a failure unless the
  // handler finished early on purpose.
  bool Finish() {
    if (m_handler.IsFinished()) {
      return true;
    }
    int rc = xmlParseChunk(m_context, nullptr, 0, 1);
    if (rc != 0 && !m_handler.IsFinished()) {
      LogFailure();
      return false;
    }
    return true;
  }

 private:
  static void OnStart(void* user, const xmlChar* localName, const xmlChar* /*prefix*/, const xmlChar* /*uri*/,
                      int /*namespaceCount*/, const xmlChar** /*namespaces*/, int attributeCount,
                      int /*defaultedCount*/, const xmlChar** attributes) {
    auto* parser = static_cast<TPushParser*>(user);
    const int count = std::max(attributeCount, 0);
    if (parser->m_attributeIds.size() < size_t(count)) {
      parser->m_attributeIds.resize(size_t(count));
    }
    for (int i = 0; i < count; ++i) {
      parser->m_attributeIds[size_t(i)] = parser->NameId(attributes[5 * i]);
    }
    parser->m_handler.OnStartElement(
        reinterpret_cast<const char*>(localName), parser->NameId(localName),
        TXMLAttributes(reinterpret_cast<const char* const*>(attributes), count, parser->m_attributeIds.data()));
    parser->StopWhenFinished();
  }

  static void OnEnd(void* user, const xmlChar* localName, const xmlChar* /*prefix*/, const xmlChar* /*uri*/) {
    auto* parser = static_cast<TPushParser*>(user);
    parser->m_handler.OnEndElement(reinterpret_cast<const char*>(localName), parser->NameId(localName));
    parser->StopWhenFinished();
  }

  int32_t NameId(const xmlChar* name) { return m_nameIds->Get(name, m_context->dict); }

  void StopWhenFinished() {
    if (m_handler.IsFinished()) {
      xmlStopParser(m_context);
    }
  }

  void LogFailure() {
    wxLogError("Failed to parse xml of project file. File is corrupt.");
    const xmlError* error = xmlCtxtGetLastError(m_context);
    wxString text = error != nullptr && error->message != nullptr ? wxString::FromUTF8(error->message) : wxString();
    text.Trim();
    wxLogError("xmlParseChunk: line %d: %s", error != nullptr ? error->line : 0, text);
  }

  TXMLElementHandler& m_handler;
  xmlParserCtxtPtr m_context = nullptr;
  std::unique_ptr<TNameIdCache> m_nameIds = std::make_unique<TNameIdCache>();
  // The ids of the attributes of the element being handed over; the vector
  // only grows.
  std::vector<int32_t> m_attributeIds;
};

// Reads up to n bytes, stopping early only at the end of the file; the count read.
uint32_t ReadFully(TFile& file, uint8_t* bytes, uint32_t n) {
  uint32_t count = 0;
  while (count < n) {
    size_t got = file.Read(bytes + count, n - count);
    if (got == 0) {
      break;
    }
    count += uint32_t(got);
  }
  return count;
}

// Reads up to n bytes into buffer (emptied first); the count read.
uint32_t ReadUpTo(TFile& file, TMemoryBuffer& buffer, uint32_t n) {
  buffer.Reset(n);
  uint32_t count = ReadFully(file, buffer.GetData(), n);
  buffer.SetLength(count);
  return count;
}

// Adds up the raw sizes of the chunk heads from the file's position on,
// skipping the packed bytes, and goes back there. False (logged) once the sum
// passes the setting, so that a document inflating to gigabytes is refused
// before anything is unpacked. Damaged heads end the sum; the read that
// follows reports them.
bool CheckUnpackedSize(TNedFile& file) {
  const uint64_t start = file.GetPosition();
  const uint64_t limit = g_maxUnpackedProjectSize;
  uint64_t total = 0;
  uint8_t head[8];
  while (ReadFully(file, head, sizeof(head)) == sizeof(head)) {
    const uint32_t rawSize = ReadUInt32BE(head);
    const uint32_t packedSize = ReadUInt32BE(head + 4);
    if (rawSize == kChunkEndMark || rawSize > kMaxRawChunkSize || packedSize > kMaxPackedChunkSize) {
      break;
    }
    total += rawSize;
    if (total > limit) {
      wxLogError("The project file unpacks to more than %llu bytes, the most a project may take.",
                 static_cast<unsigned long long>(limit));
      return false;
    }
    if (!file.Seek(packedSize, 1)) {
      break;
    }
  }
  return file.Seek(int64_t(start), 0);
}

// Chunk by chunk: u32 raw size, u32 packed size, the packed bytes, up to the
// end mark. Without an end mark the document is incomplete.
bool ReadChunked(TNedFile& file, const wxString& password, uint32_t parseStep, TPushParser& parser,
                 TXMLElementHandler& handler) {
  if (!CheckUnpackedSize(file)) {
    return false;
  }
  TMemoryBuffer chunk;
  while (!handler.IsFinished()) {
    uint8_t head[8];
    uint32_t headLength = ReadFully(file, head, sizeof(head));
    if (headLength == 0) {
      return false;
    }
    if (headLength < sizeof(head)) {
      wxLogError("Invalid chunk, file is corrupt.");
      return false;
    }
    uint32_t rawSize = ReadUInt32BE(head);
    uint32_t packedSize = ReadUInt32BE(head + 4);
    if (rawSize == kChunkEndMark) {
      return true;
    }
    if (packedSize > kMaxPackedChunkSize) {
      wxLogError("Invalid chunk size, compressed chunk size is %u, maximum chunk size is %u. File is corrupt.",
                 packedSize, kMaxPackedChunkSize);
      return false;
    }
    uint32_t read = ReadUpTo(file, chunk, packedSize);
    if (read != packedSize) {
      wxLogError("Invalid chunk size, expected chunk size is %u, read chunk size is %u. File is corrupt.", packedSize,
                 read);
      return false;
    }
    if (file.IsScrambled() && !chunk.Decrypt(password)) {
      wxLogError("Failed to read buffer of project file. File is corrupt.");
      return false;
    }
    // The raw size is checked before it becomes an allocation, and the text
    // must fill it exactly: a chunk that inflates to less is damaged too.
    if (rawSize > kMaxRawChunkSize || !chunk.Deompress(rawSize) || chunk.GetLength() != rawSize) {
      wxLogError("Failed to uncompress buffer of project file. File is corrupt.");
      return false;
    }
    if (!parser.Feed(chunk.GetData(), chunk.GetLength(), parseStep)) {
      return false;
    }
  }
  return true;
}

// A plain (or only scrambled) document in reads of the parse step, then of
// 2 MiB. Every read but the last is a multiple of 16 bytes, so unscrambling
// read by read matches one scramble of the whole.
bool ReadPlain(TNedFile& file, const wxString& password, uint32_t parseStep, TPushParser& parser,
               TXMLElementHandler& handler) {
  TMemoryBuffer text;
  // A small document (a savegame read for its title) needs no 2 MiB buffer.
  uint64_t left = file.GetWindowLength() >= 0 ? uint64_t(file.GetWindowLength()) : UINT64_MAX;
  uint32_t want = parseStep;
  while (!handler.IsFinished()) {
    uint32_t count = ReadUpTo(file, text, uint32_t(std::min<uint64_t>(want, std::max<uint64_t>(left, 1))));
    if (count == 0) {
      break;
    }
    left -= std::min<uint64_t>(left, count);
    if (file.IsScrambled() && !text.Decrypt(password)) {
      wxLogError("Failed to read buffer of project file. File is corrupt.");
      return false;
    }
    if (!parser.Feed(text.GetData(), count, parseStep)) {
      return false;
    }
    want = kProjectParseStep;
  }
  return true;
}

}  // namespace

int32_t TXMLAttributes::LookUpNameId(const char* name) { return GetXMLNameId(name); }

void SetMaxUnpackedProjectSize(uint64_t bytes) { g_maxUnpackedProjectSize = bytes; }

uint64_t GetMaxUnpackedProjectSize() { return g_maxUnpackedProjectSize; }

bool ReadProjectDocument(TNedFile& file, const wxString& password, uint32_t parseStep, TXMLElementHandler& handler) {
  TPushParser parser(handler);
  if (!parser.IsValid()) {
    wxLogError("Failed to parse xml of project file. File is corrupt.");
    return false;
  }
  parseStep = std::clamp<uint32_t>(parseStep, 1, kProjectParseStep);
  bool ok = file.IsChunked() ? ReadChunked(file, password, parseStep, parser, handler)
                             : ReadPlain(file, password, parseStep, parser, handler);
  return ok && parser.Finish();
}

bool TProjectFileReader::Read(TNedFile& file, const wxString& password, int32_t rootElementId, int32_t loadKind,
                              int32_t* outVersion, TSignalSlot* progressReceiver, wxEvtHandler* eventHandler,
                              int32_t tableCount) {
  TProjectParseState state(m_container, file.IsSavegame(), rootElementId, loadKind, outVersion, progressReceiver,
                           eventHandler, tableCount);
  const uint32_t step = loadKind == kLoadQuick ? kProjectStartParseStep : kProjectParseStep;
  // An older version's values of the game record stay after the start load:
  // the rest load reads the game record no more, and the version update that
  // follows it still needs them. Whoever restores the current layout drops them.
  const bool read = ReadProjectDocument(file, password, step, state);
  return read && !state.HasError();
}
