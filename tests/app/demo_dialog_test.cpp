// The demo's Gardener and his dialog, as the player shows it to the Wanderer.
#include "app/game_control.h"
#include "harness/element_test_control.h"
#include "schema/field_ids.h"
#include "schema/field_values.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "world/g_action.h"
#include "world/g_character.h"
#include "world/g_dialog.h"
#include "world/g_text.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::string kDemoDirectory = NAR_DEMO_DIR;

// The parts of the game's dialog action, each as "command object speaker".
std::vector<std::string> DialogActionParts(const TNarravelleObject& game) {
  TObjectList parts;
  game.GetLinkedObject(kGameFieldDialogAction).GetSortedLinkedObjects(kActionFieldParts, parts);
  std::vector<std::string> described;
  for (const auto& part : parts) {
    std::string text = std::to_string(part->GetInt(kActionPartFieldCommand));
    const TNarravelleObject object = part->GetLinkedObject(kActionPartFieldObject1);
    const TTText line(&object);
    const wxString said = line.GetId().tableId == kTableTexts ? line.GetText() : line.GetName();
    text += " " + std::string(said.utf8_str());
    const TNarravelleObject speaker = part->GetLinkedObject(kActionPartFieldObject2);
    if (!speaker.IsEmpty()) {
      text += " / " + std::string(speaker.GetName().utf8_str());
    }
    described.push_back(text);
  }
  return described;
}

// The files of the sound streams that play now.
std::vector<std::string> PlayingSounds(TRecordingSound& sound) {
  std::vector<std::string> playing;
  for (const TRecordedSound& recorded : sound.GetSounds()) {
    if (recorded.streamPlaying) {
      playing.push_back(recorded.name.ToStdString());
    }
  }
  return playing;
}

// The demo loaded from its directory, in its language with its fonts, and
// the Wanderer in the Workshop as the current character.
class DemoDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.LoadProject(kDemoDirectory + "/demo.ned"));
    TTText::SetCurrentLanguage(game.Game().GetGameObject().GetLinkedObject(kGameFieldLanguage));
    game.LoadFonts();
    ASSERT_TRUE(game.Game().GetObjectByName("Workshop", kTableScenes, workshop));
    ASSERT_TRUE(game.Game().GetObjectByName("Wanderer", kTableCharacters, wanderer));
    ASSERT_TRUE(game.Game().GetObjectByName("Gardener", kTableCharacters, gardener));
    ASSERT_TRUE(game.Game().GetObjectByName("Chat", kTableDialogs, chat));
    auto character = std::make_unique<THCharacter>(wanderer, workshop);
    game.Elements().SetCurrentCharacter(character.get());
    game.Control().AddCharacter(std::move(character));
  }

  TWorkingDirectory inGameDirectory{kDemoDirectory};
  TLogCapture log;
  TElementTestGame game;
  TNarravelleObject workshop, wanderer, gardener, chat;
};

TEST_F(DemoDialog, AskingTheGardenerWhoHeIsSaysTheLineAndHisAnswerOnce) {
  EXPECT_EQ(gardener.GetLinkedObject(kCharacterFieldStartObject).GetParent(), workshop);

  TGameControl& control = game.Control();
  control.StartDialog(chat);
  TGDialog& dialog = control.GetDialogDisplay();
  EXPECT_EQ(dialog.GetLineTexts(), (std::vector<wxString>{"Who are you?", "Could I borrow the key?", "Goodbye"}));
  EXPECT_EQ(dialog.GetArea(), wanderer.GetRect(kCharacterFieldDialogRect));
  // Asking for the key gives it: the part's action holds the give part,
  // then the chime.
  TObjectList give;
  dialog.GetParts()[1].GetLinkedObject(kDialogPartFieldAction).GetSortedLinkedObjects(kActionFieldParts, give);
  ASSERT_EQ(give.size(), 2u);
  EXPECT_EQ(give[0].GetInt(kActionPartFieldCommand), 150);
  EXPECT_EQ(give[0].GetLinkedObject(kActionPartFieldObject1).GetName(), "Key");
  EXPECT_EQ(give[1].GetInt(kActionPartFieldCommand), 24);

  const TRect& first = dialog.GetLineRects()[0];
  dialog.UpdateHover(TPoint(first.x + 2, first.y + first.height / 2));
  dialog.HandleClick();
  EXPECT_TRUE(control.GetDialog().IsEmpty());
  EXPECT_EQ(DialogActionParts(game.Game().GetGameObject()),
            (std::vector<std::string>{
                "23 Who are you? / Wanderer",
                "23 I keep the garden behind<br/>this workshop.<p1>And the key to its chest. / Gardener",
                "13 Chat",
            }));
  control.StartDialog(chat);
  EXPECT_EQ(dialog.GetLineTexts(), (std::vector<wxString>{"Could I borrow the key?", "Goodbye"}));
  control.EndDialog();
  ClearRunningActions();
  EXPECT_TRUE(log.Errors().empty());
}

// Using the Gardener has him put on his 3D figure, the "Green jacket", and
// opens his dialog.
TEST_F(DemoDialog, UsingTheGardenerDressesHimInHisFigureForTheTalk) {
  game.Control().AddCharacter(std::make_unique<THCharacter>(gardener, workshop));
  TNarravelleObject talk, jacket;
  ASSERT_TRUE(gardener.FindLinkedObject("Talk to the gardener", kCharacterFieldActions, talk));
  ASSERT_TRUE(gardener.FindLinkedObject("Green jacket", kCharacterFieldOutfits, jacket));
  ASSERT_NE(gardener.GetLinkedObject(kCharacterFieldOutfit), jacket);
  StartAction(talk);
  game.RunFrame(16);
  EXPECT_EQ(gardener.GetLinkedObject(kCharacterFieldOutfit), jacket);
  EXPECT_EQ(game.Control().GetDialog(), chat);
  game.Control().EndDialog();
  ClearRunningActions();
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

// Asking for the key: the Wanderer's line and the Gardener's answer are said
// one after the other, each shown as long as its speech plays, then the
// chime rings once and the dialog comes back without the line.
TEST_F(DemoDialog, TheKeyChoiceRingsTheChimeOnceTheLinesAreSaid) {
  game.Control().AddCharacter(std::make_unique<THCharacter>(gardener, workshop));

  TGameControl& control = game.Control();
  control.StartDialog(chat);
  TGDialog& dialog = control.GetDialogDisplay();
  ASSERT_EQ(dialog.GetLineTexts()[1], "Could I borrow the key?");
  const TRect& borrow = dialog.GetLineRects()[1];
  dialog.UpdateHover(TPoint(borrow.x + 2, borrow.y + borrow.height / 2));
  dialog.HandleClick();
  EXPECT_TRUE(control.GetDialog().IsEmpty());

  // The lines are said with the texts blocking, each as long as its speech
  // plays (the test ends it); the chime waits for them.
  const std::map<std::string, std::string> speechOf = {
      {"Wanderer", "speech/wanderer_could_i_borrow_the_key.ogg"},
      {"Gardener", "speech/gardener_here_take_it_mind_you_bring.ogg"},
  };
  std::vector<std::string> speakers;
  for (int32_t frame = 0; frame < 400 && !GetRunningActions().empty(); ++frame) {
    game.RunFrame(50);
    const THText* text = control.GetBlockingText();
    if (text == nullptr) {
      continue;
    }
    const std::string speaker =
        text->GetSpeakingCharacter() != nullptr ? text->GetSpeakingCharacter()->GetName().ToStdString() : "";
    if (!speakers.empty() && speakers.back() == speaker) {
      continue;
    }
    speakers.push_back(speaker);
    ASSERT_EQ(speechOf.count(speaker), 1u) << speaker;
    // Far longer than the line would show without its speech.
    game.RunFrame(20000);
    EXPECT_EQ(control.GetBlockingText(), text) << speaker;
    EXPECT_EQ(PlayingSounds(game.Sound()), (std::vector<std::string>{speechOf.at(speaker)}));
    EXPECT_TRUE(game.Sound().EndStream(speechOf.at(speaker))) << speaker;
  }
  EXPECT_TRUE(GetRunningActions().empty());
  EXPECT_EQ(speakers, (std::vector<std::string>{"Wanderer", "Gardener"}));
  const std::vector<TPlayRequest> sounds = game.Sound().GetPlayRequests();
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(std::count_if(sounds.begin(), sounds.end(), [](const TPlayRequest& r) { return r.kind != eSpeechVolume; }),
            1);
  EXPECT_EQ(sounds.back().file, "sounds/chime.wav");
  EXPECT_EQ(sounds.back().volume, 80);
  EXPECT_EQ(sounds.back().kind, 1);
  EXPECT_FALSE(sounds.back().loop);
  EXPECT_EQ(control.GetDialog(), chat);
  EXPECT_EQ(dialog.GetLineTexts(), (std::vector<wxString>{"Who are you?", "Goodbye"}));
  control.EndDialog();
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

}  // namespace
