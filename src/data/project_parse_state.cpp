// Turning the elements of a project or savegame document into tables, objects and field values, with the savegame
// aliases of the run-time tables.
#include "data/project_parse_state.h"

#include "data/data_group.h"
#include "data/load_save_progress_event.h"
#include "data/load_stop.h"
#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "data/signal_slot.h"
#include "data/table.h"
#include "data/table_description.h"
#include "data/utilities.h"
#include "data/xml_names.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <wx/event.h>
#include <wx/log.h>

namespace {

// Builds the container's tables, objects and field values from parser events, with a small state
// machine that follows the nesting root, table or game record, record, field, item. Each start tag
// is routed by the current state, and each end tag moves the state back up. Simple values come
// from a record's attributes, while links, rectangles, sprites and lists come from child elements,
// list items being gathered in member buffers until the field's end tag stores them. The root must
// come first, because its version decides which table descriptions the later elements are read
// against. An error or a finished start load makes the remaining events no-ops.
constexpr int32_t kGameRecordElement = 116;

// The Loadings table, which a start load reads alone and a rest load passes over.
constexpr int32_t kLoadingsTableId = 21;

// Other names a savegame may give the run-time tables (texts, actions,
// animations) and their records; the writer never writes them.
struct TSavegameAlias {
  const char* name;
  int32_t id;
};
// The ids stand in for the ones the parser could not look up, so the rest of the reading treats an
// alias like the registered element. They must be the element ids under which the container finds
// these tables.
constexpr TSavegameAlias kSavegameTableAliases[] = {{"TextsSave", 532}, {"ActionsSave", 534}, {"AnimationsSave", 536}};
constexpr TSavegameAlias kSavegameRecordAliases[] = {{"TextSave", 531}, {"ActionSave", 533}, {"AnimationSave", 535}};

// The array length is deduced, so either alias list can be extended without touching this
// function. The -1 for no match equals the id of an unregistered name, so callers can store the
// result directly as an element id.
template <size_t N>
int32_t FindAlias(const char* name, const TSavegameAlias (&aliases)[N]) {
  for (const TSavegameAlias& alias : aliases) {
    if (std::strcmp(name, alias.name) == 0) {
      return alias.id;
    }
  }
  return -1;
}

// Stands in whenever no start tag is being handled. With a count of 0 the lookups find nothing,
// where a pointer kept from the last start tag would lead to memory the parser has already given
// up.
const TXMLAttributes kNoAttributes(nullptr, 0);

// A list field gets the items read for it appended; it is not emptied first.
template <class TList, class TItem>
void AppendItems(TList& list, const std::vector<TItem>& items) {
  list.insert(list.end(), items.begin(), items.end());
}

}  // namespace

TProjectParseState::TProjectParseState(TNarravelle& container, bool savegame, int32_t rootElementId, int32_t loadKind,
                                       int32_t* outVersion, TSignalSlot* progressReceiver, wxEvtHandler* eventHandler,
                                       int32_t tableCount)
    : m_container(container),
      m_savegame(savegame),
      m_rootElementId(rootElementId),
      m_loadKind(loadKind),
      m_outVersion(outVersion),
      m_progressReceiver(progressReceiver),
      m_eventHandler(eventHandler),
      m_tableCount(tableCount),
      m_xmlAttributes(&kNoAttributes) {
  // The game record's element is taken from its description where there is one, and the constant
  // is the fallback. The id is what tells the game record from a table directly below the root.
  const TTableDescription* game = container.GetGameDescription();
  m_gameRecordId = game != nullptr ? game->GetXMLNameId() : kGameRecordElement;
}

// Only logs and sets the error flag; it does not unwind. A caller must return by itself before it
// touches state that the failed check was meant to guarantee.
void TProjectParseState::Fail(const wxString& message) {
  wxLogError("%s", "Error reading project file. " + message);
  m_error = true;
}

void TProjectParseState::ReportProgress(int32_t step) const {
  // The name is a pattern the progress window fills in.
  PostLoadSaveProgress(m_eventHandler, "ProgressLoad%s", step);
}

// The first match wins when an attribute is repeated. The result holds pointers into the parser's
// text, so it has to be parsed before the current start tag's call returns.
std::optional<TProjectParseState::TAttribute> TProjectParseState::FindAttribute(int32_t id) const {
  const int count = AttributeCount();
  for (int i = 0; i < count; ++i) {
    if (m_xmlAttributes->GetNameId(i) == id) {
      return AttributeAt(i);
    }
  }
  return std::nullopt;
}

// Lookup by spelling, for attributes that are read under a plain name and not a registered id,
// such as "int" in integer lists.
std::optional<TProjectParseState::TAttribute> TProjectParseState::FindAttribute(const char* name) const {
  const int count = AttributeCount();
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(m_xmlAttributes->GetName(i), name) == 0) {
      return AttributeAt(i);
    }
  }
  return std::nullopt;
}

// The absent value covers only a missing attribute. Text that is present goes to ParseXMLInt,
// whatever it holds.
int32_t TProjectParseState::GetInt(int32_t id, int32_t absent) const {
  const std::optional<TAttribute> attribute = FindAttribute(id);
  return attribute ? ParseXMLInt(attribute->begin, attribute->end) : absent;
}

float TProjectParseState::GetFloat(int32_t id, float absent) const {
  const std::optional<TAttribute> attribute = FindAttribute(id);
  return attribute ? ParseXMLFloat(attribute->begin, attribute->end) : absent;
}

bool TProjectParseState::GetBool(int32_t id) const {
  const std::optional<TAttribute> attribute = FindAttribute(id);
  return attribute && ParseXMLBool(attribute->begin, attribute->end);
}

// Makes m_fieldsById a direct index from field id to field for one table at a time. The entries
// point into the description, so it has to stay alive and unchanged while it is the current one.
void TProjectParseState::SetDescription(const TTableDescription* description) {
  // Only the slots the previous description filled are emptied, which avoids clearing the whole
  // vector for each table. A slot left behind would let an attribute of the new table resolve to a
  // field of the old one.
  if (m_description != nullptr) {
    for (size_t i = 0; i < m_description->GetFieldCount(); ++i) {
      const int32_t fieldId = m_description->GetFieldAt(i).GetFieldId();
      if (fieldId >= 0 && size_t(fieldId) < m_fieldsById.size()) {
        m_fieldsById[size_t(fieldId)] = nullptr;
      }
    }
  }
  m_description = description;
  if (description == nullptr) {
    return;
  }
  for (size_t i = 0; i < description->GetFieldCount(); ++i) {
    const int32_t fieldId = description->GetFieldAt(i).GetFieldId();
    if (fieldId >= 0) {
      // The vector grows to the highest id met and is not shrunk: a field id of 700 needs 701
      // entries, the new ones null.
      if (size_t(fieldId) >= m_fieldsById.size()) {
        m_fieldsById.resize(size_t(fieldId) + 1);
      }
      // As the description answers the id, so that a repeated id finds the
      // field it finds.
      m_fieldsById[size_t(fieldId)] = &description->GetField(fieldId);
    }
  }
}

const TFieldDescription& TProjectParseState::GetField(int32_t fieldId) const {
  if (fieldId >= 0 && size_t(fieldId) < m_fieldsById.size() && m_fieldsById[size_t(fieldId)] != nullptr) {
    return *m_fieldsById[size_t(fieldId)];
  }
  // Not a field of the table: the description warns and gives its empty field.
  return m_description->GetField(fieldId);
}

// Decides whether the document may set a field, and gives the address to write to. Null means read
// over it: there is no object, the id is no field of the table, or a savegame names something that
// savegames do not store.
void* TProjectParseState::GetWritableSlot(const TFieldDescription& field) const {
  if (m_object == nullptr || field.GetValueType() < 0) {
    return nullptr;
  }
  // Both the field and its table must be stored in savegames. A field that passes in a table that
  // does not is still left alone, so a savegame cannot change values that belong to the project.
  if (m_savegame && !(field.IsStoredIn(true) && IsStorageFor(m_description->GetStorageKind(), true))) {
    return nullptr;
  }
  return m_object->GetDataGroup()->GetValueAddress(field);
}

// Handles the values that fit in one attribute of the record's own tag. The attribute's id doubles
// as the field id, and the field's value type picks the conversion.
void TProjectParseState::ReadFieldAttributes(bool skipIdentity) {
  if (m_object == nullptr) {
    return;
  }
  const int count = AttributeCount();
  for (int i = 0; i < count; ++i) {
    const TAttribute attribute = AttributeAt(i);
    // These four describe the record itself and are dealt with by the callers, so they must not
    // reach the field lookup.
    if (skipIdentity && (attribute.id == kXMLRecordName || attribute.id == kXMLRecordObjectId ||
                         attribute.id == kXMLRecordSortIndex || attribute.id == kXMLRecordStoredAttribute)) {
      continue;
    }
    const TFieldDescription& field = GetField(attribute.id);
    if (void* slot = GetWritableSlot(field)) {
      ReadValueFromText(attribute.begin, attribute.end, field.GetValueType(), slot);
    }
  }
}

void TProjectParseState::OnStartElement(const char* name, int32_t nameId, const TXMLAttributes& attributes) {
  if (IsFinished()) {
    return;
  }
  // The player quits: the read of a project ends as a failure, which the
  // loader reports as a stop. A savegame is read to its end: it is small, and
  // a half-read one would leave the running game in pieces.
  if (!m_savegame && IsLoadStopRequested()) {
    m_error = true;
    return;
  }
  const int32_t id = nameId;
  m_xmlAttributes = &attributes;
  // The game record sits beside the tables, so the state is switched before the dispatch;
  // otherwise the element would be looked up as a table. The test for eStateInRoot keeps the same
  // id deeper in the document from being taken for it.
  if (m_state == eStateInRoot && id == m_gameRecordId) {
    m_state = eStateGameRecord;
  }
  switch (m_state) {
    case eStateRoot:
      StartRoot(id, name);
      break;
    case eStateGameRecord:
      StartGameRecord();
      break;
    case eStateInRoot:
      StartTable(id, name);
      break;
    case eStateInTable:
      StartRecord(id, name);
      break;
    case eStateInRecord:
      StartInRecord(id);
      break;
    case eStateInSprite:
      StartSpritePosition(id, name);
      break;
    default:
      Fail("Invalid parser state.");
      break;
  }
  // The parser's attributes end with this call.
  m_xmlAttributes = &kNoAttributes;
}

void TProjectParseState::StartRoot(int32_t id, const char* name) {
  if (id != m_rootElementId) {
    Fail(wxString::Format("Expected tag %s but found %s", GetXMLName(m_rootElementId), wxString::FromUTF8(name)));
    return;
  }
  // Tested apart from reading the number, so that a missing version is an error and is not
  // confused with a version of -1.
  if (!FindAttribute(kXMLRootVersion)) {
    Fail("Missing file version.");
    return;
  }
  const int32_t version = GetInt(kXMLRootVersion, -1);
  if (m_outVersion != nullptr) {
    *m_outVersion = version;
  }
  // A document of another version needs descriptions laid out for that version, plus places for
  // values the current one no longer has. This has to happen before any table or record is
  // started, since those resolve their fields through the descriptions.
  if (version != m_container.GetCurrentVersion()) {
    m_container.SetupTableDescriptions(version);
    if (TDataGroup* game = m_container.GetGameObject().GetDataGroup()) {
      game->CreateObsoleteValues();
    }
    if (m_savegame) {
      m_container.CreateObsoleteValues();
    }
  }
  if (!m_savegame) {
    m_container.SetRootValue53(GetInt(kXMLRootValue53, -1));
    m_container.SetRootValue54(GetInt(kXMLRootValue54, -1));
  }
  if (IsPrepareTables()) {
    m_container.PrepareTables();
  }
  m_state = eStateInRoot;
}

void TProjectParseState::StartGameRecord() {
  ReportProgress(-1);
  TNarravelleObject game = m_container.GetGameObject();
  m_object = game.IsEmpty() ? nullptr : game.GetMaster();
  SetDescription(m_container.GetGameDescription());
  // A rest load passes over the game record. The state still becomes eStateInRecord below, so that
  // the record's end tag is recognised and CloseRecord can end the skipping.
  if (m_loadKind == kLoadRest) {
    m_skip = true;
  } else if (m_description == nullptr || m_object == nullptr) {
    Fail("Could not find type group for game object.");
    return;
  } else {
    ReadFieldAttributes(true);
    // The game object has a fixed identity, object 1 with sort index 1 and no name, whatever the
    // document says. Only the stored attribute is taken over.
    m_object->GetDataGroup()->SetIdentity(1, 1, GetInt(kXMLRecordStoredAttribute, -1), wxString());
    if (!m_savegame) {
      // Called here once the attributes are in, and again by CloseRecord after the child elements,
      // so the callback must cope with running twice for the game object.
      m_description->CallReadCallback(*m_object);
    }
  }
  m_recordElementId = m_gameRecordId;
  m_state = eStateInRecord;
}

void TProjectParseState::StartTable(int32_t id, const char* name) {
  int32_t tableId = m_container.GetTableIdByElementId(id, true);
  // For example, "TextsSave" has no table of its own, so it becomes 532. The element id is
  // replaced along with the table id, because OnEndElement maps the closing tag to 532 too and the
  // two must match for the table to end.
  if (m_savegame && tableId == -2) {
    const int32_t alias = FindAlias(name, kSavegameTableAliases);
    if (alias != -1) {
      id = alias;
      tableId = m_container.GetTableIdByElementId(id, true);
    }
  }
  // Sent before the table is checked or skipped, so passed-over tables count as well. The count
  // starts at 1 for the first table.
  if (m_progressReceiver != nullptr) {
    TSignalMessage message(eSigLoadingProgress);
    message.param0 = m_tablesSeen + 1;
    message.param1 = m_tableCount;
    TSignalMessage reply;
    m_progressReceiver->HandleSignal(message, reply);
  }
  ReportProgress(tableId);
  ++m_tablesSeen;
  m_tableElementId = id;
  m_tableId = tableId;
  // With kLoadQuick every table but Loadings is skipped, with kLoadRest only Loadings is. The
  // state stays eStateInTable throughout a skipped table, since StartRecord returns early, and the
  // table's own end tag lifts the skip.
  if ((m_loadKind == kLoadQuick && tableId != kLoadingsTableId) ||
      (m_loadKind == kLoadRest && tableId == kLoadingsTableId)) {
    m_skip = true;
    m_state = eStateInTable;
    return;
  }
  TTable* table = nullptr;
  if (!m_container.GetTable(tableId, table) || table == nullptr) {
    Fail(wxString::Format("Failed to get table %s (identifier %d).", wxString::FromUTF8(name), tableId));
    return;
  }
  const int32_t fileTableId = GetInt(kXMLTableId, -2);
  if (fileTableId != tableId) {
    Fail(wxString::Format("Table %s has invalid identifier. Expected identifier %d but found %d.", table->GetEName(),
                          fileTableId, tableId));
    return;
  }
  if (!m_savegame) {
    table->SetStoredMark(GetInt(kXMLTableStoredMark, -1));
  }
  if (table->GetDescription() == nullptr) {
    Fail(wxString::Format("Could not find type group for table %s", table->GetEName()));
    return;
  }
  // Set only after all checks have passed. CloseRecord also relies on it: a null m_table there
  // means that the record being closed is the game record.
  m_table = table;
  SetDescription(table->GetDescription());
  m_state = eStateInTable;
}

void TProjectParseState::StartRecord(int32_t id, const char* name) {
  if (m_skip) {
    return;
  }
  // The alias is resolved here as well as at the end tag, so that m_recordElementId holds the id
  // under which OnEndElement will report the record's end.
  if (m_savegame && id == -1) {
    id = FindAlias(name, kSavegameRecordAliases);
  }
  m_recordElementId = id;
  // One pass, backwards so that the first of a repeated attribute counts.
  int nameAttribute = -1;
  // These are the values a record gets when the attribute is missing.
  int32_t objectId = -1;
  int32_t sortIndex = -1;
  int32_t stored = -1;
  // With sort indexes "3" and then "7" on one tag, the loop reads 7 first and then overwrites it
  // with 3.
  for (int i = AttributeCount() - 1; i >= 0; --i) {
    switch (m_xmlAttributes->GetNameId(i)) {
      case kXMLRecordName:
        // Only the position is kept, so the text is converted once after the loop even if the name
        // is repeated.
        nameAttribute = i;
        break;
      case kXMLRecordObjectId:
        objectId = ParseXMLInt(m_xmlAttributes->GetValueBegin(i), m_xmlAttributes->GetValueEnd(i));
        break;
      case kXMLRecordSortIndex:
        sortIndex = ParseXMLInt(m_xmlAttributes->GetValueBegin(i), m_xmlAttributes->GetValueEnd(i));
        break;
      case kXMLRecordStoredAttribute:
        stored = ParseXMLInt(m_xmlAttributes->GetValueBegin(i), m_xmlAttributes->GetValueEnd(i));
        break;
      default:
        break;
    }
  }
  wxString objectName;
  if (nameAttribute >= 0) {
    objectName =
        ParseXMLText(m_xmlAttributes->GetValueBegin(nameAttribute), m_xmlAttributes->GetValueEnd(nameAttribute));
  }
  // A savegame only updates what the project has; a record of an object the
  // project does not have is passed over, unless the container keeps it.
  m_object = nullptr;
  if (m_savegame && !m_table->IsRuntimeTable()) {
    m_object = m_table->FindObject(objectId);
  }
  // A project load adds every record, and a savegame adds records of run-time tables. For other
  // tables a savegame falls through to adding only when the object was not found and the container
  // keeps such rows.
  if (m_object == nullptr && (!m_savegame || m_table->IsRuntimeTable() || m_container.KeepsForeignSavegameRows())) {
    m_object = m_table->AddReadObject(objectId);
    if (m_object != nullptr) {
      // Only a newly added object gets an identity. One found in the project keeps its own name
      // and sort index, and the savegame changes just its fields.
      m_object->GetDataGroup()->SetIdentity(objectId, sortIndex, stored, std::move(objectName));
    }
  }
  // Does nothing without an object. The state advances all the same, so the elements of a
  // passed-over record are still followed down to its end tag.
  ReadFieldAttributes(true);
  m_state = eStateInRecord;
}

void TProjectParseState::StartInRecord(int32_t id) {
  if (m_skip) {
    return;
  }
  // The first element inside a record opens a field, and those that follow before its end tag are
  // items of that field. m_fieldId carries this distinction, with -1 meaning that no field is
  // open.
  const bool fieldOpen = m_fieldId != -1;
  if (!fieldOpen) {
    m_fieldId = id;
    m_fieldType = -1;
    m_fieldSlot = nullptr;
    if (m_object != nullptr) {
      const TFieldDescription& field = GetField(id);
      m_fieldSlot = GetWritableSlot(field);
      // A field the document may not set is read over like an unknown one.
      m_fieldType = m_fieldSlot != nullptr ? field.GetValueType() : -1;
    }
  }
  // Unknown or forbidden fields stay open with type -1, so their items land here too and are
  // dropped until the field's end tag.
  if (m_fieldType < 0) {
    return;
  }
  if (fieldOpen) {
    StartItem();
    return;
  }
  // Values held in the field element's own attributes are read at once. List types fall to the
  // default, because their content arrives later through StartItem.
  switch (m_fieldType) {
    case eValuePoint:
      ReadPoint(GetPointValue(m_fieldSlot), -1);
      break;
    case eValueRect:
      // With false, a side whose edges do not span keeps the width or height the field already
      // had.
      ReadRect(GetRectValue(m_fieldSlot), false);
      break;
    case eValueSprite:
      // The state changes because a sprite's position is a child element of its own. m_sprite
      // tells StartSpritePosition which sprite gets it.
      m_sprite = &GetSpriteValue(m_fieldSlot);
      ReadSprite(*m_sprite);
      m_state = eStateInSprite;
      break;
    case eValueLink: {
      TLink& link = GetLinkValue(m_fieldSlot);
      // The old target's link record has to go before ReadLink overwrites the target, since
      // afterwards nothing here would know which record to remove.
      if (m_savegame && !link.GetTarget().IsNone() && !link.IsOwning()) {
        m_container.RemoveLinkRecord(m_object->GetId(), link.GetTarget(), m_fieldId);
      }
      ReadLink(link, m_fieldId);
      RecordLink(link);
      break;
    }
    default:
      break;
  }
}

// Adds one item to the buffer for the open list's type. The field itself is not touched until
// CloseField, so a savegame's link list can first take the old links out of the container's
// records.
void TProjectParseState::StartItem() {
  switch (m_fieldType) {
    case eValuePointList:
      m_points.emplace_back();
      ReadPoint(m_points.back(), -1);
      break;
    case eValueRectList:
      m_rects.emplace_back();
      ReadRect(m_rects.back(), true);
      break;
    case eValueSpriteList:
      m_sprites.emplace_back();
      // Points into the vector, so it holds only until the next emplace_back, which may move the
      // elements. Each new sprite sets it afresh.
      m_sprite = &m_sprites.back();
      ReadSprite(*m_sprite);
      m_state = eStateInSprite;
      break;
    case eValueStringList:
      if (const std::optional<TAttribute> text = FindAttribute(kXMLStringListText)) {
        m_texts.push_back(ParseXMLText(text->begin, text->end));
      }
      break;
    case eValueIntList: {
      // Both forms are read: T27, as the writer writes it, and "int".
      std::optional<TAttribute> value = FindAttribute(kXMLIntListItem);
      if (!value) {
        value = FindAttribute("int");
      }
      // An item without a value still adds -1, so the items after it keep their positions. String
      // and path items without their attribute are left out instead.
      m_ints.push_back(value ? ParseXMLInt(value->begin, value->end) : -1);
      break;
    }
    case eValuePathList: {
      // Both forms are read: T26, and T7 as the writer writes it.
      std::optional<TAttribute> path = FindAttribute(kXMLStringListText);
      if (!path) {
        path = FindAttribute(kXMLPath);
      }
      if (path) {
        m_paths.push_back(ParseXMLPath(path->begin, path->end));
      }
      break;
    }
    case eValueFloatList:
      m_floats.push_back(GetFloat(kXMLFloatListItem, -1.0f));
      break;
    case eValueLinkList:
      m_links.emplace_back();
      ReadLink(m_links.back(), m_fieldId);
      break;
    default:
      break;
  }
}

void TProjectParseState::StartSpritePosition(int32_t id, const char* name) {
  if (m_skip) {
    return;
  }
  if (id != kXMLSpritePosition) {
    Fail(wxString::Format("Failed to read sprite. Expected tag %s but found %s.", GetXMLName(kXMLSpritePosition),
                          wxString::FromUTF8(name)));
    return;
  }
  // A missing coordinate counts as 0 here, unlike in points and point lists, where it counts as
  // -1.
  m_sprite->SetPosition(TPoint(GetInt(kXMLPointX, 0), GetInt(kXMLPointY, 0)), 0);
}

void TProjectParseState::ReadPoint(TPoint& point, int32_t absent) const {
  point = TPoint(GetInt(kXMLPointX, absent), GetInt(kXMLPointY, absent));
}

// Turns the stored edges into position and size. Left 10 and right 19 give x 10 and width 10,
// because both edges belong to the rectangle.
void TProjectParseState::ReadRect(TRect& rect, bool zeroWhenEmpty) const {
  const int32_t top = GetInt(kXMLRectTop, 0);
  const int32_t left = GetInt(kXMLRectLeft, 0);
  const int32_t bottom = GetInt(kXMLRectBottom, 0);
  const int32_t right = GetInt(kXMLRectRight, 0);
  rect.x = left;
  rect.y = top;
  // 64-bit, so that edges far apart cannot overflow; the width is the
  // inclusive span clamped to what an int holds.
  if (left < right) {
    // Left -2000000000 and right 2000000000 span 4000000001, which is cut to 2147483647.
    rect.width = int32_t(std::min<int64_t>(int64_t(right) - left + 1, INT32_MAX));
  } else if (zeroWhenEmpty) {
    rect.width = 0;
  }
  if (top < bottom) {
    rect.height = int32_t(std::min<int64_t>(int64_t(bottom) - top + 1, INT32_MAX));
  } else if (zeroWhenEmpty) {
    rect.height = 0;
  }
}

void TProjectParseState::ReadSprite(TSprite& sprite) {
  const std::optional<TAttribute> path = FindAttribute(kXMLPath);
  sprite.SetPath(path ? ParseXMLPath(path->begin, path->end) : wxFileName());
  const std::optional<TAttribute> name = FindAttribute(kXMLName);
  sprite.SetName(name ? ParseXMLText(name->begin, name->end) : wxString());
  sprite.SetPause(GetInt(kXMLSpritePause, -1));
  sprite.SetTransparency(TTransparency(GetInt(kXMLSpriteTransparency, -1)), GetInt(kXMLSpriteColorKey, 0));
}

// Overwrites the whole link. An attribute that is missing gives its default, not the link's
// earlier value, and the field id comes from the caller because the document does not repeat it.
void TProjectParseState::ReadLink(TLink& link, int32_t fieldId) const {
  // One pass over the attributes, backwards so that the first of a repeated
  // one counts, as FindAttribute would have it.
  int32_t objectId = -1;
  int32_t tableId = -2;
  bool owning = false;
  bool any = false;
  for (int i = AttributeCount() - 1; i >= 0; --i) {
    const char* begin = m_xmlAttributes->GetValueBegin(i);
    const char* end = m_xmlAttributes->GetValueEnd(i);
    switch (m_xmlAttributes->GetNameId(i)) {
      case kXMLLinkObjectId:
        objectId = ParseXMLInt(begin, end);
        break;
      case kXMLLinkTableId:
        tableId = ParseXMLInt(begin, end);
        break;
      case kXMLLinkOwning:
        owning = ParseXMLBool(begin, end);
        break;
      case kXMLLinkAny:
        any = ParseXMLBool(begin, end);
        break;
      default:
        break;
    }
  }
  link.Set(objectId, tableId, fieldId, owning, any);
  // An empty link reads back as the empty link a new object holds.
  if (link.GetTarget().IsNone() && !link.IsAny()) {
    link.Clear();
  }
}

// Enters the link in the container's records, as a parent record if it owns its target and as a
// plain link record otherwise. Links without a definite target are left out. m_object must be set,
// which holds because a field without an object gets no type and never reaches this point.
void TProjectParseState::RecordLink(const TLink& link) const {
  if (link.IsAny() || link.GetTarget().IsNone()) {
    return;
  }
  if (link.IsOwning()) {
    m_container.AddParentRecord(m_object->GetId(), link.GetTarget(), link.GetFieldId());
  } else {
    m_container.AddLinkRecord(m_object->GetId(), link.GetTarget(), link.GetFieldId(), false);
  }
}

void TProjectParseState::OnEndElement(const char* name, int32_t nameId) {
  if (IsFinished()) {
    return;
  }
  int32_t id = nameId;
  // Applies the same aliases as the start tags, tables first. The two lists share no name, so the
  // order does not change the result.
  if (id == -1 && m_savegame) {
    id = FindAlias(name, kSavegameTableAliases);
    if (id == -1) {
      id = FindAlias(name, kSavegameRecordAliases);
    }
  }
  // Start tags inside a record are let through with id -1, so an unregistered name is rejected
  // here, at its end tag. This applies inside skipped tables as well.
  if (id == -1) {
    Fail(wxString::Format("Found unknown tag: %s.", wxString::FromUTF8(name)));
    return;
  }
  switch (m_state) {
    case eStateInTable:
      EndInTable(id, name);
      break;
    case eStateInRecord:
      EndInRecord(id);
      break;
    case eStateInSprite:
      EndInSprite(id, name);
      break;
    default:
      break;
  }
}

void TProjectParseState::EndInTable(int32_t id, const char* name) {
  if (id == m_tableElementId) {
    // A start load has what it needs once the Loadings table ends, so the rest of the document is
    // not read.
    if (m_tableId == kLoadingsTableId && m_loadKind == kLoadQuick) {
      m_done = true;
    }
    m_state = eStateInRoot;
    m_skip = false;
    m_table = nullptr;
    m_tableId = -2;
    return;
  }
  // In a skipped table the end tags of records and fields arrive here, as their start tags did not
  // change the state.
  if (m_skip) {
    return;
  }
  const int32_t expected = m_recordElementId != -1 ? m_recordElementId : m_tableElementId;
  Fail(wxString::Format("Found invalid end tag. Excepted %s (id: %d) but found %s (id: %d).", GetXMLName(expected),
                        expected, wxString::FromUTF8(name), id));
}

void TProjectParseState::EndInRecord(int32_t id) {
  if (m_fieldId != -1) {
    // Inside an open field every other end tag ends one of its items, even
    // one named like a record: the record cannot end before its field, or
    // the field would stay open into the next record.
    if (id == m_fieldId) {
      CloseField();
    }
  } else if (id == m_recordElementId) {
    CloseRecord();
  }
}

// Moves the gathered items into the field and resets the field state. The buffers have to be
// emptied here, or the next list of the same type would start with these items. Types read at
// their start tag need only the reset.
void TProjectParseState::CloseField() {
  switch (m_fieldType) {
    case eValueRectList:
      AppendItems(GetRectListValue(m_fieldSlot), m_rects);
      m_rects.clear();
      break;
    case eValueSpriteList:
      AppendItems(GetSpriteListValue(m_fieldSlot), m_sprites);
      m_sprites.clear();
      break;
    case eValuePointList:
      AppendItems(GetPointListValue(m_fieldSlot), m_points);
      m_points.clear();
      break;
    case eValueStringList:
      for (const wxString& text : m_texts) GetStringListValue(m_fieldSlot).push_back(text);
      m_texts.clear();
      break;
    case eValueIntList:
      AppendItems(GetIntListValue(m_fieldSlot), m_ints);
      m_ints.clear();
      break;
    case eValuePathList:
      AppendItems(GetPathListValue(m_fieldSlot), m_paths);
      m_paths.clear();
      break;
    case eValueFloatList:
      AppendItems(GetFloatListValue(m_fieldSlot), m_floats);
      m_floats.clear();
      break;
    case eValueLinkList: {
      TLinkList& list = GetLinkListValue(m_fieldSlot);
      if (m_savegame) {
        // The savegame's list replaces the project's.
        for (const TLink& link : list) {
          if (!link.IsOwning() && !link.IsAny() && !link.GetTarget().IsNone()) {
            m_container.RemoveLinkRecord(m_object->GetId(), link.GetTarget(), m_fieldId);
          }
        }
        list.clear();
      }
      list.reserve(list.size() + m_links.size());
      for (const TLink& link : m_links) {
        list.push_back(link);
        RecordLink(link);
      }
      m_links.clear();
      m_container.OnSortOrderChanged();
      break;
    }
    default:
      break;
  }
  m_sprite = nullptr;
  // From here the next start tag opens a new field, and the record's end tag is accepted again.
  m_fieldId = -1;
  m_fieldType = -1;
  m_fieldSlot = nullptr;
}

void TProjectParseState::CloseRecord() {
  if (m_object != nullptr && m_description != nullptr && !m_savegame) {
    m_description->CallReadCallback(*m_object);
  }
  if (m_table != nullptr) {
    if (m_object != nullptr) {
      // Done for savegame records too, so that the table's next id takes account of each object id
      // read.
      m_table->UpdateNextId(m_object->GetId().objectId);
    }
    m_state = eStateInTable;
  } else {
    // The game record has no table to return to. The skip is lifted here because a rest load set
    // it for this record alone, and the tables that follow must be read.
    m_state = eStateInRoot;
    m_skip = false;
  }
  m_object = nullptr;
  m_recordElementId = -1;
}

// After the position's end tag the state is eStateInRecord again, so the sprite's own end tag goes
// to EndInRecord, which closes the field if the tag is the field's and ignores it if it ends a
// list item.
void TProjectParseState::EndInSprite(int32_t id, const char* name) {
  if (id == kXMLSpritePosition) {
    m_state = eStateInRecord;
  } else if (id == m_fieldId) {
    // A sprite without its position ends here; its field ends with it, so
    // that the next field is not taken for an item of this one.
    m_state = eStateInRecord;
    CloseField();
  } else {
    Fail(wxString::Format("Found invalid end tag. Excepted %s (id: %d) or %s (id: %d) but found %s (id: %d).",
                          GetXMLName(kXMLSpritePosition), kXMLSpritePosition, GetXMLName(m_fieldId), m_fieldId,
                          wxString::FromUTF8(name), id));
  }
}
