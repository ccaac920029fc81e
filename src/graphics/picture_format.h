// The picture file formats (PCX, GIF, JPEG, PNG) behind one reader interface.
#pragma once

#include "graphics/picture_mem.h"
#include "graphics/picture_source.h"

#include <array>
#include <cstdint>
#include <memory>

#include <wx/filename.h>
#include <wx/string.h>

struct png_struct_def;
struct png_info_def;

enum TPictureFormatId {
  ePictureFormatBase = 0,
  ePictureFormatJPG = 1,
  ePictureFormatPCX = 2,
  ePictureFormatPNG = 3,
  ePictureFormatGIF = 4,
};

// One picture file format. ReadHeader gives the size and leaves the source
// where ReadPixels goes on; ReadPixels decodes into a picture whose buffer
// has exactly that size (3 or 4 bytes per pixel, any byte and row order).
// Every pixel gets an alpha value: 255, or 0 for the colour key in colour-key
// mode; only a PNG with an alpha channel brings its own. A damaged file gives
// false, never more than the picture's rows are written.
class TPictureFormat {
 public:
  explicit TPictureFormat(TPictureFormatId id) : m_formatId(id) {}
  virtual ~TPictureFormat() = default;
  TPictureFormat(const TPictureFormat&) = delete;
  TPictureFormat& operator=(const TPictureFormat&) = delete;

  // Width and height are above 0 when the result is true.
  virtual bool ReadHeader(TPictureSource& source, int32_t& width, int32_t& height) = 0;
  virtual bool ReadPixels(TPictureSource& source, TPictureMEM& picture) = 0;
  // Releases what the header read acquired.
  virtual bool Finish() { return true; }
  // Writes the top-left width x height pixels of the picture; only PNG writes.
  virtual bool Write(const wxFileName& path, const TPictureMEM& picture, int32_t width, int32_t height,
                     int32_t bytesPerPixel, bool alphaChannel);

  TPictureFormatId GetFormatId() const { return m_formatId; }

  // 0 for the colour key in the picture's colour-key mode, else 255.
  static uint8_t KeyAlpha(const TPictureMEM& picture, uint8_t red, uint8_t green, uint8_t blue);

 protected:
  // The picture ReadPixels is given must match the header it read.
  bool IsTargetValid(const TPictureMEM& picture) const;

  int32_t m_width = 0;
  int32_t m_height = 0;

 private:
  TPictureFormatId m_formatId;
};

// PCX: one plane of palette indices (256-colour palette at the end of the
// file) or three planes of red, green and blue, run-length coded by scan line.
class TPicturePCX : public TPictureFormat {
 public:
  TPicturePCX() : TPictureFormat(ePictureFormatPCX) {}
  bool ReadHeader(TPictureSource& source, int32_t& width, int32_t& height) override;
  bool ReadPixels(TPictureSource& source, TPictureMEM& picture) override;

 private:
  std::array<uint8_t, 768> m_palette{};
  bool m_paletteMode = false;
  std::array<uint8_t, 128> m_header{};
};

// GIF: the first image of the file, decoded by our own LZW decoder; the
// colour table is the global one with the local one laid over it.
class TPictureGIF : public TPictureFormat {
 public:
  TPictureGIF() : TPictureFormat(ePictureFormatGIF) {}
  bool ReadHeader(TPictureSource& source, int32_t& width, int32_t& height) override;
  bool ReadPixels(TPictureSource& source, TPictureMEM& picture) override;

 private:
  bool ReadColourTable(TBufferedSourceReader& reader, uint8_t flags);

  std::array<uint8_t, 768> m_palette{};
  bool m_interlaced = false;
  int32_t m_minimumCodeSize = 0;
};

// JPEG through libjpeg; nothing is kept between the header and the pixels.
class TPictureJPG : public TPictureFormat {
 public:
  TPictureJPG() : TPictureFormat(ePictureFormatJPG) {}
  bool ReadHeader(TPictureSource& source, int32_t& width, int32_t& height) override;
  bool ReadPixels(TPictureSource& source, TPictureMEM& picture) override;
};

// PNG through libpng, reading and writing. The read structures live from
// ReadHeader to Finish (or destruction).
class TPicturePNG : public TPictureFormat {
 public:
  TPicturePNG();
  ~TPicturePNG() override;

  bool ReadHeader(TPictureSource& source, int32_t& width, int32_t& height) override;
  bool ReadPixels(TPictureSource& source, TPictureMEM& picture) override;
  bool Finish() override;
  // Fewer than 256 colours without an alpha channel give a palette image,
  // otherwise RGB or RGBA; colour-key pictures carry a tRNS chunk for the key.
  bool Write(const wxFileName& path, const TPictureMEM& picture, int32_t width, int32_t height, int32_t bytesPerPixel,
             bool alphaChannel) override;

  // The colour type of the file's header (6: RGB with alpha); -1 before a header was read.
  int32_t GetColourType() const { return m_colourType; }

  // What the read callback needs; libpng holds a pointer to it.
  struct TReadState {
    TPictureSource* source = nullptr;
    bool scrambledSize = false;
    uint64_t bytesRead = 0;
    wxString name;
  };

 private:
  png_struct_def* m_png = nullptr;
  png_info_def* m_info = nullptr;
  TReadState m_readState;
  int32_t m_bitDepth = 0;
  int32_t m_colourType = -1;
  int32_t m_interlaceMethod = 0;
};
