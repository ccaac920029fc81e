// Finding the game's files whatever the letter case of the names in its project.
#pragma once

#include <wx/filename.h>
#include <wx/string.h>

// Games are made on systems whose file names ignore letter case, and their
// projects name pictures, sounds, videos and side containers in whatever case
// the author typed. Once the game's directory is registered, a game file that
// is missing as named is looked up inside that directory component by
// component without regard to case. Only reading goes through this: files the
// player writes (savegames, screenshots, the log) keep their exact names.
// The registration is made on the main thread before game files are read.

// Registers the directory of the running game (made absolute); an empty
// string turns the lookup off.
void SetGameDirectory(const wxString& directory);

// The path on the disk that path names, relative to root: path itself when it
// exists; else, when it lies inside root, the path whose components match
// ignoring case, where an exact component always wins and, among names that
// differ only in case, the first in sorted order is taken; else empty. Every
// component but the last must be a directory. Both paths are absolute.
wxString FindPathIgnoringCase(const wxString& path, const wxString& root);

// The name to open for a game file: the name itself when it exists, lies
// outside the game directory or matches nothing there; else the match.
wxFileName ResolveGamePath(const wxFileName& name);
// The game file exists, under its name or a match inside the game directory.
bool GameFileExists(const wxFileName& name);
