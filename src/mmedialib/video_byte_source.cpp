#include "mmedialib/video_byte_source.h"

#include <algorithm>
#include <cstring>

TVideoFileSource::~TVideoFileSource() {
  if (m_file != nullptr) {
    std::fclose(m_file);
  }
}

bool TVideoFileSource::Open(const std::string& utf8Path) {
  if (m_file != nullptr) {
    std::fclose(m_file);
    m_file = nullptr;
  }
  m_file = std::fopen(utf8Path.c_str(), "rb");
  if (m_file == nullptr) {
    return false;
  }
  if (fseeko(m_file, 0, SEEK_END) == 0) {
    m_size = ftello(m_file);
  }
  if (fseeko(m_file, 0, SEEK_SET) != 0) {
    std::fclose(m_file);
    m_file = nullptr;
    return false;
  }
  return true;
}

int64_t TVideoFileSource::Read(uint8_t* buffer, int64_t size) {
  if (m_file == nullptr || size <= 0) {
    return size == 0 ? 0 : -1;
  }
  size_t got = std::fread(buffer, 1, size_t(size), m_file);
  if (got == 0 && std::ferror(m_file)) {
    return -1;
  }
  return int64_t(got);
}

bool TVideoFileSource::Seek(int64_t position) {
  return m_file != nullptr && position >= 0 && (m_size < 0 || position <= m_size) &&
         fseeko(m_file, position, SEEK_SET) == 0;
}

int64_t TVideoMemorySource::Read(uint8_t* buffer, int64_t size) {
  int64_t n = std::min(size, m_size - m_position);
  if (n <= 0) {
    return 0;
  }
  std::memcpy(buffer, m_data + m_position, size_t(n));
  m_position += n;
  return n;
}

bool TVideoMemorySource::Seek(int64_t position) {
  if (position < 0 || position > m_size) {
    return false;
  }
  m_position = position;
  return true;
}
