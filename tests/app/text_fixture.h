#pragma once

#include "app/game_control.h"
#include "graphics/font.h"
#include "harness/element_test_control.h"
#include "harness/project_builder.h"
#include "harness/way_system_builder.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_callbacks.h"
#include "schema/table_ids.h"
#include "script/lua_glue.h"
#include "support/game_records.h"
#include "world/g_action.h"
#include "world/g_animation.h"
#include "world/g_character.h"
#include "world/g_text.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

// A character whose frame rectangle a test chooses, for placing texts by
// exact numbers.
class TFramedCharacter : public THCharacter {
 public:
  using THCharacter::THCharacter;
  TRect GetFrameRect() const override { return frame; }
  TRect frame;
};

// The scene "Garden" (400 x 200, shown in a 320 x 200 game) with the scene
// "Hall" beside it, the 5 x 10 bitmap font "Plain" (glyphs 1 pixel apart:
// "ab" is 11 wide) and the character "Wanderer" in the garden who speaks with
// it: his outfit talks, stands and walks facing 270.
class TextTest : public ::testing::Test {
 public:
  TextTest()
      : build(game.Game(), game.Directory().Path()),
        garden(build.Scene("Garden")),
        hall(build.Scene("Hall")),
        font(build.BitmapFont("Plain", "abcdefghijklmnopqrstuvwxyz?", 5, 10, 0xFFFFFF)),
        row(Character("Wanderer")) {
    game.Elements().SetGameSize(320, 200);
    garden.SetSprite(kSceneFieldBackground, TSprite(wxFileName(build.Picture("Lawn", 400, 200, 0xFF00))),
                     kSetModeQuiet);
    game.LoadFonts();
    game.Control().GetScene().ShowScene(garden, false);
    SetTextStartedHandler(wxString());
    SetTextStoppedHandler(wxString());
    SetTextPositionHook(wxString());
  }
  ~TextTest() override {
    SetTextStartedHandler(wxString());
    SetTextStoppedHandler(wxString());
    SetTextPositionHook(wxString());
    ClearRunningActions();
  }

  TGameControl& Control() { return game.Control(); }
  TNarravelleObject GameRecord() { return game.Game().GetGameObject(); }

  // A Characters row with the state a new game gives it, speaking with the
  // plain font, wearing an outfit that talks, stands and walks facing 270.
  TNarravelleObject Character(const wxString& name) {
    TNarravelleObject character = build.Character(name);
    ResetCharacterState(character);
    character.SetLink(kCharacterFieldFont, font, false);
    TNarravelleObject outfit = AddRecord(game.Game(), kTableOutfits, character, kCharacterFieldOutfits, name + " coat");
    const struct {
      int32_t field;
      const char* kind;
    } lists[] = {{kOutfitFieldWalkAnimations, "walk"},
                 {kOutfitFieldTalkAnimations, "talk"},
                 {kOutfitFieldStandingAnimations, "stand"}};
    for (const auto& list : lists) {
      outfit.SetLinkedObjects(list.field, TObjectList(), false);
      TNarravelleObject animation = build.Animation(outfit, list.field, name + " " + list.kind, {0xFF}, 8, 8);
      animation.SetInt(kAnimationFieldDirection, 270, kSetModeQuiet);
    }
    character.SetLink(kCharacterFieldOutfit, outfit, false);
    return character;
  }

  // The run-time character of the row, owned by the game control, standing
  // at the point of the scene.
  template <typename TCharacterClass = THCharacter>
  TCharacterClass& Make(const TNarravelleObject& characterRow, const TNarravelleObject& scene,
                        const TPoint& point = TPoint(100, 150)) {
    auto character = std::make_unique<TCharacterClass>(characterRow, scene);
    TCharacterClass& made = *character;
    game.Control().AddCharacter(std::move(character));
    made.ApplyData();
    made.PlaceInScene(scene, point, 270);
    made.PlayStandingAnimation();
    return made;
  }

  // A Texts record of its own with the text.
  TNarravelleObject Line(const wxString& text) {
    const TNarravelleObject action = build.Action(garden, wxString::Format("Say %d", ++m_lines));
    const TNarravelleObject part = build.Part(action, kPartCharacterText);
    return build.Text(part, kActionPartFieldObject1, text);
  }

  // Script text that defines the global functions a test registers.
  static void Script(const std::string& code) { RunLuaString(wxString::FromUTF8(code.c_str())); }
  static std::string LuaGlobal(const char* name) {
    lua_State* state = GetLuaState();
    lua_getglobal(state, name);
    const char* text = lua_tostring(state, -1);
    std::string value = text != nullptr ? text : "";
    lua_pop(state, 1);
    return value;
  }

  static int32_t Kind(const TGCharacter& character) { return character.GetInt(kCharacterFieldAnimationKind); }
  // Walking as a loaded savegame leaves a character that was walking: 100
  // pixels to the right over a way border around the whole scene.
  void SetWalking(TGCharacter& character) {
    TNarravelleObject scene = character.GetLinkedObject(kCharacterFieldScene);
    if (scene.GetLinkedObject(kSceneFieldWaySystem).IsEmpty()) {
      TWaySystemBuilder ways(game.Game(), scene);
      ways.SetBorder({{-5000, -5000}, {5000, -5000}, {5000, 5000}, {-5000, 5000}});
      scene.SetLink(kSceneFieldWaySystem, ways.GetWaySystem(), false);
    }
    character.SetPoint(kCharacterFieldDestination, character.GetPosition() + TPoint(100, 0), kSetModeQuiet);
    character.SetInt(kCharacterFieldWalkState, TGCharacter::kStateWalking, kSetModeQuiet);
    character.LoadState();
    ASSERT_TRUE(character.IsWalking());
  }

  // The top left corners of the glyphs drawn since the last call, with their
  // opacity, from the recording renderer: the font's sheet is the only
  // picture 5 wide and 10 high.
  struct TGlyph {
    TPoint at;
    float alpha;
  };
  std::vector<TGlyph> TakeGlyphs() {
    std::vector<TGlyph> glyphs;
    for (const TRenderCall& call : game.Renderer().Calls()) {
      if (call.kind == TRenderCall::eDrawPicture && call.source.width == 5 && call.source.height == 10) {
        glyphs.push_back({TPoint(call.destination.x, call.destination.y), call.alpha});
      }
    }
    game.Renderer().ClearCalls();
    return glyphs;
  }

  TElementTestGame game;
  TProjectBuilder build;
  TNarravelleObject garden, hall, font, row;

 private:
  int32_t m_lines = 0;
};
