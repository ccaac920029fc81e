// The create, read and name callbacks that the table schemas register.
#pragma once

#include <wx/string.h>

class TNarravelleObject;

// The callbacks that the table schemas register. A create callback gives a
// record just created in its table its start values and owned sub-records; a
// read callback resets the run-time fields of a record just read from a
// project file (never from a savegame). Tables without one of their own get
// IgnoreRecord, so a description never holds a null callback.

void IgnoreRecord(TNarravelleObject& record);

// Create callbacks.
void InitNewGameObject(TNarravelleObject& record);
// The game record's start values; with drawProjectNumber the C library's
// random generator is seeded from the clock to draw the project number (a
// scratch project, which only reads a file, leaves the generator alone).
void InitNewGameObject(TNarravelleObject& record, bool drawProjectNumber);
void InitNewCharacter(TNarravelleObject& record);
void InitNewInterface(TNarravelleObject& record);
void InitNewButton(TNarravelleObject& record);
void InitNewFont(TNarravelleObject& record);
void InitNewScene(TNarravelleObject& record);
void InitNewObject(TNarravelleObject& record);
void InitNewAction(TNarravelleObject& record);
void InitNewActionPart(TNarravelleObject& record);
void InitNewAnimation(TNarravelleObject& record);
void InitNewCondition(TNarravelleObject& record);
void InitNewDialogPart(TNarravelleObject& record);
void InitNewText(TNarravelleObject& record);
void InitNewCursor(TNarravelleObject& record);
void InitNewOutfit(TNarravelleObject& record);
void InitNewParticle(TNarravelleObject& record);
void InitNewParticleContainer(TNarravelleObject& record);
void InitNewActiveText(TNarravelleObject& record);
void InitNewActiveAction(TNarravelleObject& record);
void InitNewActiveAnimation(TNarravelleObject& record);
void InitNewCommentSetEntry(TNarravelleObject& record);
void InitNewAnimationFrame(TNarravelleObject& record);
void InitNewScript(TNarravelleObject& record);
void InitNewAreaAction(TNarravelleObject& record);

// Read callbacks.
void ResetGameState(TNarravelleObject& record);
void ResetCharacterState(TNarravelleObject& record);
void ResetInterfaceState(TNarravelleObject& record);
void ResetSceneState(TNarravelleObject& record);
void ResetObjectState(TNarravelleObject& record);
void ResetDialogPartState(TNarravelleObject& record);

// Name callbacks: stored with the schemas, never called by the player.
// A descriptive name of an action part or a text record.
wxString& GetActionPartDisplayName(wxString& name, const TNarravelleObject& record);
wxString& GetTextDisplayName(wxString& name, const TNarravelleObject& record);
// The default name of a new language record; false when it has none.
bool GetLanguageDefaultName(const TNarravelleObject& record, wxString& name);
