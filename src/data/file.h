// The player's file access (TFile, TNedFile) and the flags of a container entry that its reader honours.
#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/string.h>

class TMemoryBuffer;

// Flags of a composed-container entry, carried by the TFile that reads it.
constexpr uint32_t kEntryFlagCompressed = 0x01;        // one zlib stream of the whole file
constexpr uint32_t kEntryFlagScrambled = 0x02;         // every stored byte scrambled with the password
constexpr uint32_t kEntryFlagScrambledStart = 0x04;    // only the first 300 bytes scrambled
constexpr uint32_t kEntryFlagScrambledPNGSize = 0x08;  // PNG width and height scrambled with the file's name
constexpr uint32_t kEntryFlagChunked = 0x10;           // zlib chunks of at most 2 MiB with an end mark
constexpr uint32_t kEntryFlagMask = 0x1F;

// Bytes at the start of an entry that flag 0x04 scrambles.
constexpr uint32_t kScrambledStartLength = 300;
// Raw bytes per chunk of a chunked entry, and the raw size that marks its end.
constexpr uint32_t kChunkRawSize = 2 * 1024 * 1024;
constexpr uint32_t kChunkEndMark = 0xFFEEFFEE;

// The player's file access: a disk file read whole or through a window
// (offset, length) inside a larger file, which is how a container entry reads
// as a file of its own. It carries what a reader of an entry needs: flags,
// original size, container password and the name it was asked for.
// One thread at a time; windows on one container use separate TFiles.
class TFile {
 public:
  enum TMode { kClosed = 0, kReading = 1, kWriting = 2 };

  TFile() = default;
  virtual ~TFile();
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  // Both opens for reading find a file inside the game directory whatever the
  // letter case of its name (see platform/game_path.h); the file name is then
  // the one on the disk. Creating files always takes the exact name.
  // Opens the whole disk file for reading; the requested name is not changed.
  bool Open(const wxFileName& name);
  // Opens the disk file for reading through a window. The window is clamped
  // to the bytes the file holds, so a size read from a damaged directory
  // never makes a reader expect (or allocate for) bytes that are not there.
  bool OpenWindow(const wxFileName& name, const wxString& password, uint64_t offset, uint64_t length);
  // Creates or truncates the file (its name made absolute) for writing.
  bool Create(const wxFileName& name);
  // Creates a new, uniquely named file for writing in the directory of target;
  // CommitTo renames it over target. Until then target is never touched, and
  // an uncommitted file is removed when this TFile is closed or destroyed.
  bool CreateBeside(const wxFileName& target);
  // Flushes the file to the disk, closes it and renames it over target.
  // False (and the new file removed) when any of that fails or an earlier
  // write failed.
  bool CommitTo(const wxFileName& target);
  // Flushes and releases the file; false when the flush or close failed.
  bool Close();

  TMode GetMode() const { return m_mode; }
  bool IsOpened() const { return m_mode != kClosed; }
  // True once a read or write on the file failed.
  bool HasError() const;

  const wxFileName& GetFileName() const { return m_fileName; }
  void SetRequestedName(const wxFileName& name) { m_requestedName = name; }
  const wxFileName& GetRequestedName() const { return m_requestedName; }

  void SetFlags(uint32_t flags) { m_flags = flags; }
  uint32_t GetFlags() const { return m_flags; }
  bool IsCompressed() const { return (m_flags & kEntryFlagCompressed) != 0; }
  bool IsScrambled() const { return (m_flags & kEntryFlagScrambled) != 0; }
  bool HasScrambledPNGSize() const { return (m_flags & kEntryFlagScrambledPNGSize) != 0; }
  bool IsChunked() const { return (m_flags & kEntryFlagChunked) != 0; }
  void SetOriginalSize(uint32_t size) { m_originalSize = size; }
  uint32_t GetOriginalSize() const { return m_originalSize; }
  void SetPassword(const wxString& password) { m_password = password; }
  const wxString& GetPassword() const { return m_password; }

  // Length of the window; -1 while writing (unbounded).
  int64_t GetWindowLength() const { return m_windowLength; }
  // Origin 0 sets the position to n, 1 adds n, 2 sets it to the window length
  // minus n (the file's length while writing). A position past the window end
  // is allowed (reads then give nothing); a negative one is refused.
  bool Seek(int64_t n, int origin);
  // The position inside the window.
  uint64_t GetPosition() const { return m_position; }
  // Window offset + position while open, else 0.
  uint64_t GetFilePosition() const;

  // Reads up to n bytes, never past the window end; 0 at the end.
  size_t Read(void* bytes, size_t n);
  bool ReadByte(uint8_t& byte);
  bool ReadUInt32BE(uint32_t& value);
  // Reads n bytes (the rest of the window when n is 0 or larger than the
  // window) into the emptied buffer; returns the count read.
  uint32_t ReadToBuffer(TMemoryBuffer& buffer, uint32_t n);
  // Copies the window's bytes as stored into a disk file. The copy is made
  // beside target and replaces it only when complete, so an existing target
  // survives a failed copy. False, with a message, when the window was cut
  // short by the end of the file or fewer bytes arrived.
  bool ExtractTo(const wxFileName& target);

  // Writes n bytes at the position; returns the count written.
  size_t Write(const void* bytes, size_t n);
  bool WriteUInt32BE(uint32_t value);
  // Writes the buffer; with keepPosition the position stays where it was.
  size_t WriteBuffer(const TMemoryBuffer& buffer, bool keepPosition);
  // Appends the buffer as a container entry: with 0x01 it is compressed in
  // place, with 0x02 then scrambled in place. storedSize is the count stored.
  bool WriteBufferWithFlags(TMemoryBuffer& buffer, const wxString& password, uint32_t flags, uint32_t& storedSize);
  // Appends a disk file as a container entry stored as the flags say (0x10
  // before 0x01; 0x02 and 0x04 only on plain copies and 0x02 also on packed
  // bytes). storedSize is the count written. False when the source cannot be
  // read completely, compression fails or a write fails.
  bool PasteFile(const wxFileName& source, const wxString& password, uint32_t flags, uint32_t& storedSize);

 private:
  bool OpenForReading(const wxFileName& name);
  void Release();
  bool IsBounded() const { return m_windowLength >= 0; }
  bool PasteChunked(TFile& source, const wxString& password, uint32_t flags, uint32_t& storedSize);
  bool PasteCompressed(TFile& source, const wxString& password, uint32_t flags, uint32_t& storedSize);
  bool PastePlain(TFile& source, const wxString& password, uint32_t flags, uint32_t& storedSize);

  wxFFile m_file;
  wxFileName m_fileName;
  wxFileName m_requestedName;
  TMode m_mode = kClosed;
  uint32_t m_flags = 0;
  uint64_t m_windowOffset = 0;
  uint64_t m_position = 0;
  int64_t m_windowLength = -1;
  // Bytes of the window asked for that lie past the end of the file.
  uint64_t m_missingBytes = 0;
  uint32_t m_originalSize = 0;
  wxString m_password;
  // Set while the open file is a CreateBeside file not yet committed.
  bool m_uncommitted = false;
};

// A TFile with the properties of a project or savegame document: the format
// versions being read and written and whether it is a savegame.
class TNedFile : public TFile {
 public:
  TNedFile() = default;
  ~TNedFile() override = default;

  void SetVersions(int readVersion, int writeVersion) {
    m_readVersion = readVersion;
    m_writeVersion = writeVersion;
  }
  int GetReadVersion() const { return m_readVersion; }
  int GetWriteVersion() const { return m_writeVersion; }
  // The write version while writing, else the read version, lies in the
  // half-open range [from, to); to = -1 is open-ended.
  bool IsVersionInRange(int from, int to) const;

  void SetSavegame(bool flag) { m_savegame = flag; }
  bool IsSavegame() const { return m_savegame; }

 private:
  int m_readVersion = -1;
  int m_writeVersion = -1;
  bool m_savegame = false;
};

// Closes the stream; false when the close failed (a full disk shows there).
// Either way the stream is closed once and for all: wxFFile keeps a stream
// whose close failed as open, and would close it a second time later.
bool CloseStreamOnce(wxFFile& file);

// The disk file's modification time in milliseconds since 1970 (UTC), the
// date-time library's value; -1 when it cannot be read.
int64_t GetFileModificationTime(const wxFileName& name);
