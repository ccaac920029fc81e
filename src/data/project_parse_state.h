// The builder of the data container's objects from the elements of one document read.
#pragma once

#include "data/project_file_reader.h"
#include "data/value.h"

#include <cstdint>
#include <optional>
#include <vector>

#include <wx/string.h>

class TFieldDescription;
class TNarravelle;
class TNarravelleObject;
class TSignalSlot;
class TTable;
class TTableDescription;
class wxEvtHandler;

// Builds or updates the container's objects from the elements of one project
// or savegame document, as the project reader hands them over. Lives for one
// read. The first error is logged and ends the read; what was read before it
// stays. A requested stop (load_stop.h) ends the read of a project the same way,
// unlogged. A savegame creates records only in run-time tables, updates the
// existing objects of other tables by id and takes only the fields that
// savegames hold, so it can never change what a project alone defines.
class TProjectParseState : public TXMLElementHandler {
 public:
  TProjectParseState(TNarravelle& container, bool savegame, int32_t rootElementId, int32_t loadKind,
                     int32_t* outVersion, TSignalSlot* progressReceiver, wxEvtHandler* eventHandler,
                     int32_t tableCount);

  void OnStartElement(const char* name, int32_t nameId, const TXMLAttributes& attributes) override;
  void OnEndElement(const char* name, int32_t nameId) override;
  bool IsFinished() const override { return m_error || m_done; }

  bool HasError() const { return m_error; }
  // A start load has read the Loadings table and wants nothing more.
  bool IsDone() const { return m_done; }

 private:
  enum TState {
    eStateRoot = 0,        // expecting the root element
    eStateGameRecord = 1,  // the game record starts
    eStateInRoot = 2,
    eStateInTable = 3,
    eStateInRecord = 4,
    eStateInSprite = 5,
  };

  // One attribute of the element being handled, its name as an XML name id.
  struct TAttribute {
    int32_t id;
    const char* name;
    const char* begin;
    const char* end;
  };

  void StartRoot(int32_t id, const char* name);
  void StartGameRecord();
  void StartTable(int32_t id, const char* name);
  void StartRecord(int32_t id, const char* name);
  void StartInRecord(int32_t id);
  void StartItem();
  void StartSpritePosition(int32_t id, const char* name);
  void EndInTable(int32_t id, const char* name);
  void EndInRecord(int32_t id);
  void EndInSprite(int32_t id, const char* name);
  void CloseField();
  void CloseRecord();

  // Logs "Error reading project file. " and the message, and ends the read.
  void Fail(const wxString& message);
  void ReportProgress(int32_t step) const;

  // The attributes of the element being handled, read where the parser
  // keeps them, during its start call only.
  int AttributeCount() const { return m_xmlAttributes->GetCount(); }
  TAttribute AttributeAt(int i) const {
    return {m_xmlAttributes->GetNameId(i), m_xmlAttributes->GetName(i), m_xmlAttributes->GetValueBegin(i),
            m_xmlAttributes->GetValueEnd(i)};
  }
  std::optional<TAttribute> FindAttribute(int32_t id) const;
  std::optional<TAttribute> FindAttribute(const char* name) const;
  int32_t GetInt(int32_t id, int32_t absent) const;
  float GetFloat(int32_t id, float absent) const;
  bool GetBool(int32_t id) const;
  // Makes description the current one, with its fields found by id.
  void SetDescription(const TTableDescription* description);
  // The field of the current description with that id, as its GetField
  // answers it (an unknown id warns and gives the empty field).
  const TFieldDescription& GetField(int32_t fieldId) const;
  // The field attributes of a record into the current object.
  void ReadFieldAttributes(bool skipIdentity);
  // The slot of a field of the current object that the document may set, or
  // null: unknown fields, fields without a slot (an obsolete field after its
  // block is gone) and, in a savegame, fields that savegames do not hold.
  void* GetWritableSlot(const TFieldDescription& field) const;

  void ReadPoint(TPoint& point, int32_t absent) const;
  void ReadRect(TRect& rect, bool zeroWhenEmpty) const;
  void ReadSprite(TSprite& sprite);
  void ReadLink(TLink& link, int32_t fieldId) const;
  // Mirrors a link just read: a parent record for an owning link, a link
  // record for a plain link with a target; nothing for any-links.
  void RecordLink(const TLink& link) const;

  TNarravelle& m_container;
  bool m_savegame;
  int32_t m_rootElementId;
  int32_t m_loadKind;
  int32_t* m_outVersion;
  TSignalSlot* m_progressReceiver;
  wxEvtHandler* m_eventHandler;
  int32_t m_tableCount;
  int32_t m_gameRecordId;

  TState m_state = eStateRoot;
  bool m_error = false;
  bool m_done = false;
  bool m_skip = false;
  int32_t m_tablesSeen = -1;

  TNarravelleObject* m_object = nullptr;
  TTable* m_table = nullptr;
  int32_t m_tableId = -2;
  const TTableDescription* m_description = nullptr;
  int32_t m_tableElementId = -1;
  int32_t m_recordElementId = -1;

  int32_t m_fieldId = -1;
  int32_t m_fieldType = -1;
  void* m_fieldSlot = nullptr;
  TSprite* m_sprite = nullptr;

  const TXMLAttributes* m_xmlAttributes;
  // The fields of m_description by id, null for ids it does not have.
  std::vector<const TFieldDescription*> m_fieldsById;
  // Items of the list field being read; they grow as needed and are reused
  // from one list field to the next.
  std::vector<int32_t> m_ints;
  std::vector<float> m_floats;
  std::vector<TPoint> m_points;
  std::vector<TRect> m_rects;
  std::vector<wxString> m_texts;
  std::vector<TSprite> m_sprites;
  std::vector<wxFileName> m_paths;
  std::vector<TLink> m_links;
};
