// narinspect: loads a game the way the player's start-up does and prints what
// it holds. A packed game (".nar", ".exe") is opened as the main container
// and its last entry read as the project; a plain project (".ned") is read
// from the disk. The project is read twice, first only the game record and
// the Loadings table, then, after the side containers are registered, the
// rest with the version update. The tool prints the number of records of
// every table and the four console listings. Errors and warnings go to
// stderr; when the game does not load, the exit code is 1. The packed
// game's password is the player's default unless --password names another;
// it is never printed.
#include "common/game_arguments.h"
#include "data/composed_file.h"
#include "data/composed_file_manager.h"
#include "data/narravelle.h"
#include "data/narravelle_object.h"
#include "data/utilities.h"
#include "platform/game_path.h"
#include "schema/field_ids.h"
#include "schema/listings.h"
#include "schema/narravelle_game.h"
#include "schema/record_classes.h"
#include "schema/table_ids.h"

#include <cstdio>
#include <string>

#include <wx/arrstr.h>
#include <wx/filefn.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

const char kUsage[] =
    "usage: narinspect GAME [-p PASSWORD]\n"
    "\n"
    "  GAME            a packed game (.nar, .exe) or a plain project (.ned)\n"
    "  -p, --password  password of a packed game; default: the player's packed-game password\n"
    "  -h, --help      print this help\n";

// Writes errors and warnings to stderr while it is the log target; the
// timings and other messages of a load are left out.
class TStderrLog : public wxLog {
 public:
  TStderrLog() : m_previous(wxLog::SetActiveTarget(this)) {}
  ~TStderrLog() override { wxLog::SetActiveTarget(m_previous); }

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
    if (level == wxLOG_Error || level == wxLOG_FatalError) {
      std::fprintf(stderr, "error: %s\n", static_cast<const char*>(message.utf8_str()));
    } else if (level == wxLOG_Warning) {
      std::fprintf(stderr, "warning: %s\n", static_cast<const char*>(message.utf8_str()));
    }
  }

 private:
  wxLog* m_previous;
};

bool IsPackedGame(const wxFileName& gameFile) {
  const wxString extension = gameFile.GetExt().Lower();
  return extension == "nar" || extension == "exe";
}

// The language the player starts with: the one the game record names, found
// by its name among the Languages records; else the first of them. A game
// without any keeps no current language.
void SelectLanguage(const TNarravelleGame& game) {
  const wxString name = game.GetGameObject().GetLinkedObject(kGameFieldLanguage).GetName();
  TObjectList languages;
  if (!game.GetObjects(kTableLanguages, languages, false) || languages.empty()) {
    wxLogWarning("The game has no language.");
    return;
  }
  for (const auto& language : languages) {
    if (language->GetName() == name) {
      TTText::SetCurrentLanguage(*language);
      return;
    }
  }
  TTText::SetCurrentLanguage(languages[0]);
}

bool LoadGame(const wxFileName& gameFile, const wxString& packedPassword, TNarravelleGame& game, int32_t& fileVersion) {
  wxFileName projectFile = gameFile;
  wxString password;
  SetGameDirectory(gameFile.GetPath());
  if (IsPackedGame(gameFile)) {
    password = packedPassword;
    if (!TComposedFileManager::InitMainContainer(gameFile, password)) {
      return false;
    }
    const int count = TComposedFileManager::GetMainContainer().GetEntryCount();
    projectFile.SetExt(wxString::Format("%s#q#-01#%05d#", gameFile.GetExt(), count > 0 ? count - 1 : 0));
  }
  if (!GameFileExists(gameFile)) {
    wxLogError("The game file '%s' does not exist.", gameFile.GetFullPath());
    return false;
  }
  wxSetWorkingDirectory(gameFile.GetPath());
  if (!game.Load(projectFile, password, false, kLoadQuick, &fileVersion, nullptr, nullptr)) {
    return false;
  }
  const TNarravelleObject settings = game.GetGameObject();
  TComposedFileManager::InitContainers(
      password, settings.GetInt(kGameFieldOContainerCount), settings.GetPath(kGameFieldOContainerPath),
      settings.GetInt(kGameFieldSContainerCount), settings.GetPath(kGameFieldSContainerPath),
      settings.GetInt(kGameFieldCContainerCount), settings.GetPath(kGameFieldCContainerPath),
      settings.GetInt(kGameFieldIContainerCount), settings.GetPath(kGameFieldIContainerPath),
      settings.GetInt(kGameFieldVideoCount), settings.GetPath(kGameFieldVideoPath));
  if (!game.LoadProject(projectFile, password, kLoadRest, false, nullptr, nullptr)) {
    wxLogError("Error loading game data from file '%s'", gameFile.GetFullPath());
    return false;
  }
  SelectLanguage(game);
  return true;
}

void Print(const wxString& line) { std::printf("%s\n", static_cast<const char*>(line.utf8_str())); }

void PrintGame(const wxString& gameName, int32_t fileVersion, const TNarravelleGame& game) {
  Print(wxString::Format("Game: %s (project version %d)", gameName, fileVersion));
  Print("");
  Print("Records per table:");
  for (int32_t tableId = 0; tableId < game.GetTableCount(); ++tableId) {
    Print(wxString::Format("  %-20s %d", game.GetTablePluralName(tableId), game.GetObjectCount(tableId)));
  }
  // The listings end some records with an empty line; one separates them.
  bool separated = false;
  for (auto list : {ListCharacters, ListScenes, ListValues, ListConditions}) {
    wxArrayString lines;
    list(lines, game);
    if (!separated) {
      Print("");
    }
    for (const wxString& line : lines) {
      Print(line);
    }
    separated = !lines.empty() && lines.Last().empty();
  }
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer initializer;
  if (!initializer.IsOk()) {
    std::fprintf(stderr, "narinspect: wxWidgets could not be initialised\n");
    return 1;
  }
  TGameArguments arguments;
  if (const TCommandLine outcome = arguments.Parse(argc, argv); outcome != TCommandLine::kRun) {
    if (!arguments.problem.empty()) {
      std::fprintf(stderr, "narinspect: %s\n", arguments.problem.c_str());
    }
    return ShowUsage(outcome, kUsage);
  }

  TStderrLog log;
  wxFileName gameFile(wxString(arguments.path.c_str(), *wxConvFileName));
  gameFile.MakeAbsolute();
  SetPrepareTables(true);
  int exitCode = 0;
  {
    TNarravelleGame game;
    int32_t fileVersion = -1;
    if (LoadGame(gameFile, arguments.password, game, fileVersion)) {
      PrintGame(gameFile.GetFullName(), fileVersion, game);
    } else {
      std::fprintf(stderr, "narinspect: the game '%s' could not be loaded\n", arguments.path.c_str());
      exitCode = 1;
    }
  }
  TComposedFileManager::FreeContainers();
  return exitCode;
}
