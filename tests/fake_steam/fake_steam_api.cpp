// A stand-in for the Steam client library, built only for tests: in-memory
// statistics and achievements behind the same five entry points. Its mode is
// read from NAR_FAKE_STEAM_MODE at each SteamAPI_Init, which also empties the
// store, because unloading the library may not reset it:
//   ok (or unset)  everything works
//   init_fails     SteamAPI_Init answers false
//   no_client      SteamClient answers null
//   zero_pipe      the pipe handle is 0
//   zero_user      the user handle is 0
//   no_stats       the client offers no user-statistics interface
//   store_fails    StoreStats answers false
// Variants built from this file leave out one entry point each
// (NAR_FAKE_STEAM_WITHOUT_INIT, _CLIENT, _PIPE).
#include "mmedialib/steam_client_api.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#define FAKE_STEAM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

enum class TMode { eOk, eInitFails, eNoClient, eZeroPipe, eZeroUser, eNoStats, eStoreFails };

TMode g_mode = TMode::eOk;

[[maybe_unused]] TMode ReadMode() {
  const char* text = std::getenv("NAR_FAKE_STEAM_MODE");
  if (!text) return TMode::eOk;
  static const std::pair<const char*, TMode> kModes[] = {
      {"init_fails", TMode::eInitFails}, {"no_client", TMode::eNoClient}, {"zero_pipe", TMode::eZeroPipe},
      {"zero_user", TMode::eZeroUser},   {"no_stats", TMode::eNoStats},   {"store_fails", TMode::eStoreFails},
  };
  for (const auto& [name, mode] : kModes) {
    if (std::strcmp(text, name) == 0) return mode;
  }
  return TMode::eOk;
}

// Names are kept as the bytes received, so a test can tell which encoding
// reached the client. Unknown names fail as they do in a real client.
class TFakeUserStats : public TSteamUserStats {
 public:
  bool GetStat(const char* name, int32_t* value) override {
    auto it = m_stats.find(name);
    if (it == m_stats.end()) return false;
    *value = it->second;
    return true;
  }
  bool SetStat(const char* name, int32_t value) override {
    if (*name == '\0') return false;
    m_stats[name] = value;
    return true;
  }
  bool GetAchievement(const char* name, bool* achieved) override {
    auto it = m_achievements.find(name);
    if (it == m_achievements.end()) return false;
    *achieved = it->second;
    return true;
  }
  bool SetAchievement(const char* name) override {
    if (*name == '\0') return false;
    m_achievements[name] = true;
    return true;
  }
  bool ClearAchievement(const char* name) override {
    auto it = m_achievements.find(name);
    if (it == m_achievements.end()) return false;
    it->second = false;
    return true;
  }
  bool StoreStats() override { return g_mode != TMode::eStoreFails; }
  // Statistics go back to 0; achievements are cleared only when asked.
  bool ResetAllStats(bool achievementsToo) override {
    for (auto& stat : m_stats) stat.second = 0;
    if (achievementsToo) {
      for (auto& achievement : m_achievements) achievement.second = false;
    }
    return true;
  }

  void Clear() {
    m_stats.clear();
    m_achievements.clear();
  }
  const std::map<std::string, int32_t>& Stats() const { return m_stats; }

 private:
  std::map<std::string, int32_t> m_stats;
  std::map<std::string, bool> m_achievements;
};

TFakeUserStats g_userStats;

class TFakeClient : public TSteamClient {
 public:
  TSteamUserStats* GetISteamUserStats(THSteamUser user, THSteamPipe pipe, const char* version) override {
    if (g_mode == TMode::eNoStats || user == 0 || pipe == 0) return nullptr;
    if (std::strcmp(version, kSteamUserStatsVersion) != 0) return nullptr;
    return &g_userStats;
  }
};

TFakeClient g_client;

}  // namespace

// Counts SteamAPI_Shutdown calls over the library's whole life; tests read it
// through their own handle on the same file, which keeps it loaded.
extern "C" {
__attribute__((visibility("default"))) int FakeSteam_ShutdownCount = 0;
}

// Looks a statistic up by its exact bytes; false when none has that name.
FAKE_STEAM_EXPORT bool FakeSteam_PeekStat(const char* name, int32_t* value) {
  auto it = g_userStats.Stats().find(name);
  if (it == g_userStats.Stats().end()) return false;
  *value = it->second;
  return true;
}

#ifndef NAR_FAKE_STEAM_WITHOUT_INIT
FAKE_STEAM_EXPORT bool SteamAPI_Init() {
  g_mode = ReadMode();
  g_userStats.Clear();
  return g_mode != TMode::eInitFails;
}
#endif

FAKE_STEAM_EXPORT void SteamAPI_Shutdown() { ++FakeSteam_ShutdownCount; }

#ifndef NAR_FAKE_STEAM_WITHOUT_CLIENT
FAKE_STEAM_EXPORT TSteamClient* SteamClient() { return g_mode == TMode::eNoClient ? nullptr : &g_client; }
#endif

#ifndef NAR_FAKE_STEAM_WITHOUT_PIPE
FAKE_STEAM_EXPORT THSteamPipe SteamAPI_GetHSteamPipe() { return g_mode == TMode::eZeroPipe ? 0 : 1; }
#endif

FAKE_STEAM_EXPORT THSteamUser SteamAPI_GetHSteamUser() { return g_mode == TMode::eZeroUser ? 0 : 1; }
