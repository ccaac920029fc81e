// Where the shown interfaces sit on the screen and what they leave of it to
// the scene, and the change of the controlled character.
#include "app/game_control.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/narravelle_game.h"
#include "world/g_character.h"
#include "world/g_interface.h"

#include <algorithm>
#include <cstdint>

namespace {

// Positions and borders come from the game's data: sums are made in 64 bits
// and brought back into range, so that no value can overflow.
int32_t Saturate(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// The scene's area on the screen while the docked interfaces take their
// edges from it.
struct TSceneArea {
  int64_t x = 0;
  int64_t y = 0;
  int64_t width = 0;
  int64_t height = 0;
};

}  // namespace

void TGameControl::UpdateInterfaceLayout(bool followMouse, TGInterface* interface) {
  const std::vector<TGInterface*>& shown = GetShownInterfaces();
  if (m_currentCharacter != m_layoutCharacter) {
    m_layoutCharacter = m_currentCharacter;
    // The new character's interfaces show its items.
    if (m_currentCharacter != nullptr) {
      TObjectList items;
      m_currentCharacter->GetLinkedObjects(kCharacterFieldItems, kSortStored, items);
      for (TGInterface* characterInterface : m_currentCharacter->GetInterfaces()) {
        characterInterface->SetItems(items);
      }
    }
  }
  if (interface != nullptr && std::find(shown.begin(), shown.end(), interface) == shown.end()) {
    return;
  }
  TSceneArea area{0, 0, m_gameWidth, m_gameHeight};
  const bool hidden = m_game->GetGameObject().GetBool(kGameFieldInterfacesHidden);
  if (!IsMenuActive() && !hidden) {
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    GetMousePosition(mouseX, mouseY);
    for (TGInterface* placed : shown) {
      if (placed->IsEmpty() || !placed->IsVisible()) {
        continue;
      }
      const int64_t border = placed->GetInt(kInterfaceFieldDisplacementSize);
      const int64_t width = placed->GetContentWidth();
      const int64_t height = placed->GetContentHeight();
      int64_t x = 0;
      int64_t y = 0;
      switch (placed->GetInt(kInterfaceFieldDisplacement)) {
        case eInterfaceDisplacementTop: {
          y = area.y;
          const int64_t taken = border > 0 ? border : height;
          area.y += taken;
          area.height -= taken;
          break;
        }
        case eInterfaceDisplacementBottom:
          // With a border the interface still sits on the edge, but the scene
          // gives up only the border's height.
          if (border > 0) {
            y = area.y + area.height - height;
            area.height -= border;
          } else {
            area.height -= height;
            y = area.y + area.height;
          }
          break;
        case eInterfaceDisplacementLeft: {
          x = area.x;
          const int64_t taken = border > 0 ? border : width;
          area.x += taken;
          area.width -= taken;
          break;
        }
        case eInterfaceDisplacementRight:
          if (border > 0) {
            x = area.x + area.width - width;
            area.width -= border;
          } else {
            area.width -= width;
            x = area.x + area.width;
          }
          break;
        case eInterfaceDisplacementAbsolute: {
          const TPoint position = placed->GetPoint(kInterfaceFieldPosition);
          x = position.x;
          y = position.y;
          break;
        }
        case eInterfaceDisplacementRelative: {
          if (followMouse && placed == interface) {
            const TPoint offset = placed->GetPoint(kInterfaceFieldPosition);
            x = int64_t(mouseX) - offset.x;
            y = int64_t(mouseY) - offset.y;
          } else {
            x = placed->GetScreenPosition().x;
            y = placed->GetScreenPosition().y;
          }
          // Never off the screen; one larger than the screen keeps its
          // top left corner on it.
          x = std::max<int64_t>(0, std::min<int64_t>(x, m_gameWidth - width));
          y = std::max<int64_t>(0, std::min<int64_t>(y, m_gameHeight - height));
          break;
        }
        default:
          break;
      }
      const TPoint position(Saturate(x), Saturate(y));
      placed->SetPoint(kInterfaceFieldScreenPosition, position, kSetModeChanged);
      placed->SetScreenPosition(position.x, position.y);
      // Its whole content becomes its scroll area again.
      placed->SetContentSize(int32_t(width), int32_t(height));
      // An absolute position past the screen's edge shows nothing, rather
      // than a negative size.
      placed->SetVisibleSize(Saturate(std::max<int64_t>(0, std::min<int64_t>(width, m_gameWidth - x))),
                             Saturate(std::max<int64_t>(0, std::min<int64_t>(height, m_gameHeight - y))));
    }
  }
  THScene& scene = GetScene();
  scene.SetScreenPosition(Saturate(area.x), Saturate(area.y));
  // Borders wider than the screen leave the scene no room, not a negative
  // one.
  scene.SetVisibleSize(Saturate(std::max<int64_t>(0, area.width)), Saturate(std::max<int64_t>(0, area.height)));
  double scrollX = 0.0;
  double scrollY = 0.0;
  scene.GetExactScrollPosition(scrollX, scrollY);
  scene.SetScrollX(float(scrollX));
  scene.SetScrollY(float(scrollY));
  m_game->GetGameObject().SetPoint(kGameFieldScrollPosition, scene.GetScrollPosition(), kSetModeQuiet);
}

void TGameControl::ChangeCharacter(const TNarravelleObject& character, bool sceneChange,
                                   const TNarravelleObject& scene) {
  if (m_currentCharacter == nullptr || !(*m_currentCharacter == character)) {
    TGCharacter* next = GetCharacter(character);
    if (m_currentCharacter != nullptr) {
      m_currentCharacter->ResetRandomAnimationTimer();
    }
    m_currentCharacter = next;
    m_followedCharacter = next;
    if (next != nullptr) {
      TNarravelleObject game = m_game->GetGameObject();
      game.SetLink(kGameFieldCurrentCharacter, *next, false);
      game.SetLink(kGameFieldFollowedCharacter, *next, false);
      next->ResetRandomAnimationTimer();
    }
    ResetInteraction();
    UpdateShownInterfaces();
    AdoptInterfaceCommand();
  }
  TNarravelleObject target = scene;
  if (target.IsEmpty() && m_currentCharacter != nullptr) {
    target = m_currentCharacter->GetLinkedObject(kCharacterFieldScene);
  }
  THScene& shown = GetScene();
  // Without a scene to show, the new character's interfaces are still laid
  // out where the old scene stays.
  if (target.IsEmpty() || static_cast<const TNarravelleObject&>(shown) == target) {
    UpdateInterfaceLayout(false, nullptr);
    if (m_currentCharacter != nullptr) {
      ScrollWithCharacter(*m_currentCharacter);
    }
  } else {
    // The set-up lays the interfaces out itself.
    shown.ShowScene(target, sceneChange);
  }
  const TPoint last = m_input.GetLastMousePosition();
  if (last != TPoint(-1, -1)) {
    OnMouseMove(last);
  }
}
