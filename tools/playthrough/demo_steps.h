#pragma once

#include "playthrough.h"

#include <vector>

// The demo game played as a user plays it. The plain project gets every
// step; the packed game the first ones, and TAB opens no console there.
// With a Steam library the look at the lamp is checked to get its achievement.
std::vector<TPlaythroughStep> MakeDemoSteps(bool packedGame, bool steamLibrary);
// After the player ended: what it left in its per-user directory.
void CheckDemoAfterTheEnd(TPlaythrough& run, bool packedGame);
// The per-user directory of the demo and the "config.ini" a run starts with.
extern const char kDemoUserDirectory[];
extern const char kDemoConfig[];
