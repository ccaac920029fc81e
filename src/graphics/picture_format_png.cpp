// The PNG reader and writer over libpng, with bounded chunks and the scrambled size of container entries.
#include "data/memory_buffer.h"
#include "graphics/picture_format.h"

#include <cstdio>
#include <unordered_map>
#include <vector>

#include <png.h>
#include <wx/log.h>

namespace {

// The IHDR width and height: file offsets 16 to 23.
constexpr uint64_t kSizeBytesStart = 16;
constexpr uint64_t kSizeBytesEnd = 24;

// Ancillary chunks kept in memory, and the most bytes any one chunk may take
// (also once inflated): well above what a picture needs, far below what a
// damaged length field can claim.
constexpr png_uint_32 kMaxCachedChunks = 128;
constexpr png_alloc_size_t kMaxChunkBytes = 8 * 1024 * 1024;
// The text chunks, which the player never reads: skipped, not stored.
constexpr png_byte kTextChunkNames[] = "tEXt\0zTXt\0iTXt";

char kTitleKey[] = "Title";
char kTitleText[] = "Narravelle";
char kAuthorKey[] = "Author";
char kAuthorText[] = "Narravelle Team";
char kDescriptionKey[] = "Description";
char kDescriptionText[] = "Picture saved by the Narravelle player";

// libpng's errors jump back into the reader or writer, which gives false.
[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void PngWarning(png_structp, png_const_charp) {}

// Reads from the picture source. A container entry with scrambled size bytes
// gets them restored in the read that covers them, before libpng checks the
// header and its CRC.
void ReadCallback(png_structp png, png_bytep data, size_t length) {
  auto* state = static_cast<TPicturePNG::TReadState*>(png_get_io_ptr(png));
  if (state->source->Read(data, length) != length) {
    png_error(png, "unexpected end of file");
  }
  const uint64_t before = state->bytesRead;
  state->bytesRead += length;
  if (state->scrambledSize && !state->name.empty() && before <= kSizeBytesStart && state->bytesRead >= kSizeBytesEnd) {
    ScrambleData(data + (kSizeBytesStart - before), kSizeBytesEnd - kSizeBytesStart, state->name);
  }
}

uint32_t PackColour(uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t(red) | (uint32_t(green) << 8) | (uint32_t(blue) << 16);
}

// One PNG file being written: the choices made from the pixels before libpng
// starts, and libpng's structures, kept off the stack that its errors jump over.
class TPngWriteJob {
 public:
  TPngWriteJob(const TPictureMEM& picture, int32_t width, int32_t height, bool alphaChannel);
  ~TPngWriteJob() { png_destroy_write_struct(&m_png, &m_info); }

  bool Write(FILE* file);

 private:
  void WriteRows();

  const TPictureMEM& m_picture;
  const int32_t m_width;
  const int32_t m_height;
  const bool m_alphaChannel;
  bool m_usePalette = false;
  std::vector<png_color> m_palette;
  std::vector<png_byte> m_paletteAlpha;
  std::unordered_map<uint32_t, uint8_t> m_paletteIndex;
  png_color_16 m_keyColour{};
  png_text m_texts[3] = {};
  std::vector<png_byte> m_row;
  png_structp m_png = nullptr;
  png_infop m_info = nullptr;
};

TPngWriteJob::TPngWriteJob(const TPictureMEM& picture, int32_t width, int32_t height, bool alphaChannel)
    : m_picture(picture), m_width(width), m_height(height), m_alphaChannel(alphaChannel) {
  // Fewer than 256 distinct colours make a palette image.
  if (!alphaChannel) {
    for (int32_t y = 0; y < height && m_palette.size() < 256; ++y) {
      const uint8_t* pixel = picture.GetRow(y);
      for (int32_t x = 0; x < width && m_palette.size() < 256; ++x) {
        uint8_t red, green, blue, alpha;
        pixel = picture.ReadPixel(pixel, red, green, blue, alpha);
        if (m_paletteIndex.emplace(PackColour(red, green, blue), uint8_t(m_palette.size())).second) {
          m_palette.push_back(png_color{red, green, blue});
        }
      }
    }
    m_usePalette = m_palette.size() < 256;
  }
  const int32_t key = picture.GetColorKey();
  m_paletteAlpha.assign(m_palette.size(), 255);
  auto keyEntry = m_paletteIndex.find(uint32_t(key) & 0xFFFFFF);
  if (keyEntry != m_paletteIndex.end()) {
    m_paletteAlpha[keyEntry->second] = 0;
  }
  m_keyColour.red = png_uint_16(key & 0xFF);
  m_keyColour.green = png_uint_16((key >> 8) & 0xFF);
  m_keyColour.blue = png_uint_16((key >> 16) & 0xFF);
  m_texts[0].key = kTitleKey;
  m_texts[0].text = kTitleText;
  m_texts[1].key = kAuthorKey;
  m_texts[1].text = kAuthorText;
  m_texts[2].key = kDescriptionKey;
  m_texts[2].text = kDescriptionText;
  for (png_text& text : m_texts) {
    text.compression = PNG_TEXT_COMPRESSION_NONE;
  }
  m_row.resize(size_t(width) * 4);
}

bool TPngWriteJob::Write(FILE* file) {
  m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (m_png == nullptr) {
    return false;
  }
  m_info = png_create_info_struct(m_png);
  if (m_info == nullptr) {
    return false;
  }
  if (setjmp(png_jmpbuf(m_png)) != 0) {
    return false;
  }
  png_init_io(m_png, file);
  png_set_text(m_png, m_info, m_texts, 3);
  const bool keyMode = m_picture.GetTransparency() == eTransparencyColorKey;
  if (m_usePalette) {
    png_set_IHDR(m_png, m_info, png_uint_32(m_width), png_uint_32(m_height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(m_png, m_info, m_palette.data(), int(m_palette.size()));
    if (keyMode) {
      png_set_tRNS(m_png, m_info, m_paletteAlpha.data(), int(m_paletteAlpha.size()), nullptr);
    }
  } else {
    png_set_IHDR(m_png, m_info, png_uint_32(m_width), png_uint_32(m_height), 8,
                 m_alphaChannel ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (keyMode) {
      png_set_tRNS(m_png, m_info, nullptr, 0, &m_keyColour);
    }
  }
  png_write_info(m_png, m_info);
  WriteRows();
  png_write_end(m_png, m_info);
  return true;
}

// Rows from the top whatever the buffer's row order, colours whatever its byte order.
void TPngWriteJob::WriteRows() {
  const bool pictureAlpha = m_picture.GetBytesPerPixel() == 4;
  for (int32_t y = 0; y < m_height; ++y) {
    const uint8_t* pixel = m_picture.GetRow(y);
    png_byte* out = m_row.data();
    for (int32_t x = 0; x < m_width; ++x) {
      uint8_t red, green, blue, alpha;
      pixel = m_picture.ReadPixel(pixel, red, green, blue, alpha);
      if (m_usePalette) {
        *out++ = m_paletteIndex.find(PackColour(red, green, blue))->second;
        continue;
      }
      *out++ = red;
      *out++ = green;
      *out++ = blue;
      if (m_alphaChannel) {
        *out++ = pictureAlpha ? alpha : 255;
      }
    }
    png_write_row(m_png, m_row.data());
  }
}

}  // namespace

TPicturePNG::TPicturePNG() : TPictureFormat(ePictureFormatPNG) {}

TPicturePNG::~TPicturePNG() { Finish(); }

bool TPicturePNG::Finish() {
  if (m_png != nullptr) {
    png_destroy_read_struct(&m_png, m_info != nullptr ? &m_info : nullptr, nullptr);
    m_png = nullptr;
    m_info = nullptr;
  }
  return true;
}

bool TPicturePNG::ReadHeader(TPictureSource& source, int32_t& width, int32_t& height) {
  Finish();
  m_colourType = -1;
  if (!source.Seek(0)) {
    return false;
  }
  m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (m_png == nullptr) {
    return false;
  }
  m_info = png_create_info_struct(m_png);
  if (m_info == nullptr) {
    Finish();
    return false;
  }
  png_set_user_limits(m_png, png_uint_32(TPictureMEM::kMaxDimension), png_uint_32(TPictureMEM::kMaxDimension));
  png_set_chunk_cache_max(m_png, kMaxCachedChunks);
  png_set_chunk_malloc_max(m_png, kMaxChunkBytes);
  png_set_keep_unknown_chunks(m_png, PNG_HANDLE_CHUNK_NEVER, kTextChunkNames, 3);
  m_readState.source = &source;
  m_readState.scrambledSize = source.HasScrambledPNGSize();
  m_readState.bytesRead = 0;
  m_readState.name = source.GetScrambleName();
  png_set_read_fn(m_png, &m_readState, ReadCallback);
  if (setjmp(png_jmpbuf(m_png)) != 0) {
    Finish();
    return false;
  }
  png_read_info(m_png, m_info);
  const png_uint_32 fileWidth = png_get_image_width(m_png, m_info);
  const png_uint_32 fileHeight = png_get_image_height(m_png, m_info);
  if (fileWidth == 0 || fileHeight == 0 || fileWidth > 0x7FFFFFFF || fileHeight > 0x7FFFFFFF) {
    Finish();
    return false;
  }
  m_width = int32_t(fileWidth);
  m_height = int32_t(fileHeight);
  m_bitDepth = png_get_bit_depth(m_png, m_info);
  m_colourType = png_get_color_type(m_png, m_info);
  m_interlaceMethod = png_get_interlace_type(m_png, m_info);
  width = m_width;
  height = m_height;
  return true;
}

bool TPicturePNG::ReadPixels(TPictureSource& source, TPictureMEM& picture) {
  if (m_png == nullptr || !IsTargetValid(picture)) {
    return false;
  }
  const int32_t bytesPerPixel = picture.GetBytesPerPixel();
  std::vector<png_bytep> rows(static_cast<size_t>(m_height));
  for (int32_t y = 0; y < m_height; ++y) {
    rows[size_t(y)] = picture.GetRow(y);
  }
  m_readState.source = &source;
  if (setjmp(png_jmpbuf(m_png)) != 0) {
    Finish();
    return false;
  }
  // Every layout becomes 8-bit RGB (or BGR) with the picture's pixel size.
  // A tRNS chunk may still add an alpha channel; its values are not used.
  if (m_colourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_palette_to_rgb(m_png);
  }
  if ((m_colourType & PNG_COLOR_MASK_COLOR) == 0) {
    if (m_bitDepth < 8) {
      png_set_expand_gray_1_2_4_to_8(m_png);
    }
    png_set_gray_to_rgb(m_png);
  }
  if (m_bitDepth == 16) {
    png_set_strip_16(m_png);
  }
  if (!picture.IsRGBOrder()) {
    png_set_bgr(m_png);
  }
  if (bytesPerPixel == 4) {
    png_set_filler(m_png, 0xFF, PNG_FILLER_AFTER);
  } else {
    png_set_strip_alpha(m_png);
  }
  png_set_interlace_handling(m_png);
  png_read_update_info(m_png, m_info);
  if (png_get_rowbytes(m_png, m_info) != size_t(m_width) * size_t(bytesPerPixel) ||
      png_get_bit_depth(m_png, m_info) != 8) {
    png_error(m_png, "unexpected row layout");
  }
  png_read_image(m_png, rows.data());
  png_read_end(m_png, nullptr);
  Finish();

  if (bytesPerPixel != 4) {
    return true;
  }
  const bool keyMode = picture.GetTransparency() == eTransparencyColorKey;
  const bool alphaMode = picture.GetTransparency() == eTransparencyAlpha;
  const bool fileAlpha = m_colourType == PNG_COLOR_TYPE_RGB_ALPHA;
  if (fileAlpha && !keyMode && !alphaMode) {
    return true;
  }
  // Alpha is the fourth byte of a pixel in either colour order, so only the
  // colour key needs the colours read; the other modes work on the bytes.
  for (int32_t y = 0; y < m_height; ++y) {
    uint8_t* pixel = picture.GetRow(y);
    uint8_t* const end = pixel + size_t(m_width) * 4;
    if (keyMode) {
      while (pixel < end) {
        uint8_t red, green, blue, alpha;
        picture.ReadPixel(pixel, red, green, blue, alpha);
        pixel = picture.WritePixel(pixel, red, green, blue, KeyAlpha(picture, red, green, blue));
      }
    } else if (!fileAlpha) {
      for (; pixel < end; pixel += 4) {
        pixel[3] = 255;
      }
    } else {
      // Fully transparent pixels of an alpha picture are black.
      for (; pixel < end; pixel += 4) {
        if (pixel[3] == 0) {
          pixel[0] = pixel[1] = pixel[2] = 0;
        }
      }
    }
  }
  return true;
}

bool TPicturePNG::Write(const wxFileName& path, const TPictureMEM& picture, int32_t width, int32_t height,
                        int32_t bytesPerPixel, bool alphaChannel) {
  const wxString fullPath = path.GetFullPath();
  if (!picture.HasPixels() || width <= 0 || height <= 0 || width > picture.GetBufferWidth() ||
      height > picture.GetBufferHeight() || bytesPerPixel != picture.GetBytesPerPixel()) {
    wxLogWarning("Error writing png-file %s", fullPath);
    return false;
  }
  TPngWriteJob job(picture, width, height, alphaChannel);
  FILE* file = std::fopen(fullPath.fn_str(), "wb");
  if (file == nullptr) {
    wxLogWarning("Could not create png-file %s", fullPath);
    return false;
  }
  const bool written = job.Write(file);
  // A full disk shows at the latest when the buffered rest is written.
  if (std::fclose(file) != 0 || !written) {
    wxLogWarning("Error writing png-file %s", fullPath);
    return false;
  }
  return true;
}
