#include "world/game_control_interface.h"

#include "data/stopwatch.h"

TGameControlInterface* g_GameControl = nullptr;

TStopwatch& MenuStopwatch() {
  static TStopwatch stopwatch;
  return stopwatch;
}
