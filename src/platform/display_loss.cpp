// The Xlib IO error handler that ends the player at once when its display goes away.
#include "platform/display_loss.h"

#include "platform/crash_handler.h"

#include <X11/Xlib.h>
#include <unistd.h>

namespace {

int OnDisplayLost(Display*) {
  WriteEmergencyLine(kDisplayLostMessage);
  _exit(kDisplayLostExitCode);
}

}  // namespace

void InstallDisplayLossHandler() { XSetIOErrorHandler(OnDisplayLost); }
