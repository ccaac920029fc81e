// The bridge to the Steam client's statistics and achievements (TSteamSDK).
#pragma once

#include "mmedialib/steam_client_api.h"

#include <cstdint>
#include <memory>

#include <wx/string.h>

class wxDynamicLibrary;

// Bridge to the Steam client's statistics and achievements. The client
// library is loaded at run time when its file exists; without it, or without a
// running client, the player goes on normally and every operation answers -1
// or false. One instance, owned by the master control.
class TSteamSDK {
 public:
  // libraryFile is the client library's file, relative to the working
  // directory unless it holds a directory; tests name their own.
  explicit TSteamSDK(const wxString& libraryFile = GetDefaultLibraryName());
  // Shuts the API down whenever its shutdown was found, even after a failed
  // start, then unloads the library.
  virtual ~TSteamSDK();
  TSteamSDK(const TSteamSDK&) = delete;
  TSteamSDK& operator=(const TSteamSDK&) = delete;

  // "steam_api" with the platform's library naming ("libsteam_api.so").
  static wxString GetDefaultLibraryName();

  // -1 without user statistics or when the client reports failure.
  int32_t GetStat(const wxString& name);
  // Each change is stored to the client at once; the store's result is the
  // answer. False without user statistics or when the change fails.
  bool SetStat(const wxString& name, int32_t value);
  bool ResetAllStats(bool achievementsToo);
  // False without user statistics or when the client reports nothing.
  bool GetAchievement(const wxString& name);
  bool SetAchievement(const wxString& name);
  bool ClearAchievement(const wxString& name);

 private:
  using TShutdownFn = void (*)();
  using TGetPipeFn = THSteamPipe (*)();
  using TGetUserFn = THSteamUser (*)();
  using TClientFn = TSteamClient* (*)();

  void Start(const wxString& libraryFile);
  void* FindSymbol(const char* name) const;
  bool StoreStats();

  std::unique_ptr<wxDynamicLibrary> m_library;
  TClientFn m_clientEntry = nullptr;
  // Owned by the client library; valid while it is loaded.
  TSteamClient* m_client = nullptr;
  TSteamUserStats* m_userStats = nullptr;
  THSteamPipe m_pipe = 0;
  THSteamUser m_user = 0;
  TShutdownFn m_shutdown = nullptr;
  TGetPipeFn m_getPipe = nullptr;
  TGetUserFn m_getUser = nullptr;
};
