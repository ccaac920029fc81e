// The OpenGL back end: start-up and capabilities, letterboxing and the framebuffer, frames, plain drawing, screen
// capture and screenshots, and video textures.
#include "graphics/graphics_ogl.h"

#include <algorithm>
#include <cstring>

#include <GL/glew.h>
#include <GL/glu.h>
#include <GL/glxew.h>
#include <wx/log.h>

namespace {

// The result is at least 4, also for zero or negative input, and the bound of 1 << 30 stops the
// shift before it overflows. For example, 600 gives 1024 and 512 stays 512.
int32_t PowerOfTwoAtLeast(int32_t value) {
  int32_t size = 4;
  while (size < value && size < (1 << 30)) {
    size <<= 1;
  }
  return size;
}

const char* QualityName(int32_t quality) {
  switch (quality) {
    case 1:
      return "Medium";
    case 2:
      return "High";
    default:
      return "Low";
  }
}

}  // namespace

// Finds the largest centred rectangle with the render size's proportions. A render size of 800x600
// on a 1600x900 surface compares 0.75 with 0.5625, so the height is the limit: the scale is 1.5,
// the width 1200 and x is 200. The sizes are used as divisors and must not be zero.
TRect ComputeLetterbox(const TSize& surfaceSize, const TSize& renderSize) {
  const float surfaceWidth = float(surfaceSize.width);
  const float surfaceHeight = float(surfaceSize.height);
  const float renderWidth = float(renderSize.width);
  const float renderHeight = float(renderSize.height);
  int32_t width, height;
  if (renderHeight / renderWidth > surfaceHeight / surfaceWidth) {
    height = surfaceSize.height;
    width = int32_t(renderWidth * (surfaceHeight / renderHeight));
  } else {
    width = surfaceSize.width;
    height = int32_t(renderHeight * (surfaceWidth / renderWidth));
  }
  return TRect((surfaceSize.width - width) / 2, (surfaceSize.height - height) / 2, width, height);
}

// Works out the square texture and the screen rectangle for a video without touching OpenGL. The
// video sizes must be positive, which CreateVideoTexture checks first.
TVideoTexture ComputeVideoTexture(int32_t renderWidth, int32_t renderHeight, int32_t videoWidth, int32_t videoHeight,
                                  bool fit, int32_t maxTextureSize) {
  TVideoTexture video;
  video.videoWidth = videoWidth;
  video.videoHeight = videoHeight;
  video.textureSize = std::max(PowerOfTwoAtLeast(videoWidth), PowerOfTwoAtLeast(videoHeight));
  // A limit of 0 or less means that no limit is known, and the size is left alone.
  if (maxTextureSize > 0 && video.textureSize > maxTextureSize) {
    video.textureSize = maxTextureSize;
  }
  const float rw = float(renderWidth);
  const float rh = float(renderHeight);
  if (fit) {
    // Scales to the full width first. A 640x360 video on 800x600 becomes 450 high, which fits, so
    // top is 75 and bottom 525. If the scaled height were too large, the height would set the
    // scale and the bars would go left and right.
    const float scaledHeight = rw / float(videoWidth) * float(videoHeight);
    if (rh >= scaledHeight) {
      video.left = 0.0f;
      video.right = rw;
      video.top = (rh - scaledHeight) / 2.0f;
      video.bottom = rh - video.top;
    } else {
      const float scaledWidth = float(videoWidth) * (rh / float(videoHeight));
      video.left = (rw - scaledWidth) / 2.0f;
      video.right = rw - video.left;
      video.top = 0.0f;
      video.bottom = rh;
    }
  } else {
    // Without fitting, the video keeps its own size and is centred: 640x360 on 800x600 starts at
    // 80, 120. A video larger than the render size gets a negative left or top and runs over the
    // edges.
    video.left = float((renderWidth >> 1) - (videoWidth >> 1));
    video.right = video.left + float(videoWidth);
    video.top = float((renderHeight >> 1) - (videoHeight >> 1));
    video.bottom = video.top + float(videoHeight);
  }
  // The video fills just part of the square texture: 640x360 in a 1024 texture ends at 0.625 and
  // 0.3515625.
  video.maxS = float(videoWidth) / float(video.textureSize);
  video.maxT = float(videoHeight) / float(video.textureSize);
  return video;
}

TGraphicsOGL::TGraphicsOGL(TSwapCallback swap, bool textureForWidescreen, bool textureCompression,
                           int32_t compressionQuality, int32_t colourDepthMode, int32_t pictureBufferKB,
                           int32_t preloaderThreads, int32_t preloadBufferKB)
    : TGraphicsInterface(pictureBufferKB, preloaderThreads, preloadBufferKB),
      m_swap(swap),
      m_textureForWidescreen(textureForWidescreen),
      m_textureCompression(textureCompression),
      m_compressionQuality(compressionQuality),
      m_colourDepthMode(colourDepthMode) {
  SetPixelOrder(true, false);
  for (TStagingBuffer& buffer : m_ring) {
    buffer.pixels.reset(new uint8_t[TStagingBuffer::kSize]);
  }
  m_wholePageBuffer.pixels.reset(new uint8_t[TStagingBuffer::kSize]);
}

// Textures, framebuffer objects and pages are deleted with OpenGL calls, so the context must still
// be current when this runs.
TGraphicsOGL::~TGraphicsOGL() {
  // Clearing frees textures through this back end, which the base cannot reach.
  ClearSpriteCache();
  m_captured.FreePixels();
  DeleteVideoTexture();
  DeleteFramebuffer();
  FreeScreenBuffers();
  for (int32_t i = 0; i < GetTexturePageCount(); ++i) {
    DeleteTexture(GetTexturePage(i)->texture);
  }
}

// Call this before Initialize, which then keeps these values instead of filling them in from the
// driver.
void TGraphicsOGL::OverrideCapabilities(const TGraphicsCapabilities& capabilities) {
  m_capabilities = capabilities;
  m_capabilitiesOverridden = true;
}

// Needs a current OpenGL context, because it queries the driver at once. A failed GLEW start is
// the one case that returns false; a lack of compression or framebuffer support is logged and
// worked around.
bool TGraphicsOGL::Initialize(const TSize& surfaceSize, const TSize& renderSize, TRect& viewport) {
  GLint maxTextureSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
  const GLenum status = glewInit();
  if (status != GLEW_OK) {
    wxLogError("GLEW initialization error: ");
    wxLogError("%s", reinterpret_cast<const char*>(glewGetErrorString(status)));
    return false;
  }
  // GLEW may probe entry points that the context lacks; start clean.
  while (glGetError() != GL_NO_ERROR) {
  }
  if (!m_capabilitiesOverridden) {
    m_capabilities.maxTextureSize = maxTextureSize;
    m_capabilities.textureCompressionS3TC = GLEW_EXT_texture_compression_s3tc;
    m_capabilities.framebufferObject = GLEW_EXT_framebuffer_object;
    m_capabilities.framebufferBlit = GLEW_EXT_framebuffer_blit;
    m_capabilities.multitexture = GLEW_ARB_multitexture;
  }
  // Frames wait for the vertical retrace where the driver lets us say so.
  if (GLXEW_EXT_swap_control && glXGetCurrentDrawable() != 0) {
    // An interval of 1 lets a swap happen at most once per retrace. This call needs a current
    // drawable; the MESA variant below takes none and is also tried when there is no drawable.
    glXSwapIntervalEXT(glXGetCurrentDisplay(), glXGetCurrentDrawable(), 1);
  } else if (GLXEW_MESA_swap_control) {
    glXSwapIntervalMESA(1);
  }
  wxLogMessage("Initializing graphics interface. Surface size: %dx%d, render size: %dx%d", surfaceSize.width,
               surfaceSize.height, renderSize.width, renderSize.height);
  if (m_textureCompression) {
    if (m_capabilities.textureCompressionS3TC) {
      m_compressedFormat = 0;
      wxLogMessage("Texture compression enabled");
      wxLogMessage("Texture compression quality is set to: %s", QualityName(m_compressionQuality));
    } else {
      // Compression stays requested without S3TC, but with a different format value from the S3TC
      // case.
      m_compressedFormat = 3;
      wxLogMessage("Texture compression enabled. Warning fallback to RGB/RGBA compression");
    }
  }
  // Setting the fields is enough here, since SetRenderSize ends in SetTwoDimensionalState, which
  // passes them to OpenGL.
  m_clearColour[0] = m_clearColour[1] = m_clearColour[2] = 0.0f;
  SetRenderSize(surfaceSize, renderSize, viewport);
  return true;
}

// Red is in the lowest byte, so 0x0000FF is pure red. The components are also stored, because
// SetTwoDimensionalState applies them again after a change of size.
void TGraphicsOGL::SetClearColour(uint32_t colour) {
  m_clearColour[0] = float(colour & 0xFF) / 255.0f;
  m_clearColour[1] = float((colour >> 8) & 0xFF) / 255.0f;
  m_clearColour[2] = float((colour >> 16) & 0xFF) / 255.0f;
  glClearColor(m_clearColour[0], m_clearColour[1], m_clearColour[2], 1.0f);
}

// A name of 0 means that the object does not exist, so repeated calls do nothing more, and the
// extension's functions are not called on a driver where no object could be made.
void TGraphicsOGL::DeleteFramebuffer() {
  if (m_framebuffer != 0) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glDeleteFramebuffersEXT(1, &m_framebuffer);
    m_framebuffer = 0;
  }
  if (m_renderbuffer != 0) {
    glDeleteRenderbuffersEXT(1, &m_renderbuffer);
    m_renderbuffer = 0;
  }
  if (m_colourTexture != 0) {
    glDeleteTextures(1, &m_colourTexture);
    m_colourTexture = 0;
  }
  m_framebufferInUse = false;
}

// Either filter setting being non-zero switches the scaling of the finished frame to nearest. The
// colour texture is left bound.
void TGraphicsOGL::ApplyFramebufferFilter() {
  if (m_colourTexture == 0) {
    return;
  }
  const GLint filter = GetMinificationFilter() != 0 || GetMagnificationFilter() != 0 ? GL_NEAREST : GL_LINEAR;
  glBindTexture(GL_TEXTURE_2D, m_colourTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

void TGraphicsOGL::OnTextureFilterChanged() { ApplyFramebufferFilter(); }

// Rebuilds whatever depends on the two sizes: letterbox, framebuffer, read-back buffers and 2D
// state. A framebuffer is tried when the sizes differ; if it cannot be had, the game is drawn
// straight into the letterbox, with the projection doing the scaling.
void TGraphicsOGL::SetRenderSize(const TSize& surfaceSize, const TSize& renderSize, TRect& viewport) {
  m_viewport = ComputeLetterbox(surfaceSize, renderSize);
  viewport = m_viewport;
  m_renderWidth = renderSize.width;
  m_renderHeight = renderSize.height;
  m_surfaceSize = surfaceSize;
  // The objects of an earlier render size go before new ones are made.
  DeleteFramebuffer();

  if (!(renderSize == surfaceSize)) {
    const int32_t textureWidth = PowerOfTwoAtLeast(renderSize.width);
    const int32_t textureHeight = PowerOfTwoAtLeast(renderSize.height);
    // The texture variant is drawn to the window as a quad, so it can do without the blit
    // extension. The renderbuffer variant has no other way to reach the window.
    const bool possible =
        m_capabilities.framebufferObject && (m_textureForWidescreen || m_capabilities.framebufferBlit);
    if (!possible) {
      wxLogWarning("Framebuffers not supported. Make sure your OpenGL driver is up-to-date.");
    } else if (m_capabilities.maxTextureSize < textureWidth || m_capabilities.maxTextureSize < textureHeight) {
      wxLogWarning("Maximum texture size (%dx%d) is too low for widescreen support.", m_capabilities.maxTextureSize,
                   m_capabilities.maxTextureSize);
    } else {
      m_framebufferInUse = true;
      glGenFramebuffersEXT(1, &m_framebuffer);
      // Generated for both variants, but given storage and attached in the one without a texture.
      glGenRenderbuffersEXT(1, &m_renderbuffer);
      glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_framebuffer);
      if (m_textureForWidescreen) {
        glGenTextures(1, &m_colourTexture);
        glBindTexture(GL_TEXTURE_2D, m_colourTexture);
        // The null pointer reserves storage without filling it. For 800x600 the texture is
        // 1024x1024, and the game occupies the corner at s = 0, t = 0.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, textureWidth, textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The filter must be set, because OpenGL's default minification filter expects mipmaps and
        // this texture has none.
        ApplyFramebufferFilter();
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, m_colourTexture, 0);
        m_colourTextureWidth = textureWidth;
        m_colourTextureHeight = textureHeight;
        wxLogMessage("Using Framebuffer with texture.");
      } else {
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, m_renderbuffer);
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGB, renderSize.width, renderSize.height);
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, m_renderbuffer);
        wxLogMessage("Using Framebuffer without texture.");
      }
      // Completeness is checked while the object is bound and after its attachment is in place. On
      // failure the flag goes back to false, and the objects are deleted once the window is bound
      // again.
      const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
      if (status != GL_FRAMEBUFFER_COMPLETE_EXT) {
        m_framebufferInUse = false;
        if (status == GL_FRAMEBUFFER_UNSUPPORTED_EXT) {
          wxLogError("OpenGL init: Framebuffer unsupported.");
        } else {
          wxLogError("OpenGL init: invalid Framebuffer.");
        }
      }
      glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
      if (!m_framebufferInUse) {
        DeleteFramebuffer();
      }
    }
  }

  // This has to follow the framebuffer decision, because the frame size read back is the render
  // size with a framebuffer and the viewport size without.
  FreeScreenBuffers();
  const int32_t frameWidth = m_framebufferInUse ? renderSize.width : m_viewport.width;
  const int32_t frameHeight = m_framebufferInUse ? renderSize.height : m_viewport.height;
  // Three bytes per pixel without row padding, so 800x600 needs 1440000 bytes. Negative sizes
  // count as 0 before the conversion to unsigned, and the 64-bit product cannot overflow for
  // 32-bit sizes of screen scale.
  const uint64_t frameBytes = uint64_t(std::max(frameWidth, 0)) * 3 * uint64_t(std::max(frameHeight, 0));
  // If the block cannot be allocated, the other buffers stay empty, and the capture methods find
  // that out and give up.
  if (AllocateScreenBlock(frameBytes)) {
    m_rowBuffer.assign(size_t(std::max(frameWidth, 0)) * 3, 0);
    m_capturedPixels.assign(frameBytes, 0);
    if (m_framebufferInUse && m_textureForWidescreen) {
      // Reading a texture back returns its whole area, not just the part the game uses, so this
      // buffer has the texture's size.
      m_readBackBlock.assign(size_t(m_colourTextureWidth) * m_colourTextureHeight * 3, 0);
    }
  }
  if (!m_framebufferInUse) {
    // The letterbox counts y from the top and OpenGL from the bottom. With a surface 1001 high and
    // a viewport at y = 50 that is 900 high, the OpenGL y is 51. With a framebuffer, BeginFrame
    // sets the viewport instead.
    glViewport(m_viewport.x, surfaceSize.height - m_viewport.y - m_viewport.height, m_viewport.width,
               m_viewport.height);
  }
  SetTwoDimensionalState();
}

// One unit is one pixel, with the origin at the top left and y pointing down. The modelview matrix
// is left selected, which SetTwoDimensionalState relies on for its glLoadIdentity.
void TGraphicsOGL::SetOrtho(int32_t width, int32_t height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0, width, height, 0);
  glMatrixMode(GL_MODELVIEW);
}

void TGraphicsOGL::SetTwoDimensionalState() {
  SetOrtho(m_renderWidth, m_renderHeight);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glShadeModel(GL_FLAT);
  glDisable(GL_DEPTH_TEST);
  glClearColor(m_clearColour[0], m_clearColour[1], m_clearColour[2], 1.0f);
  glEnable(GL_TEXTURE_2D);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  // Odd-width RGB rows are not padded to four bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Particles leave this environment behind them, so it is the one from the
  // start.
  SetDefaultTextureEnv();
  m_projectionMode = 1;
}

// With a framebuffer, the target, viewport and projection must be set for each frame, because
// EndFrame leaves them set for the window. Without one, those from SetRenderSize stay in force.
void TGraphicsOGL::BeginFrame() {
  m_inFrame = true;
  // Whatever ran between frames may have set the GL colour.
  ForgetColour();
  if (m_framebufferInUse) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_framebuffer);
    glViewport(0, 0, m_renderWidth, m_renderHeight);
    SetOrtho(m_renderWidth, m_renderHeight);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  glClear(GL_COLOR_BUFFER_BIT);
}

// With a framebuffer, the finished picture is first brought into the letterbox, either as a
// textured quad or by a blit. Without one, the frame is already in the back buffer and just needs
// the swap.
void TGraphicsOGL::EndFrame() {
  m_inFrame = false;
  if (m_framebufferInUse) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    // Clearing the window paints the bars in the clear colour.
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, m_surfaceSize.width, m_surfaceSize.height);
    SetOrtho(m_surfaceSize.width, m_surfaceSize.height);
    const TRect& v = m_viewport;
    if (m_colourTexture != 0) {
      glBindTexture(GL_TEXTURE_2D, m_colourTexture);
      // Copied as it is: added to the cleared window, a clear colour other
      // than black would tint the whole game.
      glDisable(GL_BLEND);
      GLint textureWidth = 0, textureHeight = 0;
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &textureWidth);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &textureHeight);
      // Restricts the quad to the used part of the texture: 800x600 in 1024x1024 gives s = 0.78125
      // and t = 0.5859375.
      const float s = float(m_renderWidth) / float(textureWidth);
      const float t = float(m_renderHeight) / float(textureHeight);
      SetColourRGBA(0xFFFFFFFFu);
      // The texture's bottom row (t = 0) lands at the viewport's bottom.
      glBegin(GL_QUADS);
      glTexCoord2f(0.0f, t);
      glVertex2i(v.x, v.y);
      glTexCoord2f(s, t);
      glVertex2i(v.x + v.width, v.y);
      glTexCoord2f(s, 0.0f);
      glVertex2i(v.x + v.width, v.y + v.height);
      glTexCoord2f(0.0f, 0.0f);
      glVertex2i(v.x, v.y + v.height);
      glEnd();
      // The other drawing methods expect blending to be on and do not enable it themselves.
      glEnable(GL_BLEND);
    } else {
      // Binding just the read side keeps the window as the draw target of the blit, which also
      // scales the picture to the viewport.
      glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, m_framebuffer);
      const int32_t bottom = m_surfaceSize.height - v.y - v.height;  // the window counts rows from the bottom
      glBlitFramebufferEXT(0, 0, m_renderWidth, m_renderHeight, v.x, bottom, v.x + v.width, bottom + v.height,
                           GL_COLOR_BUFFER_BIT, GL_LINEAR);
      glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, 0);
    }
  }
  // A null callback is allowed; the frame is then drawn but not presented here.
  if (m_swap != nullptr) {
    m_swap();
  }
}

// Any top byte in the colour is replaced by the alpha, which is truncated: 0.5 becomes 127. Alpha
// must lie between 0 and 1, since the cast to a byte would wrap other values.
void TGraphicsOGL::SetColour(uint32_t colour, float alpha) {
  SetColourRGBA((colour & 0xFFFFFFu) | (uint32_t(GLubyte(int32_t(alpha * 255.0f))) << 24));
}

// Skips the OpenGL call if the colour is already set. Code that sets the GL colour directly must
// call ForgetColour afterwards, or this cache would suppress a change that is needed.
void TGraphicsOGL::SetColourRGBA(uint32_t rgba) {
  if (m_colourKnown && m_colour == rgba) {
    return;
  }
  glColor4ub(GLubyte(rgba & 0xFF), GLubyte((rgba >> 8) & 0xFF), GLubyte((rgba >> 16) & 0xFF), GLubyte(rgba >> 24));
  m_colour = rgba;
  m_colourKnown = true;
}

// These settings stay in force for later lines, outlines and polygons until the next call.
void TGraphicsOGL::SetLineStyle(bool stipple, bool smooth, float width, int32_t stippleFactor,
                                uint16_t stipplePattern) {
  stipple ? glEnable(GL_LINE_STIPPLE) : glDisable(GL_LINE_STIPPLE);
  smooth ? glEnable(GL_LINE_SMOOTH) : glDisable(GL_LINE_SMOOTH);
  glLineWidth(width);
  glLineStipple(stippleFactor, stipplePattern);
}

// Texturing is switched off so that the bound texture cannot affect the plain colour, and back on
// because textured drawing expects it. The other plain shapes do the same.
void TGraphicsOGL::FillRect(const TRect& rect, uint32_t colour, float alpha) {
  SetColour(colour, alpha);
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  glVertex2i(rect.x, rect.y);
  glVertex2i(rect.x + rect.width, rect.y);
  glVertex2i(rect.x + rect.width, rect.y + rect.height);
  glVertex2i(rect.x, rect.y + rect.height);
  glEnd();
  glEnable(GL_TEXTURE_2D);
}

// The half-pixel offset runs the lines through pixel centres. A rectangle at x = 10 with width 5
// has its sides at 10.5 and 14.5, so the outline stays within columns 10 to 14.
void TGraphicsOGL::DrawRect(const TRect& rect, uint32_t colour, float alpha) {
  SetColour(colour, alpha);
  glDisable(GL_TEXTURE_2D);
  const float left = float(rect.x) + 0.5f;
  const float top = float(rect.y) + 0.5f;
  const float right = float(rect.x + rect.width - 1) + 0.5f;
  const float bottom = float(rect.y + rect.height - 1) + 0.5f;
  glBegin(GL_LINE_LOOP);
  glVertex2f(left, top);
  glVertex2f(right, top);
  glVertex2f(right, bottom);
  glVertex2f(left, bottom);
  glEnd();
  glEnable(GL_TEXTURE_2D);
}

void TGraphicsOGL::DrawLine(const TPoint& from, const TPoint& to, uint32_t colour, float alpha) {
  SetColour(colour, alpha);
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_LINES);
  glVertex2f(float(from.x) + 0.5f, float(from.y) + 0.5f);
  glVertex2f(float(to.x) + 0.5f, float(to.y) + 0.5f);
  glEnd();
  glEnable(GL_TEXTURE_2D);
}

// Draws the points from begin up to but not including end. An empty range returns early, so
// separators in a row or at either end of a list do no harm.
void TGraphicsOGL::DrawVertices(uint32_t mode, const TPointList& points, size_t begin, size_t end) {
  if (begin >= end) {
    return;
  }
  glBegin(mode);
  for (size_t i = begin; i < end; ++i) {
    glVertex2f(float(points[i].x) + 0.5f, float(points[i].y) + 0.5f);
  }
  glEnd();
}

// One list can hold several shapes, split at kPolylineSeparator. Points A, B, separator, C, D are
// drawn as the ranges 0 to 2 and 3 to 5, so the separator is never used as a vertex.
void TGraphicsOGL::DrawStrips(uint32_t mode, const TPointList& points, uint32_t colour, float alpha) {
  SetColour(colour, alpha);
  glDisable(GL_TEXTURE_2D);
  size_t begin = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    if (points[i] == kPolylineSeparator) {
      DrawVertices(mode, points, begin, i);
      begin = i + 1;
    }
  }
  // The last shape has no separator after it, so the loop has not drawn it yet.
  DrawVertices(mode, points, begin, points.size());
  glEnable(GL_TEXTURE_2D);
}

void TGraphicsOGL::DrawPolyline(const TPointList& points, uint32_t colour, float alpha) {
  DrawStrips(GL_LINE_STRIP, points, colour, alpha);
}

// The loop mode joins the last point of each shape to its first. The shapes are outlined, not
// filled.
void TGraphicsOGL::DrawPolygons(const TPointList& points, uint32_t colour, float alpha) {
  DrawStrips(GL_LINE_LOOP, points, colour, alpha);
}

// Besides freeing memory, this lifts the hold on a kept capture, so that CaptureScreen(false)
// works again after a change of size.
void TGraphicsOGL::FreeScreenBuffers() {
  FreeScreenBlock();
  m_rowBuffer.clear();
  m_readBackBlock.clear();
  // The captured picture's pixels belong to the old size.
  m_captured.FreePixels();
  m_capturedPixels.clear();
  m_keepCapture = false;
}

// Returns the frame as RGB rows without padding, bottom row first, in the shared screen block,
// where the next read overwrites it. The size is set on success; on null, width and height are
// left as they were.
uint8_t* TGraphicsOGL::ReadFrameBuffer(int32_t& width, int32_t& height) {
  TMemoryBlock* block = GetScreenBlock();
  if (block->data == nullptr) {
    return nullptr;
  }
  // The frame is read once its drawing has finished: the software driver
  // otherwise answered now and then, under load, with the frame before.
  glFinish();
  if (m_framebufferInUse && m_colourTexture != 0) {
    if (m_readBackBlock.empty()) {
      return nullptr;
    }
    glBindTexture(GL_TEXTURE_2D, m_colourTexture);
    GLint textureWidth = 0, textureHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &textureWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &textureHeight);
    // glGetTexImage writes the whole texture whatever the buffer holds, so the size is checked
    // against the texture itself first.
    if (size_t(textureWidth) * size_t(textureHeight) * 3 > m_readBackBlock.size()) {
      return nullptr;
    }
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, m_readBackBlock.data());
    const size_t row = size_t(m_renderWidth) * 3;
    for (int32_t y = 0; y < m_renderHeight; ++y) {
      // Drops the unused right part of the texture rows: for 800 pixels in a 1024 texture, 2400 of
      // 3072 bytes are kept.
      std::memcpy(block->data + row * y, m_readBackBlock.data() + size_t(textureWidth) * 3 * y, row);
    }
    width = m_renderWidth;
    height = m_renderHeight;
  } else if (m_framebufferInUse) {
    // Read the framebuffer object's own attachment: the back buffer is not
    // readable while it is bound.
    GLint previous = 0;
    // A read may come in the middle of a frame or between frames, so the earlier read binding is
    // saved and put back.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &previous);
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, m_framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    glReadPixels(0, 0, m_renderWidth, m_renderHeight, GL_RGB, GL_UNSIGNED_BYTE, block->data);
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, GLuint(previous));
    if (previous == 0) {
      glReadBuffer(GL_BACK);
    }
    width = m_renderWidth;
    height = m_renderHeight;
  } else {
    // Reads the letterbox alone, without the bars, using the same flipped y as the viewport.
    glReadBuffer(GL_BACK);
    glReadPixels(m_viewport.x, m_surfaceSize.height - m_viewport.y - m_viewport.height, m_viewport.width,
                 m_viewport.height, GL_RGB, GL_UNSIGNED_BYTE, block->data);
    width = m_viewport.width;
    height = m_viewport.height;
  }
  return block->data;
}

// A kept capture wins over ordinary ones, which return at once; another call with keep set takes a
// new picture.
void TGraphicsOGL::CaptureScreen(bool keep) {
  if (m_keepCapture && !keep) {
    return;
  }
  ReleaseCapturedPicture(false);
  int32_t width = 0, height = 0;
  const uint8_t* frame = ReadFrameBuffer(width, height);
  if (frame == nullptr || m_capturedPixels.size() < size_t(width) * size_t(height) * 3) {
    return;
  }
  // Copied out of the screen block, because the next screenshot or texture capture reads into that
  // same block.
  std::memcpy(m_capturedPixels.data(), frame, size_t(width) * size_t(height) * 3);
  m_captured.AttachPixels(m_capturedPixels.data(), width, height, false, true, true);
  if (keep) {
    m_keepCapture = true;
  }
}

// Without force, a kept capture survives. With force, it is freed and the hold is lifted.
void TGraphicsOGL::ReleaseCapturedPicture(bool force) {
  if (!m_keepCapture || force) {
    m_captured.FreePixels();
    if (force) {
      m_keepCapture = false;
    }
  }
}

// Hands over the screen block's pixels without making a copy here, and tells the picture which
// block they are in.
bool TGraphicsOGL::TakeScreenshot(TPictureMEM& picture) {
  int32_t width = 0, height = 0;
  uint8_t* frame = ReadFrameBuffer(width, height);
  if (frame == nullptr) {
    return false;
  }
  picture.AttachPixels(frame, width, height, false, true, true);
  picture.SetExternalBuffer(GetScreenBlock());
  return true;
}

// Provides the pictures for a transition. The frame arrives bottom row first, so its rows are
// swapped in place before the upload.
bool TGraphicsOGL::CaptureScreenTextures(TPictureTextures*& textures) {
  if (m_rowBuffer.empty()) {
    return false;
  }
  int32_t width = 0, height = 0;
  uint8_t* frame = ReadFrameBuffer(width, height);
  if (frame == nullptr) {
    return false;
  }
  const size_t row = size_t(width) * 3;
  // Swaps rows from the outside in. With 5 rows, 0 and 4 then 1 and 3 change places, and the
  // middle one stays.
  for (int32_t i = 0; i < height / 2; ++i) {
    uint8_t* upper = frame + row * i;
    uint8_t* lower = frame + row * (height - 1 - i);
    std::memcpy(m_rowBuffer.data(), upper, row);
    std::memcpy(upper, lower, row);
    std::memcpy(lower, m_rowBuffer.data(), row);
  }
  return UploadPicture(textures, frame, width, height, 3, int32_t(row), false);
}

// The old texture goes first even if the new size is invalid; DrawVideoFrame then does nothing.
void TGraphicsOGL::CreateVideoTexture(int32_t videoWidth, int32_t videoHeight, bool fit) {
  DeleteVideoTexture();
  if (videoWidth <= 0 || videoHeight <= 0) {
    return;
  }
  m_video = std::make_unique<TVideoTexture>(
      ComputeVideoTexture(m_renderWidth, m_renderHeight, videoWidth, videoHeight, fit, m_capabilities.maxTextureSize));
  glGenTextures(1, &m_video->name);
  glBindTexture(GL_TEXTURE_2D, m_video->name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, m_video->textureSize, m_video->textureSize, 0, GL_RGB, GL_UNSIGNED_BYTE,
               nullptr);
}

// Expects RGB rows without padding, the top row first, since t = 0 is drawn at the top edge. A
// missing texture or frame is ignored.
void TGraphicsOGL::DrawVideoFrame(const uint8_t* rgbPixels) {
  if (m_video == nullptr || rgbPixels == nullptr) {
    return;
  }
  const TVideoTexture& v = *m_video;
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, v.name);
  // A video larger than the largest texture shows its top-left part.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, v.videoWidth);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, std::min(v.videoWidth, v.textureSize), std::min(v.videoHeight, v.textureSize),
                  GL_RGB, GL_UNSIGNED_BYTE, rgbPixels);
  // Back to 0, so that later uploads again take their row length from their own width.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  SetColourRGBA(0xFFFFFFFFu);
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(v.left, v.top, 0.0f);
  glTexCoord2f(v.maxS, 0.0f);
  glVertex3f(v.right, v.top, 0.0f);
  glTexCoord2f(v.maxS, v.maxT);
  glVertex3f(v.right, v.bottom, 0.0f);
  glTexCoord2f(0.0f, v.maxT);
  glVertex3f(v.left, v.bottom, 0.0f);
  glEnd();
}

// Resetting the pointer marks the texture as gone, so a second call has no effect.
void TGraphicsOGL::DeleteVideoTexture() {
  if (m_video != nullptr) {
    glDeleteTextures(1, &m_video->name);
    m_video.reset();
  }
}
