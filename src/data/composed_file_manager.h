// The registry of the containers a running game uses and the path codes that name their entries.
#pragma once

#include <wx/filename.h>
#include <wx/string.h>

class TComposedFile;
class TFile;
class TMemoryFile;

// A parsed path code: which entry of which container a file name points at.
struct TPathCode {
  int entryIndex = -1;
  int containerIndex = -1;
  int kind = -1;
};

// The one registry of the containers a running game uses: the main container
// (the packed game), the numbered side containers s, c and i, the side
// container o, the savegame container and the base path of the video files.
// Start-up fills it on the main thread; afterwards the main thread and the
// picture preloader only read it, each opening its own file handles.
//
// A path code names an entry: the file's extension followed by
// "#<kind letter>#<container index, %03d>#<entry index, %05d>#", where a
// container index of -01 stands for the only container of its kind.
class TComposedFileManager {
 public:
  // Path codes address numbered containers 0 to 999.
  static constexpr int kMaxSideContainers = 1000;

  // The file begins with the container magic "NAR3".
  static bool IsComposedFile(const wxFileName& path);
  // Registers the game file's directory as the game directory (where game
  // files are found whatever the case of their names), remembers whether the
  // game file is packed and opens it as the main container.
  static bool InitMainContainer(const wxFileName& gameFile, const wxString& password);
  // Forgets the containers of the game pre-loaded before, packed or not, and
  // the video base path: a plain project starts from this.
  static void CloseGameContainers();
  static bool IsPackedGame();
  static TComposedFile& GetMainContainer();
  // Opens the side containers named by the game record and registers the
  // video base path; only for a packed game. A count of 0 or below means no
  // container; one above 1000 is bounded with a warning; a container that
  // fails to open is only logged.
  static void InitContainers(const wxString& password, int oCount, const wxFileName& oPath, int sCount,
                             const wxFileName& sPath, int cCount, const wxFileName& cPath, int iCount,
                             const wxFileName& iPath, int videoCount, const wxFileName& videoPath);
  // Deletes the s, c and i containers.
  static void FreeContainers();
  static bool OpenSavegameContainer(const wxFileName& path, const wxString& password);

  static bool ParsePathCode(const wxFileName& name, TPathCode& parsed);
  // The container a parsed path code points into; null when there is none.
  static TComposedFile* GetContainer(const TPathCode& parsed);

  // Opens a path code's entry window, or else the disk file, for reading.
  static bool Open(TFile& file, const wxFileName& name);
  // Loads an entry's stored bytes or a whole disk file; true when all arrived.
  static bool LoadMemoryFile(TMemoryFile& memoryFile, const wxFileName& name);
  // Copies a path code's entry into a temporary file named after nameSource.
  static bool ExtractToTempFile(const wxFileName& pathCode, const wxFileName& nameSource, wxFileName& outPath);
  // The disk file of a video path code (kind m, container index 0 or more):
  // the video base path with the extension "qv" + index in three digits.
  static bool GetVideoFileName(const wxFileName& pathCode, wxFileName& outPath);
};

// XORs the first 300 bytes of a disk file in place with the password's key;
// a second call undoes it. For tools and tests: the player never rewrites a
// game's own files.
bool ScrambleFileStart(const wxFileName& path, const wxString& password);

// A file name name.extension in this process's private temporary directory
// (made on first use with mode 0700 and removed with its contents when the
// process exits), recorded for DeleteTempFiles. Empty when the directory
// cannot be made. Main thread only.
wxFileName MakeTempFileName(const wxString& name, const wxString& extension);
// Deletes every recorded temporary file (failures ignored) and forgets them.
void DeleteTempFiles();
