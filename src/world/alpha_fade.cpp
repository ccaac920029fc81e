// An alpha that fades linearly from where it stands to a target over a time, on the game's clock.
#include "world/alpha_fade.h"

bool TAlphaFade::Start(int32_t percent, int32_t ms) {
  m_start = m_alpha;
  m_target = float(percent) / 100.0f;
  m_time = ms;
  const bool moved = ms == 0 && Update();
  m_stopwatch.Restart();
  return moved;
}

bool TAlphaFade::Update() {
  if (m_alpha == m_target) {
    return false;
  }
  const int64_t elapsed = m_stopwatch.GetElapsed();
  if (elapsed < m_time) {
    m_alpha = m_start + float(elapsed) / float(m_time) * (m_target - m_start);
  } else {
    m_alpha = m_target;
  }
  return true;
}
