// The menu stopwatch and the game record as the world reaches them through the game control.
#include "world/game_control_interface.h"

#include "data/narravelle_object.h"
#include "data/stopwatch.h"
#include "schema/narravelle_game.h"

TGameControlInterface* g_GameControl = nullptr;

TStopwatch& MenuStopwatch() {
  static TStopwatch stopwatch;
  return stopwatch;
}

TNarravelleObject GetControlGameRecord() {
  if (g_GameControl == nullptr || g_GameControl->GetGame() == nullptr) {
    return TNarravelleObject();
  }
  return g_GameControl->GetGame()->GetGameObject();
}
