// The picture reference of the data model (TSprite) and its transparency modes.
#pragma once

#include "data/geometry.h"

#include <cstdint>

#include <wx/filename.h>
#include <wx/string.h>

enum TTransparency : int32_t {
  eTransparencyUndefined = -1,  // the picture reader decides
  eTransparencyNone = 0,
  eTransparencyColorKey = 1,
  eTransparencyAlpha = 2,
};

// A picture reference: which file, where it stands, how it is transparent,
// scaled and mirrored, and how long it pauses as an animation frame. A value
// type of the data model and the base of the picture classes, which add pixels.
// The rectangle holds the picture's size once a reader set it; copies made by
// construction or Assign do not take it, assignment does.
class TSprite {
 public:
  TSprite();
  explicit TSprite(const wxFileName& path);
  TSprite(const TSprite& other);
  TSprite& operator=(const TSprite& other);
  virtual ~TSprite() = default;

  // Copies everything but the rectangle.
  virtual void Assign(const TSprite& other);
  // Back to the defaults; the rectangle stays.
  void Reset();

  // Equal when mode, colour key (mode 1 only), pause, file, position, mirror
  // flag and name agree; rectangle, scale and alpha flag are not compared.
  bool operator==(const TSprite& other) const;
  bool operator!=(const TSprite& other) const { return !(*this == other); }

  const wxString& GetName() const { return m_name; }
  void SetName(const wxString& name) { m_name = name; }

  void SetSize(int32_t width, int32_t height) { m_rect = TRect(0, 0, width, height); }
  int32_t GetWidth() const { return m_rect.width; }
  int32_t GetHeight() const { return m_rect.height; }
  const TRect& GetRect() const { return m_rect; }
  // Size at the sprite's scale, rounded half up.
  int32_t GetScaledWidth() const { return (int32_t(m_scale) * m_rect.width + 50) / 100; }
  int32_t GetScaledHeight() const { return (int32_t(m_scale) * m_rect.height + 50) / 100; }

  const TPoint& GetPosition() const { return m_position; }
  // Sets the position, and the scale only when scale is above 0.
  void SetPosition(const TPoint& position, int16_t scale = 0);
  int16_t GetScale() const { return m_scale; }

  TTransparency GetTransparency() const { return m_transparency; }
  int32_t GetColorKey() const { return m_colorKey; }
  // The colour key is stored only for eTransparencyColorKey.
  void SetTransparency(TTransparency mode, int32_t colorKey = 0);

  wxFileName GetPath() const { return m_path; }
  const wxFileName& GetPathRef() const { return m_path; }
  void SetPath(const wxFileName& path) { m_path = path; }
  bool IsEmpty() const;

  bool IsMirrored() const { return m_mirrored != 0; }
  void SetMirrored(bool mirrored) { m_mirrored = mirrored ? 1 : 0; }
  bool HasAlpha() const { return m_alpha != 0; }
  void SetAlpha(bool alpha) { m_alpha = alpha ? 1 : 0; }

  int32_t GetPause() const { return m_pause; }
  void SetPause(int32_t pause) { m_pause = pause; }

 protected:
  wxString m_name;
  TRect m_rect;
  TPoint m_position;
  int32_t m_colorKey = 0;
  TTransparency m_transparency = eTransparencyUndefined;
  wxFileName m_path;
  uint8_t m_alpha = 0;
  uint8_t m_mirrored = 0;
  int16_t m_scale = 100;
  int32_t m_pause = -1;
};
