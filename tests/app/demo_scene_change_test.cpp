// The demo's change from the Workshop to the Garden, as the player shows it.
#include "app/game_control.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "support/log_capture.h"
#include "support/recording_sound.h"
#include "support/test_environment.h"
#include "world/g_action.h"
#include "world/g_scene.h"
#include "world/running_animations.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>

namespace {

const std::string kDemoDirectory = NAR_DEMO_DIR;

// Writes the name of a Values row to a list whenever its value changes.
class TValueChange : public TEventHandlerInterface {
 public:
  // The row is watched from construction to destruction. The list is borrowed, so it must outlive
  // the watcher, and several watchers can share one list to record the order of their changes.
  TValueChange(const TNarravelleObject& value, std::vector<std::string>& changed) : m_value(value), m_changed(changed) {
    m_value.RegisterEventHandler(this, 1);
  }
  // Without this the row would keep a handler that no longer exists.
  ~TValueChange() override { m_value.UnregisterEventHandler(this); }
  void OnFieldChanged(int32_t, int32_t fieldId, TNarravelleObject*) override {
    // Changes of the row's other fields are not recorded.
    if (fieldId == kValueFieldValue) {
      m_changed.push_back(m_value.GetName().ToStdString());
    }
  }

 private:
  TNarravelleObject m_value;
  std::vector<std::string>& m_changed;
};

TEST(DemoSceneChange, TheWorkshopCrossFadesIntoTheGardenWithItsTuneAndBothScenesActions) {
  TWorkingDirectory inGameDirectory(kDemoDirectory);
  TLogCapture log;
  TTestGame game;
  ASSERT_TRUE(game.LoadProject(kDemoDirectory + "/demo.ned"));
  TNarravelleObject workshop, garden, leavings, visits;
  ASSERT_TRUE(game.Game().GetObjectByName("Workshop", kTableScenes, workshop));
  ASSERT_TRUE(game.Game().GetObjectByName("Garden", kTableScenes, garden));
  ASSERT_TRUE(workshop.FindLinkedObject("Leavings", kSceneFieldValues, leavings));
  ASSERT_TRUE(garden.FindLinkedObject("Visits", kSceneFieldValues, visits));
  const TNarravelleObject record = game.Game().GetGameObject();
  // Taken from the demo's own data, so the expected calls below follow the demo if its duration is
  // changed.
  const int32_t duration = record.GetInt(kGameFieldSceneChangeDuration);
  EXPECT_EQ(record.GetInt(kGameFieldSceneChangeEffect), 4);
  EXPECT_GT(duration, 0);
  THScene& scene = game.Control().GetScene();
  game.Renderer().SetCapturesLeft(-1);
  scene.ShowScene(workshop, false);
  // Showing the Workshop has recorded calls of its own. They are dropped here, so that what is
  // checked below comes from the change to the Garden.
  game.Renderer().ClearCalls();
  game.Sound().ClearFadeCalls();
  std::vector<std::string> changed;
  // Registered after the Workshop is shown, so value changes made on entering it do not count.
  TValueChange leavingsChange(leavings, changed), visitsChange(visits, changed);

  scene.ShowScene(garden, true);

  std::vector<std::string> screens;
  // The drawing calls in between are skipped, but the order of captures and transition is kept.
  for (const TRenderCall& call : game.Renderer().Calls()) {
    if (call.kind == TRenderCall::eCaptureScreenTextures || call.kind == TRenderCall::eTransition) {
      screens.push_back(call.ToString());
    }
  }
  const std::string transition = "Transition(4, " + std::to_string(duration) + ", screens)";
  EXPECT_EQ(screens, (std::vector<std::string>{"CaptureScreenTextures", "CaptureScreenTextures", transition}));
  // The play requests were not cleared above, so the Workshop's may still be among them and the
  // last one is checked.
  const std::vector<TPlayRequest> played = game.Sound().GetPlayRequests();
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(wxFileName(played.back().file).GetFullName(), "garden.ogg");
  EXPECT_TRUE(played.back().fadeIn);
  const std::vector<std::string> fades = game.Sound().GetFadeCalls();
  // The sound fades with the same effect number and duration as the picture. Other fades may be
  // recorded too, so the list is searched, not compared.
  EXPECT_NE(std::find(fades.begin(), fades.end(), "StartFade(4, " + std::to_string(duration) + ", marked)"),
            fades.end());
  // The old scene's value changes before the new one's, and each changes once.
  EXPECT_EQ(changed, (std::vector<std::string>{"Leavings", "Visits"}));
  EXPECT_EQ(leavings.GetInt(kValueFieldValue), 1);
  EXPECT_EQ(visits.GetInt(kValueFieldValue), 1);
  EXPECT_EQ(record.GetLinkedObject(kGameFieldCurrentScene), garden);
  // The change has started actions, which are dropped while the game they belong to still exists.
  ClearRunningActions();
  ClearRunningAnimations();
}

}  // namespace
