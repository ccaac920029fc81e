#pragma once

#include "app/action_parts_fixture.h"
#include "graphics/paint_control.h"
#include "harness/way_system_builder.h"
#include "schema/record_callbacks.h"
#include "schema/table_ids.h"
#include "support/game_records.h"
#include "world/g_character.h"
#include "world/running_animations.h"

#include <cstdint>
#include <memory>

// The Wanderer (current and followed) stands at (100, 200) in the shown
// scene "Hall", the Gardener at (500, 300) in "Garden"; both scenes are open
// ground. The Hall's "Door" has its point at (300, 200) and faces 90.
class CharacterParts : public ActionPartsFixture {
 protected:
  static constexpr TPoint kDoorPoint{300, 200};

  CharacterParts() : garden(build.Scene("Garden")) {
    // The characters' scale rows come from the current view.
    view.Reset(640, 480);
    view.MakeCurrent();
    Control().GetScene().AttachSceneRow(scene);
    OpenGround(scene);
    OpenGround(garden);
    door = build.Object(scene, "Door");
    door.SetPoint(kObjectFieldPosition, kDoorPoint, kSetModeQuiet);
    door.SetInt(kObjectFieldDirection, 90, kSetModeQuiet);
    wanderer = &Make("Wanderer", scene, TPoint(100, 200));
    gardener = &Make("Gardener", garden, TPoint(500, 300));
    Control().SetCurrentCharacter(wanderer);
    GameRecord().SetLink(kGameFieldCurrentCharacter, *wanderer, false);
    GameRecord().SetLink(kGameFieldFollowedCharacter, *wanderer, false);
  }
  ~CharacterParts() override {
    ClearRunningActions();
    Control().SetCurrentCharacter(nullptr);
  }

  void OpenGround(TNarravelleObject where) {
    TWaySystemBuilder ways(game.Game(), where);
    ways.SetBorder({{-5000, -5000}, {5000, -5000}, {5000, 5000}, {-5000, 5000}});
    where.SetLink(kSceneFieldWaySystem, ways.GetWaySystem(), false);
  }
  // A run-time character of a new row, owned by the game control, standing
  // at the point of the scene.
  THCharacter& Make(const wxString& name, const TNarravelleObject& where, const TPoint& point) {
    TNarravelleObject row = build.Character(name);
    ResetCharacterState(row);
    auto character = std::make_unique<THCharacter>(row, where);
    THCharacter& made = *character;
    game.Control().AddCharacter(std::move(character));
    made.ApplyData();
    made.PlaceInScene(where, point, 270);
    return made;
  }
  // An outfit of the character with one walk animation, which is loaded
  // while it is a running animation.
  TNarravelleObject Outfit(TGCharacter& character, const wxString& name) {
    TNarravelleObject outfit = AddRecord(game.Game(), kTableOutfits, character, kCharacterFieldOutfits, name);
    outfit.SetLinkedObjects(kOutfitFieldStandingAnimations, TObjectList(), false);
    outfit.SetLinkedObjects(kOutfitFieldWalkAnimations, TObjectList(), false);
    build.Animation(outfit, kOutfitFieldWalkAnimations, name + " walk", {0xFF}, 8, 8);
    return outfit;
  }
  static bool IsLoaded(const TNarravelleObject& outfit) {
    TObjectList walks;
    outfit.GetSortedLinkedObjects(kOutfitFieldWalkAnimations, walks);
    return FindRunningAnimation(walks[0]) != nullptr;
  }
  // Frames of 100 ms until the character stands, at most 100 of them; with
  // waited, the probe P1 counts the parts after the walk.
  void RunUntilStanding(const TGCharacter& character, bool waited = true) {
    for (int i = 0; i < 100 && character.IsWalking(); ++i) {
      game.RunFrame(100);
      if (waited) {
        // The action goes on in the very call in which the walk ends.
        EXPECT_EQ(Probes()[0], character.IsWalking() ? 0 : 1);
      }
    }
    EXPECT_FALSE(character.IsWalking());
  }

  TPaintControl view;
  TNarravelleObject garden;
  TNarravelleObject door;
  THCharacter* wanderer = nullptr;
  THCharacter* gardener = nullptr;
};
