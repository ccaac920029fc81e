// The bytes of one picture file as the format readers see them, and a buffered reader over them.
#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/string.h>

class TFile;

// The bytes of one picture file as the format readers see them: a disk file,
// a container entry's window, or a block in memory. Offsets count from the
// start of the picture, not of the container that holds it.
class TPictureSource {
 public:
  virtual ~TPictureSource() = default;

  // Reads up to n bytes at the current position and advances; returns the
  // count read (less than n only at the end).
  virtual size_t Read(void* bytes, size_t n) = 0;
  // False when the offset lies past the end.
  virtual bool Seek(uint64_t offset) = 0;
  virtual uint64_t GetPosition() const = 0;
  virtual uint64_t GetLength() const = 0;

  // A PNG entry of a container whose width and height bytes are scrambled
  // with the requested file name (without extension) as password.
  virtual bool HasScrambledPNGSize() const { return false; }
  virtual wxString GetScrambleName() const { return wxString(); }
};

// A picture held in memory that somebody else owns, for tests, tools and fuzzing.
class TMemoryPictureSource : public TPictureSource {
 public:
  TMemoryPictureSource(const void* data, size_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(size) {}

  size_t Read(void* bytes, size_t n) override;
  bool Seek(uint64_t offset) override;
  uint64_t GetPosition() const override { return m_position; }
  uint64_t GetLength() const override { return m_size; }

  // Marks the bytes as a container PNG entry with scrambled size bytes.
  void SetScrambledPNGSize(const wxString& name) {
    m_scrambled = true;
    m_scrambleName = name;
  }
  bool HasScrambledPNGSize() const override { return m_scrambled; }
  wxString GetScrambleName() const override { return m_scrambleName; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_position = 0;
  bool m_scrambled = false;
  wxString m_scrambleName;
};

// An open TFile read from its start: a disk file or a container entry's
// window. The file is borrowed and must not be read by others meanwhile.
class TFilePictureSource : public TPictureSource {
 public:
  explicit TFilePictureSource(TFile& file);

  size_t Read(void* bytes, size_t n) override;
  bool Seek(uint64_t offset) override;
  uint64_t GetPosition() const override { return m_position; }
  uint64_t GetLength() const override;
  bool HasScrambledPNGSize() const override;
  // The requested name without its extension; for a path code the extension
  // carries the container coordinates.
  wxString GetScrambleName() const override;

 private:
  TFile& m_file;
  uint64_t m_position = 0;
};

// Byte-wise reading through a small buffer, for the formats decoded here.
// Sync puts the source at the first byte not yet consumed.
class TBufferedSourceReader {
 public:
  explicit TBufferedSourceReader(TPictureSource& source) : m_source(source) {}

  bool ReadByte(uint8_t& byte) {
    if (m_next == m_end && !Fill()) {
      return false;
    }
    byte = m_buffer[m_next++];
    return true;
  }
  // All n bytes or false.
  bool Read(void* bytes, size_t n);
  bool Skip(size_t n);
  bool Sync();

 private:
  bool Fill();

  TPictureSource& m_source;
  uint8_t m_buffer[4096];
  size_t m_next = 0;
  size_t m_end = 0;
};
