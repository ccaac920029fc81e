#pragma once

#include "app/game_control.h"
#include "harness/test_game.h"
#include "world/g_interface.h"
#include "world/managed_object.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

// The game control of tests on managed elements: a test chooses the current
// character and the scene's scroll position, brightness and effect fade
// value, and reads the mouse-move tests that were repeated.
class TElementTestControl : public THGameControl {
 public:
  using THGameControl::THGameControl;

  static std::unique_ptr<THGameControl> Make(std::unique_ptr<TSoundInterface> sound) {
    return std::make_unique<TElementTestControl>(std::move(sound));
  }

  void SetCurrentCharacter(TGCharacter* character) { m_currentCharacter = character; }
  void SetGameSize(int32_t width, int32_t height) {
    m_gameWidth = width;
    m_gameHeight = height;
  }
  float GetSceneBrightness() const override { return brightness; }
  float GetSceneEffectFadeValue() const override { return effectFade; }
  TPoint GetSceneScrollPosition() const override { return scroll; }
  void OnMouseMove(const TPoint& point) override {
    moves.push_back(point);
    THGameControl::OnMouseMove(point);
  }

  // The shown scene's elements and, for FindGameObject, the characters and
  // then the shown interfaces.
  TManagedObject* FindSceneObject(const TNarravelleObject& row) const override { return Find(sceneObjects, row); }
  TManagedObject* FindGameObject(const TNarravelleObject& row) const override {
    TManagedObject* found = Find(sceneObjects, row);
    if (found == nullptr) {
      found = Find(characters, row);
    }
    for (TGInterface* interface : GetShownInterfaces()) {
      if (found == nullptr) {
        found = interface->FindObject(row);
      }
    }
    return found;
  }
  bool IsMenuActive() const override { return menuActive; }

  std::vector<TManagedObject*> sceneObjects;
  std::vector<TManagedObject*> characters;
  bool menuActive = false;
  float brightness = 1.0f;
  float effectFade = 0.0f;
  TPoint scroll;
  std::vector<TPoint> moves;

 private:
  static TManagedObject* Find(const std::vector<TManagedObject*>& elements, const TNarravelleObject& row) {
    const auto it = std::find_if(elements.begin(), elements.end(),
                                 [&row](const TManagedObject* element) { return TNarravelleObject(*element) == row; });
    return it != elements.end() ? *it : nullptr;
  }
};

// A test game on the element control.
class TElementTestGame : public TTestGame {
 public:
  TElementTestGame() : TTestGame(&TElementTestControl::Make) {}
  explicit TElementTestGame(TRecordingRenderer& renderer) : TTestGame(&TElementTestControl::Make, renderer) {}
  TElementTestControl& Elements() { return static_cast<TElementTestControl&>(Control()); }
};
