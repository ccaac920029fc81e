// The savegame store: where savegames and bookmarks live, their names, listing, writing, removal and opening.
#pragma once

#include <cstdint>
#include <ctime>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

class TBufferedProjectFileWriter;
class TNarravelleObject;
class TPictureIO;
struct TUserEnvironment;

// Where savegames and bookmarks live: one directory for the process, set
// while the game is pre-loaded; empty until then (file names are then
// relative to the working directory, the game's).

// The game's per-user directory (company first, when set, then the title;
// both made safe as path components) + "Savegames". False, leaving the
// directory as it was, when the title is empty or there is no data home.
bool SetSavegameDirPerUser(const TUserEnvironment& environment, const wxString& first, const wxString& second);
bool SetSavegameDirPerUser(const wxString& first, const wxString& second);
// "Savegames" in the directory of the game file.
void SetSavegameDirNextToGame(const wxFileName& gameFile);
const wxString& GetSavegameDirectory();

// The slot numbers of the savegame files in the directory, ascending; true
// when there is one. Entries of every kind (files, directories, hidden ones)
// count whose name matches "savegame*.*" in exactly that letter case (the
// names the player writes) and whose part between "savegame" and the first
// dot is a decimal number of digits only that fits an int32: "savegame-5.dat",
// "savegame-old.dat" and "savegame.dat" are no slot.
bool ListSavegames(std::vector<int32_t>& numbers);
// True when the directory can be read and holds an entry of any kind whose
// name matches "savegame*.*", a number or not.
bool AnySavegameExists();

// A savegame or bookmark is written to a hidden copy beside its file that a
// rename then puts in its place; a process killed between the two leaves the
// copy behind. Whether name is such a copy, exactly as the player names them:
// "." + "savegame" or "bookmark" + the slot as the file name writes it +
// ".dat." + eight lower-case hexadecimal digits (".bookmark01.dat.0badf00d").
bool IsSavegameCopyName(const wxString& name);
// Removes the plain files of the directory whose names are such copies, and
// nothing else; each removal is logged. Only while no other copy of the
// player runs: another one might be writing its copy.
void RemoveStaleSavegameCopies();

// The local time that savegame titles are stamped with; false when it cannot
// be read. Tests install a clock of their own; null restores the system's.
using TLocalTimeSource = bool (*)(std::tm& now);
void SetSavegameClock(TLocalTimeSource source);
// The scene's name text in the current language, then, when the time can be
// read, " D.M.YYYY, H:MMh" ("Harbour 3.3.2021, 9:05h").
wxString BuildSavegameTitle(const TNarravelleObject& scene);

// One savegame or bookmark file of the store, named by its kind and slot:
// it tests, deletes and writes the file and opens it for reading. A small
// value; the file is looked up in the directory at each call.
class TSavegameFile {
 public:
  TSavegameFile(bool bookmark, int32_t slot) : m_slot(slot), m_bookmark(bookmark) {}

  int32_t GetSlot() const { return m_slot; }
  bool IsBookmark() const { return m_bookmark; }
  // The directory + "savegame" or "bookmark", the slot with a "0" in front
  // below 10, ".dat": savegame05.dat, bookmark100.dat.
  wxFileName GetFileName() const;
  // The path codes of the savegame document (entry 0) and the snapshot
  // (entry 1) while the file is the open savegame container.
  wxFileName GetDocumentPathCode() const;
  wxFileName GetSnapshotPathCode() const;

  // A file, not a directory, of the name exists.
  bool FileExists() const;
  bool DeleteFile() const;

  // Writes the file from a finished savegame document: the document
  // scrambled with the savegame password, and for a savegame the snapshot
  // picture as a PNG entry (a savegame without one is not written). Missing
  // directories are made. The old file is replaced only by a complete new
  // one; no temporary file stays behind. The writer's buffer is scrambled in
  // place.
  bool Write(TBufferedProjectFileWriter& document, TPictureIO* snapshot) const;
  // Opens the file as the savegame container with the password, for the
  // path codes above; false, logged by the container, when it does not open.
  bool OpenForReading(const wxString& password) const;

 private:
  int32_t m_slot;
  bool m_bookmark;
};
