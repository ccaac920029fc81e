/*
 * Builds container and PNG bytes for tests and decodes stored entries with its own code on top of
 * zlib and MD5. Building and decoding share one scrambling step, an XOR with a key derived from
 * the password, so the same function scrambles and unscrambles. The entry flags choose between a
 * chain of chunks and a single block; in both, scrambling is undone before the data is inflated.
 */
#include "support/container_bytes.h"

#include "data/md5.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <zlib.h>

namespace {

uint32_t BE(const uint8_t* b) { return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]; }

// The key repeats every 16 bytes counted from data, so a piece must be passed from the byte where
// its scrambling began. An empty password leaves the bytes as they are.
void Unscramble(uint8_t* data, size_t n, const wxString& password) {
  if (password.empty()) return;
  std::string key = ScrambleKey(password);
  for (size_t i = 0; i < n; ++i) data[i] ^= uint8_t(key[i % 16]);
}

bool Inflate(const uint8_t* data, size_t n, uint32_t rawSize, TBytes& out) {
  out.resize(rawSize);
  uLongf length = rawSize;
  // zlib fails when the result would overrun rawSize, but a shorter result still gives Z_OK, so
  // the length is compared as well.
  if (uncompress(out.data(), &length, data, uLong(n)) != Z_OK || length != rawSize) return false;
  return true;
}

}  // namespace

TBytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const TBytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void PutBE(TBytes& bytes, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(v >> shift));
}

TBytes MakeContainerBytes(uint32_t count, const std::vector<TContainerRecord>& records, const wxString& password,
                          const TBytes& data, const std::string& end) {
  TBytes bytes = {'N', 'A', 'R', '3'};
  PutBE(bytes, count);
  TBytes block = {'H', 'D', 'R'};
  for (const TContainerRecord& r : records) {
    for (uint32_t v : r) PutBE(block, v);
  }
  block.insert(block.end(), end.begin(), end.end());
  // Scrambled in one run from the HDR bytes through end. The magic, the count and data stay as
  // given, so a test that wants scrambled entries passes them scrambled.
  Unscramble(block.data(), block.size(), password);
  bytes.insert(bytes.end(), block.begin(), block.end());
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

TBytes MakeBytes(size_t n, uint32_t seed) {
  TBytes bytes(n);
  uint32_t state = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    // The state moves on for text bytes too. Bytes 0 to 63 are noise, 64 to 191 are letters, and
    // 192 starts the next noise run.
    state = state * 1103515245u + 12345u;
    // Runs of text keep zlib busy without making every chunk the same.
    bytes[i] = (i / 64) % 3 == 0 ? uint8_t(state >> 24) : uint8_t('a' + (i + seed) % 26);
  }
  return bytes;
}

TBytes MakePNGBytes(uint32_t width, uint32_t height, size_t n) {
  TBytes bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(v >> shift));
  }
  bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0x11, 0x22, 0x33, 0x44});
  while (bytes.size() < n) bytes.push_back(uint8_t(bytes.size() * 7));
  return bytes;
}

std::string ScrambleKey(const wxString& password, size_t n) {
  return std::string(MD5Hex(password).ToAscii().data()).substr(0, n);
}

bool DecodeEntry(const TBytes& stored, uint32_t flags, const wxString& password, uint32_t originalSize,
                 const wxString& pngName, TBytes& out, std::vector<uint32_t>* chunkRawSizes) {
  out.clear();
  if (flags & 0x10) {
    size_t pos = 0;
    while (true) {
      if (pos + 8 > stored.size()) return false;
      uint32_t raw = BE(&stored[pos]);
      uint32_t packed = BE(&stored[pos + 4]);
      pos += 8;
      // This raw size marks the end of the chain: its packed size must be 0 and no byte may follow
      // it.
      if (raw == 0xFFEEFFEE) return packed == 0 && pos == stored.size();
      if (pos + packed > stored.size()) return false;
      TBytes chunk(stored.begin() + pos, stored.begin() + pos + packed), plain;
      // The key starts over with each chunk, so chunks are unscrambled one by one and not as a
      // whole.
      if (flags & 0x02) Unscramble(chunk.data(), chunk.size(), password);
      if (!Inflate(chunk.data(), chunk.size(), raw, plain)) return false;
      out.insert(out.end(), plain.begin(), plain.end());
      if (chunkRawSizes != nullptr) chunkRawSizes->push_back(raw);
      pos += packed;
    }
  }
  TBytes data = stored;
  if (flags & 0x02) {
    Unscramble(data.data(), data.size(), password);
  } else if ((flags & 0x04) && !(flags & 0x01)) {
    // Only the first 300 bytes are scrambled in this case, or the whole entry if it is shorter.
    Unscramble(data.data(), std::min<size_t>(data.size(), 300), password);
  }
  if (flags & 0x01) return Inflate(data.data(), data.size(), originalSize, out);
  if (flags == 0x08) {
    // The PNG width and height fill bytes 16 to 23, after 8 bytes of signature, 4 of chunk length
    // and 4 of chunk type, so 24 bytes are needed.
    if (data.size() < 24) return false;
    std::string key = ScrambleKey(pngName, 8);
    for (size_t i = 0; i < 8; ++i) data[16 + i] ^= uint8_t(key[i]);
  }
  out = data;
  return true;
}
