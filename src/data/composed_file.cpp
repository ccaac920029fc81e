// A composed container's reading and building: the scrambled directory, entry windows, extraction, adding files and
// buffers, and writing the container out.
#include "data/composed_file.h"

#include "data/composed_file_manager.h"
#include "data/file.h"
#include "data/memory_buffer.h"
#include "data/utilities.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <wx/log.h>

namespace {

// Reads and builds containers: an 8-byte head with magic and entry count, a directory scrambled
// with the password, then the entries' bytes. Open fills m_entries from the directory, and
// OpenEntry, ReadEntry and ExtractEntry all go through OpenWholeEntry, which refuses an entry cut
// off by the end of the file. To build one, Init empties the list, AddFile and AddBuffer record
// entries and hand back path codes, and Write copies the data and fills in the directory last.
// Offsets in m_entries count from the start of the file after reading, but from the start of the
// data after writing.
constexpr char kKindLetters[] = "qscmgio";
constexpr uint8_t kMagic[4] = {'N', 'A', 'R', '3'};
constexpr uint32_t kHeadSize = 8;
// One directory record is four big-endian 32-bit values: offset, stored size, original size and
// flags.
constexpr uint32_t kRecordSize = 16;

// The 6 extra bytes are the markers "HDR" and "END" around the records: two entries take 2 * 16 +
// 6 = 38 bytes.
uint64_t DirectorySize(uint64_t count) { return count * kRecordSize + 6; }

void PutUInt32BE(uint8_t* b, uint32_t v) {
  b[0] = uint8_t(v >> 24);
  b[1] = uint8_t(v >> 16);
  b[2] = uint8_t(v >> 8);
  b[3] = uint8_t(v);
}

// The source name with "%s#%c#%03d#%05d#" as its extension: its own extension
// followed by the kind letter, container index and entry index.
wxFileName MakePathCode(const wxFileName& source, int kind, int containerIndex, int entryIndex) {
  wxFileName code = source;
  // "png" with kind 3, container 2 and entry 17 becomes "png#m#002#00017#".
  code.SetExt(
      wxString::Format("%s#%c#%03d#%05d#", source.GetExt(), GetContainerKindLetter(kind), containerIndex, entryIndex));
  return code;
}

}  // namespace

char GetContainerKindLetter(int kind) { return kind >= 0 && kind < 7 ? kKindLetters[kind] : '?'; }

// The reverse of GetContainerKindLetter. The match is case-sensitive, and an unknown letter gives
// -1.
int GetContainerKind(wxUniChar letter) {
  for (int kind = 0; kind < 7; ++kind) {
    if (letter == wxUniChar(kKindLetters[kind])) {
      return kind;
    }
  }
  return -1;
}

// An index of 0 or more is appended to the extension with three digits, so "qs" with index 4 opens
// "qs004", the form GetWritePath produces. A negative index leaves the path alone.
bool TComposedFile::Open(const wxFileName& path, const wxString& password, int index) {
  m_path = path;
  m_password = password;
  if (index >= 0) {
    m_path.SetExt(m_path.GetExt() + wxString::Format("%03d", index));
  }
  return ReadHeader();
}

bool TComposedFile::ReadHeader() {
  // Emptied first, so after a failed read the container has no entries instead of those of an
  // earlier file.
  m_entries.clear();
  wxString fullPath = m_path.GetFullPath();
  TFile file;
  if (!file.Open(m_path)) {
    wxLogError("Failed to initialize the composed file '%s'.", fullPath);
    return false;
  }
  uint8_t head[kHeadSize];
  if (file.Read(head, kHeadSize) != kHeadSize || std::memcmp(head, kMagic, 4) != 0) {
    wxLogError("%s", "The file " + fullPath + " is not a composed file.");
    return false;
  }
  // The count is bounded before anything is allocated for the directory.
  uint32_t count = ReadUInt32BE(head + 4);
  if (count > kMaxContainerEntries) {
    wxLogError("Failed to initialize the composed file '%s'.", fullPath);
    return false;
  }
  std::vector<uint8_t> block(DirectorySize(count));
  if (file.Read(block.data(), block.size()) != block.size()) {
    wxLogError("Failed to initialize the composed file '%s'. Invalid header.", fullPath);
    return false;
  }
  // The same call scrambles the directory in Write, so applying it again restores the block. A
  // password that does not fit garbles the markers checked next.
  ScrambleData(block.data(), block.size(), m_password);
  if (std::memcmp(block.data(), "HDR", 3) != 0 || std::memcmp(block.data() + 3 + count * kRecordSize, "END", 3) != 0) {
    wxLogError("Failed to initialize the composed file '%s'. Invalid header.", fullPath);
    return false;
  }
  m_fileLength = uint64_t(file.GetWindowLength());
  uint64_t dataStart = kHeadSize + block.size();
  m_entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* record = block.data() + 3 + i * kRecordSize;
    TComposedFileEntry entry;
    // Stored offsets count from the first data byte. With two entries the data starts at 8 + 38 =
    // 46, so a stored offset of 100 becomes 146. The 64-bit sum cannot wrap.
    entry.offset = dataStart + ReadUInt32BE(record);
    entry.storedSize = ReadUInt32BE(record + 4);
    entry.originalSize = ReadUInt32BE(record + 8);
    entry.flags = ReadUInt32BE(record + 12);
    m_entries.push_back(entry);
  }
  return true;
}

const TComposedFileEntry* TComposedFile::GetEntry(int index) const {
  return index >= 0 && index < GetEntryCount() ? &m_entries[index] : nullptr;
}

// How many bytes of the entry lie past the end of the file. In a file of 1000 bytes, an entry at
// 900 with 300 bytes lacks 200; one at 1100 with 100 bytes lacks all 100, because the larger of
// the two starts is subtracted. An unknown index gives 0.
uint64_t TComposedFile::GetMissingBytes(int index) const {
  const TComposedFileEntry* entry = GetEntry(index);
  if (entry == nullptr) {
    return 0;
  }
  const uint64_t end = entry->offset + entry->storedSize;
  return end > m_fileLength ? end - std::max(entry->offset, m_fileLength) : 0;
}

bool TComposedFile::OpenWholeEntry(TFile& file, int index) const {
  const TComposedFileEntry* entry = GetEntry(index);
  if (entry == nullptr || !file.OpenWindow(m_path, m_password, entry->offset, entry->storedSize)) {
    return false;
  }
  // The window stops at the end of the file; what it lacks never arrived.
  const uint64_t present = uint64_t(std::max<int64_t>(file.GetWindowLength(), 0));
  if (present < entry->storedSize) {
    wxLogError("Entry %d of the composed file '%s' lacks %llu of its %u bytes: the file ends before it.", index,
               m_path.GetFullPath(), static_cast<unsigned long long>(entry->storedSize - present), entry->storedSize);
    // Closed so that the caller is not left holding a window on a partial entry.
    file.Close();
    return false;
  }
  return true;
}

bool TComposedFile::OpenEntry(TFile& file, const wxFileName& requestedName, int index) const {
  if (!OpenWholeEntry(file, index)) {
    return false;
  }
  const TComposedFileEntry* entry = GetEntry(index);
  file.SetFlags(entry->flags);
  file.SetOriginalSize(entry->originalSize);
  file.SetRequestedName(requestedName);
  return true;
}

// Fills the buffer with exactly storedSize bytes and, unlike OpenEntry, hands the file neither the
// entry's flags nor its original size. An unknown index returns before the buffer is touched;
// after that the old contents are gone even if the read fails.
bool TComposedFile::ReadEntry(TMemoryFile& memoryFile, const wxFileName& requestedName, int index) const {
  const TComposedFileEntry* entry = GetEntry(index);
  if (entry == nullptr) {
    return false;
  }
  memoryFile.Free();
  TFile file;
  // An entry reaching past the end of the file cannot arrive whole; nothing
  // is reserved for it.
  if (!OpenWholeEntry(file, index)) {
    return false;
  }
  if (!memoryFile.Allocate(entry->storedSize)) {
    wxLogError("Memory for memory file %s with length %d could not be reserved", requestedName.GetFullPath(),
               int(entry->storedSize));
    return false;
  }
  uint8_t* data = memoryFile.GetBuffer();
  uint32_t count = 0;
  // A read may deliver less than was asked for, so it is repeated until the entry is complete or
  // nothing more comes.
  while (count < entry->storedSize) {
    size_t got = file.Read(data + count, entry->storedSize - count);
    if (got == 0) {
      break;
    }
    count += static_cast<uint32_t>(got);
  }
  if (count < entry->storedSize) {
    memoryFile.Free();
    return false;
  }
  return true;
}

bool TComposedFile::ExtractEntry(int index, wxFileName& outPath, const wxString& name,
                                 const wxString& extension) const {
  TFile file;
  if (!OpenWholeEntry(file, index)) {
    return false;
  }
  file.SetFlags(GetEntry(index)->flags);
  // The name is set before the extraction runs, so outPath can hold a path even when the result is
  // false.
  outPath = MakeTempFileName(name, extension);
  return outPath.IsOk() && file.ExtractTo(outPath);
}

// Has to come before the entries are added, since kind and container index go into each path code
// and the kind also decides the extension in GetWritePath.
void TComposedFile::Init(int containerIndex, int kind, bool writeHeader) {
  m_entries.clear();
  m_containerIndex = containerIndex;
  m_kind = kind;
  m_writeHeader = writeHeader;
}

int TComposedFile::FindEntry(const wxString& nameText) const {
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].nameText == nameText) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Records the file without copying it: it is opened here only to check and measure it, and Write
// reads it again by name, so it must still exist then. With reuse, a path already listed gives
// back its earlier index, and the flags passed this time are ignored. An empty path or one without
// a name is recorded with size 0, unopened.
bool TComposedFile::AddFile(const wxFileName& source, wxFileName& outPathCode, uint32_t flags, bool reuse) {
  wxString fullPath = source.GetFullPath();
  int index = reuse ? FindEntry(fullPath) : -1;
  if (index < 0) {
    TComposedFileEntry entry;
    if (!fullPath.empty() && source.HasName()) {
      TFile file;
      if (!file.Open(source) || file.GetWindowLength() > std::numeric_limits<uint32_t>::max()) {
        wxLogWarning("Failed to load file '%s'. File was not added.", fullPath);
        return false;
      }
      entry.storedSize = static_cast<uint32_t>(file.GetWindowLength());
    }
    entry.name = source;
    entry.nameText = fullPath;
    entry.flags = flags;
    index = GetEntryCount();
    m_entries.push_back(entry);
  }
  outPathCode = MakePathCode(source, m_kind, m_containerIndex, index);
  return true;
}

bool TComposedFile::AddBuffer(TMemoryBuffer& buffer, const wxFileName& name, wxFileName& outPathCode, uint32_t flags) {
  TComposedFileEntry entry;
  entry.name = name;
  entry.nameText = name.GetFullPath();
  // Only the address is kept, so the buffer must outlive the call to Write.
  entry.sourceBuffer = &buffer;
  entry.storedSize = buffer.GetLength();
  // The directory tells readers only what was done to the bytes.
  entry.flags = flags & (kEntryFlagCompressed | kEntryFlagScrambled);
  outPathCode = MakePathCode(name, m_kind, m_containerIndex, GetEntryCount());
  m_entries.push_back(entry);
  return true;
}

// The main container and the "qo" kind carry no index. The others add it with three digits if it
// is not negative: kind letter "s" with index 4 gives "qs004". An unlisted kind keeps the
// extension it came with.
wxFileName TComposedFile::GetWritePath(const wxFileName& path) const {
  wxFileName target = path;
  wxString extension;
  switch (m_kind) {
    case kContainerMain:
      target.SetExt("nar");
      return target;
    case kContainerSideO:
      target.SetExt("qo");
      return target;
    case kContainerVideo:
      extension = "qv";
      break;
    case kContainerSideS:
    case kContainerSideC:
    case kContainerSideI:
      extension = wxString("q") + GetContainerKindLetter(m_kind);
      break;
    default:
      return target;
  }
  if (m_containerIndex >= 0) {
    extension += wxString::Format("%03d", m_containerIndex);
  }
  target.SetExt(extension);
  return target;
}

bool TComposedFile::ScramblePNGSize(TFile& file, const TComposedFileEntry& entry, uint64_t start) const {
  TFile png;
  uint32_t width;
  uint32_t height;
  // In a PNG, width and height are the big-endian values at bytes 16 to 23, after the 8-byte
  // signature and the length and type of the first chunk; hence the minimum of 24 bytes.
  if (entry.storedSize < 24 || !png.Open(entry.name) || !png.Seek(16, 0) || !png.ReadUInt32BE(width) ||
      !png.ReadUInt32BE(height)) {
    return false;
  }
  uint8_t size[8];
  PutUInt32BE(size, width);
  PutUInt32BE(size + 4, height);
  // The key is the source's name without directory and extension, not the container's password.
  ScrambleData(size, sizeof(size), entry.name.GetName());
  // Output failures show in the file's error state, which Write checks.
  file.Seek(int64_t(start) + 16, 0);
  file.Write(size, sizeof(size));
  // Back to the end of the entry, so that the next one is appended rather than written over this
  // one.
  file.Seek(int64_t(start) + entry.storedSize, 0);
  return true;
}

// Builds the container in a file beside the target and commits it only at the end, so an early
// return leaves an existing target as it was. False can also mean that the container was written
// but some entries failed and are empty in it.
bool TComposedFile::Write(const wxFileName& path, const wxString& password, TEntryFailure onEntryFailure) {
  wxFileName target = GetWritePath(path);
  wxString containerPath = target.GetFullPath();
  if (m_writeHeader && m_entries.size() > kMaxContainerEntries) {
    wxLogError("Composed file '%s' cannot hold %d entries.", containerPath, int(m_entries.size()));
    return false;
  }
  TFile file;
  if (!file.CreateBeside(target)) {
    return false;
  }
  uint32_t count = static_cast<uint32_t>(m_entries.size());
  std::vector<uint8_t> directory;
  uint64_t dataStart = 0;
  // Zeros hold the directory's place until sizes and offsets are known. Without a header the file
  // is just the entries back to back, and offsets count from its start.
  if (m_writeHeader) {
    directory.assign(DirectorySize(count), 0);
    dataStart = kHeadSize + directory.size();
    if (file.Write(kMagic, 4) != 4 || !file.WriteUInt32BE(count) ||
        file.Write(directory.data(), directory.size()) != directory.size()) {
      return false;
    }
  }

  bool allEntries = true;
  for (TComposedFileEntry& entry : m_entries) {
    // Offsets come from where the bytes really start, so an entry that failed
    // half-way cannot shift the entries after it.
    uint64_t start = file.GetFilePosition();
    uint32_t addedSize = entry.storedSize;
    uint32_t storedSize = 0;
    bool pasted;
    if (entry.sourceBuffer != nullptr) {
      pasted = file.WriteBufferWithFlags(*entry.sourceBuffer, password, entry.flags, storedSize);
      if (!pasted) {
        wxLogError("Failed to paste data for '%s' into composed file '%s'.", entry.nameText, containerPath);
      }
    } else {
      pasted = file.PasteFile(entry.name, password, entry.flags, storedSize);
      if (!pasted) {
        wxLogError("Failed to paste file '%s' into composed file '%s'.", entry.nameText, containerPath);
      }
    }
    if (file.HasError()) {
      return false;  // the output failed: the old file stays
    }
    uint64_t end = file.GetFilePosition();
    // Offset and stored size are 32-bit in the directory; checking the entry's end covers both.
    if (end - dataStart > std::numeric_limits<uint32_t>::max()) {
      wxLogError("Composed file '%s' is larger than 4 GiB.", containerPath);
      return false;
    }
    entry.offset = start - dataStart;
    if (pasted) {
      // The stored size is what really landed in the file, the original size what was measured
      // when the entry was added: 1000 bytes compressed to 400 give 400 and 1000.
      entry.storedSize = static_cast<uint32_t>(end - start);
      entry.originalSize = addedSize;
    } else {
      if (onEntryFailure == TEntryFailure::kKeepTarget) {
        return false;  // the uncommitted file goes with `file`
      }
      // A failed entry stays in the list with size 0, because removing it would shift the indexes
      // in path codes already handed out.
      entry.storedSize = 0;
      entry.originalSize = 0;
      allEntries = false;
    }
    if (pasted && (entry.flags & kEntryFlagScrambledPNGSize) != 0) {
      if (entry.flags != kEntryFlagScrambledPNGSize || entry.sourceBuffer != nullptr) {
        // Overwriting bytes 16 to 23 of compressed or scrambled data would
        // destroy it; the flag is dropped so no reader misreads the entry.
        wxLogWarning("Flag 0x08 of '%s' ignored: it applies only to PNG files stored without other flags.",
                     entry.nameText);
        entry.flags &= ~kEntryFlagScrambledPNGSize;
      } else if (!ScramblePNGSize(file, entry, start)) {
        wxLogError("Failed to read png file '%s'. Cannot encrypt header of png file in container.", entry.nameText);
        // ScramblePNGSize fails before it writes anything, so the copied size is still plain and
        // the flag must go to match. This alone does not make Write return false.
        entry.flags &= ~kEntryFlagScrambledPNGSize;
      }
    }
  }

  if (m_writeHeader) {
    uint8_t* block = directory.data();
    std::memcpy(block, "HDR", 3);
    for (uint32_t i = 0; i < count; ++i) {
      const TComposedFileEntry& entry = m_entries[i];
      uint8_t* record = block + 3 + i * kRecordSize;
      PutUInt32BE(record, static_cast<uint32_t>(entry.offset));
      PutUInt32BE(record + 4, entry.storedSize);
      PutUInt32BE(record + 8, entry.originalSize);
      PutUInt32BE(record + 12, entry.flags);
    }
    std::memcpy(block + 3 + count * kRecordSize, "END", 3);
    // The markers are scrambled along with the records, which lets ReadHeader use them to check
    // the password.
    ScrambleData(block, directory.size(), password);
    if (!file.Seek(kHeadSize, 0) || file.Write(block, directory.size()) != directory.size()) {
      return false;
    }
  }
  if (!file.CommitTo(target)) {
    return false;
  }
  return allEntries;
}
