// How the reader gets at a document's text: chunk framing, the scramble, the
// parse steps, early stops, damaged storage and refused outside resources.
#include "data/file.h"
#include "data/memory_buffer.h"
#include "data/project_file_reader.h"
#include "support/container_bytes.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

void PutBE(TBytes& bytes, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(v >> shift));
}

TBytes ToBytes(const std::string& text) { return TBytes(text.begin(), text.end()); }

TBytes Deflate(const uint8_t* data, size_t n) {
  uLongf length = compressBound(uLong(n));
  TBytes packed(length);
  EXPECT_EQ(compress(packed.data(), &length, data, uLong(n)), Z_OK);
  packed.resize(length);
  return packed;
}

// One chunk as the container writer frames it: raw size, packed size, bytes.
void AppendChunk(TBytes& out, uint32_t rawSize, const TBytes& packed, const wxString& password) {
  PutBE(out, rawSize);
  PutBE(out, uint32_t(packed.size()));
  TBytes bytes = packed;
  ScrambleData(bytes.data(), bytes.size(), password);
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void AppendEndMark(TBytes& out) {
  PutBE(out, kChunkEndMark);
  PutBE(out, 0);
}

// The text in chunks of at most chunkSize raw bytes, closed by the end mark.
TBytes Chunked(const TBytes& text, const wxString& password, size_t chunkSize = 2 * 1024 * 1024) {
  TBytes out;
  for (size_t at = 0; at < text.size(); at += chunkSize) {
    size_t n = std::min(chunkSize, text.size() - at);
    AppendChunk(out, uint32_t(n), Deflate(text.data() + at, n), password);
  }
  AppendEndMark(out);
  return out;
}

TBytes Scrambled(TBytes bytes, const wxString& password) {
  ScrambleData(bytes.data(), bytes.size(), password);
  return bytes;
}

// A document of numbered records with texts that need entities, about size bytes.
std::string MakeDocument(size_t size) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<T100 T17=\"154\">\r\n";
  for (int i = 0; text.size() < size; ++i) {
    text += "\t<T101 T12=\"r" + std::to_string(i) + " &amp; &lt;&quot;&gt;\" T13=\"" + std::to_string(i) +
            "\"><T8 T1=\"" + std::to_string(i % 97) + "\"/></T101>\r\n";
  }
  return text + "</T100>\r\n";
}

// Records the elements it is given: "<name" with "name=value" attributes, and "/name".
class TRecordingHandler : public TXMLElementHandler {
 public:
  void OnStartElement(const char* name, const TXMLAttributes& attributes) override {
    std::string line = std::string("<") + name;
    for (int i = 0; i < attributes.GetCount(); ++i) {
      line += std::string(" ") + attributes.GetName(i) + "=" +
              std::string(attributes.GetValueBegin(i), attributes.GetValueEnd(i));
    }
    m_events.push_back(line);
    if (m_finishAt >= 0 && int(m_events.size()) >= m_finishAt) m_finished = true;
  }
  void OnEndElement(const char* name) override { m_events.push_back(std::string("/") + name); }
  bool IsFinished() const override { return m_finished; }

  void FinishAfter(int events) { m_finishAt = events; }
  const std::vector<std::string>& Events() const { return m_events; }

 private:
  std::vector<std::string> m_events;
  int m_finishAt = -1;
  bool m_finished = false;
};

struct TReadResult {
  bool ok;
  std::vector<std::string> events;
  std::vector<std::string> errors;
};

TReadResult ReadBytes(const TTempDir& dir, const TBytes& bytes, uint32_t flags, const wxString& password,
                      uint32_t parseStep = kProjectParseStep, int finishAfter = -1) {
  std::string path = dir.File("document.ned");
  WriteFileBytes(path, bytes);
  TNedFile file;
  EXPECT_TRUE(file.Open(wxFileName(path)));
  file.SetFlags(flags);
  TRecordingHandler handler;
  handler.FinishAfter(finishAfter);
  TLogCapture log;
  bool ok = ReadProjectDocument(file, password, parseStep, handler);
  return {ok, handler.Events(), log.Errors()};
}

}  // namespace

TEST(ProjectDocument, EveryStorageFormGivesTheSameElements) {
  TTempDir dir;
  TBytes text = ToBytes(MakeDocument(4 * 1024 * 1024 + 333));
  TReadResult plain = ReadBytes(dir, text, 0, "");
  ASSERT_TRUE(plain.ok);
  ASSERT_GT(plain.events.size(), 100000u);
  EXPECT_EQ(plain.events[1], "<T101 T12=r0 & <\"> T13=0");
  EXPECT_EQ(plain.events.back(), "/T100");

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
    EXPECT_EQ(result.events, plain.events);
  }
}

TEST(ProjectDocument, DamagedStorageIsRefusedWithItsMessage) {
  TTempDir dir;
  const wxString password = "PW42";
  TBytes text = ToBytes(MakeDocument(3000));
  TBytes packed = Deflate(text.data(), text.size());
  const std::string corrupt = "Failed to uncompress buffer of project file. File is corrupt.";

  auto chunk = [&](uint32_t rawSize, const TBytes& bytes, bool endMark) {
    TBytes out;
    AppendChunk(out, rawSize, bytes, password);
    if (endMark) AppendEndMark(out);
    return out;
  };
  TBytes shortHead = chunk(uint32_t(text.size()), packed, false);
  shortHead.insert(shortHead.end(), {0, 0, 0, 5, 0});
  TBytes oversized;
  PutBE(oversized, 100);
  PutBE(oversized, 2097153);
  oversized.resize(oversized.size() + 2097153);
  TBytes shortRead = chunk(uint32_t(text.size()), packed, false);
  shortRead.resize(shortRead.size() - 10);
  // A stream whose raw size claims 1 GiB: refused before anything is reserved.
  TBytes bomb = chunk(0x40000000, packed, true);
  TBytes tooLong = chunk(uint32_t(text.size()) + 1, packed, true);
  TBytes tooShort = chunk(uint32_t(text.size()) - 1, packed, true);

  struct TCase {
    const char* name;
    TBytes stored;
    wxString password;
    std::vector<std::string> errors;
  };
  const TCase cases[] = {
      {"no end mark", chunk(uint32_t(text.size()), packed, false), password, {}},
      {"short chunk head", shortHead, password, {"Invalid chunk, file is corrupt."}},
      {"packed chunk above 2 MiB",
       oversized,
       password,
       {"Invalid chunk size, compressed chunk size is 2097153, maximum chunk size is 2097152. File is corrupt."}},
      {"short chunk",
       shortRead,
       password,
       {"Invalid chunk size, expected chunk size is " + std::to_string(packed.size()) + ", read chunk size is " +
        std::to_string(packed.size() - 10) + ". File is corrupt."}},
      {"raw size above the cap", bomb, password, {corrupt}},
      {"inflates to less than the raw size", tooLong, password, {corrupt}},
      {"inflates to more than the raw size",
       tooShort,
       password,
       {"TMemoryBuffer::Deompress failed (srclen: " + std::to_string(packed.size()) +
            ", destlen: " + std::to_string(text.size() - 1) + ")",
        corrupt}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TReadResult result = ReadBytes(dir, c.stored, kEntryFlagChunked | kEntryFlagScrambled, c.password);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errors, c.errors);
  }
}

TEST(ProjectDocument, WrongPasswordOrDamagedTextFailsTheParse) {
  TTempDir dir;
  TBytes text = ToBytes(MakeDocument(3000));
  struct TCase {
    const char* name;
    TBytes stored;
    uint32_t flags;
    std::string parserReport;
  };
  TBytes truncated(text.begin(), text.begin() + 2000);
  const TCase cases[] = {
      {"wrong password", Scrambled(text, "right"), kEntryFlagScrambled, "xmlParseChunk: line 1: "},
      {"truncated document", truncated, 0, "xmlParseChunk: line "},
      {"text after the root", ToBytes(MakeDocument(100) + "<T100/>"), 0, "xmlParseChunk: line "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TReadResult result = ReadBytes(dir, c.stored, c.flags, "wrong");
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(result.errors.size(), 2u);
    EXPECT_EQ(result.errors[0], "Failed to parse xml of project file. File is corrupt.");
    EXPECT_EQ(result.errors[1].rfind(c.parserReport, 0), 0u) << result.errors[1];
  }
  // Chunks scrambled with another password do not inflate.
  TReadResult chunked = ReadBytes(dir, Chunked(text, "right"), kEntryFlagChunked | kEntryFlagScrambled, "wrong");
  EXPECT_FALSE(chunked.ok);
  EXPECT_EQ(chunked.errors.back(), "Failed to uncompress buffer of project file. File is corrupt.");
}

TEST(ProjectDocument, FinishedHandlerStopsTheRead) {
  TTempDir dir;
  // Everything after the first record is never looked at, not even the
  // damaged rest of the text or the missing end mark.
  std::string text = MakeDocument(200000);
  text.resize(150000);
  text += "<<garbage";
  for (uint32_t step : {kProjectStartParseStep, kProjectParseStep}) {
    SCOPED_TRACE(step);
    TBytes stored = Chunked(ToBytes(text), "", 40000);
    stored.resize(stored.size() - 8);
    TReadResult result = ReadBytes(dir, stored, kEntryFlagChunked, "", step, 3);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.errors.empty());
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
    for (const std::string& event : result.events) EXPECT_EQ(event.find("T101"), std::string::npos);
    if (c.refused) {
      ASSERT_FALSE(result.errors.empty());
      EXPECT_EQ(result.errors[0], "Failed to parse xml of project file. File is corrupt.");
    }
  }
}
