// What the picture formats share: no writing by default, the target check and the colour-key alpha.
#include "graphics/picture_format.h"

// Supplies what the formats have in common: a Write that refuses unless overridden, the check of
// the target buffer against the header's size, and the alpha value for colour-key pictures.
bool TPictureFormat::Write(const wxFileName&, const TPictureMEM&, int32_t, int32_t, int32_t, bool) { return false; }

bool TPictureFormat::IsTargetValid(const TPictureMEM& picture) const {
  return picture.HasPixels() && picture.GetBufferWidth() == m_width && picture.GetBufferHeight() == m_height &&
         m_width > 0 && m_height > 0 && (picture.GetBytesPerPixel() == 3 || picture.GetBytesPerPixel() == 4);
}

uint8_t TPictureFormat::KeyAlpha(const TPictureMEM& picture, uint8_t red, uint8_t green, uint8_t blue) {
  if (picture.GetTransparency() != eTransparencyColorKey) {
    return 255;
  }
  const int32_t key = picture.GetColorKey();
  // The key holds red in its lowest byte, so 0x0000FF matches pure red.
  const bool isKey = red == (key & 0xFF) && green == ((key >> 8) & 0xFF) && blue == ((key >> 16) & 0xFF);
  return isKey ? 0 : 255;
}
