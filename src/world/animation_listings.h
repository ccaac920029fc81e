// The lookups and listings of the running animations that the debug console uses.
#pragma once

#include "data/geometry.h"
#include "data/narravelle_object.h"

#include <cstdint>

#include <wx/arrstr.h>
#include <wx/string.h>

class TGAnimation;

// The lookups and listings of the running animations that the debug console
// uses. They only read the running-animations list and the data model, apart
// from the drawing of the console's animation view.
int32_t GetRunningAnimationCount();
// The data animation of the first entry of that name (exactly); empty when none.
TNarravelleObject FindRunningAnimationByName(const wxString& name);
TNarravelleObject FindRunningAnimationByDataId(int32_t id);
// Clears the list, then appends every entry's active row, in list order.
void ListRunningAnimations(TObjectList& list);
// Texture bytes of every entry's frame pictures.
int64_t GetRunningAnimationsTextureSize();
// The first animation of that name of the scene's objects of that name; an
// object without one passes the search on to the next of the same name.
TNarravelleObject FindObjectAnimationByName(const TNarravelleObject& scene, const wxString& objectName,
                                            const wxString& animationName);
// Over the character's outfits, their random, standing, talk and walk
// animations in that order.
TNarravelleObject FindCharacterAnimationByName(const TNarravelleObject& character, const wxString& animationName);
// "No Animations Running", or a header and the info lines of each entry (of
// the preloaded ones only, cursor animations left out, when onlyPreloaded).
void PrintRunningAnimations(wxArrayString& lines, bool onlyPreloaded);
// Bytes as the listing shows them: above 9999999 in MB, above 9999 in KB.
wxString FormatTextureSize(int64_t bytes);
void AppendRunningAnimationInfo(TGAnimation& animation, wxArrayString& lines);
// The console's animation view of the entry at index: a 258 x 258 frame in
// the colour, the current (or first) frame squeezed into 256 x 256 inside
// it, the info lines; position moves down by 256. An index outside the list
// appends "Invalid Animation" and draws nothing.
void DrawRunningAnimationDetails(int32_t index, TPoint& position, uint32_t colour, float alpha, wxArrayString& lines,
                                 bool showFirstFrame);
