/*
 * Runs a picture reader through header, pixels and finish for the tests, and converts between
 * pixel buffers and lists of 32-bit values with red in the lowest byte. The byte-vector Decode
 * wraps its bytes in a memory source and hands over to the other one. WriteRGBAPNG takes the kind
 * of list ReadRGBA returns.
 */
#include "picture_test_support.h"

TDecodeResult Decode(TPictureFormat& reader, TPictureSource& source, TTransparency mode, int32_t colorKey) {
  TDecodeResult result;
  result.header = reader.ReadHeader(source, result.width, result.height);
  // A failed header leaves picture null and skips Finish, so callers check header or pixels before
  // they touch the picture.
  if (!result.header) {
    return result;
  }
  result.picture = std::make_unique<TPictureMEM>();
  result.picture->SetTransparency(mode, colorKey);
  result.picture->SetSize(result.width, result.height);
  if (result.picture->AllocatePixels(true)) {
    result.pixels = reader.ReadPixels(source, *result.picture);
  }
  reader.Finish();
  return result;
}

TDecodeResult Decode(TPictureFormat& reader, const std::vector<uint8_t>& bytes, TTransparency mode, int32_t colorKey) {
  TMemoryPictureSource source(bytes.data(), bytes.size());
  return Decode(reader, source, mode, colorKey);
}

std::vector<uint32_t> ReadRGBA(const TPictureMEM& picture) {
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < picture.GetBufferHeight(); ++y) {
    const uint8_t* pixel = picture.GetRow(y);
    for (int32_t x = 0; x < picture.GetBufferWidth(); ++x) {
      uint8_t r, g, b, a;
      // ReadPixel returns the position of the next pixel, so the loop needs no bytes-per-pixel
      // value.
      pixel = picture.ReadPixel(pixel, r, g, b, a);
      out.push_back(RGBA(r, g, b, a));
    }
  }
  return out;
}

bool WriteRGBAPNG(const std::string& path, int32_t width, int32_t height, const std::vector<uint32_t>& rgba) {
  if (rgba.size() != size_t(width) * size_t(height)) {
    return false;
  }
  std::vector<uint8_t> pixels(rgba.size() * 4);
  for (size_t i = 0; i < rgba.size(); ++i) {
    for (size_t channel = 0; channel < 4; ++channel) {
      // Channel 0 takes the lowest byte: 0x80302010 becomes the bytes 10 20 30 80 in hex.
      pixels[i * 4 + channel] = uint8_t(rgba[i] >> (channel * 8));
    }
  }
  TPictureMEM picture;
  picture.AttachPixels(pixels.data(), width, height, true, true, false);
  TPicturePNG writer;
  return writer.Write(wxFileName(path), picture, width, height, 4, true);
}
