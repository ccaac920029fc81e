// Pictures from game files: cache keys, loading through the sprite cache or the preloader, decoding and uploading,
// drawing, hit tests on pixels, and saving as PNG.
#include "graphics/picture_io.h"

#include "data/composed_file_manager.h"
#include "data/file.h"
#include "graphics/graphics_interface.h"
#include "graphics/paint_control.h"
#include "graphics/picture_format.h"
#include "graphics/picture_source.h"
#include "graphics/preload_queue.h"
#include "graphics/texture_page.h"
#include "platform/game_path.h"

#include <charconv>
#include <cstring>
#include <vector>

#include <wx/log.h>

namespace {

// Turns a sprite's file into textures and draws them. Load looks for finished textures in the
// sprite cache and otherwise decodes the file into pixel memory, which UploadTexture sends to the
// graphics interface and enters in the cache. Pictures with the same key share textures through a
// use count, so a picture that takes them must give its use back through Unload or by replacing
// them. The drawing calls go through EnsureTexture, which loads on demand or pulls a pending
// preload through first.
std::function<void(const TPictureIO&)>& DecodeHook() {
  static std::function<void(const TPictureIO&)> hook;
  return hook;
}

TPreloadQueue* GetPreloadQueue() {
  TGraphicsInterface* graphics = GetGraphicsInterface();
  return graphics != nullptr ? graphics->GetPreloadQueue() : nullptr;
}

// A path code names a container entry and never exists as a disk file.
bool IsPathCode(const wxFileName& path) {
  TPathCode parsed;
  return TComposedFileManager::ParsePathCode(path, parsed);
}

}  // namespace

void TPictureIO::SetDecodeHook(std::function<void(const TPictureIO&)> hook) { DecodeHook() = std::move(hook); }

TPictureIO::TPictureIO() = default;

// A new picture holds nothing to unload, so the sprite is taken as it is.
TPictureIO::TPictureIO(const TSprite& sprite, bool hitMask) : m_hitMask(hitMask ? 1 : 0) { TSprite::Assign(sprite); }

// Unload goes first: it withdraws the picture from the preload queue and gives back the texture
// use before the pixels are freed.
TPictureIO::~TPictureIO() {
  Unload();
  m_rect = TRect();
  m_failed = 0;
  m_noBorder = 0;
  FreePixels();
}

// An equal sprite keeps its textures and its failure mark. For a different one, all that came from
// the old file is dropped before the sprite's own fields are replaced.
void TPictureIO::Assign(const TSprite& sprite) {
  if (static_cast<const TSprite&>(*this) == sprite) {
    return;
  }
  Unload();
  m_rect = TRect();
  m_failed = 0;
  m_noBorder = 0;
  FreePixels();
  TSprite::Assign(sprite);
}

// Resetting m_failed also lets EnsureTexture try the same path again.
void TPictureIO::Clear() {
  Unload();
  m_rect = TRect();
  m_failed = 0;
  m_noBorder = 0;
  FreePixels();
}

// The lock covers this one write only; a caller that reads the state and then sets it does so in
// two separate steps.
void TPictureIO::SetLoadState(int32_t state) {
  std::lock_guard<std::mutex> lock(m_stateLock);
  m_loadState = state;
}

int32_t TPictureIO::GetLoadState() const {
  std::lock_guard<std::mutex> lock(m_stateLock);
  return m_loadState;
}

// The key is the full path and four numbers, each after a '_'. It is built
// by hand: formatting it through wxString::Format was a noticeable part of
// starting a small game, as every picture load looks its key up and each new
// texture adds it.
wxString TPictureIO::GetCacheKey() const {
  wxString key = m_path.GetFullPath();
  // The colour key counts only in colour-key mode, so pictures that differ just in an unused key
  // share their textures.
  const int32_t numbers[] = {IsMirrored() ? 1 : 0, int32_t(m_transparency),
                             m_transparency == eTransparencyColorKey ? m_colorKey : 0, m_noBorder ? 1 : 0};
  for (const int32_t number : numbers) {
    // The longest int32_t takes 11 characters with its sign. to_chars writes no closing zero, so
    // the loop runs to the end pointer.
    char digits[16];
    const char* const end = std::to_chars(digits, digits + sizeof(digits), number).ptr;
    key += '_';
    for (const char* digit = digits; digit != end; ++digit) {
      key += wxUniChar(*digit);
    }
  }
  return key;
}

void TPictureIO::ReleasePixels() {
  FreePixels();
  SetExternalBuffer(nullptr);
}

// On a hit the picture takes over the cached textures and their size and drops its own pixels, so
// a caller that wants to keep pixels must not come here.
bool TPictureIO::TakeFromCache() {
  // A second use of the same textures would never be dropped.
  if (m_textures != nullptr) {
    return false;
  }
  TGraphicsInterface* graphics = GetGraphicsInterface();
  if (graphics == nullptr) {
    return false;
  }
  TPictureTextures* cached = graphics->FindCachedSprite(GetCacheKey());
  if (cached == nullptr) {
    return false;
  }
  // Paired with the RemoveUse in Unload, UploadTexture or CreateEmptyTexture; without it the first
  // picture to unload could free textures that others still draw.
  cached->AddUse();
  m_textures = cached;
  m_failed = 0;
  ReleasePixels();
  SetSize(cached->width, cached->height);
  return true;
}

// The mode decides how far the load goes. eLoadDraw tries the cache, then decodes, uploads and
// drops the pixels; eLoadKeepPixels passes over the cache because a hit would release the pixels;
// eLoadDecodeOnly stops with the pixels in memory and no texture made.
bool TPictureIO::Load(const wxFileName& path, int32_t mode) {
  SetPath(path);
  // A missing "anna.character.characters.png" is tried as "anna.character.png". The shortened name
  // stays in m_path, so the cache key is built from it too. Path codes are left out, as the disk
  // test says nothing about them.
  if (!GameFileExists(m_path) && !IsPathCode(m_path) && m_path.GetFullName().Contains("character.characters")) {
    wxString fullName = m_path.GetFullName();
    fullName.Replace("character.characters", "character");
    m_path.SetFullName(fullName);
    if (!GameFileExists(m_path)) {
      m_failed = 1;
    }
  }
  if (m_failed || m_path.GetFullPath().empty()) {
    return false;
  }
  if (GetExternalBuffer() == nullptr) {
    if (TGraphicsInterface* graphics = GetGraphicsInterface()) {
      SetExternalBuffer(graphics->GetPictureBuffer());
    }
  }
  if (mode == eLoadDraw && TakeFromCache()) {
    return true;
  }
  bool result = false;
  if (!ReadImage()) {
    FreePixels();
  } else if (mode == eLoadDecodeOnly) {
    return true;
  } else {
    result = UploadTexture(mode == eLoadKeepPixels);
  }
  m_failed = result ? 0 : 1;
  return result;
}

bool TPictureIO::LoadWithoutBorder(const wxFileName& path) {
  // Set before Load, because the flag is part of the cache key and is handed to the upload.
  m_noBorder = 1;
  return Load(path, eLoadDraw);
}

// Only the first three letters count, in either case. No match gives null, which ReadHeader turns
// into false before it opens the file.
std::unique_ptr<TPictureFormat> TPictureIO::CreateFormatReader(const wxString& extension) {
  const wxString prefix = extension.Left(3).Upper();
  if (prefix == "PNG") {
    return std::make_unique<TPicturePNG>();
  }
  if (prefix == "JPG") {
    return std::make_unique<TPictureJPG>();
  }
  if (prefix == "GIF") {
    return std::make_unique<TPictureGIF>();
  }
  if (prefix == "PCX") {
    return std::make_unique<TPicturePCX>();
  }
  return nullptr;
}

// The source ends with this call, so this form suits callers that need only the header; decoding
// needs the other form, whose caller holds the source.
bool TPictureIO::ReadHeader(TFile& file, std::unique_ptr<TPictureFormat>& reader) {
  std::unique_ptr<TFilePictureSource> source;
  return ReadHeader(file, reader, source);
}

// On false the reader may already be set and the file open, so the caller still has to finish the
// one and close the other.
bool TPictureIO::ReadHeader(TFile& file, std::unique_ptr<TPictureFormat>& reader,
                            std::unique_ptr<TFilePictureSource>& source) {
  reader = CreateFormatReader(m_path.GetExt());
  if (reader == nullptr) {
    return false;
  }
  if (!TComposedFileManager::Open(file, m_path)) {
    return false;
  }
  source = std::make_unique<TFilePictureSource>(file);
  int32_t width = 0;
  int32_t height = 0;
  if (!reader->ReadHeader(*source, width, height)) {
    // A damaged picture of a downloaded game is worth a line in the log:
    // otherwise the game author only sees an element that never shows.
    wxLogWarning("Error reading header of image %s", m_path.GetFullName());
    return false;
  }
  // The format test guards the cast. Type 6 is RGB with an alpha channel; a palette PNG with
  // transparent entries counts as having none.
  const bool alphaChannel =
      reader->GetFormatId() == ePictureFormatPNG && static_cast<TPicturePNG&>(*reader).GetColourType() == 6;
  SetAlpha(alphaChannel);
  TTransparency mode = m_transparency;
  // An undefined mode follows the file, and an alpha request on a file without alpha becomes none.
  // A colour key stays in force even if the file has alpha.
  if (mode == eTransparencyUndefined) {
    mode = alphaChannel ? eTransparencyAlpha : eTransparencyNone;
  } else if (mode == eTransparencyAlpha && !alphaChannel) {
    mode = eTransparencyNone;
  }
  // Mode and size have to be in place before ReadPixels, since the format readers ask the picture
  // for its transparency while they write pixels.
  SetTransparency(mode, m_colorKey);
  SetSize(width, height);
  return true;
}

bool TPictureIO::ReadImage() {
  TFile file;
  std::unique_ptr<TPictureFormat> reader;
  std::unique_ptr<TFilePictureSource> source;
  bool result = false;
  if (ReadHeader(file, reader, source) && AllocatePixels(true)) {
    if (DecodeHook()) {
      DecodeHook()(*this);
    }
    if (!reader->ReadPixels(*source, *this)) {
      reader->Finish();
      wxLogWarning("Error reading data from image %s", m_path.GetFullName());
    } else {
      result = true;
    }
  }
  // Reached on success and failure alike, and before the file is closed. After a failed pixel read
  // this is the second Finish, which the PNG reader answers by doing nothing.
  if (reader != nullptr) {
    reader->Finish();
  }
  file.Close();
  return result;
}

bool TPictureIO::UploadTexture(bool keepPixels) {
  bool result = false;
  TGraphicsInterface* graphics = GetGraphicsInterface();
  if (HasPixels() && graphics != nullptr) {
    // Asked again after decoding, as textures with the same key may be in the cache by now.
    // Callers that keep pixels pass over this, because a hit releases them.
    if (!keepPixels && TakeFromCache()) {
      result = true;
    } else {
      // Mirroring precedes both the upload and the hit mask, so the mask matches what is drawn.
      if (IsMirrored()) {
        MirrorHorizontally();
      }
      TPictureTextures* textures = nullptr;
      result = graphics->UploadPicture(textures, GetPixels(), GetBufferWidth(), GetBufferHeight(), GetBytesPerPixel(),
                                       GetStride(), m_noBorder != 0);
      if (result) {
        // A picture that still holds textures gives its use back first.
        if (m_textures != nullptr && m_textures->RemoveUse() <= 0) {
          graphics->FreePictureTextures(m_textures);
        }
        m_textures = textures;
        // Built while the pixels are still in memory and stored with the textures, so pictures
        // that later take them from the cache get the mask as well.
        if (m_hitMask && (m_transparency == eTransparencyColorKey || m_transparency == eTransparencyAlpha) &&
            textures != nullptr) {
          std::vector<uint8_t> mask;
          int32_t bytesPerRow = 0;
          if (BuildHitMask(m_colorKey, THitMaskKind(m_transparency), mask, bytesPerRow)) {
            textures->hitMask = std::move(mask);
            textures->hitMaskBytesPerRow = bytesPerRow;
          }
        }
        graphics->AddCachedSprite(GetCacheKey(), textures);
      } else {
        graphics->FreePictureTextures(textures);
      }
      if (!keepPixels) {
        ReleasePixels();
      } else if (HasPixels() && GetExternalBuffer() != nullptr) {
        // Kept pixels must survive the next decode into the shared buffer.
        const uint64_t bytes = uint64_t(GetStride()) * uint64_t(GetBufferHeight());
        std::vector<uint8_t> copy(GetPixels(), GetPixels() + bytes);
        const bool rgbOrder = IsRGBOrder();
        const bool bottomUp = IsBottomUp();
        SetExternalBuffer(nullptr);
        // The copy is raw bytes, so it fits only if the new memory has the same colour and row
        // order. Otherwise the pixels are dropped, while the upload still counts as done.
        if (AllocatePixels(GetBytesPerPixel() == 4) && IsRGBOrder() == rgbOrder && IsBottomUp() == bottomUp) {
          std::memcpy(GetPixels(), copy.data(), bytes);
        } else {
          FreePixels();
        }
      }
    }
  }
  // Runs whether or not the upload worked, so a failed picture also leaves the queue.
  if (GetLoadState() != eLoadIdle) {
    if (TPreloadQueue* queue = GetPreloadQueue()) {
      queue->ReleasePicture(this);
    }
  }
  return result;
}

bool TPictureIO::EnsureTexture(bool keepPixels) {
  if (m_textures != nullptr) {
    return true;
  }
  TPreloadQueue* queue = GetPreloadQueue();
  if (GetLoadState() != eLoadIdle && queue != nullptr) {
    queue->PullThrough(this);
  }
  // The state is read anew because pulling the request through may have changed it. m_failed keeps
  // a broken file from being decoded again at each draw.
  if (GetLoadState() == eLoadIdle && !m_failed && !m_path.GetFullPath().empty()) {
    Load(m_path, keepPixels ? eLoadKeepPixels : eLoadDraw);
  }
  return m_textures != nullptr;
}

void TPictureIO::Unload() {
  if (TPreloadQueue* queue = GetPreloadQueue()) {
    queue->CancelRequest(this);
  }
  if (m_textures != nullptr) {
    // Textures are freed only with their last use: going from 2 to 1 leaves them for the other
    // picture.
    if (m_textures->RemoveUse() <= 0) {
      if (TGraphicsInterface* graphics = GetGraphicsInterface()) {
        graphics->FreePictureTextures(m_textures);
      }
    }
    m_textures = nullptr;
    SetLoadState(eLoadIdle);
  } else if (GetLoadState() == eLoadFinished) {
    // A cancelled preload leaves nothing behind: the next draw loads the
    // picture again.
    SetLoadState(eLoadIdle);
  }
}

int64_t TPictureIO::GetTextureMemorySize() const {
  TGraphicsInterface* graphics = GetGraphicsInterface();
  return m_textures != nullptr && graphics != nullptr ? graphics->GetTextureMemorySize(m_textures) : 0;
}

// Clips the scaled picture to the visible area, giving the part to take and the place to put it.
// At scale 50, a picture 200 wide at x 50, scrolled by 100 without parallax, covers 50 to 150; its
// right half, source 100 to 199, lands at 0 and is 50 wide. Both rectangles stay empty if nothing
// shows, but m_screenRect is set regardless.
void TPictureIO::ComputeScreenRect(TRect& source, TRect& destination) {
  source = TRect();
  destination = TRect();
  const TPaintControl* control = GetCurrentPaintControl();
  const int32_t scale = GetScale();
  const TPoint scroll = control != nullptr ? control->GetScrollPosition() : TPoint();
  const TPoint screen = control != nullptr ? control->GetScreenPosition() : TPoint();
  const int64_t x = int64_t(screen.x) + m_position.x - int64_t(scroll.x) * m_parallaxX / 100;
  const int64_t y = int64_t(screen.y) + m_position.y - int64_t(scroll.y) * m_parallaxY / 100;
  const int32_t scaledWidth = GetScaledWidth();
  const int32_t scaledHeight = GetScaledHeight();
  m_screenRect = TRect(int32_t(x), int32_t(y), scaledWidth, scaledHeight);
  if (control == nullptr || scale <= 0) {
    return;
  }
  const TSize& visible = control->GetVisibleSize();
  const int64_t left = std::max<int64_t>(x, int64_t(scroll.x) + screen.x);
  const int64_t top = std::max<int64_t>(y, int64_t(scroll.y) + screen.y);
  const int64_t right = std::min<int64_t>(x + scaledWidth, int64_t(scroll.x) + screen.x + visible.width);
  const int64_t bottom = std::min<int64_t>(y + scaledHeight, int64_t(scroll.y) + screen.y + visible.height);
  if (right <= left || bottom <= top) {
    return;
  }
  const int64_t sx = (left - x) * 100 / scale;
  const int64_t sy = (top - y) * 100 / scale;
  // The bracket is zero or negative, the amount cut off at the far edge. At scale 100, 200 pixels
  // with 100 cut on the right give 199 - 100 - 0 + 1 = 100.
  const int64_t sw = (GetWidth() - 1) + (right - (x + scaledWidth)) * 100 / scale - sx + 1;
  const int64_t sh = (GetHeight() - 1) + (bottom - (y + scaledHeight)) * 100 / scale - sy + 1;
  source = TRect(int32_t(sx), int32_t(sy), int32_t(sw), int32_t(sh));
  destination = TRect(int32_t(left - scroll.x), int32_t(top - scroll.y), int32_t(right - left), int32_t(bottom - top));
}

void TPictureIO::Draw(float alpha, uint32_t colour) {
  TGraphicsInterface* graphics = GetGraphicsInterface();
  if (graphics == nullptr || !EnsureTexture(false)) {
    return;
  }
  TRect source, destination;
  ComputeScreenRect(source, destination);
  graphics->DrawPicture(m_textures, source, destination, alpha, colour);
}

void TPictureIO::DrawPart(const TRect& part, float alpha, uint32_t colour) {
  TGraphicsInterface* graphics = GetGraphicsInterface();
  if (graphics == nullptr || !EnsureTexture(false)) {
    return;
  }
  // m_rect holds the part only while the rectangles are computed. The source comes back counted
  // from the part's corner, so a part at x 64 with 10 pixels clipped on the left starts at 74.
  const TRect saved = m_rect;
  m_rect = part;
  TRect source, destination;
  ComputeScreenRect(source, destination);
  source.x += part.x;
  source.y += part.y;
  m_rect = saved;
  graphics->DrawPicture(m_textures, source, destination, alpha, colour);
}

void TPictureIO::DrawAt(const TRect& destination, float alpha, uint32_t colour) {
  TGraphicsInterface* graphics = GetGraphicsInterface();
  if (graphics == nullptr || !EnsureTexture(false)) {
    return;
  }
  // The whole picture is fitted to the given rectangle; scroll position, parallax and clipping
  // play no role, and m_screenRect keeps its value.
  graphics->DrawPicture(m_textures, TRect(0, 0, GetWidth(), GetHeight()), destination, alpha, colour);
}

// False also covers a picture without textures or mask and points outside it, so callers cannot
// read it as proof of a solid pixel.
bool TPictureIO::IsTransparentAt(const TPoint& point) const {
  if (m_textures == nullptr || m_textures->hitMask.empty()) {
    return false;
  }
  if (point.x < 0 || point.y < 0 || point.x >= m_textures->width || point.y >= m_textures->height) {
    return false;
  }
  // Each bit stands for a block of 4 by 4 pixels and each byte for 32 pixels across, lowest bit
  // leftmost. With 8 bytes per row, point (70, 9) is byte 2 * 8 + 2 = 18, bit 17 % 8 = 1.
  const uint64_t index = uint64_t(point.y / 4) * uint64_t(m_textures->hitMaskBytesPerRow) + uint64_t(point.x / 32);
  if (index >= m_textures->hitMask.size()) {
    return false;
  }
  return (m_textures->hitMask[index] >> ((point.x / 4) % 8)) & 1;
}

int32_t TPictureIO::CreateEmptyTexture(int32_t width, int32_t height, bool mipmap) {
  TGraphicsInterface* graphics = GetGraphicsInterface();
  if (graphics == nullptr) {
    return -1;
  }
  TPictureTextures* textures = nullptr;
  // No pixels are passed, only the size at four bytes per pixel. The result is not entered in the
  // sprite cache, so no other picture finds it there.
  if (!graphics->UploadPicture(textures, nullptr, width, height, 4, width * 4, true)) {
    graphics->FreePictureTextures(textures);
    return -1;
  }
  if (m_textures != nullptr && m_textures->RemoveUse() <= 0) {
    graphics->FreePictureTextures(m_textures);
  }
  m_textures = textures;
  SetSize(width, height);
  const int32_t name = graphics->GetTextureName(textures);
  if (name >= 0) {
    if (mipmap) {
      graphics->EnableMipmaps(name);
    }
    graphics->AllocateTextureStorage(width, height, name);
  }
  return name;
}

// Needs pixels in memory: after a plain eLoadDraw they are gone and this gives false, so load with
// eLoadKeepPixels or eLoadDecodeOnly before saving.
bool TPictureIO::SavePNG(const wxFileName& path) {
  if (!HasPixels()) {
    return false;
  }
  TPicturePNG writer;
  return writer.Write(path, *this, GetBufferWidth(), GetBufferHeight(), GetBytesPerPixel(), HasAlpha());
}
