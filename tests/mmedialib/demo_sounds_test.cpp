/*
 * Collects the sounds that records of the demo game name, then plays each through a loopback audio
 * device and counts the audible samples it renders. Both tests load the game with the demo
 * directory as working directory, one from demo.ned and one from the project inside demo.nar. Each
 * first checks the form of the paths found, then hands the game to the same playing check, which
 * searches the game again itself.
 */
#include "data/composed_file.h"
#include "data/composed_file_manager.h"
#include "data/narravelle_object.h"
#include "data/player_settings.h"
#include "data/table.h"
#include "mmedialib/sound_audiere.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/demo_game.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The sounds of the demo game the build makes play from the plain project and
// from the packed game, found through the fields that name them.
namespace {

const std::string kDemoDirectory = NAR_DEMO_DIR;
constexpr int32_t kRate = 44100;

struct TDemoSound {
  const char* what;
  wxFileName file;
  // Passed straight to PlaySound: a volume kind such as eMusicVolume, or kSoundKindBuffered for
  // the walk sound.
  int32_t kind;
};

std::vector<TDemoSound> FindDemoSounds(const TNarravelleGame& game) {
  std::vector<TDemoSound> sounds;
  TNarravelleObject scene;
  // ASSERT_ macros need a function returning void, so a failed lookup here is only recorded and
  // the search goes on.
  EXPECT_TRUE(game.GetObjectByName("Workshop", kTableScenes, scene));
  sounds.push_back({"scene music", scene.GetPath(kSceneFieldMusic), eMusicVolume});
  const TNarravelleObject character = game.GetGameObject().GetLinkedObject(kGameFieldFirstCharacter);
  sounds.push_back({"walk sound", character.GetPath(kCharacterFieldWalkSound), kSoundKindBuffered});
  TObjectList entries;
  TTable* textLanguages = nullptr;
  EXPECT_TRUE(game.GetTable(kTableTextLanguages, textLanguages));
  // The failed expectation above does not stop the function, so this check keeps a missing table
  // from being dereferenced.
  if (textLanguages != nullptr) {
    textLanguages->GetObjects(entries, false);
  }
  // Every spoken line has its speech; lines of the same words share a file,
  // each file once.
  std::vector<wxString> spoken;
  for (const auto& entry : entries) {
    const wxFileName speech = entry->GetPath(kTextLanguageFieldSpeech);
    if (!speech.GetFullName().empty() &&
        std::find(spoken.begin(), spoken.end(), speech.GetFullPath()) == spoken.end()) {
      spoken.push_back(speech.GetFullPath());
      sounds.push_back({"speech", speech, eSpeechVolume});
    }
  }
  const TNarravelleObject loading = game.GetGameObject().GetLinkedObject(kGameFieldLoading);
  sounds.push_back({"loading music", loading.GetPath(kLoadingFieldMusic), eMusicVolume});
  // The chest's creak and the Gardener's chime, each played by an action
  // part; each file once.
  TObjectList parts;
  game.GetObjects(kTableActionParts, parts, false);
  std::vector<wxString> played;
  for (const auto& part : parts) {
    const wxFileName file = part->GetPath(kActionPartFieldPath);
    // Parts with other commands are passed over even when their path is set. Duplicates are looked
    // for among action parts only, so a file also used as speech would be listed twice.
    if (part->GetInt(kActionPartFieldCommand) == kPartPlaySound &&
        std::find(played.begin(), played.end(), file.GetFullPath()) == played.end()) {
      played.push_back(file.GetFullPath());
      sounds.push_back({"action part sound", file, eSoundVolume});
    }
  }
  return sounds;
}

void ExpectEverySoundPlays(const TNarravelleGame& game) {
  std::vector<TDemoSound> sounds = FindDemoSounds(game);
  // The music, the walk sound, the loading music, the creak, the chime and
  // sixteen speech files: the lamp's and fifteen murmurs.
  ASSERT_EQ(sounds.size(), 21u);
  for (const TDemoSound& sound : sounds) {
    SCOPED_TRACE(testing::Message() << sound.what << ": " << sound.file.GetFullPath());
    TLogCapture log;
    // A new player for each sound keeps the previous one out of the count. The log capture is
    // already running, so errors from opening the device count too.
    TSoundAudiere player([] { return TAudioDevice::OpenLoopback(kRate); });
    ASSERT_TRUE(player.PlaySound(sound.file, 100, 0, false, sound.kind, false));
    size_t audible = 0;
    std::vector<int16_t> chunk(441 * 2);
    // 50 steps of 441 stereo frames are 22050 frames, half a second at 44100 Hz.
    for (int i = 0; i < 50; ++i) {
      player.GetDevice()->Pump();
      player.GetDevice()->RenderSamples(chunk.data(), 441);
      for (size_t j = 0; j < chunk.size(); j += 2) {
        // Only the left sample of each frame is tested, so the sum counts frames, not samples.
        audible += std::abs(chunk[j]) > 200 ? 1 : 0;
      }
    }
    // More than 4410 of the 22050 frames must be audible, so a quiet opening or a sound shorter
    // than half a second can still pass.
    EXPECT_GT(audible, size_t(kRate / 10));
    EXPECT_TRUE(log.Errors().empty());
  }
}

TEST(DemoSounds, PlayFromThePlainProject) {
  TWorkingDirectory inGame(kDemoDirectory);
  TNarravelleGame game;
  ASSERT_TRUE(LoadGameAsThePlayer(game, wxFileName(kDemoDirectory, "demo.ned"), ""));
  std::vector<std::string> partSounds;
  for (const TDemoSound& sound : FindDemoSounds(game)) {
    // The label is a C string; wrapping it compares the text instead of the pointers.
    if (std::string(sound.what) == "action part sound") {
      partSounds.push_back(sound.file.GetFullPath().ToStdString());
    }
  }
  // Sorting makes the comparison independent of the order of the action parts in their table.
  std::sort(partSounds.begin(), partSounds.end());
  EXPECT_EQ(partSounds, (std::vector<std::string>{"sounds/chime.wav", "sounds/creak.wav"}));
  ExpectEverySoundPlays(game);
}

TEST(DemoSounds, PlayFromThePackedGame) {
  TWorkingDirectory inGame(kDemoDirectory);
  const wxFileName projectFile =
      OpenPackedGameProject(wxFileName(kDemoDirectory, "demo.nar"), kDefaultPackedGamePassword);
  ASSERT_TRUE(projectFile.IsOk());
  TNarravelleGame game;
  ASSERT_TRUE(LoadGameAsThePlayer(game, projectFile, kDefaultPackedGamePassword));
  std::vector<TDemoSound> sounds = FindDemoSounds(game);
  for (const TDemoSound& sound : sounds) {
    EXPECT_NE(sound.file.GetFullPath().Find("#q#-01#"), wxNOT_FOUND) << sound.what;
  }
  ExpectEverySoundPlays(game);
}

}  // namespace
