#pragma once

#include "graphics/graphics_ogl.h"
#include "support/log_capture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The process's one OpenGL window for tests: SDL 1.2, 8-bit channels, depth
// 16, double buffer, kWidth x kHeight. Opened on first use, kept until exit.
class TGLTestWindow {
 public:
  static constexpr int32_t kWidth = 640;
  static constexpr int32_t kHeight = 400;

  // False with the reason when the window cannot be opened (no display).
  static bool Open(std::string& error);
};

struct TRGB {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const TRGB&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TRGB& c);

// Window pixels of the back buffer, top row first.
std::vector<TRGB> ReadWindow(int32_t x, int32_t y, int32_t width, int32_t height);
TRGB WindowPixel(int32_t x, int32_t y);

// A test with the window open and an OpenGL renderer (whose swap callback,
// when one is given, never swaps, so the frame stays in the back buffer after
// EndFrame); the renderer is the global one while it lives. Fails when an
// OpenGL error is pending at the end.
class GLTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new renderer with these settings, initialised for the render size.
  void MakeRenderer(const TSize& renderSize, bool textureForWidescreen = false, bool compression = false,
                    int32_t quality = 0, int32_t colourDepthMode = 0,
                    const TGraphicsCapabilities* capabilities = nullptr, TGraphicsOGL::TSwapCallback swap = nullptr);

  std::unique_ptr<TGraphicsOGL> m_renderer;
  TLogCapture m_log;
};
