// The OpenGL renderer (TGraphicsOGL), its capabilities, staging buffers, letterbox and video placement.
#pragma once

#include "graphics/graphics_interface.h"
#include "graphics/picture_io.h"
#include "graphics/picture_mem.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The page image of one texture waiting for its upload: small tiles landing
// in one page cost one upload. It belongs to a texture only while its name
// equals the texture's; a texture's pointer to it may be stale.
struct TStagingBuffer {
  static constexpr size_t kSize = 256 * 256 * 4;

  std::unique_ptr<uint8_t[]> pixels;
  bool pending = false;
  uint32_t name = 0;
  TTexture* texture = nullptr;
};

// What the graphics library offers, read at Initialize.
struct TGraphicsCapabilities {
  int32_t maxTextureSize = 0;
  bool textureCompressionS3TC = false;
  bool framebufferObject = false;
  bool framebufferBlit = false;
  // Texture combiners on two units, which two-frame particles need.
  bool multitexture = false;
};

// Where the game picture lies in the surface: the render size scaled to fit,
// centred with bars on two sides.
TRect ComputeLetterbox(const TSize& surfaceSize, const TSize& renderSize);

// The texture and screen rectangle of a video: fitted into the render size
// with bars, or centred at its own size.
struct TVideoTexture {
  int32_t videoWidth = 0;
  int32_t videoHeight = 0;
  float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
  // Largest texture coordinates the frame covers.
  float maxS = 0.0f, maxT = 0.0f;
  // Square power of two, at most the maximum texture size.
  int32_t textureSize = 0;
  uint32_t name = 0;
};
TVideoTexture ComputeVideoTexture(int32_t renderWidth, int32_t renderHeight, int32_t videoWidth, int32_t videoHeight,
                                  bool fit, int32_t maxTextureSize);

// The OpenGL renderer: the game is drawn at its own size with the fixed
// function pipeline, letterboxed into the window directly or through a
// framebuffer object. Pictures are tiles in the texture pages, uploaded late
// through staging buffers, optionally compressed or dithered. Everything runs
// on the thread that owns the context.
class TGraphicsOGL : public TGraphicsInterface {
 public:
  using TSwapCallback = void (*)();
  static constexpr int32_t kStagingRingSize = 20;

  // The swap callback may be null (tests read the back buffer after EndFrame).
  TGraphicsOGL(TSwapCallback swap, bool textureForWidescreen, bool textureCompression, int32_t compressionQuality,
               int32_t colourDepthMode, int32_t pictureBufferKB, int32_t preloaderThreads, int32_t preloadBufferKB);
  ~TGraphicsOGL() override;

  void* CreateCanvas(void*) override { return nullptr; }
  void SetWindow(void*, void*) override {}
  bool Initialize(const TSize& surfaceSize, const TSize& renderSize, TRect& viewport) override;
  void SetClearColour(uint32_t colour) override;
  void SetRenderSize(const TSize& surfaceSize, const TSize& renderSize, TRect& viewport) override;
  void BeginFrame() override;
  void EndFrame() override;
  bool UploadPicture(TPictureTextures*& textures, const uint8_t* pixels, int32_t width, int32_t height,
                     int32_t bytesPerPixel, int32_t stride, bool noBorder) override;
  void FreePictureTextures(TPictureTextures* textures) override { ReleasePictureTextures(textures); }
  bool DeletePictureTextures(TPictureTextures*& textures) override;
  bool DrawParticleSystem(TParticleSystem* system, int32_t reserved) override;
  bool DrawParticleEmitter(TParticleEmitter* emitter, TPictureTextures* textures, int32_t reserved, float offsetX,
                           float offsetY) override;
  void DrawPicture(const TPictureTextures* textures, const TRect& source, const TRect& destination, float alpha,
                   uint32_t colour) override;
  bool CreateTexture(int32_t width, int32_t height, int32_t bytesPerTexel, TTexture*& texture) override;
  void DeleteTexture(TTexture*& texture) override;
  int32_t GetTextureName(const TPictureTextures* textures) override;
  void EnableMipmaps(int32_t textureName) override;
  void AllocateTextureStorage(int32_t width, int32_t height, int32_t textureName) override;
  bool CaptureScreenTextures(TPictureTextures*& textures) override;
  void SetLineStyle(bool stipple, bool smooth, float width, int32_t stippleFactor, uint16_t stipplePattern) override;
  void FillRect(const TRect& rect, uint32_t colour, float alpha) override;
  void DrawRect(const TRect& rect, uint32_t colour, float alpha) override;
  void DrawLine(const TPoint& from, const TPoint& to, uint32_t colour, float alpha) override;
  void DrawPolyline(const TPointList& points, uint32_t colour, float alpha) override;
  void DrawPolygons(const TPointList& points, uint32_t colour, float alpha) override;
  void CaptureScreen(bool keep) override;
  bool TakeScreenshot(TPictureMEM& picture) override;
  TPictureIO* GetCapturedPicture() override { return &m_captured; }
  void ReleaseCapturedPicture(bool force) override;
  void DrawVideoFrame(const uint8_t* rgbPixels) override;
  void CreateVideoTexture(int32_t videoWidth, int32_t videoHeight, bool fit) override;
  void DeleteVideoTexture() override;

  // The frame in the screen block, rows bottom-up, 3 bytes per pixel; null
  // without a screen block.
  uint8_t* ReadFrameBuffer(int32_t& width, int32_t& height);
  void FreeScreenBuffers();
  // Uploads a pending buffer's whole image into its texture.
  void FlushStagingBuffer(TStagingBuffer& buffer);

  // Projection modes: 0 none set, 1 two-dimensional, 2 particle perspective.
  // Only a change of mode changes the matrices; the matrix mode is left at
  // modelview.
  void SetProjection(int32_t mode);
  int32_t GetProjectionMode() const { return m_projectionMode; }
  // Texture, combiners and blend function of one emitter; `textured` tells
  // whether its particles get texture coordinates. False for a two-frame
  // emitter without textures or without multitexturing.
  bool SetupParticleTexture(const TParticleEmitter& emitter, const TPictureTextures* textures, bool& textured);
  // Alpha blending and unit 0 alone, modulating its texture by the colour.
  void SetDefaultTextureEnv();

  // Replaces what Initialize reads from the driver (tests).
  void OverrideCapabilities(const TGraphicsCapabilities& capabilities);
  bool IsFramebufferInUse() const { return m_framebufferInUse; }
  bool IsCaptureKept() const { return m_keepCapture; }
  const TVideoTexture* GetVideoTexture() const { return m_video.get(); }
  // The colour texture of the framebuffer in texture mode, else 0.
  uint32_t GetFramebufferTexture() const { return m_colourTexture; }
  // Uploads of staging buffers so far (tests and benchmarks).
  int32_t GetFlushCount() const { return m_flushCount; }
  // The ring buffer that the next texture without one takes.
  int32_t GetRingPosition() const { return m_ringPosition; }
  TStagingBuffer& GetRingBuffer(int32_t index) { return m_ring[size_t(index)]; }

 protected:
  void OnTextureFilterChanged() override;

 private:
  void SetTwoDimensionalState();
  void SetOrtho(int32_t width, int32_t height);
  void DeleteFramebuffer();
  void SetColour(uint32_t colour, float alpha);
  // Sets the GL colour (red in the lowest byte, alpha in the highest) unless
  // it is already the current one: a change of colour between quads keeps the
  // driver from batching them, so unchanged colours are not set again.
  void SetColourRGBA(uint32_t rgba);
  // After drawing that leaves the GL colour undefined (colour arrays).
  void ForgetColour() { m_colourKnown = false; }
  void DrawVertices(uint32_t mode, const TPointList& points, size_t begin, size_t end);
  void DrawStrips(uint32_t mode, const TPointList& points, uint32_t colour, float alpha);
  TStagingBuffer& StagingBufferFor(TTexture& texture, bool wholePage);
  void CopyRegion(TStagingBuffer& buffer, const TTexture& texture, const TTextureRegion& region, const uint8_t* pixels,
                  int32_t stride, int32_t bytesPerPixel);
  void ApplyFramebufferFilter();

  TSwapCallback m_swap;
  bool m_textureForWidescreen;
  bool m_textureCompression;
  int32_t m_compressionQuality;
  int32_t m_colourDepthMode;
  // 0: DXT5 made here; 3: the driver compresses.
  int32_t m_compressedFormat = 0;
  TGraphicsCapabilities m_capabilities;
  bool m_capabilitiesOverridden = false;

  TSize m_surfaceSize;
  float m_clearColour[3] = {0.0f, 0.0f, 0.0f};
  bool m_inFrame = false;
  uint32_t m_framebuffer = 0;
  uint32_t m_colourTexture = 0;
  uint32_t m_renderbuffer = 0;
  int32_t m_colourTextureWidth = 0;
  int32_t m_colourTextureHeight = 0;

  std::vector<uint8_t> m_rowBuffer;
  std::vector<uint8_t> m_readBackBlock;
  // The captured picture has pixels of its own: a transition's capture into
  // the screen block must not overwrite or flip a savegame snapshot.
  std::vector<uint8_t> m_capturedPixels;
  TPictureIO m_captured;
  bool m_keepCapture = false;
  std::unique_ptr<TVideoTexture> m_video;

  std::array<TStagingBuffer, kStagingRingSize> m_ring;
  int32_t m_ringPosition = 0;
  TStagingBuffer m_wholePageBuffer;
  int32_t m_flushCount = 0;

  int32_t m_projectionMode = 0;
  // The GL colour as SetColourRGBA last set it, while m_colourKnown.
  uint32_t m_colour = 0;
  bool m_colourKnown = false;
  // The interleaved vertices of one emitter, kept between draws.
  std::vector<uint8_t> m_particleVertices;
};
