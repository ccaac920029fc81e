#pragma once

#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

// The demo's 3D figure: a glTF model with its buffer embedded (boxes on a
// two-bone skeleton, one waving animation) and a texture for its first
// material, drawn by the demo canvas.

inline const char kDemoModelPath[] = "models/figure.gltf";
inline const char kDemoModelTexturePath[] = "models/figure_body.png";

// Writes the model and its texture below directory and appends their
// relative paths. False when a file could not be written.
bool WriteDemoModel(const wxFileName& directory, std::vector<wxString>& paths);
