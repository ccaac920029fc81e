// Arbitrary bytes (read as UTF-8) resolved as an object path on a small
// project, with warnings on and off, and walked as the rest of a path from
// an object, as scripts hand paths to "getObject", "setValue" and the object
// lists. Every result must be the object a path can name or an empty handle.
#include "script/object_path.h"

#include "data/narravelle_object.h"
#include "discard_log.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "script/lua_text.h"

#include <cstdint>
#include <cstdlib>

#include <wx/init.h>
#include <wx/log.h>

namespace {

constexpr size_t kMaxInput = 4096;

struct TFuzzProject {
  TNarravelleGame game;
  TNarravelleObject door;
};
TFuzzProject* g_project = nullptr;

TNarravelleObject AddNamed(TNarravelleGame& game, int32_t tableId, const TNarravelleObject& parent, int32_t field,
                           const char* name) {
  TNarravelleObject record = game.CreateObject(tableId, parent, field);
  record.SetName(name);
  return record;
}

// A found object must be one of the project's own.
void CheckResult(bool found, const TNarravelleObject& object) {
  if (found && !object.IsEmpty() && g_project->game.FindObject(object.GetId()) == nullptr &&
      object != g_project->game.GetGameObject()) {
    std::abort();
  }
  if (!found && !object.IsEmpty()) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  static wxInitializer initializer;
  delete wxLog::SetActiveTarget(new TDiscardLog);
  static TFuzzProject project;
  g_project = &project;
  TNarravelleObject root = project.game.GetGameObject();
  root.SetName("Fuzz");
  TNarravelleObject hall = AddNamed(project.game, kTableScenes, root, kGameFieldScenes, "Hall");
  project.door = AddNamed(project.game, kTableObjects, hall, kSceneFieldObjects, "Door");
  AddNamed(project.game, kTableAnimations, project.door, kObjectFieldAnimations, "Blink");
  AddNamed(project.game, kTableValues, project.door, kObjectFieldValues, "Looks");
  root.SetLink(kGameFieldCurrentScene, hall, false);
  SetObjectPathProject(&project.game);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) {
    return 0;
  }
  const wxString path = Utf8ToString(reinterpret_cast<const char*>(data), size);
  for (const bool warn : {true, false}) {
    TNarravelleObject object;
    CheckResult(ResolveObjectPath(path, object, warn), object);
    TNarravelleObject walked(&g_project->door);
    if (!ResolveFieldPath(path, walked, warn)) {
      walked.Attach(nullptr);
    }
  }
  return 0;
}
