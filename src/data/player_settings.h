#pragma once

// Default values of the player's settings that name container passwords.
// The player's configuration starts from these, and the tools that make or
// read games take them as the default of their password option, so each
// value is written down in this one place. A password is never logged.

// The password of a packed game (".nar", ".exe") and of its side containers.
inline constexpr char kDefaultPackedGamePassword[] = "QRT958KX";
