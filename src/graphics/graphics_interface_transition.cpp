// Screen transitions from a captured old screen to the new one: fades, slides and the growing or shrinking disc, with
// the sound fade kept in step.
#include "data/signal_slot.h"
#include "data/stopwatch.h"
#include "graphics/graphics_interface.h"
#include "graphics/texture_page.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

namespace {

constexpr int32_t kMaskSize = 256;
// Squared radius of the disc the mask leaves open.
constexpr int32_t kMaskDiscLimit = 16128;
constexpr uint32_t kColourBlack = 0;

// A null receiver is skipped, so the sound argument of Transition may be null. The receiver's
// reply is discarded.
void Send(TSignalSlot* receiver, int32_t code, int32_t param0 = -1) {
  if (receiver == nullptr) {
    return;
  }
  TSignalMessage message(code);
  message.param0 = param0;
  TSignalMessage reply;
  receiver->HandleSignal(message, reply);
}

// Black, opaque outside a centred disc and clear inside it.
std::unique_ptr<uint8_t[]> BuildDiscMask() {
  std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[kMaskSize * kMaskSize * 4]);
  if (pixels == nullptr) {
    return nullptr;
  }
  uint8_t* pixel = pixels.get();
  for (int32_t j = 0; j < kMaskSize; ++j) {
    for (int32_t i = 0; i < kMaskSize; ++i) {
      // Offsets are taken from pixel 127. In row 127, column 0 gives 127 * 127 = 16129 and is
      // opaque, while column 1 gives 15876 and is clear, so the disc never touches the mask's
      // edge.
      const int32_t u = 127 - i;
      const int32_t v = 127 - j;
      pixel[0] = pixel[1] = pixel[2] = 0;
      pixel[3] = u * u + v * v > kMaskDiscLimit ? 255 : 0;
      pixel += 4;
    }
  }
  return pixels;
}

}  // namespace

// Blocks until the transition has run, drawing its own frames. Both texture sets are used up here:
// they are freed at the end for each kind, even one that draws nothing, so the caller must not use
// them afterwards.
void TGraphicsInterface::Transition(int32_t kind, int32_t durationMs, TPictureTextures* oldTextures,
                                    TPictureTextures* newTextures, TSignalSlot* sound, TSignalSlot& master) {
  const int32_t width = m_renderWidth;
  const int32_t height = m_renderHeight;
  const TRect full(0, 0, width, height);
  // Captured pictures have the render size with a framebuffer and the viewport size without one,
  // so this source rectangle has to follow the same choice.
  const TRect capture = m_framebufferInUse ? full : TRect(0, 0, m_viewport.width, m_viewport.height);
  TStopwatch stopwatch;
  // Elapsed share of the duration; a duration of 0 or less counts as done,
  // so exactly one frame is drawn.
  auto progress = [&]() -> double {
    return durationMs > 0 ? double(stopwatch.GetElapsed()) / double(durationMs) : 1.0;
  };
  auto emptyFrame = [this] {
    BeginFrame();
    EndFrame();
  };
  auto paintGame = [&master] {
    Send(&master, eSigUpdate);
    Send(&master, eSigPaintScene);
  };
  auto runFrames = [&](auto&& drawFrame) {
    // The share is sampled before drawing and the time is tested after the frame, so the last
    // frame usually shows a share a little below 1.
    do {
      const double p = progress();
      BeginFrame();
      drawFrame(p);
      EndFrame();
    } while (stopwatch.GetElapsed() < durationMs);
  };

  switch (kind) {
    case 1:
      emptyFrame();
      runFrames([&](double p) {
        paintGame();
        FillRect(full, kColourBlack, float(std::max(0.0, 1.0 - p)));
      });
      break;
    case 2:
      runFrames([&](double p) {
        paintGame();
        FillRect(full, kColourBlack, float(std::min(1.0, p)));
      });
      // The last fade frame may still let some of the game through, so a cleared frame finishes
      // the job.
      emptyFrame();
      break;
    case 4:
      runFrames([&](double p) {
        // The old picture stays opaque and the new one is blended over it, so at p = 0.25 the
        // screen shows a quarter new and three quarters old.
        DrawPicture(oldTextures, capture, full, 1.0f, kColourWhite);
        DrawPicture(newTextures, capture, full, float(p), kColourWhite);
        Send(sound, eSigSoundUpdateFade, 0);
      });
      break;
    case 5:
    case 6:
      runFrames([&](double p) {
        const int32_t x = kind == 5 ? int32_t(-p * width) : int32_t(p * width);
        // Derived from x rather than from p, so rounding cannot open a gap. With width 800 and p =
        // 0.25, kind 5 gives -200 and 600, and kind 6 gives 200 and -600.
        const int32_t newX = kind == 5 ? x + width : x - width;
        DrawPicture(oldTextures, capture, TRect(x, 0, width, height), 1.0f, kColourWhite);
        DrawPicture(newTextures, capture, TRect(newX, 0, width, height), 1.0f, kColourWhite);
        Send(&master, eSigPaintInterfaces);
        Send(sound, eSigSoundUpdateFade, 0);
      });
      break;
    case 8:
    case 9: {
      std::unique_ptr<uint8_t[]> pixels = BuildDiscMask();
      TPictureTextures* mask = nullptr;
      if (pixels != nullptr && UploadPicture(mask, pixels.get(), kMaskSize, kMaskSize, 4, kMaskSize * 4, true)) {
        const double fullSize = 1.2 * width;
        runFrames([&](double p) {
          double size = kind == 8 ? fullSize - p * fullSize : p * fullSize;
          // The clock can pass the duration before p is sampled, which would make the shrinking
          // size negative.
          size = std::clamp(size, 0.0, fullSize);
          const int32_t half = int32_t(size) / 2;
          const int32_t x0 = width / 2 - half;
          const int32_t y0 = height / 2 - half;
          // With width 800 and size 480, x0 is 160 and x1 is 639, the mask's own last column. The
          // bar therefore overlaps the mask by one pixel and leaves no seam.
          const int32_t x1 = x0 + 2 * half - 1;
          const int32_t y1 = y0 + 2 * half - 1;
          paintGame();
          DrawPicture(mask, TRect(0, 0, kMaskSize, kMaskSize), TRect(x0, y0, 2 * half, 2 * half), 1.0f, kColourWhite);
          if (y0 > 0) {
            FillRect(TRect(0, 0, width, y0), kColourBlack, 1.0f);
          }
          if (y1 < height) {
            FillRect(TRect(0, y1, width, height - y1), kColourBlack, 1.0f);
          }
          if (x0 > 0) {
            FillRect(TRect(0, 0, x0, height), kColourBlack, 1.0f);
          }
          if (x1 < width) {
            FillRect(TRect(x1, 0, width - x1, height), kColourBlack, 1.0f);
          }
        });
        if (kind == 8) {
          emptyFrame();
        }
      }
      FreePictureTextures(mask);
      break;
    }
    default:
      break;
  }
  // Sent for unknown kinds and after a failed mask upload too, unlike the per-frame messages,
  // which carry 0.
  Send(sound, eSigSoundUpdateFade, 1);
  FreePictureTextures(oldTextures);
  FreePictureTextures(newTextures);
}
