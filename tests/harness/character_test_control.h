#pragma once

#include "harness/element_test_control.h"
#include "world/g_character.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

// The game control of tests on characters: a test says which characters
// speak, whether a text or dialog blocks, and the scene's light colour, and
// reads which characters the view was asked to scroll with.
class TCharacterTestControl : public TElementTestControl {
 public:
  using TElementTestControl::TElementTestControl;

  static std::unique_ptr<THGameControl> Make(std::unique_ptr<TSoundInterface> sound) {
    return std::make_unique<TCharacterTestControl>(std::move(sound));
  }

  bool HasTextOf(const TGCharacter& character) const override {
    return std::find(talking.begin(), talking.end(), &character) != talking.end();
  }
  bool IsFreeOfTextAndDialog() const override { return free; }
  void ScrollWithCharacter(const TNarravelleObject& character) override { scrolled.push_back(character); }
  uint32_t GetSceneLightColour(const TPoint& /*point*/) const override { return light; }

  std::vector<const TGCharacter*> talking;
  bool free = true;
  std::vector<TNarravelleObject> scrolled;
  uint32_t light = 0xFF203040;
};

// A test game on the character control.
class TCharacterTestGame : public TTestGame {
 public:
  TCharacterTestGame() : TTestGame(&TCharacterTestControl::Make) {}
  TCharacterTestControl& Characters() { return static_cast<TCharacterTestControl&>(Control()); }
};
