// Growable byte buffers (appending, zlib compression and decompression), whole-file memory blocks and the password
// scramble.
#include "data/memory_buffer.h"

#include "data/md5.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include <wx/log.h>
#include <wx/string.h>
#include <zlib.h>

// An empty password or a length of 0 returns before data is touched, so Encrypt and Decrypt may
// pass a null block when the buffer is empty.
void ScrambleData(void* data, size_t length, const wxString& password) {
  if (password.empty() || length == 0) {
    return;
  }
  wxScopedCharBuffer key = MD5Hex(password).ToAscii();
  uint8_t* bytes = static_cast<uint8_t*>(data);
  for (size_t i = 0; i < length; ++i) {
    // Byte 16 meets key character 0 again, so only the first half of the 32-character digest text
    // takes part.
    bytes[i] ^= static_cast<uint8_t>(key.data()[i % 16]);
  }
}

TMemoryBuffer::~TMemoryBuffer() {
  std::free(m_data);
  m_data = nullptr;
  m_length = 0;
  m_capacity = 0;
}

void TMemoryBuffer::Allocate(uint32_t n) {
  if (m_data != nullptr && m_capacity >= n) {
    return;
  }
  std::free(m_data);
  m_data = static_cast<uint8_t*>(std::malloc(n > 0 ? n : 1));
  m_capacity = n;
  m_length = 0;
}

void TMemoryBuffer::Reset(uint32_t n) {
  Allocate(n);
  m_length = 0;
}

bool TMemoryBuffer::SetLength(uint32_t n) {
  if (n > m_capacity) {
    return false;
  }
  m_length = n;
  return true;
}

// Makes room for needed bytes in total, not in addition. With 100 bytes in use and 300 needed the
// new block has 100 + 4194304 = 4194404 bytes; a single append larger than the growth step gets
// exactly what it needs.
bool TMemoryBuffer::Grow(uint64_t needed) {
  uint64_t capacity = std::max<uint64_t>(uint64_t(m_length) + kGrowthStep, needed);
  capacity = std::min<uint64_t>(capacity, std::numeric_limits<uint32_t>::max());
  // Sizes are kept in 32 bits, so the capacity was cut to 4294967295 above; needed can exceed it
  // only when the total itself does not fit.
  if (needed > capacity) {
    wxLogError("TMemoryBuffer: buffer would exceed 4 GiB (length: %u)", m_length);
    return false;
  }
  uint8_t* block = static_cast<uint8_t*>(std::malloc(size_t(capacity)));
  if (block == nullptr) {
    wxLogError("TMemoryBuffer: could not allocate %llu bytes", static_cast<unsigned long long>(capacity));
    return false;
  }
  if (m_length > 0) {
    std::memcpy(block, m_data, m_length);
  }
  std::free(m_data);
  m_data = block;
  m_capacity = static_cast<uint32_t>(capacity);
  return true;
}

// The sum is taken in 64 bits so that it cannot wrap. The bytes must not lie in this buffer's own
// block, because Grow frees that block before they are copied.
bool TMemoryBuffer::Append(const void* bytes, uint32_t n) {
  uint64_t needed = uint64_t(m_length) + n;
  if ((m_data == nullptr || needed > m_capacity) && !Grow(needed)) {
    return false;
  }
  if (n > 0) {
    std::memcpy(m_data + m_length, bytes, n);
  }
  m_length += n;
  return true;
}

bool TMemoryBuffer::AppendByte(uint8_t b) { return Append(&b, 1); }

bool TMemoryBuffer::AppendUInt32BE(uint32_t v) {
  // Shifting puts the highest byte first whatever the machine's byte order: 0x01020304 is stored
  // as 01 02 03 04.
  const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  return Append(bytes, 4);
}

TMemoryBuffer& TMemoryBuffer::operator<<(uint8_t b) {
  AppendByte(b);
  return *this;
}

TMemoryBuffer& TMemoryBuffer::operator<<(uint32_t v) {
  AppendUInt32BE(v);
  return *this;
}

TMemoryBuffer& TMemoryBuffer::operator<<(const wxString& text) {
  wxScopedCharBuffer utf8 = text.utf8_str();
  Append(utf8.data(), static_cast<uint32_t>(utf8.length()));
  return *this;
}

bool TMemoryBuffer::Compress() {
  // Leaves room for data that grows when compressed: 1500 bytes give 1501 + 12 = 1513.
  uint64_t destSize64 = uint64_t(double(m_length) * 1.001) + 12;
  if (destSize64 > std::numeric_limits<uint32_t>::max()) {
    wxLogError("TMemoryBuffer::Compress failed (srclen: %d, destlen: %d)", int(m_length), -1);
    return false;
  }
  uLongf destLength = static_cast<uLongf>(destSize64);
  uint8_t* block = static_cast<uint8_t*>(std::malloc(size_t(destSize64)));
  // destLength goes in as the room available and comes back as the bytes produced. An empty buffer
  // may have no block, so the output block stands in as a valid input pointer of length 0.
  int rc = compress(block, &destLength, m_data != nullptr ? m_data : block, m_length);
  if (rc != Z_OK) {
    wxLogError("TMemoryBuffer::Compress failed (srclen: %d, destlen: %d)", int(m_length), int(destLength));
    std::free(block);
    return false;
  }
  std::free(m_data);
  m_data = block;
  m_length = static_cast<uint32_t>(destLength);
  m_capacity = static_cast<uint32_t>(destSize64);
  return true;
}

bool TMemoryBuffer::Deompress(uint32_t size) {
  uLongf destLength = size;
  uint8_t* block = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
  static const uint8_t kNoInput = 0;
  // Fails when the data inflates to more than size bytes. Data that inflates to fewer succeeds,
  // and the length is then what was produced while the capacity stays size.
  int rc = uncompress(block, &destLength, m_data != nullptr ? m_data : &kNoInput, m_length);
  if (rc != Z_OK) {
    wxLogError("TMemoryBuffer::Deompress failed (srclen: %d, destlen: %d)", int(m_length), int(destLength));
    std::free(block);
    return false;
  }
  std::free(m_data);
  m_data = block;
  m_length = static_cast<uint32_t>(destLength);
  m_capacity = size;
  return true;
}

bool TMemoryBuffer::Encrypt(const wxString& password) {
  ScrambleData(m_data, m_length, password);
  return true;
}

bool TMemoryBuffer::Decrypt(const wxString& password) {
  ScrambleData(m_data, m_length, password);
  return true;
}

TMemoryFile::~TMemoryFile() { Free(); }

bool TMemoryFile::Allocate(uint32_t n) {
  // A block that is kept also keeps its size: after Allocate(500), Allocate(200) leaves GetLength
  // at 500.
  if (m_data != nullptr && m_size >= n) {
    return true;
  }
  // Freed before the limit is checked, so a refused request leaves no block behind.
  Free();
  if (n > kMaxSize) {
    return false;
  }
  m_data = static_cast<uint8_t*>(std::malloc(n > 0 ? n : 1));
  m_size = n;
  return true;
}

uint8_t* TMemoryFile::GetBuffer() {
  if (m_data == nullptr) {
    wxLogError("Accessing buffer of memory file but buffer does not exist");
  }
  return m_data;
}

void TMemoryFile::Free() {
  std::free(m_data);
  m_data = nullptr;
  m_size = 0;
}
