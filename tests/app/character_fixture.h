#pragma once

#include "graphics/paint_control.h"
#include "harness/character_test_control.h"
#include "harness/project_builder.h"
#include "harness/way_system_builder.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_callbacks.h"
#include "schema/table_ids.h"
#include "support/game_records.h"
#include "world/g_action.h"
#include "world/g_animation.h"
#include "world/g_character.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

// A character "Wanderer" in the shown scene "Garden" (the scene "Hall" is not
// shown), wearing the outfit "Coat" whose walk, talk and standing animations
// face 0, 90, 180 and 270 in that order, each one 8 x 8 frame named after
// its kind and direction ("stand 270").
class CharacterTest : public ::testing::Test {
 protected:
  static constexpr int32_t kDirections[] = {0, 90, 180, 270};

  CharacterTest()
      : build(game.Game(), game.Directory().Path()),
        garden(build.Scene("Garden")),
        hall(build.Scene("Hall")),
        row(Character("Wanderer")),
        coat(Outfit("Coat")) {
    Game().SetLink(kGameFieldCurrentScene, garden, false);
    FillOutfit(coat, "");
    row.SetLink(kCharacterFieldOutfit, coat, false);
    view.Reset(640, 480);
    view.MakeCurrent();
    std::srand(7);
  }
  ~CharacterTest() override { ClearRunningActions(); }

  TNarravelleObject Game() { return game.Game().GetGameObject(); }
  TCharacterTestControl& Control() { return game.Characters(); }

  // An outfit without animations (a new outfit comes with frameless walk and
  // standing animations).
  TNarravelleObject Outfit(const wxString& name) {
    TNarravelleObject outfit = AddRecord(game.Game(), kTableOutfits, row, kCharacterFieldOutfits, name);
    for (int32_t field : {kOutfitFieldWalkAnimations, kOutfitFieldStandingAnimations}) {
      outfit.SetLinkedObjects(field, TObjectList(), false);
    }
    return outfit;
  }
  // An animation of the outfit's list with one opaque frame of 8 x 8.
  TNarravelleObject Animation(const TNarravelleObject& outfit, int32_t listField, const wxString& name,
                              int32_t direction, uint32_t colour = 0xFF) {
    TNarravelleObject animation = build.Animation(outfit, listField, name, {colour}, 8, 8);
    animation.SetInt(kAnimationFieldDirection, direction, kSetModeQuiet);
    return animation;
  }
  // Walk, talk and standing animations in the four directions, named
  // "<prefix>walk 90" and so on.
  void FillOutfit(const TNarravelleObject& outfit, const wxString& prefix) {
    const struct {
      int32_t field;
      const char* kind;
    } lists[] = {{kOutfitFieldWalkAnimations, "walk"},
                 {kOutfitFieldTalkAnimations, "talk"},
                 {kOutfitFieldStandingAnimations, "stand"}};
    for (const auto& list : lists) {
      for (int32_t direction : kDirections) {
        Animation(outfit, list.field, wxString::Format("%s%s %d", prefix, list.kind, direction), direction);
      }
    }
  }
  // A character row with the state a new game gives it.
  TNarravelleObject Character(const wxString& name) {
    TNarravelleObject character = build.Character(name);
    ResetCharacterState(character);
    return character;
  }
  // Another character row wearing the coat, for a case of its own.
  TNarravelleObject Wearer(const wxString& name) {
    TNarravelleObject wearer = Character(name);
    wearer.SetLink(kCharacterFieldOutfit, coat, false);
    return wearer;
  }
  // The run-time character of the row, owned by the game control, made as a
  // new game makes it and placed at the point of the scene.
  THCharacter& Make(const TNarravelleObject& scene, const TPoint& point = TPoint(100, 200), int32_t direction = 270,
                    const TNarravelleObject& characterRow = TNarravelleObject()) {
    auto character = std::make_unique<THCharacter>(characterRow.IsEmpty() ? row : characterRow, scene);
    THCharacter& made = *character;
    game.Control().AddCharacter(std::move(character));
    made.ApplyData();
    made.PlaceInScene(scene, point, direction);
    // As the scene does for the characters it shows.
    made.PlayStandingAnimation();
    return made;
  }
  static int32_t Kind(const TGCharacter& character) { return character.GetInt(kCharacterFieldAnimationKind); }
  // The name of the data row of the character's current animation; empty
  // when none plays.
  static wxString Playing(const TGCharacter& character) { return character.GetCurrentAnimationObject().GetName(); }
  // Gives a scene without a way system a way border around all of it.
  void OpenGround(TNarravelleObject scene) {
    if (scene.GetLinkedObject(kSceneFieldWaySystem).IsEmpty()) {
      TWaySystemBuilder ways(game.Game(), scene);
      ways.SetBorder({{-5000, -5000}, {5000, -5000}, {5000, 5000}, {-5000, 5000}});
      scene.SetLink(kSceneFieldWaySystem, ways.GetWaySystem(), false);
    }
  }
  // Walking as a loaded savegame leaves a character that was walking: 100
  // pixels on in the direction it faces, over open ground (a way border
  // around the whole scene is given to a scene without one).
  void SetWalking(TGCharacter& character) {
    OpenGround(character.GetLinkedObject(kCharacterFieldScene));
    const double angle = character.GetInt(kCharacterFieldDirection) * 3.14159265358979 / 180.0;
    const TPoint position = character.GetPosition();
    character.SetPoint(kCharacterFieldDestination,
                       TPoint(position.x + int32_t(std::lround(100 * std::cos(angle))),
                              position.y - int32_t(std::lround(100 * std::sin(angle)))),
                       kSetModeQuiet);
    character.SetInt(kCharacterFieldWalkState, TGCharacter::kStateWalking, kSetModeQuiet);
    character.LoadState();
    ASSERT_TRUE(character.IsWalking());
  }

  TCharacterTestGame game;
  TProjectBuilder build;
  TNarravelleObject garden, hall, row, coat;
  TPaintControl view;
};
