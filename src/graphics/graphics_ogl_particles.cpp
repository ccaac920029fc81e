// Drawing particle systems with OpenGL: the perspective projection, the particle texture and the quads and lines of
// each emitter.
#include "graphics/graphics_ogl.h"
#include "graphics/particle_emitter.h"
#include "graphics/particle_system.h"
#include "graphics/picture_io.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include <GL/glew.h>
#include <GL/glu.h>

namespace {

// One corner of a textured quad, laid out for interleaved client arrays.
struct TQuadVertex {
  uint8_t colour[4];
  float x, y, z;
  float s, t;
};
// Drawing passes this size as the array stride and sizes the buffer by it: 4 colour bytes and five
// floats make 24 bytes with no padding.
static_assert(sizeof(TQuadVertex) == 24);

// One end of a line.
struct TLineVertex {
  uint8_t colour[4];
  float x, y, z;
};
// 4 colour bytes and three floats; as with the quads, the stride and the buffer size rest on it.
static_assert(sizeof(TLineVertex) == 16);

// A packed colour travels in a float slot bit for bit; red is its low byte.
// Particles are always opaque: their texture gives the transparency.
void UnpackColour(const float* slot, uint8_t* out) {
  uint32_t colour;
  // Copying the bytes keeps the bits even where they would form a NaN as a float. 0x00FF8040 comes
  // out as 0x40, 0x80, 0xFF and 255.
  std::memcpy(&colour, slot, sizeof colour);
  out[0] = uint8_t(colour);
  out[1] = uint8_t(colour >> 8);
  out[2] = uint8_t(colour >> 16);
  out[3] = 255;
}

// Row-major matrices acting on column vectors; OpenGL takes the columns.
void Transpose(const float (&rows)[16], float (&columns)[16]) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      // The 3 at rows[14], row 3 and column 2, goes to columns[11].
      columns[c * 4 + r] = rows[r * 4 + c];
    }
  }
}

// Works on whichever texture unit is active at the call. Colour and alpha both become the first
// source times the primary colour: unit 0 alone passes its own texture, unit 1 passes the result
// of the unit before it.
void SetModulateCombiner(GLenum firstSource) {
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, firstSource);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, firstSource);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);
}

}  // namespace

// The early return trusts m_projectionMode to tell what is loaded. Code that changes the matrices
// by other means has to set it to 0 first, as DrawParticleSystem does, or the foreign matrices
// stay in force.
void TGraphicsOGL::SetProjection(int32_t mode) {
  // Setting the mode in force again keeps its matrices: resetting them
  // would leave pictures or particles drawn through an identity projection.
  if (mode == m_projectionMode) {
    return;
  }
  m_projectionMode = mode;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (mode == 1) {
    // Passing the height as the bottom and 0 as the top makes y grow downwards, so (0, 0) is the
    // top left corner as in picture coordinates.
    gluOrtho2D(0, m_renderWidth, m_renderHeight, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return;
  }
  if (mode == 2) {
    // A perspective for near distance 1, far 1000 and factor 2/3 scaled by
    // 1.5, between the render pixels and their inverse ortho mapping, so that
    // a particle at depth 0 lands on its pixel.
    const float w = float(m_renderWidth);
    const float h = float(m_renderHeight);
    const float k = 1.5f * 1000.0f * 0.6666667f / 999.0f;
    const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3, 1};
    // Together the matrices give clip w = 3 + 2kz, with k about 1.001, so a greater z is farther
    // away and smaller. At depth 0 one unit of x or y is a quarter of the render height: at 800 x
    // 600, x = 1 gives 1.5 * 600 / 800 / 3 = 0.375 of the half width 400, which is 150 pixels, and
    // y = 1 gives 1.5 / 3 of 300, also 150.
    const float modelview[16] = {1.5f * h / w, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, k, 1, 0, 0, -k, 0};
    float columns[16];
    Transpose(projection, columns);
    glMultMatrixf(columns);
    glMatrixMode(GL_MODELVIEW);
    Transpose(modelview, columns);
    // This replaces the top of the modelview stack instead of multiplying it, so a translation has
    // to be applied after the mode is set, and a matrix worth keeping has to be pushed before.
    glLoadMatrixf(columns);
    return;
  }
  glMatrixMode(GL_MODELVIEW);
}

void TGraphicsOGL::SetDefaultTextureEnv() {
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (m_capabilities.multitexture) {
    // Unit 1 is switched off first and unit 0 is left active, because binds and enables act on the
    // active unit. With unit 1 still on, its combiner would multiply the colour in a second time.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    SetModulateCombiner(GL_TEXTURE);
  }
  // Also without multitexturing: lines leave texturing off, and pictures
  // drawn next need it.
  glEnable(GL_TEXTURE_2D);
}

namespace {

// The page of the picture's first region: the whole particle sheet for a
// sheet of at most 256 pixels; null when there is nothing to bind.
const TTexturePage* ParticlePage(TGraphicsInterface& graphics, const TPictureTextures* textures) {
  if (textures == nullptr || textures->regions.empty()) {
    return nullptr;
  }
  const TTexturePage* page = graphics.GetTexturePage(textures->regions.front().pageIndex);
  // The negated comparisons reject a NaN size as well as zero and negative ones; the caller
  // divides by the height when it works out the frame aspect.
  if (page == nullptr || page->texture == nullptr || !(page->width > 0.0f) || !(page->height > 0.0f)) {
    return nullptr;
  }
  return page;
}

}  // namespace

// Expects unit 0 to be active and leaves it active. A refusal comes before any state is set here;
// after a success the blend function, the combiners and unit 1 stay changed until
// SetDefaultTextureEnv puts them back.
bool TGraphicsOGL::SetupParticleTexture(const TParticleEmitter& emitter, const TPictureTextures* textures,
                                        bool& textured) {
  textured = false;
  const int32_t kind = emitter.GetKind();
  const TTexturePage* page = ParticlePage(*this, textures);
  if (kind == 3 && (page == nullptr || !m_capabilities.multitexture)) {
    return false;
  }
  // Lines (kind 2) carry no texture coordinates, so they are drawn plain even when a picture is
  // given. Kind 1 without a page is drawn as plain coloured quads.
  if (kind != 2 && page != nullptr) {
    TTexture& texture = *page->texture;
    // Tiles reach the texture only at a flush, so an image still waiting has to go up before the
    // sheet is drawn. The name and owner are compared because the ring may have given the buffer
    // to another texture since.
    if (texture.stagingBuffer != nullptr && texture.stagingBuffer->name == texture.name &&
        texture.stagingBuffer->texture == &texture && texture.stagingBuffer->pending) {
      FlushStagingBuffer(*texture.stagingBuffer);
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    textured = true;
    if (kind == 3) {
      // Unit 0 blends the next frame (its own coordinates) with the current
      // one (unit 1's coordinates) by the constant colour; unit 1 then
      // modulates that blend by the particle's colour.
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
      // Interpolation gives source 0 * source 2 + source 1 * (1 - source 2): a constant of 0.2
      // shows 20% of the next frame and 80% of the current one.
      glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_INTERPOLATE_ARB);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE0_ARB);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_TEXTURE1_ARB);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_ARB, GL_CONSTANT_ARB);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB_ARB, GL_SRC_COLOR);
      glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_INTERPOLATE_ARB);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_TEXTURE0_ARB);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, GL_TEXTURE1_ARB);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_ALPHA_ARB, GL_CONSTANT_ARB);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_ALPHA_ARB, GL_SRC_ALPHA);
      glActiveTextureARB(GL_TEXTURE1_ARB);
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, texture.name);
      // Texture parameters belong to the texture and not to the unit, so these four hold for unit
      // 0 too and stay with the texture after the emitter is drawn.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
      SetModulateCombiner(GL_PREVIOUS_ARB);
      // Back to unit 0, whose combiner reads the constant colour: DrawParticleEmitter sets that
      // constant for each particle on the active unit.
      glActiveTextureARB(GL_TEXTURE0_ARB);
    }
  } else {
    glDisable(GL_TEXTURE_2D);
  }
  switch (emitter.GetBlendMode()) {
    case 1:
      // Adds the source to the screen, clamped at full brightness. Alpha has no part in the colour
      // here or in mode 2, so a black texel leaves the screen as it was.
      glBlendFunc(GL_ONE, GL_ONE);
      break;
    case 2:
      // Adds only to the room left below full brightness: 0.5 over 0.5 gives 0.5 * (1 - 0.5) + 0.5
      // = 0.75.
      glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ONE);
      break;
    default:
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
  }
  return true;
}

// Emitters are drawn in their stored order and the first refusal ends the loop, so the ones after
// it are not drawn. An emitter without particles counts as drawn.
bool TGraphicsOGL::DrawParticleSystem(TParticleSystem* system, int32_t reserved) {
  if (system == nullptr) {
    return false;
  }
  // Whatever changed the matrices since, the next mode is applied in full.
  m_projectionMode = 0;
  for (size_t i = 0; i < system->GetEmitterCount(); ++i) {
    TPictureTextures* textures = nullptr;
    // A missing picture, or one whose texture cannot be made, leaves the textures null: kinds 1
    // and 2 are then drawn in plain colours, and kind 3 is refused.
    if (TPictureIO* picture = system->GetPicture(i); picture != nullptr && picture->EnsureTexture(false)) {
      textures = picture->GetTextures();
    }
    if (!DrawParticleEmitter(system->GetEmitter(i), textures, reserved, system->GetCentreX(), system->GetCentreY())) {
      return false;
    }
  }
  return true;
}

bool TGraphicsOGL::DrawParticleEmitter(TParticleEmitter* emitter, TPictureTextures* textures, int32_t /*reserved*/,
                                       float offsetX, float offsetY) {
  if (emitter == nullptr || emitter->GetCount() <= 0 || emitter->GetParticles() == nullptr) {
    return true;
  }
  glMatrixMode(GL_MODELVIEW);
  // Pushed before SetProjection(2) overwrites the modelview matrix; the pop at the end brings the
  // caller's matrix back.
  glPushMatrix();
  SetProjection(2);
  const float factor = emitter->GetPixelScale();
  // Acts on particle coordinates before the perspective, so the point (offsetX * factor, offsetY *
  // factor) comes to lie in the middle of the view.
  glTranslatef(-offsetX * factor, -offsetY * factor, 0.0f);

  bool textured = false;
  const bool ready = SetupParticleTexture(*emitter, textures, textured);
  if (ready) {
    const int32_t kind = emitter->GetKind();
    const int32_t count = emitter->GetCount();
    const int32_t stride = emitter->GetStride();
    const float* particles = emitter->GetParticles();
    const float columns = float(emitter->GetColumns());
    const float rows = float(emitter->GetRows());
    if (kind != 2) {
      if (const TTexturePage* page = ParticlePage(*this, textures)) {
        // Width over height of one frame: a 256 x 128 page with 4 columns and 4 rows has frames of
        // 64 x 32, so the aspect is 2 and a particle of size 10 is drawn 20 wide and 10 high.
        const float aspect = (page->width / columns) / (page->height / rows);
        // Zero columns give infinity, zero rows give 0 and both together give NaN; in these cases
        // the emitter keeps the aspect it had.
        if (std::isfinite(aspect) && aspect > 0.0f) {
          emitter->SetFrameAspect(aspect);
        }
      }
    }
    const float aspect = emitter->GetFrameAspect();

    if (kind == 1) {
      // Alpha blending needs the far particles first; the other modes add up
      // in any order.
      const int32_t* order = emitter->GetBlendMode() == 0 ? emitter->GetSortedIndices() : nullptr;
      if (emitter->GetBlendMode() != 0 || order != nullptr) {
        m_particleVertices.resize(size_t(count) * 4 * sizeof(TQuadVertex));
        TQuadVertex* v = reinterpret_cast<TQuadVertex*>(m_particleVertices.data());
        const int32_t end = count * stride;
        int32_t quads = 0;
        for (int32_t n = 0; n < count; ++n) {
          // The sorted entries are offsets in floats, not particle numbers: with a stride of 12
          // the third particle is 24. They are read from the back, so the last entry is drawn
          // first.
          const int32_t offset = order != nullptr ? order[count - 1 - n] : n * stride;
          // An entry outside the particles in use is skipped. The vertices stay packed, and the
          // draw call goes by the quads written, not by the particle count.
          if (offset < 0 || offset >= end) {
            continue;
          }
          const float* p = particles + offset;
          // Floats of a kind 1 particle: 0 to 2 the position, 3 half the width, 4 the packed
          // colour, 5 and 6 the column and row of its frame.
          const float size = p[3];
          const float halfHeight = size / aspect;
          // Frame 2 of 4 columns covers s from 0.5 to 0.75. This takes the sheet to fill its whole
          // page.
          const float s0 = p[5] / columns, s1 = (p[5] + 1.0f) / columns;
          const float t0 = p[6] / rows, t1 = (p[6] + 1.0f) / rows;
          // Under this projection y grows upwards, unlike in pictures, so the corners at plus half
          // the height take t0, the upper edge of the frame.
          const float corners[4][4] = {{p[0] - size, p[1] + halfHeight, s0, t0},
                                       {p[0] + size, p[1] + halfHeight, s1, t0},
                                       {p[0] + size, p[1] - halfHeight, s1, t1},
                                       {p[0] - size, p[1] - halfHeight, s0, t1}};
          for (const auto& corner : corners) {
            UnpackColour(p + 4, v->colour);
            v->x = corner[0];
            v->y = corner[1];
            v->z = p[2];
            v->s = corner[2];
            v->t = corner[3];
            ++v;
          }
          ++quads;
        }
        // The array pointers refer to this memory and glDrawArrays reads it, so the vector must
        // not be resized between here and the draw.
        const uint8_t* base = m_particleVertices.data();
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(TQuadVertex), base);
        glVertexPointer(3, GL_FLOAT, sizeof(TQuadVertex), base + offsetof(TQuadVertex, x));
        if (textured) {
          glEnableClientState(GL_TEXTURE_COORD_ARRAY);
          glTexCoordPointer(2, GL_FLOAT, sizeof(TQuadVertex), base + offsetof(TQuadVertex, s));
        }
        glDrawArrays(GL_QUADS, 0, quads * 4);
        ForgetColour();
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
      }
    } else if (kind == 2) {
      m_particleVertices.resize(size_t(count) * 2 * sizeof(TLineVertex));
      TLineVertex* v = reinterpret_cast<TLineVertex*>(m_particleVertices.data());
      for (int32_t n = 0; n < count; ++n) {
        // Floats of a line: 0 to 2 one end, 4 the colour shared by both ends, 5 to 7 the other
        // end.
        const float* p = particles + size_t(n) * size_t(stride);
        UnpackColour(p + 4, v[0].colour);
        v[0].x = p[0];
        v[0].y = p[1];
        v[0].z = p[2];
        std::memcpy(v[1].colour, v[0].colour, sizeof v[1].colour);
        v[1].x = p[5];
        v[1].y = p[6];
        v[1].z = p[7];
        v += 2;
      }
      const uint8_t* base = m_particleVertices.data();
      glEnableClientState(GL_COLOR_ARRAY);
      glEnableClientState(GL_VERTEX_ARRAY);
      glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(TLineVertex), base);
      glVertexPointer(3, GL_FLOAT, sizeof(TLineVertex), base + offsetof(TLineVertex, x));
      glDrawArrays(GL_LINES, 0, count * 2);
      ForgetColour();
      glDisableClientState(GL_VERTEX_ARRAY);
      glDisableClientState(GL_COLOR_ARRAY);
    } else if (kind == 3 && emitter->GetSortedIndices() != nullptr) {
      for (int32_t n = 0; n < count; ++n) {
        const float* p = particles + size_t(n) * size_t(stride);
        uint8_t blend[4];
        // Slot 5 holds four bytes and not a number: the share of the next frame for red, green,
        // blue and alpha. A byte of 51 gives 0.2.
        std::memcpy(blend, p + 5, sizeof blend);
        const float constant[4] = {blend[0] / 255.0f, blend[1] / 255.0f, blend[2] / 255.0f, blend[3] / 255.0f};
        // The constant is texture environment state, which cannot change inside glBegin or within
        // an array draw, so these quads go out one by one.
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
        uint8_t colour[4];
        UnpackColour(p + 4, colour);
        SetColourRGBA(uint32_t(colour[0]) | uint32_t(colour[1]) << 8 | uint32_t(colour[2]) << 16 |
                      uint32_t(colour[3]) << 24);
        const float size = p[3];
        const float halfHeight = size / aspect;
        glBegin(GL_QUADS);
        for (int i = 0; i < 4; ++i) {
          const bool right = i == 1 || i == 2;
          const bool bottom = i == 2 || i == 3;
          // Slots 8 and 9 are the next frame's column and row and go to unit 0; slots 6 and 7 are
          // the current frame's and go to unit 1. This has to match the sources in
          // SetupParticleTexture, or the fade would run backwards.
          glMultiTexCoord2fARB(GL_TEXTURE0_ARB, (p[8] + (right ? 1.0f : 0.0f)) / columns,
                               (p[9] + (bottom ? 1.0f : 0.0f)) / rows);
          glMultiTexCoord2fARB(GL_TEXTURE1_ARB, (p[6] + (right ? 1.0f : 0.0f)) / columns,
                               (p[7] + (bottom ? 1.0f : 0.0f)) / rows);
          // The vertex call comes last because it takes up the coordinates set before it.
          glVertex3f(right ? p[0] + size : p[0] - size, bottom ? p[1] - halfHeight : p[1] + halfHeight, p[2]);
        }
        glEnd();
      }
    }
  }

  // Runs after a refused setup too, so pictures drawn next find their projection and texture
  // state. It precedes the pop because it loads an identity into the modelview matrix.
  SetProjection(1);
  SetDefaultTextureEnv();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  return ready;
}
