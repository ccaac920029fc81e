#pragma once

#include "graphics/graphics_interface.h"
#include "graphics/picture_io.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TManualClock;

// One back-end call the recording renderer recorded.
struct TRenderCall {
  enum TKind {
    eCreateTexture,
    eDeleteTexture,
    eFillRect,
    eDrawPicture,
    eBeginFrame,
    eEndFrame,
    eDrawRect,
    eDrawParticleSystem,
    eCaptureScreen,
    eCaptureScreenTextures,
    eTransition,
    eReleaseCapturedPicture
  };
  explicit TRenderCall(TKind callKind) : kind(callKind) {}

  TKind kind;
  // CreateTexture: size and bytes per texel; DeleteTexture: the name.
  int32_t width = 0, height = 0, bytesPerTexel = 0;
  uint32_t name = 0;
  // FillRect and DrawRect: `destination`; DrawPicture: both.
  TRect source, destination;
  uint32_t colour = 0;
  float alpha = 0.0f;
  const TPictureTextures* textures = nullptr;
  // The page indices of the drawn picture's regions.
  std::vector<int32_t> pages;

  // CaptureScreen: whether the capture is kept; ReleaseCapturedPicture:
  // whether the release is forced.
  bool keep = false;
  // Transition: the effect, its duration and whether it got two screens.
  int32_t transition = 0;
  int32_t durationMs = 0;
  bool withScreens = false;

  // "CreateTexture(256, 256, 4)", "DeleteTexture(1)", "FillRect(x, y, w, h, 0x00BBGGRR, 0.5)",
  // "DrawRect(x, y, w, h, 0x00BBGGRR, 0.5)", "DrawPicture(pages 0: x, y, w, h -> x, y, w, h, 1, 0xFFFFFFFF)",
  // "DrawParticleSystem", "CaptureScreen(kept)", "CaptureScreen", "CaptureScreenTextures", "BeginFrame",
  // "EndFrame", "Transition(4, 1000, screens)", "Transition(2, 500)", "ReleaseCapturedPicture(forced)",
  // "ReleaseCapturedPicture".
  std::string ToString() const;
};

// A back end without a graphics library: textures are numbered records,
// uploads only allocate regions in the pages (the pictures' hit masks are
// real), and the calls a caller would notice are recorded, frame by frame.
// It can refuse to create textures. Installed as the global renderer while it
// lives; pictures take its pixel order. A drawn picture is known by its
// textures' record (TPictureTextures), which its sprite holds.
class TRecordingRenderer : public TGraphicsInterface {
 public:
  // A small picture buffer, one preloader, RGB order, top-down rows.
  TRecordingRenderer();
  TRecordingRenderer(int32_t pictureBufferKB, int32_t preloaderThreads, int32_t preloadBufferKB);
  ~TRecordingRenderer() override;

  using TGraphicsInterface::SetPixelOrder;

  // Lets `count` more textures be created, then refuses; -1 never refuses.
  void RefuseCreateTextureAfter(int32_t count) { m_createsLeft = count; }

  // Lets `count` more screen captures into textures succeed (each a new
  // texture of the render size), then fails them; -1 never fails. At the
  // start every capture fails, as there is no frame to read.
  void SetCapturesLeft(int32_t count) { m_capturesLeft = count; }
  // While a transition runs its frame loop, each frame's end advances the
  // clock by frameMs, so that the loop ends on a manual clock.
  void SetTransitionClock(TManualClock* clock, int64_t frameMs) {
    m_transitionClock = clock;
    m_transitionFrameMs = frameMs;
  }

  // Back to the state of a new renderer, for a process that runs one test
  // game after another on it (its buffers and preloader threads are costly
  // to make): the cached sprites, the texture pages, the screen block, the
  // filters, the render size and everything recorded or set here go. The
  // game that used it must be gone, its preloads with it.
  void ResetForNextGame();
  // Whether the destructor clears the sprite cache, as real back ends do.
  void SetClearCacheOnDestruction(bool clear) { m_clearCache = clear; }

  const std::vector<TRenderCall>& Calls() const { return m_calls; }
  // The calls between the last BeginFrame and the EndFrame after it (to the
  // end when the frame is open); empty before the first frame.
  std::vector<TRenderCall> LastFrame() const;
  int32_t FrameCount() const { return m_frames; }
  std::vector<std::string> CallTexts() const;
  void ClearCalls() { m_calls.clear(); }
  // Textures created and not deleted.
  int32_t LiveTextureCount() const { return m_liveTextures; }
  // The picture GetCapturedPicture gives (the last captured screen); null,
  // as at the start, is no capture.
  void SetCapturedPicture(std::unique_ptr<TPictureIO> picture) { m_captured = std::move(picture); }

  void* CreateCanvas(void*) override { return nullptr; }
  void SetWindow(void*, void*) override {}
  bool Initialize(const TSize& surfaceSize, const TSize& renderSize, TRect& viewport) override;
  void SetClearColour(uint32_t) override {}
  // The render size fills the surface; no framebuffer.
  void SetRenderSize(const TSize& surfaceSize, const TSize& renderSize, TRect& viewport) override;
  void BeginFrame() override;
  void EndFrame() override;
  bool UploadPicture(TPictureTextures*& textures, const uint8_t* pixels, int32_t width, int32_t height,
                     int32_t bytesPerPixel, int32_t stride, bool noBorder) override;
  void FreePictureTextures(TPictureTextures* textures) override { ReleasePictureTextures(textures); }
  bool DeletePictureTextures(TPictureTextures*& textures) override;
  bool DrawParticleSystem(TParticleSystem* system, int32_t reserved) override;
  bool DrawParticleEmitter(TParticleEmitter*, TPictureTextures*, int32_t, float, float) override { return false; }
  void DrawPicture(const TPictureTextures* textures, const TRect& source, const TRect& destination, float alpha,
                   uint32_t colour) override;
  bool CreateTexture(int32_t width, int32_t height, int32_t bytesPerTexel, TTexture*& texture) override;
  void DeleteTexture(TTexture*& texture) override;
  int32_t GetTextureName(const TPictureTextures* textures) override;
  void EnableMipmaps(int32_t) override {}
  void AllocateTextureStorage(int32_t, int32_t, int32_t) override {}
  // Records the call; succeeds only as SetCapturesLeft allows.
  bool CaptureScreenTextures(TPictureTextures*& textures) override;
  // Records the call, then runs the effect's frame loop.
  void Transition(int32_t kind, int32_t durationMs, TPictureTextures* oldTextures, TPictureTextures* newTextures,
                  TSignalSlot* sound, TSignalSlot& master) override;
  void SetLineStyle(bool, bool, float, int32_t, uint16_t) override {}
  void FillRect(const TRect& rect, uint32_t colour, float alpha) override;
  void DrawRect(const TRect& rect, uint32_t colour, float alpha) override;
  void DrawLine(const TPoint&, const TPoint&, uint32_t, float) override {}
  void DrawPolyline(const TPointList&, uint32_t, float) override {}
  void DrawPolygons(const TPointList&, uint32_t, float) override {}
  void CaptureScreen(bool keep) override;
  bool TakeScreenshot(TPictureMEM&) override { return false; }
  TPictureIO* GetCapturedPicture() override { return m_captured.get(); }
  void ReleaseCapturedPicture(bool force) override;
  void DrawVideoFrame(const uint8_t*) override {}
  void CreateVideoTexture(int32_t, int32_t, bool) override {}
  void DeleteVideoTexture() override {}

 private:
  TGraphicsInterface* m_previous;
  std::vector<TRenderCall> m_calls;
  int32_t m_createsLeft = -1;
  uint32_t m_nextName = 1;
  int32_t m_liveTextures = 0;
  int32_t m_frames = 0;
  bool m_clearCache = true;
  std::unique_ptr<TPictureIO> m_captured;
  int32_t m_capturesLeft = 0;
  TManualClock* m_transitionClock = nullptr;
  int64_t m_transitionFrameMs = 0;
  bool m_inTransition = false;
};

// The pictures drawn since the last call, each as "x,y wxh alpha colour"
// (its destination, alpha to two places and colour in hex); the recorded
// calls are cleared.
std::vector<std::string> TakeDrawnPictures(TRecordingRenderer& renderer);
