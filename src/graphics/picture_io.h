// A picture loaded from a game file (TPictureIO), its load states and load modes.
#pragma once

#include "data/geometry.h"
#include "graphics/picture_mem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include <wx/filename.h>
#include <wx/string.h>

class TFile;
class TFilePictureSource;
class TPictureFormat;
class TPicturePreloader;
class TPictureTextures;

// Where a picture stands in the preload machinery; read and written only
// under the picture's own lock.
enum TLoadState : int32_t {
  eLoadIdle = 0,
  eLoadQueued = 1,
  eLoadDecoding = 2,
  eLoadDecoded = 3,
  eLoadTaken = 4,
  eLoadFinished = 5,
};

// Load modes: 0 draws from the sprite cache or decodes and uploads; 1 does the
// same but keeps the pixels; 2 only decodes (the preloader thread).
enum TLoadMode : int32_t {
  eLoadDraw = 0,
  eLoadKeepPixels = 1,
  eLoadDecodeOnly = 2,
};

// A picture that comes from a game file (a disk path or a container path
// code): decoded by the format readers, uploaded through the renderer, its
// textures shared with equal pictures through the sprite cache, drawn against
// the current paint control. Main thread only, except that a preloader thread
// runs Load in mode 2 on a queued picture the main thread leaves alone; the
// load state alone is shared, under m_stateLock.
class TPictureIO : public TPictureMEM {
 public:
  TPictureIO();
  TPictureIO(const TSprite& sprite, bool hitMask);
  ~TPictureIO() override;

  void Assign(const TSprite& sprite) override;

  // See TLoadMode. False when the file is missing, unreadable or cannot be
  // uploaded; the failed flag then stops automatic loads until Clear, Assign
  // or another explicit Load.
  bool Load(const wxFileName& path, int32_t mode);
  bool LoadWithoutBorder(const wxFileName& path);
  // Called by every draw: textures from the cache, the preloader or a load.
  bool EnsureTexture(bool keepPixels);
  // Cancels a pending preload and drops the picture's use of its textures.
  void Unload();
  void Clear();

  void Draw(float alpha, uint32_t colour);
  // One part of the picture (a character of a font sheet) at its position.
  void DrawPart(const TRect& part, float alpha, uint32_t colour);
  // The whole picture stretched into the rectangle; no paint control.
  void DrawAt(const TRect& destination, float alpha, uint32_t colour);

  // Source (picture pixels) and destination (screen) of a draw against the
  // current paint control; both empty when nothing is visible, no control is
  // current or the scale is 0 or below.
  void ComputeScreenRect(TRect& source, TRect& destination);
  const TRect& GetScreenRect() const { return m_screenRect; }
  // Whether the hit mask marks the 4 x 4 cell of the point transparent; false
  // without a mask and outside the picture.
  bool IsTransparentAt(const TPoint& point) const;
  void SetParallax(int32_t x, int32_t y) {
    m_parallaxX = x;
    m_parallaxY = y;
  }

  TPictureTextures* GetTextures() const { return m_textures; }
  int64_t GetTextureMemorySize() const;
  bool HasFailed() const { return m_failed != 0; }

  void SetLoadState(int32_t state);
  int32_t GetLoadState() const;
  void SetPreloader(TPicturePreloader* preloader) { m_preloader = preloader; }
  TPicturePreloader* GetPreloader() const { return m_preloader; }

  wxString GetCacheKey() const;
  // Takes the textures of an equal cached picture; false when none is cached
  // or the picture already holds textures.
  bool TakeFromCache();
  // Main thread only: turns the pixels into textures (or takes cached ones)
  // and lets a preloader that decoded the picture go on.
  bool UploadTexture(bool keepPixels);

  // A reader for the first three letters of the extension (PNG, JPG, GIF,
  // PCX, any case); null otherwise.
  static std::unique_ptr<TPictureFormat> CreateFormatReader(const wxString& extension);
  // Opens the file and reads its header: sets the size, the alpha-channel
  // flag and the transparency mode. The file stays open at the pixels.
  bool ReadHeader(TFile& file, std::unique_ptr<TPictureFormat>& reader);
  // Decodes the file into 4-byte pixels.
  bool ReadImage();

  // Textures of exactly this size without content (a render target); the
  // texture name, or -1.
  int32_t CreateEmptyTexture(int32_t width, int32_t height, bool mipmap);
  bool SavePNG(const wxFileName& path);

  // Tests: runs on the decoding thread after the header and before the
  // pixels of every decode. Set only while no decode runs.
  static void SetDecodeHook(std::function<void(const TPictureIO&)> hook);

 private:
  bool ReadHeader(TFile& file, std::unique_ptr<TPictureFormat>& reader, std::unique_ptr<TFilePictureSource>& source);
  // Frees owned pixels and forgets borrowed ones, keeping the lent block.
  void ReleasePixels();

  TPictureTextures* m_textures = nullptr;
  uint8_t m_failed = 0;
  TRect m_screenRect;
  uint8_t m_hitMask = 0;
  int32_t m_parallaxX = 0;
  int32_t m_parallaxY = 0;
  // Guarded by m_stateLock.
  int32_t m_loadState = eLoadIdle;
  mutable std::mutex m_stateLock;
  TPicturePreloader* m_preloader = nullptr;
  uint8_t m_noBorder = 0;
};
