// Resolving object paths: tuples, table parts with object names and field steps through links.
#include "script/object_path.h"

#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "data/table_description.h"
#include "data/value.h"
#include "data/xml_names.h"
#include "schema/table_ids.h"
#include "schema/table_schemas.h"
#include "script/lua_text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <string>

#include <wx/log.h>

namespace {

// Turns a path text into a data object by consuming it from left to right. ResolveObjectPath
// handles tuples itself and hands other texts to ResolveTablePath, which finds the starting object
// and gives the remainder to ResolveFieldPath. That loop follows one link per step and replaces
// the current object each time. Names and ids are looked up in the project set by
// SetObjectPathProject, which has to be set first; field types come from an array of getters
// indexed by table id plus one.
TNarravelle* g_pathProject = nullptr;

using TDescriptionGetter = TTableDescription& (*)();

// By table id, from the game record (-1) on.
constexpr TDescriptionGetter kDescriptionsById[] = {
    GetGameTableDescription,
    GetCharactersTableDescription,
    GetInterfacesTableDescription,
    GetButtonsTableDescription,
    GetFontsTableDescription,
    GetScenesTableDescription,
    GetPointsTableDescription,
    GetObjectsTableDescription,
    GetActionsTableDescription,
    GetActionPartsTableDescription,
    GetAnimationsTableDescription,
    GetConditionsTableDescription,
    GetDialogsTableDescription,
    GetDialogPartsTableDescription,
    GetSpritesTableDescription,
    GetTextsTableDescription,
    GetCursorsTableDescription,
    GetCommentSetsTableDescription,
    GetOutfitsTableDescription,
    GetLanguagesTableDescription,
    GetTextLanguagesTableDescription,
    GetValuesTableDescription,
    GetLoadingsTableDescription,
    GetParticlesTableDescription,
    GetParticleContainersTableDescription,
    GetActiveTextsTableDescription,
    GetActiveActionsTableDescription,
    GetActiveAnimationsTableDescription,
    GetCommentSetEntriesTableDescription,
    GetAnimationFramesTableDescription,
    GetWaySystemsTableDescription,
    GetScriptsTableDescription,
    GetInterfaceClassesTableDescription,
    GetActionAreasTableDescription,
    GetAreaActionsTableDescription,
    GetScriptVariablesTableDescription,
    GetModelsTableDescription,
};
// One entry more than there are tables, because the game record takes slot 0. Only the count is
// checked: a getter in the wrong place would still compile.
static_assert(std::size(kDescriptionsById) == size_t(kGameTableCount) + 1);

// Where a table or field name ends: the first "[" or "." from start, or the end.
size_t NameEnd(const wxString& text, size_t start) {
  // In "Scenes[Hall].T469" the name from 0 ends at 6, and the one from 13 ends at 17, the length
  // of the text.
  const size_t end = text.find_first_of("[.", start);
  return end == wxString::npos ? text.length() : end;
}

bool IsAt(const wxString& text, size_t position, wxUniChar c) {
  // The length is tested first, so a position at the end of the text answers false without being
  // read.
  return position < text.length() && text[position] == c;
}

// A decimal number as the C library reads one (blanks, sign, digits) from
// text at position, clamped to 32 bits; false when no digit is there.
bool ReadTupleNumber(const std::string& text, size_t& position, int32_t& value) {
  const char* begin = text.c_str() + position;
  char* end = nullptr;
  errno = 0;
  // strtoll saturates at the limits of long long, so even a number of thirty digits arrives in a
  // form the clamp below can handle.
  const long long number = std::strtoll(begin, &end, 10);
  if (end == begin) {
    return false;
  }
  position += size_t(end - begin);
  // Clamped rather than cut: 4294967302 becomes 2147483647, while its low 32 bits would be 6, the
  // id of a real table.
  value = number < INT32_MIN ? INT32_MIN : number > INT32_MAX ? INT32_MAX : int32_t(number);
  return true;
}

// "(table,object)": what cannot be read stays -1.
TObjectId ReadTuple(const wxString& path) {
  // Other characters than ASCII can only end the numbers early.
  const std::string text = StringToUtf8(path);
  TObjectId id;
  // Skips the opening bracket, which ResolveObjectPath has checked.
  size_t position = 1;
  if (!ReadTupleNumber(text, position, id.tableId)) {
    return id;
  }
  // The comma must follow the first number directly: "(6,3)" gives 6 and 3, but "(6 ,3)" stops at
  // the blank and leaves the object id at -1. Text after the second number is not looked at.
  if (position < text.size() && text[position] == ',') {
    ++position;
    ReadTupleNumber(text, position, id.objectId);
  }
  return id;
}

}  // namespace

void SetObjectPathProject(TNarravelle* project) { g_pathProject = project; }

bool ResolveObjectPath(const wxString& path, TNarravelleObject& out, bool warn) {
  if (path.empty()) {
    return false;
  }
  bool found = false;
  // Last needs a non-empty text, which the return above ensures. Without the final bracket, "(6,3"
  // is taken for a table name.
  if (path[0] == '(' && path.Last() == ')') {
    const TObjectId id = ReadTuple(path);
    // Unreadable numbers stay -1, so "(x)" is treated like "(-1,-1)".
    if (id.IsNone()) {
      return true;
    }
    // The object id plays no part for the game record: "(-1,5)" gives the game object too.
    if (id.tableId == kTableGame) {
      if (g_pathProject != nullptr) {
        out = g_pathProject->GetGameObject();
        return true;
      }
    } else if (g_pathProject != nullptr) {
      found = g_pathProject->GetObject(id, out, warn);
    }
  } else {
    found = ResolveTablePath(path, out, warn);
  }
  if (!found) {
    // The table and field walks may fail with an object from halfway along the path in out, so it
    // is emptied here.
    out.Attach(nullptr);
  }
  return found;
}

bool ResolveTablePath(const wxString& path, TNarravelleObject& out, bool warn) {
  if (g_pathProject == nullptr) {
    return false;
  }
  const size_t nameEnd = NameEnd(path, 0);
  const wxString tableName = path.substr(0, nameEnd);
  const int32_t tableId = g_pathProject->GetTableIdByPluralName(tableName, true);
  // Unknown names are told by -2, since -1 is the id of the game record.
  if (tableId == -2) {
    wxLogError("Path must start with a valid table-name.");
    return false;
  }
  // For "Game.T469" rest stays 4. For "Scenes[Hall].T469" the bracket closes at 11 and rest
  // becomes 12, so both hand on ".T469".
  size_t rest = nameEnd;
  if (tableId == kTableGame) {
    if (IsAt(path, nameEnd, '[')) {
      wxLogError("Table \"Game\" must not be indexed. There is only one game-object.");
      return false;
    }
    out = g_pathProject->GetGameObject();
  } else {
    if (!IsAt(path, nameEnd, '[')) {
      wxLogError("Table is missing \"index\". You must give an object-name or a number in square-brackets.");
      return false;
    }
    // The first "]" ends the name, so an object name cannot contain one, while "." and "[" inside
    // the brackets belong to it.
    const size_t close = path.find(']', nameEnd + 1);
    if (close == wxString::npos) {
      wxLogError("Missing closing bracket.");
      return false;
    }
    const wxString objectName = path.substr(nameEnd + 1, close - nameEnd - 1);
    if (!g_pathProject->GetObjectByName(objectName, tableId, out)) {
      if (warn) {
        wxLogWarning("Can't find object \"%s\" in table \"%s\".", objectName, tableName);
      }
      return false;
    }
    rest = close + 1;
  }
  // A path that ends here hands on an empty text, for which the field walk answers true at once.
  return ResolveFieldPath(path.substr(rest), out, warn);
}

bool ResolveFieldPath(const wxString& rest, TNarravelleObject& object, bool warn) {
  size_t position = 0;
  while (position < rest.length()) {
    // Each pass starts right behind a name or a bracket, so "Scenes[Hall]x" is refused here.
    if (rest[position] != '.') {
      wxLogError("Expecting '.' before next field-name in path.");
      return false;
    }
    const size_t nameEnd = NameEnd(rest, position + 1);
    const wxString fieldName = rest.substr(position + 1, nameEnd - position - 1);
    const std::string utf8Name = StringToUtf8(fieldName);
    const int32_t fieldId = GetXMLNameId(utf8Name.data(), utf8Name.data() + utf8Name.size());
    // An empty object has no table, so no field to step through.
    const TFieldDescription* field =
        fieldId < 0 || object.IsEmpty()
            ? nullptr
            : FindFieldDescription(GetTableDescriptionById(object.GetId().tableId), fieldId);
    // A name that is not known, a known name that this table lacks and a step from an empty object
    // all end here.
    if (field == nullptr) {
      wxLogError("Unknown data-field \"%s\".", fieldName);
      return false;
    }
    switch (field->GetValueType()) {
      case eValueLink:
        if (IsAt(rest, nameEnd, '[')) {
          wxLogError("Field \"%s\" must not be indexed.", fieldName);
          return false;
        }
        // If the link yields an empty object, the walk still succeeds when this was the last step;
        // a further step then fails at the field lookup.
        object = object.GetLinkedObject(fieldId);
        position = nameEnd;
        break;
      case eValueLinkList: {
        if (!IsAt(rest, nameEnd, '[')) {
          wxLogError("Field is missing \"index\". You must give an object-name or a number in square-brackets.");
          return false;
        }
        const size_t close = rest.find(']', nameEnd + 1);
        if (close == wxString::npos) {
          wxLogError("Missing closing bracket.");
          return false;
        }
        const wxString objectName = rest.substr(nameEnd + 1, close - nameEnd - 1);
        // Looked up into a separate handle, so that object keeps the last step reached when the
        // name is not found.
        TNarravelleObject target;
        if (!object.FindLinkedObject(objectName, fieldId, target)) {
          if (warn) {
            wxLogWarning("Can't find object \"%s\" in field \"%s\".", objectName, fieldName);
          }
          return false;
        }
        object = target;
        position = close + 1;
        break;
      }
      default:
        wxLogError("Field \"%s\" is not a link-field.", fieldName);
        return false;
    }
  }
  return true;
}

const TTableDescription* GetTableDescriptionById(int32_t tableId) {
  if (tableId < kTableGame || tableId >= kGameTableCount) {
    return nullptr;
  }
  // The offset moves the game record from -1 to index 0 and table 6 to index 7; the range check
  // above keeps the index inside the array.
  return &kDescriptionsById[tableId - kTableGame]();
}

const TFieldDescription* FindFieldDescription(const TTableDescription* description, int32_t fieldId) {
  if (description == nullptr) {
    return nullptr;
  }
  for (size_t i = 0; i < description->GetFieldCount(); ++i) {
    if (description->GetFieldAt(i).GetFieldId() == fieldId) {
      return &description->GetFieldAt(i);
    }
  }
  return nullptr;
}
