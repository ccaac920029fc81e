// The player's process: start-up, the main loop and shut-down, and the values they share.
#pragma once

#include "app/input_translator.h"
#include "data/geometry.h"
#include "data/stopwatch.h"

#include <cstdint>
#include <cstdio>

#include <wx/log.h>
#include <wx/string.h>

class TGraphicsOGL;
struct StartupOptions;

// The player's process: start-up, the main loop and shut-down around the one
// game control, the window and the renderer. Main thread only.

// Where the game picture lies in the window; the renderer fills it.
extern TRect GameViewport;
// Milliseconds after which a held left button counts as holding (game field
// 377, read at start-up and whenever the field changes).
extern int32_t HoldTime;
// The working directory at start, with a trailing "/".
extern wxString StartDirectory;
// The directory of "config.ini", "messages.log" and the crash report, with a
// trailing "/".
extern wxString UserDirectory;
extern wxString LogFileName;
// The renderer of the window, created at start-up and deleted at shut-down;
// it is also the libraries' global renderer.
extern TGraphicsOGL* g_Graphics;

// The function the renderer calls to show each finished frame: SDL's swap,
// unless a driver of the whole player put its own in before start-up (the
// scripted playthrough advances its clock and renders the sound there; its
// function calls SDL's swap itself). Null restores SDL's.
using TSwapFunction = void (*)();
void SetSwapFunction(TSwapFunction swap);

// Opens the log file, emptied, for appending: a later truncation of the file
// (the console clears the log) leaves no gap of zeros before the next line.
// Null when it cannot be opened.
FILE* OpenLogFile(const wxString& path);

// The window size for a game: the game size, the explicit size (resolution
// mode 3) or, in full screen, the desktop size for the desktop mode and for
// the automatic mode on a desktop wider than 3:2. desktop is null when the
// window system cannot tell it.
TSize ChooseWindowSize(const StartupOptions& options, const TSize& gameSize, const TSize* desktop);

// The window caption: German when the user's language is German, English
// otherwise.
wxString GetWindowCaption();

// Reads the options and "config.ini", pre-loads the game, opens the log file
// and the window, loads the game and starts a new game. windowSize comes in
// as the default and goes out as the window's size. False after logging why,
// and false without a message once a quit signal arrived (IsQuitSignalled):
// the load stops at its next check instead of running to its end.
bool InitPlayer(TSize& windowSize, TSize& gameSize, int argc, char** argv);
// Its failures are logged at failureLevel: a warning where a smaller
// window is tried next.
bool CreateGameWindow(const TSize& windowSize, const TSize& gameSize, wxLogLevel failureLevel = wxLOG_Error);
// Undoes what InitPlayer did, in reverse order, after a full or a partial
// start-up; writes the volumes into "config.ini".
void ShutdownPlayer();

// The state of the main loop between frames.
struct TMainLoop {
  TInputTranslator input;
  TStopwatch frameWatch;
  TSize gameSize{640, 480};
};

enum class TFrameEnd {
  kSleep,         // sleep the given milliseconds, then the next frame
  kWaitForEvent,  // the window is minimised: wait for an event
  kLeave,         // the game asked to quit
};

// One frame: the window's events, the mouse events, the update and the paint.
// sleepMs receives how long to sleep before the next frame.
TFrameEnd RunFrame(TMainLoop& loop, int32_t& sleepMs);

// The whole process after the crash handler: exit code 0 after a quit, -1 when
// another copy runs, 1 when SDL or the start-up fails.
int RunPlayer(int argc, char** argv);
