// Saving and loading the demo game in the player started in this process, in
// a real OpenGL window under the X server of the tests: the bookmark keys,
// the journal's Save and Load buttons with the snapshot the new savegame
// shows, and the start from a savegame that the savegame option names.
#include "app/frame_pixel.h"
#include "app/game_control.h"
#include "app/master_control.h"
#include "app/player.h"
#include "app/player_in_process.h"
#include "data/composed_file.h"
#include "data/player_settings.h"
#include "data/xml_writer.h"
#include "graphics/graphics_ogl.h"
#include "harness/test_game.h"
#include "platform/game_path.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/table_ids.h"
#include "script/lua_glue.h"
#include "support/test_environment.h"
#include "world/g_action.h"
#include "world/g_animation.h"
#include "world/m_savegame.h"
#include "world/savegame_file.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/filefn.h>

namespace {

// As the demo lays them out: the journal's first savegame area, the
// buttons' centres and the bookmark keys' symbols.
const TRect kFirstArea(96, 150, 192, 144);
const TPoint kSaveButton(216, 424);
const TPoint kLoadButton(320, 424);
const TPoint kBackButton(424, 424);
constexpr int32_t kF5 = 286;
constexpr int32_t kF9 = 290;
constexpr int32_t kEscape = 27;
// The colour of an empty area of the journal.
const TPixel kEmptyArea{214, 204, 178};

std::string LuaValue(const std::string& expression) {
  lua_State* L = GetLuaState();
  const std::string code = "return tostring(" + expression + ")";
  std::string value = "error";
  if (luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0) {
    value = lua_tostring(L, -1);
  }
  lua_settop(L, 0);
  return value;
}

// The player on the demo game in a window; its savegames go to a directory
// of the test's own.
class DemoSavegame : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(PlayerWindowAvailable()); }
  void Start(const std::vector<std::string>& options) {
    std::vector<std::string> all = {"-nv"};
    all.insert(all.end(), options.begin(), options.end());
    ASSERT_TRUE(m_player.StartDemo(all));
  }

  TGameControl& Control() { return *GetGameControl(); }
  TNarravelleObject Scene(const wxString& name) {
    TNarravelleObject scene;
    Control().GetGame()->GetGameObject().FindLinkedObject(name, kGameFieldScenes, scene);
    return scene;
  }
  TNarravelleObject Looks() {
    TNarravelleObject lamp, looks;
    Scene("Workshop").FindLinkedObject("Lamp", kSceneFieldObjects, lamp);
    lamp.FindLinkedObject("Looks", kObjectFieldValues, looks);
    return looks;
  }
  // The lamp's count of looks and the script's, set together.
  void SetLooks(int32_t looks) {
    Looks().SetInt(kValueFieldValue, looks, kSetModeQuiet);
    RunLuaString(wxString::Format("lampLooks = %d", looks));
  }
  void ExpectLooks(int32_t looks) {
    EXPECT_EQ(Looks().GetInt(kValueFieldValue), looks);
    EXPECT_EQ(LuaValue("lampLooks"), std::to_string(looks));
  }
  // The game stands still: the arrival's cutscene, skipped with Escape as a
  // player skips it, and its line and wait do not come in between.
  void Quiet() {
    if (!Control().GetGame()->GetGameObject().GetLinkedObject(kGameFieldCutsceneAction).IsEmpty()) {
      Control().HandleKey(kEscape, kEscape, 0);
    }
    ASSERT_TRUE(Control().GetGame()->GetGameObject().GetLinkedObject(kGameFieldCutsceneAction).IsEmpty());
    ClearRunningActions();
    Control().EndText();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      Control().Update();
      Control().Paint(true);
    }
  }
  void Click(const TPoint& point) {
    Control().OnMouseMove(point);
    Control().OnMouseClick(point, eClickLeft);
    Frames(2);
  }

  TPlayerInProcess m_player;
};

}  // namespace

TEST_F(DemoSavegame, BookmarkKeysAndTheJournalsButtonsSaveAndLoad) {
  Start({});
  Quiet();
  SetLooks(2);
  Control().HandleKey(0, kF5, 0);
  Frames(2);
  ASSERT_TRUE(TSavegameFile(true, 1).FileExists());
  SetLooks(5);
  Control().HandleKey(0, kF9, 0);
  Frames(2);
  ExpectLooks(2);

  // The journal opens over the workshop, whose frame it keeps for snapshots.
  SetLooks(4);
  g_Graphics->BeginFrame();
  Control().Paint(false);
  Control().GetScene().ShowScene(Scene("Journal"), false);
  g_Graphics->EndFrame();
  ASSERT_TRUE(Control().IsMenuActive());
  Click(TPoint(kFirstArea.x + 10, kFirstArea.y + 10));
  Click(kSaveButton);
  ASSERT_EQ(Control().GetScene().GetSavegameSlots().size(), 1u);
  EXPECT_TRUE(Control().GetScene().GetSavegameSlots()[0]->FileExists());
  // The button's part after the save shows the journal again, which lists
  // the new savegame on its page.
  ASSERT_TRUE(Control().IsMenuActive());
  g_Graphics->BeginFrame();
  Control().Paint(false);
  const TPixel snapshot = FramePixel(m_player.Game(), m_player.Window(), TPoint(kFirstArea.x + 20, kFirstArea.y + 20));
  g_Graphics->EndFrame();
  EXPECT_NE(snapshot, kEmptyArea);

  SetLooks(9);
  Click(TPoint(kFirstArea.x + 10, kFirstArea.y + 10));
  Click(kLoadButton);
  ExpectLooks(4);
  // The savegame holds the Save button's action behind its save part, so the
  // loaded game goes on with it and shows the journal again; Back returns to
  // the Wanderer's scene.
  EXPECT_TRUE(Control().IsMenuActive());
  Click(kBackButton);
  EXPECT_FALSE(Control().IsMenuActive());
  EXPECT_EQ(Control().GetScene().GetId(), Scene("Workshop").GetId());
}

TEST_F(DemoSavegame, TheSavegameOptionStartsFromThatSavegame) {
  // Savegame 2 of the demo, written before the player starts: the lamp
  // looked at six times, by its value and by the script's count.
  {
    TWorkingDirectory inDemo(std::filesystem::path(NAR_DEMO_DIR));
    TNarravelleGame demo(TNarravelleGame::TInstance::kScratch);
    ASSERT_TRUE(demo.Load(wxFileName("demo.ned"), wxString(), false, kLoadQuick, nullptr, nullptr, nullptr));
    ASSERT_TRUE(demo.LoadProject(wxFileName("demo.ned"), wxString(), kLoadRest, false, nullptr, nullptr));
    TNarravelleObject game = demo.GetGameObject();
    game.SetLink(kGameFieldCurrentScene, game.GetLinkedObject(kGameFieldStartScene), false);
    TNarravelleObject lamp, looks;
    ASSERT_TRUE(game.GetLinkedObject(kGameFieldStartScene).FindLinkedObject("Lamp", kSceneFieldObjects, lamp));
    ASSERT_TRUE(lamp.FindLinkedObject("Looks", kObjectFieldValues, looks));
    looks.SetInt(kValueFieldValue, 6, kSetModeQuiet);
    TNarravelleObject count = demo.CreateSaveGameObject(kTableScriptVariables, TNarravelleObject());
    count.SetName("lampLooks");
    count.SetInt(kScriptVariableFieldKeyType, LUA_TSTRING, kSetModeQuiet);
    count.SetInt(kScriptVariableFieldValueType, LUA_TNUMBER, kSetModeQuiet);
    count.SetString(kScriptVariableFieldValue, "6", kSetModeQuiet);
    count.SetBool(kScriptVariableFieldGlobal, true, kSetModeQuiet);
    TXMLStringWriter writer;
    ASSERT_TRUE(demo.WriteSaveGame(writer));
    ASSERT_TRUE(SetSavegameDirPerUser("Narravelle", "Lamplight"));
    const wxFileName file = TSavegameFile(false, 2).GetFileName();
    wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL);
    TComposedFile container;
    container.Init(-1, kContainerSavegame, true);
    wxFileName code;
    container.AddBuffer(writer.GetBuffer(), wxFileName("ntp_savedata.xml"), code, kEntryFlagScrambled);
    ASSERT_TRUE(container.Write(file, kDefaultSavegamePassword));
  }

  Start({"-s", "2"});
  ExpectLooks(6);
  EXPECT_EQ(Control().GetScene().GetName(), "Workshop");
  const std::vector<std::string> running = RunningActionNames();
  EXPECT_EQ(std::count(running.begin(), running.end(), "Arrival"), 0) << "no new game's start action";
}
