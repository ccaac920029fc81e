/*
 * Runs a game control on a manual clock, a recording renderer and a recording sound, so that tests
 * can step it frame by frame. Both constructors end in Start, which makes the control, gives it an
 * empty project and ties the renderer's transitions to the clock. SaveState and LoadState carry
 * the running state through a savegame document, and both depend on the order of their steps.
 */
#include "harness/test_game.h"

#include "app/game_control.h"
#include "app/game_script_host.h"
#include "data/trace_flags.h"
#include "data/xml_writer.h"
#include "graphics/font.h"
#include "harness/world_test_game.h"
#include "schema/narravelle_game.h"
#include "script/command.h"
#include "script/lua_glue.h"
#include "script/player_commands.h"
#include "world/command_state.h"
#include "world/g_action.h"
#include "world/g_interface.h"
#include "world/game_control_interface.h"
#include "world/running_animations.h"

#include <cstdio>

#include <wx/filename.h>

TTestGame::TTestGame(const TControlFactory& makeControl)
    : m_ownRenderer(std::make_unique<TRecordingRenderer>()), m_renderer(m_ownRenderer.get()) {
  Start(makeControl);
}

TTestGame::TTestGame(const TControlFactory& makeControl, TRecordingRenderer& renderer) : m_renderer(&renderer) {
  // The reset must come before Start, since it also removes the transition clock that Start sets.
  m_renderer->ResetForNextGame();
  Start(makeControl);
}

void TTestGame::Start(const TControlFactory& makeControl) {
  SetTraceFlags(0);
  auto sound = std::make_unique<TRecordingSound>();
  // The plain pointer is taken before ownership moves to the factory or the control.
  m_sound = sound.get();
  m_control = makeControl ? makeControl(std::move(sound)) : std::make_unique<THGameControl>(std::move(sound));
  m_control->GetGame()->InitNewProject();
  MenuStopwatch().Restart();
  // A scene-change transition's frames pass on the manual clock.
  m_renderer->SetTransitionClock(&m_clock, kTransitionFrameMs);
}

// Scripts shut down first, while the game their commands were registered with still exists. The
// control goes next, before the members it runs on.
TTestGame::~TTestGame() {
  if (m_scripts) {
    ShutdownScriptSystem();
    RemoveGameScriptHost();
  }
  m_control.reset();
  // A renderer that stays must not keep the clock that goes.
  m_renderer->SetTransitionClock(nullptr, 0);
  SetTraceFlags(0);
}

void TTestGame::StartScripts() {
  InstallGameScriptHost();
  RegisterPlayerCommands(&Game(), wxString());
  m_scripts = true;
}

const TTempDir& TTestGame::Directory() const {
  if (m_directory == nullptr) {
    m_directory = std::make_unique<TTempDir>();
  }
  return *m_directory;
}

TNarravelleGame& TTestGame::Game() { return *m_control->GetGame(); }

void TTestGame::LoadFonts() { TWorldTestGame::LoadGameFonts(Game(), *m_control->GetFontManager()); }

void TTestGame::RunFrame(int64_t ms) {
  m_clock.Advance(ms);
  m_control->Update();
  m_control->Paint(true);
}

bool TTestGame::LoadProject(const std::string& path) { return TWorldTestGame::LoadTestProject(Game(), path); }

// The prepare steps bring the running state into the game's data before it is written. An empty
// string means that writing failed.
std::string TTestGame::SaveState() {
  m_control->PrepareTextsAndDialogForSave();
  m_control->SaveCharacterStates();
  PrepareRunningActionsForSave();
  PrepareRunningAnimationsForSave();
  TXMLStringWriter writer;
  if (!Game().WriteSaveGame(writer)) {
    return std::string();
  }
  const TMemoryBuffer& buffer = writer.GetBuffer();
  return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

bool TTestGame::LoadState(const std::string& document) {
  const std::string path = Directory().File("state.xml");
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  const bool written = std::fwrite(document.data(), 1, document.size(), file) == document.size();
  // The file is closed even after a short write, and a failed close counts as an error because
  // buffered bytes may be written only then.
  if (std::fclose(file) != 0 || !written) {
    return false;
  }
  // The flag covers both the load and the restore steps, and has to be cleared on the failure path
  // too.
  m_control->SetLoadingSavegame(true);
  if (!Game().LoadSavegame(wxFileName(wxString::FromUTF8(path.c_str())), wxString())) {
    m_control->SetLoadingSavegame(false);
    return false;
  }
  // The restore steps of a loaded savegame, in the player's order.
  MenuStopwatch().Restart();
  m_control->RestoreTextsAndDialog();
  // Old items are deleted before the actions and animations load; the interfaces are restored only
  // after those and the character states are back.
  for (TGInterface* interface : m_control->GetInterfaces()) {
    interface->DeleteItems();
  }
  LoadRunningActions();
  LoadRunningAnimations();
  m_control->LoadCharacterStates();
  for (TGInterface* interface : m_control->GetInterfaces()) {
    interface->RestoreAfterLoad();
  }
  m_control->SetLoadingSavegame(false);
  Control().GetCommandState().UpdateTargetObject();
  m_control->UpdateShownInterfaces();
  return true;
}

bool TTestGame::SaveAndLoadState() {
  const std::string document = SaveState();
  return !document.empty() && LoadState(document);
}
