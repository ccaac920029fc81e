#pragma once

#include "harness/character_test_control.h"
#include "harness/project_builder.h"
#include "schema/action_part_commands.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "world/g_action.h"
#include "world/g_scene.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>

// A scene control held in its set-up, as while a scene set-up runs actions.
class TSettingUpScene : public THScene {
 public:
  TSettingUpScene() { m_initializing = true; }
};

// One call of a savegame or video operation, with what the calling action's
// row held at that moment: its part number and, for a save, whether the
// savegame keeps it (the save steps run for the call).
struct TRecordedCall {
  std::string operation;  // "save", "load", "delete", "video"
  int32_t slot = 0;       // the slot, or the video's number
  int32_t partIndex = -2;
  bool kept = false;
  wxString file;
  bool flag = false;
  bool soundsPaused = false;

  bool operator==(const TRecordedCall&) const = default;
};

// One call of a text or dialog operation with its arguments.
struct TTextCall {
  std::string operation;     // "show", "background", "object", "stop", "skip", "remove", "start dialog", "end dialog"
  TNarravelleObject text{};  // the Texts row, or the dialog's row
  const TGCharacter* speaker = nullptr;
  int32_t alignment = 0;
  TNarravelleObject font{};
  TPoint position{};
  TNarravelleObject object{};  // the element's row of an object text

  bool operator==(const TTextCall&) const = default;
};

// The game control of the action-part tests: it records the savegame and
// video operations; a test may give a save or load its own effect.
class TRecordingControl : public TCharacterTestControl {
 public:
  using TCharacterTestControl::TCharacterTestControl;

  static std::unique_ptr<THGameControl> Make(std::unique_ptr<TSoundInterface> sound) {
    return std::make_unique<TRecordingControl>(std::move(sound));
  }

  void SaveGameToSlot(int32_t slot) override {
    PrepareRunningActionsForSave();
    TRecordedCall call = Describe("save", slot);
    for (const auto& action : GetRunningActions()) {
      if (action->IsExecuting() && !action->IsEmpty()) {
        call.kept = !action->IsExcludedFromSave();
      }
    }
    calls.push_back(call);
    if (onSave) {
      onSave(slot);
    }
  }
  void LoadSavegameFromSlot(int32_t slot) override {
    Record("load", slot);
    if (onLoad) {
      onLoad(slot);
    }
  }
  bool DeleteSavegame(int32_t slot) override {
    Record("delete", slot);
    return false;
  }
  void PlayVideo(const wxFileName& file, bool flag, int32_t number) override {
    TRecordedCall call = Describe("video", number);
    call.file = file.GetFullPath();
    call.flag = flag;
    call.soundsPaused = soundsPaused ? soundsPaused() : false;
    calls.push_back(call);
  }

  // The text operations are recorded; the text last shown as the blocking
  // one stays current until a test ends it (shownText cleared) or it is
  // stopped.
  void ShowText(const TNarravelleObject& text, TGCharacter* speaker, int32_t alignment, const TNarravelleObject& font,
                const TPoint& position) override {
    textCalls.push_back({"show", text, speaker, alignment, font, position});
    shownText = text;
  }
  void ShowBackgroundText(const TNarravelleObject& text, TGCharacter* speaker, int32_t alignment,
                          const TNarravelleObject& font, const TPoint& position) override {
    textCalls.push_back({"background", text, speaker, alignment, font, position});
  }
  void ShowObjectText(const TNarravelleObject& text, const TNarravelleObject& object, int32_t alignment,
                      const TNarravelleObject& font, const TPoint& position) override {
    textCalls.push_back({"object", text, nullptr, alignment, font, position, object});
  }
  void StopTextOf(const TNarravelleObject& text) override {
    textCalls.push_back({.operation = "stop", .text = text});
    if (shownText == text) {
      shownText = TNarravelleObject();
    }
  }
  bool IsCurrentTextOf(const TNarravelleObject& text) const override {
    return !shownText.IsEmpty() && shownText == text;
  }
  void SkipCurrentText() override { textCalls.push_back({.operation = "skip"}); }
  void RemoveObjectText(const TNarravelleObject& object) override {
    textCalls.push_back({.operation = "remove", .object = object});
  }
  void StartDialog(const TNarravelleObject& dialog) override {
    textCalls.push_back({.operation = "start dialog", .text = dialog});
  }
  void EndDialog() override { textCalls.push_back({.operation = "end dialog"}); }

  // The character changes, scroll jumps and cursor choices are recorded.
  void ChangeCharacter(const TNarravelleObject& character, bool sceneChange, const TNarravelleObject& scene) override {
    characterChanges.push_back({character, sceneChange, scene});
  }
  void ApplyScrollPosition() override { ++scrollJumps; }
  void SelectCursorKeepState(int32_t key, bool byCursorId) override { cursors.push_back({key, byCursorId}); }
  // Escape during a cutscene.
  using TCharacterTestControl::SkipCutscene;

  // A scene control that a test puts into its set-up; null: the real one.
  TGScene* GetSceneControl() const override {
    return settingUpScene != nullptr ? settingUpScene : TCharacterTestControl::GetSceneControl();
  }

  struct TCharacterChange {
    TNarravelleObject character;
    bool sceneChange = false;
    TNarravelleObject scene;
    bool operator==(const TCharacterChange&) const = default;
  };
  struct TCursorChoice {
    int32_t key = 0;
    bool byCursorId = false;
    bool operator==(const TCursorChoice&) const = default;
  };

  std::vector<TRecordedCall> calls;
  std::vector<TTextCall> textCalls;
  std::vector<TCharacterChange> characterChanges;
  int scrollJumps = 0;
  std::vector<TCursorChoice> cursors;
  TNarravelleObject shownText;
  std::function<void(int32_t)> onSave;
  std::function<void(int32_t)> onLoad;
  TGScene* settingUpScene = nullptr;
  std::function<bool()> soundsPaused;

 private:
  // The action whose parts run now.
  static TRecordedCall Describe(const char* operation, int32_t slot) {
    TRecordedCall call;
    call.operation = operation;
    call.slot = slot;
    for (const auto& action : GetRunningActions()) {
      if (action->IsExecuting() && !action->IsEmpty()) {
        call.partIndex = action->GetInt(kActiveActionFieldPartIndex);
      }
    }
    return call;
  }
  void Record(const char* operation, int32_t slot) { calls.push_back(Describe(operation, slot)); }
};

// A test game on the recording control with a shown scene "Hall", probe
// values P1 to P3, and programs of parts made from steps.
class ActionPartsFixture : public ::testing::Test {
 protected:
  struct TStep {
    int32_t command;
    TPartArguments arguments = {};
  };

  ActionPartsFixture()
      : game(&TRecordingControl::Make), build(game.Game(), game.Directory().Path()), scene(build.Scene("Hall")) {
    GameRecord().SetLink(kGameFieldCurrentScene, scene, false);
    for (const char* name : {"P1", "P2", "P3"}) {
      probes.push_back(build.Value(scene, name, 0));
    }
  }
  ~ActionPartsFixture() override { ClearRunningActions(); }

  TRecordingControl& Control() { return static_cast<TRecordingControl&>(game.Control()); }
  TNarravelleObject GameRecord() { return game.Game().GetGameObject(); }

  TNarravelleObject Program(const std::vector<TStep>& steps, const wxString& name = "Program") {
    TNarravelleObject action = build.Action(scene, name);
    for (const TStep& step : steps) {
      build.Part(action, step.command, step.arguments);
    }
    return action;
  }
  // Starts the program and runs one frame.
  THAction* Run(const std::vector<TStep>& steps, const wxString& name = "Program") {
    THAction* action = StartAction(Program(steps, name));
    game.RunFrame(0);
    return action;
  }
  // Starts the program and runs its parts at once in skip mode.
  THAction* Skip(const std::vector<TStep>& steps, TSkipContext& context) {
    THAction* action = StartAction(Program(steps));
    action->ExecuteActionParts(true, &context);
    return action;
  }
  // Adds 1 to probe P<n>, so that a part run twice shows.
  TStep Count(int32_t n) { return {kPartSetValue, {.object1 = probes[size_t(n - 1)], .int1 = 1, .int2 = 1}}; }
  std::vector<int32_t> Probes() const {
    std::vector<int32_t> values;
    for (const auto& probe : probes) {
      values.push_back(probe.GetInt(kValueFieldValue));
    }
    return values;
  }
  void ResetProbes() {
    for (auto& probe : probes) {
      probe.SetInt(kValueFieldValue, 0, kSetModeQuiet);
    }
  }

  TTestGame game;
  TProjectBuilder build;
  TNarravelleObject scene;
  std::vector<TNarravelleObject> probes;
};

// Records the ids of the fields of a row that changed with notification.
class TChangedFields : public TEventHandlerInterface {
 public:
  explicit TChangedFields(TNarravelleObject row) : m_row(std::move(row)) {
    m_row.RegisterEventHandler(this, kEventFieldChanged);
  }
  ~TChangedFields() override { m_row.UnregisterEventHandler(this); }
  void OnFieldChanged(int32_t /*eventType*/, int32_t fieldId, TNarravelleObject* /*related*/) override {
    fields.push_back(fieldId);
  }
  std::vector<int32_t> fields;

 private:
  TNarravelleObject m_row;
};
