// nrplayer: the game player. Everything but the crash handler, which must be
// in place before anything else runs, is the application library's.
#include "app/player.h"
#include "platform/crash_handler.h"

int main(int argc, char** argv) {
  InstallCrashHandler("nrplayer");
  return RunPlayer(argc, argv);
}
