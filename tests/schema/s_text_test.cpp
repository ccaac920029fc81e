/*
 * Drives a TSText with a manual clock and checks which part of a tagged text is shown, for how
 * long, and which sound messages it sends. The fixture sets up a game with one language and one
 * scene; a test makes a text record, starts a TSText on a fresh active-text row, then advances the
 * clock and calls Update or Skip. Results are mostly read from fields of that row. In the
 * recording receiver a sound starts with a play message and ends with a stop message or Finish, so
 * the tests decide when speech is over.
 */
#include "schema/s_text.h"

#include "data/signal_slot.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"
#include "support/game_records.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/string.h>

namespace {

// Answers as the sound system does and records every message it gets, as
// "code 'file' param0 param1 param2 param3".
class TRecordingSound : public TSignalSlot {
 public:
  // An answered query carries its own code in reply.id, while 0 means no answer. That keeps "not
  // playing" (code set, param0 0) apart from silence. Play and stop change m_playing and leave the
  // id at 0.
  void HandleSignal(const TSignalMessage& message, TSignalMessage& reply) override {
    reply.id = 0;
    const std::string file = GetSignalFileKey(message.fileName).ToStdString();
    m_messages.push_back(wxString::Format("%d '%s' %d %d %d %d", message.id, file, message.param0, message.param1,
                                          message.param2, message.param3)
                             .ToStdString());
    switch (message.id) {
      case eSigSoundIsPlaying:
        reply.id = message.id;
        reply.param0 = m_playing.count(file) != 0 ? 1 : 0;
        break;
      case eSigSoundIsDisabled:
        reply.id = message.id;
        reply.param0 = m_disabled ? 1 : 0;
        break;
      case eSigSoundSpeechVolume:
        reply.id = message.id;
        reply.param0 = m_speechVolume;
        break;
      case eSigSoundPlay:
        m_playing.insert(file);
        break;
      case eSigSoundStop:
        m_playing.erase(file);
        break;
      default:
        break;
    }
  }

  // The sound comes to its end by itself.
  void Finish(const std::string& file) { m_playing.erase(file); }

  bool m_disabled = false;
  int32_t m_speechVolume = 80;
  std::set<std::string> m_playing;
  std::vector<std::string> m_messages;
};

// A receiver that answers nothing, as a service that handles no sound codes.
class TSilentReceiver : public TSignalSlot {
 public:
  void HandleSignal(const TSignalMessage& /*message*/, TSignalMessage& reply) override { reply.id = 0; }
};

// Written with literal codes, so renumbering these signals makes the tests fail. Both queries name
// no file and carry -1 in the four parameters.
const std::string kQueryDisabled = "4099 '' -1 -1 -1 -1";
const std::string kQueryVolume = "4101 '' -1 -1 -1 -1";

// Must give the same layout as the format in TRecordingSound::HandleSignal, since the tests
// compare whole strings.
std::string Message(int32_t code, const std::string& file, const std::string& params = "-1 -1 -1 -1") {
  return std::to_string(code) + " '" + file + "' " + params;
}

class RunningTextTest : public testing::Test {
 protected:
  // The current language is static state of TTText and outlives a test, so each fixture points it
  // at the language record of its own game.
  RunningTextTest() { TTText::SetCurrentLanguage(m_language); }

  // The name text of a new lamp in the hall, in the current language.
  TNarravelleObject MakeText(const wxString& string, const wxString& speech = wxString()) {
    TNarravelleObject lamp = AddRecord(m_game, kTableObjects, m_hall, kSceneFieldObjects, "lamp");
    TNarravelleObject text = GetOrAddText(m_game, lamp, kObjectFieldNameText);
    SetTextIn(m_game, text, m_language, string, speech);
    return text;
  }

  // Constructing the TSText already takes the first part and sends its sound messages, with no
  // Update needed, so settings and log captures must be in place before this call. The row is a
  // local, so its address is good only until Run returns.
  std::unique_ptr<TSText> Run(const TNarravelleObject& text, TSignalSlot* receiver, bool timed = true) {
    const TNarravelleObject row = m_game.CreateSaveGameObject(kTableActiveTexts, text);
    return std::make_unique<TSText>(&row, &text, receiver, timed);
  }

  void SetGameInt(int32_t fieldId, int32_t value) { m_root.SetInt(fieldId, value, kSetModeChanged); }

  static std::string Part(const TSText& text) { return text.GetString(kActiveTextFieldPart).ToStdString(); }
  static bool Active(const TSText& text) { return text.GetBool(kActiveTextFieldActive); }
  static bool WaitingForSpeech(const TSText& text) { return text.GetBool(kActiveTextFieldWaitingForSpeech); }

  TManualClock m_clock;
  // Must stay above the three records, whose initialisers use it, and m_root above m_hall: members
  // are initialised in declaration order.
  TNarravelleGame m_game;
  TNarravelleObject m_root = m_game.GetGameObject();
  TNarravelleObject m_language = AddLanguage(m_game, "English");
  TNarravelleObject m_hall = AddRecord(m_game, kTableScenes, m_root, kGameFieldScenes, "Hall");
};

}  // namespace

TEST_F(RunningTextTest, PartsStayForTheirDisplayTimes) {
  // One frame: advance the clock by ms, then Update (or Skip), then the part
  // shown; a null part means the text has ended.
  struct Step {
    int64_t ms;
    const char* part;
    bool skip = false;
  };
  struct Case {
    const char* text;
    int32_t speed;
    bool timed;
    std::vector<Step> steps;
  };
  // An untagged part stays 130 ms per character: "Hello" takes 5 * 130 = 650, so it is there at
  // 649 and gone at 650. A bare number in a pause tag means seconds, "ms" milliseconds, and "<pt>"
  // the time by length, 260 for "ab". Times are scaled by 100 / speed, so 50 turns 2000 into 4000
  // and 200 turns 650 into 325. In the 2500 row "b" begins at the late frame and so ends at 2630,
  // not 2130.
  const Case cases[] = {
      {"Hello", 100, true, {{0, "Hello"}, {649, "Hello"}, {1, nullptr}}},
      {"a<p2>b", 100, true, {{0, "a"}, {1999, "a"}, {1, "b"}, {129, "b"}, {1, nullptr}}},
      // Each part is timed from the moment it began, not from the last frame.
      {"a<p2>b", 100, true, {{2500, "b"}, {129, "b"}, {1, nullptr}}},
      {"x<p500ms>y", 100, true, {{499, "x"}, {1, "y"}, {130, nullptr}}},
      {"x<p2s>y", 100, true, {{1999, "x"}, {1, "y"}}},
      {"ab<pt>c", 100, true, {{259, "ab"}, {1, "c"}, {129, "c"}, {1, nullptr}}},
      {"a<p>b", 100, true, {{100000, "a"}, {0, "b", true}, {130, nullptr}}},
      // Text speed 50 doubles the scaled times; "<p>" waits for a skip all the same.
      {"a<p2>b", 50, true, {{3999, "a"}, {1, "b"}, {259, "b"}, {1, nullptr}}},
      {"ab<pt>c", 50, true, {{519, "ab"}, {1, "c"}}},
      {"a<p>b", 50, true, {{100000, "a"}, {0, "b", true}}},
      {"Hello", 200, true, {{324, "Hello"}, {1, nullptr}}},
      // A speed of 0 or below leaves the times unscaled.
      {"a<p2>b", 0, true, {{1999, "a"}, {1, "b"}, {129, "b"}, {1, nullptr}}},
      {"a<p2>b", -50, true, {{1999, "a"}, {1, "b"}, {129, "b"}, {1, nullptr}}},
      // An untimed text keeps a part without a pause tag until it is skipped.
      {"Hello", 100, false, {{100000, "Hello"}, {0, nullptr, true}}},
      {"a<p1>b", 100, false, {{1000, "b"}, {100000, "b"}, {0, nullptr, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " at speed " << c.speed << (c.timed ? "" : ", untimed"));
    SetGameInt(kGameFieldTextSpeed, c.speed);
    std::unique_ptr<TSText> text = Run(MakeText(c.text), nullptr, c.timed);
    ASSERT_TRUE(Active(*text));
    int64_t elapsed = 0;
    for (const Step& step : c.steps) {
      m_clock.Advance(step.ms);
      elapsed += step.ms;
      if (step.skip) {
        // Skip acts at once: the next part, or the end of the text, is expected without an Update
        // after it.
        text->Skip();
      } else {
        text->Update();
      }
      EXPECT_EQ(Part(*text), step.part != nullptr ? step.part : "") << "after " << elapsed << " ms";
      EXPECT_EQ(Active(*text), step.part != nullptr) << "after " << elapsed << " ms";
    }
  }
}

TEST_F(RunningTextTest, InvalidTagWarnsAndStopsTheText) {
  struct Case {
    const char* text;
    int64_t ms;  // when the part with the tag is taken
    const char* reported;
  };
  // The warning quotes what is left of the text when the part is taken, so "a<p1>b<px>c" is
  // reported as "b<px>c" once "a" has gone. The row with %s and %d checks that percent signs reach
  // the log unchanged.
  const Case cases[] = {
      {"a<px>b", 0, "a<px>b"},
      {"a<p2x>b", 0, "a<p2x>b"},
      {"a<pms>b", 0, "a<pms>b"},
      {"a<ps>b", 0, "a<ps>b"},
      {"a<p-2>b", 0, "a<p-2>b"},
      {"a<pta>b", 0, "a<pta>b"},
      {"a<p", 0, "a<p"},
      {"a<pt", 0, "a<pt"},
      {"50%s %d<pq>", 0, "50%s %d<pq>"},
      {"a<p1>b<px>c", 1000, "b<px>c"},
      {"bad <vx=Coins> tag", 0, "bad <vx=Coins> tag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TLogCapture log;
    std::unique_ptr<TSText> text = Run(MakeText(c.text), nullptr);
    m_clock.Advance(c.ms);
    text->Update();
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{std::string("Invalid tag in text: '") + c.reported + "'"});
    EXPECT_FALSE(Active(*text));
    // A stopped text stays stopped and says nothing more.
    for (int frame = 0; frame < 3; ++frame) {
      m_clock.Advance(5000);
      text->Update();
    }
    EXPECT_FALSE(Active(*text));
    EXPECT_EQ(log.Warnings().size(), 1u);
  }
}

TEST_F(RunningTextTest, HugePauseNumbersAreClamped) {
  struct Case {
    const char* text;
    int32_t speed;
    int32_t duration;
  };
  // Times are clamped to INT32_MAX, 2147483647. 2147483 seconds make 2147483000 ms and fit; one
  // second more does not. At speed 1 the factor is 100: 3000000 ms become 300000000, while
  // 30000000 ms would become 3000000000, so the limit has to hold after scaling as well.
  const Case cases[] = {
      {"a<p99999999999999999999>b", 100, INT32_MAX},
      {"a<p2147484>b", 100, INT32_MAX},
      {"a<p2147483>b", 100, 2147483000},
      {"a<p2147483648ms>b", 100, INT32_MAX},
      {"a<p3000000ms>b", 1, 300000000},
      {"a<p30000000ms>b", 1, INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetGameInt(kGameFieldTextSpeed, c.speed);
    std::unique_ptr<TSText> text = Run(MakeText(c.text), nullptr);
    EXPECT_EQ(text->GetInt(kActiveTextFieldDuration), c.duration);
    EXPECT_EQ(Part(*text), "a");
    EXPECT_TRUE(Active(*text));
  }
  EXPECT_EQ(TSText::TextLengthToDuration(5), 650);
  EXPECT_EQ(TSText::TextLengthToDuration(size_t(1) << 40), INT32_MAX);
}

TEST_F(RunningTextTest, SpeechPlaysAndEndsTheTextWhenTheReceiverSaysItEnded) {
  // Declared before the text so that it is destroyed after it: the TSText is given a plain pointer
  // to it.
  TRecordingSound sound;
  // The fixture adds no value called Nobody, so the tag is shown as '?' in quotes. The speech name
  // has a tail from the first '#' on, which is absent from the recorded file name.
  const TNarravelleObject record = MakeText("Hello <v=Nobody>", "speech/hello.ogg#s#-01#00004#");
  std::unique_ptr<TSText> text = Run(record, &sound);
  EXPECT_EQ(Part(*text), "Hello '?'");
  EXPECT_TRUE(WaitingForSpeech(*text));
  EXPECT_EQ(text->GetInt(kActiveTextFieldDuration), -1);

  m_clock.Advance(60000);
  text->Update();
  EXPECT_TRUE(Active(*text));
  sound.Finish("speech/hello.ogg");
  text->Update();
  EXPECT_FALSE(Active(*text));

  const std::string file = "speech/hello.ogg";
  // The order matters: the receiver is asked whether sound is disabled, then for the speech
  // volume, and then play goes out. Each Update asks once whether the file is playing, so the two
  // queries stand for the two Updates. The stop is sent even though the sound has already ended by
  // itself.
  const std::vector<std::string> expected = {
      kQueryDisabled,
      kQueryVolume,
      Message(eSigSoundPlay, file, "80 0 0 2"),
      Message(eSigSoundIsPlaying, file),
      Message(eSigSoundIsPlaying, file),
      Message(eSigSoundStop, file),
  };
  EXPECT_EQ(sound.m_messages, expected);
}

TEST_F(RunningTextTest, OutputModesAndDisabledSound) {
  const std::string file = "speech/hello.ogg";
  struct Case {
    const char* name;
    int32_t mode;
    bool disabled;
    const char* part;  // shown at the start
    std::vector<std::string> messages;
  };
  // Mode 0 gives text and speech, 1 speech alone, 2 text alone. Even in mode 2 the disabled query
  // is sent, but neither the volume query nor play follows it.
  const Case cases[] = {
      {"text and speech", 0, false, "Hello", {kQueryDisabled, kQueryVolume, Message(eSigSoundPlay, file, "80 0 0 2")}},
      // Only speech shows no text at all.
      {"only speech", 1, false, "", {kQueryDisabled, kQueryVolume, Message(eSigSoundPlay, file, "80 0 0 2")}},
      {"only text", 2, false, "Hello", {kQueryDisabled}},
      // Without sound the text is shown instead, for its computed time.
      {"only speech, sound disabled", 1, true, "Hello", {kQueryDisabled}},
      {"text and speech, sound disabled", 0, true, "Hello", {kQueryDisabled}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetGameInt(kGameFieldTextOutputMode, c.mode);
    TRecordingSound sound;
    sound.m_disabled = c.disabled;
    std::unique_ptr<TSText> text = Run(MakeText("Hello", file), &sound);
    EXPECT_EQ(Part(*text), c.part);
    EXPECT_EQ(text->GetString(kActiveTextFieldRemaining), "");
    EXPECT_EQ(sound.m_messages, c.messages);
    const bool speaking = c.messages.size() > 1;
    EXPECT_EQ(WaitingForSpeech(*text), speaking);
    EXPECT_EQ(text->GetInt(kActiveTextFieldDuration), speaking ? -1 : 650);

    sound.m_messages.clear();
    sound.Finish(file);
    // 650 ms is the full time of "Hello", 5 * 130, so one Update ends both kinds: the shown text
    // by time, the spoken one because Finish took its file out. Where nothing was played, Finish
    // has no effect.
    m_clock.Advance(650);
    text->Update();
    EXPECT_FALSE(Active(*text));
    if (speaking) {
      EXPECT_EQ(sound.m_messages,
                (std::vector<std::string>{Message(eSigSoundIsPlaying, file), Message(eSigSoundStop, file)}));
    } else {
      EXPECT_TRUE(sound.m_messages.empty());
    }
  }
}

TEST_F(RunningTextTest, SpeechPauseTagWaitsForTheSpeech) {
  TRecordingSound sound;
  std::unique_ptr<TSText> spoken = Run(MakeText("Hi<pa>there", "speech/hi.ogg"), &sound);
  EXPECT_EQ(Part(*spoken), "Hi");
  EXPECT_TRUE(WaitingForSpeech(*spoken));
  // Far longer than the 260 ms that "Hi" would get by length, so it must be the speech that holds
  // the part.
  m_clock.Advance(10000);
  spoken->Update();
  EXPECT_EQ(Part(*spoken), "Hi");
  sound.Finish("speech/hi.ogg");
  spoken->Update();
  EXPECT_EQ(Part(*spoken), "there");

  // Without a speech file: 130 ms per character, never scaled, and a warning
  // unless speech was ruled out.
  SetGameInt(kGameFieldTextSpeed, 50);
  TLogCapture log;
  const TNarravelleObject record = MakeText("Hi<pa>there");
  std::unique_ptr<TSText> shown = Run(record, &sound);
  EXPECT_EQ(Part(*shown), "Hi");
  EXPECT_FALSE(WaitingForSpeech(*shown));
  // 2 * 130 = 260; with speed 50 applied it would be 520.
  EXPECT_EQ(shown->GetInt(kActiveTextFieldDuration), 260);
  EXPECT_EQ(log.Warnings(),
            std::vector<std::string>{wxString::Format("text of 'Hall: lamp' (id: %d) has a <pa> pause tag but no "
                                                      "speech file.",
                                                      record.GetId().objectId)
                                         .ToStdString()});
  log.Clear();
  // Mode 2 rules speech out, so the record's speech file is ignored and the tag falls back to the
  // time by length without a warning.
  SetGameInt(kGameFieldTextOutputMode, 2);
  std::unique_ptr<TSText> onlyText = Run(MakeText("Hi<pa>there", "speech/hi.ogg"), &sound);
  EXPECT_EQ(onlyText->GetInt(kActiveTextFieldDuration), 260);
  EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(RunningTextTest, WithoutAnAnswerTheSpeechCountsAsPlaying) {
  TSilentReceiver silent;
  std::unique_ptr<TSText> unanswered = Run(MakeText("Hello", "speech/hello.ogg"), &silent);
  std::unique_ptr<TSText> noReceiver = Run(MakeText("Hello", "speech/hello.ogg"), nullptr);
  // One receiver replies with id 0, the other is null; both leave the queries unanswered. Without
  // an answer sound does not count as disabled, and the speech goes on counting as playing, here
  // for a minute, until Skip ends the text.
  for (TSText* text : {unanswered.get(), noReceiver.get()}) {
    EXPECT_TRUE(WaitingForSpeech(*text));
    m_clock.Advance(60000);
    text->Update();
    EXPECT_TRUE(Active(*text));
    text->Skip();
    EXPECT_FALSE(Active(*text));
  }
}

TEST_F(RunningTextTest, ShowReplacesTheTextAndDestructionSendsNothing) {
  TRecordingSound sound;
  std::unique_ptr<TSText> text = Run(MakeText("Hello", "speech/hello.ogg"), &sound);
  const TNarravelleObject other = MakeText("Bye", "speech/bye.ogg");
  // Drops the messages of the first start, so the list below holds just what Show sends: the stop
  // for the old file comes before the queries and play for the new one.
  sound.m_messages.clear();
  text->Show(&other);
  EXPECT_EQ(text->GetTextRecord(), other);
  EXPECT_EQ(Part(*text), "Bye");
  EXPECT_EQ(sound.m_messages,
            (std::vector<std::string>{Message(eSigSoundStop, "speech/hello.ogg"), kQueryDisabled, kQueryVolume,
                                      Message(eSigSoundPlay, "speech/bye.ogg", "80 0 0 2")}));

  sound.m_messages.clear();
  // The speech of "Bye" is still playing here, so a stop sent on destruction would show up in the
  // list.
  text.reset();
  EXPECT_TRUE(sound.m_messages.empty());
}
