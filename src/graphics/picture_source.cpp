// Picture sources over memory and files, and the buffered byte reader of the formats.
#include "graphics/picture_source.h"

#include "data/file.h"

#include <algorithm>
#include <cstring>

// Neither Read nor Seek lets m_position pass m_size, so the subtraction cannot wrap around.
size_t TMemoryPictureSource::Read(void* bytes, size_t n) {
  const size_t count = std::min(n, m_size - m_position);
  if (count > 0) {
    std::memcpy(bytes, m_data + m_position, count);
  }
  m_position += count;
  return count;
}

// An offset equal to the size is allowed; the next Read then returns 0.
bool TMemoryPictureSource::Seek(uint64_t offset) {
  if (offset > m_size) {
    return false;
  }
  m_position = size_t(offset);
  return true;
}

// Rewinding makes the file agree with m_position, which starts at 0 and is counted here from then
// on.
TFilePictureSource::TFilePictureSource(TFile& file) : m_file(file) { m_file.Seek(0, 0); }

size_t TFilePictureSource::Read(void* bytes, size_t n) {
  const size_t count = m_file.Read(bytes, n);
  m_position += count;
  return count;
}

bool TFilePictureSource::Seek(uint64_t offset) {
  // m_position changes only after the file has moved, so a failed seek leaves it as it was.
  if (offset > GetLength() || !m_file.Seek(int64_t(offset), 0)) {
    return false;
  }
  m_position = offset;
  return true;
}

uint64_t TFilePictureSource::GetLength() const {
  const int64_t length = m_file.GetWindowLength();
  // A negative length cast to unsigned would be huge and make Seek accept nearly any offset.
  return length > 0 ? uint64_t(length) : 0;
}

bool TFilePictureSource::HasScrambledPNGSize() const { return m_file.HasScrambledPNGSize(); }

wxString TFilePictureSource::GetScrambleName() const { return m_file.GetRequestedName().GetName(); }

bool TBufferedSourceReader::Fill() {
  m_next = 0;
  m_end = m_source.Read(m_buffer, sizeof(m_buffer));
  return m_end > 0;
}

// On false, the bytes before the end have already been copied and consumed. Reading 5000 bytes
// with an empty buffer can take 4096 and then 904.
bool TBufferedSourceReader::Read(void* bytes, size_t n) {
  uint8_t* out = static_cast<uint8_t*>(bytes);
  while (n > 0) {
    if (m_next == m_end && !Fill()) {
      return false;
    }
    const size_t count = std::min(n, m_end - m_next);
    std::memcpy(out, m_buffer + m_next, count);
    m_next += count;
    out += count;
    n -= count;
  }
  return true;
}

bool TBufferedSourceReader::Skip(size_t n) {
  while (n > 0) {
    if (m_next == m_end && !Fill()) {
      return false;
    }
    const size_t count = std::min(n, m_end - m_next);
    m_next += count;
    n -= count;
  }
  return true;
}

// The source is ahead by the unread bytes: at position 4096 with 100 consumed, it goes back 3996
// to 100. The emptied buffer makes the next read fetch from there.
bool TBufferedSourceReader::Sync() {
  const uint64_t unread = m_end - m_next;
  m_next = m_end = 0;
  return m_source.Seek(m_source.GetPosition() - unread);
}
