// Skipping a cutscene: the game control's side of Escape while one runs.
#include "app/game_control.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "world/g_action.h"
#include "world/g_character.h"

#include <wx/filename.h>

namespace {

// The running action of the ActiveActions row; null when none.
THAction* FindRunningAction(const TNarravelleObject& row) {
  if (row.IsEmpty()) {
    return nullptr;
  }
  for (const auto& action : GetRunningActions()) {
    if (*action == row) {
      return action.get();
    }
  }
  return nullptr;
}

}  // namespace

void TGameControl::SkipCutscene() {
  TNarravelleObject game = m_game->GetGameObject();
  TSkipContext context;
  if (m_currentCharacter != nullptr) {
    context.character = TNarravelleObject(m_currentCharacter);
  }
  context.scene = TNarravelleObject(m_scene.get());
  const TNarravelleObject row = game.GetLinkedObject(kGameFieldCutsceneAction);
  if (THAction* action = FindRunningAction(row)) {
    action->ExecuteActionParts(true, &context);
    UpdateAllCharacters();
    ApplyScrollPosition();
    // The music of the scene the skip ends in was set silently on the way;
    // writing it again with notification starts it, once.
    for (TNarravelleObject& scene : context.musicScenes) {
      if (!scene.IsEmpty() && scene == context.scene) {
        const wxFileName music = scene.GetPath(kSceneFieldMusic);
        scene.SetPath(kSceneFieldMusic, wxFileName(), kSetModeQuiet);
        scene.SetPath(kSceneFieldMusic, music, kSetModeChanged);
        break;
      }
    }
    ResetInteraction();
    ChangeCharacter(context.character, false, context.scene);
    // Looked up again: the character change may have changed the scene.
    if (THAction* skipped = FindRunningAction(row)) {
      skipped->SetSuspended(false);
    }
    m_scene->SetSavedScrollPosition(TPoint(-1, -1));
  }
  game.ClearLink(kGameFieldCutsceneAction, false);
}
