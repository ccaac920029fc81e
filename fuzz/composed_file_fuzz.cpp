// The container reader on arbitrary bytes: the directory, then every listed
// entry loaded whole and read through its window, and unscrambled and
// inflated as its flags say, as the player opens the files of a packed game.
// The password is "fuzz"; the seeds are containers made with it.
#include "data/composed_file.h"

#include "data/file.h"
#include "data/memory_buffer.h"
#include "fuzz_input_file.h"

#include <algorithm>
#include <cstdint>

#include <wx/init.h>
#include <wx/log.h>

namespace {

const char kPassword[] = "fuzz";
// Longer inputs add nothing the directory and entry checks do not already
// see, and keep the runs above a thousand a second.
constexpr size_t kMaxInput = 64 * 1024;
constexpr int kMaxEntries = 64;
// Entries inflated: larger original sizes are checked the same way, only slower.
constexpr uint32_t kMaxInflated = 1024 * 1024;

TFuzzInputFile* g_input = nullptr;

void ReadEntryWindow(const TComposedFile& container, int index) {
  TFile file;
  if (!container.OpenEntry(file, wxFileName("entry.png"), index)) {
    return;
  }
  TMemoryBuffer stored;
  file.ReadToBuffer(stored, 0);
  if (file.IsScrambled() && !stored.Decrypt(file.GetPassword())) {
    return;
  }
  if (file.IsCompressed() && file.GetOriginalSize() <= kMaxInflated) {
    stored.Deompress(file.GetOriginalSize());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  static wxInitializer initializer;
  static TFuzzInputFile input("nar_container_fuzz");
  g_input = &input;
  wxLog::EnableLogging(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput || !g_input->Write(data, size)) {
    return 0;
  }
  TComposedFile container;
  if (!container.Open(wxFileName(g_input->GetPath()), kPassword, -1)) {
    return 0;
  }
  const int count = std::min(container.GetEntryCount(), kMaxEntries);
  for (int index = -1; index <= count; ++index) {
    TMemoryFile memoryFile;
    container.ReadEntry(memoryFile, wxFileName("entry.ned"), index);
    ReadEntryWindow(container, index);
  }
  return 0;
}
