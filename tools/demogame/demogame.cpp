// demogame: makes the demo game that the inspection tool and the tests load.
// It draws the pictures, builds the project through the data model and
// writes it twice into the output directory: as the plain project "demo.ned"
// beside its pictures, sounds and intro video, and as the packed game "demo.nar"
// that holds the pictures, the sounds and, as its last entry, the project, the
// way a packed game stores them, with the intro video as a numbered video file
// beside it. The packed game's password is the player's default unless
// --password names another; it is never printed.
#include "common/game_arguments.h"
#include "data/composed_file.h"
#include "data/composed_file_manager.h"
#include "data/file.h"
#include "data/utilities.h"
#include "data/xml_writer.h"
#include "demo_cursors.h"
#include "demo_dialog.h"
#include "demo_garden.h"
#include "demo_interfaces.h"
#include "demo_journal.h"
#include "demo_model.h"
#include "demo_pictures.h"
#include "demo_project.h"
#include "demo_sounds.h"
#include "demo_speech.h"
#include "demo_video.h"
#include "schema/field_ids.h"
#include "schema/narravelle_game.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

const char kUsage[] =
    "usage: demogame OUTPUT_DIRECTORY [-p PASSWORD]\n"
    "\n"
    "  -p, --password  password of the packed game; default: the player's packed-game password\n"
    "  -h, --help      print this help\n"
    "\n"
    "Writes OUTPUT_DIRECTORY/demo.ned with its pictures, sounds and video and OUTPUT_DIRECTORY/demo.nar.\n";

// PNG entries keep their size bytes scrambled; other pictures are stored as
// they are; the project is stored in scrambled zlib chunks.
constexpr uint32_t kProjectEntryFlags = kEntryFlagChunked | kEntryFlagScrambled;

uint32_t GetPictureEntryFlags(const wxString& picture) {
  return wxFileName(picture).GetExt().Lower() == "png" ? kEntryFlagScrambledPNGSize : 0;
}

bool SaveProject(TNarravelleGame& game, const wxFileName& target) {
  TXMLStringWriter writer;
  if (!game.Save(false, writer, nullptr) || !writer.Finish()) {
    wxLogError("Cannot write the project '%s'.", target.GetFullPath());
    return false;
  }
  TFile file;
  const TMemoryBuffer& document = writer.GetBuffer();
  if (!file.CreateBeside(target) || file.WriteBuffer(document, false) != document.GetLength() ||
      !file.CommitTo(target)) {
    wxLogError("Cannot write the project '%s'.", target.GetFullPath());
    return false;
  }
  return true;
}

// The demo project with every spoken line's speech.
void BuildGame(TNarravelleGame& game, const TDemoFont& font, const TDemoPathMap& pathOf) {
  BuildDemoProject(game, font, pathOf);
  AddDemoSpeech(game, game.GetGameObject().GetLinkedObject(kGameFieldLanguage), pathOf);
}

bool WritePlainGame(const wxFileName& directory, const TDemoFont& font) {
  TNarravelleGame game;
  BuildGame(game, font, [](const wxString& path) { return wxFileName(path); });
  SetUpDemoVideo(game, false);
  return SaveProject(game, wxFileName(directory.GetFullPath(), "demo.ned"));
}

// Runs in the output directory, so that the picture entries keep the
// relative paths of the plain game in their path codes.
bool WritePackedGame(const wxFileName& directory, const TDemoFont& font, const std::vector<wxString>& pictures,
                     const std::vector<wxString>& sounds, const std::vector<wxString>& models,
                     const wxString& password) {
  TComposedFile container;
  container.Init(-1, kContainerMain, true);
  std::map<wxString, wxFileName> pathCodes;
  for (const wxString& picture : pictures) {
    if (!container.AddFile(wxFileName(picture), pathCodes[picture], GetPictureEntryFlags(picture), false)) {
      return false;
    }
  }
  for (const wxString& sound : sounds) {
    if (!container.AddFile(wxFileName(sound), pathCodes[sound], 0, false)) {
      return false;
    }
  }
  // The 3D figure and its texture, read whole by the model importer.
  for (const wxString& model : models) {
    if (!container.AddFile(wxFileName(model), pathCodes[model], 0, false)) {
      return false;
    }
  }
  TNarravelleGame game;
  BuildGame(game, font, [&pathCodes](const wxString& path) { return pathCodes.at(path); });
  SetUpDemoVideo(game, true);
  const wxFileName project = MakeTempFileName("demo", "ned");
  wxFileName projectCode;
  if (!project.IsOk() || !SaveProject(game, project) ||
      !container.AddFile(project, projectCode, kProjectEntryFlags, false)) {
    return false;
  }
  return container.Write(wxFileName(directory.GetFullPath(), "demo.nar"), password);
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer initializer;
  if (!initializer.IsOk()) {
    std::fprintf(stderr, "demogame: wxWidgets could not be initialised\n");
    return 1;
  }
  wxLog::DisableTimestamp();
  TGameArguments arguments;
  if (const TCommandLine outcome = arguments.Parse(argc, argv); outcome != TCommandLine::kRun) {
    if (!arguments.problem.empty()) {
      std::fprintf(stderr, "demogame: %s\n", arguments.problem.c_str());
    }
    return ShowUsage(outcome, kUsage);
  }

  wxFileName directory = wxFileName::DirName(wxString(arguments.path.c_str(), *wxConvFileName));
  directory.MakeAbsolute();
  if (!directory.Mkdir(wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL) || !wxSetWorkingDirectory(directory.GetFullPath())) {
    std::fprintf(stderr, "demogame: cannot use the directory %s\n", arguments.path.c_str());
    return 1;
  }
  SetPrepareTables(true);
  TDemoFont font;
  std::vector<wxString> pictures;
  std::vector<wxString> sounds;
  std::vector<wxString> models;
  if (!WriteDemoPictures(directory, font, pictures) || !WriteDemoGardenPictures(directory, pictures) ||
      !WriteDemoDialogPictures(directory, font, pictures) || !WriteDemoJournalPictures(directory, pictures) ||
      !WriteDemoCursorPictures(directory, pictures) || !WriteDemoInterfacePictures(directory, pictures) ||
      !WriteDemoSounds(directory, sounds) || !WriteDemoSpeech(directory, font, sounds) ||
      !WriteDemoModel(directory, models) || !WriteDemoVideo(directory) || !WritePlainGame(directory, font) ||
      !WritePackedGame(directory, font, pictures, sounds, models, arguments.password)) {
    std::fprintf(stderr, "demogame: the demo game could not be written\n");
    return 1;
  }
  DeleteTempFiles();
  return 0;
}
