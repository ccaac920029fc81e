#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

// A file of this process for targets whose reader takes a path, in
// memory-backed storage when there is one; removed when the process ends.
class TFuzzInputFile {
 public:
  explicit TFuzzInputFile(const char* name)
      : m_path(std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/" + name + "_" +
               std::to_string(getpid())) {}
  ~TFuzzInputFile() { unlink(m_path.c_str()); }
  TFuzzInputFile(const TFuzzInputFile&) = delete;
  TFuzzInputFile& operator=(const TFuzzInputFile&) = delete;

  const std::string& GetPath() const { return m_path; }
  bool Write(const uint8_t* data, size_t size) const {
    FILE* out = std::fopen(m_path.c_str(), "wb");
    if (out == nullptr) {
      return false;
    }
    const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && written;
  }

 private:
  std::string m_path;
};
