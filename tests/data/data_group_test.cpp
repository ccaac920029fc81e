/*
 * Checks how a row stores values, tells its handlers about changes, resets itself and writes
 * itself as XML, mostly through the object that stands for the row. Recording handlers append to
 * one shared log, and comparing that whole log checks the number and the order of the calls
 * together. Their reactions change registrations, fields or the row itself while a notification is
 * still running. Reset and Write depend on the field selection made beforehand in the table's
 * description, and the fields a row knows depend on the version last passed to
 * SetupTableDescriptions.
 */
#include "data/data_group.h"

#include "data/narravelle_object.h"
#include "data/xml_writer.h"
#include "support/log_capture.h"
#include "test_container.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace test_container;

namespace {

// Appends one line per call to a shared log, then runs its reaction.
class TRecordingHandler : public TEventHandlerInterface {
 public:
  // The log is borrowed and shared between handlers, so it has to outlive them.
  TRecordingHandler(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}

  void OnFieldChanged(int32_t eventType, int32_t fieldId, TNarravelleObject* related) override {
    // A line reads name, event type, field, as in "h:1:321". A related object adds its id, an
    // empty one adds "empty", and a null pointer adds nothing.
    std::string line = m_name + ":" + std::to_string(eventType) + ":" + std::to_string(fieldId);
    if (related != nullptr) {
      line += related->IsEmpty() ? ":empty" : ":" + std::to_string(related->GetId().objectId);
    }
    // The line is added before the reaction runs, so calls caused by the reaction are logged after
    // the call that caused them.
    m_log->push_back(line);
    // Calling an empty std::function would throw; tests set the reaction to nullptr to switch it
    // off.
    if (reaction) {
      reaction(fieldId);
    }
  }

  std::function<void(int32_t fieldId)> reaction;

 private:
  std::string m_name;
  std::vector<std::string>* m_log;
};

using TLines = std::vector<std::string>;

std::string Text(const TMemoryBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

}  // namespace

TEST(DataGroup, SetModesDecideAssignmentAndNotification) {
  // One row of the table: the value 5 is stored, newValue is set with the given mode, and calls is
  // the number of notifications expected.
  struct Case {
    int32_t mode;
    int32_t newValue;
    size_t calls;
  };
  const int32_t stored = 5;
  // Each mode is tried with an equal and a different value. Mode 7 has no constant here and
  // behaves like kSetModeChanged: 5 over 5 gives no call, 6 over 5 gives one.
  const Case cases[] = {
      {kSetModeAlways, stored, 1},
      {kSetModeAlways, 6, 1},
      {kSetModeChanged, stored, 0},
      {kSetModeChanged, 6, 1},
      {kSetModeQuiet, stored, 0},
      {kSetModeQuiet, 6, 0},
      {7, stored, 0},
      {7, 6, 1},
  };
  TTestContainer container;
  TNarravelleObject room = container.CreateRoom();
  TLines log;
  TRecordingHandler handler("h", &log);
  room.RegisterEventHandler(&handler, kEventFieldChanged);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " value " << c.newValue);
    room.SetInt(kRoomFieldScore, stored, kSetModeQuiet);
    // The quiet set above marks the container as modified too, so the flag is cleared after it and
    // not before.
    container.SetModified(false);
    log.clear();
    EXPECT_TRUE(room.SetInt(kRoomFieldScore, c.newValue, c.mode));
    EXPECT_EQ(room.GetInt(kRoomFieldScore), c.newValue);
    // Handlers always see the new value.
    EXPECT_EQ(log, TLines(c.calls, "h:1:" + std::to_string(kRoomFieldScore)));
    // This holds even when 5 is written over 5 and no handler is called: a successful set marks
    // the container whether or not the value differs.
    EXPECT_TRUE(container.IsModified());
  }

  // A value of another type changes nothing and wakes nobody.
  room.SetInt(kRoomFieldScore, stored, kSetModeQuiet);
  container.SetModified(false);
  log.clear();
  // The type is checked before anything else takes effect, so even kSetModeAlways neither notifies
  // nor marks the container.
  EXPECT_FALSE(room.SetFloat(kRoomFieldScore, 1.5f, kSetModeAlways));
  EXPECT_EQ(room.GetInt(kRoomFieldScore), stored);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(container.IsModified());
  // The handler goes out of scope before the container does, so the row gives up its pointer here.
  room.UnregisterEventHandler(&handler);
}

TEST(DataGroup, RegistrationOrderAndEventTypes) {
  TTestContainer container;
  TNarravelleObject room = container.CreateRoom();
  TLines log;
  TRecordingHandler a("a", &log);
  TRecordingHandler b("b", &log);
  TRecordingHandler other("other", &log);
  room.RegisterEventHandler(&a, kEventFieldChanged);
  room.RegisterEventHandler(&b, kEventFieldChanged);
  room.RegisterEventHandler(&a, kEventFieldChanged);
  // Registered for another event type, this handler must stay silent when a field changes.
  room.RegisterEventHandler(&other, 2);
  room.SetBool(kRoomFieldVisible, true, kSetModeAlways);
  // Registering a second time moves the handler to the end instead of adding it twice: a came
  // first, yet it is called once and after b.
  EXPECT_EQ(log, (TLines{"b:1:320", "a:1:320"}));

  log.clear();
  room.UnregisterEventHandler(&b);
  // Unregistering a handler that is no longer registered does nothing.
  room.UnregisterEventHandler(&b);
  room.SetBool(kRoomFieldVisible, false, kSetModeAlways);
  EXPECT_EQ(log, (TLines{"a:1:320"}));
  room.UnregisterEventHandler(&a);
  room.UnregisterEventHandler(&other);
}

TEST(DataGroup, HandlersMayChangeTheRegistrationsDuringTheWalk) {
  TTestContainer container;
  TNarravelleObject room = container.CreateRoom();
  TLines log;
  TRecordingHandler a("a", &log);
  TRecordingHandler b("b", &log);
  TRecordingHandler c("c", &log);
  auto change = [&] {
    log.clear();
    // The value is 1 each time, so only kSetModeAlways makes every call of this helper notify.
    room.SetInt(kRoomFieldScore, 1, kSetModeAlways);
  };

  // A handler unregisters itself: the walk goes on with the next one.
  a.reaction = [&](int32_t) { room.UnregisterEventHandler(&a); };
  room.RegisterEventHandler(&a, kEventFieldChanged);
  room.RegisterEventHandler(&b, kEventFieldChanged);
  change();
  EXPECT_EQ(log, (TLines{"a:1:321", "b:1:321"}));
  change();
  EXPECT_EQ(log, (TLines{"b:1:321"}));

  // A handler unregisters the next one, which is then not called; one it
  // registers waits for the next change.
  b.reaction = [&](int32_t) {
    // b removes c before its turn in the running walk. The handler a goes in behind b, but the
    // walk does not reach it until the next change.
    room.UnregisterEventHandler(&c);
    room.RegisterEventHandler(&a, kEventFieldChanged);
  };
  a.reaction = nullptr;
  room.RegisterEventHandler(&c, kEventFieldChanged);
  change();
  EXPECT_EQ(log, (TLines{"b:1:321"}));
  b.reaction = nullptr;
  change();
  EXPECT_EQ(log, (TLines{"b:1:321", "a:1:321"}));

  // A handler changes another field of the row: the nested notification
  // runs to its end before the outer walk goes on.
  a.reaction = [&](int32_t fieldId) {
    // The bool set below notifies this handler again with the other field. Without this test each
    // nested call would start another one without end.
    if (fieldId == kRoomFieldScore) {
      room.SetBool(kRoomFieldVisible, true, kSetModeAlways);
    }
  };
  // The order was b, a at this point. Taking b out and adding it again makes it a, b, which the
  // expected log below relies on.
  room.UnregisterEventHandler(&b);
  room.RegisterEventHandler(&b, kEventFieldChanged);
  change();
  // The handler a gets 321 and sets 320; that nested walk calls a and b, and only then does the
  // outer walk reach b with 321.
  EXPECT_EQ(log, (TLines{"a:1:321", "a:1:320", "b:1:320", "b:1:321"}));
  room.UnregisterEventHandler(&a);
  room.UnregisterEventHandler(&b);
}

TEST(DataGroup, AHandlerMayDeleteItsRowOrAnotherHandler) {
  TTestContainer container;
  TNarravelleObject room = container.CreateRoom();
  TLines log;
  TRecordingHandler first("first", &log);
  // Held by a unique_ptr so that it can be destroyed in the middle of a walk, while the others
  // live until the end of the test.
  auto second = std::make_unique<TRecordingHandler>("second", &log);
  TRecordingHandler third("third", &log);
  TRecordingHandler* doomed = second.get();
  // The first handler destroys the second, which unregisters on its way out.
  first.reaction = [&](int32_t) {
    // The row must drop the pointer before the handler is destroyed, or the walk would go on to an
    // object that no longer exists.
    room.UnregisterEventHandler(doomed);
    second.reset();
  };
  room.RegisterEventHandler(&first, kEventFieldChanged);
  room.RegisterEventHandler(doomed, kEventFieldChanged);
  room.RegisterEventHandler(&third, kEventFieldChanged);
  room.SetInt(kRoomFieldScore, 2, kSetModeAlways);
  EXPECT_EQ(log, (TLines{"first:1:321", "third:1:321"}));

  // The third deletes the row: nobody after it is called, nothing is touched.
  log.clear();
  // The reaction has done its work. Run again, it would pass on the pointer of the handler it
  // already destroyed.
  first.reaction = nullptr;
  third.reaction = [&](int32_t) { room.Delete(); };
  TRecordingHandler fourth("fourth", &log);
  room.RegisterEventHandler(&fourth, kEventFieldChanged);
  room.SetInt(kRoomFieldScore, 3, kSetModeAlways);
  EXPECT_EQ(log, (TLines{"first:1:321", "third:1:321"}));
  // The object notices that its row is gone and reports itself as empty, although the deletion
  // happened inside its own SetInt.
  EXPECT_TRUE(room.IsEmpty());
  EXPECT_EQ(container.GetObjectCount(kRoomsTable), 0);
}

TEST(DataGroup, ObsoleteValuesLiveOnlyDuringAnUpdate) {
  TTestContainer container;
  TNarravelleObject before = container.CreateRoom();

  // Reading an older file: rooms built from now on have the old field, the
  // existing one gets it only from CreateObsoleteValues.
  container.SetupTableDescriptions(kOldNameUntil - 10);
  TNarravelleObject during = container.CreateRoom();
  {
    TLogCapture log;
    // The schema knows the field, but this row has no storage for it, so the set fails.
    EXPECT_FALSE(before.SetString(kRoomFieldOldName, "old", kSetModeAlways));
    EXPECT_EQ(before.GetString(kRoomFieldOldName), "");
    // The single warning comes from the read: the same read alone gives it again further down, so
    // the failed set logs no warning.
    EXPECT_EQ(log.Warnings(), (TLines{"TDataGroup::GetValue: empty field"}));
    EXPECT_EQ(log.Messages(), (TLines{"value for string is NULL"}));
  }
  EXPECT_TRUE(during.SetString(kRoomFieldOldName, "kept", kSetModeQuiet));
  container.CreateObsoleteValues();
  // The room without storage now accepts the old field, while the other room keeps the text it
  // already had.
  EXPECT_TRUE(before.SetString(kRoomFieldOldName, "old", kSetModeQuiet));
  EXPECT_EQ(before.GetString(kRoomFieldOldName), "old");
  EXPECT_EQ(during.GetString(kRoomFieldOldName), "kept");
  // Current fields are untouched by the old schema.
  EXPECT_TRUE(before.SetInt(kRoomFieldScore, 8, kSetModeQuiet));

  // Dropping the values while the old schema is still set up.
  before.GetDataGroup()->DeleteObsoleteValues();
  {
    TLogCapture log;
    EXPECT_EQ(before.GetString(kRoomFieldOldName), "");
    // The field is still part of the schema, so the warning speaks of an empty field and not of an
    // invalid one.
    EXPECT_EQ(log.Warnings(), (TLines{"TDataGroup::GetValue: empty field"}));
  }

  // Back at the current version the old field is gone; dropping the blocks
  // afterwards still frees their texts (the leak checker watches this).
  container.SetupTableDescriptions(kCurrentVersion);
  // The schema goes back first, so the values have to be freed without the help of the old field's
  // description.
  container.DeleteObsoleteValues();
  EXPECT_FALSE(during.GetDataGroup()->HasObsoleteValues());
  EXPECT_EQ(during.GetInt(kRoomFieldScore), kNewRoomScore);
  EXPECT_EQ(before.GetInt(kRoomFieldScore), 8);
  TLogCapture log;
  EXPECT_FALSE(during.SetString(kRoomFieldOldName, "x", kSetModeAlways));
  // With the current schema the field itself is unknown, which gives a different warning from the
  // one for missing storage.
  EXPECT_EQ(log.Warnings(), (TLines{"Tried to access invalid field. Field T337 (id: 337) does not exist in table "
                                    "T311 (id: 311)."}));
}

TEST(DataGroup, WrongFieldsWarnAndReadTheFallback) {
  TTestContainer container;
  TNarravelleObject room = container.CreateRoom();
  TNarravelleObject notes = container.CreateObject(kNotesTable, TNarravelleObject(), -1);
  TLogCapture log;
  // An item field asked of a room gives two warnings, one for the foreign field and one for the
  // failed lookup, and the read falls back to 0.
  EXPECT_EQ(room.GetInt(kItemFieldCount), 0);
  // The title does belong to the room but is no int, so only the failed lookup is reported.
  EXPECT_EQ(room.GetInt(kRoomFieldTitle), 0);
  EXPECT_EQ(notes.GetInt(kRoomFieldScore), 0);
  // An id of -1 has no tag name, which leaves the name blank in both warnings.
  EXPECT_EQ(room.GetInt(-1), 0);
  EXPECT_EQ(room.GetInt(744), 0);
  EXPECT_EQ(log.Warnings(),
            (TLines{"Tried to access invalid field. Field T352 (id: 352) does not exist in table T311 (id: 311).",
                    "TDataGroup::GetValue: Cannot find field in object: T352",
                    "TDataGroup::GetValue: Cannot find field in object: T322",
                    "Tried to access invalid field. Field T321 (id: 321) does not exist in table T371 (id: 371).",
                    "TDataGroup::GetValue: Cannot find field in object: T321",
                    "Tried to access invalid field. Field  (id: -1) does not exist in table T311 (id: 311).",
                    "TDataGroup::GetValue: Cannot find field in object: ",
                    "Tried to access invalid field. Field T744 (id: 744) does not exist in table T311 (id: 311).",
                    "TDataGroup::GetValue: Cannot find field in object: T744"}));
  // Five reads give five messages, whether a read caused one warning or two.
  EXPECT_EQ(log.Messages(), TLines(5, "value for int is NULL"));
}

TEST(DataGroup, ResetKeepsIdentityAndFieldsOutsideTheSelection) {
  TTestContainer container;
  TNarravelleObject game = container.GetGameObject();
  TNarravelleObject room = container.CreateRoom();
  TLines log;
  TRecordingHandler handler("h", &log);
  game.RegisterEventHandler(&handler, kEventFieldChanged);
  game.SetName("My game");
  game.SetString(kGameFieldTitle, "Title", kSetModeQuiet);
  game.SetInt(kGameFieldCounter, 5, kSetModeQuiet);
  game.SetInt(kGameFieldSavedCounter, 6, kSetModeQuiet);
  game.SetLink(kGameFieldCurrentRoom, room, false);

  container.Clear();
  // Clear resets the game object in place: id and sort index stay, while the name returns to
  // "Unnamed".
  EXPECT_EQ(game.GetId(), kGameObjectId);
  EXPECT_EQ(game.GetSortIndex(), 1);
  EXPECT_EQ(game.GetName(), "Unnamed");
  EXPECT_EQ(game.GetString(kGameFieldTitle), "");
  // The counter goes to -1, not to 0. The saved counter lies outside the selection that Clear uses
  // and keeps its 6.
  EXPECT_EQ(game.GetInt(kGameFieldCounter), -1);
  EXPECT_EQ(game.GetInt(kGameFieldSavedCounter), 6);
  EXPECT_TRUE(game.GetLinkedObject(kGameFieldCurrentRoom).IsEmpty());
  // The link's record has to go together with the field's value, or the list would describe a link
  // that no longer exists.
  EXPECT_TRUE(container.GetLinkRecordList().empty());
  game.SetInt(kGameFieldCounter, 1, kSetModeAlways);
  // The handler was registered before Clear and never removed by the test. Its silence after a
  // kSetModeAlways change shows that the reset drops registrations as well.
  EXPECT_TRUE(log.empty());

  // A point resets to (-1, -1), unlike a new one.
  room = container.CreateRoom();
  EXPECT_EQ(room.GetPoint(kRoomFieldEntry), TPoint(0, 0));
  // Reset takes its fields from the selection in the description, so this call must come first.
  // With all three flags false, the point, rectangle and score checked below are reset.
  RoomsDescription().SelectFields(false, false, false);
  room.GetDataGroup()->Reset();
  EXPECT_EQ(room.GetPoint(kRoomFieldEntry), TPoint(-1, -1));
  EXPECT_EQ(room.GetRect(kRoomFieldBounds), TRect(-1, -1, -1, -1));
  EXPECT_EQ(room.GetInt(kRoomFieldScore), -1);
}

TEST(DataGroup, WriteGivesOneRecordInFieldOrder) {
  TTestContainer container;
  TTable* rooms = nullptr;
  ASSERT_TRUE(container.GetTable(kRoomsTable, rooms));
  TNarravelleObject room(rooms->AddReadObject(5));
  // These arguments come back in the start tag: 5 as T13, 3 as T14, -1 as T55, and the name,
  // escaped, as T12.
  room.GetDataGroup()->SetIdentity(5, 3, -1, "A&B");
  room.SetBool(kRoomFieldVisible, true, kSetModeQuiet);
  // The item appears in the room's record only as the one T15 entry under T335; its own data is
  // not written there.
  container.CreateItem(room);

  // The selection decides what Write puts out, so it has to be made before the call.
  RoomsDescription().SelectFields(false, false, true);
  TXMLStringWriter writer;
  EXPECT_TRUE(room.GetDataGroup()->Write(writer));
  // Simple values are attributes of the start tag, even T338, whose number is higher than those of
  // the child elements below. The children follow by ascending number, and one without content
  // still has a start and an end tag on separate lines.
  const TLines lines = {
      "<T311 T12=\"A&amp;B\" T13=\"5\" T14=\"3\" T55=\"-1\" T320=\"T\" T321=\"-1\" T322=\"\" T323=\"\" "
      "T324=\"-1.000000\" T338=\"-1\">",
      "\t<T325>",
      "\t</T325>",
      "\t<T326>",
      "\t</T326>",
      "\t<T327>",
      "\t</T327>",
      "\t<T328>",
      "\t</T328>",
      "\t<T329>",
      "\t</T329>",
      "\t<T330>",
      "\t</T330>",
      "\t<T331>",
      "\t</T331>",
      "\t<T332 T1=\"0\" T2=\"0\"/>",
      "\t<T333 T3=\"0\" T4=\"0\" T5=\"-1\" T6=\"-1\"/>",
      "\t<T334 T12=\"\" T32=\"-1\" T7=\"\" T50=\"-1\">",
      "\t\t<T8 T1=\"0\" T2=\"0\"/>",
      "\t</T334>",
      "\t<T335>",
      "\t\t<T15 T21=\"T\" T13=\"0\" T19=\"1\" T36=\"F\"/>",
      "\t</T335>",
      "\t<T336 T21=\"F\" T13=\"-1\" T19=\"-1\" T36=\"F\"/>",
      "\t<T339>",
      "\t</T339>",
      "\t<T340 T21=\"F\" T13=\"-1\" T19=\"-1\" T36=\"F\"/>",
      "</T311>"};
  std::string expected = kDeclaration;
  for (const std::string& line : lines) {
    expected += line + "\r\n";
  }
  EXPECT_EQ(Text(writer.GetBuffer()), expected);

  // A record without fields still has a start and an end tag.
  TNarravelleObject note = container.CreateObject(kNotesTable, TNarravelleObject(), -1);
  // The selection belongs to one table's description, so the notes need their own even though the
  // rooms' was just made.
  NotesDescription().SelectFields(false, false, true);
  TXMLStringWriter noteWriter;
  note.GetDataGroup()->Write(noteWriter);
  EXPECT_EQ(Text(noteWriter.GetBuffer()),
            kDeclaration + "<T371 T12=\"Unnamed\" T13=\"0\" T14=\"0\" T55=\"-1\">\r\n</T371>\r\n");
}
