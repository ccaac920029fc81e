#pragma once

// The script host of the running player: the script commands reach the game
// control (g_GameControl), the renderer, the window and the running actions
// and animations through it. Installing it again is harmless; removing it
// leaves the commands a host that does nothing.
void InstallGameScriptHost();
void RemoveGameScriptHost();
