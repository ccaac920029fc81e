// The handlers of SIGTERM and SIGINT that mark a quit and stop running scripts and loads.
#include "app/quit_signal.h"

#include "data/load_stop.h"
#include "script/lua_limits.h"

#include <atomic>
#include <csignal>

#include <SDL.h>

namespace {

// Turns SIGTERM and SIGINT into a flag that other code polls, and asks a running script and a
// running load to stop at the same moment. Installing saves the handler found for each signal in
// g_previous, at the signal's index in kQuitSignals. The new handler looks up that index to call
// the saved one on, and removal puts it back.
constexpr int kQuitSignals[] = {SIGTERM, SIGINT};
constexpr int kQuitSignalCount = sizeof(kQuitSignals) / sizeof(kQuitSignals[0]);

std::atomic<bool> g_quitSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set in a signal handler");
struct sigaction g_previous[kQuitSignalCount];
bool g_installed = false;

void HandleQuitSignal(int signal) {
  g_quitSignalled.store(true, std::memory_order_relaxed);
  RequestLuaStop();
  RequestLoadStop();
  for (int i = 0; i < kQuitSignalCount; ++i) {
    if (kQuitSignals[i] != signal) {
      continue;
    }
    const struct sigaction& previous = g_previous[i];
    if ((previous.sa_flags & SA_SIGINFO) != 0) {
      // No caller of ours passes signal information; none is needed by
      // the handlers that want it for a quit.
      previous.sa_sigaction(signal, nullptr, nullptr);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
      previous.sa_handler(signal);
    }
  }
}

}  // namespace

void InstallQuitSignals() {
  // A second install would save HandleQuitSignal as its own predecessor, and the first signal
  // would then call it without end.
  if (g_installed) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = HandleQuitSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls that can be restarted go on instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < kQuitSignalCount; ++i) {
    sigaction(kQuitSignals[i], &action, &g_previous[i]);
  }
  g_installed = true;
}

void RemoveQuitSignals() {
  if (!g_installed) {
    return;
  }
  for (int i = 0; i < kQuitSignalCount; ++i) {
    sigaction(kQuitSignals[i], &g_previous[i], nullptr);
  }
  g_installed = false;
}

bool IsQuitSignalled() { return g_quitSignalled.load(std::memory_order_relaxed); }

void ClearQuitSignal() { g_quitSignalled.store(false, std::memory_order_relaxed); }

bool IsWindowCloseRequested() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    return false;
  }
  SDL_PumpEvents();
  // Peeking leaves the quit event queued for whoever handles it later.
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUITMASK) > 0;
}
