// The installed script host and the idle one that stands in while no game is there.
#include "script/script_host.h"

namespace {

// Stands in while no game is there to reach: nothing happens, and every
// answer says so.
class TIdleScriptHost : public TScriptHost {
 public:
  TNarravelleObject StartAction(const TNarravelleObject&) override { return TNarravelleObject(); }
  void StopAction(const TNarravelleObject&) override {}
  TNarravelleObject StartAnimation(const TNarravelleObject&, bool) override { return TNarravelleObject(); }
  void StopAnimation(const TNarravelleObject&) override {}
  // Unlike the -1 of a missing statistic, 0 is also a valid volume, so a script cannot tell this
  // answer from a muted one.
  int32_t GetVolume(int32_t) override { return 0; }
  void SetVolumes(int32_t, int32_t, int32_t) override {}
  TPoint GetCursorPosition() override { return TPoint(-1, -1); }
  TRect GetGameViewport() override { return TRect(); }
  TSize GetWindowSize() override { return TSize(); }
  void WarpMouse(int32_t, int32_t) override {}
  // The path is ignored and no file is written; kSaveFailed would suggest that a frame had been
  // captured.
  TScreenshotResult SaveScreenshot(const wxString&) override { return TScreenshotResult::kCaptureFailed; }
  void KeepScreenshot() override {}
  void ReleaseScreenshot() override {}
  void SetEventHandler(TScriptEvent, const wxString&, const std::vector<int32_t>&) override {}
  void SetHookFunction(TScriptHook, const wxString&) override {}
  int32_t GetSteamStat(const wxString&) override { return -1; }
  bool SetSteamStat(const wxString&, int32_t) override { return false; }
  bool ResetSteamStats(bool) override { return false; }
  bool GetSteamAchievement(const wxString&) override { return false; }
  bool SetSteamAchievement(const wxString&) override { return false; }
  bool ClearSteamAchievement(const wxString&) override { return false; }
};

// Has no data members, so one shared instance serves every caller.
TIdleScriptHost g_idleHost;
// Null means that no host is installed and selects g_idleHost.
TScriptHost* g_host = nullptr;

}  // namespace

// Stores only the pointer: the previous host is neither deleted nor notified, so its owner must
// still destroy it.
void SetScriptHost(TScriptHost* host) { g_host = host; }

// Chooses anew on each call, so a reference kept across SetScriptHost still names the old host.
TScriptHost& GetScriptHost() { return g_host != nullptr ? *g_host : g_idleHost; }
