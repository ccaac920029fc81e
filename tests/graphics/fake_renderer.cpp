/*
 * A graphics back end that draws nothing: frame, picture, fill and texture operations are appended
 * to a call log, which CallTexts turns into strings for comparison. Constructing one installs it
 * as the current graphics interface, and destroying it puts the earlier one back, so nested
 * instances must end in reverse order. Textures are plain records with running names and a live
 * count, and a creation budget lets a caller simulate running out of them.
 */
#include "fake_renderer.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Printed(const char* format, ...) {
  // vsnprintf cuts the result to 255 characters, so a DrawPicture text with a very long page list
  // loses its tail, the colour first.
  char text[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof(text), format, arguments);
  va_end(arguments);
  return text;
}

std::string RectText(const TRect& r) { return Printed("%d, %d, %d, %d", r.x, r.y, r.width, r.height); }

}  // namespace

std::string TFakeCall::ToString() const {
  switch (kind) {
    case eCreateTexture:
      return Printed("CreateTexture(%d, %d, %d)", width, height, bytesPerTexel);
    case eDeleteTexture:
      return Printed("DeleteTexture(%u)", name);
    case eFillRect:
      return Printed("FillRect(%s, 0x%08X, %g)", RectText(destination).c_str(), colour, double(alpha));
    case eDrawPicture: {
      std::string pageList;
      for (int32_t page : pages) {
        pageList.append(Printed(" %d", page));
      }
      return Printed("DrawPicture(pages%s: %s -> %s, %g, 0x%08X)", pageList.c_str(), RectText(source).c_str(),
                     RectText(destination).c_str(), double(alpha), colour);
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
  // The cache is emptied while this renderer is still the installed one; the next step makes the
  // previous interface current again.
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
  // The viewport covers the whole surface from 0, 0, whatever the proportions of the render size.
  m_viewport = TRect(0, 0, surfaceSize.width, surfaceSize.height);
  m_framebufferInUse = false;
  viewport = m_viewport;
}

void TFakeRenderer::BeginFrame() { m_calls.push_back(TFakeCall(TFakeCall::eBeginFrame)); }

void TFakeRenderer::EndFrame() { m_calls.push_back(TFakeCall(TFakeCall::eEndFrame)); }

bool TFakeRenderer::UploadPicture(TPictureTextures*& textures, const uint8_t* pixels, int32_t width, int32_t height,
                                  int32_t bytesPerPixel, int32_t, bool noBorder) {
  // The pixel values are never read; a null pointer only selects the other allocation path.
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
  // Null textures are still logged, with an empty page list.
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
  // Logged before the budget is checked, so a refused creation shows in the call list too.
  m_calls.push_back(call);
  texture = nullptr;
  if (m_createsLeft == 0) {
    return false;
  }
  // A positive budget counts down to 0, where creation fails; a negative one is never changed and
  // means no limit. With 2 left, two calls succeed and the third returns false.
  if (m_createsLeft > 0) {
    --m_createsLeft;
  }
  texture = new TTexture{nullptr, m_nextName++, width, height, bytesPerTexel};
  ++m_liveTextures;
  return true;
}

void TFakeRenderer::DeleteTexture(TTexture*& texture) {
  // Null is neither logged nor counted, so the live count drops only for a texture that existed.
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
  // Only the first region's page is asked; -1 stands for no regions, no page or no texture.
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
