/*
 * Stands in for the script host in tests, answering script commands without a running player.
 * Calls that start, stop or change something in the player are appended as text to one shared
 * list, in call order, for the test to compare. Plain queries leave no line and answer from public
 * fields that the test fills in before it runs a script. Steam calls go on to a bridge when one is
 * set; of these, only setting and clearing an achievement leave a line.
 */
#pragma once

#include "mmedialib/steam_sdk.h"
#include "script/script_host.h"

#include <cstdint>
#include <string>
#include <vector>

inline std::string HostText(const wxString& text) { return std::string(text.utf8_str()); }

// The separator is picked while text still lacks the new code, so only the first goes without: {1,
// 2, 3} gives "1,2,3" and an empty list gives an empty string.
inline std::string HostCodes(const std::vector<int32_t>& codes) {
  std::string text;
  for (const int32_t code : codes) {
    text += (text.empty() ? "" : ",") + std::to_string(code);
  }
  return text;
}

// Writes down every call as text and answers what the test set. Steam goes to
// a real bridge when the test gives one.
class TRecordingHost : public TScriptHost {
 public:
  TNarravelleObject StartAction(const TNarravelleObject& action) override {
    calls.push_back("StartAction " + HostText(action.GetName()));
    return startedRow;
  }
  void StopAction(const TNarravelleObject& action) override {
    calls.push_back("StopAction " + HostText(action.GetName()));
  }
  TNarravelleObject StartAnimation(const TNarravelleObject& animation, bool reverse) override {
    calls.push_back("StartAnimation " + HostText(animation.GetName()) + (reverse ? " reverse" : ""));
    return startedRow;
  }
  void StopAnimation(const TNarravelleObject& animation) override {
    calls.push_back("StopAnimation " + HostText(animation.GetName()));
  }
  // type indexes the array directly, so it must be 0, 1 or 2; with the defaults, 2 answers 90.
  int32_t GetVolume(int32_t type) override { return volumes[type]; }
  void SetVolumes(int32_t music, int32_t sound, int32_t speech) override {
    calls.push_back("SetVolumes " + std::to_string(music) + "," + std::to_string(sound) + "," + std::to_string(speech));
  }
  TPoint GetCursorPosition() override { return cursor; }
  TRect GetGameViewport() override { return viewport; }
  TSize GetWindowSize() override { return window; }
  void WarpMouse(int32_t x, int32_t y) override {
    calls.push_back("WarpMouse " + std::to_string(x) + "," + std::to_string(y));
  }
  TScreenshotResult SaveScreenshot(const wxString& path) override {
    calls.push_back("SaveScreenshot " + HostText(path));
    return screenshotResult;
  }
  void KeepScreenshot() override { calls.push_back("KeepScreenshot"); }
  void ReleaseScreenshot() override { calls.push_back("ReleaseScreenshot"); }
  void SetEventHandler(TScriptEvent event, const wxString& name, const std::vector<int32_t>& codes) override {
    // Codes show up only for the mouse event. A list passed with another event leaves no trace in
    // the text, and a mouse event without codes ends in a space.
    calls.push_back("SetEventHandler " + std::to_string(event) + " '" + HostText(name) + "'" +
                    (event == kScriptEventMouse ? " " + HostCodes(codes) : ""));
  }
  void SetHookFunction(TScriptHook hook, const wxString& name) override {
    calls.push_back("SetHookFunction " + std::to_string(hook) + " '" + HostText(name) + "'");
  }
  int32_t GetSteamStat(const wxString& name) override { return steam != nullptr ? steam->GetStat(name) : -1; }
  bool SetSteamStat(const wxString& name, int32_t value) override {
    return steam != nullptr && steam->SetStat(name, value);
  }
  bool ResetSteamStats(bool achievementsToo) override {
    return steam != nullptr && steam->ResetAllStats(achievementsToo);
  }
  bool GetSteamAchievement(const wxString& name) override { return steam != nullptr && steam->GetAchievement(name); }
  bool SetSteamAchievement(const wxString& name) override {
    // Written before the bridge is asked, so the line is there even when the answer is false.
    calls.push_back("SetSteamAchievement " + HostText(name));
    return steam != nullptr && steam->SetAchievement(name);
  }
  bool ClearSteamAchievement(const wxString& name) override {
    calls.push_back("ClearSteamAchievement " + HostText(name));
    return steam != nullptr && steam->ClearAchievement(name);
  }

  std::vector<std::string> calls;
  TNarravelleObject startedRow;
  int32_t volumes[3] = {70, 80, 90};
  TPoint cursor{-1, -1};
  TRect viewport;
  TSize window;
  TScreenshotResult screenshotResult = TScreenshotResult::kSaved;
  // Not owned: the test keeps the bridge alive while it is set here. With null, a stat reads as -1
  // and the other Steam calls answer false.
  TSteamSDK* steam = nullptr;
};
