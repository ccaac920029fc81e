#include "harness/world_test_game.h"

#include "data/trace_flags.h"
#include "graphics/font.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "world/g_action.h"
#include "world/game_control_interface.h"
#include "world/running_animations.h"

#include <filesystem>
#include <memory>
#include <optional>

#include <wx/filename.h>

TWorldTestGame::TWorldTestGame() {
  SetTraceFlags(0);
  auto sound = std::make_unique<TRecordingSound>();
  m_sound = sound.get();
  m_control = std::make_unique<TRecordingGameControl>(std::move(sound));
  Game().InitNewProject();
  MenuStopwatch().Restart();
  // A scene-change transition's frames pass on the manual clock.
  m_renderer.SetTransitionClock(&m_clock, kTransitionFrameMs);
}

TWorldTestGame::~TWorldTestGame() {
  // The running lists hold the game's elements; they go while it exists,
  // skipping their side effects as under the real control's shut-down.
  m_control->loadingSavegame = true;
  ClearRunningAnimations();
  ClearRunningActions();
  m_control.reset();
  m_renderer.SetTransitionClock(nullptr, 0);
  SetTraceFlags(0);
}

void TWorldTestGame::LoadGameFonts(TNarravelleGame& game, TFontManager& fonts) {
  TObjectList rows;
  game.GetObjects(kTableFonts, rows, false);
  fonts.LoadFonts(rows);
}

bool TWorldTestGame::LoadTestProject(TNarravelleGame& game, const std::string& path) {
  ClearRunningAnimations();
  ClearRunningActions();
  const wxFileName file(wxString::FromUTF8(path.c_str()));
  // The rest is read by the file's name in the working directory, as the
  // player reads it from the game's directory: a project named with its
  // directory is read from there, and the working directory comes back.
  std::optional<TWorkingDirectory> inProjectDirectory;
  if (!file.GetPath().empty()) {
    inProjectDirectory.emplace(std::filesystem::path(file.GetPath().utf8_string()));
  }
  return game.Load(file, wxString(), false, kLoadQuick, nullptr, nullptr, nullptr) &&
         game.LoadProject(file, wxString(), kLoadRest, false, nullptr, nullptr);
}

std::vector<std::string> RunningActionNames() {
  std::vector<std::string> names;
  for (const auto& action : GetRunningActions()) {
    if (!action->IsFinished()) {
      names.push_back(action->GetDataAction().GetName().ToStdString());
    }
  }
  return names;
}
