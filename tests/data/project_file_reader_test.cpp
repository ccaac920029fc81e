// How the reader gets at a document's text: chunk framing, the scramble, the
// parse steps, early stops, damaged storage and refused outside resources;
// loading from disk and from container entries, and the two-step load.
#include "data/project_file_reader.h"

#include "data/composed_file.h"
#include "data/composed_file_manager.h"
#include "data/file.h"
#include "data/load_save_progress_event.h"
#include "data/load_stop.h"
#include "data/memory_buffer.h"
#include "data/narravelle.h"
#include "data/player_settings.h"
#include "data/signal_slot.h"
#include "data/xml_names.h"
#include "support/container_bytes.h"
#include "support/container_documents.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "test_documents.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

TBytes ToBytes(const std::string& text) { return TBytes(text.begin(), text.end()); }

// compressBound gives the worst-case packed size, so compress cannot run out of room. It then
// overwrites length with the size really used, and the buffer is cut down to that.
TBytes Deflate(const uint8_t* data, size_t n) {
  uLongf length = compressBound(uLong(n));
  TBytes packed(length);
  EXPECT_EQ(compress(packed.data(), &length, data, uLong(n)), Z_OK);
  packed.resize(length);
  return packed;
}

// One chunk as the container writer frames it: raw size, packed size, bytes.
void AppendChunk(TBytes& out, uint32_t rawSize, const TBytes& packed, const wxString& password) {
  // The raw size is written as given and never checked against packed, which lets the tests build
  // heads that lie about what follows.
  PutBE(out, rawSize);
  PutBE(out, uint32_t(packed.size()));
  // ScrambleData works in place, so it gets a copy; callers pass the same packed bytes to several
  // chunks. Only these bytes are scrambled, the two sizes before them stay readable, and each
  // chunk is scrambled on its own.
  TBytes bytes = packed;
  ScrambleData(bytes.data(), bytes.size(), password);
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// The mark has the shape of a chunk head, 8 bytes, with kChunkEndMark in place of the raw size and
// no bytes after it.
void AppendEndMark(TBytes& out) {
  PutBE(out, kChunkEndMark);
  PutBE(out, 0);
}

// The text in chunks of at most chunkSize raw bytes, closed by the end mark.
TBytes Chunked(const TBytes& text, const wxString& password, size_t chunkSize = 2 * 1024 * 1024) {
  TBytes out;
  // Each piece is deflated separately, so each chunk can be unpacked without the others. A text of
  // a little over 300000 bytes in steps of 70000 gives four full chunks and a shorter fifth; an
  // empty text gives the end mark alone.
  for (size_t at = 0; at < text.size(); at += chunkSize) {
    size_t n = std::min(chunkSize, text.size() - at);
    AppendChunk(out, uint32_t(n), Deflate(text.data() + at, n), password);
  }
  AppendEndMark(out);
  return out;
}

// Scrambles the text as one run without any framing, the form for an entry with
// kEntryFlagScrambled alone. The parameter is taken by value, so the caller's text stays readable.
TBytes Scrambled(TBytes bytes, const wxString& password) {
  ScrambleData(bytes.data(), bytes.size(), password);
  return bytes;
}

// A document of numbered records with texts that need entities, about size bytes.
std::string MakeDocument(size_t size) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<T100 T17=\"154\">\r\n";
  // The size is tested before each record, so the text ends up to one record plus the closing tag
  // past it. The opening lines take 75 bytes, so MakeDocument(100) holds exactly one record. A
  // record gives four handler events: T101 and T8 each start and end.
  for (int i = 0; text.size() < size; ++i) {
    text += "\t<T101 T12=\"r" + std::to_string(i) + " &amp; &lt;&quot;&gt;\" T13=\"" + std::to_string(i) +
            "\"><T8 T1=\"" + std::to_string(i % 97) + "\"/></T101>\r\n";
  }
  return text + "</T100>\r\n";
}

// Records the elements it is given: "<name" with "name=value" attributes, and
// "/name"; and every name that came with another id than its own.
class TRecordingHandler : public TXMLElementHandler {
 public:
  void OnStartElement(const char* name, int32_t nameId, const TXMLAttributes& attributes) override {
    CheckId(name, nameId);
    std::string line = std::string("<") + name;
    for (int i = 0; i < attributes.GetCount(); ++i) {
      CheckId(attributes.GetName(i), attributes.GetNameId(i));
      line += std::string(" ") + attributes.GetName(i) + "=" +
              std::string(attributes.GetValueBegin(i), attributes.GetValueEnd(i));
    }
    m_events.push_back(line);
    // The count is tested at start elements only. If the event that reaches m_finishAt is an end
    // element, the handler finishes at the next start instead. A negative m_finishAt never
    // finishes.
    if (m_finishAt >= 0 && int(m_events.size()) >= m_finishAt) m_finished = true;
  }
  void OnEndElement(const char* name, int32_t nameId) override {
    CheckId(name, nameId);
    m_events.push_back(std::string("/") + name);
  }
  bool IsFinished() const override { return m_finished; }

  void FinishAfter(int events) { m_finishAt = events; }
  const std::vector<std::string>& Events() const { return m_events; }
  const std::vector<std::string>& WrongIds() const { return m_wrongIds; }

 private:
  // GetXMLNameId is the yardstick for the id the reader passes along. Mismatches are collected
  // rather than asserted here, since a large document calls this several times per record and
  // would flood the output.
  void CheckId(const char* name, int32_t id) {
    if (id != GetXMLNameId(name)) {
      m_wrongIds.push_back(std::string(name) + "=" + std::to_string(id));
    }
  }

  std::vector<std::string> m_events;
  std::vector<std::string> m_wrongIds;
  int m_finishAt = -1;
  bool m_finished = false;
};

// ReadBytes fills this by position. Three members have the same type, so a changed order would
// still compile and silently swap events, errors and wrong ids.
struct TReadResult {
  bool ok;
  std::vector<std::string> events;
  std::vector<std::string> errors;
  std::vector<std::string> wrongIds;
};

// Stores the bytes as a file of their own and reads it through a fresh handler. Each call
// overwrites the same file, so a test can call this repeatedly with one directory. A finishAfter
// of -1 reads to the end.
TReadResult ReadBytes(const TTempDir& dir, const TBytes& bytes, uint32_t flags, const wxString& password,
                      uint32_t parseStep = kProjectParseStep, int finishAfter = -1) {
  std::string path = dir.File("document.ned");
  WriteFileBytes(path, bytes);
  TNedFile file;
  // The ASSERT macros return without a value and so cannot be used in a function that returns a
  // result.
  EXPECT_TRUE(file.Open(wxFileName(path)));
  // The file on disk holds nothing but the stored bytes, so the storage form has to be told to the
  // reader by hand.
  file.SetFlags(flags);
  TRecordingHandler handler;
  handler.FinishAfter(finishAfter);
  // The capture starts after the file is opened, so the errors returned belong to the read alone.
  TLogCapture log;
  bool ok = ReadProjectDocument(file, password, parseStep, handler);
  return {ok, handler.Events(), log.Errors(), handler.WrongIds()};
}

}  // namespace

TEST(ProjectDocument, EveryStorageFormGivesTheSameElements) {
  TTempDir dir;
  // More than 2 MiB, so the default chunk size gives two chunks. At roughly 75 bytes a record this
  // makes over 30000 records and about 130000 events, which is where the bound of 100000 below
  // comes from.
  TBytes text = ToBytes(MakeDocument(2 * 1024 * 1024 + 333333));
  TReadResult plain = ReadBytes(dir, text, 0, "");
  ASSERT_TRUE(plain.ok);
  ASSERT_GT(plain.events.size(), 100000u);
  // The entities must arrive decoded: &amp; &lt;&quot;&gt; in the text becomes & <"> in the value.
  EXPECT_EQ(plain.events[1], "<T101 T12=r0 & <\"> T13=0");
  EXPECT_EQ(plain.events.back(), "/T100");

  // The same password goes to every case below, also to the one whose flags lack
  // kEntryFlagScrambled, where it must have no effect.
  const wxString password = "PW42";
  struct TCase {
    const char* name;
    TBytes stored;
    uint32_t flags;
    uint32_t parseStep;
  };
  const TCase cases[] = {
      {"scrambled", Scrambled(text, password), kEntryFlagScrambled, kProjectParseStep},
      {"scrambled, start step", Scrambled(text, password), kEntryFlagScrambled, kProjectStartParseStep},
      {"chunked", Chunked(text, ""), kEntryFlagChunked, kProjectParseStep},
      {"chunked and scrambled", Chunked(text, password), kEntryFlagChunked | kEntryFlagScrambled, kProjectParseStep},
      {"small chunks, start step", Chunked(text, password, 70000), kEntryFlagChunked | kEntryFlagScrambled,
       kProjectStartParseStep},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TReadResult result = ReadBytes(dir, c.stored, c.flags, password, c.parseStep);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.errors.empty());
    // The unscrambled, unchunked read is the reference, so an element lost or doubled where a
    // chunk or a parse step ends shows up as a difference.
    EXPECT_EQ(result.events, plain.events);
    EXPECT_TRUE(result.wrongIds.empty());
  }
}

TEST(ProjectDocument, EveryNameComesWithItsOwnId) {
  // Registered and unknown names, names that only look like ids, and more
  // distinct names than the reader remembers, each many times, read in steps
  // that cut through elements.
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<T100 T17=\"154\">\n";
  // None of these may be T13 or Bar: the loop below adds those attributes next to one named after
  // the element, and a repeated attribute makes the XML malformed.
  const char* const names[] = {"T12", "T101", "T1", "Foo", "T0", "T012", "T1000000000", "T12x", "t12", "T"};
  for (int round = 0; round < 3; ++round) {
    for (const char* name : names) {
      text += std::string("<") + name + " T13=\"1\" " + name + "=\"2\" Bar=\"3\"><T8/></" + name + ">\n";
    }
    for (int i = 0; i < 1200; ++i) {
      // Even numbers give T0, T2 and so on, odd ones N1, N3 and so on: 1200 distinct names a
      // round, the same ones in each round, so names come back after many others have passed.
      const std::string name = (i % 2 == 0 ? "T" : "N") + std::to_string(i);
      text += "<" + name + " " + name + "=\"" + std::to_string(i) + "\"/>\n";
    }
  }
  text += "</T100>\n";
  TTempDir dir;
  TReadResult result = ReadBytes(dir, ToBytes(text), 0, "", 1000);
  ASSERT_TRUE(result.ok);
  // Each listed name gives four events, its own start and end and those of the T8 inside; each
  // numbered element gives two. That is 3 * (40 + 2400) plus two for the root, 7322 in all.
  EXPECT_EQ(result.events.size(), 3u * (4 * std::size(names) + 2 * 1200) + 2);
  EXPECT_EQ(result.events[1], "<T12 T13=1 T12=2 Bar=3");
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(result.wrongIds.empty()) << result.wrongIds.front();
}

TEST(ProjectDocument, DamagedStorageIsRefusedWithItsMessage) {
  TTempDir dir;
  const wxString password = "PW42";
  TBytes text = ToBytes(MakeDocument(3000));
  TBytes packed = Deflate(text.data(), text.size());
  const std::string corrupt = "Failed to uncompress buffer of project file. File is corrupt.";

  // Builds a document of a single chunk whose raw size is free to differ from what the packed
  // bytes hold.
  auto chunk = [&](uint32_t rawSize, const TBytes& bytes, bool endMark) {
    TBytes out;
    AppendChunk(out, rawSize, bytes, password);
    if (endMark) AppendEndMark(out);
    return out;
  };
  // Built without an end mark so that the ten bytes cut off next are packed bytes. The head still
  // promises the full packed size.
  TBytes shortRead = chunk(uint32_t(text.size()), packed, false);
  shortRead.resize(shortRead.size() - 10);

  struct TCase {
    const char* name;
    TBytes stored;
    std::vector<std::string> errors;
  };
  // The last two cases miss the true size by one byte. One byte too many still unpacks, and only
  // the comparison of sizes refuses it, with one message. One byte too few leaves the unpacking
  // without room, so the buffer reports its own failure first and the reader's message follows.
  const TCase cases[] = {
      {"short chunk",
       shortRead,
       {"Invalid chunk size, expected chunk size is " + std::to_string(packed.size()) + ", read chunk size is " +
        std::to_string(packed.size() - 10) + ". File is corrupt."}},
      // A stream whose raw size claims 1 GiB is refused before anything is reserved.
      {"raw size above the cap", chunk(0x40000000, packed, true), {corrupt}},
      {"inflates to less than the raw size", chunk(uint32_t(text.size()) + 1, packed, true), {corrupt}},
      {"inflates to more than the raw size",
       chunk(uint32_t(text.size()) - 1, packed, true),
       {"TMemoryBuffer::Deompress failed (srclen: " + std::to_string(packed.size()) +
            ", destlen: " + std::to_string(text.size() - 1) + ")",
        corrupt}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TReadResult result = ReadBytes(dir, c.stored, kEntryFlagChunked | kEntryFlagScrambled, password);
    EXPECT_FALSE(result.ok);
    // The whole list is compared, so an extra message or another order fails as well.
    EXPECT_EQ(result.errors, c.errors);
  }
}

TEST(ProjectDocument, UnpackedSizeIsBoundedBeforeAnythingIsUnpacked) {
  EXPECT_EQ(GetMaxUnpackedProjectSize(), 512u * 1024 * 1024);
  TTempDir dir;
  const TBytes text = ToBytes(MakeDocument(300000));
  const TBytes stored = Chunked(text, "", 70000);
  // The limit outlives a single read and would carry over into other tests. The destructor puts
  // the default back however this test ends.
  struct TRestoreLimit {
    ~TRestoreLimit() { SetMaxUnpackedProjectSize(kDefaultMaxUnpackedProjectSize); }
  } restore;
  const std::string refused = "The project file unpacks to more than " + std::to_string(text.size() - 1) +
                              " bytes, the most a project may take.";
  // The limit itself is still allowed: a text of exactly that many bytes loads, and with the limit
  // one byte lower the same text is refused.
  for (uint64_t limit : {uint64_t(text.size()), uint64_t(text.size() - 1)}) {
    SCOPED_TRACE(limit);
    SetMaxUnpackedProjectSize(limit);
    const bool fits = limit == text.size();
    TReadResult result = ReadBytes(dir, stored, kEntryFlagChunked, "");
    EXPECT_EQ(result.ok, fits);
    EXPECT_EQ(result.errors, fits ? std::vector<std::string>{} : std::vector<std::string>{refused});
    // A refused document hands over no element at all.
    EXPECT_EQ(result.events.empty(), !fits);
  }

  // A few packed bytes claiming 64 MiB each: refused from the chunk heads alone.
  SetMaxUnpackedProjectSize(kDefaultMaxUnpackedProjectSize);
  TBytes bomb;
  const TBytes spaces(kMaxRawChunkSize, ' ');
  const TBytes packed = Deflate(spaces.data(), spaces.size());
  // Nine chunks of 64 MiB claim 576 MiB, past the limit of 512 MiB. Eight would add up to exactly
  // the limit and be accepted, and no chunk alone exceeds it, so only the running total can refuse
  // this.
  for (int i = 0; i < 9; ++i) {
    AppendChunk(bomb, kMaxRawChunkSize, packed, "");
  }
  AppendEndMark(bomb);
  TReadResult result = ReadBytes(dir, bomb, kEntryFlagChunked, "");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.errors, std::vector<std::string>{"The project file unpacks to more than 536870912 bytes, the "
                                                    "most a project may take."});
}

TEST(ProjectDocument, DamagedTextFailsTheParse) {
  TTempDir dir;
  std::string text = MakeDocument(3000);
  // The push parser never sees an end; only finishing the document tells
  // that it is cut short.
  const std::string cases[] = {text.substr(0, 2000), MakeDocument(100) + "<T100/>", ""};
  // The cases are a text cut off in the middle, a complete document followed by a second root
  // element, and no text at all.
  for (const std::string& stored : cases) {
    SCOPED_TRACE(stored.size());
    TReadResult result = ReadBytes(dir, ToBytes(stored), 0, "");
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(result.errors.size(), 2u);
    EXPECT_EQ(result.errors[0], "Failed to parse xml of project file. File is corrupt.");
    // rfind from position 0 can match only at the start, so this checks the prefix. The rest of
    // the line is the parser's own wording and is left open.
    EXPECT_EQ(result.errors[1].rfind("xmlParseChunk: line ", 0), 0u) << result.errors[1];
  }
}

TEST(ProjectDocument, FinishedHandlerStopsTheRead) {
  TTempDir dir;
  // Everything after the first record is never looked at, not even the
  // damaged rest of the text or the missing end mark.
  std::string text = MakeDocument(200000);
  // Cuts the text somewhere among the records, so that it has no closing tag even before the
  // garbage is added.
  text.resize(150000);
  text += "<<garbage";
  for (uint32_t step : {kProjectStartParseStep, kProjectParseStep}) {
    SCOPED_TRACE(step);
    TBytes stored = Chunked(ToBytes(text), "", 40000);
    // Takes off the end mark, which is two 4-byte numbers.
    stored.resize(stored.size() - 8);
    // The third event is the start of T8 inside the first record, after T100 and T101. It is a
    // start element, so the handler finishes right there.
    TReadResult result = ReadBytes(dir, stored, kEntryFlagChunked, "", step, 3);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.errors.empty());
    // The end of T8 follows at once in the same parse step. Exactly three events means that
    // nothing more is handed over once the handler has finished, even within a step.
    EXPECT_EQ(result.events.size(), 3u);
  }
}

TEST(ProjectDocument, ExternalEntitiesAreRefusedUnread) {
  TTempDir dir;
  // The outside file holds a record; had it been read, the record would appear.
  std::string outside = dir.File("outside.xml");
  WriteFileBytes(outside, ToBytes("<T101 T13=\"66\"/>"));
  WriteFileBytes(dir.File("outside.dtd"), ToBytes("<!ENTITY ext SYSTEM \"outside.xml\">"));
  struct TCase {
    std::string document;
    bool refused;
  };
  // The first document names the outside file in an entity, the second reaches it through a
  // parameter entity. The third only has an external subset, and without standalone="yes" such a
  // document stays well formed when it refers to an entity the parser has not seen declared.
  const TCase cases[] = {
      {"<?xml version=\"1.0\"?><!DOCTYPE T100 [<!ENTITY ext SYSTEM \"file://" + outside +
           "\">]><T100 T17=\"154\">&ext;</T100>",
       true},
      {"<?xml version=\"1.0\"?><!DOCTYPE T100 [<!ENTITY % pe SYSTEM \"file://" + dir.File("outside.dtd") +
           "\"> %pe;]><T100 T17=\"154\">&ext;</T100>",
       true},
      // The outside DTD is never loaded, so the entity stays unknown and adds nothing.
      {"<?xml version=\"1.0\"?><!DOCTYPE T100 SYSTEM \"file://" + dir.File("outside.dtd") +
           "\"><T100 T17=\"154\">&ext;</T100>",
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.document);
    TReadResult result = ReadBytes(dir, ToBytes(c.document), 0, "");
    EXPECT_EQ(result.ok, !c.refused);
    // This holds for the accepted document too: succeeding must not mean that the outside record
    // was read.
    for (const std::string& event : result.events) EXPECT_EQ(event.find("T101"), std::string::npos);
    if (c.refused) {
      ASSERT_FALSE(result.errors.empty());
      EXPECT_EQ(result.errors[0], "Failed to parse xml of project file. File is corrupt.");
    }
  }
}

namespace {

using namespace test_container;

// A project of many filled rooms, so that its document passes minimumSize.
std::string MakeLargeProject(TTestContainer& container, size_t minimumSize) {
  FillExampleProject(container);
  const wxString title(wxUniChar('x'), 600);
  TObjectList rooms;
  // Fetched before rooms are added. The new rooms link to entries 0 and 1, so the example project
  // must have at least two rooms.
  container.GetObjects(kRoomsTable, rooms, false);
  std::string text = SaveDocument(container, false);
  // Dividing by 1500 while a room takes about 2 KB asks for more rooms than needed, so one round
  // usually does. For 2 MiB that is about 1400 rooms. The text is saved again afterwards, and its
  // real size decides whether another round follows.
  while (text.size() < minimumSize) {
    // A room with its item takes about 2 KB of text.
    for (size_t i = 0; i < (minimumSize - text.size()) / 1500 + 1; ++i) {
      TNarravelleObject room = container.CreateRoom();
      FillRoomValues(room);
      room.SetString(kRoomFieldTitle, title + wxString::Format("%d", int(i)), kSetModeQuiet);
      room.SetLink(kRoomFieldExit, rooms[0], false);
      container.CreateItem(room).SetLink(kItemFieldTarget, rooms[1], false);
    }
    text = SaveDocument(container, false);
  }
  return text;
}

// Records the loading-progress messages and the progress events.
class TProgressRecorder : public TSignalSlot, public wxEvtHandler {
 public:
  TProgressRecorder() {
    Bind(EVT_LOAD_SAVE_PROGRESS, [this](LoadSaveProgressEvent& event) {
      EXPECT_EQ(event.GetName(), "ProgressLoad%s");
      EXPECT_EQ(event.GetMarker(), 1);
      steps.push_back(event.GetStep());
    });
  }
  void HandleSignal(const TSignalMessage& message, TSignalMessage& reply) override {
    reply.id = 0;
    messages.push_back({message.id, message.param0, message.param1});
  }
  // Handles the queued events; each call of ProcessPendingEvents takes one.
  void HandleQueuedEvents() {
    // wxEvtHandler creates its list of pending events only when the first one is queued, so the
    // pointer is null until then.
    while (m_pendingEvents != nullptr && !m_pendingEvents->IsEmpty()) {
      ProcessPendingEvents();
    }
  }
  void Clear() {
    // Events still waiting are handled first. Otherwise they would land in steps after it was
    // emptied and be counted for the next load.
    HandleQueuedEvents();
    messages.clear();
    steps.clear();
  }

  std::vector<std::array<int32_t, 3>> messages;
  std::vector<int32_t> steps;
};

}  // namespace

TEST(ProjectFileReader, LoadsTheSameProjectFromDiskAndFromContainerEntries) {
  TTempDir dir;
  TTestContainer saved;
  // The container stays filled after saving and is what every loaded copy is compared with below.
  const std::string text = MakeLargeProject(saved, 2 * 1024 * 1024 + 1);
  const std::string projectPath = WriteDocument(dir.File("project.ned"), text);

  const wxString password = "PW42";
  TComposedFile built;
  built.Init(-1, kContainerSavegame, true);
  std::vector<wxFileName> codes;
  // The same file goes in three times, once for each storage form. AddFile hands back a code for
  // each, which Load later takes in place of a path.
  for (uint32_t flags : {kEntryFlagScrambled, kEntryFlagChunked, kEntryFlagChunked | kEntryFlagScrambled}) {
    wxFileName code;
    ASSERT_TRUE(built.AddFile(wxFileName(projectPath), code, flags, false));
    codes.push_back(code);
  }
  const std::string containerPath = dir.File("game.dat");
  ASSERT_TRUE(built.Write(wxFileName(containerPath), password));
  // Load is given only a code and a password, so the container must already be open in the
  // manager.
  ASSERT_TRUE(TComposedFileManager::OpenSavegameContainer(wxFileName(containerPath), password));

  std::vector<wxFileName> names = {wxFileName(projectPath)};
  names.insert(names.end(), codes.begin(), codes.end());
  for (const wxFileName& name : names) {
    SCOPED_TRACE(name.GetFullPath());
    // A fresh container for each name, so nothing left from the previous load can hide a part that
    // was not read.
    TTestContainer loaded;
    TLogCapture log;
    ASSERT_TRUE(loaded.Load(name, password, false, kLoadFull, nullptr, nullptr, nullptr));
    EXPECT_TRUE(log.Errors().empty());
    ExpectSameContents(saved, loaded, false);
  }
}

TEST(ProjectFileReader, StorageErrorsFailTheLoadWithTheirMessage) {
  TTestContainer source;
  FillExampleProject(source);
  const std::string text = SaveDocument(source, false);
  const wxString password = "PW42";
  TBytes chunk;
  AppendChunk(chunk, uint32_t(text.size()), Deflate(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
              password);
  TBytes shortHead = chunk;
  // Five bytes of an 8-byte head after a complete good chunk: the first chunk reads well, and the
  // failure comes at the second head.
  shortHead.insert(shortHead.end(), {0, 0, 1, 0, 0});
  TBytes oversized;
  PutBE(oversized, uint32_t(text.size()));
  // One byte above 2 MiB. No packed bytes follow, so the expected message can come only from
  // checking the head.
  PutBE(oversized, 2097153);
  TBytes whole = chunk;
  AppendEndMark(whole);

  struct TCase {
    const char* name;
    TBytes stored;
    wxString loadPassword;
    std::vector<std::string> errors;
  };
  const TCase cases[] = {
      {"packed chunk above 2 MiB",
       oversized,
       password,
       {"Invalid chunk size, compressed chunk size is 2097153, maximum chunk size is 2097152. File is corrupt."}},
      {"short chunk head", shortHead, password, {"Invalid chunk, file is corrupt."}},
      {"missing end mark", chunk, password, {}},
      {"wrong password",
       whole,
       "WRONG",
       {"TMemoryBuffer::Deompress failed", "Failed to uncompress buffer of project file. File is corrupt."}},
  };
  TTempDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string containerPath = dir.File("game.dat");
    const uint32_t size = uint32_t(c.stored.size());
    // The container is put together by hand, with the damaged bytes as the contents of its single
    // entry.
    WriteFileBytes(containerPath, MakeContainerBytes(1, {{0, size, size, kEntryFlagChunked | kEntryFlagScrambled}},
                                                     password, c.stored));
    // Opened with the right password in every case. Only Load gets the password of the case, so a
    // wrong one shows up when the entry is read and not earlier.
    ASSERT_TRUE(TComposedFileManager::OpenSavegameContainer(wxFileName(containerPath), password));
    const wxFileName code("project.ned#g#-01#00000#");
    TTestContainer container;
    TLogCapture log;
    EXPECT_FALSE(container.Load(code, c.loadPassword, false, kLoadFull, nullptr, nullptr, nullptr));
    std::vector<std::string> errors = log.Errors();
    // Load adds one line of its own after the reader's messages. A missing end mark has no message
    // from the reader, so there that line stands alone.
    ASSERT_EQ(errors.size(), c.errors.size() + 1);
    for (size_t i = 0; i < c.errors.size(); ++i) {
      // The buffer's own message goes on with sizes zlib reports.
      EXPECT_EQ(errors[i].substr(0, c.errors[i].size()), c.errors[i]);
    }
    EXPECT_EQ(errors.back(), "Failed to load ned file " + code.GetFullPath());
  }
}

TEST(ProjectFileReader, StartLoadThenRestLoadAsThePlayerDoes) {
  TTempDir dir;
  TReaderContainer saved;
  FillExampleProject(saved);
  const wxFileName path(WriteDocument(dir.File("project.ned"), SaveDocument(saved, false)));

  TReaderContainer container;
  TProgressRecorder progress;
  // Starts at a value that is no version, so the check after the load proves that Load filled it
  // in.
  int32_t version = -1;
  // The recorder is passed twice, once as the receiver of the signals and once as the receiver of
  // the events.
  ASSERT_TRUE(container.Load(path, "", false, kLoadQuick, &version, &progress, &progress));
  EXPECT_EQ(version, kCurrentVersion);
  // The start load reads the game record and the Loadings table only; it
  // stops at the end of the Loadings table.
  EXPECT_EQ(container.GetGameObject().GetString(kGameFieldTitle), "The Quest");
  EXPECT_EQ(container.GetObjectCount(kLoadingsTable), 2);
  EXPECT_EQ(container.GetObjectCount(kRoomsTable), 0);
  EXPECT_EQ(container.GetObjectCount(kItemsTable), 0);
  using TMessages = std::vector<std::array<int32_t, 3>>;
  const TMessages tables = {{eSigLoadingProgress, 0, kReaderTableCount},
                            {eSigLoadingProgress, 1, kReaderTableCount},
                            {eSigLoadingProgress, 2, kReaderTableCount},
                            {eSigLoadingProgress, 3, kReaderTableCount}};
  EXPECT_EQ(progress.messages, tables);
  progress.HandleQueuedEvents();
  // Loadings comes last, so the start load has to pass over the notes, rooms and items on its way.
  // That is why it reports the same progress as the rest load below, although it keeps far less.
  const std::vector<int32_t> steps = {-1, kNotesTable, kRoomsTable, kItemsTable, kLoadingsTable};
  EXPECT_EQ(progress.steps, steps);

  progress.Clear();
  // This must go into the same container: the game record and the Loadings table are there already
  // from the start load.
  ASSERT_TRUE(container.Load(path, "", false, kLoadRest, &version, &progress, &progress));
  EXPECT_EQ(progress.messages, tables);
  progress.HandleQueuedEvents();
  EXPECT_EQ(progress.steps, steps);
  // The rest load adds everything else and passes over what the start load read.
  ExpectSameContents(saved, container, false);
  ExpectLinkRecordsMatchLinks(container);
}

// A quit asks for the stop while the third table starts, as a signal may
// arrive at any moment of a long read.
class TStopAtThirdTable : public TSignalSlot {
 public:
  void HandleSignal(const TSignalMessage& message, TSignalMessage& reply) override {
    reply.id = 0;
    // The tables are counted from 0, so 2 is the third. The request is made from inside the
    // running load, which has to notice it by itself.
    if (message.id == eSigLoadingProgress && message.param0 == 2) {
      RequestLoadStop();
    }
  }
};

TEST(ProjectFileReader, AStopEndsTheReadOfAProjectButNeverOfASavegame) {
  TTempDir dir;
  TReaderContainer saved;
  FillExampleProject(saved);
  const wxFileName project(WriteDocument(dir.File("project.ned"), SaveDocument(saved, false)));
  const wxFileName savegame(WriteDocument(dir.File("savegame.ned"), SaveDocument(saved, true)));
  struct TCase {
    const char* name;
    bool savegame;
    bool loaded;
  };
  const TCase cases[] = {
      {"project", false, false},
      {"savegame", true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TReaderContainer container;
    // A savegame is loaded on top of its project, so the project goes in first and without the
    // stopping receiver.
    if (c.savegame) {
      ASSERT_TRUE(container.Load(project, "", false, kLoadFull, nullptr, nullptr, nullptr));
    }
    const wxFileName& path = c.savegame ? savegame : project;
    TStopAtThirdTable quit;
    TLogCapture log;
    const bool loaded = container.Load(path, "", c.savegame, kLoadFull, nullptr, &quit, nullptr);
    // The request outlives the load. It is read and then cleared before any check, so that it
    // cannot stop the load of the next case.
    const bool stopRequested = IsLoadStopRequested();
    ClearLoadStopRequest();
    EXPECT_TRUE(stopRequested);
    EXPECT_EQ(loaded, c.loaded);
    // A stop is no damage: no error, only the note that the load stopped.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    // The note must appear when the load was stopped and must be absent when the savegame was read
    // to its end despite the request.
    EXPECT_EQ(log.Contains("Loading " + path.GetFullPath().ToStdString() + " was stopped."), !c.loaded);
    if (c.loaded) {
      ExpectSameContents(saved, container, true);
    } else {
      // Rooms come before the third table, items in it.
      EXPECT_EQ(container.GetObjectCount(kRoomsTable), saved.GetObjectCount(kRoomsTable));
      // A stopped load leaves behind what it had read: the rooms are complete, and not a single
      // item was added.
      EXPECT_EQ(container.GetObjectCount(kItemsTable), 0);
    }
  }
}
