// Loading a large game project, beside libxml2 alone over the same file with
// empty callbacks, so that the reader's cost over the parser shows.
#include <benchmark/benchmark.h>

#include "data/file.h"
#include "data/narravelle_object.h"
#include "data/project_file_reader.h"
#include "data/xml_writer.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <cstdio>
#include <string>
#include <vector>

#include <libxml/parser.h>
#include <unistd.h>
#include <wx/log.h>

namespace {

constexpr int32_t kRecords = 50000;
constexpr int32_t kObjectsPerScene = 20;

int32_t CountRecords(const TNarravelle& game) {
  int32_t count = 0;
  for (const TTable* table : game.GetOrderedTables()) count += table->GetObjectCount();
  return count;
}

// A file of this process, removed when the process ends.
struct TTempFile {
  std::string path = "/tmp/nar_reader_bench_" + std::to_string(getpid()) + ".ned";
  ~TTempFile() { unlink(path.c_str()); }
};

// A project of scenes full of objects, each with the records its start
// values bring (name texts, sprites).
bool WriteProject(const std::string& path) {
  wxLog::EnableLogging(false);
  TNarravelleGame game;
  TNarravelleObject root = game.GetGameObject();
  for (int32_t scene = 0; CountRecords(game) < kRecords; ++scene) {
    TNarravelleObject s = game.CreateObject(kTableScenes, root, kGameFieldScenes);
    s.SetName(wxString::Format("Scene %d", scene));
    for (int32_t i = 0; i < kObjectsPerScene; ++i) {
      TNarravelleObject o = game.CreateObject(kTableObjects, s, kSceneFieldObjects);
      o.SetName(wxString::Format("Object %d in scene %d & more", i, scene));
      o.SetPoint(kObjectFieldPosition, TPoint(i * 10, scene), kSetModeQuiet);
      o.SetInt(kObjectFieldDirection, i * 45 % 360, kSetModeQuiet);
    }
  }
  TXMLStringWriter writer;
  game.Save(false, writer, nullptr);
  FILE* out = std::fopen(path.c_str(), "wb");
  const bool written = out != nullptr && std::fwrite(writer.GetBuffer().GetData(), 1, writer.GetBuffer().GetLength(),
                                                     out) == writer.GetBuffer().GetLength();
  if (out != nullptr) std::fclose(out);
  return written;
}

// The project, written once per process.
const std::string& ProjectFile() {
  static TTempFile file;
  static const bool written = WriteProject(file.path);
  (void)written;
  return file.path;
}

int64_t FileSize(const std::string& path) {
  TFile file;
  return file.Open(wxFileName(path)) ? file.GetWindowLength() : 0;
}

void BM_LoadProject(benchmark::State& state) {
  const std::string& path = ProjectFile();
  TNarravelleGame game;
  for (auto _ : state) {
    if (!game.Load(wxFileName(path), "", false, kLoadFull, nullptr, nullptr, nullptr)) {
      state.SkipWithError("load failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
  state.counters["records"] = double(CountRecords(game));
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

// The reader's own input path (file reads, the parser set-up and feeding)
// with a handler that does nothing.
class TEmptyHandler : public TXMLElementHandler {
 public:
  void OnStartElement(const char*, int32_t, const TXMLAttributes&) override {}
  void OnEndElement(const char*, int32_t) override {}
  bool IsFinished() const override { return false; }
};

void BM_ReadDocumentEmptyHandler(benchmark::State& state) {
  const std::string& path = ProjectFile();
  for (auto _ : state) {
    TNedFile file;
    file.Open(wxFileName(path));
    TEmptyHandler handler;
    if (!ReadProjectDocument(file, "", kProjectParseStep, handler)) {
      state.SkipWithError("read failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(BM_ReadDocumentEmptyHandler)->Unit(benchmark::kMillisecond);

void IgnoreStart(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                 const xmlChar**) {}
void IgnoreEnd(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}

// libxml2 alone: the push parser with empty element callbacks, fed the file
// in 2 MiB pieces.
void BM_Libxml2EmptyCallbacks(benchmark::State& state) {
  const std::string& path = ProjectFile();
  std::vector<char> piece(kProjectParseStep);
  for (auto _ : state) {
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = IgnoreStart;
    sax.endElementNs = IgnoreEnd;
    xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
    xmlCtxtUseOptions(context, XML_PARSE_NOENT | XML_PARSE_NONET);
    FILE* in = std::fopen(path.c_str(), "rb");
    size_t count = 0;
    while ((count = std::fread(piece.data(), 1, piece.size(), in)) > 0) {
      xmlParseChunk(context, piece.data(), int(count), 0);
    }
    std::fclose(in);
    if (xmlParseChunk(context, nullptr, 0, 1) != 0) {
      state.SkipWithError("parse failed");
    }
    xmlFreeParserCtxt(context);
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(BM_Libxml2EmptyCallbacks)->Unit(benchmark::kMillisecond);

}  // namespace
