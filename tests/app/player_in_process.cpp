/*
 * Runs the player's start-up and shut-down inside the test process. Construction points
 * XDG_DATA_HOME at a temporary directory before a start can read it. Start turns its strings into
 * an argv for InitPlayer, and Shutdown, called by a test or by the destructor, acts once per
 * start.
 */
#include "player_in_process.h"

#include "app/player.h"
#include "platform/game_path.h"

#include <cstdlib>

#include <SDL.h>
#include <wx/filefn.h>

testing::AssertionResult PlayerWindowAvailable() {
  if (std::getenv("DISPLAY") == nullptr) {
    return testing::AssertionFailure() << "the player's window needs an X display (./test.sh starts Xvfb)";
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0) {
    return testing::AssertionFailure() << "SDL's video does not start: " << SDL_GetError();
  }
  return testing::AssertionSuccess();
}

std::string DemoFile(const std::string& name) { return std::string(NAR_DEMO_DIR) + "/" + name; }

TPlayerInProcess::TPlayerInProcess() : m_cwd(wxGetCwd()) { setenv("XDG_DATA_HOME", m_dir.File("data").c_str(), 1); }

TPlayerInProcess::~TPlayerInProcess() {
  // Comes before the directories are put back; m_dir itself goes after this body, with the other
  // members.
  Shutdown();
  wxSetWorkingDirectory(m_cwd);
  SetGameDirectory(wxString());
}

bool TPlayerInProcess::Start(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = {"nrplayer"};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers refer into args, which therefore must not change or go before InitPlayer returns.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Shut down after a failed start too, as the player's main function does.
  const bool started = InitPlayer(m_window, m_game, int(args.size()), argv.data());
  m_started = true;
  return started;
}

bool TPlayerInProcess::StartDemo(const std::vector<std::string>& options) {
  std::vector<std::string> args = {"-w", "-ns"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(DemoFile("demo.ned"));
  return Start(args);
}

void TPlayerInProcess::Shutdown() {
  if (m_started) {
    ShutdownPlayer();
    m_started = false;
  }
}
