// The renderer seen by the rest of the player (TGraphicsInterface): the back-end interface and the state all back ends
// share.
#pragma once

#include "data/geometry.h"
#include "graphics/picture_mem.h"
#include "graphics/texture_page.h"

#include <cstdint>
#include <memory>
#include <vector>

class wxArrayString;
class wxString;
class TSpriteCache;
class TPreloadQueue;
class TSignalSlot;
class TParticleSystem;
class TParticleEmitter;
class TPictureIO;

// Colour values are 0x00BBGGRR (bits 0..7 red); all bits set leaves a picture
// unchanged when it modulates one. Alpha is a float 0..1.
constexpr uint32_t kColourWhite = 0xFFFFFFFF;

// The renderer seen by the rest of the player: an abstract back end plus the
// state every back end shares (sprite cache, picture buffer, screen block,
// texture pages, filters, render size). One instance, reached through the
// global renderer pointer. Main thread only. Back ends clear the sprite cache
// in their own destructor: clearing frees textures through the back end, which
// is gone by the time this destructor runs.
class TGraphicsInterface {
 public:
  static constexpr int32_t kDefaultPictureBufferKB = 40000;
  static constexpr int32_t kDefaultPreloaderThreads = 3;
  static constexpr int32_t kDefaultPreloadBufferKB = 16384;

  // Arguments of 0 or below give the defaults above. The preload queue starts
  // its workers here.
  TGraphicsInterface(int32_t pictureBufferKB, int32_t preloaderThreads, int32_t preloadBufferKB);
  virtual ~TGraphicsInterface();
  TGraphicsInterface(const TGraphicsInterface&) = delete;
  TGraphicsInterface& operator=(const TGraphicsInterface&) = delete;

  // --- Back-end operations ---

  // A drawing surface of a windowing toolkit the player does not use; the
  // pointers are opaque and nothing calls these two.
  virtual void* CreateCanvas(void* parentWindow) = 0;
  virtual void SetWindow(void* deviceContext, void* window) = 0;
  // Called once after the window exists; then as SetRenderSize. False only
  // when the graphics library cannot be initialised.
  virtual bool Initialize(const TSize& surfaceSize, const TSize& renderSize, TRect& viewport) = 0;
  virtual void SetClearColour(uint32_t colour) = 0;
  // The game is drawn at the render size, letterboxed inside the surface;
  // afterwards render size, viewport and framebuffer flag are valid.
  virtual void SetRenderSize(const TSize& surfaceSize, const TSize& renderSize, TRect& viewport) = 0;
  virtual void BeginFrame() = 0;
  virtual void EndFrame() = 0;
  // Builds the textures of a picture (pixels in GetPixelOrder's order, 3 or 4
  // bytes per pixel) into a new record stored in `textures`; null pixels give
  // empty textures as AllocatePictureTextures. False when no texture space
  // could be had (the record stays in `textures` for the caller to free).
  virtual bool UploadPicture(TPictureTextures*& textures, const uint8_t* pixels, int32_t width, int32_t height,
                             int32_t bytesPerPixel, int32_t stride, bool noBorder) = 0;
  // One dedicated texture of exactly that size for the whole picture.
  virtual bool AllocatePictureTextures(int32_t width, int32_t height, int32_t bytesPerTexel,
                                       TPictureTextures* textures);
  // Gives the record's texture space back and deletes it; null does nothing.
  virtual void FreePictureTextures(TPictureTextures* textures) = 0;
  // Deletes the record without giving its space back; sets it to null.
  virtual bool DeletePictureTextures(TPictureTextures*& textures) = 0;
  virtual bool DrawParticleSystem(TParticleSystem* system, int32_t reserved) = 0;
  virtual bool DrawParticleEmitter(TParticleEmitter* emitter, TPictureTextures* textures, int32_t reserved,
                                   float offsetX, float offsetY) = 0;
  // Draws the source part (picture pixels) stretched into the destination
  // (render pixels), modulated by colour and alpha.
  virtual void DrawPicture(const TPictureTextures* textures, const TRect& source, const TRect& destination, float alpha,
                           uint32_t colour) = 0;
  // One texture without content; false leaves `texture` null.
  virtual bool CreateTexture(int32_t width, int32_t height, int32_t bytesPerTexel, TTexture*& texture) = 0;
  // Deletes the texture and its record; sets it to null.
  virtual void DeleteTexture(TTexture*& texture) = 0;
  // The name of the texture holding the first region; -1 without regions.
  virtual int32_t GetTextureName(const TPictureTextures* textures) = 0;
  virtual void EnableMipmaps(int32_t textureName) = 0;
  // Storage without content for a texture that is rendered into.
  virtual void AllocateTextureStorage(int32_t width, int32_t height, int32_t textureName) = 0;
  // The frame as it is now becomes a picture's textures, top row first.
  virtual bool CaptureScreenTextures(TPictureTextures*& textures) = 0;
  virtual void SetLineStyle(bool stipple, bool smooth, float width, int32_t stippleFactor, uint16_t stipplePattern) = 0;
  virtual void FillRect(const TRect& rect, uint32_t colour, float alpha) = 0;
  // Outline one pixel wide.
  virtual void DrawRect(const TRect& rect, uint32_t colour, float alpha) = 0;
  virtual void DrawLine(const TPoint& from, const TPoint& to, uint32_t colour, float alpha) = 0;
  // Open strips; the point (kPolylineSeparator) ends one and starts the next.
  virtual void DrawPolyline(const TPointList& points, uint32_t colour, float alpha) = 0;
  // Closed outlines, separated by kPolylineSeparator.
  virtual void DrawPolygons(const TPointList& points, uint32_t colour, float alpha) = 0;
  // Copies the frame into the captured picture (the savegame snapshot); a kept
  // capture is replaced only by another kept one.
  virtual void CaptureScreen(bool keep) = 0;
  // The frame becomes the picture's pixels.
  virtual bool TakeScreenshot(TPictureMEM& picture) = 0;
  virtual TPictureIO* GetCapturedPicture() = 0;
  // Clears the captured picture unless it is kept; force clears it always.
  virtual void ReleaseCapturedPicture(bool force) = 0;
  virtual void DrawVideoFrame(const uint8_t* rgbPixels) = 0;
  // Video texture and the screen rectangle of the video: fitted with bars, or
  // centred at its own size.
  virtual void CreateVideoTexture(int32_t videoWidth, int32_t videoHeight, bool fit) = 0;
  virtual void DeleteVideoTexture() = 0;

  // A scene-change effect with its own frame loop, timed by a stopwatch:
  // 1 fade in from black, 2 fade out to black, 4 cross-fade, 5 and 6 shift
  // left and right, 8 closing and 9 opening circle; other kinds draw nothing.
  // At least one frame is drawn. The master control updates and paints the
  // game on request; the sound receiver (may be null) steps its fade. The
  // effect owns both screens and frees them.
  virtual void Transition(int32_t kind, int32_t durationMs, TPictureTextures* oldTextures,
                          TPictureTextures* newTextures, TSignalSlot* sound, TSignalSlot& master);

  // --- Sprite cache ---

  // Exact key, letter case included; null when there is none.
  TPictureTextures* FindCachedSprite(const wxString& key);
  void AddCachedSprite(const wxString& key, TPictureTextures* textures);
  bool PurgeSpriteCache();
  // Removes the entry of the key (letter case ignored); false when none.
  bool ReleaseCachedSprite(const wxString& key);
  void GetSpriteCacheInfo(wxArrayString& lines);
  void SetSpriteCacheSize(int32_t megabytes);
  size_t GetSpriteCacheCount() const;
  void ClearSpriteCache();
  TSpriteCache& GetSpriteCache() { return *m_spriteCache; }

  // --- Texture pages ---

  // Cuts a W x H picture into tiles of at most 256 x 256 and gives each a
  // region; without `noBorder` tiles get border pixels, with it each tile gets
  // a dedicated page of its size. On failure every region taken is given back,
  // the byte size becomes 0 and the result is false.
  bool AllocateRegions(int32_t width, int32_t height, int32_t bytesPerPixel, TPictureTextures& textures, bool noBorder);
  // A w x h region: first fit over the pages of that byte size, best fit
  // inside a page, else a new page (of exactly w x h with `ownPage`; w and h
  // are at most 256 otherwise). A failed result has page index -1.
  TTextureRegion AllocateRegion(int32_t w, int32_t h, int32_t bytesPerTexel, bool ownPage);
  void ReleaseRegion(const TTextureRegion& region);
  // Gives every region back and deletes the record; null does nothing.
  void ReleasePictureTextures(TPictureTextures* textures);
  int64_t GetTextureMemorySize(const TPictureTextures* textures) const;
  // Appends `count` empty 256 x 256 pages of 4 bytes per texel; from then on
  // shared pages keep their textures when they become empty.
  void PreallocateTexturePages(int32_t count);
  // Slots of the page list, free ones included.
  int32_t GetTexturePageCount() const { return int32_t(m_pages.size()); }
  // The page of a slot, or null outside the list.
  TTexturePage* GetTexturePage(int32_t index);
  void GetTextureStatistics(wxArrayString& lines) const;
  // Draws a page for the console at `position` over a frame and moves the
  // position below it; false for an index outside the list or a free slot.
  bool DrawTexturePage(int32_t index, TPoint& position, uint32_t frameColour, float frameAlpha, wxString& text);
  bool ArePagesPreallocated() const { return m_pagesPreallocated; }

  // --- Shared settings ---

  TMemoryBlock* GetPictureBuffer() { return &m_pictureBuffer; }
  TPreloadQueue* GetPreloadQueue() { return m_preloadQueue.get(); }
  int32_t GetPreloaderThreadCount() const { return m_preloaderThreads; }
  // Bytes of each preloader's load buffer.
  uint64_t GetPreloadBufferSize() const { return m_preloadBufferSize; }

  // Interpolation values of the game: 0 linear, 1 nearest, 2 trilinear;
  // back ends take anything but 0 as nearest. Applies to textures made later.
  void SetTextureFilter(int32_t minification, int32_t magnification) {
    m_minFilter = minification;
    m_magFilter = magnification;
    OnTextureFilterChanged();
  }
  int32_t GetMinificationFilter() const { return m_minFilter; }
  int32_t GetMagnificationFilter() const { return m_magFilter; }

  void GetPixelOrder(bool& rgbOrder, bool& bottomUp) const {
    rgbOrder = m_rgbOrder;
    bottomUp = m_bottomUp;
  }
  int32_t GetRenderWidth() const { return m_renderWidth; }
  int32_t GetRenderHeight() const { return m_renderHeight; }

  static constexpr TPoint kPolylineSeparator{-10000, -10000};

 protected:
  // The back end states the order its uploads want.
  void SetPixelOrder(bool rgbOrder, bool bottomUp) {
    m_rgbOrder = rgbOrder;
    m_bottomUp = bottomUp;
  }

  // Lets a back end apply the filters to what it made before they were set.
  virtual void OnTextureFilterChanged() {}

  // Starts the picture store over as a new renderer has it, for a back end
  // that serves one game after another: the cached sprites are freed, the
  // texture pages dropped and the cache back at its default size.
  void ResetPictureStore();

  // The block frames are read into; allocated and filled by the back end.
  // False (and no block) when the memory cannot be had.
  bool AllocateScreenBlock(uint64_t size);
  void FreeScreenBlock();
  TMemoryBlock* GetScreenBlock() { return &m_screenBlock; }

  // Set by the back end in SetRenderSize: the game's own size, where its
  // picture lies in the surface, and whether it is drawn through a framebuffer
  // (a captured frame has the render size then, else the viewport size).
  int32_t m_renderWidth = 0;
  int32_t m_renderHeight = 0;
  TRect m_viewport;
  bool m_framebufferInUse = false;

 private:
  // Index of the first free slot, appending one when there is none.
  int32_t TakeFreePageSlot();
  // A new page for a w x h block in a free slot; -1 when the back end refuses
  // the texture (the slot stays free).
  int32_t CreatePage(int32_t pageWidth, int32_t pageHeight, int32_t w, int32_t h, int32_t bytesPerTexel,
                     bool dedicated);
  // Deletes the pages' records and their textures without the back end, and
  // forgets that pages were made ahead.
  void DropTexturePages();

  std::unique_ptr<TSpriteCache> m_spriteCache;
  std::unique_ptr<TPreloadQueue> m_preloadQueue;
  std::unique_ptr<uint8_t[]> m_pictureBufferMemory;
  TMemoryBlock m_pictureBuffer;
  std::unique_ptr<uint8_t[]> m_screenBlockMemory;
  TMemoryBlock m_screenBlock;
  int32_t m_preloaderThreads = kDefaultPreloaderThreads;
  uint64_t m_preloadBufferSize = 0;
  std::vector<std::unique_ptr<TTexturePage>> m_pages;
  int32_t m_minFilter = 0;
  int32_t m_magFilter = 0;
  bool m_rgbOrder = true;
  bool m_bottomUp = false;
  bool m_pagesPreallocated = false;
};

// Blends two colours channel by channel: t x a + (1 - t) x b, truncated
// toward zero and clamped to 0..255 (NaN gives 0); the top byte of the result
// is 0.
uint32_t LerpColour(uint32_t a, uint32_t b, float t);

// The global renderer pointer: null until start-up has created the renderer.
// Without a renderer pictures take RGB order and top-down rows.
TGraphicsInterface* GetGraphicsInterface();
void SetGraphicsInterface(TGraphicsInterface* graphics);
