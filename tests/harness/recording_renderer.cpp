/*
 * Stands in for a graphics back end by turning the calls it is given into TRenderCall entries in
 * one list, which tests read back whole, as text or as the last frame. Texture creation and screen
 * captures each draw on a countdown, so a test can make them fail at a chosen point. Picture
 * uploads go through the base class's allocation and ignore the pixel values here. During a
 * transition the end of each frame moves a manual clock, which lets the base class's loop finish
 * without real time passing. The constructor installs the object as the global renderer and the
 * destructor puts the previous one back.
 */
#include "harness/recording_renderer.h"

#include "graphics/preload_queue.h"
#include "support/manual_clock.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// The attribute makes the compiler check the arguments against the format string.
std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats into a fixed buffer, so a text longer than 255 characters is cut off there.
std::string Printed(const char* format, ...) {
  char text[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof(text), format, arguments);
  va_end(arguments);
  return text;
}

std::string RectText(const TRect& r) { return Printed("%d, %d, %d, %d", r.x, r.y, r.width, r.height); }

}  // namespace

std::string TRenderCall::ToString() const {
  switch (kind) {
    case eCreateTexture:
      return Printed("CreateTexture(%d, %d, %d)", width, height, bytesPerTexel);
    case eDeleteTexture:
      return Printed("DeleteTexture(%u)", name);
    case eFillRect:
      return Printed("FillRect(%s, 0x%08X, %g)", RectText(destination).c_str(), colour, double(alpha));
    // Each page index is appended with a leading space, so pages 0 and 2 give "DrawPicture(pages 0
    // 2: ...", and a picture without regions gives "DrawPicture(pages: ...".
    case eDrawPicture: {
      std::string pageList;
      for (int32_t page : pages) {
        pageList.append(Printed(" %d", page));
      }
      return Printed("DrawPicture(pages%s: %s -> %s, %g, 0x%08X)", pageList.c_str(), RectText(source).c_str(),
                     RectText(destination).c_str(), double(alpha), colour);
    }
    case eDrawRect:
      return Printed("DrawRect(%s, 0x%08X, %g)", RectText(destination).c_str(), colour, double(alpha));
    case eDrawParticleSystem:
      return "DrawParticleSystem";
    case eCaptureScreen:
      return keep ? "CaptureScreen(kept)" : "CaptureScreen";
    case eCaptureScreenTextures:
      return "CaptureScreenTextures";
    case eBeginFrame:
      return "BeginFrame";
    case eEndFrame:
      return "EndFrame";
    case eTransition:
      return Printed("Transition(%d, %d%s)", transition, durationMs, withScreens ? ", screens" : "");
    case eReleaseCapturedPicture:
      return keep ? "ReleaseCapturedPicture(forced)" : "ReleaseCapturedPicture";
  }
  // Reached only when kind holds a value outside the enumeration.
  return "?";
}

TRecordingRenderer::TRecordingRenderer() : TRecordingRenderer(4096, 1, 4096) {}

// The installed renderer is read into m_previous before the body replaces it. Renderers that
// overlap must therefore be destroyed in reverse order of construction, or a destroyed one could
// be installed again.
TRecordingRenderer::TRecordingRenderer(int32_t pictureBufferKB, int32_t preloaderThreads, int32_t preloadBufferKB)
    : TGraphicsInterface(pictureBufferKB, preloaderThreads, preloadBufferKB), m_previous(GetGraphicsInterface()) {
  SetGraphicsInterface(this);
}

TRecordingRenderer::~TRecordingRenderer() {
  // The cache is cleared while this object is still the installed renderer and its members still
  // exist.
  if (m_clearCache) {
    ClearSpriteCache();
  }
  SetGraphicsInterface(m_previous);
}

void TRecordingRenderer::ResetForNextGame() {
  // A picture still on its way through the preloader would belong to the
  // game that went.
  if (!GetPreloadQueue()->IsIdle()) {
    std::fprintf(stderr, "The recording renderer was reset while pictures were still being preloaded.\n");
    std::abort();
  }
  // The store goes before the call list and the counters are reset, so a DeleteTexture call made
  // on the way leaves no trace in them. m_previous is kept, because the renderer stays installed.
  ResetPictureStore();
  FreeScreenBlock();
  SetTextureFilter(0, 0);
  SetPixelOrder(true, false);
  m_renderWidth = 0;
  m_renderHeight = 0;
  m_viewport = TRect();
  m_framebufferInUse = false;
  m_calls.clear();
  m_createsLeft = -1;
  m_nextName = 1;
  m_liveTextures = 0;
  m_frames = 0;
  m_clearCache = true;
  m_captured.reset();
  m_capturesLeft = 0;
  m_transitionClock = nullptr;
  m_transitionFrameMs = 0;
  m_inTransition = false;
}

std::vector<std::string> TRecordingRenderer::CallTexts() const {
  std::vector<std::string> texts;
  for (const TRenderCall& call : m_calls) {
    texts.push_back(call.ToString());
  }
  return texts;
}

bool TRecordingRenderer::Initialize(const TSize& surfaceSize, const TSize& renderSize, TRect& viewport) {
  SetRenderSize(surfaceSize, renderSize, viewport);
  return true;
}

// The viewport depends on the surface alone: a surface of 1024x768 with a render size of 800x600
// gives 0, 0, 1024, 768.
void TRecordingRenderer::SetRenderSize(const TSize& surfaceSize, const TSize& renderSize, TRect& viewport) {
  m_renderWidth = renderSize.width;
  m_renderHeight = renderSize.height;
  m_viewport = TRect(0, 0, surfaceSize.width, surfaceSize.height);
  m_framebufferInUse = false;
  viewport = m_viewport;
}

// Searches backwards for the newest BeginFrame and copies what follows it. For BeginFrame,
// FillRect, EndFrame, BeginFrame, DrawRect the result is the DrawRect alone. If ClearCalls ran in
// the middle of a frame, that frame's start is gone and the result is empty.
std::vector<TRenderCall> TRecordingRenderer::LastFrame() const {
  // The index is tested before it is decremented, so the unsigned counter ends cleanly at zero and
  // an empty list never enters the loop.
  for (size_t i = m_calls.size(); i-- > 0;) {
    if (m_calls[i].kind != TRenderCall::eBeginFrame) {
      continue;
    }
    std::vector<TRenderCall> frame;
    for (size_t j = i + 1; j < m_calls.size() && m_calls[j].kind != TRenderCall::eEndFrame; ++j) {
      frame.push_back(m_calls[j]);
    }
    return frame;
  }
  return {};
}

void TRecordingRenderer::BeginFrame() {
  ++m_frames;
  m_calls.push_back(TRenderCall(TRenderCall::eBeginFrame));
}

void TRecordingRenderer::EndFrame() {
  m_calls.push_back(TRenderCall(TRenderCall::eEndFrame));
  // Outside a transition the clock is left to the test, even when one has been set.
  if (m_inTransition && m_transitionClock != nullptr) {
    m_transitionClock->Advance(m_transitionFrameMs);
  }
}

// The call is recorded before the base class runs, so it stands ahead of the frames the effect
// draws.
void TRecordingRenderer::Transition(int32_t kind, int32_t durationMs, TPictureTextures* oldTextures,
                                    TPictureTextures* newTextures, TSignalSlot* sound, TSignalSlot& master) {
  TRenderCall call(TRenderCall::eTransition);
  call.transition = kind;
  call.durationMs = durationMs;
  call.withScreens = oldTextures != nullptr && newTextures != nullptr;
  m_calls.push_back(call);
  // Only the outermost call clears the flag; a nested transition that returns must not stop the
  // clock for the one around it.
  const bool outer = !m_inTransition;
  m_inTransition = true;
  TGraphicsInterface::Transition(kind, durationMs, oldTextures, newTextures, sound, master);
  if (outer) {
    m_inTransition = false;
  }
}

// Only records the request, with force stored in keep; the picture in m_captured stays until it is
// replaced or the renderer is reset.
void TRecordingRenderer::ReleaseCapturedPicture(bool force) {
  TRenderCall call(TRenderCall::eReleaseCapturedPicture);
  call.keep = force;
  m_calls.push_back(call);
}

// The incoming pointer is overwritten, not deleted. Null pixels ask for storage without content,
// as CaptureScreenTextures does; the stride is not used.
bool TRecordingRenderer::UploadPicture(TPictureTextures*& textures, const uint8_t* pixels, int32_t width,
                                       int32_t height, int32_t bytesPerPixel, int32_t, bool noBorder) {
  textures = new TPictureTextures(width, height);
  if (pixels == nullptr) {
    return AllocatePictureTextures(width, height, bytesPerPixel, textures);
  }
  return AllocateRegions(width, height, bytesPerPixel, *textures, noBorder);
}

bool TRecordingRenderer::DeletePictureTextures(TPictureTextures*& textures) {
  delete textures;
  textures = nullptr;
  return true;
}

void TRecordingRenderer::DrawPicture(const TPictureTextures* textures, const TRect& source, const TRect& destination,
                                     float alpha, uint32_t colour) {
  TRenderCall call(TRenderCall::eDrawPicture);
  call.textures = textures;
  call.source = source;
  call.destination = destination;
  call.alpha = alpha;
  call.colour = colour;
  // The page indices are copied now, because the textures record may be deleted before a test
  // looks at the call. A null record leaves the list empty.
  if (textures != nullptr) {
    for (const TTextureRegion& region : textures->regions) {
      call.pages.push_back(region.pageIndex);
    }
  }
  m_calls.push_back(call);
}

// The attempt is recorded before the limit is checked, so refused calls appear in the list too.
// With a limit of 2 the counter goes 2, 1, 0 and the third call returns false with a null texture,
// using up no name. A negative counter is never decremented and so never refuses.
bool TRecordingRenderer::CreateTexture(int32_t width, int32_t height, int32_t bytesPerTexel, TTexture*& texture) {
  TRenderCall call(TRenderCall::eCreateTexture);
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

// A null texture is neither recorded nor counted. The name is copied into the call before the
// record is deleted.
void TRecordingRenderer::DeleteTexture(TTexture*& texture) {
  if (texture == nullptr) {
    return;
  }
  TRenderCall call(TRenderCall::eDeleteTexture);
  call.name = texture->name;
  m_calls.push_back(call);
  delete texture;
  texture = nullptr;
  --m_liveTextures;
}

// Only the first region's page is consulted, even when the picture spans several; -1 means that
// there is no region, page or texture.
int32_t TRecordingRenderer::GetTextureName(const TPictureTextures* textures) {
  if (textures == nullptr || textures->regions.empty()) {
    return -1;
  }
  TTexturePage* page = GetTexturePage(textures->regions.front().pageIndex);
  return page != nullptr && page->texture != nullptr ? int32_t(page->texture->name) : -1;
}

void TRecordingRenderer::FillRect(const TRect& rect, uint32_t colour, float alpha) {
  TRenderCall call(TRenderCall::eFillRect);
  call.destination = rect;
  call.colour = colour;
  call.alpha = alpha;
  m_calls.push_back(call);
}

void TRecordingRenderer::DrawRect(const TRect& rect, uint32_t colour, float alpha) {
  TRenderCall call(TRenderCall::eDrawRect);
  call.destination = rect;
  call.colour = colour;
  call.alpha = alpha;
  m_calls.push_back(call);
}

bool TRecordingRenderer::DrawParticleSystem(TParticleSystem*, int32_t) {
  m_calls.push_back(TRenderCall(TRenderCall::eDrawParticleSystem));
  return true;
}

bool TRecordingRenderer::CaptureScreenTextures(TPictureTextures*& textures) {
  m_calls.push_back(TRenderCall(TRenderCall::eCaptureScreenTextures));
  textures = nullptr;
  if (m_capturesLeft == 0) {
    return false;
  }
  if (m_capturesLeft > 0) {
    --m_capturesLeft;
  }
  // Before a render size is set both sides are 0, so the capture is at least 1x1.
  const int32_t width = std::max(m_renderWidth, 1);
  const int32_t height = std::max(m_renderHeight, 1);
  return UploadPicture(textures, nullptr, width, height, 4, width * 4, true);
}

void TRecordingRenderer::CaptureScreen(bool keep) {
  TRenderCall call(TRenderCall::eCaptureScreen);
  call.keep = keep;
  m_calls.push_back(call);
}

// A half-transparent white picture gives a line such as "10,20 64x32 0.50 FFFFFFFF". Clearing
// drops the other kinds of calls as well, frame marks included, so LastFrame is empty until the
// next BeginFrame.
std::vector<std::string> TakeDrawnPictures(TRecordingRenderer& renderer) {
  std::vector<std::string> drawn;
  for (const TRenderCall& call : renderer.Calls()) {
    if (call.kind == TRenderCall::eDrawPicture) {
      char line[96];
      std::snprintf(line, sizeof line, "%d,%d %dx%d %.2f %08X", call.destination.x, call.destination.y,
                    call.destination.width, call.destination.height, call.alpha, unsigned(call.colour));
      drawn.push_back(line);
    }
  }
  renderer.ClearCalls();
  return drawn;
}
