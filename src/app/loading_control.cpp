// The loading screen: its pictures, the bar that shows the progress, and its music.
#include "app/loading_control.h"

#include "graphics/graphics_interface.h"
#include "mmedialib/sound_interface.h"

#include <cstdint>

#include <wx/log.h>

namespace {

// Opaque white: the pictures are drawn in their own colours.

// A picture that cannot be read is left out of the screen. Without a
// renderer nothing is shown, and nothing is loaded.
void LoadPicture(TPictureIO& picture, const TSprite& sprite, const char* what) {
  picture.Assign(sprite);
  const wxFileName& path = sprite.GetPathRef();
  if (GetGraphicsInterface() == nullptr || path.GetFullPath().empty()) {
    // The zero size carries on into Setup, where a missing bar gets an empty part that Paint
    // skips.
    picture.SetSize(0, 0);
    return;
  }
  if (!picture.Load(path, eLoadDraw)) {
    wxLogError("The %s of the loading screen, '%s', cannot be shown.", what, path.GetFullPath());
    picture.SetSize(0, 0);
  }
}

}  // namespace

void TLoadingControl::Setup(const TLoadingScreen& settings, TSoundInterface* sound) {
  LoadPicture(m_backgroundPicture, settings.background, "background");
  // A picture larger than the screen gets a negative offset and loses the same amount on both
  // sides: 1024 on 800 starts at -112. Without a background the offset is the middle of the
  // screen.
  const int32_t offsetX = (settings.screenWidth - m_backgroundPicture.GetWidth()) >> 1;
  const int32_t offsetY = (settings.screenHeight - m_backgroundPicture.GetHeight()) >> 1;
  m_backgroundPicture.SetPosition(TPoint(offsetX, offsetY));
  if (sound != nullptr) {
    // The name is kept because StopMusic needs it to stop the same file.
    m_music = settings.music;
    if (!m_music.GetFullPath().empty()) {
      sound->PlaySound(m_music, 100, 0, true, eMusicVolume, true);
    }
  }
  m_barGrows = settings.barGrows;
  LoadPicture(m_barPicture, settings.bar, "bar");
  m_barX = settings.barX;
  m_barY = settings.barY;
  m_barWidth = m_barPicture.GetWidth();
  m_barHeight = m_barPicture.GetHeight();
  m_barPosition = TPoint(ClampToInt32(int64_t(offsetX) + m_barX), ClampToInt32(int64_t(offsetY) + m_barY));
  m_barPicture.SetPosition(m_barPosition);
  m_partX = 0;
  m_partY = 0;
  m_partWidth = m_barGrows ? 0 : m_barWidth;
  m_partHeight = m_barHeight;
}

void TLoadingControl::SetProgress(int32_t done, int32_t total) {
  if (total <= 0) {
    return;
  }
  // The step is fractional, since a bar of 200 pixels over 300 steps would never move with an
  // integer step of 0.
  const double step = double(m_barWidth) / double(total);
  if (m_barGrows) {
    m_partWidth = int32_t(step * done);
  } else {
    // The picture moves right by what the part loses, so the right end stays put: 200 pixels at 1
    // of 4 move by 50 and show 150. The shift starts from the fixed m_barPosition each time, so
    // repeated calls do not add up.
    m_barPicture.SetPosition(TPoint(ClampToInt32(int64_t(m_barPosition.x) + int32_t(step * done)), m_barPosition.y));
    m_partWidth = int32_t(step * (int64_t(total) - done));
  }
}

void TLoadingControl::Paint() {
  MakeCurrent();
  m_backgroundPicture.Draw(1.0f, kColourWhite);
  if (m_partWidth > 0 && m_partHeight > 0) {
    m_barPicture.DrawPart(TRect(m_partX, m_partY, m_partWidth, m_partHeight), 1.0f, kColourWhite);
  }
}

void TLoadingControl::StopMusic(TSoundInterface* sound) {
  if (sound != nullptr && !m_music.GetFullPath().empty()) {
    sound->Stop(m_music);
  }
}
