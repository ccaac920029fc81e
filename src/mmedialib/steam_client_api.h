// The part of the Steam client library's interface that the player calls.
#pragma once

#include <cstdint>

// The part of the Steam client library that the player uses: five C entry
// points, looked up by name at run time and never linked, and the two
// interfaces reached through them, each with only the calls the player makes.
// The library itself is outside the project; these declarations are what the
// bridge calls and what the test stand-in implements.

using THSteamPipe = int32_t;
using THSteamUser = int32_t;

// Every call answers whether the client did what was asked.
class TSteamUserStats {
 public:
  virtual bool GetStat(const char* name, int32_t* value) = 0;
  virtual bool SetStat(const char* name, int32_t value) = 0;
  virtual bool GetAchievement(const char* name, bool* achieved) = 0;
  virtual bool SetAchievement(const char* name) = 0;
  virtual bool ClearAchievement(const char* name) = 0;
  virtual bool StoreStats() = 0;
  virtual bool ResetAllStats(bool achievementsToo) = 0;

 protected:
  // The client owns its interfaces; callers never delete them.
  ~TSteamUserStats() = default;
};

class TSteamClient {
 public:
  // Null when the client offers no interface of that version.
  virtual TSteamUserStats* GetISteamUserStats(THSteamUser user, THSteamPipe pipe, const char* version) = 0;

 protected:
  ~TSteamClient() = default;
};

// The version text of the user-statistics interface the player asks for.
constexpr const char* kSteamUserStatsVersion = "STEAMUSERSTATS_INTERFACE_VERSION010";

extern "C" {
// True when the API is ready.
bool SteamAPI_Init();
void SteamAPI_Shutdown();
// Null when the client is not active.
TSteamClient* SteamClient();
// 0 when there is none.
THSteamPipe SteamAPI_GetHSteamPipe();
THSteamUser SteamAPI_GetHSteamUser();
}
