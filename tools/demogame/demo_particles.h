#pragma once

#include "demo_canvas.h"
#include "demo_project.h"

class TNarravelleGame;
class TNarravelleObject;

// The demo's particle effects: a sheet of 2 x 2 soft dots, the workshop's
// effect (slow motes around the lamp and rising sparks over the sheet's
// cells, pre-warmed) and a small puff on the lamp object.

inline const char kDemoParticlePath[] = "pictures/particles.png";
inline constexpr int32_t kDemoParticleCell = 32;

void DrawDemoParticleSheet(TDemoCanvas& canvas);
// Adds both containers to the game and links them from the scene and the lamp.
void AddDemoParticles(TNarravelleGame& game, TNarravelleObject& gameObject, TNarravelleObject& scene,
                      TNarravelleObject& lamp, const TDemoPathMap& pathOf);
