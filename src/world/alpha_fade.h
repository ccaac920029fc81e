// An alpha that fades linearly from where it stands to a target over a time, on the game's clock.
#pragma once

#include "data/stopwatch.h"

#include <cstdint>

// The alpha of an element or an interface and its running fade. Start takes
// the current alpha as the fade's start; Update moves the alpha along the
// fade's time and lands on the target once the time has passed.
class TAlphaFade {
 public:
  TAlphaFade() { m_stopwatch.Restart(); }

  // Fades to percent / 100 (not clamped) over ms; 0 ms sets the target at
  // once (true when that moved the alpha), less than 0 at the next Update.
  bool Start(int32_t percent, int32_t ms);
  // Advances the fade; true when the alpha was not at the target before,
  // so that it may have moved.
  bool Update();

  float GetAlpha() const { return m_alpha; }
  // Sets the alpha without a fade; the next Update fades from it to the
  // target (a restored element's stored visibility).
  void SetAlpha(float alpha) { m_alpha = alpha; }
  // The fade's clock, which a menu's pause shifts.
  TStopwatch& GetStopwatch() { return m_stopwatch; }

 private:
  float m_alpha = 1.0f;
  float m_start = 1.0f;
  float m_target = 1.0f;
  int32_t m_time = 0;
  TStopwatch m_stopwatch;
};
