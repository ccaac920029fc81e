#include "platform/game_path.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

// A game directory as an author on a case-blind system left it, and a
// neighbour beside it that the lookup must never reach.
class GamePath : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/nar-game-path-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = std::filesystem::canonical(pattern).string();
    for (const char* file :
         {"Game/Pictures/Lamp.PNG", "Game/Game.QS000", "Game/Sounds/a.ogg", "Game/Sounds/A.ogg", "Game/Sounds/B.ogg",
          "Game/Sounds/b.OGG", "Game/music/x.ogg", "Game/MUSIC", "Game/Videos/Intro/Start.ogv", "Other/Secret.txt"}) {
      const std::filesystem::path path = m_root + "/" + file;
      std::filesystem::create_directories(path.parent_path());
      std::FILE* out = std::fopen(path.c_str(), "w");
      ASSERT_NE(out, nullptr);
      std::fclose(out);
    }
    m_game = m_root + "/Game";
  }
  void TearDown() override {
    SetGameDirectory(wxString());
    std::filesystem::remove_all(m_root);
  }

  std::string m_root;
  std::string m_game;
};

}  // namespace

TEST_F(GamePath, MissingNamesAreMatchedIgnoringCaseInsideTheGame) {
  struct TCase {
    const char* asked;
    const char* found;  // empty: no match
  };
  const TCase cases[] = {
      {"Game/pictures/lamp.png", "Game/Pictures/Lamp.PNG"},
      {"Game/PICTURES/Lamp.PNG", "Game/Pictures/Lamp.PNG"},
      {"Game/game.qs000", "Game/Game.QS000"},
      {"Game/videos/intro/start.OGV", "Game/Videos/Intro/Start.ogv"},
      // An exact name always wins over its case variants.
      {"Game/Sounds/a.ogg", "Game/Sounds/a.ogg"},
      {"Game/Sounds/A.ogg", "Game/Sounds/A.ogg"},
      // Without an exact one, the first in sorted order.
      {"Game/sounds/b.ogg", "Game/Sounds/B.ogg"},
      // A directory is only matched by a directory: the file MUSIC is passed over.
      {"Game/Music/X.OGG", "Game/music/x.ogg"},
      {"Game/pictures/lamp.jpg", ""},
      {"Game/pictures/lamp.png/more", ""},
      // Nothing outside the game directory is looked up.
      {"other/secret.txt", ""},
      {"Game/../other/secret.txt", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.asked);
    const wxString found = FindPathIgnoringCase(m_root + "/" + c.asked, m_game);
    EXPECT_EQ(found.ToStdString(), *c.found == '\0' ? std::string() : m_root + "/" + c.found);
  }
}

TEST_F(GamePath, GamePathsResolveOnlyWhileAGameIsRegistered) {
  const wxFileName asked(m_game + "/pictures/lamp.png");
  EXPECT_EQ(ResolveGamePath(asked).GetFullPath(), asked.GetFullPath()) << "no game, no lookup";
  EXPECT_FALSE(GameFileExists(asked));

  SetGameDirectory(m_game);
  EXPECT_EQ(ResolveGamePath(asked).GetFullPath().ToStdString(), m_game + "/Pictures/Lamp.PNG");
  EXPECT_TRUE(GameFileExists(asked));
  EXPECT_FALSE(GameFileExists(wxFileName(m_game + "/pictures"))) << "a directory is no game file";
  // Relative names stand in the working directory, which the player makes
  // the game's; one that exists as it is stays as it was given.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(m_game);
  EXPECT_EQ(ResolveGamePath(wxFileName("pictures/lamp.png")).GetFullPath().ToStdString(),
            m_game + "/Pictures/Lamp.PNG");
  EXPECT_EQ(ResolveGamePath(wxFileName("Pictures/Lamp.PNG")).GetFullPath(), "Pictures/Lamp.PNG");
  std::filesystem::current_path(previous);
  const wxFileName missing(m_game + "/pictures/none.png");
  EXPECT_EQ(ResolveGamePath(missing).GetFullPath(), missing.GetFullPath());
  EXPECT_FALSE(GameFileExists(wxFileName(m_root + "/other/secret.txt")));
}
