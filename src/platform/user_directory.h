// The per-user directory of a game and the safe path component made of its company and title.
#pragma once

#include "platform/user_environment.h"

#include <string>

// A game's company or title name (game strings 700 and 701) made safe to use
// as one path component: '/', '\' and control characters become '_'. The
// names come from the game file, so "", "." and ".." count as not set and
// give an empty result. Names are UTF-8.
std::string SanitizePathComponent(const std::string& name);

// The per-user directory of a game, with a trailing "/": the data home
// ($XDG_DATA_HOME when absolute, else ~/.local/share), then the company when
// set, then the title. It holds "config.ini", "messages.log", the crash report
// and "Savegames/", and is both the local and the roaming directory of the
// game. Empty when the title is not set or no absolute data home is known.
std::string BuildUserDirectory(const TUserEnvironment& env, const std::string& company, const std::string& title);

// Creates an absolute directory and its missing parents, each new one with mode
// 0700; existing ones keep theirs. False, with a logged error, when it does not
// exist as a directory afterwards.
bool MakeUserDirectory(const std::string& path);
