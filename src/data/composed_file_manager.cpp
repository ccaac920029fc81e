// The registry of a running game's containers: opening the main, side and savegame containers, parsing path codes,
// opening entries by name, and the private temporary directory.
#include "data/composed_file_manager.h"

#include "data/composed_file.h"
#include "data/file.h"
#include "data/memory_buffer.h"
#include "platform/game_path.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <wx/ffile.h>
#include <wx/log.h>

namespace {

// Length of the path-code tail "#k#ccc#eeeee#" at the end of an extension.
constexpr size_t kPathCodeTailLength = 13;

// State shared by the container functions below. A fresh instance stands for "no game": the packed
// flag is off and the side lists are empty, which is why closing a game is one assignment.
// GetContainer resolves path codes to these members, while videoBase is just a path from which
// GetVideoFileName builds names.
struct TRegistry {
  TComposedFile main;
  bool packedGame = false;
  // Numbered side containers of the kinds s, c and i, in this order.
  std::vector<TComposedFile> side[3];
  TComposedFile sideO;
  TComposedFile savegame;
  wxFileName videoBase;
};

// A function-local static is built on the first call, so the registry does not depend on the
// initialization order of other globals.
TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

// Null for a kind without a numbered list. Both callers dereference the result unchecked, so they
// must pass s, c or i.
std::vector<TComposedFile>* GetSideContainers(int kind) {
  switch (kind) {
    case kContainerSideS:
      return &Registry().side[0];
    case kContainerSideC:
      return &Registry().side[1];
    case kContainerSideI:
      return &Registry().side[2];
    default:
      return nullptr;
  }
}

// Replaces the whole list of the kind, so pointers GetContainer gave into the old list are invalid
// afterwards. The results of Open are ignored: a container that fails still takes up its position,
// and the indices of those after it stay right.
void OpenSideContainers(int kind, int count, const wxFileName& path, const wxString& password) {
  // A count of 0 or below is how projects say "none" (-1 is the start value
  // of the field); only a count past what path codes address is a mistake.
  int bounded = std::clamp(count, 0, TComposedFileManager::kMaxSideContainers);
  if (count > TComposedFileManager::kMaxSideContainers) {
    wxLogWarning("Container count %d of kind '%c' is outside 0 to %d; %d are used.", count,
                 GetContainerKindLetter(kind), TComposedFileManager::kMaxSideContainers, bounded);
  }
  std::vector<TComposedFile>& containers = *GetSideContainers(kind);
  containers.clear();
  containers.resize(bounded);
  // A lone container is opened under the path as given, without a number. With a count of 2, the
  // extension qs becomes qs000 and qs001.
  if (bounded == 1) {
    containers[0].Open(path, password, -1);
    return;
  }
  for (int k = 0; k < bounded; ++k) {
    containers[k].Open(path, password, k);
  }
}

// A complete decimal number with an optional leading "-".
bool ParseDecimal(const wxString& text, int& value) {
  size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  if (start == text.length()) {
    return false;
  }
  // Gives -1 for "-01" and 17 for "00017". Callers pass at most five characters, so the number
  // stays within 99999 and cannot overflow. The output value is written only on success.
  int number = 0;
  for (size_t i = start; i < text.length(); ++i) {
    if (text[i] < '0' || text[i] > '9') {
      return false;
    }
    number = number * 10 + int(text[i] - '0');
  }
  value = start == 1 ? -number : number;
  return true;
}

// The private temporary directory and the files made in it. The directory is
// removed by the process that made it, not by forked children.
struct TTempFiles {
  std::string directory;
  pid_t owner = 0;
  // Full paths for DeleteTempFiles; the destructor does not use them but scans the directory, so
  // it also removes files whose record was dropped.
  std::vector<wxString> files;

  // A forked child inherits this object and may run the destructor at its own exit; the process id
  // check keeps it from deleting files the parent still uses.
  ~TTempFiles() {
    if (directory.empty() || owner != getpid()) {
      return;
    }
    if (DIR* dir = opendir(directory.c_str())) {
      while (dirent* item = readdir(dir)) {
        std::string name = item->d_name;
        if (name != "." && name != "..") {
          // Flags of 0 remove files but not subdirectories; a subdirectory would therefore make
          // the rmdir below fail and the directory stay.
          unlinkat(dirfd(dir), name.c_str(), 0);
        }
      }
      closedir(dir);
    }
    rmdir(directory.c_str());
  }
};

TTempFiles& TempFiles() {
  static TTempFiles tempFiles;
  return tempFiles;
}

}  // namespace

bool TComposedFileManager::IsComposedFile(const wxFileName& path) {
  wxLogNull quiet;  // a probe: a missing or short file is simply not a container
  TFile file;
  uint8_t magic[4];
  // The order of the conditions matters: the array is uninitialized and may be looked at only
  // after all four bytes have arrived.
  return file.OpenWindow(path, wxString(), 0, 4) && file.Read(magic, 4) == 4 && magic[0] == 'N' && magic[1] == 'A' &&
         magic[2] == 'R' && magic[3] == '3';
}

bool TComposedFileManager::InitMainContainer(const wxFileName& gameFile, const wxString& password) {
  wxFileName absolute = gameFile;
  // Made absolute first, so that the game directory does not shift with a later change of the
  // working directory.
  absolute.MakeAbsolute();
  SetGameDirectory(absolute.GetPath());
  // Decided by the magic alone and before Open, so the flag stays true for a packed file whose
  // directory cannot be read.
  Registry().packedGame = IsComposedFile(gameFile);
  return Registry().main.Open(gameFile, password, -1);
}

void TComposedFileManager::CloseGameContainers() { Registry() = TRegistry(); }

bool TComposedFileManager::IsPackedGame() { return Registry().packedGame; }

TComposedFile& TComposedFileManager::GetMainContainer() { return Registry().main; }

void TComposedFileManager::InitContainers(const wxString& password, int oCount, const wxFileName& oPath, int sCount,
                                          const wxFileName& sPath, int cCount, const wxFileName& cPath, int iCount,
                                          const wxFileName& iPath, int videoCount, const wxFileName& videoPath) {
  TRegistry& registry = Registry();
  // Relies on InitMainContainer having run before, since that sets the flag.
  if (!registry.packedGame) {
    return;
  }
  // There is a single container of kind o, so a count above 1 opens no more than a count of 1.
  if (oCount > 0) {
    registry.sideO.Open(oPath, password, -1);
  }
  OpenSideContainers(kContainerSideS, sCount, sPath, password);
  OpenSideContainers(kContainerSideC, cCount, cPath, password);
  OpenSideContainers(kContainerSideI, iCount, iPath, password);
  if (videoCount > 0) {
    registry.videoBase = videoPath;
  }
}

// The main, o and savegame containers stay open to path codes; codes of the kinds s, c and i give
// null from here on.
void TComposedFileManager::FreeContainers() {
  for (std::vector<TComposedFile>& containers : Registry().side) {
    containers.clear();
  }
}

bool TComposedFileManager::OpenSavegameContainer(const wxFileName& path, const wxString& password) {
  return Registry().savegame.Open(path, password, -1);
}

bool TComposedFileManager::ParsePathCode(const wxFileName& name, TPathCode& parsed) {
  wxString extension = name.GetExt();
  size_t length = extension.length();
  if (length < kPathCodeTailLength || extension[length - 1] != '#' || extension[length - kPathCodeTailLength] != '#') {
    return false;
  }
  // For the extension "png#s#002#00017#" of length 16, the tail starts at 3, the kind letter is at
  // 4, the container index "002" at 6 and the entry index "00017" at 10. The output is filled only
  // after all three parts have parsed, so a failure leaves it as it was.
  int kind = GetContainerKind(extension[length - 12]);
  int containerIndex;
  int entryIndex;
  if (kind < 0 || !ParseDecimal(extension.Mid(length - 10, 3), containerIndex) ||
      !ParseDecimal(extension.Mid(length - 6, 5), entryIndex)) {
    return false;
  }
  parsed.kind = kind;
  parsed.containerIndex = containerIndex;
  parsed.entryIndex = entryIndex;
  return true;
}

TComposedFile* TComposedFileManager::GetContainer(const TPathCode& parsed) {
  TRegistry& registry = Registry();
  switch (parsed.kind) {
    case kContainerMain:
      return &registry.main;
    case kContainerSavegame:
      return &registry.savegame;
    case kContainerSideO:
      return &registry.sideO;
    case kContainerSideS:
    case kContainerSideC:
    case kContainerSideI: {
      std::vector<TComposedFile>& containers = *GetSideContainers(parsed.kind);
      int count = static_cast<int>(containers.size());
      if (parsed.containerIndex >= 0 && parsed.containerIndex < count) {
        return &containers[parsed.containerIndex];
      }
      // Index -1 means "the only one", so with several containers it is ambiguous and gives null.
      // A lone container can be reached by 0 as well as by -1.
      return parsed.containerIndex == -1 && count == 1 ? &containers[0] : nullptr;
    }
    default:
      return nullptr;
  }
}

bool TComposedFileManager::Open(TFile& file, const wxFileName& name) {
  TPathCode code;
  if (ParsePathCode(name, code)) {
    TComposedFile* container = GetContainer(code);
    // A name that parses as a path code is not tried as a disk file, even when its container does
    // not exist.
    return container != nullptr && container->OpenEntry(file, name, code.entryIndex);
  }
  // A disk file is stored as it is: flags left from an entry read earlier
  // through the same TFile must not make a reader transform it.
  file.SetFlags(0);
  file.SetOriginalSize(0);
  file.SetRequestedName(name);
  return file.Open(name);
}

bool TComposedFileManager::LoadMemoryFile(TMemoryFile& memoryFile, const wxFileName& name) {
  TPathCode code;
  if (ParsePathCode(name, code)) {
    TComposedFile* container = GetContainer(code);
    return container != nullptr && container->ReadEntry(memoryFile, name, code.entryIndex);
  }
  wxString fullPath = name.GetFullPath();
  TFile file;
  if (!file.Open(name)) {
    wxLogError("Could not open file '%s'", fullPath);
    return false;
  }
  memoryFile.Free();
  int64_t length = file.GetWindowLength();
  // The limit is checked before the cast, which would otherwise cut a length beyond 32 bits down
  // to a small, wrong one.
  if (length > int64_t(TMemoryFile::kMaxSize) || !memoryFile.Allocate(static_cast<uint32_t>(length))) {
    wxLogError("Memory for memory file '%s' with length %lld could not be reserved", fullPath,
               static_cast<long long>(length));
    return false;
  }
  uint8_t* data = memoryFile.GetBuffer();
  int64_t count = 0;
  // A read may deliver less than asked for, so it repeats until the length is reached; a read of 0
  // bytes ends it, and the partial content is then freed.
  while (count < length) {
    size_t got = file.Read(data + count, static_cast<size_t>(length - count));
    if (got == 0) {
      break;
    }
    count += static_cast<int64_t>(got);
  }
  file.Close();
  if (count < length) {
    memoryFile.Free();
    return false;
  }
  return true;
}

bool TComposedFileManager::ExtractToTempFile(const wxFileName& pathCode, const wxFileName& nameSource,
                                             wxFileName& outPath) {
  TPathCode code;
  if (!ParsePathCode(pathCode, code)) {
    return false;
  }
  TComposedFile* container = GetContainer(code);
  return container != nullptr &&
         container->ExtractEntry(code.entryIndex, outPath, nameSource.GetName(), nameSource.GetExt());
}

bool TComposedFileManager::GetVideoFileName(const wxFileName& pathCode, wxFileName& outPath) {
  TPathCode code;
  if (!ParsePathCode(pathCode, code) || code.kind != kContainerVideo || code.containerIndex < 0) {
    return false;
  }
  outPath = Registry().videoBase;
  // SetExt replaces the extension of the base path: container index 7 gives "qv007". The entry
  // index plays no part, and the file is not checked for existence.
  outPath.SetExt(wxString::Format("qv%03d", code.containerIndex));
  return true;
}

bool ScrambleFileStart(const wxFileName& path, const wxString& password) {
  wxFFile file;
  if (!file.Open(path.GetFullPath(), "r+b")) {
    return false;
  }
  uint8_t start[300];
  size_t count = file.Read(start, sizeof(start));
  if (count == 0) {
    return false;
  }
  ScrambleData(start, count, password);
  // The seek goes back over the bytes just read; C streams also require a reposition between
  // reading and writing. A file shorter than 300 bytes gets back exactly the count that was read,
  // so its length does not change.
  bool ok = file.Seek(0) && file.Write(start, count) == count && file.Flush() && !file.Error();
  // The close comes first in the condition so that it runs even after a failed write.
  return CloseStreamOnce(file) && ok;
}

wxFileName MakeTempFileName(const wxString& name, const wxString& extension) {
  TTempFiles& tempFiles = TempFiles();
  if (tempFiles.directory.empty()) {
    // A directory of our own (mkdtemp makes it 0700) so that the fixed names
    // below cannot be taken over or read by another user of the shared one.
    wxString base = wxFileName::GetTempDir();
    std::string pattern = std::string(base.fn_str()) + "/narravelle-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      wxLogSysError("can't create a temporary directory in '%s'", base);
      return wxFileName();
    }
    // Stored only after success, so a failed attempt is repeated at the next call. By now mkdtemp
    // has replaced the X characters in the pattern with the real name.
    tempFiles.directory = pattern;
    tempFiles.owner = getpid();
  }
  wxFileName result(wxString(tempFiles.directory.c_str(), wxConvFile), name, extension);
  tempFiles.files.push_back(result.GetFullPath());
  return result;
}

void DeleteTempFiles() {
  TTempFiles& tempFiles = TempFiles();
  for (const wxString& path : tempFiles.files) {
    // The directory itself is kept, so later temporary names go on using it.
    unlink(path.fn_str());
  }
  tempFiles.files.clear();
}
