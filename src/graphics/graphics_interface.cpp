#include "graphics/graphics_interface.h"

namespace {
TGraphicsInterface* g_graphics = nullptr;
}  // namespace

TGraphicsInterface::TGraphicsInterface(int32_t pictureBufferKB) {
  uint64_t size = uint64_t(pictureBufferKB > 0 ? pictureBufferKB : kDefaultPictureBufferKB) * 1024;
  // Left uninitialised: every picture writes its pixels before they are read.
  m_pictureBufferMemory.reset(new uint8_t[size]);
  m_pictureBuffer.data = m_pictureBufferMemory.get();
  m_pictureBuffer.size = size;
}

TGraphicsInterface::~TGraphicsInterface() {
  if (g_graphics == this) {
    g_graphics = nullptr;
  }
}

TGraphicsInterface* GetGraphicsInterface() { return g_graphics; }

void SetGraphicsInterface(TGraphicsInterface* graphics) { g_graphics = graphics; }
