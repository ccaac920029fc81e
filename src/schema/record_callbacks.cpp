#include "schema/record_callbacks.h"

void IgnoreRecord(TNarravelleObject& /*record*/) {}

// Start values of new records and the resets after a project load are not
// filled in yet: these callbacks leave records as the data container makes them.
void InitNewGameObject(TNarravelleObject& /*record*/) {}
void InitNewCharacter(TNarravelleObject& /*record*/) {}
void InitNewInterface(TNarravelleObject& /*record*/) {}
void InitNewButton(TNarravelleObject& /*record*/) {}
void InitNewFont(TNarravelleObject& /*record*/) {}
void InitNewScene(TNarravelleObject& /*record*/) {}
void InitNewObject(TNarravelleObject& /*record*/) {}
void InitNewAction(TNarravelleObject& /*record*/) {}
void InitNewActionPart(TNarravelleObject& /*record*/) {}
void InitNewAnimation(TNarravelleObject& /*record*/) {}
void InitNewCondition(TNarravelleObject& /*record*/) {}
void InitNewDialogPart(TNarravelleObject& /*record*/) {}
void InitNewText(TNarravelleObject& /*record*/) {}
void InitNewCursor(TNarravelleObject& /*record*/) {}
void InitNewOutfit(TNarravelleObject& /*record*/) {}
void InitNewParticle(TNarravelleObject& /*record*/) {}
void InitNewParticleContainer(TNarravelleObject& /*record*/) {}
void InitNewActiveText(TNarravelleObject& /*record*/) {}
void InitNewActiveAction(TNarravelleObject& /*record*/) {}
void InitNewActiveAnimation(TNarravelleObject& /*record*/) {}
void InitNewCommentSetEntry(TNarravelleObject& /*record*/) {}
void InitNewAnimationFrame(TNarravelleObject& /*record*/) {}
void InitNewScript(TNarravelleObject& /*record*/) {}
void InitNewAreaAction(TNarravelleObject& /*record*/) {}
void ResetGameState(TNarravelleObject& /*record*/) {}
void ResetCharacterState(TNarravelleObject& /*record*/) {}
void ResetInterfaceState(TNarravelleObject& /*record*/) {}
void ResetSceneState(TNarravelleObject& /*record*/) {}
void ResetObjectState(TNarravelleObject& /*record*/) {}
void ResetDialogPartState(TNarravelleObject& /*record*/) {}

wxString& GetActionPartDisplayName(wxString& name, const TNarravelleObject& /*record*/) { return name; }

wxString& GetTextDisplayName(wxString& name, const TNarravelleObject& /*record*/) { return name; }

bool GetLanguageDefaultName(const TNarravelleObject& /*record*/, wxString& /*name*/) { return false; }
