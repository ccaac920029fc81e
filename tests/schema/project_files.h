#pragma once

#include "support/test_environment.h"

#include <cstdint>
#include <string>

class TNarravelleGame;

// Game projects for the loading tests, built in the test (saving and
// comparing them: support/container_documents.h; loading in the game's
// directory: TWorkingDirectory of support/test_environment.h).

// The document with its root's version attribute set to version.
std::string WithVersion(const std::string& document, int32_t version);

// A small project through the record API with a record of most tables and a
// value of every kind that project files store: a scene with its picture, way
// system and objects, a character with an outfit, texts in one language, a
// font, an action with parts, a value, a condition, a script and particles.
// It holds nothing that loading changes: no empty picture records, no random
// values, no mirrored animations, and the start values of a project load.
void BuildExampleProject(TNarravelleGame& game);
