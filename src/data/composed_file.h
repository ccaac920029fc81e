// One composed container ("NAR3") with its directory entries, the container kinds and their path-code letters.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

class TFile;
class TMemoryBuffer;
class TMemoryFile;

// Container kinds; each kind has a letter that stands for it in path codes.
constexpr int kContainerMain = 0;      // q: the packed game
constexpr int kContainerSideS = 1;     // s: numbered side containers
constexpr int kContainerSideC = 2;     // c: numbered side containers
constexpr int kContainerVideo = 3;     // m: scrambled video files, not containers
constexpr int kContainerSavegame = 4;  // g: the savegame or bookmark being read
constexpr int kContainerSideI = 5;     // i: numbered side containers
constexpr int kContainerSideO = 6;     // o: the one side container of its kind

// The letter of a kind ('q', 's', 'c', 'm', 'g', 'i', 'o'); '?' for none.
char GetContainerKindLetter(int kind);
// The kind of a letter; -1 for a letter that names no kind.
int GetContainerKind(wxUniChar letter);

// Entries a container may hold: what a five-digit entry index can address.
constexpr uint32_t kMaxContainerEntries = 99999;

// One directory entry of a container; a value copied freely.
struct TComposedFileEntry {
  // The source: the disk file of a file entry, the given name of a buffer
  // entry; empty for entries read from a directory.
  wxFileName name;
  wxString nameText;
  // Source of a buffer entry; owned by the caller, who keeps it alive until
  // Write has run.
  TMemoryBuffer* sourceBuffer = nullptr;
  // Relative to the entry data area while building and writing; from the
  // start of the container file after ReadHeader.
  uint64_t offset = 0;
  uint32_t storedSize = 0;
  uint32_t originalSize = 0;
  uint32_t flags = 0;
};

// One composed container ("NAR3": magic, entry count, scrambled directory,
// entry data). It is either read (Open fills the entries from the directory;
// then any number of entry windows may be opened, each with its own handle)
// or built (Init, AddFile/AddBuffer, Write). Entries are addressed by index.
class TComposedFile {
 public:
  TComposedFile() = default;

  // Remembers path and password and reads the directory. An index of 0 or
  // more is appended to the path's extension in three digits (qs -> qs002).
  bool Open(const wxFileName& path, const wxString& password, int index);
  bool ReadHeader();

  int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
  // The entry at index, null outside 0 to count - 1.
  const TComposedFileEntry* GetEntry(int index) const;
  const wxFileName& GetPath() const { return m_path; }
  int GetKind() const { return m_kind; }

  // Bytes of the entry that lie past the end of the container file (a
  // truncated download); 0 for an entry that is whole or does not exist.
  uint64_t GetMissingBytes(int index) const;

  // The three reads of an entry fail, with a message naming the entry and
  // the bytes missing, when the entry reaches past the end of the file.
  // Opens a read window on the entry's stored bytes with its flags, original
  // size and the container password; the requested name is kept in the file.
  bool OpenEntry(TFile& file, const wxFileName& requestedName, int index) const;
  // Loads the entry's stored bytes as they are; true when all arrived. The
  // memory file is emptied first and stays empty on any failure.
  bool ReadEntry(TMemoryFile& memoryFile, const wxFileName& requestedName, int index) const;
  // Copies the entry's stored bytes into the temporary file name.extension;
  // an existing file of that name is replaced only by a complete copy.
  bool ExtractEntry(int index, wxFileName& outPath, const wxString& name, const wxString& extension) const;

  // Starts building: no entries, the given container index and kind; without
  // the header only the entry data is written.
  void Init(int containerIndex, int kind, bool writeHeader);
  // Index of the first entry whose name text equals the text; -1 for none.
  int FindEntry(const wxString& nameText) const;
  // Adds a disk file (or, with reuse, finds the entry already made for it)
  // and gives the entry's path code.
  bool AddFile(const wxFileName& source, wxFileName& outPathCode, uint32_t flags, bool reuse);
  // Adds a caller's buffer; only the flags 0x01 and 0x02 apply to it, and with
  // them Write changes the buffer in place. Always true.
  bool AddBuffer(TMemoryBuffer& buffer, const wxFileName& name, wxFileName& outPathCode, uint32_t flags);
  // What Write does when an entry cannot be stored.
  enum class TEntryFailure {
    // The container is still written: the entry is listed with sizes 0 and
    // the others stay readable (the tools that build games).
    kWriteOthers,
    // Nothing replaces the target: a file that would lack an entry is worth
    // less than the one it would overwrite (savegames).
    kKeepTarget,
  };

  // Writes the container. The extension comes from the kind (g keeps the
  // path's own). The bytes go to a new file beside the target, which replaces
  // the target only after a complete, checked write; a failed write leaves an
  // existing file as it was and no new file behind. False also when any entry
  // failed; what then reaches the disk is up to onEntryFailure.
  bool Write(const wxFileName& path, const wxString& password,
             TEntryFailure onEntryFailure = TEntryFailure::kWriteOthers);

 private:
  // Opens the window of an existing entry that the file holds whole.
  bool OpenWholeEntry(TFile& file, int index) const;
  wxFileName GetWritePath(const wxFileName& path) const;
  bool ScramblePNGSize(TFile& file, const TComposedFileEntry& entry, uint64_t start) const;

  std::vector<TComposedFileEntry> m_entries;
  wxFileName m_path;
  // Length of the container file when its directory was read.
  uint64_t m_fileLength = 0;
  int m_containerIndex = -1;
  int m_kind = kContainerMain;
  bool m_writeHeader = true;
  wxString m_password;
};
