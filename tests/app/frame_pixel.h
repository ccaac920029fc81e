// Reading back the pixels of the player's frames in the window tests.
#pragma once

#include "data/geometry.h"

#include <cstdint>
#include <cstdlib>
#include <ostream>

#include <GL/glew.h>
#include <gtest/gtest.h>

struct TPixel {
  int r = 0, g = 0, b = 0;
  bool operator==(const TPixel&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TPixel& p) { return out << p.r << "," << p.g << "," << p.b; }

// Within `tolerance` steps per channel: blends round, and scaled or JPEG
// pictures drift a little.
inline testing::AssertionResult PixelNear(const TPixel& actual, const TPixel& expected, int tolerance) {
  const auto close = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
  if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b)) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << actual << " is not near " << expected;
}

// The pixel at a game point of the frame being drawn: in the back buffer, or
// in the renderer's framebuffer of the game size when it letterboxes
// through one.
inline TPixel FramePixel(const TSize& game, const TSize& window, const TPoint& point) {
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  const TSize frame = framebuffer != 0 ? game : window;
  glReadBuffer(framebuffer != 0 ? GL_COLOR_ATTACHMENT0_EXT : GL_BACK);
  uint8_t pixel[3] = {};
  glReadPixels(point.x * frame.width / game.width, frame.height - 1 - point.y * frame.height / game.height, 1, 1,
               GL_RGB, GL_UNSIGNED_BYTE, pixel);
  return TPixel{pixel[0], pixel[1], pixel[2]};
}
