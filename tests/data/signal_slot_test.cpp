/*
 * Checks that two services can work together through TSignalSlot messages alone. A test sends play
 * and stop to TFakeSound; on eSigUpdate, TSpeaker asks it with eSigSoundIsPlaying and keeps the
 * result in m_lastAnswer. Both handlers clear reply.id first, and the sound sets it to the
 * message's code only when it answers, so a caller has to check the id before it trusts param0.
 */
#include "data/signal_slot.h"

#include <vector>

#include <gtest/gtest.h>

namespace {
// A small sound-like service: answers whether a file plays, takes play/stop.
class TFakeSound : public TSignalSlot {
 public:
  void HandleSignal(const TSignalMessage& message, TSignalMessage& reply) override {
    reply.id = 0;
    switch (message.id) {
      case eSigSoundPlay:
        // Keeps the key and not the name, so "speech/line1.ogg" and
        // "speech/line1.ogg#s#-01#00003#" count as the same file.
        m_playing = GetSignalFileKey(message.fileName);
        m_volume = message.param0;
        break;
      case eSigSoundStop:
        // A stop for another file leaves the current one playing.
        if (GetSignalFileKey(message.fileName) == m_playing) m_playing.clear();
        break;
      case eSigSoundIsPlaying:
        reply.id = message.id;
        reply.param0 = GetSignalFileKey(message.fileName) == m_playing ? 1 : 0;
        break;
      default:
        break;
    }
  }
  wxString m_playing;
  int32_t m_volume = -1;
};

// A sender service that talks to a receiver only through messages.
class TSpeaker : public TSignalSlot {
 public:
  explicit TSpeaker(TSignalSlot& sound) : m_sound(sound) {}
  void HandleSignal(const TSignalMessage& message, TSignalMessage& reply) override {
    reply.id = 0;
    if (message.id == eSigUpdate) {
      TSignalMessage query(eSigSoundIsPlaying);
      query.fileName = wxFileName("speech/line1.ogg#s#-01#00003#");
      TSignalMessage answer;
      m_sound.HandleSignal(query, answer);
      // Without an answer the line counts as playing. A 0 therefore proves that the receiver
      // replied, and -1 that no update has come yet.
      m_lastAnswer = answer.id == eSigSoundIsPlaying ? answer.param0 : 1;
    }
  }
  TSignalSlot& m_sound;
  int32_t m_lastAnswer = -1;
};
}  // namespace

TEST(SignalSlot, RecordDefaults) {
  TSignalMessage m;
  EXPECT_EQ(m.id, 0);
  EXPECT_TRUE(m.text.empty());
  EXPECT_EQ(m.param0, -1);
  EXPECT_EQ(m.param1, -1);
  EXPECT_EQ(m.param2, -1);
  EXPECT_EQ(m.param3, -1);
}

TEST(SignalSlot, MessagesPassBetweenTwoServices) {
  TFakeSound sound;
  TSpeaker speaker(sound);

  TSignalMessage play(eSigSoundPlay);
  play.fileName = wxFileName("speech/line1.ogg");
  play.param0 = 80;
  TSignalMessage reply;
  sound.HandleSignal(play, reply);
  EXPECT_EQ(reply.id, 0);
  EXPECT_EQ(sound.m_volume, 80);

  // Container coordinates do not matter when services compare file names.
  speaker.HandleSignal(TSignalMessage(eSigUpdate), reply);
  EXPECT_EQ(speaker.m_lastAnswer, 1);

  TSignalMessage stop(eSigSoundStop);
  stop.fileName = wxFileName("speech/line1.ogg#x");
  sound.HandleSignal(stop, reply);
  speaker.HandleSignal(TSignalMessage(eSigUpdate), reply);
  EXPECT_EQ(speaker.m_lastAnswer, 0);
}

TEST(SignalSlot, UnhandledCodeLeavesTheReplyUnanswered) {
  TFakeSound sound;
  TSignalMessage reply;
  // A left-over id would look like an answer, so the handler has to clear it even for a code it
  // does not know.
  reply.id = 1234;
  sound.HandleSignal(TSignalMessage(eSigPaintScene), reply);
  EXPECT_EQ(reply.id, 0);
  EXPECT_EQ(reply.param0, -1);
  EXPECT_TRUE(sound.m_playing.empty());
}
