// Loading the Steam client library from the working directory when it is there, and its statistics and achievements
// calls.
#include "mmedialib/steam_sdk.h"

#include <wx/dynlib.h>
#include <wx/filename.h>
#include <wx/log.h>

namespace {

using TInitFn = bool (*)();

// A name without a directory is made explicit, so that the loader opens the
// file that was found in the working directory instead of searching the
// system's library path for one of that name.
wxString ExplicitPath(const wxString& libraryFile) {
  if (libraryFile.find('/') != wxString::npos) return libraryFile;
  return "./" + libraryFile;
}

}  // namespace

wxString TSteamSDK::GetDefaultLibraryName() { return wxDynamicLibrary::CanonicalizeName("steam_api"); }

TSteamSDK::TSteamSDK(const wxString& libraryFile) { Start(libraryFile); }

TSteamSDK::~TSteamSDK() {
  if (m_shutdown) m_shutdown();
  if (m_library) m_library->Unload();
}

void* TSteamSDK::FindSymbol(const char* name) const { return m_library->RawGetSymbol(name); }

void TSteamSDK::Start(const wxString& libraryFile) {
  const wxString path = ExplicitPath(libraryFile);
  if (!wxFileName::FileExists(path)) return;

  auto library = std::make_unique<wxDynamicLibrary>();
  // The loader's own message is replaced by ours.
  if (!library->Load(path, wxDL_NOW | wxDL_VERBATIM | wxDL_QUIET)) {
    wxLogError("Unable to load dll: %s", libraryFile);
    return;
  }
  m_library = std::move(library);
  wxLogMessage("Loaded steam library.");

  auto init = reinterpret_cast<TInitFn>(FindSymbol("SteamAPI_Init"));
  m_shutdown = reinterpret_cast<TShutdownFn>(FindSymbol("SteamAPI_Shutdown"));
  if (!init) {
    wxLogError("SteamAPI_Init not found in: %s", libraryFile);
    return;
  }
  if (!init()) {
    wxLogWarning("Failed to initialize Steam API.");
    return;
  }

  m_clientEntry = reinterpret_cast<TClientFn>(FindSymbol("SteamClient"));
  if (!m_clientEntry) {
    wxLogError("SteamClient not found in: %s", libraryFile);
    return;
  }
  m_client = m_clientEntry();
  if (!m_client) {
    wxLogMessage("Steam client not active.");
    return;
  }

  m_getPipe = reinterpret_cast<TGetPipeFn>(FindSymbol("SteamAPI_GetHSteamPipe"));
  m_getUser = reinterpret_cast<TGetUserFn>(FindSymbol("SteamAPI_GetHSteamUser"));
  // A library without either lookup has no handles to offer: the same as no
  // connection, never a call through a missing address.
  m_pipe = m_getPipe ? m_getPipe() : 0;
  m_user = m_getUser ? m_getUser() : 0;
  if (m_pipe == 0 || m_user == 0) {
    wxLogMessage("Steam: No connection possible");
    return;
  }
  // May stay null when the client lacks this version; every operation checks.
  m_userStats = m_client->GetISteamUserStats(m_user, m_pipe, kSteamUserStatsVersion);
}

bool TSteamSDK::StoreStats() { return m_userStats->StoreStats(); }

int32_t TSteamSDK::GetStat(const wxString& name) {
  if (!m_userStats) return -1;
  int32_t value = 0;
  if (!m_userStats->GetStat(name.utf8_str(), &value)) return -1;
  return value;
}

bool TSteamSDK::SetStat(const wxString& name, int32_t value) {
  if (!m_userStats || !m_userStats->SetStat(name.utf8_str(), value)) return false;
  return StoreStats();
}

bool TSteamSDK::ResetAllStats(bool achievementsToo) {
  if (!m_userStats || !m_userStats->ResetAllStats(achievementsToo)) return false;
  return StoreStats();
}

bool TSteamSDK::GetAchievement(const wxString& name) {
  if (!m_userStats) return false;
  bool achieved = false;
  if (!m_userStats->GetAchievement(name.utf8_str(), &achieved)) return false;
  return achieved;
}

bool TSteamSDK::SetAchievement(const wxString& name) {
  if (!m_userStats || !m_userStats->SetAchievement(name.utf8_str())) return false;
  return StoreStats();
}

bool TSteamSDK::ClearAchievement(const wxString& name) {
  if (!m_userStats || !m_userStats->ClearAchievement(name.utf8_str())) return false;
  return StoreStats();
}
