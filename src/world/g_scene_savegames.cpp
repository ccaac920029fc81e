// The savegame slots of a menu scene: its areas, the slots of the existing
// savegame files, paging through them, the slot under a point and the
// selection.
#include "schema/field_ids.h"
#include "world/g_scene.h"
#include "world/m_savegame.h"
#include "world/savegame_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include <wx/log.h>

namespace {

constexpr int64_t kLargestIndex = std::numeric_limits<int32_t>::max();

}  // namespace

void TGScene::BuildSavegameAreas() {
  TRectList rects;
  GetRectList(kSceneFieldSavegameAreas, rects);
  for (const TRect& rect : rects) {
    m_savegameAreas.push_back(std::make_unique<TMSavegameArea>(rect));
  }
  if (m_savegameAreas.empty()) {
    return;
  }
  m_slotWidth = rects.front().width;
  m_slotHeight = rects.front().height;
  CreateSavegameSlots();
}

void TGScene::CreateSavegameSlots() {
  std::vector<int32_t> numbers;
  if (!ListSavegames(numbers)) {
    return;
  }
  m_firstShownSlot = 0;
  // The player starts on the last page. 64 bits: the step is the game's and
  // may be any int.
  const int64_t step = std::abs(int64_t(GetInt(kSceneFieldSavegamePagingStep)));
  if (step != 0) {
    int64_t remaining = int64_t(numbers.size());
    int64_t first = 0;
    while (remaining > int64_t(m_savegameAreas.size())) {
      first += step;
      remaining -= step;
    }
    m_firstShownSlot = int32_t(std::min(first, kLargestIndex));
  }
  for (int32_t number : numbers) {
    m_savegameSlots.push_back(std::make_unique<TMSavegame>(false, number, m_slotWidth, m_slotHeight));
  }
  ShowSavegamePage();
}

void TGScene::ShowSavegamePage() {
  const int64_t first = m_firstShownSlot;
  const int64_t last = first + int64_t(m_savegameAreas.size()) - 1;
  for (size_t i = 0; i < m_savegameSlots.size(); ++i) {
    m_savegameSlots[i]->SetVisible(int64_t(i) >= first && int64_t(i) <= last);
  }
}

void TGScene::ScrollSavegames(bool back) {
  const int64_t step = GetInt(kSceneFieldSavegamePagingStep);
  const int64_t first = int64_t(m_firstShownSlot) + (back ? -step : step);
  if (first < 0) {
    m_firstShownSlot = 0;
  } else if (first <= int64_t(m_savegameSlots.size())) {
    // Exactly the number of slots is allowed: an empty page for a new savegame.
    m_firstShownSlot = int32_t(first);
  }
  ShowSavegamePage();
}

int64_t TGScene::GetSavegameIndexAt(const TPoint& point) const {
  for (size_t i = 0; i < m_savegameAreas.size(); ++i) {
    if (m_savegameAreas[i]->ContainsPoint(point)) {
      return int64_t(m_firstShownSlot) + int64_t(i);
    }
  }
  return -1;
}

TMSavegame* TGScene::GetSavegameAt(const TPoint& point) const {
  const int64_t index = GetSavegameIndexAt(point);
  return index >= 0 && index < int64_t(m_savegameSlots.size()) ? m_savegameSlots[size_t(index)].get() : nullptr;
}

void TGScene::SelectSavegameAt(const TPoint& point) {
  const int64_t index = GetSavegameIndexAt(point);
  if (index >= 0) {
    m_selectedSlot = int32_t(std::min(index, kLargestIndex));
  }
}

TMSavegame* TGScene::GetSelectedSavegame(bool createNew) {
  if (m_selectedSlot < 0) {
    return nullptr;
  }
  if (size_t(m_selectedSlot) < m_savegameSlots.size()) {
    return m_savegameSlots[size_t(m_selectedSlot)].get();
  }
  if (!createNew) {
    return nullptr;
  }
  const int32_t last = m_savegameSlots.empty() ? -1 : m_savegameSlots.back()->GetSlot();
  if (last == std::numeric_limits<int32_t>::max()) {
    wxLogWarning("There is no savegame number left after %d.", last);
    return nullptr;
  }
  m_savegameSlots.push_back(std::make_unique<TMSavegame>(false, last + 1, m_slotWidth, m_slotHeight));
  // The selection follows the new slot: a selection two or more areas past
  // the last slot would otherwise make yet another file on every save.
  m_selectedSlot = int32_t(m_savegameSlots.size() - 1);
  return m_savegameSlots.back().get();
}

void TGScene::DeleteSelectedSavegame() {
  if (m_selectedSlot >= 0 && size_t(m_selectedSlot) < m_savegameSlots.size()) {
    m_savegameSlots.erase(m_savegameSlots.begin() + m_selectedSlot);
    // A slot that moved up onto the page shows itself there; one that moved
    // off it lets its snapshot go.
    ShowSavegamePage();
  }
}

void TGScene::DeleteSavegameSlots() {
  m_savegameAreas.clear();
  m_savegameSlots.clear();
}

void TGScene::PaintSavegameSlots() {
  const size_t first = size_t(m_firstShownSlot);
  const size_t last = std::min(first + m_savegameAreas.size(), m_savegameSlots.size());
  for (size_t i = first; i < last; ++i) {
    TMSavegame& slot = *m_savegameSlots[i];
    slot.SetRect(m_savegameAreas[i - first]->GetBoundingRect());
    slot.Draw();
  }
}

void TGScene::GetSaveState(TNarravelleObject& scene, TPoint& scroll) const {
  scene = m_playableScene;
  scroll = m_menuActive ? m_playableScroll : GetScrollPosition();
}
