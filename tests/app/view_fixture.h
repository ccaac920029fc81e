#pragma once

#include "app/game_control.h"
#include "app/master_control.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "harness/way_system_builder.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_callbacks.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/g_interface.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

// The real game control, with the game size and the current character set as
// loading a game sets them.
class TViewControl : public THGameControl {
 public:
  using THGameControl::THGameControl;
  static std::unique_ptr<THGameControl> Make(std::unique_ptr<TSoundInterface> sound) {
    return std::make_unique<TViewControl>(std::move(sound));
  }
  void SetGameSize(int32_t width, int32_t height) {
    m_gameWidth = width;
    m_gameHeight = height;
    Reset(width, height);
  }
  // The character becomes current and followed; its interfaces count as laid
  // out.
  void SetCharacter(TGCharacter* character) {
    m_currentCharacter = character;
    m_followedCharacter = character;
    m_layoutCharacter = character;
  }
  // The scene set-up asks for the game size while it runs: a test may act
  // in the middle of a set-up there.
  void GetGameSize(int32_t& width, int32_t& height) const override {
    THGameControl::GetGameSize(width, height);
    if (duringSetUp) {
      const auto call = std::move(duringSetUp);
      duringSetUp = nullptr;
      call();
    }
  }
  mutable std::function<void()> duringSetUp;
};

// A 320 x 200 game. The Garden (640 x 400, border scrolling allowed) is wider
// and taller than the screen, the Hall (320 x 200) fits it; both have a way
// border far around them. The Wanderer stands in the Garden at (100, 150)
// and is current and followed; the Guide stands in the Hall. The view
// follows (561), the screen border is 10 pixels wide, the scroll speed 100
// pixels per second; the mouse rests in the middle of the screen. The
// game's field handler is registered, as after loading.
class ViewTest : public ::testing::Test {
 protected:
  ViewTest()
      : build(game.Game(), game.Directory().Path()),
        garden(build.Scene("Garden")),
        hall(build.Scene("Hall")),
        wandererRow(build.Character("Wanderer")),
        guideRow(build.Character("Guide")) {
    Control().SetGameSize(320, 200);
    Background(garden, 640, 400);
    Background(hall, 320, 200);
    garden.SetBool(kSceneFieldBorderScrolling, true, kSetModeQuiet);
    hall.SetBool(kSceneFieldBorderScrolling, true, kSetModeQuiet);
    TNarravelleObject record = Game();
    record.SetInt(kGameFieldScrollBorderX, 10, kSetModeQuiet);
    record.SetInt(kGameFieldScrollBorderY, 10, kSetModeQuiet);
    record.SetInt(kGameFieldScrollMarginX, 0, kSetModeQuiet);
    record.SetInt(kGameFieldScrollMarginY, 0, kSetModeQuiet);
    record.SetBool(kGameFieldScrollFollowsCharacter, true, kSetModeQuiet);
    record.SetInt(kGameFieldSceneChangeEffect, 0, kSetModeQuiet);
    wanderer = AddCharacter(wandererRow, garden, TPoint(100, 150));
    guide = AddCharacter(guideRow, hall, TPoint(50, 150));
    record.SetLink(kGameFieldCurrentCharacter, wandererRow, false);
    record.SetLink(kGameFieldFollowedCharacter, wandererRow, false);
    Control().SetCharacter(wanderer);
    Control().GetScene().ShowScene(garden, false);
    Control().HandleMouseEvent(eEvtMouseMove, TPoint(160, 100));
    // The mouse is out of the screen border from now on.
    Control().ScrollAtBorder();
    Control().RegisterFieldHandler();
    record.SetInt(kGameFieldScrollSpeed, 100, kSetModeAlways);
  }
  ~ViewTest() override { ClearRunningActions(); }

  TViewControl& Control() { return static_cast<TViewControl&>(game.Control()); }
  TNarravelleObject Game() { return game.Game().GetGameObject(); }
  THScene& Scene() { return Control().GetScene(); }

  void Background(TNarravelleObject scene, int32_t width, int32_t height) {
    scene.SetSprite(kSceneFieldBackground,
                    TSprite(wxFileName(build.Picture(scene.GetName() + " background", width, height, 0x204020))),
                    kSetModeQuiet);
    TWaySystemBuilder ways(game.Game(), scene);
    ways.SetBorder({{-5000, -5000}, {5000, -5000}, {5000, 5000}, {-5000, 5000}});
    scene.SetLink(kSceneFieldWaySystem, ways.GetWaySystem(), false);
  }
  TGCharacter* AddCharacter(TNarravelleObject row, const TNarravelleObject& scene, const TPoint& point) {
    ResetCharacterState(row);
    auto character = std::make_unique<THCharacter>(row, scene);
    TGCharacter* made = character.get();
    Control().AddCharacter(std::move(character));
    made->ApplyData();
    made->PlaceInScene(scene, point, 270);
    return made;
  }
  // A shown interface with a background of the size, appended to the shown
  // list, docked by the displacement with the border.
  TGInterface& Interface(const wxString& name, int32_t width, int32_t height, int32_t displacement,
                         int32_t border = 0) {
    TNarravelleObject row = build.Interface(name);
    row.SetSprite(kInterfaceFieldBackground, TSprite(wxFileName(build.Picture(name, width, height, 0x808080))),
                  kSetModeQuiet);
    row.SetInt(kInterfaceFieldDisplacement, displacement, kSetModeQuiet);
    row.SetInt(kInterfaceFieldDisplacementSize, border, kSetModeQuiet);
    auto interface = std::make_unique<THInterface>(row);
    THInterface& made = *interface;
    made.UpdateButtons(false);
    Control().AddInterface(std::move(interface));
    std::vector<TGInterface*> shown = Control().GetShownInterfaces();
    shown.push_back(&made);
    Control().SetShownInterfaces(shown);
    return made;
  }
  void SetScroll(double x, double y) {
    Scene().SetScrollX(float(x));
    Scene().SetScrollY(float(y));
  }
  double ScrollX() {
    double x = 0.0;
    double y = 0.0;
    Scene().GetExactScrollPosition(x, y);
    return x;
  }
  double ScrollY() {
    double x = 0.0;
    double y = 0.0;
    Scene().GetExactScrollPosition(x, y);
    return y;
  }

  TTestGame game{&TViewControl::Make};
  TProjectBuilder build;
  TNarravelleObject garden;
  TNarravelleObject hall;
  TNarravelleObject wandererRow;
  TNarravelleObject guideRow;
  TGCharacter* wanderer = nullptr;
  TGCharacter* guide = nullptr;
};
