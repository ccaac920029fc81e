// The parts of the environment that decide where per-user files and the lock go, and the executable's directory.
#pragma once

#include <string>

// The parts of the process environment that decide where the player keeps its
// per-user files and its lock. Tests build one by hand; the player takes the
// process's own with FromProcess().
struct TUserEnvironment {
  std::string xdgDataHome;    // $XDG_DATA_HOME, possibly empty or relative
  std::string xdgRuntimeDir;  // $XDG_RUNTIME_DIR, possibly empty or relative
  std::string home;           // $HOME, else the home directory of the password database
  std::string login;          // the login name of the password database entry of the real user id

  static TUserEnvironment FromProcess();
};

// The directory of the running executable with a trailing "/" (from
// /proc/self/exe), or an empty string when it cannot be read.
std::string GetExecutableDirectory();
