// The action parts of sounds, music, videos, volumes and settings, savegames,
// scripts and other actions, run by the interpreter against the recording
// sound back end and a game control that records its savegame and video
// operations.
#include "app/action_parts_fixture.h"
#include "data/trace_flags.h"
#include "mmedialib/sound_interface.h"
#include "schema/action_part_commands.h"
#include "schema/table_ids.h"
#include "script/lua_glue.h"
#include "support/game_records.h"
#include "support/log_capture.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

namespace {

const wxString kBell = "sounds/bell.wav";
const wxString kTune = "sounds/tune.ogg";

// A save, load or delete call as the control records it.
TRecordedCall Call(const char* operation, int32_t slot, int32_t partIndex, bool kept = false) {
  TRecordedCall call;
  call.operation = operation;
  call.slot = slot;
  call.partIndex = partIndex;
  call.kept = kept;
  return call;
}
TRecordedCall Video(const char* file, bool flag, int32_t number, int32_t partIndex) {
  TRecordedCall call = Call("video", number, partIndex);
  call.file = file;
  call.flag = flag;
  // The sounds are still paused while a video plays.
  call.soundsPaused = true;
  return call;
}

class PlayParts : public ActionPartsFixture {
 protected:
  TRecordingSound& Sound() { return game.Sound(); }
  TSoundInterface& Interface() { return *game.Control().GetSoundInterface(); }
  // The recorded state of the listed sound of that cut name.
  const TRecordedSound* Find(const std::vector<TRecordedSound>& sounds, const wxString& name) {
    for (const TRecordedSound& sound : sounds) {
      if (sound.name == name) {
        return &sound;
      }
    }
    return nullptr;
  }
};

TEST_F(PlayParts, SoundsPlayOnceOrLoopedAndAreKeptThroughFadesUnlessAsked) {
  struct TCase {
    const char* name;
    int32_t command;
    int32_t keep;  // 591: 0 keeps the sound through fades
    bool skip;
    bool failing;
    bool requested;
    bool kept;
  };
  const TCase cases[] = {
      {"a sound", kPartPlaySound, 0, false, false, true, true},
      {"a sound that fades", kPartPlaySound, 1, false, false, true, false},
      {"a looped sound", kPartPlayLoopedSound, 0, false, false, true, true},
      {"a sound that does not start", kPartPlaySound, 0, false, true, true, false},
      {"skip mode", kPartPlaySound, 0, true, false, false, false},
      {"a looped sound in skip mode", kPartPlayLoopedSound, 0, true, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Interface().StopAll();
    const size_t before = Sound().GetPlayRequests().size();
    const wxString file = c.failing ? "sounds/broken.wav" : kBell;
    Sound().FailFile("sounds/broken.wav");
    const std::vector<TStep> steps = {
        {c.command, {.int1 = 70, .int2 = -20, .int3 = c.keep, .path = file}},
        Count(1),
    };
    if (c.skip) {
      TSkipContext context;
      Skip(steps, context);
    } else {
      Run(steps);
    }
    const std::vector<TPlayRequest> requests = Sound().GetPlayRequests();
    ASSERT_EQ(requests.size(), before + (c.requested ? 1 : 0));
    if (c.requested) {
      const TPlayRequest& request = requests.back();
      EXPECT_EQ(request.file, file);
      EXPECT_EQ(request.volume, 70);
      EXPECT_EQ(request.balance, -20);
      EXPECT_EQ(request.loop, c.command == kPartPlayLoopedSound);
      EXPECT_EQ(request.kind, int32_t(eSoundVolume));
    }
    const std::vector<TRecordedSound> sounds = Sound().GetSounds();
    const TRecordedSound* sound = Find(sounds, "sounds/bell.wav");
    EXPECT_EQ(sound != nullptr && sound->fadeState == kFadeStateKeep, c.kept);
  }
  // The action goes on in every case.
  EXPECT_EQ(Probes()[0], int32_t(std::size(cases)));
}

TEST_F(PlayParts, StopSoundWorksInBothModesAndWaitForSoundPausesUntilItEnds) {
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    ASSERT_TRUE(Interface().PlaySound(wxFileName(kBell), 100, 0, true, eSoundVolume, false));
    const std::vector<TStep> steps = {{kPartStopSound, {.path = kBell}}};
    if (skip) {
      TSkipContext context;
      Skip(steps, context);
    } else {
      Run(steps);
    }
    EXPECT_FALSE(Interface().IsPlaying(wxFileName(kBell)));
  }

  ResetProbes();
  ASSERT_TRUE(Interface().PlaySound(wxFileName(kBell), 100, 0, false, eSoundVolume, false));
  Run({{kPartWaitForSound, {.path = kBell}}, Count(1)});
  game.RunFrame(1000);
  EXPECT_EQ(Probes()[0], 0);
  ASSERT_TRUE(Sound().EndStream());
  game.RunFrame(0);
  EXPECT_EQ(Probes()[0], 1);
  // Skip mode does not wait.
  ASSERT_TRUE(Interface().PlaySound(wxFileName(kBell), 100, 0, false, eSoundVolume, false));
  TSkipContext context;
  Skip({{kPartWaitForSound, {.path = kBell}}, Count(1)}, context);
  EXPECT_EQ(Probes()[0], 2);
}

TEST_F(PlayParts, SoundVolumesScaleTheMusicOrSoundVolumeInIntegers) {
  scene.SetPath(kSceneFieldMusic, wxFileName(kTune), kSetModeQuiet);
  Interface().SetVolumes(50, 80, -1);
  ASSERT_TRUE(Interface().PlaySound(wxFileName(kTune), 100, 0, true, eMusicVolume, false));
  ASSERT_TRUE(Interface().PlaySound(wxFileName(kBell), 100, 0, true, eSoundVolume, false));
  struct TCase {
    const char* name;
    wxString file;
    int32_t percent;
    int32_t balance;
    bool skip;
    int32_t volume;         // base x percent / 100
    float effectiveVolume;  // the volume scaled by its kind's volume
  };
  const TCase cases[] = {
      {"the scene's music", kTune, 50, 30, false, 25, 0.12f},
      {"a sound", kBell, 33, -10, false, 26, 0.20f},
      {"a sound in skip mode", kBell, 100, 0, true, 80, 0.64f},
      {"beyond any volume", kBell, INT_MAX, 0, false, 100, 0.8f},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TStep> steps = {{kPartSetSoundVolume, {.int1 = c.percent, .int2 = c.balance, .path = c.file}}};
    if (c.skip) {
      TSkipContext context;
      Skip(steps, context);
    } else {
      Run(steps);
    }
    const std::vector<TRecordedSound> sounds = Sound().GetSounds();
    const TRecordedSound* sound = Find(sounds, c.file);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->volume, c.volume);
    EXPECT_FLOAT_EQ(sound->balance, float(c.balance) / 100.0f);
    EXPECT_FLOAT_EQ(sound->effectiveVolume, c.effectiveVolume);
  }
}

TEST_F(PlayParts, SceneMusicIsSetWithNotificationOrCollectedOnceWhileSkipping) {
  TNarravelleObject garden = build.Scene("Garden");
  garden.SetPath(kSceneFieldMusic, wxFileName("sounds/old.ogg"), kSetModeQuiet);
  TChangedFields gardenChanges(garden), hallChanges(scene);

  Run({{kPartSetSceneMusic, {.object1 = garden, .int1 = 60, .int2 = 5, .path = "sounds/garden.ogg"}},
       {kPartSetSceneMusic, {.int1 = 40, .int2 = -5, .path = kTune}}});
  EXPECT_EQ(garden.GetPath(kSceneFieldMusic), wxFileName("sounds/garden.ogg"));
  EXPECT_EQ(garden.GetInt(kSceneFieldMusicVolume), 60);
  EXPECT_EQ(garden.GetInt(kSceneFieldMusicBalance), 5);
  EXPECT_EQ(gardenChanges.fields, std::vector<int32_t>{kSceneFieldMusic});
  // An empty scene is the current one.
  EXPECT_EQ(scene.GetPath(kSceneFieldMusic), wxFileName(kTune));
  EXPECT_EQ(scene.GetInt(kSceneFieldMusicVolume), 40);
  EXPECT_EQ(hallChanges.fields, std::vector<int32_t>{kSceneFieldMusic});

  gardenChanges.fields.clear();
  TSkipContext context;
  Skip({{kPartSetSceneMusic, {.object1 = garden, .int1 = 70, .path = "sounds/garden.ogg"}}}, context);
  EXPECT_TRUE(context.musicScenes.empty());
  EXPECT_EQ(garden.GetInt(kSceneFieldMusicVolume), 70);
  Skip({{kPartSetSceneMusic, {.object1 = garden, .path = "sounds/night.ogg"}},
        {kPartSetSceneMusic, {.object1 = garden, .path = "sounds/dawn.ogg"}}},
       context);
  EXPECT_EQ(context.musicScenes, std::vector<TNarravelleObject>{garden});
  EXPECT_EQ(garden.GetPath(kSceneFieldMusic), wxFileName("sounds/dawn.ogg"));
  EXPECT_TRUE(gardenChanges.fields.empty());
}

TEST_F(PlayParts, VolumeChangesAreClampedAndTouchOnlyTheirKind) {
  struct TCase {
    int32_t kind;
    int32_t operation;
    int32_t amount;
    int32_t sound, music, speech;  // afterwards, from 80, 60 and 40
  };
  const TCase cases[] = {
      {0, 1, 30, 100, 60, 40}, {0, 0, 25, 25, 60, 40},       {1, 1, 10, 80, 70, 40},       {1, 2, 70, 80, 0, 40},
      {2, 0, 55, 80, 60, 55},  {2, 2, 15, 80, 60, 25},       {0, 7, 30, 80, 60, 40},       {3, 0, 10, 80, 60, 40},
      {-1, 0, 10, 80, 60, 40}, {0, 1, INT_MAX, 100, 60, 40}, {1, 2, INT_MIN, 80, 100, 40}, {2, 0, -5, 80, 60, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", operation " << c.operation << ", " << c.amount);
    Interface().SetVolumes(60, 80, 40);
    Run({{kPartChangeVolume, {.int1 = c.kind, .int2 = c.operation, .int3 = c.amount}}});
    EXPECT_EQ(Interface().GetSoundVolume(), c.sound);
    EXPECT_EQ(Interface().GetMusicVolume(), c.music);
    EXPECT_EQ(Interface().GetSpeechVolume(), c.speech);
  }
}

TEST_F(PlayParts, VideosPlayInNormalModeAndPausedSoundsResumeOnceTheCallEnds) {
  Control().soundsPaused = [this] {
    const std::vector<TRecordedSound> sounds = Sound().GetSounds();
    return !sounds.empty() && sounds[0].paused;
  };
  struct TCase {
    const char* name;
    std::vector<TStep> steps;
    bool skip;
    std::vector<TRecordedCall> calls;
    bool pausedAfter;
  };
  const TCase cases[] = {
      {"two videos, the second without resuming",
       {{kPartPlayVideo, {.int1 = 1, .int2 = 0, .path = "videos/intro.mkv"}},
        {kPartPlayVideo, {.int1 = 0, .int2 = 3, .path = "videos/outro.mkv"}}},
       false,
       {Video("videos/intro.mkv", true, 0, 0), Video("videos/outro.mkv", false, 3, 1)},
       false},
      {"a video that does not resume",
       {{kPartPlayVideo, {.int2 = 2, .path = "videos/intro.mkv"}}},
       false,
       {Video("videos/intro.mkv", false, 2, 0)},
       true},
      {"skip mode", {{kPartPlayVideo, {.path = "videos/intro.mkv"}}}, true, {}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Interface().StopAll();
    ASSERT_TRUE(Interface().PlaySound(wxFileName(kBell), 100, 0, true, eSoundVolume, false));
    Interface().PauseAll();
    Control().calls.clear();
    if (c.skip) {
      TSkipContext context;
      Skip(c.steps, context);
    } else {
      Run(c.steps);
    }
    EXPECT_EQ(Control().calls, c.calls);
    EXPECT_EQ(Sound().GetSounds()[0].paused, c.pausedAfter);
  }
}

TEST_F(PlayParts, LanguageAndSpeechModeSetTheGameFields) {
  const TNarravelleObject german = AddLanguage(game.Game(), "German");
  TNarravelleObject record = GameRecord();
  TChangedFields changes(record);
  Run({{kPartSetLanguage, {.object1 = german}}});
  EXPECT_EQ(record.GetLinkedObject(kGameFieldLanguage), german);
  EXPECT_EQ(changes.fields, std::vector<int32_t>{kGameFieldLanguage});

  struct TCase {
    int32_t mode;
    int32_t result;
  };
  const TCase cases[] = {{1, 1}, {2, 2}, {0, 0}, {3, 0}, {-1, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.mode);
    Run({{kPartSetSpeechMode, {.int1 = c.mode}}});
    EXPECT_EQ(record.GetInt(kGameFieldTextOutputMode), c.result);
  }
}

TEST_F(PlayParts, SavesKeepOrLeaveOutTheActionAndLoadsEndIt) {
  // The program: P1 += 1, the part, P2 += 1, a wait of 1 ms, P3 += 1.
  struct TCase {
    const char* name;
    TStep part;
    std::vector<TRecordedCall> calls;
    std::vector<int32_t> probes;
  };
  const TCase cases[] = {
      {"bookmark, continued",
       {kPartLoadSaveAutosave, {.int1 = 1, .int2 = 3, .int3 = 1}},
       {Call("save", 3, 2, true)},
       {1, 1, 1}},
      {"bookmark, not continued",
       {kPartLoadSaveAutosave, {.int1 = 1, .int2 = 3, .int3 = 0}},
       {Call("save", 3, 1, false)},
       {1, 1, 1}},
      {"bookmark slot 99", {kPartLoadSaveAutosave, {.int1 = 1, .int2 = 99}}, {Call("save", 99, 1, false)}, {1, 1, 1}},
      {"bookmark slot 100", {kPartLoadSaveAutosave, {.int1 = 1, .int2 = 100, .int3 = 1}}, {}, {1, 1, 1}},
      {"bookmark slot -1", {kPartLoadSaveAutosave, {.int1 = 1, .int2 = -1, .int3 = 1}}, {}, {1, 1, 1}},
      {"savegame, continued", {kPartLoadSaveGame, {.int1 = 1, .int2 = 1}}, {Call("save", -1, 2, true)}, {1, 1, 1}},
      // The rest of the call runs; the action ends with it.
      {"savegame, not continued", {kPartLoadSaveGame, {.int1 = 1, .int2 = 0}}, {Call("save", -1, 1, false)}, {1, 1, 0}},
      {"bookmark load", {kPartLoadSaveAutosave, {.int1 = 0, .int2 = 4}}, {Call("load", 4, 1)}, {1, 0, 0}},
      {"bookmark load from slot 100", {kPartLoadSaveAutosave, {.int1 = 0, .int2 = 100}}, {}, {1, 0, 0}},
      {"savegame load", {kPartLoadSaveGame, {.int1 = 0, .int2 = 1}}, {Call("load", -1, 1)}, {1, 0, 0}},
      {"delete a bookmark", {kPartDeleteSavegame, {.int1 = 1, .int2 = 7}}, {Call("delete", 7, 1)}, {1, 1, 1}},
      {"delete the selected savegame",
       {kPartDeleteSavegame, {.int1 = 0, .int2 = 7}},
       {Call("delete", -1, 1)},
       {1, 1, 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProbes();
    Control().calls.clear();
    Run({Count(1), c.part, Count(2), {kPartWait, {.int1 = 1}}, Count(3)});
    game.RunFrame(10);
    EXPECT_EQ(Control().calls, c.calls);
    EXPECT_EQ(Probes(), c.probes);
    EXPECT_TRUE(GetRunningActions().empty());
  }
}

TEST_F(PlayParts, ASaveAsTheLastPartLeavesTheActionOutEvenWhenContinued) {
  for (const int32_t command : {kPartLoadSaveAutosave, kPartLoadSaveGame}) {
    SCOPED_TRACE(command);
    Control().calls.clear();
    Run({Count(1), {command, {.int1 = 1, .int2 = command == kPartLoadSaveAutosave ? 5 : 1, .int3 = 1}}});
    ASSERT_EQ(Control().calls.size(), 1u);
    EXPECT_EQ(Control().calls[0].partIndex, 2);
    EXPECT_FALSE(Control().calls[0].kept);
    EXPECT_TRUE(GetRunningActions().empty());
  }
}

TEST_F(PlayParts, AnActionStoppedEarlierInTheCallStaysStoppedAfterABookmark) {
  TNarravelleObject program = build.Action(scene, "Stops itself");
  build.Part(program, kPartStartAction, {.object1 = program, .int1 = 1});
  build.Part(program, kPartLoadSaveAutosave, {.int1 = 1, .int2 = 2, .int3 = 1});
  build.Part(program, kPartWait, {.int1 = 5, .int2 = 1});
  StartAction(program);
  game.RunFrame(0);
  ASSERT_EQ(Control().calls.size(), 1u);
  EXPECT_FALSE(Control().calls[0].kept);
  EXPECT_TRUE(GetRunningActions().empty());
}

TEST_F(PlayParts, ALoadedGameGoesOnBehindTheSavePartAndTheLoadingActionIsGone) {
  std::string saved;
  // The save writes the document a later load reads.
  Control().onSave = [this, &saved](int32_t) { saved = game.SaveState(); };
  Run({Count(1),
       {kPartLoadSaveAutosave, {.int1 = 1, .int2 = 3, .int3 = 1}},
       {kPartWait, {.int1 = 1, .int2 = 1}},
       Count(2)},
      "Saver");
  ASSERT_FALSE(saved.empty());
  StopAction(FindRunningActionByName("Saver"), false);
  game.RunFrame(0);
  ASSERT_TRUE(GetRunningActions().empty());
  ResetProbes();

  Control().onLoad = [this, &saved](int32_t) { ASSERT_TRUE(game.LoadState(saved)); };
  Run({{kPartLoadSaveAutosave, {.int1 = 0, .int2 = 3}}, Count(3)}, "Loader");
  // The saved action was restored at its wait and appended to the walk.
  ASSERT_EQ(GetRunningActions().size(), 1u);
  EXPECT_EQ(GetRunningActions()[0]->GetName(), "Saver");
  EXPECT_EQ(GetRunningActions()[0]->GetInt(kActiveActionFieldPartIndex), 2);
  EXPECT_EQ(Probes(), (std::vector<int32_t>{1, 0, 0}));
  game.RunFrame(1001);
  EXPECT_EQ(Probes(), (std::vector<int32_t>{1, 1, 0}));
}

TEST_F(PlayParts, DuringASceneSetUpSavesAndLoadsOnlyLeaveTheirTraceWarnings) {
  TSettingUpScene settingUp;
  Control().settingUpScene = &settingUp;
  for (const int32_t flags : {0, kTraceActions}) {
    SCOPED_TRACE(flags);
    SetTraceFlags(flags);
    TLogCapture log;
    ResetProbes();
    Control().calls.clear();
    const TNarravelleObject program = Program({{kPartLoadSaveAutosave, {.int1 = 1, .int2 = 3}},
                                               {kPartLoadSaveAutosave, {.int1 = 0, .int2 = 3}},
                                               {kPartLoadSaveGame, {.int1 = 1}},
                                               Count(1)},
                                              "Faded");
    StartAction(program);
    game.RunFrame(0);
    EXPECT_TRUE(Control().calls.empty());
    EXPECT_EQ(Probes()[0], 1);
    const int32_t id = program.GetId().objectId;
    const std::string bookmark = wxString::Format(
                                     "'Load/Save autosave' action part of action 'Faded' (data id: %d) was not "
                                     "executed because scene is currently faded.",
                                     id)
                                     .ToStdString();
    const std::string savegame = wxString::Format(
                                     "'Load/Save game' action part of action 'Faded' (data id: %d) was not executed "
                                     "because scene is currently faded.",
                                     id)
                                     .ToStdString();
    const std::vector<std::string> warnings =
        flags == 0 ? std::vector<std::string>() : std::vector<std::string>{bookmark, bookmark, savegame};
    EXPECT_EQ(log.Warnings(), warnings);
  }
  SetTraceFlags(0);
  Control().settingUpScene = nullptr;
}

// The Lua global as text; "nil" when it is not set.
std::string LuaGlobal(const char* name) {
  lua_State* state = GetLuaState();
  lua_getglobal(state, name);
  const char* text = lua_isnil(state, -1) ? "nil" : lua_tostring(state, -1);
  std::string value = text != nullptr ? text : "?";
  lua_pop(state, 1);
  return value;
}

TEST_F(PlayParts, ScriptsRunTheirLinesWithCurrentActionNamingTheRunningAction) {
  game.StartScripts();
  TNarravelleObject record = GameRecord();
  auto script = [&](const wxString& code) {
    TNarravelleObject row = AddRecord(game.Game(), kTableScripts, record, kGameFieldScripts, "Script");
    row.SetString(kScriptFieldText, code, kSetModeQuiet);
    return row;
  };
  const wxString probeCode = "a = 1<br/>b = 2<br/>seen = currentAction:getId().id";
  struct TCase {
    const char* name;
    TStep part;
    const char* a;
    bool seen;
    size_t errors;
    bool ran;  // "currentAction" was set, and emptied afterwards
  };
  const TCase cases[] = {
      {"a script", {kPartRunScript, {.object1 = script(probeCode)}}, "1", true, 0, true},
      {"Lua code", {kPartRunLua, {.text = probeCode}}, "1", true, 0, true},
      {"a script that fails",
       {kPartRunScript, {.object1 = script("a = 3<br/>seen = currentAction:getId().id<br/>error('boom')")}},
       "3",
       true,
       2,
       true},
      {"Lua code that does not compile", {kPartRunLua, {.text = "a = 4<br/>)"}}, "nil", false, 2, true},
      {"no script", {kPartRunScript}, "nil", false, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunLuaString("a = nil; seen = nil; currentAction = nil");
    TLogCapture log;
    THAction* action = StartAction(Program({c.part, Count(1)}));
    const int32_t activeId = action->GetId().objectId;
    game.RunFrame(0);
    EXPECT_EQ(LuaGlobal("a"), c.a);
    EXPECT_EQ(LuaGlobal("seen"), c.seen ? std::to_string(activeId) : "nil");
    EXPECT_EQ(log.Errors().size(), c.errors);
    RunLuaString("emptied = tostring(currentAction ~= nil and currentAction:isEmpty())");
    EXPECT_EQ(LuaGlobal("emptied"), c.ran ? "true" : "false");
  }
  EXPECT_EQ(Probes()[0], int32_t(std::size(cases)));
}

TEST_F(PlayParts, TwoLinesOfAScriptRunAsTwoStatements) {
  game.StartScripts();
  Run({{kPartRunLua, {.text = "a = 1<br/>b = 2"}}});
  EXPECT_EQ(LuaGlobal("a"), "1");
  EXPECT_EQ(LuaGlobal("b"), "2");
}

TEST_F(PlayParts, ActionsStartAndStopAndRunInSkipModeWithTheSameContext) {
  const TNarravelleObject started = Program({Count(1), {kPartWait, {.int1 = 1, .int2 = 1}}, Count(2)}, "Started");
  Run({{kPartStartAction, {.object1 = started}}});
  // Started during the walk, it runs in the same frame.
  EXPECT_EQ(Probes(), (std::vector<int32_t>{1, 0, 0}));
  Run({{kPartStartAction, {.object1 = started, .int1 = 1}}});
  game.RunFrame(2000);
  EXPECT_EQ(Probes(), (std::vector<int32_t>{1, 0, 0}));
  EXPECT_TRUE(GetRunningActions().empty());

  ResetProbes();
  TNarravelleObject garden = build.Scene("Garden");
  const TNarravelleObject music = Program({{kPartSetSceneMusic, {.object1 = garden, .path = "sounds/garden.ogg"}},
                                           {kPartWait, {.int1 = 1, .int2 = 1}},
                                           Count(2)},
                                          "Music");
  TSkipContext context;
  Skip({{kPartStartAction, {.object1 = music}}, Count(1)}, context);
  // The started action ran to its end at once, collecting into the same context.
  EXPECT_EQ(Probes(), (std::vector<int32_t>{1, 1, 0}));
  EXPECT_EQ(context.musicScenes, std::vector<TNarravelleObject>{garden});
}

TEST_F(PlayParts, ALongChainOfSkippedActionsStopsSkippingWithOneWarning) {
  // 100,000 distinct actions, each starting the next: skipped one inside
  // the other, they would overflow the stack.
  constexpr int kActions = 100000;
  std::vector<TNarravelleObject> chain;
  for (int i = 1; i <= kActions; ++i) {
    chain.push_back(build.Action(scene, wxString::Format("Chain %d", i)));
  }
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    build.Part(chain[i], kPartStartAction, {.object1 = chain[i + 1]});
  }
  TLogCapture log;
  THAction* first = StartAction(chain[0]);
  TSkipContext context;
  first->ExecuteActionParts(true, &context);

  // The first thousand ran to their end; the next one is started but not
  // skipped, and runs on normally from the next frame.
  ASSERT_EQ(GetRunningActions().size(), 1001u);
  for (size_t i = 0; i < 1000; ++i) {
    ASSERT_EQ(GetRunningActions()[i]->GetDataAction(), chain[i]);
    ASSERT_TRUE(GetRunningActions()[i]->IsFinished()) << i;
  }
  const THAction& stopped = *GetRunningActions().back();
  EXPECT_EQ(stopped.GetDataAction(), chain[1000]);
  EXPECT_EQ(stopped.GetInt(kActiveActionFieldPartIndex), -1);
  EXPECT_FALSE(stopped.IsFinished());
  EXPECT_EQ(log.Warnings(),
            std::vector<std::string>{
                wxString::Format("Action \"Chain 1001\" (active id: %d, data id: %d) is not skipped: the cutscene's "
                                 "skip passed 1000 actions that start each other. It runs on normally.",
                                 stopped.GetId().objectId, chain[1000].GetId().objectId)
                    .ToStdString()});
}

}  // namespace
