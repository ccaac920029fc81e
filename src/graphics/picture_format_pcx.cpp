// The PCX reader: palette and three-plane pictures, run-length coded by scan line.
#include "graphics/picture_format.h"

#include <algorithm>
#include <vector>

namespace {

// Decodes a picture in two calls that share the header and palette kept in the reader. ReadHeader
// checks the size and, for a one-plane file, fetches the palette from the end of the source.
// ReadPixels takes the line length from the kept header, so it must come second. Each scan line is
// expanded from its runs into a byte buffer and only then turned into pixels.
constexpr size_t kHeaderSize = 128;
constexpr uint8_t kPaletteMarker = 12;
// The palette marker and 256 colours close a palette file.
constexpr uint64_t kPaletteTrailerSize = 769;

uint16_t ReadUInt16LE(const uint8_t* b) { return uint16_t(b[0] | (b[1] << 8)); }

}  // namespace

bool TPicturePCX::ReadHeader(TPictureSource& source, int32_t& width, int32_t& height) {
  if (!source.Seek(0) || source.Read(m_header.data(), kHeaderSize) != kHeaderSize) {
    return false;
  }
  const uint16_t xmin = ReadUInt16LE(&m_header[4]);
  const uint16_t ymin = ReadUInt16LE(&m_header[6]);
  const uint16_t xmax = ReadUInt16LE(&m_header[8]);
  const uint16_t ymax = ReadUInt16LE(&m_header[10]);
  // Both bounds are inclusive, so 0 to 319 is 320 wide. The cast wraps at 16 bits: 0 to 65535
  // becomes 0 and is refused below.
  m_width = uint16_t(xmax - xmin + 1);
  m_height = uint16_t(ymax - ymin + 1);
  if (m_width == 0 || m_height == 0) {
    return false;
  }
  m_paletteMode = m_header[65] == 1;
  if (m_paletteMode) {
    const uint64_t length = source.GetLength();
    uint8_t marker = 0;
    // The length test comes first, so the subtraction cannot wrap: 897 bytes is the least. Reading
    // the marker leaves the source at the first colour.
    if (length < kHeaderSize + kPaletteTrailerSize || !source.Seek(length - kPaletteTrailerSize) ||
        source.Read(&marker, 1) != 1 || marker != kPaletteMarker ||
        source.Read(m_palette.data(), m_palette.size()) != m_palette.size()) {
      return false;
    }
  }
  if (!source.Seek(kHeaderSize)) {
    return false;
  }
  width = m_width;
  height = m_height;
  return true;
}

bool TPicturePCX::ReadPixels(TPictureSource& source, TPictureMEM& picture) {
  const int32_t bytesPerLine = ReadUInt16LE(&m_header[66]);
  // A scan line narrower than the picture cannot fill a row.
  if (!IsTargetValid(picture) || bytesPerLine < m_width || !source.Seek(kHeaderSize)) {
    return false;
  }
  // Three-plane lines hold all reds, then greens, then blues: with 100 bytes per line the blues
  // start at 200 of 300.
  const size_t lineLength = size_t(bytesPerLine) * (m_paletteMode ? 1 : 3);
  std::vector<uint8_t> values(lineLength);
  std::vector<uint8_t> fromRun(lineLength);
  TBufferedSourceReader reader(source);
  const bool keyMode = picture.GetTransparency() == eTransparencyColorKey;

  for (int32_t y = 0; y < m_height; ++y) {
    size_t position = 0;
    while (position < lineLength) {
      uint8_t b = 0;
      if (!reader.ReadByte(b)) {
        return false;
      }
      if (b < 192) {
        values[position] = b;
        fromRun[position] = 0;
        ++position;
        continue;
      }
      // From 192 up, the low six bits are a repeat count: 195 followed by 7 stores three sevens,
      // and 192 stores nothing but still uses up its value byte.
      uint8_t value = 0;
      if (!reader.ReadByte(value)) {
        return false;
      }
      // A run never continues into the next scan line.
      const size_t count = std::min<size_t>(b & 63, lineLength - position);
      std::fill_n(values.begin() + position, count, value);
      std::fill_n(fromRun.begin() + position, count, 1);
      position += count;
    }

    uint8_t* out = picture.GetRow(y);
    for (int32_t x = 0; x < m_width; ++x) {
      uint8_t red, green, blue;
      if (m_paletteMode) {
        const uint8_t* colour = &m_palette[size_t(values[x]) * 3];
        red = colour[0];
        green = colour[1];
        blue = colour[2];
      } else {
        red = values[x];
        green = values[bytesPerLine + x];
        blue = values[2 * size_t(bytesPerLine) + x];
      }
      const uint8_t alpha = KeyAlpha(picture, red, green, blue);
      if (keyMode && m_paletteMode && alpha == 0 && fromRun[x]) {
        // Key pixels of runs lose their colour, single ones keep it.
        red = green = blue = 0;
      }
      out = picture.WritePixel(out, red, green, blue, alpha);
    }
  }
  return true;
}
