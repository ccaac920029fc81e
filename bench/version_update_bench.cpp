// Converting a large project of version 113, beside reading the same file in
// the same run: every step visits the records it changes once, so the update
// takes no longer than the load.
#include "data/narravelle_object.h"
#include "data/xml_writer.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <wx/log.h>

namespace {

// Together these make 3,000 objects with one action each, 9,000 action parts, 100 interfaces and
// 500 buttons.
constexpr int32_t kScenes = 60;
constexpr int32_t kObjectsPerScene = 50;
constexpr int32_t kPartsPerAction = 3;
constexpr int32_t kCharacters = 20;
constexpr int32_t kInterfacesPerCharacter = 5;
constexpr int32_t kButtonsPerInterface = 5;
// Used twice, as the number written into the file and as the version UpdateVersion starts from, so
// both agree. The records WriteProject builds must keep the shape of this version.
constexpr int32_t kFileVersion = 113;

int32_t CountRecords(const TNarravelle& game) {
  int32_t count = 0;
  for (const TTable* table : game.GetOrderedTables()) count += table->GetObjectCount();
  return count;
}

// The process id in the name keeps benchmark runs going on at the same time from sharing a file.
struct TTempFile {
  std::string path = "/tmp/nar_update_bench_" + std::to_string(getpid()) + ".ned";
  ~TTempFile() { unlink(path.c_str()); }
};

// Characters owning interfaces with buttons, as before version 114, and
// scenes of objects whose actions show those interfaces and use their
// buttons; saved, then marked as a file of version 113.
bool WriteProject(const std::string& path) {
  // Stays off for the rest of the process, as nothing here turns it on again.
  wxLog::EnableLogging(false);
  TNarravelleGame game;
  TNarravelleObject root = game.GetGameObject();
  std::vector<TNarravelleObject> interfaces;
  std::vector<TNarravelleObject> buttons;
  for (int32_t c = 0; c < kCharacters; ++c) {
    TNarravelleObject character = game.CreateObject(kTableCharacters, root, kGameFieldCharacters);
    character.SetName(wxString::Format("Character %d", c));
    for (int32_t i = 0; i < kInterfacesPerCharacter; ++i) {
      TNarravelleObject interface = game.CreateObject(kTableInterfaces, character, kCharacterFieldInterfaces);
      interfaces.push_back(interface);
      for (int32_t b = 0; b < kButtonsPerInterface; ++b) {
        buttons.push_back(game.CreateObject(kTableButtons, interface, kInterfaceFieldButtons));
      }
      // The last button just created, so each interface links to one of its own.
      interface.SetLink(kInterfaceFieldStandardCommand, buttons.back(), false);
    }
  }
  // One more character, without interfaces, becomes the first character.
  root.SetLink(kGameFieldFirstCharacter, game.CreateObject(kTableCharacters, root, kGameFieldCharacters), false);
  // Counts parts, not actions, and the remainders below wrap it around both lists. The action of
  // object 34 (counting from 0) starts at 102: it links to button 102, its first part to interface
  // 2, the others to buttons 103 and 104. As 3 and 100 share no factor, every interface gets used.
  size_t next = 0;
  for (int32_t s = 0; s < kScenes; ++s) {
    TNarravelleObject scene = game.CreateObject(kTableScenes, root, kGameFieldScenes);
    for (int32_t o = 0; o < kObjectsPerScene; ++o) {
      TNarravelleObject object = game.CreateObject(kTableObjects, scene, kSceneFieldObjects);
      TNarravelleObject action = game.CreateObject(kTableActions, object, kObjectFieldActions);
      action.SetLink(kActionFieldCommand, buttons[next % buttons.size()], false);
      for (int32_t p = 0; p < kPartsPerAction; ++p) {
        TNarravelleObject part = game.CreateObject(kTableActionParts, action, kActionFieldParts);
        const bool showsInterface = p == 0;
        part.SetInt(kActionPartFieldCommand, showsInterface ? 56 : 45, kSetModeQuiet);
        part.SetLink(kActionPartFieldObject1,
                     showsInterface ? interfaces[next % interfaces.size()] : buttons[next % buttons.size()], false);
        ++next;
      }
    }
  }
  TXMLStringWriter writer;
  game.Save(false, writer, nullptr);
  std::string document(reinterpret_cast<const char*>(writer.GetBuffer().GetData()), writer.GetBuffer().GetLength());
  const std::string version = " T17=\"";
  // The first match is the one rewritten. Adding the pattern's length puts begin on the first
  // digit, and the replacement runs up to the closing quote, so the old number may have any
  // length.
  const size_t begin = document.find(version) + version.size();
  document.replace(begin, document.find('"', begin) - begin, std::to_string(kFileVersion));
  FILE* out = std::fopen(path.c_str(), "wb");
  const bool written = out != nullptr && std::fwrite(document.data(), 1, document.size(), out) == document.size();
  if (out != nullptr) std::fclose(out);
  return written;
}

// The statics build the project on the first call only and remove the file at normal exit. The
// file is declared first because writing needs its path.
const std::string& ProjectFile() {
  static TTempFile file;
  static const bool written = WriteProject(file.path);
  (void)written;
  return file.path;
}

// Each iteration loads the file (the reference, timed on its own) and then
// times the update; the counter update_per_load is their ratio.
void BM_UpdateVersion113BesideLoad(benchmark::State& state) {
  // Fetched before the loop so that building the project is not timed.
  const std::string& path = ProjectFile();
  TNarravelleGame game;
  double loadSeconds = 0;
  double updateSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The benchmark's timer is paused here, so the load needs a clock of its own.
    const auto loadStart = std::chrono::steady_clock::now();
    const bool loaded = game.Load(wxFileName(path), "", false, kLoadFull, nullptr, nullptr, nullptr);
    loadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count();
    if (!loaded) {
      state.SkipWithError("load failed");
      break;
    }
    state.ResumeTiming();
    const auto updateStart = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(game.UpdateVersion(kFileVersion, true));
    updateSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - updateStart).count();
    // The clean-up after the update is left out of both times. The timer must run again before the
    // iteration ends, since the next one begins by pausing it.
    state.PauseTiming();
    game.SetupTableDescriptions(TNarravelleGame::kCurrentVersion);
    game.DeleteObsoleteValues();
    state.ResumeTiming();
  }
  // Counted after the last update, so these are the converted project's records, not those in the
  // file.
  state.counters["records"] = double(CountRecords(game));
  state.counters["load_ms"] = 1000.0 * loadSeconds / double(state.iterations());
  // A ratio of totals: 2 s of loading and 1 s of updating give 0.5, whatever the number of
  // iterations.
  state.counters["update_per_load"] = loadSeconds > 0 ? updateSeconds / loadSeconds : 0;
}
BENCHMARK(BM_UpdateVersion113BesideLoad)->Unit(benchmark::kMillisecond);

}  // namespace
