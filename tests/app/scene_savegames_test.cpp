// The savegame slots of a menu scene: areas and slots built with the scene,
// the page the player starts on, paging, the slot under a point, the
// selection with its new slot, deleting, drawing and releasing.
#include "app/game_control.h"
#include "data/xml_writer.h"
#include "graphics/picture_io.h"
#include "harness/project_builder.h"
#include "harness/test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "support/container_bytes.h"
#include "support/log_capture.h"
#include "world/g_action.h"
#include "world/g_scene.h"
#include "world/m_savegame.h"
#include "world/savegame_file.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Four areas of 32 x 24 in a row, 40 px apart.
const TRectList kAreas = {TRect(0, 0, 32, 24), TRect(40, 0, 32, 24), TRect(80, 0, 32, 24), TRect(120, 0, 32, 24)};

TPoint InArea(size_t area) { return TPoint(kAreas[area].x + 5, kAreas[area].y + 5); }

// The game control with the game size of its scene.
class TSizedControl : public THGameControl {
 public:
  using THGameControl::THGameControl;
  void SetGameSize(int32_t width, int32_t height) {
    m_gameWidth = width;
    m_gameHeight = height;
  }
};

// A menu scene with four savegame areas over a savegame directory of its
// own, and a playable scene, shown by the test game's scene control.
class SceneSavegames : public testing::Test {
 protected:
  SceneSavegames()
      : game([](std::unique_ptr<TSoundInterface> sound) { return std::make_unique<TSizedControl>(std::move(sound)); }),
        build(game.Game(), game.Directory().Path()),
        menu(build.Scene("Journal")),
        hall(build.Scene("Hall")) {
    static_cast<TSizedControl&>(game.Control()).SetGameSize(640, 480);
    SetSavegameDirNextToGame(wxFileName(wxString::FromUTF8(game.Directory().File("game.ned").c_str())));
    menu.SetBool(kSceneFieldIsMenu, true, kSetModeQuiet);
    menu.SetRectList(kSceneFieldSavegameAreas, kAreas, kSetModeQuiet);
  }

  THScene& Scene() { return game.Control().GetScene(); }
  std::string SavegameDir() const { return game.Directory().File("Savegames"); }

  // Savegame files for the slots, each a copy of one real savegame.
  void WriteSavegames(const std::vector<int32_t>& slots) {
    if (m_savegame.empty()) {
      auto capture = std::make_unique<TPictureIO>();
      capture->SetSize(8, 6);
      ASSERT_TRUE(capture->AllocatePixels(false));
      game.Renderer().SetCapturedPicture(std::move(capture));
      TXMLStringWriter writer;
      ASSERT_TRUE(game.Game().WriteSaveGame(writer));
      TMSavegame first(false, 0, 32, 24);
      ASSERT_TRUE(first.SaveGame(writer));
      m_savegame = ReadFileBytes(first.GetFileName().GetFullPath().ToStdString());
      ASSERT_TRUE(first.DeleteFile());
    }
    std::filesystem::create_directories(SavegameDir());
    for (int32_t slot : slots) {
      WriteFileBytes(TMSavegame(false, slot, 0, 0).GetFileName().GetFullPath().ToStdString(), m_savegame);
    }
  }
  void WriteSavegames(int32_t count) {
    std::vector<int32_t> slots;
    for (int32_t slot = 0; slot < count; ++slot) {
      slots.push_back(slot);
    }
    WriteSavegames(slots);
  }

  void ShowMenu(int32_t step) {
    menu.SetInt(kSceneFieldSavegamePagingStep, step, kSetModeQuiet);
    Scene().ShowScene(menu, false);
  }

  // The indices of the visible slots.
  std::vector<int32_t> VisibleSlots() {
    std::vector<int32_t> visible;
    for (size_t i = 0; i < Scene().GetSavegameSlots().size(); ++i) {
      if (Scene().GetSavegameSlots()[i]->IsVisible()) {
        visible.push_back(int32_t(i));
      }
    }
    return visible;
  }
  // The slot numbers of the slots at the areas' points; -1 for none.
  std::vector<int32_t> SlotsUnderAreas() {
    std::vector<int32_t> numbers;
    for (size_t area = 0; area < kAreas.size(); ++area) {
      const TMSavegame* slot = Scene().GetSavegameAt(InArea(area));
      numbers.push_back(slot != nullptr ? slot->GetSlot() : -1);
    }
    return numbers;
  }
  // The slot numbers whose snapshots the scene's paint draws, each with the
  // area it lands in; pictures that are no snapshot are left out.
  std::vector<std::pair<int32_t, TRect>> PaintedSlots() {
    game.Renderer().ClearCalls();
    Scene().Paint();
    std::vector<std::pair<int32_t, TRect>> painted;
    for (const TRenderCall& call : game.Renderer().Calls()) {
      for (const auto& slot : Scene().GetSavegameSlots()) {
        if (call.kind == TRenderCall::eDrawPicture && call.textures != nullptr &&
            call.textures == slot->GetView().GetSnapshot().GetTextures()) {
          painted.emplace_back(slot->GetSlot(), call.destination);
        }
      }
    }
    return painted;
  }

  TTestGame game;
  TProjectBuilder build;
  TNarravelleObject menu;
  TNarravelleObject hall;
  TBytes m_savegame;
  TLogCapture log;
};

}  // namespace

TEST_F(SceneSavegames, ThePlayerStartsOnTheLastPage) {
  WriteSavegames(10);
  struct Case {
    int32_t step;
    int32_t first;
    std::vector<int32_t> visible;
    std::vector<int32_t> underAreas;
  };
  const Case cases[] = {
      {4, 8, {8, 9}, {8, 9, -1, -1}},
      {1, 6, {6, 7, 8, 9}, {6, 7, 8, 9}},
      {0, 0, {0, 1, 2, 3}, {0, 1, 2, 3}},
      // The size of the step counts, not its sign.
      {-4, 8, {8, 9}, {8, 9, -1, -1}},
      {3, 6, {6, 7, 8, 9}, {6, 7, 8, 9}},
      // Past every slot: an empty page.
      {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), {}, {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    ShowMenu(c.step);
    ASSERT_EQ(Scene().GetSavegameAreas().size(), 4u);
    ASSERT_EQ(Scene().GetSavegameSlots().size(), 10u);
    EXPECT_EQ(Scene().GetFirstShownSlot(), c.first);
    EXPECT_EQ(VisibleSlots(), c.visible);
    EXPECT_EQ(SlotsUnderAreas(), c.underAreas);
    EXPECT_EQ(Scene().GetSavegameAt(TPoint(35, 5)), nullptr) << "between two areas";
  }
}

TEST_F(SceneSavegames, PagingStopsAtTheEmptyPageAfterTheLastSlot) {
  WriteSavegames(10);
  struct Step {
    int32_t paging;  // scene field 323 before the step
    bool back;
    int32_t first;
  };
  // From 8 with step 4: 12 is past the 10 slots, the page stays; from 6: 10,
  // the empty page; back never goes below 0; a negative step turns round.
  const Step steps[] = {{4, false, 8},
                        {4, true, 4},
                        {4, true, 0},
                        {4, true, 0},
                        {1, false, 1},
                        {-1, true, 2},
                        {4, false, 6},
                        {4, false, 10},
                        {4, false, 10},
                        {9, true, 1},
                        {std::numeric_limits<int32_t>::max(), false, 1},
                        {std::numeric_limits<int32_t>::min(), false, 0}};
  ShowMenu(4);
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << s.paging << (s.back ? " back" : " forward"));
    menu.SetInt(kSceneFieldSavegamePagingStep, s.paging, kSetModeQuiet);
    Scene().ScrollSavegames(s.back);
    EXPECT_EQ(Scene().GetFirstShownSlot(), s.first);
    std::vector<int32_t> visible;
    for (int32_t i = s.first; i < std::min(s.first + 4, 10); ++i) {
      visible.push_back(i);
    }
    EXPECT_EQ(VisibleSlots(), visible);
  }
}

TEST_F(SceneSavegames, TheirActionPartPagesBackWhenItsFlagIsSetElseForward) {
  constexpr int32_t kPageSavegames = 151;
  WriteSavegames(10);
  ShowMenu(4);
  struct Step {
    int32_t flag;  // int 242 of the part
    int32_t first;
  };
  // From the last page, 8: back, then forward twice (12 is past the 10 slots).
  for (const Step& s : {Step{1, 4}, Step{-1, 0}, Step{0, 4}, Step{0, 8}, Step{0, 8}}) {
    SCOPED_TRACE(s.flag);
    TNarravelleObject page = build.Action(menu, "Page");
    build.Part(page, kPageSavegames, {.int1 = s.flag});
    StartAction(page);
    game.RunFrame(0);
    EXPECT_EQ(Scene().GetFirstShownSlot(), s.first);
  }
  ClearRunningActions();
}

TEST_F(SceneSavegames, AnEmptyAreaSelectsANewSlotAfterTheLastOne) {
  struct Case {
    std::vector<int32_t> files;
    size_t area;       // clicked on the first page (step 0)
    int32_t selected;  // the slot number GetSelectedSavegame gives; -1 none
    int32_t created;   // the same with createNew
  };
  const Case cases[] = {
      {{3, 7}, 0, 3, 3},
      {{3, 7}, 1, 7, 7},
      {{3, 7}, 2, -1, 8},
      // Two areas past the last slot.
      {{3, 7}, 3, -1, 8},
      {{}, 1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.files.size() << " files, area " << c.area);
    std::filesystem::remove_all(SavegameDir());
    WriteSavegames(c.files);
    ShowMenu(0);
    EXPECT_EQ(Scene().GetSelectedSavegame(true), nullptr) << "nothing is selected after the set-up";
    Scene().SelectSavegameAt(TPoint(500, 300));
    EXPECT_EQ(Scene().GetSelectedSavegame(true), nullptr) << "a point outside the areas selects nothing";
    Scene().SelectSavegameAt(InArea(c.area));
    const TMSavegame* selected = Scene().GetSelectedSavegame(false);
    EXPECT_EQ(selected != nullptr ? selected->GetSlot() : -1, c.selected);
    TMSavegame* created = Scene().GetSelectedSavegame(true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetSlot(), c.created);
    if (c.selected == -1) {
      EXPECT_FALSE(created->IsVisible()) << "a new slot waits for a page that shows it";
    }
    // Saving into the same area again finds the same slot.
    EXPECT_EQ(Scene().GetSelectedSavegame(true), created);
    EXPECT_EQ(Scene().GetSelectedSavegame(false), created);
    EXPECT_EQ(Scene().GetSavegameSlots().size(), c.files.size() + (c.selected == -1 ? 1 : 0));
    Scene().SelectSavegameAt(TPoint(500, 300));
    EXPECT_EQ(Scene().GetSelectedSavegame(false), created) << "the selection stays";
  }
}

TEST_F(SceneSavegames, NoNewSlotPastTheLargestNumber) {
  WriteSavegames({2, std::numeric_limits<int32_t>::max()});
  ShowMenu(0);
  Scene().SelectSavegameAt(InArea(3));
  EXPECT_EQ(Scene().GetSelectedSavegame(true), nullptr);
  EXPECT_EQ(Scene().GetSavegameSlots().size(), 2u);
  EXPECT_TRUE(log.Contains("There is no savegame number left after 2147483647."));
}

TEST_F(SceneSavegames, WithoutFilesTheAreasExistButNoSlot) {
  ShowMenu(4);
  EXPECT_EQ(Scene().GetSavegameAreas().size(), 4u);
  EXPECT_TRUE(Scene().GetSavegameSlots().empty());
  EXPECT_EQ(SlotsUnderAreas(), (std::vector<int32_t>{-1, -1, -1, -1}));
  Scene().ScrollSavegames(false);
  EXPECT_EQ(Scene().GetFirstShownSlot(), 0);
  EXPECT_TRUE(PaintedSlots().empty());
}

TEST_F(SceneSavegames, DeletingTheSelectedSlotMovesTheOnesBehindItUp) {
  WriteSavegames({1, 2, 3, 4, 5});
  ShowMenu(0);
  Scene().SelectSavegameAt(InArea(1));
  ASSERT_EQ(Scene().GetSelectedSavegame(false)->GetSlot(), 2);
  Scene().DeleteSelectedSavegame();
  EXPECT_EQ(SlotsUnderAreas(), (std::vector<int32_t>{1, 3, 4, 5}));
  // The slot that moved up onto the page is drawn there.
  const std::vector<std::pair<int32_t, TRect>> painted = {
      {1, kAreas[0]}, {3, kAreas[1]}, {4, kAreas[2]}, {5, kAreas[3]}};
  EXPECT_EQ(PaintedSlots(), painted);
  EXPECT_EQ(Scene().GetSelectedSavegame(false)->GetSlot(), 3) << "the selection keeps its index";
  Scene().SelectSavegameAt(InArea(3));
  Scene().DeleteSelectedSavegame();
  EXPECT_EQ(SlotsUnderAreas(), (std::vector<int32_t>{1, 3, 4, -1}));
  // An index past the end deletes nothing.
  Scene().DeleteSelectedSavegame();
  EXPECT_EQ(Scene().GetSavegameSlots().size(), 3u);
  EXPECT_EQ(Scene().GetFirstShownSlot(), 0);
}

TEST_F(SceneSavegames, TheShownPageIsDrawnInTheAreasAndGoesWithTheScene) {
  WriteSavegames(6);
  ShowMenu(4);
  ASSERT_EQ(Scene().GetFirstShownSlot(), 4);
  const std::vector<std::pair<int32_t, TRect>> painted = {{4, kAreas[0]}, {5, kAreas[1]}};
  EXPECT_EQ(PaintedSlots(), painted);

  // A scene that is no menu has neither areas nor slots; a menu shown again
  // starts anew.
  Scene().SelectSavegameAt(InArea(0));
  Scene().ShowScene(hall, false);
  EXPECT_TRUE(Scene().GetSavegameAreas().empty());
  EXPECT_TRUE(Scene().GetSavegameSlots().empty());
  EXPECT_EQ(Scene().GetSelectedSavegame(true), nullptr);
  menu.SetInt(kSceneFieldSavegamePagingStep, 0, kSetModeQuiet);
  Scene().ShowScene(menu, false);
  EXPECT_EQ(Scene().GetFirstShownSlot(), 0);
  EXPECT_EQ(Scene().GetSelectedSavegame(false), nullptr);
  EXPECT_EQ(VisibleSlots(), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(SceneSavegames, SavingIntoAnEmptyAreaShowsTheNewSlotThereAtOnce) {
  struct Case {
    std::vector<int32_t> files;
    int32_t step;  // the page shown is the last one
    size_t area;
    std::vector<std::pair<int32_t, TRect>> painted;
  };
  const Case cases[] = {
      {{3, 7}, 0, 2, {{3, kAreas[0]}, {7, kAreas[1]}, {8, kAreas[2]}}},
      // Two areas past the last slot: the new slot follows the last one.
      {{3, 7}, 0, 3, {{3, kAreas[0]}, {7, kAreas[1]}, {8, kAreas[2]}}},
      {{}, 0, 1, {{0, kAreas[0]}}},
      // Four files with a step of four: the player pages on to the empty page.
      {{0, 1, 2, 3}, 4, 0, {{4, kAreas[0]}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.files.size() << " files, area " << c.area);
    std::filesystem::remove_all(SavegameDir());
    WriteSavegames(c.files);
    ShowMenu(c.step);
    if (c.step != 0) {
      Scene().ScrollSavegames(false);
    }
    Scene().SelectSavegameAt(InArea(c.area));
    game.Control().SaveGameToSlot(-1);
    EXPECT_EQ(PaintedSlots(), c.painted);
  }
  EXPECT_TRUE(log.Errors().empty());
}
