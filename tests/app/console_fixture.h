#pragma once

#include "app/console.h"
#include "app/game_control.h"
#include "app/input_translator.h"
#include "harness/element_test_control.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL_keysym.h>
#include <gtest/gtest.h>
#include <wx/arrstr.h>

// The element control that records the character changes the console asks
// for, by the character's name.
class TConsoleControl : public TElementTestControl {
 public:
  using TElementTestControl::TElementTestControl;
  static std::unique_ptr<THGameControl> Make(std::unique_ptr<TSoundInterface> sound) {
    return std::make_unique<TConsoleControl>(std::move(sound));
  }
  void ChangeCharacter(const TNarravelleObject& character, bool /*sceneChange*/,
                       const TNarravelleObject& /*scene*/) override {
    changes.push_back(character.GetName().ToStdString());
  }
  std::vector<std::string> changes;
};

inline std::vector<std::string> Lines(const wxArrayString& lines) {
  std::vector<std::string> result;
  for (const wxString& line : lines) {
    result.push_back(line.ToStdString(wxConvUTF8));
  }
  return result;
}

// A 320 x 200 game on the recording control, whose console a test drives
// through the game control's key handling as the main loop does.
class ConsoleFixture : public testing::Test {
 protected:
  ConsoleFixture() : game(&TConsoleControl::Make), build(game.Game(), game.Directory().Path()) {
    build.GameRecord().SetPoint(kGameFieldResolution, TPoint(320, 200), kSetModeQuiet);
    Control().SetGameSize(320, 200);
  }

  TConsoleControl& Control() { return static_cast<TConsoleControl&>(game.Control()); }
  TConsole& Console() { return game.Control().GetConsole(); }

  // A key pressed and released again; as in the main loop, a release has a
  // character only for the keypad's plus and minus.
  void Press(int32_t character, int32_t key, int32_t modifiers = 0) {
    Control().HandleKey(character, key, modifiers);
    const bool keypadSign = key == TInputEvent::kKeypadPlus || key == TInputEvent::kKeypadMinus;
    Control().HandleKeyRelease(keypadSign ? character : 0, key, modifiers);
  }
  void Type(const wxString& text) {
    for (const wxUniChar c : text) {
      const int32_t code = int32_t(c.GetValue());
      Press(code, code < 128 ? code : 0);
    }
  }
  // Opens the console when it is closed.
  void Open() {
    if (!Console().IsOpen()) {
      Press('\t', SDLK_TAB);
    }
  }
  // Enters the line in the open console; the result lines.
  std::vector<std::string> Run(const wxString& line) {
    Open();
    Console().SetCommandLine(line);
    // Return would take the popup's selected candidate.
    if (Console().GetMatchCount() != 0) {
      Press(0x1B, SDLK_ESCAPE);
    }
    Press('\r', SDLK_RETURN);
    return Lines(Console().GetOutput());
  }

  TTestGame game;
  TProjectBuilder build;
};
