#include "fake_renderer.h"

#include <cstdio>

namespace {

std::string RectText(const TRect& r) {
  return std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
         std::to_string(r.height);
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof(text), format, value);
  return text;
}

std::string ColourText(uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", colour);
  return text;
}

}  // namespace

std::string TFakeCall::ToString() const {
  switch (kind) {
    case eCreateTexture:
      return "CreateTexture(" + std::to_string(width) + ", " + std::to_string(height) + ", " +
             std::to_string(bytesPerTexel) + ")";
    case eDeleteTexture:
      return "DeleteTexture(" + std::to_string(name) + ")";
    case eFillRect:
      return "FillRect(" + RectText(destination) + ", " + ColourText(colour) + ", " + Format("%g", alpha) + ")";
    case eDrawPicture: {
      std::string text = "DrawPicture(pages";
      for (int32_t page : pages) {
        text += " " + std::to_string(page);
      }
      return text + ": " + RectText(source) + " -> " + RectText(destination) + ", " + Format("%g", alpha) + ", " +
             ColourText(colour) + ")";
    }
    case eBeginFrame:
      return "BeginFrame";
    case eEndFrame:
      return "EndFrame";
  }
  return "?";
}

TFakeRenderer::TFakeRenderer() : TFakeRenderer(4096, 1, 4096) {}

TFakeRenderer::TFakeRenderer(int32_t pictureBufferKB, int32_t preloaderThreads, int32_t preloadBufferKB)
    : TGraphicsInterface(pictureBufferKB, preloaderThreads, preloadBufferKB), m_previous(GetGraphicsInterface()) {
  SetGraphicsInterface(this);
}

TFakeRenderer::~TFakeRenderer() {
  if (m_clearCache) {
    ClearSpriteCache();
  }
  SetGraphicsInterface(m_previous);
}

std::vector<std::string> TFakeRenderer::CallTexts() const {
  std::vector<std::string> texts;
  for (const TFakeCall& call : m_calls) {
    texts.push_back(call.ToString());
  }
  return texts;
}

bool TFakeRenderer::Initialize(const TSize& surfaceSize, const TSize& renderSize, TRect& viewport) {
  SetRenderSize(surfaceSize, renderSize, viewport);
  return true;
}

void TFakeRenderer::SetRenderSize(const TSize& surfaceSize, const TSize& renderSize, TRect& viewport) {
  m_renderWidth = renderSize.width;
  m_renderHeight = renderSize.height;
  m_viewport = TRect(0, 0, surfaceSize.width, surfaceSize.height);
  m_framebufferInUse = false;
  viewport = m_viewport;
}

void TFakeRenderer::BeginFrame() { m_calls.push_back(TFakeCall(TFakeCall::eBeginFrame)); }

void TFakeRenderer::EndFrame() { m_calls.push_back(TFakeCall(TFakeCall::eEndFrame)); }

bool TFakeRenderer::UploadPicture(TPictureTextures*& textures, const uint8_t* pixels, int32_t width, int32_t height,
                                  int32_t bytesPerPixel, int32_t, bool noBorder) {
  textures = new TPictureTextures(width, height);
  if (pixels == nullptr) {
    return AllocatePictureTextures(width, height, bytesPerPixel, textures);
  }
  return AllocateRegions(width, height, bytesPerPixel, *textures, noBorder);
}

bool TFakeRenderer::DeletePictureTextures(TPictureTextures*& textures) {
  delete textures;
  textures = nullptr;
  return true;
}

void TFakeRenderer::DrawPicture(const TPictureTextures* textures, const TRect& source, const TRect& destination,
                                float alpha, uint32_t colour) {
  TFakeCall call(TFakeCall::eDrawPicture);
  call.textures = textures;
  call.source = source;
  call.destination = destination;
  call.alpha = alpha;
  call.colour = colour;
  if (textures != nullptr) {
    for (const TTextureRegion& region : textures->regions) {
      call.pages.push_back(region.pageIndex);
    }
  }
  m_calls.push_back(call);
}

bool TFakeRenderer::CreateTexture(int32_t width, int32_t height, int32_t bytesPerTexel, TTexture*& texture) {
  TFakeCall call(TFakeCall::eCreateTexture);
  call.width = width;
  call.height = height;
  call.bytesPerTexel = bytesPerTexel;
  m_calls.push_back(call);
  texture = nullptr;
  if (m_createsLeft == 0) {
    return false;
  }
  if (m_createsLeft > 0) {
    --m_createsLeft;
  }
  texture = new TTexture{nullptr, m_nextName++, width, height, bytesPerTexel};
  ++m_liveTextures;
  return true;
}

void TFakeRenderer::DeleteTexture(TTexture*& texture) {
  if (texture == nullptr) {
    return;
  }
  TFakeCall call(TFakeCall::eDeleteTexture);
  call.name = texture->name;
  m_calls.push_back(call);
  delete texture;
  texture = nullptr;
  --m_liveTextures;
}

int32_t TFakeRenderer::GetTextureName(const TPictureTextures* textures) {
  if (textures == nullptr || textures->regions.empty()) {
    return -1;
  }
  TTexturePage* page = GetTexturePage(textures->regions.front().pageIndex);
  return page != nullptr && page->texture != nullptr ? int32_t(page->texture->name) : -1;
}

void TFakeRenderer::FillRect(const TRect& rect, uint32_t colour, float alpha) {
  TFakeCall call(TFakeCall::eFillRect);
  call.destination = rect;
  call.colour = colour;
  call.alpha = alpha;
  m_calls.push_back(call);
}
