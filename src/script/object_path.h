// Object paths, the texts through which scripts name data objects.
#pragma once

#include <cstdint>

#include <wx/string.h>

class TFieldDescription;
class TNarravelle;
class TNarravelleObject;
class TTableDescription;

// Object paths: how scripts name data objects by text. A path is a tuple of
// table id and object id, "(6,3)", or a table part ("Game", or a table's
// plural name with an object name in brackets: "Scenes[Hall]") followed by
// field steps (".T136[Door]" through a link list, ".T469" through a link).
// Names are compared exactly; no blanks are skipped except before the numbers
// of a tuple. Paths come from game scripts: every text, however damaged,
// resolves or fails with one logged message. Main thread only.
//
// The warn switch governs only the two "Can't find object" warnings; form
// errors are always logged.

// The container paths are resolved in; borrowed, null to forget it.
void SetObjectPathProject(TNarravelle* project);

// On true out is the object (untouched for "(-1,-1)", the empty object). On
// false out is empty, except for an empty text, which leaves it as it was.
bool ResolveObjectPath(const wxString& path, TNarravelleObject& out, bool warn);
// A path that starts with a table part.
bool ResolveTablePath(const wxString& path, TNarravelleObject& out, bool warn);
// Walks field steps from object; on false object holds where the walk
// stopped. An empty object has no fields to step through.
bool ResolveFieldPath(const wxString& rest, TNarravelleObject& object, bool warn);

// The description of the game record (-1) or of table 0 to 35; null for any
// other id. Looked up by the table id, not by the id a description holds.
const TTableDescription* GetTableDescriptionById(int32_t tableId);
// The field of the description with that id, or null; logs nothing.
const TFieldDescription* FindFieldDescription(const TTableDescription* description, int32_t fieldId);
