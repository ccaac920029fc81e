// The OpenGL back end's textures: creating and deleting them, staging buffers and uploads of page images, plain,
// dithered or compressed.
#include "graphics/graphics_ogl.h"
#include "graphics/texture_compression.h"

#include <cstring>

#include <GL/glew.h>
#include <wx/log.h>

namespace {

// Both the name and the address have to match: the ring hands buffers on without telling the
// former owner, so a texture's pointer alone proves nothing.
bool BelongsTo(const TStagingBuffer* buffer, const TTexture& texture) {
  return buffer != nullptr && buffer->name == texture.name && buffer->texture == &texture;
}

}  // namespace

// Makes only the name and its parameters; the storage comes with the first flush or with
// AllocateTextureStorage. The caller gets the record and gives it back through DeleteTexture; on a
// refused format it is null.
bool TGraphicsOGL::CreateTexture(int32_t width, int32_t height, int32_t bytesPerTexel, TTexture*& texture) {
  texture = nullptr;
  if (bytesPerTexel != 3 && bytesPerTexel != 4) {
    wxLogError("Unsupported texture format. Bytes per texel: %d", bytesPerTexel);
    return false;
  }
  auto record = std::make_unique<TTexture>();
  glGenTextures(1, &record->name);
  glBindTexture(GL_TEXTURE_2D, record->name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GetMinificationFilter() != 0 ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GetMagnificationFilter() != 0 ? GL_NEAREST : GL_LINEAR);
  // Without clamping, linear filtering at the edge of a page would mix in texels from the opposite
  // edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  record->width = width;
  record->height = height;
  record->bytesPerTexel = bytesPerTexel;
  texture = record.release();
  return true;
}

void TGraphicsOGL::DeleteTexture(TTexture*& texture) {
  if (texture == nullptr) {
    return;
  }
  // A pending image of a deleted texture is never uploaded, and the buffer
  // must not pass for a later texture that gets the same name.
  TStagingBuffer* buffer = texture->stagingBuffer;
  // A buffer that has passed to another texture is left alone, since its waiting image is that
  // texture's.
  if (BelongsTo(buffer, *texture)) {
    buffer->pending = false;
    buffer->name = 0;
    buffer->texture = nullptr;
  }
  glDeleteTextures(1, &texture->name);
  delete texture;
  texture = nullptr;
}

bool TGraphicsOGL::DeletePictureTextures(TPictureTextures*& textures) {
  delete textures;
  textures = nullptr;
  return true;
}

int32_t TGraphicsOGL::GetTextureName(const TPictureTextures* textures) {
  if (textures == nullptr || textures->regions.empty()) {
    return -1;
  }
  // Only the page of the first region is named; further tiles of a large picture may lie on other
  // pages.
  TTexturePage* page = GetTexturePage(textures->regions.front().pageIndex);
  return page != nullptr && page->texture != nullptr ? int32_t(page->texture->name) : -1;
}

void TGraphicsOGL::EnableMipmaps(int32_t textureName) {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, GLuint(textureName));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  GetMinificationFilter() != 0 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
  // The driver builds the smaller levels when level 0 is next written, so this belongs before the
  // image is filled in. Until the levels exist, the mipmap filter set above leaves the texture
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
}

void TGraphicsOGL::AllocateTextureStorage(int32_t width, int32_t height, int32_t textureName) {
  // Always RGBA8: a compressed texture without data cannot be rendered into.
  glBindTexture(GL_TEXTURE_2D, GLuint(textureName));
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

// A whole tile gets the shared page buffer, a texture that still owns a ring buffer keeps it, and
// any other takes the next one in the ring. The caller sets pending after copying rights are
// settled here.
TStagingBuffer& TGraphicsOGL::StagingBufferFor(TTexture& texture, bool wholePage) {
  if (wholePage) {
    // A ring buffer still pending on this texture would later flush its
    // older image over the whole tile.
    if (BelongsTo(texture.stagingBuffer, texture)) {
      texture.stagingBuffer->pending = false;
      texture.stagingBuffer->name = 0;
      texture.stagingBuffer->texture = nullptr;
    }
    texture.stagingBuffer = nullptr;
    // This one buffer serves all whole tiles, so UploadPicture flushes it at once, before the next
    // tile can take it over.
    m_wholePageBuffer.name = texture.name;
    m_wholePageBuffer.texture = &texture;
    return m_wholePageBuffer;
  }
  if (BelongsTo(texture.stagingBuffer, texture)) {
    // The buffer still holds the full page image even after a flush, so a new tile simply joins
    // the earlier ones.
    return *texture.stagingBuffer;
  }
  TStagingBuffer& buffer = m_ring[size_t(m_ringPosition)];
  // The former owner's waiting image goes up before the buffer is overwritten. An image that is
  // not pending is already in its texture and needs nothing.
  if (buffer.pending && buffer.texture != nullptr && buffer.texture != &texture) {
    FlushStagingBuffer(buffer);
  }
  // After position 19 comes (19 + 1) % 20 = 0, so the buffer handed out longest ago is reused
  // first.
  m_ringPosition = (m_ringPosition + 1) % kStagingRingSize;
  // Read before the pointer is replaced: it tells a texture that never had a ring buffer from one
  // that has lost it.
  const bool hadBuffer = texture.stagingBuffer != nullptr;
  texture.stagingBuffer = &buffer;
  buffer.name = texture.name;
  buffer.texture = &texture;
  if (!hadBuffer) {
    // Texels that no tile covers go up as zeros, not as remains of the buffer's former owner.
    std::memset(buffer.pixels.get(), 0, size_t(texture.width) * size_t(texture.height) * 4);
  } else {
    // The texture's buffer serves another texture now: its image is only in
    // the texture.
    glBindTexture(GL_TEXTURE_2D, texture.name);
    // A flush replaces the whole page, so without reading it back the tiles uploaded earlier would
    // be lost. The format follows bytesPerTexel, the layout in which CopyRegion and the flush use
    // the buffer.
    glGetTexImage(GL_TEXTURE_2D, 0, texture.bytesPerTexel == 3 ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE,
                  buffer.pixels.get());
  }
  return buffer;
}

// Copies one tile into the page image and repeats its outermost pixels into the border, so that
// filtering at the edge of the tile does not pick up its neighbours. The page rectangle includes
// the border; the picture rectangle does not.
void TGraphicsOGL::CopyRegion(TStagingBuffer& buffer, const TTexture& texture, const TTextureRegion& region,
                              const uint8_t* pixels, int32_t stride, int32_t bytesPerPixel) {
  const size_t d = size_t(bytesPerPixel);
  // Rows are packed without padding at the picture's pixel size. The flush reads the same memory
  // by the texture's bytesPerTexel, so the two have to agree.
  const size_t pageRow = size_t(texture.width) * d;
  const bool left = (region.borderFlags & TTextureRegion::kBorderLeft) != 0;
  const bool right = (region.borderFlags & TTextureRegion::kBorderRight) != 0;
  const bool top = (region.borderFlags & TTextureRegion::kBorderTop) != 0;
  const bool bottom = (region.borderFlags & TTextureRegion::kBorderBottom) != 0;
  const int32_t regionWidth = region.pageX1 - region.pageX0;
  const int32_t rows = region.pageY1 - region.pageY0 - (top ? 1 : 0) - (bottom ? 1 : 0);
  // For page columns 10 to 20 with both side borders the interior is 10 - 2 = 8 pixels: the first
  // lands in columns 10 and 11, the last in 18 and 19.
  const int32_t interior = regionWidth - (left ? 1 : 0) - (right ? 1 : 0);
  // The first row below the top border, but starting at the left border column, which the loop
  // fills itself.
  uint8_t* firstRow = buffer.pixels.get() + size_t(region.pageY0 + (top ? 1 : 0)) * pageRow + size_t(region.pageX0) * d;
  const uint8_t* source = pixels + size_t(region.pictureY0) * size_t(stride) + size_t(region.pictureX0) * d;
  for (int32_t y = 0; y < rows; ++y) {
    uint8_t* target = firstRow + size_t(y) * pageRow;
    const uint8_t* from = source + size_t(y) * size_t(stride);
    if (left) {
      std::memcpy(target, from, d);
      target += d;
    }
    std::memcpy(target, from, size_t(interior) * d);
    if (right) {
      std::memcpy(target + size_t(interior) * d, from + size_t(interior - 1) * d, d);
    }
  }
  const size_t rowBytes = size_t(regionWidth) * d;
  if (top && rows > 0) {
    // Copied after the loop, so the row already has its side borders and the corners are filled
    // too. A tile without rows has nothing to repeat.
    std::memcpy(firstRow - pageRow, firstRow, rowBytes);
  }
  if (bottom && rows > 0) {
    std::memcpy(firstRow + size_t(rows) * pageRow, firstRow + size_t(rows - 1) * pageRow, rowBytes);
  }
}

bool TGraphicsOGL::UploadPicture(TPictureTextures*& textures, const uint8_t* pixels, int32_t width, int32_t height,
                                 int32_t bytesPerPixel, int32_t stride, bool noBorder) {
  // Made before the checks, so the caller holds a record to release even when the format is
  // refused.
  textures = new TPictureTextures(width, height);
  if (pixels == nullptr) {
    return AllocatePictureTextures(width, height, bytesPerPixel, textures);
  }
  if (bytesPerPixel != 3 && bytesPerPixel != 4) {
    wxLogError("Unsupported texture format. Bytes per texel: %d", bytesPerPixel);
    return false;
  }
  if (!AllocateRegions(width, height, bytesPerPixel, *textures, noBorder)) {
    return false;
  }
  for (const TTextureRegion& region : textures->regions) {
    TTexture* texture = GetTexturePage(region.pageIndex)->texture;
    // Only a tile that fills a full-sized page can skip the ring: nothing else in the page has to
    // be kept, so neither clearing nor reading back is needed.
    const bool wholePage = region.pageX1 - region.pageX0 == kTexturePageSize &&
                           region.pageY1 - region.pageY0 == kTexturePageSize && texture->width == kTexturePageSize &&
                           texture->height == kTexturePageSize;
    TStagingBuffer& buffer = StagingBufferFor(*texture, wholePage);
    // A small tile stays pending until its page is drawn or the ring needs the buffer, so several
    // tiles in one page share an upload.
    buffer.pending = true;
    CopyRegion(buffer, *texture, region, pixels, stride, bytesPerPixel);
    if (wholePage) {
      FlushStagingBuffer(buffer);
    }
  }
  return true;
}

// Ends with pending cleared on every path and leaves the buffer its owner and its pixels, so later
// tiles can still be added. A successful upload also leaves the texture bound.
void TGraphicsOGL::FlushStagingBuffer(TStagingBuffer& buffer) {
  TTexture* texture = buffer.texture;
  if (texture == nullptr || !buffer.pending) {
    buffer.pending = false;
    return;
  }
  const int32_t width = texture->width;
  const int32_t height = texture->height;
  const bool rgb = texture->bytesPerTexel == 3;
  // An image of any other pixel size is dropped without an upload and is not counted.
  if (texture->bytesPerTexel != 3 && texture->bytesPerTexel != 4) {
    buffer.pending = false;
    return;
  }
  glBindTexture(GL_TEXTURE_2D, buffer.name);
  const uint8_t* pixels = buffer.pixels.get();
  if (m_textureCompression && m_compressedFormat == 3) {
    glTexImage2D(GL_TEXTURE_2D, 0, rgb ? GL_COMPRESSED_RGB : GL_COMPRESSED_RGBA, width, height, 0,
                 rgb ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  } else if (m_textureCompression) {
    std::vector<uint8_t> blocks = CompressDXT(rgb, pixels, width, height, m_compressionQuality);
    if (!blocks.empty()) {
      // Pages of three bytes per texel go up as DXT5 too, so the blocks have to be in that format
      // for both kinds.
      glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, width, height, 0,
                             GLsizei(blocks.size()), blocks.data());
    }
  } else {
    // Both vectors are declared outside the conditions that fill them, because pixels points into
    // one of them until glTexImage2D has read it.
    std::vector<uint8_t> expanded;
    if (rgb) {
      // Expanding comes first, so dithering and the upload both work on four bytes per pixel.
      expanded = ExpandRGBToRGBA(pixels, width, height);
      pixels = expanded.data();
    }
    std::vector<uint8_t> dithered;
    if (m_colourDepthMode == 1 || m_colourDepthMode == 2) {
      dithered = DitherColours(pixels, width, height, m_colourDepthMode);
      pixels = dithered.data();
    }
    if (pixels != nullptr) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
  }
  buffer.pending = false;
  ++m_flushCount;
}

void TGraphicsOGL::DrawPicture(const TPictureTextures* textures, const TRect& source, const TRect& destination,
                               float alpha, uint32_t colour) {
  SetColour(colour, alpha);
  if (textures == nullptr) {
    return;
  }
  const float sx = float(source.x), sy = float(source.y), sw = float(source.width), sh = float(source.height);
  const float dx = float(destination.x), dy = float(destination.y);
  const float dw = float(destination.width), dh = float(destination.height);
  for (const TTextureRegion& region : textures->regions) {
    const TRect tile(region.pictureX0, region.pictureY0, region.pictureX1 - region.pictureX0,
                     region.pictureY1 - region.pictureY0);
    // The piece of this tile that is wanted, in picture pixels; a tile outside the source costs no
    // draw.
    const TRect part = tile.Intersect(source);
    if (part.IsEmpty()) {
      continue;
    }
    TTexturePage* page = GetTexturePage(region.pageIndex);
    if (page == nullptr || page->texture == nullptr) {
      continue;
    }
    // The piece keeps its proportional place. With a source 200 wide drawn at 100 with width 400,
    // a piece from 128 to 200 runs from 100 + 0.64 * 400 = 356 to 500, and the tile before it ends
    // at 356.
    const float left = dx + (float(part.x) - sx) / sw * dw;
    const float top = dy + (float(part.y) - sy) / sh * dh;
    const float right = dx + dw * ((float(part.x + part.width) - sx) / sw);
    const float bottom = dy + dh * ((float(part.y + part.height) - sy) / sh);
    // Only the left and top borders shift the start of the picture within the page; the right and
    // bottom ones lie behind it.
    const float borderLeft = (region.borderFlags & TTextureRegion::kBorderLeft) != 0 ? 1.0f : 0.0f;
    const float borderTop = (region.borderFlags & TTextureRegion::kBorderTop) != 0 ? 1.0f : 0.0f;
    // With pageX 10, a left border and a piece starting 5 pixels into the tile, x is 16, which on
    // a page 256 wide gives s0 = 0.0625.
    const float x = region.pageX + borderLeft + float(part.x - region.pictureX0);
    const float y = region.pageY + borderTop + float(part.y - region.pictureY0);
    const float s0 = x / page->width, s1 = (x + float(part.width)) / page->width;
    const float t0 = y / page->height, t1 = (y + float(part.height)) / page->height;
    TTexture& texture = *page->texture;
    // The upload has to happen before glBegin, since textures cannot be changed between glBegin
    // and glEnd.
    if (BelongsTo(texture.stagingBuffer, texture) && texture.stagingBuffer->pending) {
      FlushStagingBuffer(*texture.stagingBuffer);
    }
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex2f(left, top);
    glTexCoord2f(s1, t0);
    glVertex2f(right, top);
    glTexCoord2f(s1, t1);
    glVertex2f(right, bottom);
    glTexCoord2f(s0, t1);
    glVertex2f(left, bottom);
    glEnd();
  }
}
