#pragma once

#include "data/data_group.h"
#include "data/narravelle.h"
#include "data/table_description.h"

#include <cstdint>
#include <string>
#include <vector>

// A small data container for the data-model tests: a game record and four
// tables that together hold every value type, owning link lists (rooms own
// items, items own parts), a single owning link, plain links and link lists,
// a run-time table with an active-object field, a table without fields, a
// field stored only in savegames and one that only files before version 50
// have. Every construction sets the schemas up for the current version and
// leaves an empty project with a fresh game object.
namespace test_container {

constexpr int32_t kCurrentVersion = 154;
// Files older than this still have kRoomFieldOldName.
constexpr int32_t kOldNameUntil = 50;

// Table ids.
constexpr int32_t kRoomsTable = 0;
constexpr int32_t kItemsTable = 1;
constexpr int32_t kRunsTable = 2;
constexpr int32_t kNotesTable = 3;
constexpr int32_t kTableCount = 4;

// XML name ids of the table elements and record elements.
constexpr int32_t kGameRecord = 116;
constexpr int32_t kRoomsElement = 310;
constexpr int32_t kRoomRecord = 311;
constexpr int32_t kItemsElement = 350;
constexpr int32_t kItemRecord = 351;
constexpr int32_t kRunsElement = 360;
constexpr int32_t kRunRecord = 361;
constexpr int32_t kNotesElement = 370;
constexpr int32_t kNoteRecord = 371;

// Game record fields.
constexpr int32_t kGameFieldTitle = 300;         // string
constexpr int32_t kGameFieldCounter = 301;       // int
constexpr int32_t kGameFieldCurrentRoom = 302;   // link to a room
constexpr int32_t kGameFieldSavedCounter = 303;  // int, savegames only

// Rooms: one field of every value type.
constexpr int32_t kRoomFieldVisible = 320;     // bool
constexpr int32_t kRoomFieldScore = 321;       // int
constexpr int32_t kRoomFieldTitle = 322;       // string
constexpr int32_t kRoomFieldBackground = 323;  // path
constexpr int32_t kRoomFieldScale = 324;       // float
constexpr int32_t kRoomFieldWalkAreas = 325;   // rectangle list
constexpr int32_t kRoomFieldFrames = 326;      // sprite list
constexpr int32_t kRoomFieldWayPoints = 327;   // point list
constexpr int32_t kRoomFieldTags = 328;        // string list
constexpr int32_t kRoomFieldCodes = 329;       // int list
constexpr int32_t kRoomFieldSounds = 330;      // path list
constexpr int32_t kRoomFieldWeights = 331;     // float list
constexpr int32_t kRoomFieldEntry = 332;       // point
constexpr int32_t kRoomFieldBounds = 333;      // rectangle
constexpr int32_t kRoomFieldPicture = 334;     // sprite
constexpr int32_t kRoomFieldItems = 335;       // link list owning items
constexpr int32_t kRoomFieldExit = 336;        // link to a room (plain)
constexpr int32_t kRoomFieldOldName = 337;     // string, project files before version 50
constexpr int32_t kRoomFieldState = 338;       // int, projects and savegames
constexpr int32_t kRoomFieldNeighbours = 339;  // link list of rooms (plain)
constexpr int32_t kRoomFieldHotspot = 340;     // link owning one item

// Items.
constexpr int32_t kItemFieldCount = 352;   // int
constexpr int32_t kItemFieldLabel = 353;   // string
constexpr int32_t kItemFieldParts = 354;   // link list owning items
constexpr int32_t kItemFieldTarget = 355;  // link to an item (plain, or any)

// Runs (run-time rows, savegames only).
constexpr int32_t kRunFieldItem = 362;     // the active-object field: link to an item
constexpr int32_t kRunFieldElapsed = 363;  // int

// Start values the create callbacks give.
constexpr int32_t kNewRoomScore = 10;
constexpr int32_t kNewItemCount = 1;

TTableDescription& GameDescription();
TTableDescription& RoomsDescription();
TTableDescription& ItemsDescription();
TTableDescription& RunsDescription();
TTableDescription& NotesDescription();

class TTestContainer : public TNarravelle {
 public:
  TTestContainer();
  ~TTestContainer() override;

  bool SetupTableDescriptions(int32_t fileVersion) override;

  // A new room, item (under a room's item list, or another item's parts) and run.
  TNarravelleObject CreateRoom();
  TNarravelleObject CreateItem(const TNarravelleObject& parent, int32_t parentFieldId = kRoomFieldItems);
  TNarravelleObject CreateRun(const TNarravelleObject& item);
};

// Records every change it is told of as "event:field", followed by
// ":<related object id>" or ":empty" when a related object is passed.
class TChangeRecorder : public TEventHandlerInterface {
 public:
  void OnFieldChanged(int32_t eventType, int32_t fieldId, TNarravelleObject* related) override;
  std::vector<std::string> calls;
};

// The object ids of a list's elements, in list order.
std::vector<int32_t> ObjectIds(const TObjectList& list);

// The link records the container should hold, found by scanning every plain
// link with a target of every object: one per (holder, target, field), sorted.
std::vector<TLinkRecord> ScanPlainLinks(const TNarravelle& container);

// Gives every simple, list, point, rectangle and sprite field of a room a
// value other than its start value, with set mode 2.
void FillRoomValues(TNarravelleObject& room);

}  // namespace test_container
