// The savegame store: where savegames and bookmarks live, their names, listing, writing, removal and opening.
#include "world/savegame_file.h"

#include "data/composed_file.h"
#include "data/composed_file_manager.h"
#include "data/memory_buffer.h"
#include "data/player_settings.h"
#include "data/xml_writer.h"
#include "graphics/picture_io.h"
#include "platform/user_directory.h"
#include "platform/user_environment.h"
#include "schema/record_classes.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/log.h>

namespace {

// The names the player writes its savegames under; matched case-sensitively.
const char kSavegameFilter[] = "savegame*.*";
constexpr size_t kSavegamePrefixLength = 8;  // "savegame"

// Held without a trailing separator: the functions below add one when they join a name to it.
wxString g_savegameDirectory;

bool ReadSystemLocalTime(std::tm& now) {
  const std::time_t seconds = std::time(nullptr);
  return seconds != std::time_t(-1) && localtime_r(&seconds, &now) != nullptr;
}

// Never null, since SetSavegameClock swaps null for the system clock; BuildSavegameTitle therefore
// calls it unchecked.
TLocalTimeSource g_clock = ReadSystemLocalTime;

// The slot of a listed name: the part between "savegame" and the first dot,
// when it is digits only and fits an int32.
bool ParseSlotNumber(const wxString& name, int32_t& number) {
  // Relies on the caller passing a name that matched kSavegameFilter; the prefix is skipped, not
  // checked. "savegame05.dat" leaves "05.dat", then "05", which gives slot 5.
  wxString digits = name.Mid(kSavegamePrefixLength);
  const int dot = digits.Find('.');
  if (dot != wxNOT_FOUND) {
    digits.Truncate(size_t(dot));
  }
  // Without this test "savegame.dat" would pass the loop untouched and count as slot 0.
  if (digits.empty()) {
    return false;
  }
  int64_t value = 0;
  for (wxUniChar c : digits) {
    if (c < '0' || c > '9') {
      return false;
    }
    value = value * 10 + (c.GetValue() - '0');
    // Checked after each digit, so the 64-bit value stays below ten times the int32 range and
    // cannot overflow, however long the name: 2147483647 is taken, 2147483648 refused. Leading
    // zeros do no harm.
    if (value > INT32_MAX) {
      return false;
    }
  }
  number = int32_t(value);
  return true;
}

// Calls visit with every entry matching the filter until it returns false;
// false when the directory cannot be read.
template <typename TVisit>
bool VisitSavegameEntries(TVisit visit) {
  if (g_savegameDirectory.empty() || !wxDirExists(g_savegameDirectory)) {
    return false;
  }
  wxLogNull quiet;  // an unreadable directory is no savegame, not an error
  wxDir dir(g_savegameDirectory);
  if (!dir.IsOpened()) {
    return false;
  }
  wxString name;
  for (bool found = dir.GetFirst(&name, kSavegameFilter, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); found;
       found = dir.GetNext(&name)) {
    // Stopping early still returns true: the result tells only whether the directory could be
    // read, not what was found.
    if (!visit(name)) {
      break;
    }
  }
  return true;
}

}  // namespace

bool SetSavegameDirPerUser(const TUserEnvironment& environment, const wxString& first, const wxString& second) {
  const std::string directory =
      BuildUserDirectory(environment, std::string(first.utf8_str()), std::string(second.utf8_str()));
  if (directory.empty()) {
    return false;
  }
  // The name is appended as it is, so the path from BuildUserDirectory has to end in a separator.
  g_savegameDirectory = wxString::FromUTF8(directory.c_str()) + "Savegames";
  return true;
}

bool SetSavegameDirPerUser(const wxString& first, const wxString& second) {
  return SetSavegameDirPerUser(TUserEnvironment::FromProcess(), first, second);
}

void SetSavegameDirNextToGame(const wxFileName& gameFile) {
  wxFileName directory(gameFile);
  // Done on a copy and fixed now, so a later change of the working directory does not move the
  // savegames.
  directory.MakeAbsolute();
  g_savegameDirectory = directory.GetPathWithSep() + "Savegames";
}

const wxString& GetSavegameDirectory() { return g_savegameDirectory; }

bool IsSavegameCopyName(const wxString& name) {
  const std::string text(name.utf8_str());
  size_t at = 0;
  // Moves the position only on a match, so after "savegame" fails "bookmark" is tried at the same
  // place. The position thus never passes the end of the text, which compare would answer with an
  // exception.
  auto take = [&text, &at](const char* part) {
    const size_t length = strlen(part);
    if (text.compare(at, length, part) != 0) {
      return false;
    }
    at += length;
    return true;
  };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (!take(".") || !(take("savegame") || take("bookmark"))) {
    return false;
  }
  // The slot as GetFileName writes it: "00" to "09", or 10 and up.
  const size_t digitsStart = at;
  while (at < text.size() && isDigit(text[at])) {
    ++at;
  }
  const size_t digits = at - digitsStart;
  // "05", "10" and "100" pass; "5", "005" and "012" do not, as GetFileName never writes them. A
  // change to its padding must be made here too.
  if (digits < 2 || (digits > 2 && text[digitsStart] == '0')) {
    return false;
  }
  // The length is measured after ".dat." has been taken: ".bookmark01.dat.0badf00d" has 24
  // characters, 16 of them used by then, which leaves the 8 digits.
  if (!take(".dat.") || text.size() - at != 8) {
    return false;
  }
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (!isDigit(c) && !(c >= 'a' && c <= 'f')) {
      return false;
    }
  }
  return true;
}

void RemoveStaleSavegameCopies() {
  if (g_savegameDirectory.empty()) {
    return;
  }
  const std::string directory(g_savegameDirectory.fn_str());
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) {
    return;
  }
  // Names are gathered first and unlinked after closedir, so the directory is not changed by this
  // function while readdir walks it.
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat info;
    // lstat does not follow links, so a symbolic link with such a name is not a regular file here
    // and stays, as does a directory.
    if (IsSavegameCopyName(wxString::FromUTF8(name.c_str())) && lstat((directory + "/" + name).c_str(), &info) == 0 &&
        S_ISREG(info.st_mode)) {
      stale.push_back(name);
    }
  }
  closedir(dir);
  for (const std::string& name : stale) {
    const wxString path = wxString::FromUTF8((directory + "/" + name).c_str());
    if (unlink((directory + "/" + name).c_str()) == 0) {
      wxLogWarning("Removed the unfinished savegame copy '%s' of an earlier run.", path);
    } else {
      wxLogWarning("The unfinished savegame copy '%s' of an earlier run could not be removed.", path);
    }
  }
}

bool ListSavegames(std::vector<int32_t>& numbers) {
  numbers.clear();
  // The visit's result is not needed: an unreadable directory leaves the list empty, which already
  // returns false.
  VisitSavegameEntries([&numbers](const wxString& name) {
    int32_t number;
    if (ParseSlotNumber(name, number)) {
      numbers.push_back(number);
    }
    return true;
  });
  // Directory order is arbitrary, hence the sort. Equal numbers are kept: "savegame5.dat" and
  // "savegame05.dat" list slot 5 twice.
  std::sort(numbers.begin(), numbers.end());
  return !numbers.empty();
}

bool AnySavegameExists() {
  bool any = false;
  VisitSavegameEntries([&any](const wxString&) {
    any = true;
    // One match settles the answer, so the walk ends here.
    return false;
  });
  return any;
}

void SetSavegameClock(TLocalTimeSource source) { g_clock = source != nullptr ? source : ReadSystemLocalTime; }

wxString BuildSavegameTitle(const TNarravelleObject& scene) {
  wxString title = TTScene(&scene).GetNameText();
  std::tm now{};
  if (g_clock(now)) {
    // tm_mon counts from 0 and tm_year from 1900: 2 and 121 become "3.2021". Only the minutes are
    // padded to two digits.
    title += wxString::Format(" %d.%d.%d, %d:%02dh", now.tm_mday, now.tm_mon + 1, now.tm_year + 1900, now.tm_hour,
                              now.tm_min);
  }
  return title;
}

wxFileName TSavegameFile::GetFileName() const {
  const wxString name =
      wxString(m_bookmark ? "bookmark" : "savegame") + (m_slot < 10 ? "0" : "") + wxString::Format("%d.dat", m_slot);
  return wxFileName(g_savegameDirectory, name);
}

// The slot is unpadded and the kind is left out, so a savegame and a bookmark of one slot share
// this code; the container that is open decides which is read.
wxFileName TSavegameFile::GetDocumentPathCode() const {
  return wxFileName(wxString::Format("ntp_savedata%d.xml#g#-01#00000#", m_slot));
}

wxFileName TSavegameFile::GetSnapshotPathCode() const {
  return wxFileName(wxString::Format("ntp_savepic%d.png#g#-01#00001#", m_slot));
}

bool TSavegameFile::FileExists() const { return GetFileName().FileExists(); }

bool TSavegameFile::DeleteFile() const {
  const wxString path = GetFileName().GetFullPath();
  wxLogNull quiet;  // a missing file is an answer, not an error
  return wxRemoveFile(path);
}

bool TSavegameFile::Write(TBufferedProjectFileWriter& document, TPictureIO* snapshot) const {
  wxFileName snapshotFile;
  if (!m_bookmark) {
    // The picture goes through a temporary PNG file because the container takes it as a file; a
    // bookmark skips this and ignores the snapshot argument.
    snapshotFile = MakeTempFileName(wxString::Format("ntp_savepic%d", m_slot), "png");
    if (snapshot == nullptr || !snapshotFile.IsOk() || !snapshot->SavePNG(snapshotFile)) {
      wxLogWarning("SaveGame: Saving snapshot failed");
      DeleteTempFiles();
      return false;
    }
  }
  TComposedFile container;
  container.Init(-1, kContainerSavegame, true);
  wxFileName code;
  // The document must be added before the snapshot: the path codes above expect it as entry 0 and
  // the picture as entry 1.
  container.AddBuffer(document.GetBuffer(), document.GetFileName(), code, kEntryFlagScrambled);
  // For a bookmark the left side is already true, so no second entry is added.
  bool written = m_bookmark || container.AddFile(snapshotFile, code, 0, true);
  const wxFileName target = GetFileName();
  // The quiet scope ends with this block, so messages from the write and the warning after it
  // still reach the log.
  if (written && !wxDirExists(target.GetPath())) {
    wxLogNull quiet;  // the write below reports the failure
    wxFileName::Mkdir(target.GetPath(), 0777, wxPATH_MKDIR_FULL);
  }
  written = written && container.Write(target, kDefaultSavegamePassword, TComposedFile::TEntryFailure::kKeepTarget);
  if (!written) {
    wxLogWarning("SaveGame: Write to disk failed");
  }
  // Reached after success and failure alike, and only once the container has finished with the
  // temporary picture.
  DeleteTempFiles();
  return written;
}

bool TSavegameFile::OpenForReading(const wxString& password) const {
  return TComposedFileManager::OpenSavegameContainer(GetFileName(), password);
}
