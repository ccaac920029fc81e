// The GIF reader: colour tables, the LZW code stream and interlaced rows.
#include "graphics/picture_format.h"

#include <cstring>
#include <vector>

namespace {

// Decodes the first image of a GIF in two calls that share the palette, size, interlace flag and
// minimum code size. ReadHeader fills these and leaves the source at the code stream. ReadPixels
// then pulls codes of growing width from TCodeReader, expands each through the prefix and suffix
// tables onto a stack, and pops the indices into TPixelCursor, which looks up colours and chooses
// the next row. Decoding ends when the cursor is done, at an end code or on damaged data.
constexpr uint8_t kImageSeparator = ',';
constexpr int32_t kMaxCodeSize = 12;
constexpr int32_t kTableSize = 1 << kMaxCodeSize;
constexpr int32_t kPaletteEntries = 256;

uint16_t ReadUInt16LE(const uint8_t* b) { return uint16_t(b[0] | (b[1] << 8)); }

// Codes of the image data, read least significant bit first across the data
// sub-blocks. The end of the sub-blocks before the end code is a damaged file.
class TCodeReader {
 public:
  explicit TCodeReader(TBufferedSourceReader& reader) : m_reader(reader) {}

  bool Read(int32_t codeSize, int32_t& code) {
    while (m_bitCount < codeSize) {
      // A code may span two sub-blocks, so the bits already collected are kept while the next
      // length byte is read. A length of 0 ends the data and fails the read.
      if (m_blockLeft == 0) {
        uint8_t length = 0;
        if (!m_reader.ReadByte(length) || length == 0) {
          return false;
        }
        m_blockLeft = length;
      }
      uint8_t byte = 0;
      if (!m_reader.ReadByte(byte)) {
        return false;
      }
      --m_blockLeft;
      // At most 11 bits are waiting when a byte is added, so no more than 19 of the 32 bits are in
      // use.
      m_bits |= uint32_t(byte) << m_bitCount;
      m_bitCount += 8;
    }
    // With 3-bit codes the byte 0x0C gives 4 first, then 1, and leaves two zero bits for the next
    // code.
    code = int32_t(m_bits & ((1u << codeSize) - 1));
    m_bits >>= codeSize;
    m_bitCount -= codeSize;
    return true;
  }

 private:
  TBufferedSourceReader& m_reader;
  uint32_t m_bits = 0;
  int32_t m_bitCount = 0;
  int32_t m_blockLeft = 0;
};

// Where decoded pixels go: row by row, or in the four passes of an interlaced image.
class TPixelCursor {
 public:
  TPixelCursor(TPictureMEM& picture, const uint8_t* palette, int32_t width, int32_t height, bool interlaced)
      : m_picture(picture), m_palette(palette), m_width(width), m_height(height), m_interlaced(interlaced) {}

  bool IsDone() const { return m_done; }

  // Must not be called once IsDone is true, because m_row may then lie below the picture.
  void Put(int32_t index) {
    if (index >= kPaletteEntries) {
      index = 0;
    }
    const uint8_t* colour = m_palette + index * 3;
    uint8_t* row = m_picture.GetRow(m_row);
    m_picture.WritePixel(row + int64_t(m_column) * m_picture.GetBytesPerPixel(), colour[0], colour[1], colour[2],
                         TPictureFormat::KeyAlpha(m_picture, colour[0], colour[1], colour[2]));
    if (++m_column < m_width) {
      return;
    }
    m_column = 0;
    if (!m_interlaced) {
      m_done = ++m_row >= m_height;
      return;
    }
    static constexpr int32_t kStart[] = {0, 4, 2, 1};
    static constexpr int32_t kStep[] = {8, 8, 4, 2};
    // For a height of 3 the rows come in the order 0, 2, 1: the second pass would start at row 4
    // and is skipped.
    m_row += kStep[m_pass];
    // A pass without rows in a small picture is skipped.
    while (m_row >= m_height && m_pass < 3) {
      m_row = kStart[++m_pass];
    }
    m_done = m_row >= m_height;
  }

 private:
  TPictureMEM& m_picture;
  const uint8_t* m_palette;
  int32_t m_width;
  int32_t m_height;
  bool m_interlaced;
  int32_t m_row = 0;
  int32_t m_column = 0;
  int32_t m_pass = 0;
  bool m_done = false;
};

}  // namespace

bool TPictureGIF::ReadColourTable(TBufferedSourceReader& reader, uint8_t flags) {
  // The low three bits give 2 to 256 entries, at most the 768 bytes of m_palette. A local table
  // shorter than the global one leaves the global colours beyond its end.
  const size_t entries = size_t(1) << ((flags & 7) + 1);
  return reader.Read(m_palette.data(), entries * 3);
}

bool TPictureGIF::ReadHeader(TPictureSource& source, int32_t& width, int32_t& height) {
  if (!source.Seek(0)) {
    return false;
  }
  TBufferedSourceReader reader(source);
  uint8_t signature[6];
  uint8_t flags = 0;
  if (!reader.Read(signature, sizeof(signature)) || std::memcmp(signature, "GIF", 3) != 0 || !reader.Skip(4) ||
      !reader.ReadByte(flags) || !reader.Skip(2)) {
    return false;
  }
  m_palette.fill(0);
  if ((flags & 0x80) != 0 && !ReadColourTable(reader, flags)) {
    return false;
  }
  // Extension blocks are passed over byte by byte up to the image separator.
  uint8_t b = 0;
  do {
    if (!reader.ReadByte(b)) {
      return false;
    }
  } while (b != kImageSeparator);

  uint8_t descriptor[5];
  uint8_t minimumCodeSize = 0;
  if (!reader.Skip(4) || !reader.Read(descriptor, sizeof(descriptor))) {
    return false;
  }
  m_width = ReadUInt16LE(&descriptor[0]);
  m_height = ReadUInt16LE(&descriptor[2]);
  const uint8_t imageFlags = descriptor[4];
  m_interlaced = (imageFlags & 0x40) != 0;
  if ((imageFlags & 0x80) != 0 && !ReadColourTable(reader, imageFlags)) {
    return false;
  }
  // Sync comes last because ReadPixels goes on from the source with a reader of its own.
  if (!reader.ReadByte(minimumCodeSize) || minimumCodeSize < 2 || minimumCodeSize > 9 || m_width == 0 ||
      m_height == 0 || !reader.Sync()) {
    return false;
  }
  // Still 0 until a header has been read in full, which ReadPixels uses to refuse an early call.
  m_minimumCodeSize = minimumCodeSize;
  width = m_width;
  height = m_height;
  return true;
}

bool TPictureGIF::ReadPixels(TPictureSource& source, TPictureMEM& picture) {
  if (!IsTargetValid(picture) || m_minimumCodeSize == 0) {
    return false;
  }
  // Pixels after an early end code stay transparent black instead of showing
  // whatever the buffer held before.
  for (int32_t y = 0; y < m_height; ++y) {
    std::memset(picture.GetRow(y), 0, size_t(picture.GetStride()));
  }

  TBufferedSourceReader reader(source);
  TCodeReader codes(reader);
  TPixelCursor cursor(picture, m_palette.data(), m_width, m_height, m_interlaced);
  std::vector<uint16_t> prefix(kTableSize + 1, 0);
  // Roots reach 511 with a minimum code size of 9, beyond the palette.
  std::vector<uint16_t> suffix(kTableSize + 1, 0);
  // The expansion loop pushes up to kTableSize values and the root follows after it, hence the
  // extra element.
  std::vector<uint16_t> stack(kTableSize + 1, 0);

  // A minimum code size of 2 gives roots 0 to 3, clear code 4, end code 5, first free code 6 and
  // codes of 3 bits at the start.
  const int32_t clearCode = 1 << m_minimumCodeSize;
  const int32_t endCode = clearCode + 1;
  const int32_t firstFree = clearCode + 2;
  for (int32_t i = 0; i < clearCode; ++i) {
    suffix[i] = uint16_t(i);
  }
  int32_t codeSize = m_minimumCodeSize + 1;
  int32_t codeLimit = 1 << codeSize;
  int32_t nextCode = firstFree;
  int32_t previous = -1;
  int32_t firstChar = 0;

  while (!cursor.IsDone()) {
    int32_t code = 0;
    if (!codes.Read(codeSize, code)) {
      return false;
    }
    if (code == endCode) {
      break;
    }
    // A stream that does not begin with a clear code is accepted too, since previous is still -1.
    // Repeated clear codes are passed over.
    if (code == clearCode || previous < 0) {
      if (code == clearCode) {
        codeSize = m_minimumCodeSize + 1;
        codeLimit = 1 << codeSize;
        nextCode = firstFree;
        do {
          if (!codes.Read(codeSize, code)) {
            return false;
          }
        } while (code == clearCode);
        if (code == endCode) {
          break;
        }
      }
      // Nothing is defined yet after a clear: only roots are meaningful.
      if (code > nextCode) {
        return false;
      }
      // Only a code equal to nextCode gets this far; it has no entry yet and is drawn as index 0.
      if (code >= nextCode) {
        code = 0;
      }
      cursor.Put(code);
      previous = code;
      firstChar = code;
      continue;
    }

    if (code > nextCode) {
      return false;
    }
    const int32_t readCode = code;
    int32_t top = 0;
    // The code about to be defined stands for the previous string plus that string's first index.
    // With minimum code size 2, the codes 4, 1, 6 draw index 1 once for the 1 and twice for the 6.
    if (code == nextCode) {
      stack[top++] = uint16_t(firstChar);
      code = previous;
    }
    // Each prefix is smaller than its own code, so the chain ends at a root. The indices come out
    // last first.
    while (code >= firstFree) {
      if (top >= kTableSize) {
        return false;
      }
      stack[top++] = suffix[code];
      code = prefix[code];
    }
    stack[top++] = uint16_t(code);
    // A full table stays as it is until a clear code. previous and firstChar may then stand still,
    // as no 12-bit code can equal a nextCode of 4096.
    if (nextCode < kTableSize) {
      suffix[nextCode] = uint16_t(code);
      prefix[nextCode] = uint16_t(previous);
      ++nextCode;
      firstChar = code;
      previous = readCode;
    }
    // With minimum code size 2, adding entry 7 makes nextCode 8, so the next code is read with 4
    // bits. The width stays at 12 once reached.
    if (nextCode >= codeLimit && codeSize < kMaxCodeSize) {
      ++codeSize;
      codeLimit <<= 1;
    }
    // Popping restores the drawing order; indices beyond the last pixel are dropped.
    while (top > 0 && !cursor.IsDone()) {
      cursor.Put(stack[--top]);
    }
  }
  return true;
}
