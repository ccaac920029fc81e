// The growable byte buffer through which file and container data pass, the whole-file block of the sound back end, and
// the password scramble.
#pragma once

#include <cstddef>
#include <cstdint>

class wxString;

// XORs a run of bytes with the key derived from the password (the first 16
// hexadecimal characters of the MD5 of its UTF-8 bytes). The key starts afresh
// at data[0] on every call, so a run scrambled in pieces matches one call only
// when each piece but the last is a multiple of 16 bytes. An empty password
// changes nothing; scrambling twice restores the data.
void ScrambleData(void* data, size_t length, const wxString& password);

// Growable byte buffer through which all file and container data passes; it
// owns its block. Invariant: length <= capacity, capacity is the block's size.
class TMemoryBuffer {
 public:
  static constexpr uint32_t kGrowthStep = 4 * 1024 * 1024;

  TMemoryBuffer() = default;
  ~TMemoryBuffer();
  TMemoryBuffer(const TMemoryBuffer&) = delete;
  TMemoryBuffer& operator=(const TMemoryBuffer&) = delete;

  uint8_t* GetData() { return m_data; }
  const uint8_t* GetData() const { return m_data; }
  uint32_t GetLength() const { return m_length; }
  uint32_t GetCapacity() const { return m_capacity; }

  // Length 0; the block stays for reuse.
  void Clear() { m_length = 0; }
  // Makes sure a block of at least n bytes exists; a new block starts empty,
  // an existing large enough one keeps its length.
  void Allocate(uint32_t n);
  // Makes sure a block of at least n bytes exists (contents not kept) and empties it.
  void Reset(uint32_t n);
  // Sets the length within the capacity after a caller filled GetData() itself.
  bool SetLength(uint32_t n);

  // Appends grow the block linearly, 4 MiB past the bytes in use at a time.
  // They return false (and change nothing) only when the buffer would pass 4 GiB.
  bool Append(const void* bytes, uint32_t n);
  bool AppendByte(uint8_t b);
  bool AppendUInt32BE(uint32_t v);
  TMemoryBuffer& operator<<(uint8_t b);
  TMemoryBuffer& operator<<(uint32_t v);
  // Appends the text's UTF-8 bytes without a terminator.
  TMemoryBuffer& operator<<(const wxString& text);

  // zlib compression of the bytes in use; on failure the buffer stays as it was.
  bool Compress();
  // Inflates into a new block of size bytes (the size the caller knows from a
  // directory or chunk head); on failure the compressed bytes stay.
  bool Deompress(uint32_t size);

  // The password scramble over the whole buffer; writers encrypt, readers decrypt.
  bool Encrypt(const wxString& password);
  bool Decrypt(const wxString& password);

 private:
  bool Grow(uint64_t needed);

  uint8_t* m_data = nullptr;
  uint32_t m_length = 0;
  uint32_t m_capacity = 0;
};

// A whole file or container entry in one block, for the sound back end.
// Never holds more than kMaxSize bytes.
class TMemoryFile {
 public:
  static constexpr uint32_t kMaxSize = 0xEFFFFF;

  TMemoryFile() = default;
  ~TMemoryFile();
  TMemoryFile(const TMemoryFile&) = delete;
  TMemoryFile& operator=(const TMemoryFile&) = delete;

  // Keeps an existing block of at least n bytes; otherwise frees it and makes
  // one of n bytes. False (size 0) for n above kMaxSize.
  bool Allocate(uint32_t n);
  uint8_t* GetBuffer();
  uint32_t GetLength() const { return m_size; }
  void Free();

 private:
  uint8_t* m_data = nullptr;
  uint32_t m_size = 0;
};
