// The project reader fed with arbitrary bytes, loading into the game project
// as the player does. The first byte chooses how the rest is stored (bit 0
// scrambled, bit 1 chunked), whether it is read as a savegame (bit 2) and the
// load kind (bits 3 and 4: 0 start, 1 start then rest, 2 or 3 full); the rest is
// the file.
#include "data/composed_file_manager.h"
#include "data/file.h"
#include "data/memory_buffer.h"
#include "data/utilities.h"
#include "schema/narravelle_game.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

// A file of this process in memory-backed storage when there is one,
// removed when the process ends.
struct TInputFile {
  std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/nar_reader_fuzz_" +
                     std::to_string(getpid()) + ".ned";
  ~TInputFile() { unlink(path.c_str()); }
};

TInputFile* g_input = nullptr;

const char kPassword[] = "fuzz";
// Longer inputs add no structure, only records, and this keeps the runs
// above a thousand a second; the seeds cut large projects into one table each.
constexpr size_t kMaxInput = 8 * 1024;

void PutBE(std::vector<uint8_t>& bytes, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(v >> shift));
}

// The input as the one entry of a savegame container, stored with the flags,
// so that it reaches the reader as the player's files do.
bool WriteContainer(const uint8_t* data, size_t size, uint32_t flags) {
  std::vector<uint8_t> bytes = {'N', 'A', 'R', '3'};
  PutBE(bytes, 1);
  std::vector<uint8_t> directory = {'H', 'D', 'R'};
  for (uint32_t v : {0u, uint32_t(size), uint32_t(size), flags}) PutBE(directory, v);
  directory.insert(directory.end(), {'E', 'N', 'D'});
  ScrambleData(directory.data(), directory.size(), kPassword);
  bytes.insert(bytes.end(), directory.begin(), directory.end());
  bytes.insert(bytes.end(), data, data + size);
  FILE* out = std::fopen(g_input->path.c_str(), "wb");
  if (out == nullptr) {
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  std::fclose(out);
  return written && TComposedFileManager::OpenSavegameContainer(wxFileName(g_input->path), kPassword);
}

bool LoadEntry(TNarravelleGame& game, bool savegame, int32_t loadKind, int32_t& version) {
  return game.Load(wxFileName("input.ned#g#-01#00000#"), kPassword, savegame, loadKind, &version, nullptr, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  static wxInitializer initializer;
  static TInputFile input;
  g_input = &input;
  wxLog::EnableLogging(false);
  SetPrepareTables(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) {
    return 0;
  }
  const uint8_t control = data[0];
  const uint32_t flags = ((control & 1) != 0 ? kEntryFlagScrambled : 0) | ((control & 2) != 0 ? kEntryFlagChunked : 0);
  if (!WriteContainer(data + 1, size - 1, flags)) {
    return 0;
  }
  const bool savegame = (control & 4) != 0;
  // One game for every run, a new project at the start of each: building the
  // 36 tables anew took a quarter of the time.
  static TNarravelleGame game;
  int32_t version = TNarravelleGame::kCurrentVersion;
  switch ((control >> 3) & 3) {
    case 0:
      LoadEntry(game, savegame, kLoadQuick, version);
      break;
    case 1:
      if (LoadEntry(game, savegame, kLoadQuick, version)) {
        LoadEntry(game, savegame, kLoadRest, version);
      }
      break;
    default:
      LoadEntry(game, savegame, kLoadFull, version);
      break;
  }
  // The schema is process-wide: put it back for the next input.
  if (version != TNarravelleGame::kCurrentVersion) {
    game.SetupTableDescriptions(TNarravelleGame::kCurrentVersion);
    game.DeleteObsoleteValues();
  }
  // Made new here rather than before the next input, as the player makes a
  // new project: an input then ends holding about the blocks the one before
  // held, and libFuzzer seldom runs it a second time to look for a leak (it
  // did for each input that left more records than the one before, up to a
  // fifth of the time). A fault in freeing the records is found here, with
  // the input that made them.
  game.Reset();
  game.InitNewProject();
  return 0;
}
