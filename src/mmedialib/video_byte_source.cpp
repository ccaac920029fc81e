// The video byte sources: plain files, memory, numbered files with a scrambled start, and container entries.
#include "mmedialib/video_byte_source.h"

#include "data/composed_file_manager.h"
#include "data/memory_buffer.h"

#include <algorithm>
#include <cstring>

// Serves video bytes through one read and seek contract, whether they come from a disk file, a
// memory block, a file with a scrambled start or a container entry. The unscrambling source wraps
// a plain file source and keeps its own position in step with it, so reads and seeks have to go
// through the wrapper. The sources with an Open deliver no bytes until it has succeeded.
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
  // When the end cannot be reached on a first open, m_size stays -1 and Seek then checks no upper
  // limit.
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
  // Only an empty read is checked for an error; bytes that arrived before a failure are still
  // delivered.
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
  // At the end, and for a negative size, n is not positive and the answer is 0.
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

bool TVideoUnscramblingSource::Open(const std::string& utf8Path, const wxString& password) {
  m_start.clear();
  m_position = 0;
  if (!m_file.Open(utf8Path)) {
    return false;
  }
  m_start.resize(size_t(kScrambledBytes));
  int64_t count = 0;
  // A read may deliver less than asked, so the loop goes on until 300 bytes are there or the file
  // ends.
  while (count < kScrambledBytes) {
    const int64_t got = m_file.Read(m_start.data() + count, kScrambledBytes - count);
    if (got <= 0) {
      break;
    }
    count += got;
  }
  m_start.resize(size_t(count));
  // The file goes back to 0 to match m_position, since Read fetches the scrambled start from the
  // file as well and then overwrites it.
  if (count == 0 || !m_file.Seek(0)) {
    m_start.clear();
    return false;
  }
  ScrambleData(m_start.data(), m_start.size(), password);
  return true;
}

int64_t TVideoUnscramblingSource::Read(uint8_t* buffer, int64_t size) {
  const int64_t got = m_file.Read(buffer, size);
  if (got <= 0) {
    return got;
  }
  // The part of the read that lies in the scrambled start comes from memory.
  const int64_t startBytes = int64_t(m_start.size());
  if (m_position < startBytes) {
    // A read of 50 bytes at position 290 takes 10 from memory and leaves the other 40 as the file
    // gave them.
    const int64_t overlap = std::min(got, startBytes - m_position);
    std::memcpy(buffer, m_start.data() + m_position, size_t(overlap));
  }
  m_position += got;
  return got;
}

bool TVideoUnscramblingSource::Seek(int64_t position) {
  // m_position moves only after the file did; if the two differed, Read would lay the unscrambled
  // bytes over the wrong place.
  if (!m_file.Seek(position)) {
    return false;
  }
  m_position = position;
  return true;
}

bool TVideoFileWindowSource::Open(const wxFileName& pathCode) {
  TPathCode code;
  // The order matters: the first call fills in the code that the container lookup uses.
  return TComposedFileManager::ParsePathCode(pathCode, code) && TComposedFileManager::GetContainer(code) != nullptr &&
         TComposedFileManager::Open(m_file, pathCode);
}

int64_t TVideoFileWindowSource::Read(uint8_t* buffer, int64_t size) {
  if (!m_file.IsOpened() || size < 0) {
    return -1;
  }
  const size_t got = m_file.Read(buffer, size_t(size));
  if (got == 0 && m_file.HasError()) {
    return -1;
  }
  return int64_t(got);
}

bool TVideoFileWindowSource::Seek(int64_t position) {
  return m_file.IsOpened() && position >= 0 && position <= m_file.GetWindowLength() && m_file.Seek(position, 0);
}
