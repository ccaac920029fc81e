#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "app/game_control.h"
#include "harness/test_game.h"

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

  float brightness = 1.0f;
  float effectFade = 0.0f;
  TPoint scroll;
  std::vector<TPoint> moves;
};

// A test game on the element control.
class TElementTestGame : public TTestGame {
 public:
  TElementTestGame() : TTestGame(&TElementTestControl::Make) {}
  TElementTestControl& Elements() { return static_cast<TElementTestControl&>(Control()); }
};
