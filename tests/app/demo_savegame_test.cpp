// Saving and loading the demo game in the player started in this process, in
// a real OpenGL window under the X server of the tests: the bookmark keys,
// the journal's Save and Load buttons with the snapshot the new savegame
// shows, and the start from a savegame that the savegame option names.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/filefn.h>

#include "app/game_control.h"
#include "app/master_control.h"
#include "app/player.h"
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
constexpr uint8_t kEmptyArea[3] = {214, 204, 178};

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

// The pixel at a game point of the frame being drawn: in the back buffer, or
// in the renderer's framebuffer of the game size when it letterboxes
// through one.
std::vector<uint8_t> FramePixel(const TSize& game, const TSize& window, const TPoint& point) {
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  const TSize frame = framebuffer != 0 ? game : window;
  glReadBuffer(framebuffer != 0 ? GL_COLOR_ATTACHMENT0_EXT : GL_BACK);
  std::vector<uint8_t> pixel(3);
  glReadPixels(point.x * frame.width / game.width, frame.height - 1 - point.y * frame.height / game.height, 1, 1,
               GL_RGB, GL_UNSIGNED_BYTE, pixel.data());
  return pixel;
}

// The player on the demo game in a window; its savegames go to a directory
// of the test's own.
class DemoSavegame : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the player's window needs an X display (./test.sh starts Xvfb)";
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0) << SDL_GetError();
    m_cwd = wxGetCwd();
    setenv("XDG_DATA_HOME", m_dir.File("data").c_str(), 1);
  }
  void TearDown() override {
    if (m_started) {
      ShutdownPlayer();
    }
    wxSetWorkingDirectory(m_cwd);
    SetGameDirectory(wxString());
  }

  void Start(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"nrplayer", "-w", "-ns", "-nv"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(std::string(NAR_DEMO_DIR) + "/demo.ned");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_TRUE(InitPlayer(m_window, m_game, int(args.size()), argv.data()));
    m_started = true;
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

  TTempDir m_dir;
  wxString m_cwd;
  TSize m_window{640, 480};
  TSize m_game;
  bool m_started = false;
};

}  // namespace

TEST_F(DemoSavegame, BookmarkKeysAndTheJournalsButtonsSaveAndLoad) {
  Start({});
  Quiet();
  SetLooks(2);
  Control().HandleKey(0, kF5, 0);
  Frames(2);
  ASSERT_TRUE(TSavegameFile(true, 1, 0, 0).FileExists());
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
  const std::vector<uint8_t> snapshot = FramePixel(m_game, m_window, TPoint(kFirstArea.x + 20, kFirstArea.y + 20));
  g_Graphics->EndFrame();
  EXPECT_NE(snapshot, std::vector<uint8_t>(std::begin(kEmptyArea), std::end(kEmptyArea)));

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
    const wxFileName file = TSavegameFile(false, 2, 0, 0).GetFileName();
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
