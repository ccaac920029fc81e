/*
 * Reads and writes pictures through libpng's simplified interface and compares two of them pixel
 * by pixel. All three functions rely on one layout: rows without padding, so a picture holds
 * exactly width * height * 3 bytes.
 */
#include "picture_compare.h"

#include <algorithm>
#include <cstdlib>

#include <png.h>

bool ReadRgbPng(const std::string& path, TRgbPicture& picture) {
  picture = TRgbPicture();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    return false;
  }
  // The format has to be set before PNG_IMAGE_SIZE, which computes the buffer's size from it;
  // libpng then converts whatever the file holds.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return false;
  }
  picture.width = int32_t(image.width);
  picture.height = int32_t(image.height);
  picture.pixels = std::move(pixels);
  return true;
}

bool WriteRgbPng(const std::string& path, const TRgbPicture& picture) {
  // libpng gets no buffer length, so a buffer that does not fit the sizes must be refused here.
  if (picture.IsEmpty() || picture.pixels.size() != size_t(picture.width) * size_t(picture.height) * 3) {
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(picture.width);
  image.height = png_uint_32(picture.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr) != 0;
}

TPictureDifference ComparePictures(const TRgbPicture& shot, const TRgbPicture& reference) {
  TPictureDifference result;
  result.total = int64_t(reference.width) * reference.height;
  if (shot.width != reference.width || shot.height != reference.height ||
      shot.pixels.size() != reference.pixels.size() || reference.pixels.size() != size_t(result.total) * 3) {
    // At least one pixel counts as differing, even against an empty reference whose total is 0.
    result.differing = std::max<int64_t>(result.total, 1);
    return result;
  }
  result.picture = reference;
  for (size_t i = 0; i < reference.pixels.size(); i += 3) {
    bool differs = false;
    for (size_t c = 0; c < 3; ++c) {
      // A channel that is 16 off still passes, 17 does not.
      differs = differs || std::abs(int(shot.pixels[i + c]) - int(reference.pixels[i + c])) >
                               TPictureDifference::kChannelTolerance;
    }
    uint8_t* out = &result.picture.pixels[i];
    if (differs) {
      ++result.differing;
      out[0] = 255;
      out[1] = 0;
      out[2] = 0;
    } else {
      // Dividing the sum by 6 halves the average, so white becomes 765 / 6 = 127 and red stands
      // out.
      const uint8_t grey = uint8_t((int(out[0]) + out[1] + out[2]) / 6);
      out[0] = out[1] = out[2] = grey;
    }
  }
  return result;
}
