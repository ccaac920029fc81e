// The clean end of the process when the connection to the X display is lost.
#pragma once

// When the connection to the X display goes (the X server stops, the session
// ends), Xlib calls its IO error handler, mostly from inside a drawing call or
// an event poll, and the default handler ends the process with exit(): the
// exit-time destructors would then run over a renderer whose display is dead
// and a log that may be shut down already. The handler installed here ends
// the process at once with _exit(kDisplayLostExitCode) instead, after writing
// kDisplayLostMessage as one line to the standard error stream and to the log
// descriptor of the crash handler (the log file once it is open), with
// async-signal-safe calls only; it touches neither the dead display nor any
// object of the program.

inline constexpr int kDisplayLostExitCode = 1;
inline constexpr char kDisplayLostMessage[] = "The connection to the display was lost; the player ends.";

// Installs the handler for every display of the process. Call it before SDL
// opens the display: SDL puts its own handler in front, which forgets the
// display and then calls this one.
void InstallDisplayLossHandler();
