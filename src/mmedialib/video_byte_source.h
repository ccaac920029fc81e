// Where the video pipeline reads a video file from: the byte source and its kinds.
#pragma once

#include "data/file.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class wxFileName;
class wxString;

// Where the video pipeline reads a video file from: handed in by the player,
// read only by the pipeline's reader thread (one thread at a time). Sources
// that unscramble or read a container entry derive from it.
class TVideoByteSource {
 public:
  virtual ~TVideoByteSource() = default;
  // Up to size bytes into buffer; the count read, 0 at the end, -1 on an
  // I/O error.
  virtual int64_t Read(uint8_t* buffer, int64_t size) = 0;
  // To an absolute position from 0 to GetSize(); false when it cannot.
  virtual bool Seek(int64_t position) = 0;
  // The total size in bytes, -1 when unknown.
  virtual int64_t GetSize() = 0;
};

// A plain file on disk.
class TVideoFileSource : public TVideoByteSource {
 public:
  TVideoFileSource() = default;
  ~TVideoFileSource() override;
  TVideoFileSource(const TVideoFileSource&) = delete;
  TVideoFileSource& operator=(const TVideoFileSource&) = delete;

  // Opens the file (UTF-8 path) for reading; false when it cannot.
  bool Open(const std::string& utf8Path);

  int64_t Read(uint8_t* buffer, int64_t size) override;
  bool Seek(int64_t position) override;
  int64_t GetSize() override { return m_size; }

 private:
  std::FILE* m_file = nullptr;
  int64_t m_size = -1;
};

// Bytes held in memory, borrowed: they must outlive the source.
class TVideoMemorySource : public TVideoByteSource {
 public:
  TVideoMemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(int64_t(size)) {}

  int64_t Read(uint8_t* buffer, int64_t size) override;
  bool Seek(int64_t position) override;
  int64_t GetSize() override { return m_size; }

 private:
  const uint8_t* m_data;
  int64_t m_size;
  int64_t m_position = 0;
};

// A numbered video file whose first bytes are scrambled: those bytes are
// unscrambled once into memory and served from there, the rest is read from
// the file as it is. The file is opened for reading only and never written,
// so a read-only install, a second player and a crash all leave it intact.
class TVideoUnscramblingSource : public TVideoByteSource {
 public:
  // Bytes at the start of the file that are scrambled.
  static constexpr int64_t kScrambledBytes = 300;

  // False when the file cannot be opened or holds no byte.
  bool Open(const std::string& utf8Path, const wxString& password);

  int64_t Read(uint8_t* buffer, int64_t size) override;
  bool Seek(int64_t position) override;
  int64_t GetSize() override { return m_file.GetSize(); }

 private:
  TVideoFileSource m_file;
  std::vector<uint8_t> m_start;
  int64_t m_position = 0;
};

// A container entry read in place through its file window, its stored bytes
// as they are: no copy of the video is made anywhere.
class TVideoFileWindowSource : public TVideoByteSource {
 public:
  // Opens the window on the entry a path code names; false when the code
  // names no entry of a registered container.
  bool Open(const wxFileName& pathCode);

  int64_t Read(uint8_t* buffer, int64_t size) override;
  bool Seek(int64_t position) override;
  int64_t GetSize() override { return m_file.GetWindowLength(); }

 private:
  TFile m_file;
};
