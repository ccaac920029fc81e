// Installing and removing the script host of the running player.
#pragma once

// The script host of the running player: the script commands reach the game
// control (g_GameControl), the renderer, the window and the running actions
// and animations through it. Installing it again is harmless. Removing it
// leaves the commands a host that does nothing and forgets the handlers and
// hooks that scripts gave the animation and text lists, whose functions went
// with the script state.
void InstallGameScriptHost();
void RemoveGameScriptHost();
