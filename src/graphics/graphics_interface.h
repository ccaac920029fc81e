#pragma once

#include <cstdint>
#include <memory>

#include "graphics/picture_mem.h"

// The renderer seen by the rest of the player; one instance, reached through
// the global renderer pointer. For now it holds what pictures in memory need
// of it: the picture buffer that pictures decoded on the main thread borrow,
// and the pixel order every picture buffer takes so it can be uploaded as it is.
class TGraphicsInterface {
 public:
  static constexpr int32_t kDefaultPictureBufferKB = 40000;

  // A size of 0 or below gives the default picture buffer.
  explicit TGraphicsInterface(int32_t pictureBufferKB);
  virtual ~TGraphicsInterface();
  TGraphicsInterface(const TGraphicsInterface&) = delete;
  TGraphicsInterface& operator=(const TGraphicsInterface&) = delete;

  TMemoryBlock* GetPictureBuffer() { return &m_pictureBuffer; }
  void GetPixelOrder(bool& rgbOrder, bool& bottomUp) const {
    rgbOrder = m_rgbOrder;
    bottomUp = m_bottomUp;
  }

 protected:
  // The back end states the order its uploads want.
  void SetPixelOrder(bool rgbOrder, bool bottomUp) {
    m_rgbOrder = rgbOrder;
    m_bottomUp = bottomUp;
  }

 private:
  std::unique_ptr<uint8_t[]> m_pictureBufferMemory;
  TMemoryBlock m_pictureBuffer;
  bool m_rgbOrder = true;
  bool m_bottomUp = false;
};

// The global renderer pointer: null until start-up has created the renderer.
// Without a renderer pictures take RGB order and top-down rows.
TGraphicsInterface* GetGraphicsInterface();
void SetGraphicsInterface(TGraphicsInterface* graphics);
