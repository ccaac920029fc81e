// The default container passwords and unpack bounds that the player and the tools share.
#pragma once

// Default values of the player's settings that name container passwords and
// bound what a game may make the player unpack. The player's configuration
// starts from these, and the tools that make or read games take them as the
// default of their options, so each value is written down in this one place.
// A password is never logged.

#include <cstdint>

// The password of a packed game (".nar", ".exe") and of its side containers.
inline constexpr char kDefaultPackedGamePassword[] = "QRT958KX";

// The password of savegame and bookmark files: their directory and the
// savegame document inside them are scrambled with it.
inline constexpr char kDefaultSavegamePassword[] = "TORVELANQUE58";

// The password with which the first 300 bytes of a packed game's numbered
// video files are scrambled.
inline constexpr char kDefaultVideoPassword[] = "VM4T27QD";

// The most bytes one project document may unpack to: the raw sizes of its
// chunks added up. Far above any real game's project text.
inline constexpr uint64_t kDefaultMaxUnpackedProjectSize = 512ull * 1024 * 1024;

// The longest one call into the game's scripts (a definition script, an event
// handler, a hook, a console command) may run before it is ended, in ms.
inline constexpr int64_t kDefaultScriptTimeLimitMs = 10000;

// The most memory the game's scripts may hold together, in bytes.
inline constexpr uint64_t kDefaultScriptMemoryLimit = 256ull * 1024 * 1024;
