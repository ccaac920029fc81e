// The player's start on a downloaded game: the game control pre-loads the
// input as the game file (the game record, the side containers it names) and
// then loads the whole game (the rest of the project, the game size, the
// language), without a window. The first byte chooses the kind of game file
// (even: a packed game ".nar", odd: a plain project ".ned"); the rest is the
// file.
#include "app/game_control.h"
#include "data/utilities.h"
#include "mmedialib/audio_device.h"
#include "mmedialib/sound_audiere.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

// Inputs above this add records and sounds, not structure; the demo's packed
// game fits.
constexpr size_t kMaxInput = 192 * 1024;

// The game file of this process, named with the extension the player looks
// at, in memory-backed storage when there is one.
struct TGameFile {
  explicit TGameFile(const char* extension)
      : path(std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/nar_game_start_fuzz_" +
             std::to_string(getpid()) + extension) {}
  ~TGameFile() { unlink(path.c_str()); }
  bool Write(const uint8_t* data, size_t size) const {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
      return false;
    }
    const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && written;
  }
  std::string path;
};

TGameFile* g_packed = nullptr;
TGameFile* g_plain = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  static wxInitializer initializer;
  static TGameFile packed(".nar");
  static TGameFile plain(".ned");
  g_packed = &packed;
  g_plain = &plain;
  wxLog::EnableLogging(false);
  SetPrepareTables(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) {
    return 0;
  }
  const TGameFile& file = (data[0] & 1) == 0 ? *g_packed : *g_plain;
  if (!file.Write(data + 1, size - 1)) {
    return 0;
  }
  // A sound system without a device: opening one per input only slows the run.
  THGameControl control(std::make_unique<TSoundAudiere>([] { return std::unique_ptr<TAudioDevice>(); }));
  wxString gameFile = wxString::FromUTF8(file.path.c_str());
  wxString password;
  if (control.PreLoad(gameFile, password, true)) {
    control.LoadGame(gameFile, password, wxString());
  }
  return 0;
}
