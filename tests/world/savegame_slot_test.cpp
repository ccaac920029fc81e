// The savegame slot of a menu scene: showing reads the title and snapshot,
// the slot draws them where the scene lays it out, with the title centred
// under the picture in the scene's title font; and the clickable area that
// shows a slot.
#include "data/memory_buffer.h"
#include "data/xml_writer.h"
#include "graphics/font.h"
#include "graphics/paint_control.h"
#include "graphics/picture_io.h"
#include "harness/project_builder.h"
#include "harness/world_test_game.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "support/container_bytes.h"
#include "support/log_capture.h"
#include "world/m_savegame.h"

#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A screen capture of one colour.
std::unique_ptr<TPictureIO> MakeCapture(int32_t width, int32_t height) {
  auto picture = std::make_unique<TPictureIO>();
  picture->SetSize(width, height);
  EXPECT_TRUE(picture->AllocatePixels(false));
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* pixel = picture->GetRow(y);
    for (int32_t x = 0; x < width; ++x) {
      pixel = picture->WritePixel(pixel, 0x20, 0x40, 0x80, 255);
    }
  }
  return picture;
}

// A menu scene with the title font "abcd" (a = 6 px, b = 8 px, spacing 1) in
// the game control's fonts, a captured screen and a savegame directory of
// its own.
class SavegameSlot : public testing::Test {
 protected:
  SavegameSlot() : build(game.Game(), game.Directory().Path()), menu(build.Scene("Journal")) {
    SetSavegameDirNextToGame(wxFileName(wxString::FromUTF8(game.Directory().File("game.ned").c_str())));
    game.Renderer().SetCapturedPicture(MakeCapture(64, 48));
    font = build.Font("Titles");
    font.SetString(kFontFieldAlphabet, "abcd", kSetModeQuiet);
    font.SetRectList(kFontFieldRects,
                     {TRect(0, 0, 6, 12), TRect(10, 0, 8, 12), TRect(20, 0, 6, 12), TRect(30, 0, 6, 12)},
                     kSetModeQuiet);
    font.SetInt(kFontFieldSpacing, 1, kSetModeQuiet);
    font.SetSprite(kFontFieldPicture, TSprite(wxFileName(build.Picture("sheet", 40, 12, 0xFFFFFF))), kSetModeQuiet);
    TObjectList fonts;
    fonts.Append(font);
    game.Control().GetFontManager()->LoadFonts(fonts);
    menu.SetBool(kSceneFieldIsMenu, true, kSetModeQuiet);
    menu.SetLink(kSceneFieldSavegameTitleFont, font, false);
    game.Game().GetGameObject().SetLink(kGameFieldCurrentScene, menu, false);
    view.Reset(640, 480);
    view.MakeCurrent();
  }

  // Writes the slot's file with the running game under the title.
  void Save(int32_t slot, const wxString& title) {
    game.Game().GetGameObject().SetString(kGameFieldSavegameTitle, title, kSetModeQuiet);
    TXMLStringWriter writer;
    ASSERT_TRUE(game.Game().WriteSaveGame(writer));
    ASSERT_TRUE(TMSavegame(false, slot, 32, 24).SaveGame(writer));
  }

  // Writes the slot's file with the running game's document less its title,
  // as a file from elsewhere may come.
  void SaveWithoutTitle(int32_t slot) {
    game.Game().GetGameObject().SetString(kGameFieldSavegameTitle, "dcba", kSetModeQuiet);
    TXMLStringWriter writer;
    ASSERT_TRUE(game.Game().WriteSaveGame(writer));
    TMemoryBuffer& document = writer.GetBuffer();
    std::string text(reinterpret_cast<const char*>(document.GetData()), document.GetLength());
    text = std::regex_replace(text, std::regex(R"( [^ =]+="dcba")"), "");
    ASSERT_EQ(text.find("dcba"), std::string::npos);
    document.Clear();
    ASSERT_TRUE(document.Append(text.data(), uint32_t(text.size())));
    ASSERT_TRUE(TMSavegame(false, slot, 32, 24).SaveGame(writer));
  }

  // The pictures drawn since the last call: destination, alpha and colour.
  std::vector<std::string> Drawn() { return TakeDrawnPictures(game.Renderer()); }

  TWorldTestGame game;
  TProjectBuilder build;
  TNarravelleObject menu;
  TNarravelleObject font;
  TPaintControl view;
  TLogCapture log;
};

}  // namespace

TEST_F(SavegameSlot, DrawsTheSnapshotAndTheTitleCentredUnderIt) {
  struct Case {
    const char* title;
    int32_t offset;  // half the snapshot's 32 px less half the title's width
    std::vector<std::string> drawn;
  };
  const Case cases[] = {
      // "ab" is 15 px wide.
      {"ab", 16 - 7, {"100,50 32x24 1.00 FFFFFFFF", "109,73 6x12 1.00 FFFFFFFF", "116,73 8x12 1.00 FFFFFFFF"}},
      // "abba", 31 px.
      {"abba",
       1,
       {"100,50 32x24 1.00 FFFFFFFF", "101,73 6x12 1.00 FFFFFFFF", "108,73 8x12 1.00 FFFFFFFF",
        "117,73 8x12 1.00 FFFFFFFF", "126,73 6x12 1.00 FFFFFFFF"}},
      // Wider than the snapshot: 63 px start left of it.
      {"abababab", 16 - 31, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Save(3, c.title);
    TMSavegame slot(false, 3, 32, 24);
    EXPECT_FALSE(slot.IsVisible());
    slot.SetRect(TRect(100, 50, 32, 24));
    slot.Draw();
    EXPECT_TRUE(Drawn().empty()) << "a new slot is hidden";

    slot.SetVisible(true);
    EXPECT_EQ(slot.GetTitle(), c.title);
    EXPECT_EQ(slot.GetTitleOffset(), c.offset);
    // The scene lays the slot out after showing it, each frame.
    slot.SetRect(TRect(100, 50, 32, 24));
    EXPECT_EQ(slot.GetTitlePosition(), TPoint(100 + c.offset, 50 + 24 - 1));
    slot.Draw();
    const std::vector<std::string> drawn = Drawn();
    if (c.drawn.empty()) {
      ASSERT_EQ(drawn.size(), 9u);
      EXPECT_EQ(drawn[1], "85,73 6x12 1.00 FFFFFFFF");
    } else {
      EXPECT_EQ(drawn, c.drawn);
    }
  }
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(SavegameSlot, EachSlotShowsTheTitleOfItsOwnFile) {
  // Read in this order, each after the one before: files without a title
  // and with an empty one after one with a title, and the same file again.
  struct Case {
    int32_t slot;
    const char* title;
  };
  const Case cases[] = {{1, "abba"}, {2, ""}, {3, "ab"}, {4, ""}, {2, ""}, {1, "abba"}};
  Save(1, "abba");
  SaveWithoutTitle(2);
  Save(3, "ab");
  Save(4, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    TMSavegame slot(false, c.slot, 32, 24);
    slot.SetVisible(true);
    EXPECT_EQ(slot.GetTitle(), c.title);
  }
  EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(SavegameSlot, WithoutATitleFontOnlyTheSnapshotShows) {
  Save(0, "abba");
  menu.SetLink(kSceneFieldSavegameTitleFont, TNarravelleObject(), false);
  TMSavegame slot(false, 0, 32, 24);
  slot.SetVisible(true);
  EXPECT_EQ(slot.GetTitle(), "") << "no title is read for a menu that shows none";
  slot.SetRect(TRect(10, 20, 32, 24));
  slot.Draw();
  EXPECT_EQ(Drawn(), std::vector<std::string>{"10,20 32x24 1.00 FFFFFFFF"});
}

TEST_F(SavegameSlot, ShowingAndHidingLoadAndReleaseTheSnapshotLeavingTheGameAlone) {
  Save(1, "ab");
  Save(2, "ab");
  const int32_t language = TTText::GetCurrentLanguageId();
  std::srand(7);
  const int expectedRandom = std::rand();
  std::srand(7);
  TMSavegame first(false, 1, 32, 24);
  TMSavegame second(false, 2, 32, 24);
  first.SetVisible(true);
  second.SetVisible(true);
  EXPECT_EQ(std::rand(), expectedRandom) << "reading titles leaves the game's random sequence alone";
  EXPECT_EQ(TTText::GetCurrentLanguageId(), language);
  EXPECT_NE(first.GetView().GetSnapshot().GetTextures(), nullptr);
  EXPECT_NE(second.GetView().GetSnapshot().GetTextures(), nullptr);

  first.SetVisible(false);
  second.SetVisible(false);
  EXPECT_EQ(first.GetView().GetSnapshot().GetTextures(), nullptr);
  EXPECT_EQ(second.GetView().GetSnapshot().GetTextures(), nullptr);
  first.SetRect(TRect(0, 0, 32, 24));
  first.Draw();
  EXPECT_TRUE(Drawn().empty());

  // Shown again, the slot draws its picture once more.
  first.SetVisible(true);
  first.SetRect(TRect(0, 0, 32, 24));
  first.Draw();
  EXPECT_EQ(Drawn().front(), "0,0 32x24 1.00 FFFFFFFF");
}

TEST_F(SavegameSlot, OverwritingAShownSlotCentresTheNewTitle) {
  Save(4, "ab");
  TMSavegame slot(false, 4, 32, 24);
  slot.SetVisible(true);
  EXPECT_EQ(slot.GetTitleOffset(), 9);

  game.Game().GetGameObject().SetString(kGameFieldSavegameTitle, "abba", kSetModeQuiet);
  TXMLStringWriter writer;
  ASSERT_TRUE(game.Game().WriteSaveGame(writer));
  ASSERT_TRUE(slot.SaveGame(writer));
  EXPECT_TRUE(slot.IsVisible());
  EXPECT_EQ(slot.GetTitle(), "abba");
  EXPECT_EQ(slot.GetTitleOffset(), 1);
  slot.SetRect(TRect(0, 0, 32, 24));
  EXPECT_EQ(slot.GetTitlePosition(), TPoint(1, 23));
}

TEST_F(SavegameSlot, ABookmarkNeverShows) {
  game.Game().GetGameObject().SetString(kGameFieldSavegameTitle, "ab", kSetModeQuiet);
  TXMLStringWriter writer;
  ASSERT_TRUE(game.Game().WriteSaveGame(writer));
  TMSavegame bookmark(true, 6, 0, 0);
  ASSERT_TRUE(bookmark.SaveGame(writer));
  EXPECT_TRUE(bookmark.FileExists());
  EXPECT_TRUE(bookmark.GetFileName().GetFullName() == "bookmark06.dat");
  bookmark.SetVisible(true);
  EXPECT_FALSE(bookmark.IsVisible());
  EXPECT_EQ(bookmark.GetTitle(), "");
  bookmark.Draw();
  EXPECT_TRUE(Drawn().empty());
  EXPECT_TRUE(bookmark.DeleteFile());
  EXPECT_FALSE(bookmark.FileExists());
}

TEST_F(SavegameSlot, ADamagedFileDrawsNothingAndIsNotReadEveryFrame) {
  Save(5, "ab");
  const std::string path = TMSavegame(false, 5, 32, 24).GetFileName().GetFullPath().ToStdString();
  TBytes truncated = ReadFileBytes(path);
  truncated.resize(20);
  for (const TBytes& bytes : {truncated, MakeBytes(2000, 9)}) {
    WriteFileBytes(path, bytes);
    log.Clear();
    TMSavegame slot(false, 5, 32, 24);
    slot.SetVisible(true);
    slot.SetRect(TRect(0, 0, 32, 24));
    slot.Draw();
    const size_t errors = log.Errors().size();
    EXPECT_GE(errors, 1u);
    for (int frame = 0; frame < 3; ++frame) {
      slot.Draw();
    }
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(log.Errors().size(), errors) << "the file is not opened again each frame";
  }
}

TEST(SavegameArea, ContainsThePointsOfItsRectangleWhileVisible) {
  TWorldTestGame game;
  TMSavegameArea area(TRect(10, 20, 30, 40));
  EXPECT_TRUE(area.IsWalkFree());
  EXPECT_EQ(area.GetBoundingRect(), TRect(10, 20, 30, 40));
  struct Case {
    TPoint point;
    bool inside;
  };
  const Case cases[] = {{{10, 20}, true},  {{39, 59}, true}, {{40, 30}, false},
                        {{20, 60}, false}, {{9, 30}, false}, {{25, 19}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(area.ContainsPoint(c.point), c.inside) << c.point.x << "," << c.point.y;
  }
  area.SetVisible(false);
  EXPECT_FALSE(area.ContainsPoint(TPoint(20, 30)));
}
