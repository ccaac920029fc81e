// The process's own environment variables that place per-user files, and the executable's directory.
#include "platform/user_environment.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace {

// An unset variable and an empty one look the same to callers.
std::string GetVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

TUserEnvironment TUserEnvironment::FromProcess() {
  TUserEnvironment env;
  env.xdgDataHome = GetVariable("XDG_DATA_HOME");
  env.xdgRuntimeDir = GetVariable("XDG_RUNTIME_DIR");
  env.home = GetVariable("HOME");

  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no limit; the fixed size then serves.
  std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry yields 0 with found null, so both are checked. The entry's strings lie
  // in buffer and are copied into env before it goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    if (found->pw_name != nullptr) env.login = found->pw_name;
    // HOME takes precedence; the user database only fills in when it is unset or empty.
    if (env.home.empty() && found->pw_dir != nullptr) env.home = found->pw_dir;
  }
  return env;
}

std::string GetExecutableDirectory() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path));
  // readlink cuts a long path silently and adds no terminator, so a completely filled buffer is
  // treated as a failure.
  if (length <= 0 || size_t(length) >= sizeof(path)) {
    return std::string();
  }
  std::string result(path, size_t(length));
  size_t slash = result.rfind('/');
  if (slash == std::string::npos) {
    return std::string();
  }
  // The slash is kept, so "/opt/g/nrplayer" gives "/opt/g/" and a file name can be appended
  // directly.
  result.resize(slash + 1);
  return result;
}
