/*
 * Checks TSteamSDK against fake libsteam_api.so files, chosen by directory and steered by an
 * environment variable. A test sets the mode, builds a bridge on a library path, and compares the
 * captured log and the bridge's answers with what that fake should cause. Where the state behind
 * the bridge matters, a second handle on the same file reads it directly. The mode and the log
 * capture have to exist before the bridge, because loading and initialization happen in its
 * constructor.
 */
#include "mmedialib/steam_sdk.h"

#include "support/log_capture.h"
#include "support/test_environment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dynlib.h>

namespace {

using TLogLine = std::pair<wxLogLevel, std::string>;

// The variants share one file name and differ only in their directory, so expected log texts that
// name the library need this full path.
std::string FakeLibrary(const std::string& variant) {
  return std::string(NAR_FAKE_STEAM_DIR) + "/" + variant + "/libsteam_api.so";
}

// Sets the fake client's mode, which it reads at each SteamAPI_Init.
class TFakeMode {
 public:
  // The last argument replaces a value already set, so a mode left in the environment of the test
  // run has no effect.
  explicit TFakeMode(const char* mode) { setenv("NAR_FAKE_STEAM_MODE", mode, 1); }
  // Removes the variable instead of restoring an earlier value, so the lifetimes of two of these
  // objects must not overlap.
  ~TFakeMode() { unsetenv("NAR_FAKE_STEAM_MODE"); }
};

// The test's own handle on a fake library file: it keeps the file loaded after
// the bridge unloads it, so its counters can still be read.
class TFakeHandle {
 public:
  // wxDL_VERBATIM keeps wxWidgets from adding an extension to the path. Loading a file that is
  // already loaded yields the same image, which is why this handle sees the counters the bridge
  // changes.
  explicit TFakeHandle(const std::string& path) : m_library(path, wxDL_NOW | wxDL_VERBATIM) {}
  // The symbol is an int variable, so its address is read as one. Each variant opened through this
  // class has to export it.
  int ShutdownCount() const { return *static_cast<int*>(m_library.RawGetSymbol("FakeSteam_ShutdownCount")); }
  // The statistic stored under exactly these bytes, or nothing.
  bool PeekStat(const char* name, int32_t* value) const {
    // This symbol is a function; nothing checks the cast, so the signature here has to match the
    // one in the fake.
    auto peek = reinterpret_cast<bool (*)(const char*, int32_t*)>(m_library.RawGetSymbol("FakeSteam_PeekStat"));
    return peek(name, value);
  }

 private:
  wxDynamicLibrary m_library;
};

void ExpectNothingAvailable(TSteamSDK& sdk) {
  EXPECT_EQ(sdk.GetStat("Score"), -1);
  EXPECT_FALSE(sdk.SetStat("Score", 1));
  EXPECT_FALSE(sdk.ResetAllStats(true));
  EXPECT_FALSE(sdk.GetAchievement("Winner"));
  EXPECT_FALSE(sdk.SetAchievement("Winner"));
  EXPECT_FALSE(sdk.ClearAchievement("Winner"));
}

// Pairs compare with ==, so one EXPECT_EQ checks level, text, number and order of the lines.
std::vector<TLogLine> Lines(const TLogCapture& log) {
  std::vector<TLogLine> lines;
  for (const TLogCapture::TEntry& e : log.GetEntries()) lines.emplace_back(e.level, e.text);
  return lines;
}

}  // namespace

TEST(SteamSDK, DefaultLibraryIsSteamApiWithLinuxNaming) {
  EXPECT_EQ(TSteamSDK::GetDefaultLibraryName(), "libsteam_api.so");
}

TEST(SteamSDK, MissingOrUnloadableLibraryAnswersNothingAvailable) {
  TTempDir dir;
  const std::string textFile = dir.File("libsteam_api.so");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // bridge opens the file.
  std::ofstream(textFile) << "not a library\n";
  struct TCase {
    std::string file;
    std::vector<TLogLine> log;
  };
  // An absent file is passed over in silence, while one that exists but cannot be loaded gives
  // exactly one error.
  const TCase cases[] = {
      {dir.File("missing/libsteam_api.so"), {}},
      {textFile, {{wxLOG_Error, "Unable to load dll: " + textFile}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    TLogCapture log;
    TSteamSDK sdk(c.file);
    ExpectNothingAvailable(sdk);
    // Compared after the refused calls, so those must not log anything either.
    EXPECT_EQ(Lines(log), c.log);
  }
}

TEST(SteamSDK, DefaultConstructionWithoutLibraryWritesNothing) {
  TTempDir dir;
  TWorkingDirectory cwd(dir.Path());
  TLogCapture log;
  TSteamSDK sdk;
  EXPECT_EQ(sdk.GetStat("Score"), -1);
  EXPECT_TRUE(log.GetEntries().empty());
}

// Every start-up path of the fake's modes and variants: the exact log, whether
// statistics work, and that the API is shut down whenever its shutdown exists.
TEST(SteamSDK, StartUpPathsLogAndShutDown) {
  const std::string loaded = "Loaded steam library.";
  struct TCase {
    const char* variant;
    const char* mode;
    std::vector<TLogLine> log;
    bool statsAvailable;
  };
  // A missing init or client symbol is an error, a failing init a warning, and an absent client,
  // pipe or user only a message. Without statistics nothing is logged beyond the load.
  const TCase cases[] = {
      {"full", "ok", {{wxLOG_Message, loaded}}, true},
      {"full", "init_fails", {{wxLOG_Message, loaded}, {wxLOG_Warning, "Failed to initialize Steam API."}}, false},
      {"full", "no_client", {{wxLOG_Message, loaded}, {wxLOG_Message, "Steam client not active."}}, false},
      {"full", "zero_pipe", {{wxLOG_Message, loaded}, {wxLOG_Message, "Steam: No connection possible"}}, false},
      {"full", "zero_user", {{wxLOG_Message, loaded}, {wxLOG_Message, "Steam: No connection possible"}}, false},
      {"full", "no_stats", {{wxLOG_Message, loaded}}, false},
      {"without_init",
       "ok",
       {{wxLOG_Message, loaded}, {wxLOG_Error, "SteamAPI_Init not found in: " + FakeLibrary("without_init")}},
       false},
      {"without_client",
       "ok",
       {{wxLOG_Message, loaded}, {wxLOG_Error, "SteamClient not found in: " + FakeLibrary("without_client")}},
       false},
      {"without_pipe", "ok", {{wxLOG_Message, loaded}, {wxLOG_Message, "Steam: No connection possible"}}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.variant) + " / " + c.mode);
    const std::string path = FakeLibrary(c.variant);
    TFakeHandle handle(path);
    // Several rows use the same file, so the count is compared with its value before the bridge
    // and not with zero.
    const int shutdownsBefore = handle.ShutdownCount();
    TFakeMode mode(c.mode);
    {
      TLogCapture log;
      TSteamSDK sdk(path);
      EXPECT_EQ(Lines(log), c.log);
      if (c.statsAvailable) {
        EXPECT_TRUE(sdk.SetStat("Score", 3));
        EXPECT_EQ(sdk.GetStat("Score"), 3);
      } else {
        ExpectNothingAvailable(sdk);
      }
    }
    // The inner block has destroyed the bridge by now. One shutdown is expected even where
    // initialization failed or its symbol is absent.
    EXPECT_EQ(handle.ShutdownCount() - shutdownsBefore, 1);
  }
}

TEST(SteamSDK, LoadsTheFileInTheWorkingDirectoryNotOneFromTheLibraryPath) {
  TTempDir dir;
  std::filesystem::copy_file(FakeLibrary("full"), dir.File("libsteam_api.so"));
  TWorkingDirectory cwd(dir.Path());
  TFakeMode mode("ok");
  TLogCapture log;
  TSteamSDK sdk;
  EXPECT_EQ(Lines(log), (std::vector<TLogLine>{{wxLOG_Message, "Loaded steam library."}}));
  EXPECT_TRUE(sdk.SetStat("Score", 12));
  EXPECT_EQ(sdk.GetStat("Score"), 12);
}

TEST(SteamSDK, StatisticsAndAchievementsRoundTrip) {
  const std::string path = FakeLibrary("full");
  TFakeHandle handle(path);
  TFakeMode mode("ok");
  TSteamSDK sdk(path);

  EXPECT_TRUE(sdk.SetStat("Score", 42));
  EXPECT_EQ(sdk.GetStat("Score"), 42);
  EXPECT_TRUE(sdk.SetStat("Score", -7));
  EXPECT_EQ(sdk.GetStat("Score"), -7);
  EXPECT_EQ(sdk.GetStat("Unknown"), -1);
  EXPECT_FALSE(sdk.SetStat("", 1));

  EXPECT_FALSE(sdk.GetAchievement("Winner"));
  // With nothing set yet, clearing answers false; the same call succeeds below once the
  // achievement is set.
  EXPECT_FALSE(sdk.ClearAchievement("Winner"));
  EXPECT_TRUE(sdk.SetAchievement("Winner"));
  EXPECT_TRUE(sdk.GetAchievement("Winner"));
  EXPECT_TRUE(sdk.ClearAchievement("Winner"));
  EXPECT_FALSE(sdk.GetAchievement("Winner"));

  // The flag reaches the client: statistics always go back, achievements
  // only when asked.
  EXPECT_TRUE(sdk.SetAchievement("Winner"));
  EXPECT_TRUE(sdk.ResetAllStats(false));
  // The answer is 0 and not -1: a reset statistic stays known to the client.
  EXPECT_EQ(sdk.GetStat("Score"), 0);
  EXPECT_TRUE(sdk.GetAchievement("Winner"));
  EXPECT_TRUE(sdk.ResetAllStats(true));
  EXPECT_FALSE(sdk.GetAchievement("Winner"));

  // "Größe €" reaches the client as UTF-8 bytes.
  EXPECT_TRUE(sdk.SetStat(wxString::FromUTF8("Gr\xc3\xb6\xc3\x9f"
                                             "e \xe2\x82\xac"),
                          5));
  int32_t stored = 0;
  // Reads the fake's store past the bridge, so a wrong encoding that cancels out between SetStat
  // and GetStat still shows. The literal is split because a hex escape would take the following
  // "e" as another digit.
  EXPECT_TRUE(
      handle.PeekStat("Gr\xc3\xb6\xc3\x9f"
                      "e \xe2\x82\xac",
                      &stored));
  EXPECT_EQ(stored, 5);
}

TEST(SteamSDK, FailedStoreMakesEveryChangeAnswerFalse) {
  const std::string path = FakeLibrary("full");
  TFakeMode mode("store_fails");
  TSteamSDK sdk(path);
  // The client takes each change; only storing it fails, and that is the
  // answer.
  EXPECT_FALSE(sdk.SetStat("Score", 9));
  // The new value is visible although SetStat answered false, which tells a failed store from a
  // refused change.
  EXPECT_EQ(sdk.GetStat("Score"), 9);
  EXPECT_FALSE(sdk.SetAchievement("Winner"));
  EXPECT_TRUE(sdk.GetAchievement("Winner"));
  EXPECT_FALSE(sdk.ClearAchievement("Winner"));
  EXPECT_FALSE(sdk.ResetAllStats(true));
}
