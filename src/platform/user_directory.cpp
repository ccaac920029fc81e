// The per-user directory of a game: its path from the environment and safe names, and creating it with mode 0700.
#include "platform/user_directory.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <wx/log.h>
#include <wx/string.h>

namespace {

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// A path of only slashes becomes empty; BuildUserDirectory adds the "/" back.
std::string WithoutTrailingSlashes(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string SanitizePathComponent(const std::string& name) {
  std::string result;
  result.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    // Plain char may be signed; without the cast, bytes from 0x80 up would be negative, fall below
    // 0x20 and turn every non-ASCII letter into '_'.
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) {
      result += '_';
    } else if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
      // The C1 control characters U+0080 to U+009F.
      result += '_';
      // The two-byte sequence becomes a single '_', so its second byte is skipped. Other
      // characters led by 0xC2, such as 0xC2 0xA9, are kept.
      ++i;
    } else {
      result += char(c);
    }
  }
  // These would name the parent directory or the one above it instead of a new component.
  if (result == "." || result == "..") {
    return std::string();
  }
  return result;
}

// The title is required and the company optional: home "/home/u/", no company and title "My/Game"
// give "/home/u/.local/share/My_Game/" when the data home is not absolute. Nothing is created
// here.
std::string BuildUserDirectory(const TUserEnvironment& env, const std::string& company, const std::string& title) {
  std::string safeTitle = SanitizePathComponent(title);
  if (safeTitle.empty()) {
    return std::string();
  }
  std::string base;
  if (IsAbsolute(env.xdgDataHome)) {
    base = WithoutTrailingSlashes(env.xdgDataHome);
  } else if (IsAbsolute(env.home)) {
    base = WithoutTrailingSlashes(env.home) + "/.local/share";
  } else {
    return std::string();
  }
  std::string safeCompany = SanitizePathComponent(company);
  std::string path = base + "/";
  if (!safeCompany.empty()) {
    path += safeCompany + "/";
  }
  path += safeTitle + "/";
  return path;
}

bool MakeUserDirectory(const std::string& path) {
  if (!IsAbsolute(path)) {
    wxLogError("Could not create directory '%s': the path is not absolute", wxString::FromUTF8(path));
    return false;
  }
  // Starts behind the root slash. For "/a/b/" the prefixes made are "/a" and "/a/b"; an empty
  // component, from a doubled or trailing slash, has next equal to pos and is skipped.
  size_t pos = 1;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    if (next > pos) {
      std::string prefix = path.substr(0, next);
      // EEXIST is accepted for whatever has that name, even a plain file; the check after the loop
      // settles whether the full path is a directory. The umask can still narrow the mode.
      if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
        int error = errno;
        wxLogError("Could not create directory '%s': %s", wxString::FromUTF8(prefix),
                   wxString::FromUTF8(std::strerror(error)));
        return false;
      }
    }
    pos = next + 1;
  }
  if (!IsDirectory(path)) {
    wxLogError("Could not create directory '%s': a file of that name is in the way", wxString::FromUTF8(path));
    return false;
  }
  return true;
}
