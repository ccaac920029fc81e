// The player's file access: reading disk files and windows inside them (unscrambling, inflating whole or chunked
// entries), and writing files beside their target and committing them by rename.
#include "data/file.h"

#include "data/memory_buffer.h"
#include "data/utilities.h"
#include "platform/game_path.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/log.h>

namespace {

// Copies and plain pastes move the data in steps of this many bytes; a
// multiple of 16, so a run scrambled step by step matches one scramble.
constexpr size_t kCopyStep = 512 * 1024;

// The rename of a committed file lasts through a power loss only once the
// directory that holds the new name is on the disk too. The file itself is
// in place either way, so a failure here is only a warning.
void SyncDirectoryOf(const wxString& path) {
  const wxString directory = wxFileName(path).GetPath();
  // A bare file name has no directory part, so "." stands in for the current directory.
  const int fd =
      open(directory.empty() ? "." : static_cast<const char*>(directory.fn_str()), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // When open fails, fsync is skipped by the short circuit, so errno below still belongs to the
  // call that failed.
  if (fd < 0 || fsync(fd) != 0) {
    wxLogWarning("The directory of '%s' could not be written to the disk: %s", path,
                 wxString::FromUTF8(strerror(errno)));
  }
  if (fd >= 0) {
    close(fd);
  }
}

// Resolves "~", "." and ".." and a relative path against the current directory, so a later change
// of that directory cannot redirect the name.
wxFileName MakeAbsolute(const wxFileName& name) {
  wxFileName absolute = name;
  absolute.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
  return absolute;
}

// Each thread seeds its own generator once, so no lock is needed. A repeated value does no harm,
// since CreateBeside tries again when the name exists.
uint32_t RandomSuffix() {
  thread_local std::mt19937 generator{std::random_device{}()};
  return static_cast<uint32_t>(generator());
}

}  // namespace

TFile::~TFile() { Release(); }

// Returns the object to the closed state from any state, deleting a CreateBeside file that was not
// committed. Flags, password, requested name and the window fields keep their old values; the next
// open sets the window again.
void TFile::Release() {
  if (m_file.IsOpened()) {
    if (m_uncommitted) {
      wxString path = m_fileName.GetFullPath();
      CloseStreamOnce(m_file);
      unlink(path.fn_str());
    } else {
      CloseStreamOnce(m_file);
    }
  }
  m_uncommitted = false;
  m_mode = kClosed;
}

// The common part of Open and OpenWindow. It leaves the window fields alone, so both callers must
// set them before anything is read. When the open fails, the object stays closed and keeps its
// former file name.
bool TFile::OpenForReading(const wxFileName& requested) {
  Release();
  // A game file named in another letter case than on the disk is found too.
  const wxFileName name = ResolveGamePath(requested);
  if (!m_file.Open(name.GetFullPath(), "rb")) {
    return false;
  }
  m_fileName = name;
  m_mode = kReading;
  m_position = 0;
  return true;
}

bool TFile::Open(const wxFileName& name) {
  if (!OpenForReading(name)) {
    return false;
  }
  m_windowOffset = 0;
  // Length gives -1 on failure. Held at 0 it means an empty window, while -1 would make IsBounded
  // false and lift the read limit.
  m_windowLength = std::max<wxFileOffset>(m_file.Length(), 0);
  m_missingBytes = 0;
  return true;
}

bool TFile::OpenWindow(const wxFileName& name, const wxString& password, uint64_t offset, uint64_t length) {
  if (!OpenForReading(name)) {
    return false;
  }
  m_password = password;
  uint64_t fileLength = static_cast<uint64_t>(std::max<wxFileOffset>(m_file.Length(), 0));
  // In a file of 1000 bytes, offset 900 and length 300 leave 100 available, so the window is 100
  // and 200 bytes are missing. The comparison also keeps the unsigned subtraction from wrapping
  // when the offset lies past the end.
  uint64_t available = offset < fileLength ? fileLength - offset : 0;
  m_windowOffset = offset;
  m_windowLength = static_cast<int64_t>(std::min(length, available));
  m_missingBytes = length - static_cast<uint64_t>(m_windowLength);
  // Moves the disk position to the window's start, which matches m_position = 0. An empty window
  // is not sought, as its offset may lie beyond the file.
  if (m_windowLength > 0 && !m_file.Seek(static_cast<wxFileOffset>(offset))) {
    Release();
    return false;
  }
  return true;
}

// Truncates an existing file at once, unlike CreateBeside. The window length -1 marks the file as
// unbounded.
bool TFile::Create(const wxFileName& name) {
  Release();
  wxFileName absolute = MakeAbsolute(name);
  if (!m_file.Open(absolute.GetFullPath(), "wb")) {
    return false;
  }
  m_fileName = absolute;
  m_mode = kWriting;
  m_windowOffset = 0;
  m_position = 0;
  m_windowLength = -1;
  return true;
}

bool TFile::CreateBeside(const wxFileName& target) {
  Release();
  wxFileName absolute = MakeAbsolute(target);
  // The name starts with a dot and stays in the target's directory, for example
  // "/a/.game.sav.0012ab34" for "/a/game.sav". Being in the same directory lets CommitTo use
  // rename, which cannot cross file systems.
  wxString prefix = absolute.GetPathWithSep() + "." + absolute.GetFullName();
  wxString path;
  int fd = -1;
  // O_EXCL never follows or reuses an existing name; the mode 0666 lets the
  // user's umask decide, as for any file the program creates.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    path = prefix + wxString::Format(".%08x", RandomSuffix());
    fd = open(path.fn_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken is worth another random suffix; other errors, such as a missing
    // directory, would just repeat.
    if (fd < 0 && errno != EEXIST) {
      break;
    }
  }
  if (fd < 0) {
    wxLogSysError("can't create file '%s'", path);
    return false;
  }
  // A replaced file keeps its permissions (a private savegame stays private).
  struct stat old;
  // For a target that does not exist yet, stat fails and the mode given at creation stays. fchmod
  // is not subject to the umask, so the old permission bits arrive unchanged.
  if (stat(absolute.GetFullPath().fn_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    fchmod(fd, old.st_mode & 07777);
  }
  // On success the stream owns the descriptor and closes it; on failure the descriptor is still
  // ours to close.
  FILE* stream = fdopen(fd, "wb");
  if (stream == nullptr) {
    wxLogSysError("can't create file '%s'", path);
    close(fd);
    unlink(path.fn_str());
    return false;
  }
  m_file.Attach(stream, path);
  m_fileName = wxFileName(path);
  m_mode = kWriting;
  m_windowOffset = 0;
  m_position = 0;
  m_windowLength = -1;
  // From here on Release deletes the file, until CommitTo clears the flag.
  m_uncommitted = true;
  return true;
}

// The order matters: flush, fsync, close, rename, then sync the directory. Renaming before the
// data is on the disk could leave an incomplete file under the target's name after a power loss.
bool TFile::CommitTo(const wxFileName& target) {
  if (!m_uncommitted || !m_file.IsOpened()) {
    return false;
  }
  wxString path = m_fileName.GetFullPath();
  // Flush hands the stream's own buffer to the system; fsync covers only what has arrived there.
  // The error flag also reports writes that failed long before.
  bool ok = !m_file.Error() && m_file.Flush() && !m_file.Error();
  if (ok && fsync(fileno(m_file.fp())) != 0) {
    wxLogSysError("can't write file '%s' to the disk", path);
    ok = false;
  }
  // The close stands first in the expression so that it runs even when ok is already false.
  ok = CloseStreamOnce(m_file) && ok;
  // The file is closed now, so Release would no longer remove it; the unlink below does that on
  // every failure.
  m_uncommitted = false;
  m_mode = kClosed;
  if (ok) {
    wxString targetPath = MakeAbsolute(target).GetFullPath();
    // rename replaces an existing target in one step, so other programs see either the old file or
    // the new one.
    if (rename(path.fn_str(), targetPath.fn_str()) != 0) {
      wxLogSysError("can't replace file '%s'", targetPath);
      ok = false;
    } else {
      SyncDirectoryOf(targetPath);
    }
  }
  if (!ok) {
    unlink(path.fn_str());
  }
  return ok;
}

// Closing a CreateBeside file without CommitTo discards it and still returns true. Callers who
// want to keep the data must commit.
bool TFile::Close() {
  if (!m_file.IsOpened() || m_uncommitted) {
    Release();
    return true;
  }
  bool ok = true;
  if (m_mode == kWriting) {
    ok = !m_file.Error() && m_file.Flush();
  }
  ok = CloseStreamOnce(m_file) && ok;
  m_mode = kClosed;
  return ok;
}

bool TFile::HasError() const { return m_file.IsOpened() && m_file.Error(); }

bool TFile::Seek(int64_t n, int origin) {
  if (m_mode == kClosed) {
    return false;
  }
  int64_t position;
  switch (origin) {
    case 0:
      position = n;
      break;
    case 1:
      position = static_cast<int64_t>(m_position) + n;
      break;
    case 2:
      // Here n counts back from the end: with a window of 1000 bytes, n = 22 gives position 978.
      position = (IsBounded() ? m_windowLength : static_cast<int64_t>(m_file.Length())) - n;
      break;
    default:
      return false;
  }
  // The position is relative to the window, so its offset is added for the disk. m_position
  // changes only after the seek worked; a refused seek leaves it as it was.
  if (position < 0 || !m_file.Seek(static_cast<wxFileOffset>(m_windowOffset + position))) {
    return false;
  }
  m_position = static_cast<uint64_t>(position);
  return true;
}

uint64_t TFile::GetFilePosition() const { return m_mode == kClosed ? 0 : m_windowOffset + m_position; }

size_t TFile::Read(void* bytes, size_t n) {
  if (m_mode != kReading || n == 0) {
    return 0;
  }
  if (IsBounded()) {
    uint64_t length = static_cast<uint64_t>(m_windowLength);
    // Seek allows positions past the end. Without this test the unsigned subtraction below would
    // wrap to a huge count.
    if (m_position >= length) {
      return 0;
    }
    n = static_cast<size_t>(std::min<uint64_t>(n, length - m_position));
  }
  // May be short on a read error as well as at the end of the file; HasError tells them apart.
  size_t count = m_file.Read(bytes, n);
  m_position += count;
  return count;
}

bool TFile::ReadByte(uint8_t& byte) { return Read(&byte, 1) == 1; }

bool TFile::ReadUInt32BE(uint32_t& value) {
  uint8_t bytes[4];
  if (Read(bytes, 4) != 4) {
    return false;
  }
  // The "::" selects the free function; without it the name would mean this member.
  value = ::ReadUInt32BE(bytes);
  return true;
}

// Works out the count before the buffer is sized, so a bounded file never asks for more memory
// than its window has left. With a window of 1000 at position 600, n = 0 and n = 500 both give
// 400, and n = 300 gives 300.
uint32_t TFile::ReadToBuffer(TMemoryBuffer& buffer, uint32_t n) {
  uint64_t amount = n;
  if (m_mode == kReading && IsBounded()) {
    uint64_t length = static_cast<uint64_t>(m_windowLength);
    if (n == 0 || n > length) {
      amount = length;
    }
    amount = std::min(amount, m_position < length ? length - m_position : 0);
  } else if (m_mode != kReading) {
    amount = 0;
  }
  // The buffer's length and the returned count are 32-bit.
  amount = std::min<uint64_t>(amount, std::numeric_limits<uint32_t>::max());
  buffer.Reset(static_cast<uint32_t>(amount));
  uint32_t count = 0;
  while (count < amount) {
    size_t step = static_cast<size_t>(std::min<uint64_t>(kCopyStep, amount - count));
    size_t got = Read(buffer.GetData() + count, step);
    if (got == 0) {
      break;
    }
    count += static_cast<uint32_t>(got);
  }
  // Trims the buffer to what really arrived, when reading stopped early.
  buffer.SetLength(count);
  return count;
}

bool TFile::ExtractTo(const wxFileName& target) {
  if (m_mode != kReading || !Seek(0, 0)) {
    return false;
  }
  // Messages name the file that was asked for, if one was set, and otherwise the disk file.
  const wxString name = m_requestedName.IsOk() ? m_requestedName.GetFullPath() : m_fileName.GetFullPath();
  // Tested before the new file is created, as a cut window can never give a complete copy.
  if (m_missingBytes > 0) {
    wxLogError("Could not extract '%s': %llu of its bytes lie past the end of the file.", name,
               static_cast<unsigned long long>(m_missingBytes));
    return false;
  }
  // Each early return below destroys this object, and its destructor removes the unfinished copy.
  TFile out;
  if (!out.CreateBeside(target)) {
    return false;
  }
  std::vector<uint8_t> step(kCopyStep);
  uint64_t copied = 0;
  size_t got;
  while ((got = Read(step.data(), step.size())) > 0) {
    if (out.Write(step.data(), got) != got) {
      return false;
    }
    copied += got;
  }
  const uint64_t expected = static_cast<uint64_t>(m_windowLength);
  // The byte count catches a file that became shorter after it was opened, which need not raise a
  // stream error.
  if (HasError() || copied < expected) {
    wxLogError("Could not extract '%s': %llu of its bytes could not be read.", name,
               static_cast<unsigned long long>(expected - std::min(copied, expected)));
    return false;
  }
  return out.CommitTo(target);
}

size_t TFile::Write(const void* bytes, size_t n) {
  if (m_mode != kWriting || n == 0) {
    return 0;
  }
  size_t count = m_file.Write(bytes, n);
  m_position += count;
  return count;
}

// Stores the highest byte first on any machine: 0x00200000 becomes 00 20 00 00.
bool TFile::WriteUInt32BE(uint32_t value) {
  const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
  return Write(bytes, 4) == 4;
}

// With keepPosition the next write overwrites these bytes, unless the caller seeks first.
size_t TFile::WriteBuffer(const TMemoryBuffer& buffer, bool keepPosition) {
  uint64_t before = m_position;
  size_t count = Write(buffer.GetData(), buffer.GetLength());
  if (keepPosition) {
    Seek(static_cast<int64_t>(before), 0);
  }
  return count;
}

// The buffer holds the stored form afterwards, so the caller must not use it as raw data again.
// When compression fails, nothing is written and storedSize is left unset.
bool TFile::WriteBufferWithFlags(TMemoryBuffer& buffer, const wxString& password, uint32_t flags,
                                 uint32_t& storedSize) {
  if ((flags & kEntryFlagCompressed) != 0 && !buffer.Compress()) {
    return false;
  }
  if ((flags & kEntryFlagScrambled) != 0) {
    buffer.Encrypt(password);
  }
  storedSize = buffer.GetLength();
  return Write(buffer.GetData(), buffer.GetLength()) == buffer.GetLength();
}

// Writes at this file's current position, so it must be open for writing. Chunked wins over
// compressed: flags 0x11 give a chunked entry. storedSize is zeroed here because the chunked and
// plain helpers add to it.
bool TFile::PasteFile(const wxFileName& source, const wxString& password, uint32_t flags, uint32_t& storedSize) {
  TFile in;
  if (!in.Open(source)) {
    return false;
  }
  storedSize = 0;
  if ((flags & kEntryFlagChunked) != 0) {
    return PasteChunked(in, password, flags, storedSize);
  }
  if ((flags & kEntryFlagCompressed) != 0) {
    return PasteCompressed(in, password, flags, storedSize);
  }
  return PastePlain(in, password, flags, storedSize);
}

// Each chunk is its raw size, its packed size and the packed bytes. A 5 MiB source gives chunks of
// 2, 2 and 1 MiB, then the end mark, which no raw size can equal because raw sizes stop at 2 MiB.
bool TFile::PasteChunked(TFile& source, const wxString& password, uint32_t flags, uint32_t& storedSize) {
  TMemoryBuffer chunk;
  bool ok = true;
  uint32_t raw;
  while ((raw = source.ReadToBuffer(chunk, kChunkRawSize)) > 0) {
    if (!chunk.Compress()) {
      ok = false;
      break;
    }
    if ((flags & kEntryFlagScrambled) != 0) {
      chunk.Encrypt(password);
    }
    uint32_t packed = chunk.GetLength();
    if (!WriteUInt32BE(raw) || !WriteUInt32BE(packed) || Write(chunk.GetData(), packed) != packed) {
      ok = false;
      break;
    }
    // The 8 bytes are the two size fields in front of the packed data.
    storedSize += 8 + packed;
  }
  // The end mark closes the entry also after a failed chunk, so a reader
  // stops there instead of running into the next entry.
  if (WriteUInt32BE(kChunkEndMark) && WriteUInt32BE(0)) {
    storedSize += 8;
  } else {
    ok = false;
  }
  // The loop ends on a read error just as at the end of the source, so the error flag has to
  // decide.
  return ok && !source.HasError();
}

bool TFile::PasteCompressed(TFile& source, const wxString& password, uint32_t flags, uint32_t& storedSize) {
  int64_t length = source.GetWindowLength();
  // The whole source goes through one buffer with a 32-bit length, so larger files are refused
  // before reading.
  if (length > std::numeric_limits<uint32_t>::max()) {
    return false;
  }
  TMemoryBuffer data;
  if (source.ReadToBuffer(data, 0) != static_cast<uint64_t>(length) || source.HasError()) {
    return false;
  }
  return WriteBufferWithFlags(data, password, flags & (kEntryFlagCompressed | kEntryFlagScrambled), storedSize);
}

bool TFile::PastePlain(TFile& source, const wxString& password, uint32_t flags, uint32_t& storedSize) {
  std::vector<uint8_t> step(kCopyStep);
  bool first = true;
  size_t got;
  while ((got = source.Read(step.data(), step.size())) > 0) {
    // Full scrambling takes precedence when both flags are set.
    if ((flags & kEntryFlagScrambled) != 0) {
      ScrambleData(step.data(), got, password);
    } else if ((flags & kEntryFlagScrambledStart) != 0 && first) {
      // Touches only the first step, and at most 300 bytes of it; a 200-byte source is scrambled
      // whole.
      ScrambleData(step.data(), std::min<size_t>(got, kScrambledStartLength), password);
    }
    first = false;
    if (Write(step.data(), got) != got) {
      return false;
    }
    storedSize += static_cast<uint32_t>(got);
  }
  return !source.HasError();
}

// A closed file counts as reading. While the version is still unset at -1, a range starting at 0
// or higher rejects it.
bool TNedFile::IsVersionInRange(int from, int to) const {
  int version = GetMode() == kWriting ? m_writeVersion : m_readVersion;
  return from <= version && (version < to || to == -1);
}

bool CloseStreamOnce(wxFFile& file) {
  if (file.Close()) {
    return true;
  }
  // fclose gives up the stream even when it reports a failure, so the pointer is dropped without
  // another close.
  file.Detach();
  return false;
}

int64_t GetFileModificationTime(const wxFileName& name) {
  struct stat info;
  if (stat(name.GetFullPath().fn_str(), &info) != 0) {
    return -1;
  }
  // Widened to 64 bits before the multiplication. 12 s and 345678901 ns give 12345; the rest of
  // the last millisecond is cut off.
  return int64_t(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}
