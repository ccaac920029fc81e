// A project file of arbitrary content loaded through the game project's
// LoadProject, so that whatever the reader accepts also passes the version
// update (older files take the conversion steps). The first byte chooses the
// load: even, one full load; odd, the player's start load and then the rest.
// The rest is the project document, stored as a plain file.
#include "data/narravelle.h"
#include "data/table_description.h"
#include "data/utilities.h"
#include "schema/narravelle_game.h"
#include "schema/table_schemas.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

// A file of this process in memory-backed storage when there is one,
// removed when the process ends.
struct TInputFile {
  std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/nar_update_fuzz_" +
                     std::to_string(getpid()) + ".ned";
  ~TInputFile() { unlink(path.c_str()); }
};

TInputFile* g_input = nullptr;

bool WriteInput(const uint8_t* data, size_t size) {
  FILE* out = std::fopen(g_input->path.c_str(), "wb");
  if (out == nullptr) {
    return false;
  }
  const bool written = std::fwrite(data, 1, size, out) == size;
  std::fclose(out);
  return written;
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
  if (size < 1 || !WriteInput(data + 1, size - 1)) {
    return 0;
  }
  const wxFileName file(g_input->path);
  // One game for every run, a new project at the start of each: constructing
  // the game and its tables for each input took most of the time.
  static TNarravelleGame game;
  if ((data[0] & 1) == 0) {
    game.LoadProject(file, "", kLoadFull, true, nullptr, nullptr);
  } else if (game.Load(file, "", false, kLoadQuick, nullptr, nullptr, nullptr)) {
    game.LoadProject(file, "", kLoadRest, true, nullptr, nullptr);
  }
  // The schema is process-wide: a start load alone may leave an older one.
  if (GetGameTableDescription().GetFileVersion() != TNarravelleGame::kCurrentVersion) {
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
