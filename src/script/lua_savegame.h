// The game's own Lua variables in savegames.
#pragma once

class TNarravelle;

// The game's own Lua variables in savegames. Every global that a script made
// (not one that existed when the script system had started) holding a
// boolean, a number, a string or a table becomes a row of the ScriptVariables
// table (34), and the entries of a table become child rows in its link list
// 698, down to ten levels. A table with a "_temporary_" field that is not nil
// is left out with its contents. Numbers are written and read in the C
// locale, whatever the process's locale is. Main thread only.

// Empties table 34, then stores the eligible globals of the running Lua
// state as its rows. Nothing is stored without a Lua state. An error raised
// by a script's metamethod while one global is stored leaves that global out
// with a warning; the others are stored. Too deep nesting is stored as an
// empty table and warned about with the global's name.
void SaveLuaVariables(TNarravelle& project);

// Sets the globals of the rows of table 34 that are marked global, with
// their tables, in the running Lua state. A savegame is outside input: a
// row that names a built-in global (a command, a constant, "game") is
// skipped so that no file can replace it; nesting below ten levels and
// cycles in the entry links are not followed; rows whose number does not
// read are skipped. An error raised while one global is set (a script's
// metamethod on the globals) is logged as a warning and the next global is
// restored. Globals that are not stored keep their values.
void RestoreLuaVariables(TNarravelle& project);
