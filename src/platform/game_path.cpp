// The game directory and the lookup of a game file's path ignoring letter case, component by component.
#include "platform/game_path.h"

#include <algorithm>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// Built on first use, so it is ready even when static initialization calls in. SetGameDirectory
// writes through the reference and ResolveGamePath reads it without a lock; an empty string means
// the lookup is off.
wxString& GameDirectory() {
  static wxString directory;
  return directory;
}

// stat follows symbolic links, so a link to a directory passes as a directory and a dangling link
// counts as missing.
bool Exists(const std::string& path, bool directory) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && (!directory || S_ISDIR(info.st_mode));
}

wxString Folded(const std::string& name) { return wxString(name.c_str(), *wxConvFileName).Lower(); }

// The name of the entry of directory that is name ignoring case; a directory
// when needDirectory. Reads the directory only when name itself is missing.
bool FindComponent(const std::string& directory, const std::string& name, bool needDirectory, std::string& found) {
  // The type check applies to the exact name too: when a directory is needed and "Data" is a plain
  // file, the scan below may still find a directory "data".
  if (Exists(directory + "/" + name, needDirectory)) {
    found = name;
    return true;
  }
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) {
    return false;
  }
  const wxString wanted = Folded(name);
  // readdir returns entries in no defined order, so all matches are gathered and sorted to make
  // the choice repeatable. The order is by byte, which puts "IMG" before "Img" before "img".
  std::vector<std::string> matches;
  while (const dirent* entry = readdir(dir)) {
    const std::string candidate = entry->d_name;
    if (candidate != "." && candidate != ".." && Folded(candidate) == wanted) {
      matches.push_back(candidate);
    }
  }
  closedir(dir);
  std::sort(matches.begin(), matches.end());
  for (const std::string& match : matches) {
    if (Exists(directory + "/" + match, needDirectory)) {
      found = match;
      return true;
    }
  }
  return false;
}

// Works on a copy because Normalize changes the object in place. Symbolic links are not resolved
// and letter case is kept.
wxFileName Absolute(const wxFileName& name) {
  wxFileName absolute = name;
  absolute.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
  return absolute;
}

}  // namespace

void SetGameDirectory(const wxString& directory) {
  // DirName treats the whole string as a directory, so its last component is not taken for a file
  // name.
  GameDirectory() = directory.empty() ? wxString() : Absolute(wxFileName::DirName(directory)).GetFullPath();
}

wxString FindPathIgnoringCase(const wxString& path, const wxString& root) {
  const std::string target(path.fn_str());
  if (Exists(target, false)) {
    return path;
  }
  std::string base(root.fn_str());
  // A root of "/" must survive the trimming, hence the size check.
  while (base.size() > 1 && base.back() == '/') {
    base.pop_back();
  }
  // The slash at the end makes the comparison stop at a component border: with root "/g/a", the
  // path "/g/ab/x" is outside.
  const std::string prefix = base == "/" ? base : base + "/";
  if (base.empty() || target.compare(0, prefix.size(), prefix) != 0) {
    return wxString();
  }
  std::vector<std::string> components;
  size_t start = prefix.size();
  // With root "/g" and target "/g/Img/a.png" (12 characters), start runs 3, 7, 13 and yields "Img"
  // and "a.png". Doubled or trailing slashes give empty components, which are dropped.
  while (start <= target.size()) {
    size_t end = std::min(target.find('/', start), target.size());
    const std::string component = target.substr(start, end - start);
    if (component == "..") {
      return wxString();  // it could leave the root
    }
    if (!component.empty() && component != ".") {
      components.push_back(component);
    }
    start = end + 1;
  }
  // Empty stands for the root "/", so that appending "/" and a name does not double the slash.
  std::string current = base == "/" ? std::string() : base;
  for (size_t i = 0; i < components.size(); ++i) {
    std::string found;
    if (!FindComponent(current.empty() ? "/" : current, components[i], i + 1 < components.size(), found)) {
      return wxString();
    }
    // The spelling found on disk becomes the directory of the next step. A miss further down ends
    // the search; other spellings of an earlier component are not tried again.
    current += "/" + found;
  }
  return components.empty() ? wxString() : wxString(current.c_str(), *wxConvFileName);
}

wxFileName ResolveGamePath(const wxFileName& name) {
  const wxString& directory = GameDirectory();
  if (directory.empty() || !name.IsOk()) {
    return name;
  }
  const wxFileName absolute = Absolute(name);
  const wxString fullPath = absolute.GetFullPath();
  if (Exists(std::string(fullPath.fn_str()), false)) {
    // The caller's own name is returned, not the absolute form, so a relative name stays relative.
    return name;
  }
  const wxString found = FindPathIgnoringCase(fullPath, directory);
  return found.empty() ? name : wxFileName(found);
}

bool GameFileExists(const wxFileName& name) {
  struct stat info;
  const wxFileName resolved = ResolveGamePath(name);
  // Only a regular file counts here, while ResolveGamePath also accepts a directory as the last
  // component.
  return stat(resolved.GetFullPath().fn_str(), &info) == 0 && S_ISREG(info.st_mode);
}
