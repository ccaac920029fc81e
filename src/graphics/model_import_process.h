// Importing a model in a short-lived child process with time and memory limits.
#pragma once

#include <cstdint>
#include <functional>

#include <wx/string.h>

struct aiScene;

// Model files are downloaded data, and the importer library can crash on a
// damaged one. So every model is imported in a short-lived child process
// (forked; it runs only the importer and write() and then _exits), which
// hands the scene back through a pipe as a scene stream. The child has a
// time and a memory limit; whatever happens to it, the player goes on.

struct TModelImportLimits {
  // How long the player waits for the child before it stops it.
  int32_t timeMs = 20000;
  // Address space the child may take beyond what it starts with; 0 for no
  // limit.
  uint64_t memoryBytes = uint64_t(2) << 30;
};

// Runs import in a child process and rebuilds its scene here. Null, with a
// warning naming the model, when the child could not start, crashed, went
// over a limit or handed back a damaged scene; null without a warning of its
// own when the importer merely found no scene. Release the scene with
// ReleaseModelScene.
const aiScene* ImportModelInChild(const wxString& modelName, const std::function<const aiScene*()>& import);

// Tests: the limits of the next imports (null restores the defaults), and a
// function the child runs before the import (given the pipe's writing end),
// to make the child fail in the ways an importer can; null for none.
void SetModelImportLimitsForTests(const TModelImportLimits* limits);
void SetModelImportChildHookForTests(void (*hook)(int pipe));
