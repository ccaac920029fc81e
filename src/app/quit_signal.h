// The requests to quit that reach the player while it cannot look at its window's events.
#pragma once

// The requests to quit that reach the player while it cannot look at its
// window's events: SIGTERM and SIGINT, and the window's close while a script
// runs. A signal ends the running script at once (lua_limits.h) and the read
// of a game's document (load_stop.h), and marks the quit for the main loop
// and the start-up; the handler that was there before (SDL's, which
// queues a quit event for the video player and the main loop) still runs.

// Installs the handlers; call it after SDL has put its own in.
void InstallQuitSignals();
// Puts the handlers back as they were before InstallQuitSignals.
void RemoveQuitSignals();
// True once SIGTERM or SIGINT arrived.
bool IsQuitSignalled();
// Forgets an arrived signal (tests).
void ClearQuitSignal();

// Whether the window's close was asked for: looks at the window's events
// without taking any. For the scripts' quit poll; main thread.
bool IsWindowCloseRequested();
