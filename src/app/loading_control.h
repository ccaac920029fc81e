// The loading screen (TLoadingControl) and its settings from a Loadings row.
#pragma once

#include "data/sprite.h"
#include "graphics/paint_control.h"
#include "graphics/picture_io.h"

#include <cstdint>

#include <wx/filename.h>

class TSoundInterface;

// The settings of a loading screen, read from a Loadings row: the background,
// the bar picture (whose position is the bar's offset inside the
// background), how the bar moves, the music, and the screen it is centred on.
struct TLoadingScreen {
  TSprite background;
  TSprite bar;
  // True: the bar grows from its left end; false: it empties towards its
  // right end.
  bool barGrows = true;
  // Empty: no music.
  wxFileName music;
  int32_t barX = 0;
  int32_t barY = 0;
  // The game size, set when the screen starts.
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
};

// The loading screen: the background centred on the screen and the part of
// the bar picture that the progress so far shows, with music while it lasts.
// The master control owns it while the game loads; a scene set-up makes one
// for a moment while it builds a scene.
class TLoadingControl : public TPaintControl {
 public:
  TLoadingControl() = default;
  ~TLoadingControl() override = default;

  // Loads the pictures (a picture that cannot be read is logged by the
  // reader and left out) and starts the music when a sound system is given.
  // A growing bar starts empty, an emptying bar full.
  void Setup(const TLoadingScreen& settings, TSoundInterface* sound);
  // The bar shows done of total. A total of 0 or below leaves the bar as it
  // is: there is no share to show.
  void SetProgress(int32_t done, int32_t total);
  void Paint() override;
  void StopMusic(TSoundInterface* sound);

  // The part of the bar picture that is drawn and where the bar picture
  // stands on the screen.
  TRect GetBarPart() const { return TRect(m_partX, m_partY, m_partWidth, m_partHeight); }
  TPoint GetBarPicturePosition() const { return m_barPicture.GetPosition(); }

 private:
  int32_t m_barX = 0;
  int32_t m_barY = 0;
  int32_t m_barWidth = 0;
  int32_t m_barHeight = 0;
  int32_t m_partX = 0;
  int32_t m_partY = 0;
  int32_t m_partWidth = 0;
  int32_t m_partHeight = 0;
  TPoint m_barPosition;
  bool m_barGrows = false;
  TPictureIO m_barPicture;
  TPictureIO m_backgroundPicture;
  wxFileName m_music;
};
