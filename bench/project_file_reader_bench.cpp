// Loading a large game project, beside libxml2 alone over the same file with
// empty callbacks, so that the reader's cost over the parser shows: warm
// (reloads in one process) and cold (each load in a fresh process, as the
// player loads its project once, with the peak RSS of that process).
#include "data/project_file_reader.h"

#include "data/file.h"
#include "data/narravelle_object.h"
#include "data/xml_writer.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <spawn.h>
#include <sys/wait.h>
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
// in 2 MiB pieces; false when the file does not parse.
bool ParseWithLibxml2(const std::string& path) {
  std::vector<char> piece(kProjectParseStep);
  xmlSAXHandler sax{};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = IgnoreStart;
  sax.endElementNs = IgnoreEnd;
  xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
  xmlCtxtUseOptions(context, XML_PARSE_NOENT | XML_PARSE_NONET);
  FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    xmlFreeParserCtxt(context);
    return false;
  }
  size_t count = 0;
  while ((count = std::fread(piece.data(), 1, piece.size(), in)) > 0) {
    xmlParseChunk(context, piece.data(), int(count), 0);
  }
  std::fclose(in);
  const bool parsed = xmlParseChunk(context, nullptr, 0, 1) == 0;
  xmlFreeParserCtxt(context);
  return parsed;
}

void BM_Libxml2EmptyCallbacks(benchmark::State& state) {
  const std::string& path = ProjectFile();
  for (auto _ : state) {
    if (!ParseWithLibxml2(path)) {
      state.SkipWithError("parse failed");
    }
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(BM_Libxml2EmptyCallbacks)->Unit(benchmark::kMillisecond);

// The cold case. The benchmark starts this program again as
// "<program> --cold-child reader|libxml2 <file>"; the child loads the file
// once, in a heap and a parser that have never run, and prints the load's
// seconds and its peak RSS in KiB.
constexpr const char* kColdChildOption = "--cold-child";

// The peak RSS of this process image: VmHWM, which starts anew with the
// program (getrusage's maximum would keep the parent's from before exec).
long PeakResidentKiB() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) {
    return -1;
  }
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) {
      break;
    }
  }
  std::fclose(status);
  return kib;
}

int RunColdChild(const char* kind, const char* path) {
  wxLog::EnableLogging(false);
  const bool reader = std::strcmp(kind, "reader") == 0;
  if (!reader && std::strcmp(kind, "libxml2") != 0) {
    std::fprintf(stderr, "unknown kind %s\n", kind);
    return 2;
  }
  TNarravelleGame* game = reader ? new TNarravelleGame() : nullptr;
  const auto start = std::chrono::steady_clock::now();
  const bool loaded =
      reader ? game->Load(wxFileName(wxString::FromUTF8(path)), "", false, kLoadFull, nullptr, nullptr, nullptr)
             : ParseWithLibxml2(path);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.9f %ld\n", seconds, PeakResidentKiB());
  std::fflush(stdout);
  // The process ends here; freeing the project would only add to the run.
  std::_Exit(loaded ? 0 : 1);
}

struct TColdRun {
  double seconds = 0.0;
  long peakKiB = 0;
};

// Runs one cold child of this program and reads its answer; false when it
// failed.
bool RunColdLoad(const char* kind, const std::string& path, TColdRun& run) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::string program = "/proc/self/exe";
  std::string option = kColdChildOption;
  std::string kindText = kind;
  std::string file = path;
  char* argv[] = {program.data(), option.data(), kindText.data(), file.data(), nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  std::string answer;
  char buffer[256];
  ssize_t count = 0;
  while (spawned == 0 && (count = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
    answer.append(buffer, size_t(count));
  }
  close(pipeEnds[0]);
  if (spawned != 0) {
    return false;
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
         std::sscanf(answer.c_str(), "%lf %ld", &run.seconds, &run.peakKiB) == 2;
}

// Reader and libxml2 each in a fresh process, alternating which goes first;
// the iteration time is the reader's. Counters: "ratio" reader time over
// libxml2 time, the reference's mean time, and both sides' largest peak RSS.
void BM_ColdLoadProject(benchmark::State& state) {
  const std::string& path = ProjectFile();
  double readerSeconds = 0.0;
  double parserSeconds = 0.0;
  long readerPeak = 0;
  long parserPeak = 0;
  bool readerFirst = true;
  for (auto _ : state) {
    TColdRun reader;
    TColdRun parser;
    const bool ran = readerFirst ? RunColdLoad("reader", path, reader) && RunColdLoad("libxml2", path, parser)
                                 : RunColdLoad("libxml2", path, parser) && RunColdLoad("reader", path, reader);
    if (!ran) {
      state.SkipWithError("a cold load failed");
      break;
    }
    readerFirst = !readerFirst;
    readerSeconds += reader.seconds;
    parserSeconds += parser.seconds;
    readerPeak = std::max(readerPeak, reader.peakKiB);
    parserPeak = std::max(parserPeak, parser.peakKiB);
    state.SetIterationTime(reader.seconds);
  }
  if (state.iterations() > 0 && parserSeconds > 0.0) {
    state.counters["ratio"] = readerSeconds / parserSeconds;
    state.counters["reference_ms"] = parserSeconds * 1000.0 / double(state.iterations());
    state.counters["peak_rss_mb"] = double(readerPeak) / 1024.0;
    state.counters["reference_peak_rss_mb"] = double(parserPeak) / 1024.0;
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(BM_ColdLoadProject)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kColdChildOption) == 0) {
    return RunColdChild(argv[2], argv[3]);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
