/*
 * Writes the demo figure as glTF text, then a 64 x 64 jacket picture as its texture. Both go into
 * one directory, which only the model's step creates, so the model has to come first.
 */
#include "demo_model.h"

#include "common/gltf_writer.h"
#include "demo_canvas.h"

#include <fstream>
#include <string>

#include <wx/log.h>

namespace {

wxFileName Below(const wxFileName& directory, const wxString& relativePath) {
  wxFileName target(relativePath);
  target.MakeAbsolute(directory.GetFullPath());
  return target;
}

// A green jacket with a darker seam and three buttons.
void DrawJacket(TDemoCanvas& canvas) {
  canvas.FillRect(TRect(0, 0, canvas.GetWidth(), canvas.GetHeight()), {64, 120, 52, 255});
  canvas.FillRect(TRect(30, 0, 4, canvas.GetHeight()), {40, 80, 32, 255});
  for (int32_t y : {12, 28, 44}) {
    canvas.FillEllipse(TRect(38, y, 6, 6), {220, 200, 120, 255});
  }
}

}  // namespace

bool WriteDemoModel(const wxFileName& directory, std::vector<wxString>& paths) {
  const wxFileName model = Below(directory, kDemoModelPath);
  // Mkdir makes missing parents too; if it reports failure, the work still goes on when the
  // directory exists.
  if (!model.Mkdir(wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL) && !model.DirExists()) {
    wxLogError("Could not make the directory of '%s'", model.GetFullPath());
    return false;
  }
  std::ofstream file(model.GetFullPath().ToStdString(), std::ios::binary);
  file << WriteGltf(DemoFigureModel());
  // One test after the flush catches a failed open as well as a failed write.
  if (!file.flush()) {
    wxLogError("Could not write '%s'", model.GetFullPath());
    return false;
  }
  paths.push_back(kDemoModelPath);
  TDemoCanvas jacket(64, 64);
  DrawJacket(jacket);
  if (!jacket.WritePNG(Below(directory, kDemoModelTexturePath))) {
    return false;
  }
  paths.push_back(kDemoModelTexturePath);
  return true;
}
