// The renderer's shared state: the global renderer, the sprite cache and preload queue it owns, the texture pages and
// the screen block.
#include "graphics/graphics_interface.h"

#include "graphics/preload_queue.h"
#include "graphics/sprite_cache.h"

#include <new>

namespace {
TGraphicsInterface* g_graphics = nullptr;
}  // namespace

TGraphicsInterface::TGraphicsInterface(int32_t pictureBufferKB, int32_t preloaderThreads, int32_t preloadBufferKB)
    : m_spriteCache(std::make_unique<TSpriteCache>(*this)) {
  uint64_t size = uint64_t(pictureBufferKB > 0 ? pictureBufferKB : kDefaultPictureBufferKB) * 1024;
  // Left uninitialised: every picture writes its pixels before they are read.
  m_pictureBufferMemory.reset(new uint8_t[size]);
  m_pictureBuffer.data = m_pictureBufferMemory.get();
  m_pictureBuffer.size = size;
  m_preloaderThreads = preloaderThreads > 0 ? preloaderThreads : kDefaultPreloaderThreads;
  m_preloadBufferSize = uint64_t(preloadBufferKB > 0 ? preloadBufferKB : kDefaultPreloadBufferKB) * 1024;
  m_preloadQueue = std::make_unique<TPreloadQueue>();
  m_preloadQueue->StartThreads(m_preloaderThreads, m_preloadBufferSize);
}

TGraphicsInterface::~TGraphicsInterface() {
  // Workers go first: none may decode while the renderer goes.
  m_preloadQueue.reset();
  // The back end has gone: its textures are not deleted one by one, only the
  // records that remain in the pages.
  DropTexturePages();
  // Entries the back end's destructor left are dropped without reaching it.
  m_spriteCache.reset();
  if (g_graphics == this) {
    g_graphics = nullptr;
  }
}

void TGraphicsInterface::DropTexturePages() {
  for (std::unique_ptr<TTexturePage>& page : m_pages) {
    delete page->texture;
  }
  m_pages.clear();
  m_pagesPreallocated = false;
}

void TGraphicsInterface::ResetPictureStore() {
  m_spriteCache->Clear();
  m_spriteCache = std::make_unique<TSpriteCache>(*this);
  DropTexturePages();
}

TPictureTextures* TGraphicsInterface::FindCachedSprite(const wxString& key) { return m_spriteCache->Find(key); }

void TGraphicsInterface::AddCachedSprite(const wxString& key, TPictureTextures* textures) {
  m_spriteCache->Insert(key, textures);
}

bool TGraphicsInterface::PurgeSpriteCache() { return m_spriteCache->Purge(); }

bool TGraphicsInterface::ReleaseCachedSprite(const wxString& key) { return m_spriteCache->Release(key); }

void TGraphicsInterface::GetSpriteCacheInfo(wxArrayString& lines) { m_spriteCache->GetInfo(lines); }

void TGraphicsInterface::SetSpriteCacheSize(int32_t megabytes) { m_spriteCache->SetSize(megabytes); }

size_t TGraphicsInterface::GetSpriteCacheCount() const { return m_spriteCache->GetCount(); }

void TGraphicsInterface::ClearSpriteCache() { m_spriteCache->Clear(); }

bool TGraphicsInterface::AllocateScreenBlock(uint64_t size) {
  FreeScreenBlock();
  m_screenBlockMemory.reset(new (std::nothrow) uint8_t[size]);
  if (m_screenBlockMemory == nullptr) {
    return false;
  }
  m_screenBlock.data = m_screenBlockMemory.get();
  m_screenBlock.size = size;
  return true;
}

void TGraphicsInterface::FreeScreenBlock() {
  m_screenBlockMemory.reset();
  m_screenBlock = TMemoryBlock();
}

uint32_t LerpColour(uint32_t a, uint32_t b, float t) {
  uint32_t result = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    const float channelA = float((a >> shift) & 0xFF);
    const float channelB = float((b >> shift) & 0xFF);
    // Factors outside 0..1 (curves from game data) may leave the byte range
    // or be NaN: the channel is clamped before it becomes an integer.
    float channel = t * channelA + (1.0f - t) * channelB;
    if (!(channel > 0.0f)) {
      channel = 0.0f;
    } else if (channel > 255.0f) {
      channel = 255.0f;
    }
    result |= uint32_t(int32_t(channel)) << shift;
  }
  return result;
}

TGraphicsInterface* GetGraphicsInterface() { return g_graphics; }

void SetGraphicsInterface(TGraphicsInterface* graphics) { g_graphics = graphics; }
