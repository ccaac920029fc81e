// The path-code parser on arbitrary text (UTF-8, else one character per
// byte), and what the player does with a parsed code: find its container,
// open its entry in the savegame container registered here, name its video
// file. A code that parses must parse again, to the same values, from the
// form the container writer gives it.
#include "data/composed_file.h"
#include "data/composed_file_manager.h"
#include "data/file.h"
#include "data/memory_buffer.h"
#include "fuzz_input_file.h"

#include <cstdint>
#include <cstdlib>

#include <wx/init.h>
#include <wx/log.h>

namespace {

const char kPassword[] = "fuzz";
// A path longer than this is no path a game holds.
constexpr size_t kMaxInput = 4096;

// A savegame container of two entries, so that codes of kind g reach real
// entry windows.
bool RegisterSavegameContainer(const TFuzzInputFile& file) {
  static TMemoryBuffer first;
  static TMemoryBuffer second;
  first << wxString("<T33 T17=\"154\"/>");
  second << wxString("second entry");
  TComposedFile container;
  container.Init(-1, kContainerSavegame, true);
  wxFileName code;
  container.AddBuffer(first, wxFileName("first.xml"), code, 0);
  container.AddBuffer(second, wxFileName("second.txt"), code, kEntryFlagScrambled);
  const wxFileName path(file.GetPath() + ".sav");
  return container.Write(path, kPassword) && TComposedFileManager::OpenSavegameContainer(path, kPassword);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  static wxInitializer initializer;
  static TFuzzInputFile container("nar_path_code_fuzz");
  wxLog::EnableLogging(false);
  if (!RegisterSavegameContainer(container)) {
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) {
    return 0;
  }
  const char* text = reinterpret_cast<const char*>(data);
  wxString name = wxString::FromUTF8(text, size);
  if (name.empty() && size > 0) {
    name = wxString::From8BitData(text, size);
  }
  const wxFileName path(name);
  TPathCode code;
  if (!TComposedFileManager::ParsePathCode(path, code)) {
    return 0;
  }
  if (code.kind < 0 || GetContainerKindLetter(code.kind) == '?') {
    std::abort();
  }
  const wxString again =
      wxString::Format("x.y#%c#%03d#%05d#", GetContainerKindLetter(code.kind), code.containerIndex, code.entryIndex);
  TPathCode reparsed;
  if (!TComposedFileManager::ParsePathCode(wxFileName(again), reparsed) || reparsed.kind != code.kind ||
      reparsed.containerIndex != code.containerIndex || reparsed.entryIndex != code.entryIndex) {
    std::abort();
  }
  TComposedFileManager::GetContainer(code);
  TFile file;
  if (TComposedFileManager::Open(file, path)) {
    uint8_t bytes[64];
    file.Read(bytes, sizeof(bytes));
  }
  wxFileName video;
  TComposedFileManager::GetVideoFileName(path, video);
  return 0;
}
