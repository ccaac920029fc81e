// Picture references: reset values, copying, position, transparency and emptiness.
#include "data/sprite.h"

TSprite::TSprite() { Reset(); }

TSprite::TSprite(const wxFileName& path) : TSprite() { m_path = path; }

TSprite::TSprite(const TSprite& other) : TSprite() { Assign(other); }

TSprite& TSprite::operator=(const TSprite& other) {
  if (this != &other) {
    Assign(other);
    m_rect = other.m_rect;
  }
  return *this;
}

void TSprite::Assign(const TSprite& other) {
  m_position = other.m_position;
  m_scale = other.m_scale;
  m_path = other.m_path;
  m_colorKey = other.m_colorKey;
  m_transparency = other.m_transparency;
  m_mirrored = other.m_mirrored;
  m_pause = other.m_pause;
  m_alpha = other.m_alpha;
  m_name = other.m_name;
}

void TSprite::Reset() {
  m_position = TPoint(0, 0);
  m_scale = 100;
  m_path.Clear();
  m_transparency = eTransparencyUndefined;
  m_colorKey = 0;
  m_mirrored = 0;
  m_pause = -1;
  m_alpha = 0;
  m_name.clear();
}

bool TSprite::operator==(const TSprite& other) const {
  if (m_transparency != other.m_transparency) return false;
  if (m_transparency == eTransparencyColorKey && m_colorKey != other.m_colorKey) return false;
  if (m_pause != other.m_pause) return false;
  if (m_position != other.m_position) return false;
  if (m_mirrored != other.m_mirrored) return false;
  if (m_name != other.m_name) return false;
  // The path last: identical texts need no file-system work, and no file
  // never names the same picture as a file (the file system would take an
  // empty path for the working directory). Only two differing paths can
  // still name the same file.
  const wxString path = m_path.GetFullPath();
  const wxString otherPath = other.m_path.GetFullPath();
  return path == otherPath || (!path.empty() && !otherPath.empty() && m_path.SameAs(other.m_path));
}

void TSprite::SetPosition(const TPoint& position, int16_t scale) {
  m_position = position;
  if (scale > 0) {
    m_scale = scale;
  }
}

void TSprite::SetTransparency(TTransparency mode, int32_t colorKey) {
  m_transparency = mode;
  if (mode == eTransparencyColorKey) {
    m_colorKey = colorKey;
  }
}

bool TSprite::IsEmpty() const {
  return m_path.GetDirCount() == 0 && m_path.GetName().empty() && m_path.GetExt().empty() &&
         m_path.GetVolume().empty() && !m_path.IsAbsolute();
}
